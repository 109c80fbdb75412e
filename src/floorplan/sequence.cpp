/*
 * Turns a sequence pair into positions. A packing walks one order of the pair and gives each block
 * it meets a level, its position in the other order or in that order mirrored; the distance of a
 * level is the far edge of its block. A front links the levels that can still decide a later
 * block, ascending in both level and edge, and a bit tree marks the same levels, so the nearest
 * lower level on the front also has the furthest edge. Trees are allocated once by BinTreeInit and
 * restarted for each front. UpDist reuses finished distances to try one more block, and SetCellPos
 * turns distances into coordinates.
 */
#include "floorplan/sequence.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "floorplan/dcl.h"

namespace {

const int kEnd = FP_LEVEL_END;  // end level of every front

inline double Max(double a, double b) { return a > b ? a : b; }

// The packings index the trees and the fronts by sequence positions 1..n: a pair longer
// than the fronts or the trees would write past them.
void CheckLevelCapacity(int n, const BinTree* a, const BinTree* b) {
  // A tree of tbase levels holds 0..tbase - 1 and level 0 is reserved, so n must stay below tbase:
  // a tree of 128 levels takes at most 127 blocks. Going on would corrupt memory, hence the exit.
  if (n < 0 || n > FP_MAX_BLOCKS || n >= a->tbase || n >= b->tbase) {
    printf("Sequence pair of %d blocks exceeds the packing capacity (%d blocks, level trees of %d and %d levels)\n",
           n, FP_MAX_BLOCKS, a->tbase, b->tbase);
    exit(1);
  }
}

// Private staircase of UpDist: the levels whose far edge the insertion raised (level 0 is the
// moving block), linked in ascending order up to the end level.
int updist_next[FP_LEVELS];

}  // namespace

// Returns 1 on success and 0 on failure. A non-zero flag also gives the pair its own level tree;
// otherwise bt stays null.
int DualSeqInit(DualSeq* pSeqPair, int len, int flag) {
  if (pSeqPair == nullptr) return 0;
  if (len < 0) {
    printf("Failed to calloc memeory for sequences!\n");
    return 0;
  }
  // The arrays get 10002 entries beyond len, all zero: a len of 300 gives 10302.
  size_t count = static_cast<size_t>(len) + 10002;
  int** arrays[9] = {&pSeqPair->ps,  &pSeqPair->ms,    &pSeqPair->r_ps,  &pSeqPair->r_ms, &pSeqPair->pps,
                     &pSeqPair->pms, &pSeqPair->pr_ps, &pSeqPair->pr_ms, &pSeqPair->tier};
  pSeqPair->len = len;
  pSeqPair->bt = nullptr;
  // Clearing all nine first means that after a failed allocation each pointer is null, those not
  // yet reached as well as those freed again.
  for (int i = 0; i < 9; ++i) *arrays[i] = nullptr;
  for (int i = 0; i < 9; ++i) {
    *arrays[i] = static_cast<int*>(calloc(count, sizeof(int)));
    if (*arrays[i] == nullptr) {
      printf("Failed to calloc memeory for sequences!\n");
      for (int j = 0; j < i; ++j) {
        free(*arrays[j]);
        *arrays[j] = nullptr;
      }
      return 0;
    }
  }
  if (flag != 0) {
    // The record must be zero-filled, because BinTreeInit frees whatever btree points to.
    BinTree* tree = static_cast<BinTree*>(calloc(1, sizeof(BinTree)));
    if (tree == nullptr) {
      printf("Failed to allocate memory(Binary tree)!\n");
      return 0;
    }
    if (!BinTreeInit(tree, len)) {
      free(tree);
      return 0;
    }
    pSeqPair->bt = tree;
  }
  return 1;
}

