// Test set-up for one move of the optimisers (take a block out, search, select): a random
// design with pads and nets, a random pair over its tiers, every work area of the move, and an
// independent longest-path reference for a block inserted at any place.
#ifndef FP_TESTS_FLOORPLAN_MOVE_FIXTURE_H
#define FP_TESTS_FLOORPLAN_MOVE_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "common/tier_design.h"
#include "core/circuit.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/run.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/fixed.h"
#include "floorplan/objective.h"
#include "floorplan/search.h"
#include "floorplan/select.h"
#include "floorplan/selection_arrays.h"
#include "floorplan/seq_fixture.h"
#include "floorplan/sequence.h"

namespace movetest {

// Sizes and packing of the pair with block m inserted at one place, from the constraint graphs.
struct Through {
  double Hm = 0, Wm = 0;          // longest vertical / horizontal path through the block
  double Hrep = 0, Wrep = 0;      // size of the whole repacked floorplan
  double y_below = 0, x_left = 0;  // far edges of the blocks below / left of it
};

struct WorldSpec {
  int n = 10;
  int tiers = 1;
  int pads = 4;
  int nets = 12;
  unsigned seed = 1;
  double outline = 0.6;  // outline side as a fraction of the side that fits the block area
  bool repeats = false;  // nets may reach a block through several pins
};

class MoveWorld {
 public:
  explicit MoveWorld(const WorldSpec& spec) : n(spec.n) {
    ResetRunState();
    init_genrand(spec.seed);
    std::mt19937 rng(spec.seed * 7919u + 13u);
    fptest::BuildRandomDesign(d, n, spec.pads, spec.nets, spec.seed, spec.repeats);
    std::uniform_real_distribution<double> frac(0.0, 1.2);
    for (size_t k = 1; k < d.pads.size(); ++k) {
      d.pads[k]->p_pinc->x = frac(rng);
      d.pads[k]->p_pinc->y = frac(rng);
    }

    InitParameters(&prm);
    prm.tier_no = spec.tiers;
    prm.aspect_ratio = 1.0;
    prm.opt_wire = 0;
    prm.rotate = 0;
    prm.ipcand_lmt = 3;
    prm.srchlvl_a = prm.srchlvl_b = std::max(25, n);
    prm.wgt_movarea = 500;
    prm.wgt_allarea = 10000;
    prm.wgt_movnet = 5;
    prm.dltmin = 0;
    prm.opt_ws_dist = 0;
    prm.pin_at_center = 1;
    prm.wgt_via = 1;
    np.n_f = np.n_fr = np.n_frr = 1.0;

    tier_no = spec.tiers;
    double area = 0;
    for (int i = 1; i <= n; ++i) {
      BLOCK* b = blka[i];
      b->w = ndsiz1_x[i] = b->p_blkc->w;
      b->h = ndsiz1_y[i] = b->p_blkc->h;
      b->area = b->w * b->h;
      area += b->area;
      b->x_min = b->x0_min = b->y_min = b->y0_min = 0.0;
      b->x_max = b->x0_max = b->y_max = b->y0_max = 1e9;
      ndpos1_x_min[i] = ndpos1_y_min[i] = 0.0;
      ndpos1_x_max[i] = ndpos1_y_max[i] = 1e9;
      ndpos_x_lft[i] = ndpos_y_top[i] = 0.0;
      b->dir = 0;
    }
    shape_h = shape_v = std::sqrt(area / spec.tiers) * spec.outline;
    for (int i = 0; i < spec.tiers; ++i) tier_recs.push_back(NewBlk());
    tiera = tier_recs.data();
    nmate[0] = FP_LEVEL_END;
    nmate[FP_MAX_BLOCKS] = 0;
    for (int i = 1; i <= n; ++i) nmate[i] = n + 1 - i;

    EXPECT_EQ(InitLevelTrees(n), 1);
    EXPECT_EQ(InitUndoStack(), 1);
    L = NewLevelList();
    q = NewDualSeq(n, 0, "pair");
    opt = NewDualSeq(n, 0, "best pair");
    scratch = NewDualSeq(n, 0, "scratch pair");
    EXPECT_EQ(InitMoveWorkAreas(&sol, &ip), 1);
    sel.Attach(n, ntmax);
    work = NewBlk();

    seqtest::RandomPair pair = seqtest::MakeRandomPair(n, spec.tiers, rng);
    seqtest::SetPair(q, pair.ps, pair.ms, pair.tier_of);
    for (int i = 1; i <= n; ++i) blka[i]->tier = pair.tier_of[i];
  }

