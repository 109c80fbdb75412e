// The moving block's wire length as a function of its position: two piecewise-linear functions,
// of its x and of its y, built from the boxes of its nets' other pins, and a cursor that reads
// them along a sweep.
#ifndef FP_FLOORPLAN_WIREFUNC_H
#define FP_FLOORPLAN_WIREFUNC_H

#include "core/circuit.h"
#include "core/parameters.h"

enum {
  FP_PLFUNC_NODES = 3301  // breakpoint nodes of one wire function (0 head, 2 end, 1 and 3.. inner)
};

// The moving block's wire length as two piecewise-linear functions, of its x and of its y.
// Node 0 is the head at position 0, node 2 the end, node 1 a breakpoint without slope change;
// further nodes are numbered 3, 4, ... in order of creation.
typedef struct tagNetRel {
  double fnpos_x[FP_PLFUNC_NODES];   // breakpoint position
  double fngrad_x[FP_PLFUNC_NODES];  // slope to the right of the breakpoint
  double fnval_x[FP_PLFUNC_NODES];   // function value at the breakpoint
  double fnpos_y[FP_PLFUNC_NODES];
  double fngrad_y[FP_PLFUNC_NODES];
  double fnval_y[FP_PLFUNC_NODES];
  int fnptrf_x[FP_PLFUNC_NODES];  // next breakpoint (-1 after the end)
  int fnptrr_x[FP_PLFUNC_NODES];  // previous breakpoint (-1 before the head)
  int fnptrf_y[FP_PLFUNC_NODES];
  int fnptrr_y[FP_PLFUNC_NODES];
} NetRel;

// A cursor on one axis: the last node at or below the position asked for. It moves either way,
// so each sweep walks only the nodes its positions pass.
struct Cursor {
  const double* pos;
  const double* grad;
  const double* val;
  const int* fwd;
  const int* rev;
  int cur;
  double At(double x) {
    while (fwd[cur] >= 0 && pos[fwd[cur]] <= x) cur = fwd[cur];
    while (rev[cur] >= 0 && pos[cur] > x) cur = rev[cur];
    return val[cur] + (x - pos[cur]) * grad[cur];
  }
};

// A cursor on axis flag (0: x, otherwise y), at the head or at the end node.
Cursor CursorOf(const NetRel* p_nobj, int flag, bool from_end);

// Builds the two wire functions of block mvcel over [0, dsth + dstv]: each entry of its net
// list adds w * (distance of the block's position to the box of the net's other pins), pins
// measured at block centres (the positions the search set). Returns 0.
int SetPLfunc(int mvcel, double dsth, double dstv, BLOCK** blka, PIN** pada, NetRel* p_nobj,
              FPPARAMETERS* p_param);
// Older form: no parent test on block pins, no empty-box test, breakpoints merged only when equal.
int SetPLfunc_old(int mvcel, double dsth, double dstv, BLOCK** blka, PIN** pada, NetRel* p_nobj,
                  FPPARAMETERS* p_param);
// Value of one wire function (flag 0: x, otherwise y) at pos.
double PLfuncValue(const NetRel* p_nobj, int flag, double pos);

#endif