// Sizes the tree for levels 0..len, with tbase the next power of two above len. Only the storage
// is made here: level 0 is not marked until Tr_Init runs.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int BinTreeInit(BinTree* bt, int len) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  if (bt == nullptr) {
    printf("Null Pointers(Binary tree)!\n");
    return 0;
  }
  // At least two levels, so that level 0 and one more fit.
  int tbase = 2;
  while (tbase <= len) tbase <<= 1;
  // One bit per level, and one summary bit per word of levels. A len of 100 gives tbase 128, 2
  // words and 1 summary word.
  const size_t words = (static_cast<size_t>(tbase) + 63) / 64;
  const size_t summary = (words + 63) / 64;
  uint64_t* bits = static_cast<uint64_t*>(calloc(words + summary, sizeof(uint64_t)));
  if (bits == nullptr) {
    printf("Failed to calloc memeory for sequences!\n");
    return 0;
  }
  // The old bits go only after the new ones were obtained, so a failed call leaves the tree as it
  // was. The summary lies in the same allocation and must not be freed separately.
  free(bt->btree);
  bt->btree = bits;
  bt->summary = bits + words;
  bt->tbase = tbase;
  return 1;
}

// Empties the tree down to level 0. It returns 0 both with and without a tree to work on.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int Tr_Init(BinTree* bt) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  if (bt == nullptr || bt->btree == nullptr) {
    printf("Null Pointer when intializing tree!\n");
    return 0;
  }
  const size_t words = (static_cast<size_t>(bt->tbase) + 63) / 64;
  const size_t summary = (words + 63) / 64;
  memset(bt->btree, 0, sizeof(uint64_t) * (words + summary));
  // Level 0 is the floor of each front: the predecessor search for a higher level finds at least
  // this one. Its word is word 0, so summary bit 0 is set with it.
  bt->btree[0] = 1;
  bt->summary[0] = 1;
  return 0;
}

// Vertical levels are ms positions and horizontal ones the mirrored positions: a block lies above
// those before it in both orders, and to the right of those before it in ps but after it in ms.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int CalCoords(BLOCK** blka, DualSeq* p_dualseq, int mvcl_id, LevelList* p_llists, BinTree* v_bt, BinTree* h_bt,
              int* v_ldt_pred, int* h_ldt_pred, double* mxdstv, double* mxdsth) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)mvcl_id;
  const int n = blka[0]->blk_no;
  CheckLevelCapacity(n, v_bt, h_bt);
  const int* ps = p_dualseq->ps;
  const int* pms = p_dualseq->pms;
  const int* pr_ms = p_dualseq->pr_ms;
  const int* tier = p_dualseq->tier;
  int* lptr_bf = p_llists->lptr_bf;
  int* lptr_rf = p_llists->lptr_rf;
  double* ldst_b = p_llists->ldst_b;
  double* ldst_r = p_llists->ldst_r;

  memset(v_ldt_pred, 0, sizeof(int) * static_cast<size_t>(n + 1));
  memset(h_ldt_pred, 0, sizeof(int) * static_cast<size_t>(n + 1));
  ldst_b[0] = ldst_r[0] = 0.0;
  lptr_bf[0] = lptr_rf[0] = kEnd;
  Tr_Init(v_bt);
  Tr_Init(h_bt);

  // Per-tier outline records: cleared at every packing, so a tier without blocks holds 0.
  const int ntiers = tier_no < FP_MAX_TIERS ? tier_no : FP_MAX_TIERS;
  const bool have_tiera = tiera != nullptr;
  if (have_tiera) {
    for (int t = 0; t < ntiers; ++t) {
      if (tiera[t] != nullptr) tiera[t]->w = tiera[t]->h = 0.0;
    }
  }
  // Ignores tiers outside the record range, so such a tier is still packed but leaves no record.
  auto store_tier = [&](int t, double w, double h) {
    if (have_tiera && t >= 0 && t < ntiers && tiera[t] != nullptr) {
      tiera[t]->w = w;
      tiera[t]->h = h;
    }
  };

  double V = 0.0, H = 0.0;
  int prev_tier = 0;
  for (int nd = ps[0]; nd != 0; nd = ps[nd]) {
    if (tier[nd] != prev_tier) {
      // Each tier is packed from 0 on its own, so the front, the trees and the running sizes start
      // again. Blocks of one tier must be adjacent in ps: a second run of the same tier would
      // overwrite the first one's record.
      Tr_Init(v_bt);
      Tr_Init(h_bt);
      store_tier(prev_tier, H, V);
      lptr_bf[0] = lptr_rf[0] = kEnd;
      V = H = 0.0;
      prev_tier = tier[nd];
    }
    const BLOCK* b = blka[nd];
    // Predecessor level, then the new level added: one walk up the tree does both. The two
    // axes are interleaved step by step (two independent chains of loads run side by side).
    const int lv = pms[nd];
    const int lvm = Tr_Add_FindPrevLvl(lv, v_bt);
    const int lh = pr_ms[nd];
    const int lhm = Tr_Add_FindPrevLvl(lh, h_bt);

    // With a predecessor edge of 20 and a height of 10, a y_min of 5 gives 30 and a y_min of 25
    // gives 35.
    const double top = Max(ldst_b[lvm], b->y_min) + b->h;
    const double right = Max(ldst_r[lhm], b->x_min) + b->w;
    ldst_b[lv] = top;
    ldst_r[lh] = right;
    if (top > V) V = top;
    if (right > H) H = right;
    // The predecessor is recorded only if its edge reaches the block's lower bound, ties included.
    // Level 0 means that the bound or the origin holds the block.
    v_ldt_pred[lv] = (b->y_min <= ldst_b[lvm]) ? lvm : 0;
    h_ldt_pred[lh] = (b->x_min <= ldst_r[lhm]) ? lhm : 0;

    // The search starts at the old successor of lvm, so it must run before the links change. Take
    // a front of levels 0, 3, 5, 8 with edges 0, 12, 18, 30: a new level 4 with edge 20 makes
    // level 5 useless, since later blocks above 5 are above 4 too, and the front becomes 0, 3, 4,
    // 8.
    int lvp = DropDominated(lptr_bf[lvm], top, lptr_bf, ldst_b, v_bt);
    lptr_bf[lvm] = lv;
    lptr_bf[lv] = lvp;
    int lhp = DropDominated(lptr_rf[lhm], right, lptr_rf, ldst_r, h_bt);
    lptr_rf[lhm] = lh;
    lptr_rf[lh] = lhp;
  }
  // The last run is a tier like the others: record it, then take the largest size over all.
  store_tier(prev_tier, H, V);
  // Starting from the last run covers a tier for which no record was kept.
  double Vmax = V, Hmax = H;
  if (have_tiera) {
    for (int t = 0; t < ntiers; ++t) {
      if (tiera[t] == nullptr) continue;
      if (tiera[t]->h > Vmax) Vmax = tiera[t]->h;
      if (tiera[t]->w > Hmax) Hmax = tiera[t]->w;
    }
  }
  *mxdstv = Vmax;
  *mxdsth = Hmax;
  return 0;
}

