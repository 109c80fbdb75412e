#include "via/whitespace.h"

#include <cstdio>
#include <cstdlib>

#include "core/globals.h"
#include "core/limits.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/objective.h"
#include "floorplan/sweep.h"

int ndmaxvek = 0;
int lvavek = 0;
int tier_change = 0;

namespace {

const int kEnd = FP_LEVEL_END;

inline int MaxI(int a, int b) { return a > b ? a : b; }
inline int MinI(int a, int b) { return a < b ? a : b; }

// What the sweeps of one search share: the grid of the tier searched, its step and size, and
// where a chosen place is kept.
struct WsSearch {
  SIGGRID*** grid;
  double sx, sy;
  int last_col, last_row;
  int tier;
  int len;  // sequence length
  InsPtCands* ip;
  const LevelList* L;
};

WsSearch StartSearch(SIGGRID**** p_sgrid, SGDIM* p_gdim, int pt, InsPtCands* ip, const DualSeq* q,
                     const LevelList* L) {
  WsSearch s{p_sgrid[pt], 0.0, 0.0, p_gdim->grid_x - 1, p_gdim->grid_y - 1, pt, q->len, ip, L};
  GridStep(p_sgrid, pt, &s.sx, &s.sy);
  return s;
}

// Scores the interval [start, end) with the fronts f. A place fits when the block, put at the
// far edges of the right-going and the bottom front, leaves the distances of the left-going and
// the top front within the packing; its score is the expected demand of the cell that holds the
// block's lower-left corner. Only a fitting place scoring strictly above the tier's best is
// kept, at a random position of the interval, at most `upper`; mirrored positions q become
// ms positions len - q.
void Score(const WsSearch& s, const SweepFronts& f, int start, int end, int upper, bool mirrored) {
  const LevelList* L = s.L;
  const double x = L->ldst_r[f.r];
  const double y = L->ldst_b[f.b];
  if (x + signalvia_sizex + L->ldst_l[f.l] > mxdsth || y + signalvia_sizey + L->ldst_t[f.t] > mxdstv) return;
  const SIGGRID* cell = s.grid[GridIndex(x, s.sx, s.last_col)][GridIndex(y, s.sy, s.last_row)];
  InsPtCands* ip = s.ip;
  if (!(cell->expected_via > ip->objval[0])) return;
  const int k = ip->opmax;
  ip->objval[0] = cell->expected_via;
  ip->optida[k] = lvavek;
  ip->opttier[k] = s.tier;
  const int at = MinI(start + Foffset(end - start), upper);
  ip->optidb[k] = mirrored ? s.len - at : at;
}

// One sweep, over ms positions or (mirrored) over mirrored positions: an interval without room
// ends it (the fronts give no further place); one ending at or after `lower` is scored.
void Sweep(const WsSearch& s, const SweepFronts& f, int start, int lower, int upper, bool mirrored) {
  auto visit = [&](const SweepFronts& c, int st, int end) {
    if (end <= st) return false;
    if (end >= lower) Score(s, c, st, end, upper, mirrored);
    return true;
  };
  if (mirrored) SweepIntervalsDown(s.L, f, start, upper, visit);
  else SweepIntervalsUp(s.L, f, start, upper, visit);
}

// Where the walks along ms from block nd (0: from the head) leave tier pt's run: the first block
// after it (0 at the end) and, for a block nd, the last block before it (0 at the head).
struct TierRunStops {
  int after, before;
};

TierRunStops WalkTierRun(const DualSeq* q, int nd, int pt) {
  TierRunStops stop{q->ms[nd], 0};
  while (stop.after != 0 && q->tier[stop.after] == pt) stop.after = q->ms[stop.after];
  if (nd != 0) {
    stop.before = q->r_ms[nd];
    while (stop.before != 0 && q->tier[stop.before] == pt) stop.before = q->r_ms[stop.before];
  }
  return stop;
}

// The forward fronts emptied for a new tier: level 0 at distance 0 linked straight to the end,
// both level trees cleared.
void EmptyForwardFronts(LevelList* L) {
  L->lptr_bf[0] = L->lptr_rf[0] = kEnd;
  L->lptr_br[kEnd] = L->lptr_rr[kEnd] = 0;
  L->ldst_b[0] = L->ldst_r[0] = 0.0;
  Tr_Init(p_btree);
  Tr_Init(p_rtree);
}

}  // namespace

