#include "floorplan/search.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/globals.h"
#include "core/random.h"
#include "floorplan/edits.h"
#include "floorplan/fixed.h"
#include "floorplan/search_cost.h"
#include "floorplan/sweep.h"

int lva = 0;
int lva_nd = 0;
int ptier = 0;
int tier_change_flag = 0;
int o_via_cost = 0;
int cell_via_cost = 0;

namespace {

const int kEnd = FP_LEVEL_END;  // end level of every front

inline double Max(double a, double b) { return a > b ? a : b; }
inline int MaxI(int a, int b) { return a > b ? a : b; }
inline int MinI(int a, int b) { return a < b ? a : b; }

// Work records of the search. They live for the whole process, so a move allocates nothing.
LdtWgt search_ldtwgt;
NetRel search_netrel;
int search_vpred[FP_LEVELS];
int search_hpred[FP_LEVELS];

// Empty forward fronts: level 0 linked straight to the end, both level trees cleared.
void ResetForwardFronts(LevelList* L) {
  L->lptr_bf[0] = L->lptr_rf[0] = kEnd;
  L->lptr_br[kEnd] = L->lptr_rr[kEnd] = 0;
  Tr_Init(p_btree);
  Tr_Init(p_rtree);
}

// Via cost of the tier being tried (the tier change cost of the search driver).
void SetTierCost(BLOCK* mc, DualSeq* q, FPPARAMETERS* p) {
  if (tier_no > 1 && p->wgt_via > 0) {
    if (p->opt_ws_dist) {
      ChangeForCellMove(mc, q, ptier, tier_no, la_sv_change, la_area_change);
      cell_via_cost = la_sv_change[0] + o_via_cost;
    } else {
      cell_via_cost = CountInterLayerViasForCell(mc, q, ptier, tier_no);
    }
  }
}

// White-space distribution deviation of a floorplan of area A: the spread of the block area
// per via over the tier boundaries. A boundary without vias counts 0.
double WsDeviation(double A) {
  const int tn = CandidateTiers();
  if (tn < 2) return 0.0;
  double r[FP_MAX_TIERS];
  double sum = 0.0;
  for (int t = 1; t < tn; ++t) {
    const int den = la_sv_num[t] + la_sv_change[t];
    r[t] = den != 0 ? (A - la_area_change[t] - la_net_area[t]) / den : 0.0;
    sum += r[t];
  }
  const double mean = sum / (tn - 1);
  double dev = 0.0;
  for (int t = 1; t < tn; ++t) dev += std::fabs(mean - r[t]);
  return dev;
}

// One wire function of the current search with its nodes copied in list order into flat
// arrays. The list is in ascending position order, so the node a cursor lands on, the last one
// at or below the position asked for (the head when there is none), is found by a binary search
// without branches on the data, and the value is the cursor's. A list out of order is read
// through the cursor.
struct FlatWire {
  int count = 0;
  bool sorted = false;
  double pos[FP_PLFUNC_NODES], val[FP_PLFUNC_NODES], grad[FP_PLFUNC_NODES];
  Cursor cursor;

  void Load(const NetRel* r, int flag) {
    cursor = CursorOf(r, flag, false);
    count = 0;
    sorted = true;
    for (int k = 0; k >= 0 && count < FP_PLFUNC_NODES; k = cursor.fwd[k], ++count) {
      pos[count] = cursor.pos[k];
      val[count] = cursor.val[k];
      grad[count] = cursor.grad[k];
      if (count > 0 && !(pos[count - 1] <= pos[count])) sorted = false;
    }
  }

