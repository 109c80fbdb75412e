#include "floorplan/preplaced.h"

#include <cstdio>
#include <cstdlib>
#include <istream>
#include <ostream>
#include <utility>
#include <vector>

#include "core/limits.h"
#include "floorplan/edits.h"
#include "floorplan/fixed.h"
#include "platform/graph/graph.h"

std::istream& operator>>(std::istream& in, cs_leda_node&) { return in; }
std::ostream& operator<<(std::ostream& out, const cs_leda_node&) { return out; }
std::istream& operator>>(std::istream& in, cs_leda_edge&) { return in; }
std::ostream& operator<<(std::ostream& out, const cs_leda_edge&) { return out; }

namespace {

// A block fixed at one point; an ordered one (3 + 4k) still reads 3 in its two low bits.
bool PointFixed(const BLOCK* b) { return b != nullptr && b->fixed > 0 && (b->fixed & 3) == 3; }

// Fixed-block index of an ordered point-fixed block, or -1.
int FixedIndex(const BLOCK* b) {
  if (!PointFixed(b)) return -1;
  const int k = b->fixed >> 2;
  return k < fixed_num ? k : -1;
}

// Longest walk along a sequence: the blocks and the white-space room behind them.
int WalkLimit(const DualSeq* q) { return q->len + 10002; }

bool LevelOk(int lvl) { return lvl >= 0 && lvl < FP_LEVELS; }
bool TreeLevelOk(int lvl, const BinTree* bt) { return bt != nullptr && lvl >= 0 && lvl < bt->tbase; }
int TreeExist(int lvl, BinTree* bt) { return TreeLevelOk(lvl, bt) ? Tr_Exist(lvl, bt) : 0; }
void TreeAdd(int lvl, BinTree* bt) {
  if (TreeLevelOk(lvl, bt)) Tr_AddLvl(lvl, bt);
}
void TreeRem(int lvl, BinTree* bt) {
  if (TreeLevelOk(lvl, bt)) Tr_RemLvl(lvl, bt);
}

// Walk along one sequence (successor links S) exchanging point-fixed blocks so that they
// appear in the given order of fixed-block indices.
void ModifySeq(DualSeq* p_dualseq, BLOCK** blocks, BLOCK** fixed_blocks, const int* wanted, int flag) {
  if (fixed_num <= 0 || wanted == nullptr || fixed_blocks == nullptr) return;
  const int* S = flag ? p_dualseq->ms : p_dualseq->ps;
  int j = 0;
  int steps = 0;
  for (int i = S[0]; i != 0 && j < fixed_num && steps < WalkLimit(p_dualseq); i = S[i], ++steps) {
    const int k = FixedIndex(blocks[i]);
    if (k < 0) continue;
    const int w = wanted[j++];
    if (w < 0 || w >= fixed_num || fixed_blocks[w] == nullptr || w == k) continue;
    const int f = fixed_blocks[w]->id;
    SwapBlocks(p_dualseq, i, f, flag);
    i = f;  // go on from the place the wanted block now holds
  }
}

// The fixed-block indices in their present order along ms (flag 1) or ps (flag 0), padded
// with the indices not found there: the order of a sequence that is left as it is.
void PresentOrder(const DualSeq* p_dualseq, BLOCK** blocks, int* out, int n, int flag) {
  const int* S = flag ? p_dualseq->ms : p_dualseq->ps;
  std::vector<bool> seen(static_cast<size_t>(n), false);
  int m = 0, steps = 0;
  for (int i = S[0]; i != 0 && m < n && steps < WalkLimit(p_dualseq); i = S[i], ++steps) {
    const int k = FixedIndex(blocks[i]);
    if (k < 0 || seen[static_cast<size_t>(k)]) continue;
    seen[static_cast<size_t>(k)] = true;
    out[m++] = k;
  }
  for (int k = 0; k < n && m < n; ++k)
    if (!seen[static_cast<size_t>(k)]) out[m++] = k;
}

// Topological numbers of one relation graph into out[number - 1]; false (after the warning)
// for a cyclic graph.
bool SortedOrder(const GRAPH<cs_leda_node, cs_leda_edge>& G, int* out, int n) {
  node_array<int> num(G);
  if (!TOPSORT(G, num)) {
    printf("Warning: Topological Sorting Failed!\n");
    return false;
  }
  node v;
  forall_nodes(v, G) {
    const int r = num[v];
    if (r >= 1 && r <= n) out[r - 1] = G.inf(v).id;
  }
  return true;
}

}  // namespace