void ResetWhiteSpaceState() { ndmaxvek = lvavek = tier_change = 0; }

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int FindOptIVek(SIGGRID**** p_sgrid, SGDIM* p_gdim, int ptier, int lva_nd, InsPtCands* p_ipcands,
                DualSeq* p_dualseq, LevelList* p_llists, FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)p_param;
  const DualSeq* q = p_dualseq;
  const LevelList* L = p_llists;
  const WsSearch s = StartSearch(p_sgrid, p_gdim, ptier, p_ipcands, q, L);

  // Bounds: the tier's run of ms. After the first block of the pass the sweep starts right
  // after the block of the tier before (the head when no tier lies before).
  int step_bgn = 1, step_end = s.len, c = 0;
  if (tier_no >= 2) {
    const TierRunStops stop = WalkTierRun(q, lva_nd, ptier);
    if (stop.after != 0) step_end = MinI(step_end, q->pms[stop.after] - 1);
    if (stop.before != 0) {
      step_bgn = MaxI(1, q->pms[stop.before]);
      if (tier_change == 1) c = q->pms[stop.before];
    }
  }

  const int t = L->lptr_tr[kEnd];
  const int r = L->lptr_rr[kEnd];
  const SweepFronts f{0, L->lptr_bf[0], 0, L->lptr_lf[0], t, nmate[t], r, nmate[r]};
  Sweep(s, f, c, step_bgn, step_end, false);
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int FindOptIIVek(SIGGRID**** p_sgrid, SGDIM* p_gdim, int ptier, int lva_nd, InsPtCands* p_ipcands,
                 DualSeq* p_dualseq, LevelList* p_llists, FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)p_param;
  const DualSeq* q = p_dualseq;
  const LevelList* L = p_llists;
  const WsSearch s = StartSearch(p_sgrid, p_gdim, ptier, p_ipcands, q, L);
  const int len = s.len;

  // The ms positions of the last (ub) and the first (first) block of the tier's run.
  int ub = len + 1, first = 0;
  if (tier_no >= 2) {
    const TierRunStops stop = WalkTierRun(q, lva_nd, ptier);
    ub = q->pms[q->r_ms[stop.after]];
    if (lva_nd != 0) first = q->pms[q->ms[stop.before]];
  }

  // Upward from the block's level, over every interval whose fronts changed: the block's level
  // in the bottom front reaches up to lvb_p1 and its removal from the left-going front up to
  // lvl_p1; stopping at lvl_p1 alone would skip the places between when lvb_p1 lies beyond it.
  {
    const int step_end = MinI(MinI(len, MaxI(lvl_p1, lvb_p1)), ub);
    const SweepFronts f{lvb, lvb_p1, lvl_m1, L->lptr_lf[lvl_m1], lvt_m1, nmate[lvt_m1], lvr_m1, nmate[lvr_m1]};
    Sweep(s, f, lvb, MaxI(first, 1), step_end, false);
  }

  // Downward, in mirrored levels from the block's mirrored level, likewise up to the later of
  // lvr_p1 (right-going front) and lvt_p1 (top front).
  {
    int stop = MinI(len, MaxI(lvt_p1, lvr_p1));
    int step_bgn = 0;
    if (tier_no >= 2) {
      step_bgn = MaxI(0, len + 1 - ub);
      stop = MinI(stop, len + 1 - first);
    }
    const SweepFronts f{lvb_m1, nmate[lvb_m1], lvl_m1, nmate[lvl_m1], lvt_m1, L->lptr_tf[lvt_m1], lvr, lvr_p1};
    Sweep(s, f, lvr, step_bgn, stop, true);
  }
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
void InsertCellVek(BLOCK* p_blk_head, BLOCK** blka, DualSeq* pSeqPair, InsPtCands* p_ipcands) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const int n = ndmaxvek;
  const int count = p_ipcands->opmax;
  for (int j = 0; j < count; ++j) {
    const int id = n + j + 1;
    BLOCK* b = NewBlk();
    BLOCKCLASS* c = NewBlkc();
    b->id = c->id = id;
    b->type = c->type = 2;
    b->w = c->w = signalvia_sizex;
    b->h = c->h = signalvia_sizey;
    b->area = sigvia_size;
    b->p_parent = p_blk_head;
    b->p_blkc = c;
    blka[id] = b;
    // Its unturned size, from which the insertion gives it orientation 0.
    ndsiz1_x[id] = b->w;
    ndsiz1_y[id] = b->h;
  }
  ndmaxvek += count;
  if (!BinTreeInit(p_btree, ndmaxvek) || !BinTreeInit(p_rtree, ndmaxvek)) exit(1);
  pSeqPair->len = ndmaxvek;

  // Block j goes in with the design counting n+j+1 blocks, so both sequences are renumbered
  // 1..n+j+1; the j blocks inserted before lie in lower tiers and moved the old positions on by j.
  for (int j = 0; j < count; ++j) {
    const int id = n + j + 1;
    blka[0]->blk_no = id;
    InsertCellStopB("Confilict in index B", id, p_ipcands->optida[j] + j, p_ipcands->optidb[j] + j, 0,
                    p_ipcands->opttier[j], blka, pSeqPair, p_stacks);
    const int c = id + 1;
    pSeqPair->pps[0] = pSeqPair->pr_ps[0] = pSeqPair->pms[0] = pSeqPair->pr_ms[0] = c;
  }
  p_blk_head->blk_no = n + count;
  blka[0]->blk_no = n + count;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
