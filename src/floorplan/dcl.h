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