  double At(double x) {
    if (!sorted) return cursor.At(x);
    const double* base = pos;
    for (int n = count; n > 1;) {
      const int half = n / 2;
      base = base[half] <= x ? base + half : base;
      n -= half;
    }
    const long k = base - pos;
    return val[k] + (x - pos[k]) * grad[k];
  }
};

// The ms positions of the first and the last block of each tier's run of ms (TierRun), known
// for the tiers whose stamp is the search's.
struct TierRunMemo {
  unsigned stamp[FP_MAX_TIERS];
  int first[FP_MAX_TIERS];
  int last[FP_MAX_TIERS];
};

// What the sweeps of one search share. FindInsPoint sets it up at its start; FindOptI, FindOptII
// and the tier changes read it. Three parts are caches kept from one call to the next, valid for
// the current search only and cleared by ResetSearchState:
// - wire_x, wire_y: the search's wire functions (search_netrel) copied once FindInsPoint has
//   built them;
// - wire_b, wire_r: the moving block's wire length at the far edge of every level of the two
//   forward fronts, wire_b[l] the y function at ldst_b[l], wire_r[l] the x function at
//   ldst_r[l]. Every level on the bottom or right-going front has its value, because a level's
//   far edge is written only by the packing without the block at the start of a search (level 0
//   then, which stays on every front, taken by StartWire) and by SetLptr, which the search calls
//   only through AddToFronts. The sweeps only read the fronts;
// - tier_runs: the tier runs found so far, known while their stamp is tier_run_stamp, which
//   every search advances (the pair does not change during a search).
struct SearchState {
  BLOCK** blka = nullptr;
  int n = 0;                   // block count of the design
  int saves = 0;               // candidates saved by this search
  bool reverse_empty = false;  // FindOptI: no block of ptier follows lva in ps
  bool wire = false;           // the search weighs wire length
  FlatWire wire_x, wire_y;
  double wire_b[FP_LEVELS], wire_r[FP_LEVELS];
  TierRunMemo tier_runs;
  unsigned tier_run_stamp = 0;
};
SearchState ss;

// Copies the search's wire functions and takes the wire lengths at level 0, whose far edges the
// packing without the block has just written.
void StartWire(const LevelList* L, bool wire) {
  ss.wire = wire;
  if (!wire) return;
  ss.wire_x.Load(&search_netrel, 0);
  ss.wire_y.Load(&search_netrel, 1);
  ss.wire_b[0] = ss.wire_y.At(L->ldst_b[0]);
  ss.wire_r[0] = ss.wire_x.At(L->ldst_r[0]);
}

// Adds block nd to the forward fronts (SetLptr with `flag`) and takes the wire lengths at the
// far edges of the two levels it has written (lvb, lvr).
void AddToFronts(int nd, int flag, DualSeq* q, LevelList* L) {
  SetLptr(nd, flag, ss.blka, q, L);
  if (!ss.wire) return;
  ss.wire_b[lvb] = ss.wire_y.At(L->ldst_b[lvb]);
  ss.wire_r[lvr] = ss.wire_x.At(L->ldst_r[lvr]);
}

// One sweep over ms intervals: how an interval is costed from its four fronts and how a drawn
// position becomes an ms position.
class Sweep {
 public:
  Sweep(BLOCK* mc, InsPtCands* ip, const LevelList* L, FPPARAMETERS* p, int tier, bool mirrored)
      : mc_(mc), ip_(ip), L_(L), p_(p), tier_(tier), mirrored_(mirrored), wire_(p->opt_wire != 0),
        turn_(p->rotate && mc->fixed < 2), h_(mc->h), w_(mc->w), x_min_(mc->x_min), y_min_(mc->y_min),
        area_(p), beats_(p) {}

