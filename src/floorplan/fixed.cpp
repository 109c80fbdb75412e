#include "floorplan/fixed.h"

#include <cstdlib>

#include "core/globals.h"
#include "floorplan/dcl.h"

int fixed_num = 0;
int** mt_fixed = nullptr;
BLOCK** ppblka = nullptr;
int* order = nullptr;
int* porder = nullptr;
int* morder = nullptr;

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int PsLUBound(DualSeq* p_dualseq, BLOCK** blka, int mvcel, int* lbd, int* ubd) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const BLOCK* b = blka[mvcel];
  if (b->fixed == 0) return 0;
  int lower = 0;
  int upper = p_dualseq->len;
  const int k = b->fixed >> 2;
  // Only point-fixed blocks (low bits 3) have a row in the relation table.
  if ((b->fixed & 3) == 3 && k < fixed_num && mt_fixed != nullptr && ppblka != nullptr) {
    const int* pps = p_dualseq->pps;
    const int m = pps[mvcel];
    for (int i = 0; i < fixed_num; ++i) {
      if (ppblka[i] == nullptr) continue;
      const int p = pps[ppblka[i]->id];
      // Codes 1 and 3 both put the first block before the second in ps. The search inserts
      // the block after ps positions lbd-1 .. ubd, so a fixed predecessor at p gives lbd =
      // p+1 (first insertion right after it) and a fixed successor at p gives ubd = p-1
      // (last insertion right before it).
      if ((mt_fixed[i][k] & 1) && lower <= p && p < m) lower = p + 1;
      if ((mt_fixed[k][i] & 1) && m < p && p <= upper) upper = p - 1;
    }
  }
  *lbd = lower;
  *ubd = upper;
  return 1;
}

void ResetFixedTables() {
  fixed_num = 0;
  mt_fixed = nullptr;
  ppblka = nullptr;
  order = porder = morder = nullptr;
}

void FreeFixedTables() {
  if (mt_fixed != nullptr) {
    for (int i = 0; i < fixed_num; ++i) free(mt_fixed[i]);
    free(mt_fixed);
  }
  free(ppblka);
  free(order);
  // porder and morder may be the same array as order.
  if (porder != order) free(porder);
  if (morder != order && morder != porder) free(morder);
  ResetFixedTables();
}

void free_global() {
  FreeFixedTables();

  BinTree* trees[2] = {p_btree, p_rtree};
  for (BinTree* t : trees) {
    if (t == nullptr) continue;
    free(t->btree);
    free(t);
  }
  p_btree = p_rtree = nullptr;
  free(p_stacks);
  p_stacks = nullptr;
}