int SeqFixedBlockPair(BLOCK* p_blk1, BLOCK* p_blk2, int** mt) {
  const int k1 = FixedIndex(p_blk1), k2 = FixedIndex(p_blk2);
  if (k1 < 0 || k2 < 0 || mt == nullptr) {
    printf("SeqFixedBlockPair: a block without a fixed-block index\n");
    return -1;
  }
  const double x1 = p_blk1->x_min, y1 = p_blk1->y_min, x2 = p_blk2->x_min, y2 = p_blk2->y_min;
  const double L = x1 > x2 ? x1 : x2;
  const double R = x1 + p_blk1->w < x2 + p_blk2->w ? x1 + p_blk1->w : x2 + p_blk2->w;
  const double B = y1 > y2 ? y1 : y2;
  const double T = y1 + p_blk1->h < y2 + p_blk2->h ? y1 + p_blk1->h : y2 + p_blk2->h;
  if (R > L && T > B) {
    printf("Predefined coordinates unreasonable!\n");
    return -1;
  }
  if (L > R && B > T) {
    if (x1 < x2 && y1 < y2) {  // b1 left of and below b2
      mt[k1][k2] = 1;
      return 1;
    }
    if (x1 < x2) {  // b1 left of and above b2
      mt[k2][k1] = 2;
      return 2;
    }
    if (y1 < y2) {  // b1 right of and below b2
      mt[k1][k2] = 2;
      return 3;
    }
    mt[k2][k1] = 1;  // b1 right of and above b2: b2 left of and below b1
    return 4;
  }
  if (R > L) {  // stacked
    if (y1 < y2) {
      mt[k1][k2] = 3;
      return 5;
    }
    mt[k2][k1] = 3;
    return 6;
  }
  if (x1 < x2) {  // side by side
    mt[k1][k2] = 1;
    mt[k2][k1] = 2;
    return 7;
  }
  mt[k2][k1] = 1;
  mt[k1][k2] = 2;
  return 8;
}

int FindModifySeqsOfFixed(BLOCK** blocks, DualSeq* p_dualseq, int*** p_mt_fixed) {
  GRAPH<cs_leda_node, cs_leda_edge> Gp, Gm;
  FreeFixedTables();

  BLOCKLIST* list = nullptr;
  int n = 0;
  for (BLOCK* b = blocks[0]->p_blk; b != nullptr; b = b->p_nxt) {
    if (!PointFixed(b)) continue;
    b->fixed = 3 + 4 * n++;
    BLOCKLIST* item = CallocOrExit<BLOCKLIST>(1, "Failed to allocate the fixed-block list!");
    item->p_blk = b;
    item->p_nxt = list;
    list = item;
  }
  if (n == 0) {
    fixed_num = 0;
    if (p_mt_fixed != nullptr) *p_mt_fixed = nullptr;
    return 0;
  }
  fixed_num = n;
  const size_t un = static_cast<size_t>(n);
  mt_fixed = CallocOrExit<int*>(un, "Failed to allocate the fixed-block relations!");
  for (int i = 0; i < n; ++i) mt_fixed[i] = CallocOrExit<int>(un, "Failed to allocate the fixed-block relations!");
  if (p_mt_fixed != nullptr) *p_mt_fixed = mt_fixed;
  ppblka = CallocOrExit<BLOCK*>(un, "Failed to allocate the fixed-block table!");
  for (BLOCKLIST* a = list; a != nullptr; a = a->p_nxt) {
    ppblka[a->p_blk->fixed >> 2] = a->p_blk;
    for (BLOCKLIST* c = a->p_nxt; c != nullptr; c = c->p_nxt) SeqFixedBlockPair(a->p_blk, c->p_blk, mt_fixed);
  }

  std::vector<node> vp(un), vm(un);
  for (int i = 0; i < n; ++i) {
    vp[static_cast<size_t>(i)] = Gp.new_node(cs_leda_node(i, nullptr));
    vm[static_cast<size_t>(i)] = Gm.new_node(cs_leda_node(i, nullptr));
  }
  for (int i = 0; i < n; ++i) {
    for (int j = 0; j < n; ++j) {
      const int code = mt_fixed[i][j];
      const size_t si = static_cast<size_t>(i), sj = static_cast<size_t>(j);
      if (code == 1 || code == 3) Gp.new_edge(vp[si], vp[sj], cs_leda_edge(0, nullptr));
      if (code == 2 || code == 3) Gm.new_edge(vm[si], vm[sj], cs_leda_edge(0, nullptr));
    }
  }

  order = CallocOrExit<int>(un, "Failed to allocate the fixed-block orders!");
  porder = CallocOrExit<int>(un, "Failed to allocate the fixed-block orders!");
  morder = CallocOrExit<int>(un, "Failed to allocate the fixed-block orders!");
  if (SortedOrder(Gm, morder, n)) ModifySeqMs(p_dualseq, blocks, ppblka, morder);
  else PresentOrder(p_dualseq, blocks, morder, n, 1);
  if (SortedOrder(Gp, porder, n)) ModifySeqPs(p_dualseq, blocks, ppblka, porder);
  else PresentOrder(p_dualseq, blocks, porder, n, 0);
  for (int i = 0; i < n; ++i) order[i] = porder[i];

  Gp.clear();
  Gm.clear();
  while (list != nullptr) {
    BLOCKLIST* next = list->p_nxt;
    free(list);
    list = next;
  }
  return n;
}