  // Costs the interval [start, end) with the fronts at their levels in f and saves it when it
  // beats the worst kept candidate.
  __attribute__((always_inline)) void Evaluate(const SweepFronts& f, int start, int end, int upper) {
    const double y0 = Max(L_->ldst_b[f.b], y_min_);
    const double x0 = Max(L_->ldst_r[f.r], x_min_);
    const double dt = L_->ldst_t[f.t];
    const double dl = L_->ldst_l[f.l];
    const double H = y0 + h_ + dt;
    const double W = x0 + w_ + dl;
    const double ntlen = wire_ ? ss.wire_r[f.r] + ss.wire_b[f.b] : 0.0;
    const double Hr = y0 + w_ + dt;
    const double Wr = x0 + h_ + dl;
    double acost, acost_r = 0.0;
    if (turn_)
      area_.Pair(H, W, Hr, Wr, &acost, &acost_r);
    else
      acost = area_(H, W);

    // The first candidate of a search is always kept; later ones must beat slot m, the worst
    // kept one (or the upper sentinel while the list has room). The turned shape is tried against
    // the same slot; when the list was empty it is kept too if there is room for it.
    const int m = ip_->opmax;
    const bool empty = ss.saves == 0;
    if (!turn_) {
      if (empty || Beats(m, acost, ntlen)) Save(start, end, upper, H, W, mc_->dir, H * W, acost, ntlen);
      return;
    }
    // Most places beat the slot with neither shape, which is decided for both at once; the
    // sequence below, where a save of the first shape changes what slot m holds for the turned
    // one, runs only for the others.
    if (!empty && Slot(m).Pair(acost, acost_r, ntlen) == 0) return;
    if (empty || Beats(m, acost, ntlen)) Save(start, end, upper, H, W, mc_->dir, H * W, acost, ntlen);
    const bool room = empty && ss.saves < p_->ipcand_lmt;
    // The turned shape keeps the wire, via and white-space figures of the current one.
    if (room || Beats(m, acost_r, ntlen)) Save(start, end, upper, Hr, Wr, mc_->dir ^ 1, H * W, acost_r, ntlen);
  }

 private:
  // The comparison with slot m. The slot's figures are taken again when m changes or a save has
  // rewritten the list.
  searchcost::BeatsTest& Slot(int m) {
    if (m != slot_) {
      slot_ = m;
      beats_.SetSlot(ip_->optacost[m], ip_->optntlen[m], ip_->optcellvia[m], cell_via_cost);
    }
    return beats_;
  }

  bool Beats(int m, double acost, double ntlen) { return Slot(m)(acost, ntlen); }

  // Saves a candidate of the interval [start, end) at a drawn position; its white-space
  // deviation is that of a floorplan of area ws_area.
  __attribute__((noinline)) void Save(int start, int end, int upper, double H, double W, int dir, double ws_area,
                                      double acost, double ntlen) {
    int c = start + Foffset(end - start);
    if (c > upper) c = upper;
    const int idb = mirrored_ ? ss.n - c : c;
    const double dev = (tier_no > 1 && p_->opt_ws_dist) ? WsDeviation(ws_area) : 0.0;
    SaveIpCand(ip_, 0.0, lva, idb, tier_, cell_via_cost - o_via_cost, H, W, dir, dev, la_sv_change, la_area_change,
               p_, acost, ntlen, cell_via_cost);
    ss.saves++;
    slot_ = -1;
  }

