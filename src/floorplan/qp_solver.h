// Sparse solver of the quadratic placement. One linear system per axis (the x and y systems
// share the matrix): rows 1..n are the blocks (the rows of fixed blocks take no part), rows
// n+1..vd_max are star nodes, one per net with more pins than ntdeg_thd. Solved either by an
// incomplete LU factorisation in minimum-degree order with drop tolerance delta_fil
// (proc_prm 1), or by successive over-relaxation (any other proc_prm).
//
// The matrix lives in intrusive row and column chains of single entries plus one dense
// accumulator, so an elimination step touches only the rows and columns involved; fill-ins
// that stay within the drop tolerance relative to the pivot are folded into the diagonal.
#ifndef FP_FLOORPLAN_QP_SOLVER_H
#define FP_FLOORPLAN_QP_SOLVER_H

#include "core/parameters.h"
#include "floorplan/dcl_part.h"

// One off-diagonal entry (row vi, column vj); ptr_h chains a row, ptr_v a column.
typedef struct lu_ed {
  int vi;
  int vj;
  double val;
  struct lu_ed* ptr_h;
  struct lu_ed* ptr_v;
  struct lu_ed* ptr_lu;  // not used
} LU_Ed;

// One entry of a finished factor column: the other row or column and the value.
typedef struct lu_lu {
  int vi;
  double val;
  struct lu_lu* ptr_lu;
} LU_Lu;

// One row: entry chains, finished upper and lower factor chains, diagonal, right-hand side,
// solution, residual (Gauss-Seidel), relaxation factor over the diagonal, degree (number of
// off-diagonal entries made), degree-bucket link and whether it has been eliminated.
typedef struct {
  LU_Ed* ed_h;
  LU_Ed* ed_v;
  LU_Lu* ed_u;
  LU_Lu* ed_l;
  double val;
  double con_x, con_y;
  double x, y;
  double zx, zy;
  double coef;
  int dgre;
  int dg_next;
  int done;
} LU_D;

// Accumulator slot per column: link of the list of touched slots (-1 not in the list; slot 0
// heads the list, 0 ends it), accumulated value, existing entry of that column in the row.
typedef struct {
  int next;
  double val;
  LU_Ed* co_ed;
} LU_Buf;

// Row arrays, sized by LU_Alloc from the design (rows 1..n+ntmax), and the degree buckets.
extern LU_D* lu_d;
extern LU_Buf* lu_buf;
extern int* pvord;   // pivot order, from 1
extern int* dgnode;  // head row of each degree bucket
extern int vd_max;   // last row in use (n + star rows)
extern int pvmax;    // pivots so far
extern int dgmax;    // largest degree bucket in use at the start of the factorisation
extern int fill_ins; // entries created (never reset by the solver)
extern int ntdeg_thd;  // nets with more pins get a star row
extern LU_Ed* lu_ed_nil;  // end of an entry chain
extern LU_Lu* lu_lu_nil;  // end of a factor chain (vi 0, val 0)
extern LU_Ed* lu_ed_emp;  // marks an entry that has left its row or column chain

// Allocates the zero-filled row arrays for rows 0..ndmax+nets, the degree buckets and the
// three sentinels. A failure prints "Failed to calloc memory" (arrays) or "Failed to malloc
// memory" (sentinels) and ends the run with status 1.
void LU_Alloc(int ndmax, int nets);
// Frees every entry and factor entry, the arrays and the sentinels.
void LU_Free();

// Builds the system from the pin chains: the clique model for nets of at most ntdeg_thd pins,
// a star row for larger nets. lu_d is the process-wide row array.
int LU_Setup(Node* node, Node_hv* node_x, Node_hv* node_y, Net* net, Qp_Node* qp_node, Qp_Net* qp_net,
             LU_D* lu_d, int ndmax);
// Factorises in place (drop tolerance param.delta_fil).
int LU_Factorization(Node* node, LU_D* lu_d, int ndmax, FPPARAMETERS param);
// Solves for the right-hand sides held in every row's x, y, overwriting them.
int LU_Substitution();
// Relaxation on the residuals held in zx, zy; the solution goes to x, y.
int GS_Substitution(Node* node, LU_D* lu_d, int itr_max, double max_dev_thd, int ndmax);

// Solve for the right-hand side con_x, con_y; the movable blocks' positions take the solution.
int Qp_LU_InitPlac(Node* node, Node_hv* node_x, Node_hv* node_y, LU_D* lu_d, int ndmax);
int Qp_GS_InitPlac(Node* node, Node_hv* node_x, Node_hv* node_y, FPPARAMETERS param, int ndmax);
// Solve for the force vector; the displacements stay in the rows' x, y.
int Qp_LU_ModifyPlac(Node* node, Qp_Static* qp_static, LU_D* lu_d, int ndmax);
int Qp_GS_ModifyPlac(Node* node, Qp_Static* qp_static, FPPARAMETERS param, int ndmax);

// Solver state back to its start-of-process values (tests); frees nothing.
void ResetQpSolverState();

#endif