// Packs from the end of ps, so distances are measured from the far sides, and stops after ps
// position lvl_end counted from that end. It keeps back links and the stretch each insertion
// removed, which is enough to link that stretch in again.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int CalCoords_TR(BLOCK** blka, double* ndpos_top, double* ndpos_lft, DualSeq* p_dualseq, LevelList* p_llists,
                 BinTree* v_bt, BinTree* h_bt, int lvl_end) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  CheckLevelCapacity(blka[0]->blk_no, v_bt, h_bt);
  const int* r_ps = p_dualseq->r_ps;
  const int* pr_ps = p_dualseq->pr_ps;
  const int* pms = p_dualseq->pms;
  const int* pr_ms = p_dualseq->pr_ms;
  const int* tier = p_dualseq->tier;
  LevelList* L = p_llists;

  L->lptr_tf[0] = L->lptr_lf[0] = kEnd;
  // The end level needs a back link too, so that the last level of the front can be reached from
  // it; 0 means an empty front.
  L->lptr_tr[kEnd] = L->lptr_lr[kEnd] = 0;
  L->ldst_t[0] = L->ldst_l[0] = 0.0;
  Tr_Init(v_bt);
  Tr_Init(h_bt);
  // The walk starts in the highest tier. If the first block is on another one, an empty front is
  // recorded for the highest tier.
  int cur_tier = tier_no - 1;

  for (int nd = r_ps[0]; nd != 0 && pr_ps[nd] <= lvl_end; nd = r_ps[nd]) {
    if (tier[nd] != cur_tier) {
      if (cur_tier >= 0 && cur_tier < FP_MAX_TIERS) {
        // Keeps head and tail of the finished tier's front before the links are reset. The last
        // tier walked gets no such entry; its front remains in the live links.
        L->lrem_th_tier[cur_tier] = L->lptr_tf[0];
        L->lrem_tt_tier[cur_tier] = L->lptr_tr[kEnd];
        L->lrem_lh_tier[cur_tier] = L->lptr_lf[0];
        L->lrem_lt_tier[cur_tier] = L->lptr_lr[kEnd];
      }
      L->lptr_tf[0] = kEnd;
      L->lptr_tr[kEnd] = 0;
      L->lptr_lf[0] = kEnd;
      L->lptr_lr[kEnd] = 0;
      Tr_Init(v_bt);
      Tr_Init(h_bt);
      cur_tier = tier[nd];
    }
    const BLOCK* b = blka[nd];

    // Top front, levels by mirrored ms position. (The two fronts are written out rather than
    // shared through a helper: the helper form executed about 4% more instructions.)
    {
      // Blocks above this one come later in both orders, so seen from the end of ps they have
      // smaller mirrored ms positions. That is why the two axes use the opposite level arrays from
      // CalCoords.
      const int lv = pr_ms[nd];
      const int lvm = Tr_Add_FindPrevLvl(lv, v_bt);
      const double d = Max(L->ldst_t[lvm], ndpos_top[nd]) + b->h;
      L->ldst_t[lv] = d;
      const int lvp = DropDominated(L->lptr_tf[lvm], d, L->lptr_tf, L->ldst_t, v_bt);
      // Head and tail of the removed stretch, read before the links change. Inserting 4 into 3, 5,
      // 8 and dropping 5 stores 5 and 5; if nothing is dropped between 3 and 8, head 8 and tail 3
      // are stored.
      L->lrem_th[lv] = L->lptr_tf[lvm];
      L->lrem_tt[lv] = L->lptr_tr[lvp];
      L->lptr_tr[lvp] = lv;
      L->lptr_tr[lv] = lvm;
      L->lptr_tf[lvm] = lv;
      L->lptr_tf[lv] = lvp;
    }
    // Left-going front, levels by ms position.
    {
      const int lh = pms[nd];
      const int lhm = Tr_Add_FindPrevLvl(lh, h_bt);
      const double d = Max(L->ldst_l[lhm], ndpos_lft[nd]) + b->w;
      L->ldst_l[lh] = d;
      const int lhp = DropDominated(L->lptr_lf[lhm], d, L->lptr_lf, L->ldst_l, h_bt);
      L->lrem_lh[lh] = L->lptr_lf[lhm];
      L->lrem_lt[lh] = L->lptr_lr[lhp];
      L->lptr_lr[lhp] = lh;
      L->lptr_lr[lh] = lhm;
      L->lptr_lf[lhm] = lh;
      L->lptr_lf[lh] = lhp;
    }
  }
  return 0;
}

