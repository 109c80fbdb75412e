#include "floorplan/edits.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"

int lvb = 0, lvb_m1 = 0, lvb_p1 = 0;
int lvr = 0, lvr_m1 = 0, lvr_p1 = 0;
int lvt_m1 = 0, lvt_p1 = 0;
int lvl_m1 = 0, lvl_p1 = 0;

namespace {

const int kEnd = FP_LEVEL_END;

// The stack entry in use; a depth outside the arrays would write past them.
int Depth(const STACKS* p_stacks) {
  int d = p_stacks->depth;
  if (d < 0 || d >= FP_STACK_DEPTHS) {
    char msg[64];
    snprintf(msg, sizeof msg, "Undo stack depth %d out of range", d);
    Xbreak(msg);
  }
  return d;
}

// Inserts mv into one sequence after every block whose old position is at most optid and
// renumbers the sequence 1..n; stops with msg when it does not hold n blocks.
void InsertInto(int mv, int optid, int n, int* s, int* r, int* pos, int* rpos, const char* msg) {
  int i = 0, prev = 0, nd = s[0];
  while (nd != 0 && pos[nd] <= optid) {
    if (i >= n) Xbreak(msg);
    ++i;
    pos[nd] = i;
    rpos[nd] = n + 1 - i;
    prev = nd;
    nd = s[nd];
  }
  LinkBetween(s, r, prev, mv, nd);
  ++i;
  pos[mv] = i;
  rpos[mv] = n + 1 - i;
  while (i < n) {
    if (nd == 0) Xbreak(msg);
    ++i;
    pos[nd] = i;
    rpos[nd] = n + 1 - i;
    nd = s[nd];
  }
}

void Unlink(int mv, DualSeq* q) {
  int af = q->ps[mv], ar = q->r_ps[mv], bf = q->ms[mv], br = q->r_ms[mv];
  q->ps[ar] = af;
  q->r_ps[af] = ar;
  q->ms[br] = bf;
  q->r_ms[bf] = br;
}

}  // namespace

int NumberSequence(const int* s, int* pos, int* rpos, int n) {
  int i = 0;
  for (int nd = s[0]; nd != 0; nd = s[nd]) {
    if (i == n) return n + 1;
    ++i;
    pos[nd] = i;
    rpos[nd] = n + 1 - i;
  }
  return i;
}

void Xbreak(const char* messag) {
  printf("%s\n", messag);
  fflush(stdout);
  exit(1);
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int RemoveCell(int mvcel, DualSeq* p_dualseq, STACKS* p_stacks) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const int d = Depth(p_stacks);
  p_stacks->mvcel_af[d] = p_dualseq->ps[mvcel];
  p_stacks->mvcel_ar[d] = p_dualseq->r_ps[mvcel];
  p_stacks->mvcel_bf[d] = p_dualseq->ms[mvcel];
  p_stacks->mvcel_br[d] = p_dualseq->r_ms[mvcel];
  p_stacks->mvcel_tier[d] = p_dualseq->tier[mvcel];
  Unlink(mvcel, p_dualseq);
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int UndoRemove(int mvcel, DualSeq* p_dualseq, STACKS* p_stacks) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const int d = Depth(p_stacks);
  LinkBetween(p_dualseq->ps, p_dualseq->r_ps, p_stacks->mvcel_ar[d], mvcel, p_stacks->mvcel_af[d]);
  LinkBetween(p_dualseq->ms, p_dualseq->r_ms, p_stacks->mvcel_br[d], mvcel, p_stacks->mvcel_bf[d]);
  p_dualseq->tier[mvcel] = p_stacks->mvcel_tier[d];
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int InsertCell(int mvcel, int optida, int optidb, int optdir, int tier, BLOCK** blka, DualSeq* p_dualseq,
               STACKS* p_stacks) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  return InsertCellStopB("Conflict in index B", mvcel, optida, optidb, optdir, tier, blka, p_dualseq, p_stacks);
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int InsertCellStopB(const char* stop_b, int mvcel, int optida, int optidb, int optdir, int tier, BLOCK** blka,
                    DualSeq* p_dualseq, STACKS* p_stacks) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const int n = blka[0]->blk_no;
  const int d = Depth(p_stacks);
  BLOCK* b = blka[mvcel];
  p_stacks->mvcdir[d] = b->dir;
  p_stacks->ndsiz_x[d] = b->w;
  p_stacks->ndsiz_y[d] = b->h;
  if (b->fixed <= 1) {
    SetBlockShape(b, b, mvcel, optdir);
    b->dir = optdir;
  }
  DualSeq* q = p_dualseq;
  InsertInto(mvcel, optida, n, q->ps, q->r_ps, q->pps, q->pr_ps, "Confilict in index A");
  q->tier[mvcel] = tier;
  InsertInto(mvcel, optidb, n, q->ms, q->r_ms, q->pms, q->pr_ms, stop_b);
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int UndoInsert(int mvcel, BLOCK** blka, DualSeq* p_dualseq, STACKS* p_stacks) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const int d = Depth(p_stacks);
  BLOCK* b = blka[mvcel];
  if (b->fixed <= 1) {
    // Size and range go back together, so the block is consistent in its old orientation.
    SetBlockShape(b, b, mvcel, p_stacks->mvcdir[d]);
    b->dir = p_stacks->mvcdir[d];
    b->w = p_stacks->ndsiz_x[d];
    b->h = p_stacks->ndsiz_y[d];
  }
  Unlink(mvcel, p_dualseq);
  return 0;
}

