/*
 * Allocates and resets the optimiser's global work areas. InitSequenceWorkAreas is the one-call
 * path: it checks the block count and tier_no, then builds the level lists, both level trees, the
 * undo stack, the fixed-block tables and the two sequence pairs, stopping at the first failure.
 * What was built before a failure stays reachable through the globals and output pointers.
 * ResetWorkAreas only drops handles, so a caller that wants the memory back has to free it before
 * the reset.
 */
#include "floorplan/dcl.h"

#include <cstdio>
#include <cstdlib>

#include <cstring>

#include "core/globals.h"
#include "floorplan/fixed.h"

BinTree* p_btree = nullptr;
BinTree* p_rtree = nullptr;
STACKS* p_stacks = nullptr;
BLOCK** tiera = nullptr;
double ndsiz1_x[3502], ndsiz1_y[3502], ndofs0_x[3502], ndofs0_y[3502];
double ndpos1_x_min[3301], ndpos1_y_min[3301], ndpos1_x_max[3301], ndpos1_y_max[3301];
double ndpos_x_lft[3301], ndpos_y_top[3301];
int nmate[3301];
double* ndpos_x_exs = nullptr;
double* ndpos_y_exs = nullptr;
double* ldstb_sav = nullptr;
double* ldstr_sav = nullptr;
int* ndmodfl_h = nullptr;
int* ndmodfl_v = nullptr;
int* ntmodfl = nullptr;
double* ntlna_h = nullptr;
double* ntlna_v = nullptr;
int ldt_pred_v[FP_LEVELS];
int ldt_pred_h[FP_LEVELS];

void ResetWorkAreas() {
  p_btree = p_rtree = nullptr;
  p_stacks = nullptr;
  tiera = nullptr;
  // sizeof gives the whole table here because these are true arrays; on a handle such as
  // ndpos_x_exs it would give the size of a pointer.
  std::memset(ndsiz1_x, 0, sizeof ndsiz1_x);
  std::memset(ndsiz1_y, 0, sizeof ndsiz1_y);
  std::memset(ndofs0_x, 0, sizeof ndofs0_x);
  std::memset(ndofs0_y, 0, sizeof ndofs0_y);
  std::memset(ndpos1_x_min, 0, sizeof ndpos1_x_min);
  std::memset(ndpos1_y_min, 0, sizeof ndpos1_y_min);
  std::memset(ndpos1_x_max, 0, sizeof ndpos1_x_max);
  std::memset(ndpos1_y_max, 0, sizeof ndpos1_y_max);
  std::memset(ndpos_x_lft, 0, sizeof ndpos_x_lft);
  std::memset(ndpos_y_top, 0, sizeof ndpos_y_top);
  std::memset(nmate, 0, sizeof nmate);
  ndpos_x_exs = ndpos_y_exs = ldstb_sav = ldstr_sav = nullptr;
  ndmodfl_h = ndmodfl_v = ntmodfl = nullptr;
  ntlna_h = ntlna_v = nullptr;
  std::memset(ldt_pred_v, 0, sizeof ldt_pred_v);
  std::memset(ldt_pred_h, 0, sizeof ldt_pred_h);
}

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
  // Only the two end levels get distances. The levels between keep what they held, which is zero
  // in a list fresh from calloc and old values in a reused one.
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
  // The short circuit keeps DualSeqInit away from a null record, and free accepts null, so both
  // failures can share one exit.
  if (p == nullptr || !DualSeqInit(p, n, flag)) {
    free(p);
    DclError(failure);
    return nullptr;
  }
  return p;
}

int InitSequenceWorkAreas(int n, LevelList** pp_llists, DualSeq** pp_dualseq, DualSeq** pp_optdseq) {
  // Both range checks run before the first allocation, so a rejected design leaves the globals
  // untouched. Zero blocks and exactly FP_MAX_BLOCKS pass.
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
  // The trees are built for the actual n, while the level lists above have a fixed size of
  // FP_LEVELS.
  if (!InitLevelTrees(n)) return 0;
  if (!InitUndoStack()) return 0;
  ResetFixedTables();
  *pp_dualseq = NewDualSeq(n, 1, "Faile to malloc memory for p_dualseq!");
  if (*pp_dualseq == nullptr) return 0;
  *pp_optdseq = NewDualSeq(n, 0, "Failed to malloc memeory for p_optdseq!");
  if (*pp_optdseq == nullptr) return 0;
  return 1;
}