  BLOCK* mc_;
  InsPtCands* ip_;
  const LevelList* L_;
  FPPARAMETERS* p_;
  int tier_;
  bool mirrored_;  // positions are mirrored levels q = n+1 - ms position; idb = n - q
  bool wire_, turn_;
  double h_, w_, x_min_, y_min_;
  searchcost::MoveArea area_;
  searchcost::BeatsTest beats_;
  int slot_ = -1;  // the slot beats_ holds (-1: none)
};

// The ms positions of the first and the last block of tier pt's run of ms, found from block nd of
// that run. The pair does not change during a search, so each tier's run is walked once.
void TierRun(const DualSeq* q, int nd, int pt, int* tl, int* tu) {
  TierRunMemo& tier_runs = ss.tier_runs;
  const bool known = pt >= 0 && pt < FP_MAX_TIERS && tier_runs.stamp[pt] == ss.tier_run_stamp;
  if (!known) {
    int x = q->ms[nd];
    while (x != 0 && q->tier[x] == pt) x = q->ms[x];
    const int last = q->pms[q->r_ms[x]];
    x = q->r_ms[nd];
    while (x != 0 && q->tier[x] == pt) x = q->r_ms[x];
    const int first = q->pms[q->ms[x]];
    if (pt < 0 || pt >= FP_MAX_TIERS) {
      *tl = first;
      *tu = last;
      return;
    }
    tier_runs.stamp[pt] = ss.tier_run_stamp;
    tier_runs.first[pt] = first;
    tier_runs.last[pt] = last;
  }
  *tl = tier_runs.first[pt];
  *tu = tier_runs.last[pt];
}

void ForgetTierRuns() {
  if (++ss.tier_run_stamp == 0) {
    for (int t = 0; t < FP_MAX_TIERS; ++t) ss.tier_runs.stamp[t] = 0;
    ss.tier_run_stamp = 1;
  }
}

// The next interval must lie beyond the current one; anything else means broken fronts.
inline void CheckInterval(int start, int end) {
  if (end <= start) Xbreak("zero interval");
}

// Sweep over ms positions (sweep.h): the intervals [start, end) from `start` on while start
// stays within `upper`. An interval is evaluated when it ends at or after `lower` and
// `wanted(start)` holds.
template <class Wanted>
void SweepUp(Sweep& s, const LevelList* L, const SweepFronts& f, int start, int lower, int upper, Wanted wanted) {
  SweepIntervalsUp(L, f, start, upper, [&](const SweepFronts& c, int st, int end) {
    CheckInterval(st, end);
    if (end >= lower && wanted(st)) s.Evaluate(c, st, end, upper);
    return true;
  });
}

// The mirror image over mirrored positions q = n+1 - ms position.
template <class Wanted>
void SweepDown(Sweep& s, const LevelList* L, const SweepFronts& f, int start, int lower, int upper, Wanted wanted) {
  SweepIntervalsDown(L, f, start, upper, [&](const SweepFronts& c, int st, int end) {
    CheckInterval(st, end);
    if (end >= lower && wanted(st)) s.Evaluate(c, st, end, upper);
    return true;
  });
}

}  // namespace

void ResetSearchState() {
  lva = lva_nd = ptier = tier_change_flag = 0;
  o_via_cost = cell_via_cost = 0;
  ss = SearchState();
}

int FindOptI(int ptier_in, BLOCK* p_movcell, InsPtCands* p_ipcands, LdtWgt* p_ldtwgt, DualSeq* p_dualseq,
             NetRel* p_nobj, LevelList* p_llists, FPPARAMETERS* p_param) {
  (void)p_ldtwgt;  // no interval's cost uses it (see search.h)
  (void)p_nobj;    // its values at the fronts are ss.wire_b and ss.wire_r (see search.h)
  const DualSeq* q = p_dualseq;
  const LevelList* L = p_llists;
  const int n = ss.n;
  const int mv = p_movcell->id;
  const int pt = ptier_in;

  // ms window, narrowed to ptier's run of ms.
  int lower = MaxI(1, q->pms[mv] - p_param->srchlvl_b);
  int upper = MinI(n, q->pms[mv] + p_param->srchlvl_b);
  int start = 0;
  if (tier_no > 1) {
    int x = q->ms[lva_nd];
    while (x != 0 && q->tier[x] == pt) x = q->ms[x];
    if (q->tier[x] != pt) upper = MinI(upper, q->pms[x] - 1);  // block 0 (the end) is at n+1
    if (lva_nd != 0) {
      x = q->r_ms[lva_nd];
      while (x != 0 && q->tier[x] == pt) x = q->r_ms[x];
      // A block of another tier before the run: the sweep starts right after it, so no drawn
      // position falls into that tier's run. Reaching the head means the run starts there.
      if (x != 0 && q->tier[x] != pt) {
        lower = MaxI(lower, q->pms[x]);
        start = q->pms[x];
      }
    }
  }

  // Fronts at the start: the bottom and left-going fronts at their heads, the top and
  // right-going fronts at their tails. Without a block of ptier after lva the top and
  // left-going fronts are empty.
  const int t = ss.reverse_empty ? 0 : L->lptr_tr[kEnd];
  const int r = L->lptr_rr[kEnd];
  const SweepFronts f{0, L->lptr_bf[0], 0, ss.reverse_empty ? kEnd : L->lptr_lf[0], t, nmate[t], r, nmate[r]};

  Sweep s(p_movcell, p_ipcands, L, p_param, pt, false);
  SweepUp(s, L, f, start, lower, upper, [](int) { return true; });
  return 0;
}