int ReLabel(DualSeq* p_dualseq) {
  DualSeq* q = p_dualseq;
  const int n = q->len;
  const int na = NumberSequence(q->ps, q->pps, q->pr_ps, n);
  if (na > n) Xbreak("Conflict in Relabel na1");
  if (na == n) {
    const int nb = NumberSequence(q->ms, q->pms, q->pr_ms, n);
    if (nb > n) Xbreak("Conflict in Relabel nb1");
    if (nb < n) Xbreak("Conflict in Relabel nb2");
    return 0;
  }
  // ps is short: dump the positions and links of every block.
  memset(q->pps + 1, 0, sizeof(int) * static_cast<size_t>(n));
  NumberSequence(q->ps, q->pps, q->pr_ps, n);
  for (int k = 1; k <= n; ++k) printf(" %3d %3d %3d %3d\n", k, q->pps[k], q->ps[k], q->r_ps[k]);
  Xbreak("Conflict in Relabel na2");
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int FindOptDepth(STACKS* p_stacks) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  int depth = p_stacks->depth;
  if (depth <= 1) return 0;
  if (depth > FP_STACK_DEPTHS) depth = FP_STACK_DEPTHS;
  int best = 1;
  for (int i = 1; i < depth; ++i) {
    if (p_stacks->objval[i] <= p_stacks->objval[best]) best = i;
  }
  p_stacks->objval[best] *= 1.1;
  return best;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int SetLptr(int nd, int fl, BLOCK** blka, DualSeq* p_dualseq, LevelList* p_llists) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  LevelList* L = p_llists;
  const BLOCK* b = blka[nd];
  BinTree* vt = p_btree;
  BinTree* ht = p_rtree;

  // Bottom front.
  lvb = p_dualseq->pms[nd];
  lvb_m1 = Tr_Add_FindPrevLvl(lvb, vt);
  {
    const double top = (L->ldst_b[lvb_m1] > b->y_min ? L->ldst_b[lvb_m1] : b->y_min) + b->h;
    L->ldst_b[lvb] = top;
    lvb_p1 = DropDominated(L->lptr_bf[lvb_m1], top, L->lptr_bf, L->ldst_b, vt);
  }
  L->lptr_bf[lvb_m1] = lvb;
  L->lptr_bf[lvb] = lvb_p1;
  L->lptr_br[lvb_p1] = lvb;
  L->lptr_br[lvb] = lvb_m1;

  // Right-going front.
  lvr = p_dualseq->pr_ms[nd];
  lvr_m1 = Tr_Add_FindPrevLvl(lvr, ht);
  {
    const double right = (L->ldst_r[lvr_m1] > b->x_min ? L->ldst_r[lvr_m1] : b->x_min) + b->w;
    L->ldst_r[lvr] = right;
    lvr_p1 = DropDominated(L->lptr_rf[lvr_m1], right, L->lptr_rf, L->ldst_r, ht);
  }
  L->lptr_rf[lvr_m1] = lvr;
  L->lptr_rf[lvr] = lvr_p1;
  L->lptr_rr[lvr_p1] = lvr;
  L->lptr_rr[lvr] = lvr_m1;

  if (fl > 0) {
    // Undo the block's insertion into the reverse fronts. The sweep takes blocks out in ps
    // order, the reverse of the order the reverse packing put them in, so the saved links are
    // exactly the ones to put back.
    const int lt = p_dualseq->pr_ms[nd];
    lvt_p1 = L->lptr_tf[lt];
    lvt_m1 = L->lptr_tr[lt];
    L->lptr_tf[lvt_m1] = L->lrem_th[lt];
    L->lptr_tr[lvt_p1] = L->lrem_tt[lt];

    const int ll = p_dualseq->pms[nd];
    lvl_p1 = L->lptr_lf[ll];
    lvl_m1 = L->lptr_lr[ll];
    L->lptr_lf[lvl_m1] = L->lrem_lh[ll];
    L->lptr_lr[lvl_p1] = L->lrem_lt[ll];
  }
  return 0;
}

