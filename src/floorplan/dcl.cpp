#include "floorplan/dcl.h"

#include <cstdio>
#include <cstdlib>

#include "core/globals.h"
#include "floorplan/fixed.h"

LevelList* NewLevelList() {
  LevelList* p = static_cast<LevelList*>(calloc(1, sizeof(LevelList)));
  if (p == nullptr) {
    DclError("Failed to allocate memory for the level lists!");
    return nullptr;
  }
  ResetLevelLists(p);
  return p;
}

void ResetLevelLists(LevelList* L) {
  for (int i = 0; i < FP_LEVELS; ++i) {
    L->lptr_bf[i] = L->lptr_br[i] = 0;
    L->lptr_tf[i] = L->lptr_tr[i] = 0;
    L->lptr_rf[i] = L->lptr_rr[i] = 0;
    L->lptr_lf[i] = L->lptr_lr[i] = 0;
  }
  L->ldst_b[0] = L->ldst_t[0] = L->ldst_r[0] = L->ldst_l[0] = 0.0;
  L->ldst_b[FP_LEVEL_END] = L->ldst_t[FP_LEVEL_END] = 2147483647.0;
  L->ldst_r[FP_LEVEL_END] = L->ldst_l[FP_LEVEL_END] = 2147483647.0;
}

int InitLevelTrees(int n) {
  p_rtree = static_cast<BinTree*>(calloc(1, sizeof(BinTree)));
  p_btree = static_cast<BinTree*>(calloc(1, sizeof(BinTree)));
  if (p_rtree == nullptr || p_btree == nullptr) {
    DclError("Failed to allocate memory(Binary tree)!");
    return 0;
  }
  if (!BinTreeInit(p_rtree, n)) return 0;
  if (!BinTreeInit(p_btree, n)) return 0;
  return 1;
}

int InitUndoStack() {
  p_stacks = static_cast<STACKS*>(calloc(1, sizeof(STACKS)));
  if (p_stacks == nullptr) {
    DclError("Failed to allocate memory for the undo stack!");
    return 0;
  }
  p_stacks->depth = 0;
  return 1;
}

DualSeq* NewDualSeq(int n, int flag, const char* failure) {
  DualSeq* p = static_cast<DualSeq*>(calloc(1, sizeof(DualSeq)));
  if (p == nullptr || !DualSeqInit(p, n, flag)) {
    free(p);
    DclError(failure);
    return nullptr;
  }
  return p;
}

int InitSequenceWorkAreas(int n, LevelList** pp_llists, DualSeq** pp_dualseq, DualSeq** pp_optdseq) {
  if (n < 0 || n > FP_MAX_BLOCKS) {
    printf("The design has %d blocks; the floorplanner handles at most %d.\n", n, FP_MAX_BLOCKS);
    return 0;
  }
  if (tier_no < 1 || tier_no > FP_MAX_TIERS) {
    printf("The design asks for %d tiers; the floorplanner handles 1 to %d.\n", tier_no, FP_MAX_TIERS);
    return 0;
  }
  *pp_llists = NewLevelList();
  if (*pp_llists == nullptr) return 0;
  if (!InitLevelTrees(n)) return 0;
  if (!InitUndoStack()) return 0;
  ResetFixedTables();
  *pp_dualseq = NewDualSeq(n, 1, "Faile to malloc memory for p_dualseq!");
  if (*pp_dualseq == nullptr) return 0;
  *pp_optdseq = NewDualSeq(n, 0, "Failed to malloc memeory for p_optdseq!");
  if (*pp_optdseq == nullptr) return 0;
  return 1;
}