int FindOptII(int ptier_in, BLOCK* p_movcell, int accept, InsPtCands* p_ipcands, LdtWgt* p_ldtwgt,
              DualSeq* p_dualseq, NetRel* p_nobj, LevelList* p_llists, FPPARAMETERS* p_param) {
  (void)p_ldtwgt;  // no interval's cost uses it (see search.h)
  (void)p_nobj;    // its values at the fronts are ss.wire_b and ss.wire_r (see search.h)
  const DualSeq* q = p_dualseq;
  const LevelList* L = p_llists;
  const int n = ss.n;
  const int mv = p_movcell->id;
  const int pt = ptier_in;
  const int nd = lva_nd;
  const int s_b = p_param->srchlvl_b;

  // The ms positions of the last and the first block of ptier's run, which holds nd.
  int tu = n + 1, tl = 0;
  if (tier_no > 1) TierRun(q, nd, pt, &tl, &tu);
  const int far = n / 5 - std::abs(lva - q->pps[mv]);

  // Upward sweep over ms positions from nd's level.
  {
    const int lower = MaxI(tl, MaxI(1, q->pms[mv] - s_b));
    const int upper = MinI(MinI(tu, lvl_p1), MinI(n, q->pms[mv] + s_b));
    const SweepFronts f{lvb, lvb_p1, lvl_m1, L->lptr_lf[lvl_m1], lvt_m1, nmate[lvt_m1], lvr_m1, nmate[lvr_m1]};
    Sweep s(p_movcell, p_ipcands, L, p_param, pt, false);
    SweepUp(s, L, f, lvb, lower, upper,
            [&](int start) { return accept == 0 || std::abs(start - q->pms[mv]) > far; });
  }

  // Downward sweep in mirrored levels q = n+1 - ms position from nd's mirrored level.
  {
    const int qm = n + 1 - q->pms[mv];
    int lower = MaxI(0, qm - s_b);
    int upper = MinI(MinI(lvt_p1, n), qm + s_b);
    if (tier_no > 1) {
      lower = MaxI(lower, n + 1 - tu);
      upper = MinI(upper, n + 1 - tl);
    }
    const SweepFronts f{lvb_m1, nmate[lvb_m1], lvl_m1, nmate[lvl_m1], lvt_m1, L->lptr_tf[lvt_m1], lvr, lvr_p1};
    Sweep s(p_movcell, p_ipcands, L, p_param, pt, true);
    SweepDown(s, L, f, lvr, lower, upper, [&](int start) { return accept == 0 || std::abs(qm - start) > far; });
  }
  return 0;
}