namespace {

// First level of a front: follow the backward links from `from` to the level whose backward
// link is 0 (`own` itself when from is the head).
int FrontHead(int own, int from, const int* back) {
  if (from == 0) return own;
  int x = from;
  for (int guard = 0; back[x] != 0 && guard < FP_LEVELS; ++guard) x = back[x];
  return x;
}

// Last level of a front: follow the forward links from `from` to the level before the end.
int FrontTail(int own, int from, const int* fwd) {
  if (from == kEnd) return own;
  int x = from;
  for (int guard = 0; fwd[x] != kEnd && guard < FP_LEVELS; ++guard) x = fwd[x];
  return x;
}

}  // namespace

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int RestoreLptrTL(int nd, BLOCK** blka, DualSeq* p_dualseq, LevelList* p_llists) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)blka;
  LevelList* L = p_llists;
  const int lt = p_dualseq->pr_ms[nd];
  lvt_p1 = L->lptr_tf[lt];
  lvt_m1 = L->lptr_tr[lt];
  L->lptr_tf[0] = FrontHead(lt, lvt_m1, L->lptr_tr);
  L->lptr_tr[kEnd] = FrontTail(lt, lvt_p1, L->lptr_tf);

  const int ll = p_dualseq->pms[nd];
  lvl_p1 = L->lptr_lf[ll];
  lvl_m1 = L->lptr_lr[ll];
  L->lptr_lf[0] = FrontHead(ll, lvl_m1, L->lptr_lr);
  L->lptr_lr[kEnd] = FrontTail(ll, lvl_p1, L->lptr_lf);
  return 0;
}

int RestoreLayerLptrTL(int tier, LevelList* p_llists) {
  if (tier < 0 || tier >= FP_MAX_TIERS) return 0;
  LevelList* L = p_llists;
  L->lptr_tf[0] = L->lrem_th_tier[tier];
  L->lptr_tr[kEnd] = L->lrem_tt_tier[tier];
  L->lptr_lf[0] = L->lrem_lh_tier[tier];
  L->lptr_lr[kEnd] = L->lrem_lt_tier[tier];
  return 0;
}

void ResetLevelPointers() {
  lvb = lvb_m1 = lvb_p1 = 0;
  lvr = lvr_m1 = lvr_p1 = 0;
  lvt_m1 = lvt_p1 = 0;
  lvl_m1 = lvl_p1 = 0;
}