// Tries one more block in a finished packing of one axis, touching only edges that grow. ldst must
// hold the packing without that block; raised edges are saved in ldst_sav and their blocks chained
// in ndmodfl, so that the caller can undo them. The result covers the moving block and the blocks
// beyond it, not the rest of the tier.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
long double UpDist(int mvcel, BLOCK** blka, int flag, int* ndseq, int* ndlvl_a, int* ndlvl_b, int* tier,
                   double* ldst, double* ldst_sav, int* ndmodfl, int lvlins_a, int lvlins_b, int iptier,
                   double mvc_min, double sizeins, double dltmin) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  // 1. First block of the tier.
  int nd = ndseq[0];
  while (nd != 0 && tier[nd] != iptier) nd = ndseq[nd];

  // 2. Lower bound of the moving block from the blocks before it in both orders.
  double base = mvc_min;
  while (nd != 0 && tier[nd] == iptier && ndlvl_a[nd] <= lvlins_a) {
    // Blocks of the tier before the insertion point in both orders support the moving block. With
    // mvc_min 0, edges 12 and 20 and a size of 8, its far edge becomes 28.
    if (ndlvl_b[nd] <= lvlins_b && ldst[ndlvl_b[nd]] > base) base = ldst[ndlvl_b[nd]];
    nd = ndseq[nd];
  }
  ldst[0] = base + sizeins;
  double result = ldst[0];

  // 3. The chain of raised blocks ends with the moving block; the private staircase holds
  //    level 0 (the moving block) only.
  ndmodfl[0] = mvcel;
  // Raised blocks are pushed in front, so the moving block stays last and is on the chain even
  // when nothing was raised.
  ndmodfl[mvcel] = -1;
  updist_next[0] = kEnd;

  // 4. Blocks after the insertion point that lie beyond the moving block on this axis.
  for (; nd != 0 && tier[nd] == iptier; nd = ndseq[nd]) {
    const int e = ndlvl_b[nd];
    // These blocks are not beyond the moving block on this axis, so their edges cannot change.
    if (e <= lvlins_b) continue;
    const BLOCK* b = blka[nd];
    const double lower = (flag ? b->y_min : b->x_min) - dltmin;
    const double size = flag ? b->h : b->w;
    // Finds the highest raised level not above e. Level 0 is on the staircase from the start, so
    // the moving block is the fallback.
    int s = 0;
    while (updist_next[s] <= e) s = updist_next[s];
    // Only raised predecessors are looked at, because the old edge already allows for the others.
    // With a raised edge of 28 and a size of 10, f is 38: an old edge of 30 is raised, one of 45
    // stays.
    const double f = Max(ldst[s], lower) + size;
    if (f > ldst[e]) {
      ldst_sav[e] = ldst[e];
      ldst[e] = f;
      ndmodfl[nd] = ndmodfl[0];
      ndmodfl[0] = nd;
      // Later levels whose edge is no greater than f can no longer decide a block, so they are
      // unlinked, which keeps the edges ascending along the staircase.
      int p = updist_next[s];
      while (p != kEnd && ldst[p] <= f) p = updist_next[p];
      updist_next[s] = e;
      updist_next[e] = p;
    }
    // Where the block was not raised, f is at most its old edge, so the result does not exceed a
    // real edge.
    if (f > result) result = f;
  }
  return result;
}