namespace {

// At a tier boundary of the sweep: the moving block becomes the first block of block next's
// tier. Empties the forward fronts, re-establishes next's tier in the reverse fronts, and
// sweeps all ms positions of that tier's run.
void EnterTier(int next, BLOCK* mc, InsPtCands* ip, DualSeq* q, LevelList* L, FPPARAMETERS* p) {
  ResetForwardFronts(L);
  RestoreLptrTL(next, ss.blka, q, L);
  lva_nd = next;
  ptier = q->tier[next];
  SetTierCost(mc, q, p);
  ss.reverse_empty = false;
  FindOptI(ptier, mc, ip, &search_ldtwgt, q, &search_netrel, L, p);
}

}  // namespace

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int FindInsPoint(BLOCK* p_movcell, int accept, InsPtCands* p_ipcands, BLOCK** blka, PIN** pada, DualSeq* p_dualseq,
                 LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  DualSeq* q = p_dualseq;
  LevelList* L = p_llists;
  BLOCK* mc = p_movcell;
  const int n = blka[0]->blk_no;
  const int mv = mc->id;
  ss.blka = blka;
  ss.n = n;
  ss.saves = 0;
  ss.reverse_empty = false;

  // The packing without the block, block centres, pads at the new chip size, and the growth
  // tables of the fixed blocks.
  CalCoords(blka, q, mv, L, p_btree, p_rtree, search_vpred, search_hpred, &mxdstv, &mxdsth);
  SetCellPos(mxdsth, mxdstv, 1, blka, pada, q, L, p_normp);
  SetAreaP(blka, 1, mc->h, mc->w, q->r_ps, q->pms, L->ldst_b, search_vpred, search_ldtwgt.b0, search_ldtwgt.b1,
           p_param);
  SetAreaP(blka, 0, mc->w, mc->h, q->r_ps, q->pr_ms, L->ldst_r, search_hpred, search_ldtwgt.r0, search_ldtwgt.r1,
           p_param);

  if (p_param->opt_wire) SetPLfunc(mv, mxdsth, mxdstv, blka, pada, &search_netrel, p_param);
  StartWire(L, p_param->opt_wire != 0);
  ForgetTierRuns();

  o_via_cost = cell_via_cost = 0;
  if (tier_no > 1 && p_param->wgt_via > 0) o_via_cost = CountInterLayerViasForCell(mc, q, q->tier[mv], tier_no);

  // ps window, then the reverse packing of every block at or after its lower end.
  int lbd = 0, ubd = n;
  if (mc->fixed) PsLUBound(q, blka, mv, &lbd, &ubd);
  lbd = MaxI(lbd, q->pps[mv] - p_param->srchlvl_a);
  ubd = MinI(ubd, q->pps[mv] + p_param->srchlvl_a);
  CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, q, L, p_btree, p_rtree, n + 1 - lbd);

  ResetCandidates(p_ipcands);
  ResetForwardFronts(L);
  lva = lva_nd = 0;
  tier_change_flag = 0;

  // Blocks before the window go into the forward fronts without evaluation.
  while (lva < lbd - 1) {
    const int nd = q->ps[lva_nd];
    if (nd == 0) break;
    if (q->tier[nd] != q->tier[lva_nd]) ResetForwardFronts(L);
    lva = q->pps[nd];
    lva_nd = nd;
    AddToFronts(nd, 0, q, L);
  }

  // First insertion point: after lva_nd, on its tier. When the next block lies on another tier,
  // lva_nd's tier has no block left in the reverse fronts, and the start of the next tier is
  // tried at once.
  const int anchor = lva_nd;
  const int after = q->ps[anchor];
  ptier = q->tier[anchor];
  SetTierCost(mc, q, p_param);
  ss.reverse_empty = after == 0 || q->tier[after] != ptier;
  FindOptI(ptier, mc, p_ipcands, &search_ldtwgt, q, &search_netrel, L, p_param);
  tier_change_flag = 1;
  if (after != 0 && q->tier[after] != q->tier[anchor]) EnterTier(after, mc, p_ipcands, q, L, p_param);

  // Every following block: insertion right after it, then at a tier boundary the start of the
  // next tier.
  for (int cur = anchor;;) {
    const int nd = q->ps[cur];
    lva = nd != 0 ? q->pps[nd] : n + 1;
    if (nd == 0 || lva > ubd) break;
    lva_nd = nd;
    AddToFronts(nd, 1, q, L);
    ptier = q->tier[nd];
    FindOptII(ptier, mc, accept, p_ipcands, &search_ldtwgt, q, &search_netrel, L, p_param);
    const int next = q->ps[nd];
    if (next != 0 && q->tier[next] != q->tier[nd]) EnterTier(next, mc, p_ipcands, q, L, p_param);
    cur = nd;
  }
  return 0;
}