void WSInsertion(SIGGRID**** p_sgrid, SGDIM* p_gdim, BLOCK** blka, PIN** pada, NET** neta, DualSeq* p_dualseq,
                 InsPtCands* p_ipcands, LevelList* p_llists, FPPARAMETERS* p_param, NORMPARA* p_normp) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  DualSeq* q = p_dualseq;
  LevelList* L = p_llists;
  InsPtCands* ip = p_ipcands;
  ip->opmax = 0;
  lvavek = 0;
  tier_change = 0;
  if (tier_no < 2) return;

  CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, q, L, p_btree, p_rtree, 100000);

  // The tiers in ps order; `last` is the last block walked (0 before the first).
  int last = 0;
  for (int t = 0; t < tier_no; ++t) {
    const int head = q->ps[last];
    if (head == 0 || q->tier[head] != t) continue;  // no block on tier t
    ip->objval[0] = 0;
    EmptyForwardFronts(L);
    FindOptIVek(p_sgrid, p_gdim, t, last == 0 ? 0 : head, ip, q, L, p_param);
    for (int nd = head;;) {
      lvavek = q->pps[nd];
      tier_change = 1;
      SetLptr(nd, 1, blka, q, L);
      FindOptIIVek(p_sgrid, p_gdim, t, nd, ip, q, L, p_param);
      last = nd;
      const int next = q->ps[nd];
      if (next == 0) break;
      if (q->tier[next] != t) {
        RestoreLptrTL(next, blka, q, L);
        break;
      }
      if (lvavek > ndmaxvek) break;
      nd = next;
    }
    if (ip->objval[0] != 0) ip->opmax += 1;
  }
  if (ip->opmax == 0) return;

  // The white-space blocks count toward the block capacity of the packing.
  if (ndmaxvek + ip->opmax > FP_MAX_BLOCKS) {
    const int room = FP_MAX_BLOCKS > ndmaxvek ? FP_MAX_BLOCKS - ndmaxvek : 0;
    printf("White-space insertion stopped at the block limit of %d: %d of %d white-space blocks inserted\n",
           FP_MAX_BLOCKS, room, ip->opmax);
    ip->opmax = room;
    if (room == 0) return;
  }

  BLOCK* design = blka[0];
  design->blk_no = ndmaxvek + ip->opmax;
  InsertCellVek(design, blka, q, ip);

  CalCoords(blka, q, 0, L, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstv, &mxdsth);
  SetCellPos(mxdsth, mxdstv, 0, blka, pada, q, L, p_normp);
  for (int i = 1; i <= ndmaxvek; ++i) nmate[i] = ndmaxvek + 1 - i;
  SetNetLength(blka, neta, pada, 1, p_param);
  FitChipToPacking(design, mxdsth, mxdstv);
}