int ModifySeqsOfFixed(BLOCK** blocks, DualSeq* p_dualseq) {
  if (fixed_num <= 0) return 0;
  ModifySeqMs(p_dualseq, blocks, ppblka, morder);
  ModifySeqPs(p_dualseq, blocks, ppblka, porder);
  return 0;
}

int ModifySeqMs(DualSeq* p_dualseq, BLOCK** blocks, BLOCK** fixed_blocks, int* wanted) {
  ModifySeq(p_dualseq, blocks, fixed_blocks, wanted, 1);
  return 0;
}

int ModifySeqPs(DualSeq* p_dualseq, BLOCK** blocks, BLOCK** fixed_blocks, int* wanted) {
  ModifySeq(p_dualseq, blocks, fixed_blocks, wanted, 0);
  return 0;
}

int SwapBlocks(DualSeq* p_dualseq, int r1, int r2, int flag) {
  int* S = flag ? p_dualseq->ms : p_dualseq->ps;
  int* P = flag ? p_dualseq->r_ms : p_dualseq->r_ps;
  int* pos = flag ? p_dualseq->pms : p_dualseq->pps;
  int* rpos = flag ? p_dualseq->pr_ms : p_dualseq->pr_ps;
  const int s1 = S[r1], s2 = S[r2];
  SwapBlocksInList(S, P[r1], P[r2]);
  SwapBlocksInList(P, s1, s2);
  std::swap(pos[r1], pos[r2]);
  std::swap(rpos[r1], rpos[r2]);
  return 0;
}

int SwapBlocksInList(int* list, int r1, int r2) {
  std::swap(list[r1], list[r2]);
  std::swap(list[list[r1]], list[list[r2]]);
  return 0;
}

int CheckSeqOrder(BLOCK* p_blk1, BLOCK* p_blk2) {
  return (p_blk1->x + p_blk1->w > p_blk2->x_min && p_blk2->y_min < p_blk1->y + p_blk1->h) ? 1 : 0;
}

int ShapeBLock(BLOCK** blocks, int id, int fixed_ct, double wh, int flag) {
  BLOCK* b = blocks[id];
  const BLOCK* chip = blocks[0];
  if (!(wh > 0)) return 0;
  const double ow = b->w, oh = b->h;
  if (flag == 1) {
    if (wh < b->w_min) return 0;
    const double nh = ow * oh / wh;
    if (nh > chip->h - b->y) return 0;
    b->w = wh;
    b->h = nh;
  } else {
    if (wh < b->h_min) return 0;
    const double nw = ow * oh / wh;
    if (nw > chip->w - b->x) return 0;
    b->h = wh;
    b->w = nw;
  }
  for (int k = fixed_ct < 0 ? 0 : fixed_ct; k < fixed_num && order != nullptr; ++k) {
    const int f = order[k];
    if (f < 0 || f >= fixed_num || ppblka[f] == nullptr) continue;
    if (CheckSeqOrder(b, ppblka[f])) {
      b->w = ow;
      b->h = oh;
      return 0;
    }
  }
  return 1;
}

int SizingBlock(BLOCK** blocks, int id, int fixed_id, int fixed_ct) {
  const BLOCK* b = blocks[id];
  const BLOCK* f = blocks[fixed_id];
  const double dx = f->x_min - b->x, dy = f->y_min - b->y;
  if (b->x >= f->x_min && b->y >= f->y_min) return 0;
  if (b->x > f->x_min) return ShapeBLock(blocks, id, fixed_ct, dy, 0);
  if (b->y > f->y_min) return ShapeBLock(blocks, id, fixed_ct, dx, 1);
  int r;
  if (dy / b->h > dx / b->w) {
    r = ShapeBLock(blocks, id, fixed_ct, dy, 0);
    if (r == 0) r = ShapeBLock(blocks, id, fixed_ct, dx, 1);
  } else {
    r = ShapeBLock(blocks, id, fixed_ct, dx, 1);
    if (r == 0) r = ShapeBLock(blocks, id, fixed_ct, dy, 0);
  }
  return r;
}