namespace {

// One level added to a single-axis front: the far edge from the predecessor level and the
// lower bound, dominated successors dropped. Returns the far edge; *pred gets the
// predecessor level.
inline double AddToFront(int lv, double lower, double size, double* ldst, int* lptrf, BinTree* bt, int* pred) {
  const int lvm = Tr_Add_FindPrevLvl(lv, bt);
  const double d = Max(ldst[lvm], lower) + size;
  ldst[lv] = d;
  const int lvp = DropDominated(lptrf[lvm], d, lptrf, ldst, bt);
  lptrf[lvm] = lv;
  lptrf[lv] = lvp;
  *pred = lvm;
  return d;
}

// Leaves a front of level 0 alone, with edge 0.0, and a tree to match.
inline void StartFront(double* ldst, int* lptrf, BinTree* bt) {
  ldst[0] = 0.0;
  lptrf[0] = kEnd;
  Tr_Init(bt);
}

}  // namespace

// Packs a single axis, vertical if flag is non-zero. Tiers are not looked at, so the whole of
// ndseq forms one packing; an empty sequence gives 0.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
double CalDist(BLOCK** blka, int flag, int* ndseq, int* ndlvl, double* ldst, int* lptrf, BinTree* bt,
               double dltmin) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  StartFront(ldst, lptrf, bt);
  double mx = 0.0;
  for (int nd = ndseq[0]; nd != 0; nd = ndseq[nd]) {
    const BLOCK* b = blka[nd];
    int pred;
    // dltmin relaxes the lower bound: a bound of 12 with dltmin 2 and a predecessor edge of 9
    // starts the block at 10.
    double d = AddToFront(ndlvl[nd], (flag ? b->y_min : b->x_min) - dltmin, flag ? b->h : b->w, ldst, lptrf, bt,
                          &pred);
    if (d > mx) mx = d;
  }
  return mx;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
double CalDist1(BLOCK** blka, int flag, int* ndseq, int* ndlvl, double* ldst, int* lptrf, int* ldt_pred,
                BinTree* bt, double dltmin) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  memset(ldt_pred, 0, sizeof(int) * static_cast<size_t>(blka[0]->blk_no + 1));
  StartFront(ldst, lptrf, bt);
  double mx = 0.0;
  for (int nd = ndseq[0]; nd != 0; nd = ndseq[nd]) {
    const BLOCK* b = blka[nd];
    const double lower = (flag ? b->y_min : b->x_min) - dltmin;
    const int lv = ndlvl[nd];
    int pred;
    double d = AddToFront(lv, lower, flag ? b->h : b->w, ldst, lptrf, bt, &pred);
    // Compared with the relaxed bound, so 0 is recorded only where that bound lies beyond the
    // predecessor's edge.
    ldt_pred[lv] = (ldst[pred] >= lower) ? pred : 0;
    if (d > mx) mx = d;
  }
  return mx;
}

