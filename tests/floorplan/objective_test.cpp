// Objective terms: cost formulas, relative gain, net length by orientation, via and area counts.
#include "floorplan/objective.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

#include "common/tier_design.h"
#include "core/globals.h"
#include "floorplan/dcl.h"
#include "floorplan/seq_fixture.h"

namespace {

using fptest::TierDesign;

FPPARAMETERS Params() {
  FPPARAMETERS p{};
  p.aspect_ratio = 2.0;
  p.wgt_movarea = 3.0;
  p.wgt_allarea = 5.0;
  p.wgt_allnet = 0.5;
  p.wgt_movfix = 2.0;
  p.wgt_allfix = 4.0;
  p.ntshift = 1.5;
  p.deltac_wgt = p.deltnt_wgt = p.deltvia_wgt = 1.0;
  p.opt_wire = 1;
  p.rotate = 1;
  return p;
}

TEST(ObjectiveCost, Formulas) {
  FPPARAMETERS p = Params();
  // Excess: ar*a = 2, b = 4, size term max(2*10, 30)/16.
  EXPECT_DOUBLE_EQ(ObjValueM(1, 4, 10, 30, &p), 3 * (2 + 4 + 2 * 4) + 30.0 / 16);
  EXPECT_DOUBLE_EQ(ObjValueT(1, 4, 10, 30, 7, 8, &p), 5 * (2 + 4 + 2 * 4 + 30.0 / 16) + 0.5 * 15);
  // Without excess the size terms vanish.
  EXPECT_DOUBLE_EQ(ObjValueM(0, 0, 10, 30, &p), 0.0);
  EXPECT_DOUBLE_EQ(ObjValueT(0, 0, 10, 30, 7, 8, &p), 0.5 * 15);
  // Height excess only: ar*a = 4 dominates b = 0; size term max(2*16, 3)/16 = 2.
  EXPECT_DOUBLE_EQ(ObjValueM(2, 0, 16, 3, &p), 3 * (4 + 0 + 8) + 2.0);
  EXPECT_DOUBLE_EQ(ObjValueMF(1, 3, &p), 2 * (1 + 3 + 6) * 1.5);
  EXPECT_DOUBLE_EQ(ObjValueTF(1, 3, &p), 4 * (1 + 3 + 6) * 1.5);
  EXPECT_DOUBLE_EQ(Fnetlen(10, 2, &p), 30.0);
}

TEST(ObjectiveCost, ImprovementTable) {
  FPPARAMETERS p = Params();
  p.deltac_wgt = 0.5;
  p.deltnt_wgt = 0.25;
  p.deltvia_wgt = 2.0;
  EXPECT_DOUBLE_EQ(improvement(10, 10, 50, 50, 7, 7, &p), 0.0);
  // Old solution all zero, new one with vias: the via term is 1.
  EXPECT_DOUBLE_EQ(improvement(0, 0, 0, 0, 0, 5, &p), -2.0);
  // Both area costs below 1e-6: no area term; the lengths decide.
  EXPECT_DOUBLE_EQ(improvement(1e-7, 5e-7, 100, 80, 3, 3, &p), -0.25 * (80.0 - 100) / 100);
  // Every term, each relative to the larger value.
  EXPECT_DOUBLE_EQ(improvement(8, 10, 100, 80, 4, 2, &p),
                   -(0.5 * (2.0 / 10) + 0.25 * (-20.0 / 100) + 2.0 * (-2.0 / 4)));
  // Without opt_wire the lengths play no part.
  p.opt_wire = 0;
  EXPECT_DOUBLE_EQ(improvement(8, 8, 100, 1, 4, 4, &p), 0.0);
  // Two zero lengths give 0, never NaN.
  p.opt_wire = 1;
  double g = improvement(5, 5, 0, 0, 0, 0, &p);
  EXPECT_FALSE(std::isnan(g));
  EXPECT_DOUBLE_EQ(g, 0.0);
  // The optimisers' start values: any real solution is a gain.
  EXPECT_GT(improvement(2147483647.0, 500, 2147483647.0, 300, 2147483647, 20, &p), 0.0);
}

// With one criterion differing, the gain is positive exactly when the new value is smaller.
TEST(ObjectiveCost, ImprovementSignFollowsTheBetterSolution) {
  FPPARAMETERS p = Params();
  std::mt19937 rng(9);
  std::uniform_real_distribution<double> val(0.0, 1000.0);
  for (int i = 0; i < 3000; i++) {
    int which = i % 3;
    double a0 = val(rng), l0 = val(rng);
    int v0 = static_cast<int>(rng() % 50);
    double a1 = a0, l1 = l0;
    int v1 = v0;
    if (which == 0) a1 = (i % 7 == 0) ? a0 : val(rng);
    if (which == 1) l1 = (i % 7 == 0) ? l0 : val(rng);
    if (which == 2) v1 = (i % 7 == 0) ? v0 : static_cast<int>(rng() % 50);
    double g = improvement(a0, a1, l0, l1, v0, v1, &p);
    bool better = a1 < a0 || l1 < l0 || v1 < v0;
    bool worse = a1 > a0 || l1 > l0 || v1 > v0;
    EXPECT_EQ(g > 0, better) << i;
    EXPECT_EQ(g < 0, worse) << i;
  }
}

// The orientation table, written out independently.
void Reference(int dir, double cx, double cy, double W, double H, double* x, double* y) {
  const double t[8][2] = {{cx, cy},         {cy, W - cx}, {cx, H - cy},     {cy, cx},
                          {W - cx, cy},     {H - cy, W - cx}, {W - cx, H - cy}, {H - cy, cx}};
  *x = t[dir][0];
  *y = t[dir][1];
}

// Every orientation moves the pin by a symmetry of the block: it stays inside the (turned)
// footprint and keeps its distances to the four corners.
TEST(NetLength, OrientationTableIsASymmetryOfTheBlock) {
  const double W = 10, H = 4, cx = 3, cy = 1;
  auto corner_dists = [](double x, double y, double w, double h) {
    std::vector<double> d = {std::hypot(x, y), std::hypot(w - x, y), std::hypot(x, h - y), std::hypot(w - x, h - y)};
    std::sort(d.begin(), d.end());
    return d;
  };
  std::vector<double> d0 = corner_dists(cx, cy, W, H);
  std::vector<std::pair<double, double>> seen[2];  // by footprint: unturned, turned
  for (int dir = 0; dir < 8; dir++) {
    double ox, oy, rx, ry;
    ASSERT_TRUE(PinOffset(dir, cx, cy, W, H, &ox, &oy));
    Reference(dir, cx, cy, W, H, &rx, &ry);
    EXPECT_EQ(ox, rx);
    EXPECT_EQ(oy, ry);
    double w = (dir & 1) ? H : W, h = (dir & 1) ? W : H;
    EXPECT_GE(ox, 0);
    EXPECT_LE(ox, w);
    EXPECT_GE(oy, 0);
    EXPECT_LE(oy, h);
    std::vector<double> d = corner_dists(ox, oy, w, h);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(d[k], d0[k], 1e-12) << "dir " << dir;
    seen[dir & 1].push_back({ox, oy});
  }
  for (auto& s : seen) {  // four different placements in each footprint
    std::sort(s.begin(), s.end());
    EXPECT_EQ(std::unique(s.begin(), s.end()), s.end());
  }
  double ox, oy;
  EXPECT_FALSE(PinOffset(8, cx, cy, W, H, &ox, &oy));
  // Orientation 5 puts the pin at (H - cy, W - cx).
  PinOffset(5, cx, cy, W, H, &ox, &oy);
  EXPECT_EQ(ox, H - cy);
  EXPECT_EQ(oy, W - cx);
}

// SetNetLength against a direct half-perimeter computation over random placements in every
// orientation; pins get their absolute positions.
TEST(NetLength, EqualsDirectHalfPerimeter) {
  FPPARAMETERS p = Params();
  p.pin_at_center = 0;
  for (unsigned seed = 1; seed <= 5; seed++) {
    TierDesign d;
    fptest::BuildRandomDesign(d, 30, 5, 60, seed, true);
    std::mt19937 rng(seed);
    d.design->x = 3.0;  // the parent's position adds to every block pin
    d.design->y = -2.0;
    for (int id = 1; id <= d.n(); id++) {
      BLOCK* b = d.blocks[id];
      b->dir = static_cast<int>(rng() % 8);
      b->w = (b->dir & 1) ? b->p_blkc->h : b->p_blkc->w;
      b->h = (b->dir & 1) ? b->p_blkc->w : b->p_blkc->h;
      b->x = static_cast<double>(rng() % 200);
      b->y = static_cast<double>(rng() % 200);
    }
    ntmax0 = d.design->net_no - 3;  // the last three count as group nets
    double ref[4] = {0, 0, 0, 0};
    for (NET* net : d.nets) {
      double lx = 1e300, hx = -1e300, ly = 1e300, hy = -1e300;
      for (PINLIST* pl = net->p_pin_list; pl; pl = pl->p_nxt) {
        PIN* pin = pl->p_pin;
        double x = pin->x, y = pin->y;
        if (pin->id == 0) {
          BLOCK* b = pin->p_blk;
          double ox, oy;
          Reference(b->dir, pin->p_pinc->x, pin->p_pinc->y, b->p_blkc->w, b->p_blkc->h, &ox, &oy);
          x = b->x + 3.0 + ox;
          y = b->y - 2.0 + oy;
        }
        lx = std::min(lx, x), hx = std::max(hx, x), ly = std::min(ly, y), hy = std::max(hy, y);
      }
      double len = 1.5 * net->w * ((hx - lx) + (hy - ly));
      ref[net->id <= ntmax0 ? 1 : 2] += len;
      ref[3] += len;
    }
    EXPECT_NEAR(SetNetLength(blka, neta, pada, 1, &p), ref[1], 1e-9 * ref[3]);
    EXPECT_NEAR(SetNetLength(blka, neta, pada, 2, &p), ref[2], 1e-9 * ref[3]);
    EXPECT_NEAR(SetNetLength(blka, neta, pada, 3, &p), ref[3], 1e-9 * ref[3]);
    for (NET* net : d.nets)
      for (PINLIST* pl = net->p_pin_list; pl; pl = pl->p_nxt) {
        PIN* pin = pl->p_pin;
        if (pin->id != 0) continue;
        BLOCK* b = pin->p_blk;
        double ox, oy;
        Reference(b->dir, pin->p_pinc->x, pin->p_pinc->y, b->p_blkc->w, b->p_blkc->h, &ox, &oy);
        EXPECT_DOUBLE_EQ(pin->x, b->x + 3.0 + ox);
        EXPECT_DOUBLE_EQ(pin->y, b->y - 2.0 + oy);
      }
  }
}

TEST(NetLength, PinsAtCentreIgnoreOrientation) {
  FPPARAMETERS p = Params();
  p.pin_at_center = 1;
  TierDesign d;
  fptest::BuildRandomDesign(d, 12, 2, 20, 3, false);
  for (int id = 1; id <= d.n(); id++) {
    BLOCK* b = d.blocks[id];
    b->dir = id % 8;
    b->x = 10.0 * id;
    b->y = 7.0 * id;
    b->tier = id % 3;
  }
  SetNetLength(blka, neta, pada, 3, &p);
  for (NET* net : d.nets)
    for (PINLIST* pl = net->p_pin_list; pl; pl = pl->p_nxt) {
      PIN* pin = pl->p_pin;
      if (pin->id == 0) {
        EXPECT_DOUBLE_EQ(pin->x, pin->p_blk->x + pin->p_blk->w / 2);
        EXPECT_DOUBLE_EQ(pin->y, pin->p_blk->y + pin->p_blk->h / 2);
        EXPECT_EQ(pin->tier, pin->p_blk->tier);
      } else {
        EXPECT_EQ(pin->tier, 0);
      }
    }
}

// Direct span of a net from the tiers of its pins (pads on tier 0).
void Span(const NET* net, const std::vector<int>& tier, int* lo, int* hi) {
  *lo = 1 << 30;
  *hi = -1;
  for (const PINLIST* pl = net->p_pin_list; pl; pl = pl->p_nxt) {
    int t = pl->p_pin->id == 0 ? tier[pl->p_pin->p_blk->id] : 0;
    *lo = std::min(*lo, t);
    *hi = std::max(*hi, t);
  }
}

TEST(ViaCount, SmallCases) {
  TierDesign d;
  for (int i = 0; i < 4; i++) d.AddBlock(1, 1);
  d.AddPad(0, 0);
  d.AddNet({1, 3});      // tiers 0 and 2: two vias, boundaries 1 and 2
  d.AddNet({2, 4});      // both on tier 1: none
  d.AddNet({4, -1});     // a pad pulls the span down to tier 0
  d.Finish();
  DualSeq* p = d.NewPair({0, 0, 1, 2, 1});
  int tab[3] = {9, 9, 9};
  EXPECT_EQ(CountInterLayerVias(d.design->p_inet, p, 3, tab), 3);
  EXPECT_EQ(tab[0], 3);
  EXPECT_EQ(tab[1], 2);
  EXPECT_EQ(tab[2], 1);
  EXPECT_EQ(CountInterLayerVias(d.design->p_inet, p, 3), 3);
}

// Full counts, per-boundary counts, the count of one block and the change of a move, all against
// direct counts over random multi-tier designs where a block may appear several times in a net.
TEST(ViaCount, IncrementalCountsMatchFullRecount) {
  for (int tiers = 2; tiers <= 5; tiers++) {
    TierDesign d;
    fptest::BuildRandomDesign(d, 40, 4, 90, 100u + static_cast<unsigned>(tiers), true);
    std::mt19937 rng(tiers);
    std::vector<int> tier(d.n() + 1, 0);
    for (int id = 1; id <= d.n(); id++) tier[id] = static_cast<int>(rng() % static_cast<unsigned>(tiers));
    DualSeq* p = d.NewPair(tier);
    NET* head = d.design->p_inet;

    // Full count against the direct one.
    int ref_total = 0;
    std::vector<int> ref_tab(tiers, 0);
    for (NET* net : d.nets) {
      int lo, hi;
      Span(net, tier, &lo, &hi);
      ref_total += hi - lo;
      for (int t = lo + 1; t <= hi; t++) ref_tab[t]++, ref_tab[0]++;
    }
    std::vector<int> tab(tiers);
    ASSERT_EQ(CountInterLayerVias(head, p, tiers, tab.data()), ref_total);
    EXPECT_EQ(tab, ref_tab);
    EXPECT_EQ(CountInterLayerVias(head, p, tiers), ref_total);

    std::vector<int> change(tiers), after_tab(tiers);
    std::vector<double> area_change(tiers);
    for (int id = 1; id <= d.n(); id++) {
      BLOCK* b = d.blocks[id];
      // A working copy carries the same id, nets and area.
      BLOCK copy = *b;
      const int cur = tier[id];
      for (int t = 0; t < tiers; t++) {
        for (BLOCK* who : {b, &copy}) {
          ChangeForCellMove(who, p, t, tiers, change.data(), area_change.data());
          int cell_old = CountInterLayerViasForCell(who, p, cur, tiers);
          int cell_new = CountInterLayerViasForCell(who, p, t, tiers);
          p->tier[id] = t;
          int after = CountInterLayerVias(head, p, tiers, after_tab.data());
          p->tier[id] = cur;
          EXPECT_EQ(change[0], after - ref_total) << "block " << id << " to tier " << t;
          for (int k = 1; k < tiers; k++) EXPECT_EQ(change[k], after_tab[k] - ref_tab[k]);
          EXPECT_EQ(cell_new - cell_old, after - ref_total);
          double sum = 0;
          for (int k = 0; k < tiers; k++) sum += area_change[k];
          EXPECT_NEAR(sum, 0.0, 1e-9);
          if (t == cur) {
            for (int k = 0; k < tiers; k++) {
              EXPECT_EQ(change[k], 0);
              EXPECT_EQ(area_change[k], 0.0);
            }
          } else {
            EXPECT_DOUBLE_EQ(area_change[t], b->area);
            EXPECT_DOUBLE_EQ(area_change[cur], -b->area);
          }
        }
      }
    }
  }
}

TEST(ViaCount, BlockAreaPerTier) {
  TierDesign d;
  fptest::BuildRandomDesign(d, 25, 0, 10, 4, false);
  std::vector<int> tier(d.n() + 1);
  std::vector<double> ref(3, 0.0);
  for (int id = 1; id <= d.n(); id++) {
    tier[id] = id % 3;
    ref[tier[id]] += d.blocks[id]->area;
  }
  DualSeq* p = d.NewPair(tier);
  double area[3] = {-1, -1, -1};
  CountNetBlockAreaForEachLayer(d.design, p, 3, area);
  for (int t = 0; t < 3; t++) EXPECT_NEAR(area[t], ref[t], 1e-9);
}

// Overshoot weights of fixed blocks, accumulated along the critical predecessors.
TEST(ObjectiveCost, SetAreaPAccumulatesOvershoot) {
  FPPARAMETERS p = Params();
  TierDesign d;
  for (int i = 0; i < 3; i++) d.AddBlock(1, 1);
  d.Finish();
  d.blocks[2]->fixed = 1;
  d.blocks[2]->y_max = 11;
  d.blocks[3]->fixed = 1;
  d.blocks[3]->y_max = 10;
  int r_ps[4] = {3, 0, 1, 2};  // walked from the last block backwards: 3, 2, 1
  int pms[4] = {4, 1, 2, 3};
  double ldst[FP_LEVELS] = {0, 5, 9, 12};
  int pred[FP_LEVELS] = {0, 0, 1, 1};
  static double w0[FP_LEVELS], w1[FP_LEVELS];
  for (int rot : {1, 0}) {
    p.rotate = rot;
    std::fill(w0, w0 + FP_LEVELS, 99.0);
    std::fill(w1, w1 + FP_LEVELS, 99.0);
    SetAreaP(blka, 1, 4, 2, r_ps, pms, ldst, pred, w0, w1, &p);
    // Block 3: 12+4 past 10 -> 4 (turned: 12+2 -> 2); block 2: 9+4 past 11 -> 2 (turned: 0).
    EXPECT_EQ(std::vector<double>(w0, w0 + 4), (std::vector<double>{6, 6, 2, 4}));
    if (rot)
      EXPECT_EQ(std::vector<double>(w1, w1 + 4), (std::vector<double>{2, 2, 0, 2}));
    else
      EXPECT_EQ(std::vector<double>(w1, w1 + 4), (std::vector<double>{0, 0, 0, 0}));
    EXPECT_EQ(w0[3300], 0.0);
    EXPECT_EQ(w1[3300], 0.0);
  }
}

TEST(ObjectiveCost, CalcObjPacksPlacesAndRefreshesPins) {
  FPPARAMETERS p = Params();
  p.pin_at_center = 0;
  TierDesign d;
  d.AddBlock(10, 5);
  d.AddBlock(4, 8);
  PIN* pad = d.AddPad(0, 0);
  pad->p_pinc->x = 0.5;
  pad->p_pinc->y = 1.0;
  d.AddNet({1, 2, -1}, 1.0, {{1, 1}, {2, 3}});
  d.Finish();
  BLOCK* b2 = d.blocks[2];
  b2->fixed = 1;
  b2->x_max = 6;   // packed at x 10: overshoot 4
  b2->y_max = 0;
  tier_no = 1;
  BLOCK tier_rec{};
  BLOCK* tiers[1] = {&tier_rec};
  tiera = tiers;
  ASSERT_TRUE(InitLevelTrees(d.n()));
  LevelList* ll = NewLevelList();
  DualSeq* q = d.NewPair();
  seqtest::SetPair(q, {1, 2}, {2, 1}, {0, 0, 0});  // block 1 left of block 2, both on tier 0
  CalcObj(blka, neta, pada, q, ll, nullptr, &p);
  EXPECT_DOUBLE_EQ(mxdstha, 14.0);
  EXPECT_DOUBLE_EQ(mxdstva, 8.0);
  EXPECT_DOUBLE_EQ(ngap_h, 4.0);
  EXPECT_DOUBLE_EQ(ngap_v, 0.0);
  EXPECT_DOUBLE_EQ(d.blocks[1]->x, 0.0);
  EXPECT_DOUBLE_EQ(b2->x, 10.0);
  EXPECT_DOUBLE_EQ(b2->y, 0.0);
  PIN* pin2 = d.nets[0]->p_pin_list->p_nxt->p_pin;
  EXPECT_DOUBLE_EQ(pin2->x, 12.0);
  EXPECT_DOUBLE_EQ(pin2->y, 3.0);
  EXPECT_DOUBLE_EQ(pad->x, 7.0);
  EXPECT_DOUBLE_EQ(pad->y, 8.0);
}

}  // namespace
