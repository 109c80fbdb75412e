// Work areas of the floorplan optimiser and their allocation at start-up.
#ifndef FP_FLOORPLAN_DCL_H
#define FP_FLOORPLAN_DCL_H

#include "floorplan/sequence.h"

enum { FP_STACK_DEPTHS = 3300 };

// Undo record of a move. The run keeps depth at 0, so only entry 0 is used.
typedef struct tagSTACKS {
  int depth;                           // current undo depth
  double objval[FP_STACK_DEPTHS];      // objective saved per depth (read by FindOptDepth)
  int mvcel[FP_STACK_DEPTHS];          // not used
  int mvcdir[FP_STACK_DEPTHS];         // orientation of the moved block before InsertCell
  int mvcel_af[FP_STACK_DEPTHS];       // the removed block's successor in ps
  int mvcel_ar[FP_STACK_DEPTHS];       // its predecessor in ps
  int mvcel_bf[FP_STACK_DEPTHS];       // its successor in ms
  int mvcel_br[FP_STACK_DEPTHS];       // its predecessor in ms
  int mvcel_tier[FP_STACK_DEPTHS];     // its tier
  double ndsiz_x[FP_STACK_DEPTHS];     // its width before InsertCell
  double ndsiz_y[FP_STACK_DEPTHS];     // its height before InsertCell
} STACKS;

// The optimiser's work areas: the two level trees, the undo stack and one outline block per
// tier (allocated by the run driver at start-up), the block ranges of the initial set-up, the
// scratch arrays of the move evaluation and of the full packing.
extern BinTree* p_btree;
extern BinTree* p_rtree;
extern STACKS* p_stacks;
extern BLOCK** tiera;  // 0..tier_no-1: the outline of each tier, rewritten at every packing

// Per block (1..3501; entry 0 and the pads unused by the optimiser): size and offset of the
// first orientation, the lower-left range, and the left and top limits of the sweep.
extern double ndsiz1_x[3502], ndsiz1_y[3502], ndofs0_x[3502], ndofs0_y[3502];
extern double ndpos1_x_min[3301], ndpos1_y_min[3301], ndpos1_x_max[3301], ndpos1_y_max[3301];
extern double ndpos_x_lft[3301], ndpos_y_top[3301];
extern int nmate[3301];

// Scratch arrays of the move evaluation, sized by the driver from the block and net counts.
extern double* ndpos_x_exs;
extern double* ndpos_y_exs;
extern double* ldstb_sav;
extern double* ldstr_sav;
extern int* ndmodfl_h;
extern int* ndmodfl_v;
extern int* ntmodfl;
extern double* ntlna_h;
extern double* ntlna_v;

// Scratch predecessor arrays of the full packing (one entry per level 0..3301).
extern int ldt_pred_v[FP_LEVELS];
extern int ldt_pred_h[FP_LEVELS];

// Puts every handle and table above back to its start-of-run value. Frees nothing.
void ResetWorkAreas();

// Start-up allocation of the sequence-pair work areas. Each function prints one line on
// failure and returns null or 0; the caller ends the run with status 1.

// A zeroed level list with its fronts reset (ResetLevelLists).
LevelList* NewLevelList();
// Every forward and backward link of the four fronts to 0 at levels 0..3301; the four front
// distances to 0 at level 0 and to 2147483647.0 at the end level 3301.
void ResetLevelLists(LevelList* p_llists);
// p_rtree and p_btree, built with BinTreeInit(p_rtree, n) and then BinTreeInit(p_btree, n).
int InitLevelTrees(int n);
// p_stacks, zeroed, depth 0.
int InitUndoStack();
// A sequence-pair record initialised by DualSeqInit(record, n, flag); on failure prints
// `failure` after DualSeqInit's own line.
DualSeq* NewDualSeq(int n, int flag, const char* failure);

// All of the above in one call, for tests and benchmarks (the run allocates them one by one,
// between its other work areas): level lists, the two level trees, the undo stack, the empty
// fixed-block tables, the working pair DualSeqInit(p_dualseq, n, 1) and the best copy
// DualSeqInit(p_optdseq, n, 0). Rejects more than 3300 blocks or a tier count outside 1..9.
// Returns 1 on success, 0 after printing the failure.
int InitSequenceWorkAreas(int n, LevelList** pp_llists, DualSeq** pp_dualseq, DualSeq** pp_optdseq);

#endif