int CheckForFixed(BLOCK** blocks, int id, int mvcl_id, int fixed_ct) {
  if (fixed_ct < 0 || fixed_ct >= fixed_num || order == nullptr || ppblka == nullptr) return 0;
  int i = fixed_ct;
  for (; i < fixed_num; ++i) {
    const int f = order[i];
    if (f >= 0 && f < fixed_num && ppblka[f] != nullptr && CheckSeqOrder(blocks[id], ppblka[f])) break;
  }
  if (i == fixed_num) return 0;
  if (ppblka[order[i]]->id == mvcl_id && i != fixed_ct) return 0;
  // Codes 1 and 3 both put the first block before the second in ps.
  int j = i;
  for (int t = fixed_ct; t < i; ++t) {
    const int f = order[t];
    if (f >= 0 && f < fixed_num && (mt_fixed[f][order[i]] & 1)) {
      j = t;
      break;
    }
  }
  std::swap(order[fixed_ct], order[j]);
  const int f = order[fixed_ct];
  return (f >= 0 && f < fixed_num && ppblka[f] != nullptr) ? ppblka[f]->id : 0;
}

int UpdateFixedOrder(int fixed_ct, int fixed_id) {
  if (fixed_ct < 0 || fixed_ct >= fixed_num || order == nullptr || ppblka == nullptr) return 0;
  auto block_at = [](int k) {
    const int f = order[k];
    return (f >= 0 && f < fixed_num && ppblka[f] != nullptr) ? ppblka[f]->id : -1;
  };
  if (block_at(fixed_ct) == fixed_id) return 0;
  for (int k = fixed_ct + 1; k < fixed_num; ++k) {
    if (block_at(k) == fixed_id) {
      std::swap(order[fixed_ct], order[k]);
      return 1;
    }
  }
  printf("Warning: block %d is not among the fixed blocks still to order\n", fixed_id);
  return 0;
}

int SeqMoveTo(int* ps, int* pps, int* r_ps, int* pr_ps, int fixed_id, int nd, int mvcl_id) {
  if (fixed_id == nd) return r_ps[fixed_id];
  if (pps[fixed_id] < pps[nd]) {
    printf("Warning: Illegal Cell Moving!\n");
    return 0;
  }
  const int old_pos = pps[fixed_id];
  const int pred = r_ps[fixed_id], succ = ps[fixed_id];
  const int nd_pos = pps[nd], nd_rpos = pr_ps[nd];
  const int mv_pos = mvcl_id > 0 ? pps[mvcl_id] : 0;
  bool moved_mvcl = false;
  int steps = 0;
  for (int b = nd; b != fixed_id && b != 0 && steps < FP_MAX_BLOCKS + FP_MAX_WHITESPACE + 2; b = ps[b], ++steps) {
    pps[b]++;
    pr_ps[b]--;
    if (b == mvcl_id) moved_mvcl = true;
  }
  // The removed moving block is out of the links but keeps numbers consistent with them.
  if (mvcl_id > 0 && mvcl_id != fixed_id && !moved_mvcl && nd_pos < mv_pos && mv_pos < old_pos) {
    pps[mvcl_id]++;
    pr_ps[mvcl_id]--;
  }
  ps[pred] = succ;
  r_ps[succ] = pred;
  LinkBetween(ps, r_ps, r_ps[nd], fixed_id, nd);
  pps[fixed_id] = nd_pos;
  pr_ps[fixed_id] = nd_rpos;
  return pred;
}