  ~MoveWorld() {
    for (BLOCK* b : tier_recs) free(b);
    free(work);
    free(L);
    seqtest::FreeDualSeq(q);
    seqtest::FreeDualSeq(opt);
    seqtest::FreeDualSeq(scratch);
    ReleaseMoveWorkAreas(sol, ip);
    free_global();
    ResetRunState();
  }
  MoveWorld(const MoveWorld&) = delete;
  MoveWorld& operator=(const MoveWorld&) = delete;

  // Packs the current pair (with every block) into mxdstva, mxdstha.
  void Pack() { CalCoords(blka, q, 0, L, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstva, &mxdstha); }

  // The optimisers' working copy of block m, then m taken out of the pair.
  void Remove(int m) {
    CopyMovingBlock(work, blka[m]);
    work->p_parent = blka[0];
    RemoveCell(m, q, p_stacks);
  }

  void Search(int m, int accept = 0) {
    Remove(m);
    FindInsPoint(work, accept, ip, blka, pada, q, L, &np, &prm);
  }

  int TierOf(int b) const { return q->tier[b]; }

  // The blocks of the pair (without the block taken out) in ps and ms order.
  std::vector<int> PsOrder() const { return seqtest::Order(q->ps); }
  std::vector<int> MsOrder() const { return seqtest::Order(q->ms); }

  // Size of block m in orientation dir.
  void SizeFor(int m, int dir, double* w, double* h) const {
    *w = (dir & 1) ? ndsiz1_y[m] : ndsiz1_x[m];
    *h = (dir & 1) ? ndsiz1_x[m] : ndsiz1_y[m];
  }

  // Block m inserted after every block whose old ps position is at most ida and after every
  // block whose old ms position is at most idb, on tier `tier`, in orientation dir: longest
  // paths of the constraint graphs of every tier (all lower bounds are 0).
  Through Reference(int m, int ida, int idb, int dir, int tier) const {
    std::vector<int> ps0 = PsOrder(), ms0 = MsOrder();
    auto insert = [m](const std::vector<int>& order, const int* pos, int id) {
      std::vector<int> out;
      bool done = false;
      for (int b : order) {
        if (!done && pos[b] > id) {
          out.push_back(m);
          done = true;
        }
        out.push_back(b);
      }
      if (!done) out.push_back(m);
      return out;
    };
    std::vector<int> ps = insert(ps0, q->pps, ida), ms = insert(ms0, q->pms, idb);
    std::vector<int> pp(n + 1, 0), pm(n + 1, 0), tr(n + 1, 0);
    std::vector<double> w(n + 1), h(n + 1);
    for (size_t i = 0; i < ps.size(); ++i) pp[ps[i]] = static_cast<int>(i);
    for (size_t i = 0; i < ms.size(); ++i) pm[ms[i]] = static_cast<int>(i);
    for (int b = 1; b <= n; ++b) {
      tr[b] = b == m ? tier : q->tier[b];
      w[b] = blka[b]->w;
      h[b] = blka[b]->h;
    }
    SizeFor(m, dir, &w[m], &h[m]);
    const std::vector<double> zero(n + 1, 0.0);
    const seqtest::RefPacking fwd = seqtest::ReferencePack(ps, ms, tr, w, h, zero, zero);
    const std::vector<double>& top = fwd.top;
    const std::vector<double>& right = fwd.right;
    std::vector<double> dt(n + 1, 0), dr(n + 1, 0);
    Through r;
    for (int b : ps) {
      r.Hrep = std::max(r.Hrep, top[b]);
      r.Wrep = std::max(r.Wrep, right[b]);
    }
    for (auto it = ps.rbegin(); it != ps.rend(); ++it) {
      const int b = *it;
      double up = 0, rt = 0;
      for (int c : ps) {
        if (pp[c] <= pp[b] || tr[c] != tr[b]) continue;
        if (pm[c] > pm[b]) up = std::max(up, dt[c]);
        else rt = std::max(rt, dr[c]);
      }
      dt[b] = h[b] + up;
      dr[b] = w[b] + rt;
    }
    double up = 0, rt = 0;
    for (int c : ps) {
      if (c == m || tr[c] != tier) continue;
      if (pp[c] < pp[m]) {
        if (pm[c] < pm[m]) r.y_below = std::max(r.y_below, top[c]);
        else r.x_left = std::max(r.x_left, right[c]);
      } else {
        if (pm[c] > pm[m]) up = std::max(up, dt[c]);
        else rt = std::max(rt, dr[c]);
      }
    }
    r.Hm = top[m] + up;
    r.Wm = right[m] + rt;
    return r;
  }