// The single-axis counterpart of CalCoords_TR, without tiers: the caller picks the level array,
// and each block's lower bound comes from ndpos_min instead of its range.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
double CalDist2(BLOCK** blka, int flag, DualSeq* p_dualseq, int* ndlvl, double* ndpos_min, double* ldst,
                int* lptrf, int* lptrr, int* lrem_h, int* lrem_t, BinTree* bt, int lvl_end, double dltmin) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  StartFront(ldst, lptrf, bt);
  lptrr[kEnd] = 0;
  double mx = 0.0;
  const int* r_ps = p_dualseq->r_ps;
  const int* pr_ps = p_dualseq->pr_ps;
  for (int nd = r_ps[0]; nd != 0 && pr_ps[nd] <= lvl_end; nd = r_ps[nd]) {
    const BLOCK* b = blka[nd];
    const int lv = ndlvl[nd];
    const int lvm = Tr_Add_FindPrevLvl(lv, bt);
    const double d = Max(ldst[lvm], ndpos_min[nd] - dltmin) + (flag ? b->h : b->w);
    ldst[lv] = d;
    const int lvp = DropDominated(lptrf[lvm], d, lptrf, ldst, bt);
    lrem_h[lv] = lptrf[lvm];
    lrem_t[lv] = lptrr[lvp];
    lptrr[lvp] = lv;
    lptrr[lv] = lvm;
    lptrf[lvm] = lv;
    lptrf[lv] = lvp;
    if (d > mx) mx = d;
  }
  return mx;
}

// Ignores the blocks' own ranges. With dltmin at 0 or above, the bound never exceeds the origin,
// so blocks are held by their predecessors alone.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
double CalDistFin(BLOCK** blka, int flag, int* ndseq, int* ndlvl, double* ldst, int* lptrf, BinTree* bt,
                  double dltmin) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  StartFront(ldst, lptrf, bt);
  double mx = 0.0;
  for (int nd = ndseq[0]; nd != 0; nd = ndseq[nd]) {
    const BLOCK* b = blka[nd];
    int pred;
    double d = AddToFront(ndlvl[nd], -dltmin, flag ? b->h : b->w, ldst, lptrf, bt, &pred);
    if (d > mx) mx = d;
  }
  return mx;
}

// Needs finished distances in p_llists. With fl 0, x and y are lower-left corners, otherwise
// centres: a right edge of 50 and a width of 20 give 30 or 40.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int SetCellPos(double dsth, double dstv, int fl, BLOCK** blka, PIN** pada, DualSeq* p_dualseq, LevelList* p_llists,
               NORMPARA* p_normp) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)p_normp;
  const int n = blka[0]->blk_no;
  const int* pms = p_dualseq->pms;
  const int* pr_ms = p_dualseq->pr_ms;
  const double* ldst_b = p_llists->ldst_b;
  const double* ldst_r = p_llists->ldst_r;
  for (int i = 1; i <= n; ++i) {
    BLOCK* b = blka[i];
    if (b == nullptr) continue;
    if (fl == 0) {
      b->x = ldst_r[pr_ms[i]] - b->w;
      b->y = ldst_b[pms[i]] - b->h;
    } else {
      b->x = ldst_r[pr_ms[i]] - b->w / 2;
      b->y = ldst_b[pms[i]] - b->h / 2;
    }
  }
  if (pada == nullptr) return 0;
  const int p = blka[0]->pin_no;
  for (int k = 1; k <= p; ++k) {
    PIN* pad = pada[k];
    if (pad == nullptr || pad->p_pinc == nullptr) continue;
    // The pin's reference position is scaled by the floorplan size: 0.5 with a dsth of 200 gives x
    // = 100. Pads without a reference keep their place.
    pad->x = pad->p_pinc->x * dsth;
    pad->y = pad->p_pinc->y * dstv;
  }
  return 0;
}