namespace {

// The farthest block from f along ms in one direction (backwards: predecessors, levels pms;
// forwards: successors, levels pr_ms) within the level window of lvm, that does not come after
// f in ps and whose level distance exceeds bound; the block the window ends at when none does.
int FarthestAlongMs(const DualSeq* q, const BLOCK* p_fblk, int lvm, const double* ldst, int mvcl_id, bool backwards,
                    double bound) {
  const int* next = backwards ? q->r_ms : q->ms;
  const int* level = backwards ? q->pms : q->pr_ms;
  const int* count = backwards ? q->pr_ms : q->pms;
  const int f = p_fblk->id;
  const int len = q->len;
  const int limit = (level[mvcl_id] < level[f] && level[mvcl_id] > lvm) ? len - lvm : len - lvm + 1;
  int nd = next[f];
  int cnt = count[f];
  while (nd != 0 && ++cnt < limit) nd = next[nd];
  if (nd == 0) return 0;
  int best = nd;
  int steps = 0;
  for (int b = nd; b != 0 && steps < WalkLimit(q); b = next[b], ++steps) {
    const int lv = level[b];
    if (q->pps[b] < q->pps[f] && LevelOk(lv) && ldst[lv] > bound) best = b;
  }
  return best;
}

// The walk of a fixed block's move from nd towards f along ms: flag 1 forwards with vertical
// levels P = pr_ms and horizontal levels Q = pms, flag 0 backwards with P = pms, Q = pr_ms.
struct MoveWalk {
  const DualSeq* q;
  const int* P;
  const int* Q;
  const int* step;
  int f;
  MoveWalk(const DualSeq* dq, int fixed_id, int flag)
      : q(dq), P(flag ? dq->pr_ms : dq->pms), Q(flag ? dq->pms : dq->pr_ms), step(flag ? dq->ms : dq->r_ms),
        f(fixed_id) {}
  // visit(block) for every block from nd up to (not including) f that does not come after f
  // in ps.
  template <class Visit>
  void ForEach(int nd, Visit visit) const {
    int steps = 0;
    for (int blk = nd; blk != f && blk != 0 && steps < WalkLimit(q); blk = step[blk], ++steps)
      if (q->pps[blk] <= q->pps[f]) visit(blk);
  }
  // Along the walk, every block's vertical entry at P takes the one at P - 1 and its
  // horizontal entry at Q the one at Q + 1.
  template <class T>
  void CopyLevels(T* v, T* h, int nd) const {
    ForEach(nd, [&](int blk) {
      const int c = P[blk], d = Q[blk];
      if (LevelOk(c) && LevelOk(c - 1)) v[c] = v[c - 1];
      if (LevelOk(d) && LevelOk(d + 1)) h[d] = h[d + 1];
    });
  }
};

}  // namespace

int YCoordsCheckForFixed(DualSeq* p_dualseq, BLOCK* p_fblk, int lvm, double* ldst, int mvcl_id) {
  return FarthestAlongMs(p_dualseq, p_fblk, lvm, ldst, mvcl_id, true, p_fblk->y_min);
}

int XCoordsCheckForFixed(DualSeq* p_dualseq, BLOCK* p_fblk, int lvm, double* ldst, int mvcl_id) {
  return FarthestAlongMs(p_dualseq, p_fblk, lvm, ldst, mvcl_id, false, p_fblk->x_min);
}

int UpdateBinTree(BinTree* v_bt, BinTree* h_bt, DualSeq* p_dualseq, int nd, int fixed_id, int flag) {
  const MoveWalk w(p_dualseq, fixed_id, flag);
  int a = w.P[nd], b = w.Q[nd];
  w.ForEach(nd, [&](int blk) {
    const int c = w.P[blk], d = w.Q[blk];
    if (TreeExist(c - 1, v_bt)) {
      TreeAdd(c, v_bt);
      if (a != c) TreeRem(a, v_bt);
    } else {
      TreeRem(a, v_bt);
    }
    if (TreeExist(d + 1, h_bt)) {
      TreeAdd(d, h_bt);
      if (b != d) TreeRem(b, h_bt);
    } else {
      TreeRem(b, h_bt);
    }
    a = c - 1;
    b = d + 1;
  });
  TreeRem(a, v_bt);
  TreeRem(w.P[fixed_id], v_bt);
  TreeRem(b, h_bt);
  TreeRem(w.Q[fixed_id], h_bt);
  return 0;
}

int UpdateLdtLptr(int* v_a, int* h_a, DualSeq* p_dualseq, int nd, int fixed_id, int flag) {
  const MoveWalk w(p_dualseq, fixed_id, flag);
  const DualSeq* q = p_dualseq;
  const int* P = w.P;
  const int* Q = w.Q;
  int steps = 0;
  for (int blk = q->ps[0]; blk != fixed_id && blk != 0 && steps < WalkLimit(q); blk = q->ps[blk], ++steps) {
    const int iv = P[blk] - 1, ih = Q[blk] + 1;
    if (LevelOk(iv) && v_a[iv] >= P[fixed_id] && v_a[iv] < P[nd]) v_a[iv]++;
    if (LevelOk(ih) && h_a[ih] > Q[nd] && h_a[ih] <= Q[fixed_id]) h_a[ih]--;
  }
  w.CopyLevels(v_a, h_a, nd);
  return 0;
}

int UpdateLdst(double* v_ldst, double* h_ldst, DualSeq* p_dualseq, int nd, int fixed_id, int flag) {
  MoveWalk(p_dualseq, fixed_id, flag).CopyLevels(v_ldst, h_ldst, nd);
  return 0;
}
