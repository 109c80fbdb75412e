// Insertion-point search of one move: for a block taken out of the sequence pair, every
// positive-sequence position of a window around its old place and, for each, every interval of
// negative-sequence positions on which the four staircase fronts around the gap stay constant.
// Each interval is costed in constant time from the fronts; the best few, with a random position
// inside their interval, go into the candidate list. White-space insertion reuses the list, the
// fronts and Foffset.
#ifndef FP_FLOORPLAN_SEARCH_H
#define FP_FLOORPLAN_SEARCH_H

#include "core/circuit.h"
#include "core/limits.h"
#include "core/parameters.h"
#include "floorplan/objective.h"
#include "floorplan/sequence.h"

enum {
  FP_IPCAND_SLOTS = 3000,  // slots of the candidate list; slot 0 is the lower sentinel
  FP_PLFUNC_NODES = 3301   // breakpoint nodes of one wire function (0 head, 2 end, 1 and 3.. inner)
};

// The candidate list of one move. Slot 0 is a lower sentinel; slots 1.. hold the candidates,
// best first. While k < ipcand_lmt candidates are saved, opmax = k+1 and slot k+1 carries the
// upper sentinel's costs; from then on opmax = ipcand_lmt.
typedef struct tagINSCANDS {
  double objval[FP_IPCAND_SLOTS];      // sentinels only (white-space insertion: scores)
  double optacost[FP_IPCAND_SLOTS];    // area cost (ObjValueM) of the candidate
  double optntlen[FP_IPCAND_SLOTS];    // wire length (the moving block's wire function)
  int optcellvia[FP_IPCAND_SLOTS];     // via count of the block's nets at the candidate's tier
  int optvia[FP_IPCAND_SLOTS];         // via change of the move
  int optdir[FP_IPCAND_SLOTS];         // orientation 0..7
  int optida[FP_IPCAND_SLOTS];         // ps position after which the block goes (old numbering)
  int optidb[FP_IPCAND_SLOTS];         // ms position after which the block goes (old numbering)
  double optdstv[FP_IPCAND_SLOTS];     // packed height through the block
  double optdsth[FP_IPCAND_SLOTS];     // packed width through the block
  int opttier[FP_IPCAND_SLOTS];        // tier of the candidate
  double optwsdist[FP_IPCAND_SLOTS];   // white-space distribution deviation (recorded only)
  int sv_change[FP_IPCAND_SLOTS][FP_MAX_TIERS];       // per-boundary via change
  double area_change[FP_IPCAND_SLOTS][FP_MAX_TIERS];  // per-tier area change
  int opmax;       // slots in use
  int opopt;       // slot chosen by the selection (0: none)
  double ntlen_h;  // horizontal wire length of the chosen move
  double ntlen_v;  // vertical wire length of the chosen move
  double ngap_h;   // horizontal overshoot of fixed blocks after the chosen move
  double ngap_v;   // vertical overshoot
  int vias;        // via count of the whole floorplan after the chosen move
  double wsdist;   // not used
  double acost;    // area cost of the chosen move
} InsPtCands;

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

// Process-wide values of the search.
extern int lva;               // ps position after which the block is being tried
extern int lva_nd;            // the block at that position (0 for the head)
extern int ptier;             // tier being tried
extern int tier_change_flag;  // 0 before the first evaluation pass of a search, 1 after
extern int o_via_cost;        // via count of the moving block's nets at its old tier
extern int cell_via_cost;     // the same at ptier

// The search of one move. p_movcell is a working copy of the removed block (id, fixed, dir,
// ranges, size, area, net list); the block must already be unlinked (RemoveCell). accept != 0
// evaluates only places far from the old one. Fills p_ipcands; leaves the level distances of
// the forward fronts equal to the packing without the block, the block positions at their
// centres in that packing and mxdsth, mxdstv at its size. Returns 0. A search that saves no
// candidate leaves slot 1 with the upper sentinel's costs (see SelectInsPoint).
int FindInsPoint(BLOCK* p_movcell, int accept, InsPtCands* p_ipcands, BLOCK** blka, PIN** pada, DualSeq* p_dualseq,
                 LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param);

// Full sweep of the ms window for the insertion point lva (the start of a tier's run, or the
// end of the positions skipped before the window). Returns 0.
int FindOptI(int ptier, BLOCK* p_movcell, InsPtCands* p_ipcands, LdtWgt* p_ldtwgt, DualSeq* p_dualseq,
             NetRel* p_nobj, LevelList* p_llists, FPPARAMETERS* p_param);

// The intervals that changed when the insertion point moved past block lva_nd, just added by
// SetLptr(lva_nd, 1): an upward sweep in ms positions and a downward one in mirrored positions.
// Returns 0.
int FindOptII(int ptier, BLOCK* p_movcell, int accept, InsPtCands* p_ipcands, LdtWgt* p_ldtwgt,
              DualSeq* p_dualseq, NetRel* p_nobj, LevelList* p_llists, FPPARAMETERS* p_param);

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

// Ordered insertion into the list: the candidate goes after every slot it does not improve on
// (improvement of area cost, wire length and via count). obj and la_net_area are not used; with
// opt_ws_dist the per-tier changes come from la_sv_change and la_area_change. Returns 0.
int SaveIpCand(InsPtCands* p_ipcands, double obj, int ida, int idb, int tier, int cell_via_change, double dstv,
               double dsth, int dir, double ws_dist_cost, int* la_sv_change, double* la_net_area,
               FPPARAMETERS* p_param, double acost, double ntlen, int cellvia);
// Older form: ordered by objval ascending.
int SaveIpCand(InsPtCands* p_ipcands, double obj, int ida, int idb, int tier, int cell_via_cost, double dstv,
               double dsth, int dir, FPPARAMETERS* p_param);

// A uniform offset 0..lwidth-1 (one genrand_real3 draw); lwidth <= 0 stops the program with
// "zero interval".
int Foffset(int lwidth);

// The candidate list of the run, zero-filled; prints a line and returns null when it cannot be
// allocated (the caller ends the run).
InsPtCands* NewInsPtCands();

// The search's process-wide values back to 0 (tests).
void ResetSearchState();

#endif