  // Area cost of a place as the search defines it: excess of the repacked floorplan over the
  // outline, sizes of the paths through the block.
  double Cost(const Through& t) {
    const double ev = std::max(0.0, t.Hrep - shape_v), eh = std::max(0.0, t.Wrep - shape_h);
    return ObjValueM(ev, eh, t.Hm, t.Wm, &prm);
  }

  // The wire function of block m summed directly: every entry of its net list adds w times the
  // distance of p to the box of the net's other pins (block pins at their block's position, pads
  // at theirs), the upper ends clipped to the packing's width and height. An empty box adds
  // nothing, except in the older form.
  double DirectWire(int m, int axis, double p, double dsth, double dstv, bool older = false) const {
    double sum = 0;
    for (const NETLIST* nl = blka[m]->p_enet_list; nl != nullptr; nl = nl->p_nxt) {
      double xmin = dsth, xmax = 0, ymin = dstv, ymax = 0;
      for (const PINLIST* pl = nl->p_net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
        const PIN* pin = pl->p_pin;
        double x, y;
        if (pin->id == 0) {
          if (pin->p_blk->id == m) continue;
          x = pin->p_blk->x;
          y = pin->p_blk->y;
        } else {
          x = pin->x;
          y = pin->y;
        }
        xmin = std::min(xmin, x);
        xmax = std::max(xmax, x);
        ymin = std::min(ymin, y);
        ymax = std::max(ymax, y);
      }
      xmax = std::min(xmax, dsth);
      ymax = std::min(ymax, dstv);
      if (!older && !(xmin <= xmax)) continue;
      const double w = nl->p_net->w;
      if (axis == 0) sum += w * (std::max(0.0, xmin - p) + std::max(0.0, p - xmax));
      else if (older || ymin <= ymax) sum += w * (std::max(0.0, ymin - p) + std::max(0.0, p - ymax));
    }
    return sum;
  }

  // The places of the brute force: after no block or after any block left in the sequence.
  std::vector<int> Places(const int* pos) const {
    std::vector<int> v{0};
    for (int b : seqtest::Order(q->ps)) v.push_back(pos[b]);
    std::sort(v.begin(), v.end());
    return v;
  }

  // Number of candidates in the list (slots before the upper sentinel).
  int Saved() const {
    int k = 0;
    for (int i = 1; i <= ip->opmax; ++i) {
      if (ip->optacost[i] == 2147483647.0 && ip->optcellvia[i] == 2147483647) break;
      ++k;
    }
    return k;
  }

  int n;
  fptest::TierDesign d;
  FPPARAMETERS prm{};
  NORMPARA np{};
  LevelList* L = nullptr;
  DualSeq* q = nullptr;
  DualSeq* opt = nullptr;
  DualSeq* scratch = nullptr;
  InsPtCands* ip = nullptr;
  OptSolution* sol = nullptr;
  BLOCK* work = nullptr;
  std::vector<BLOCK*> tier_recs;
  SelectionArrays sel;
};

inline bool Near(double a, double b, double rel = 1e-9) {
  return std::fabs(a - b) <= rel * (1.0 + std::max(std::fabs(a), std::fabs(b)));
}

}  // namespace movetest

#endif
