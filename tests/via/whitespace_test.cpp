// White-space insertion on small random floorplans, against a brute force over every place of
// the white-space block in its tier's runs of both sequences, packed by the independent
// longest-path packer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/globals.h"
#include "floorplan/candidates.h"
#include "floorplan/dcl.h"
#include "floorplan/seq_fixture.h"
#include "via/signalvia.h"
#include "via/whitespace.h"

namespace {

using seqtest::World;

// A packed random pair of n blocks with integer sizes on `tiers` non-empty tiers, the fixed
// outline `outline` times the packing, the chip sized by the driver's rule, a grid of 4 x 3
// cells over the chip with random expected demand on the tiers listed in `demand_tiers`.
struct WsWorld {
  World w;
  SGDIM gdim{};
  SIGGRID**** grid = nullptr;
  InsPtCands* ip = nullptr;
  NORMPARA normp{};
  FPPARAMETERS param{};
  std::vector<int> ps, ms, tier_of;
  double packed_w = 0, packed_h = 0;

  WsWorld(int n, int tiers, std::mt19937& rng, double outline, const std::vector<int>& demand_tiers)
      : w(n, tiers) {
    seqtest::RandomPair r;
    for (;;) {
      r = seqtest::MakeRandomPair(n, tiers, rng);
      std::vector<int> count(tiers, 0);
      for (int b = 1; b <= n; ++b) count[r.tier_of[b]]++;
      if (*std::min_element(count.begin(), count.end()) > 0) break;
    }
    for (int i = 1; i <= n; ++i) w.SetBlock(i, 1 + rng() % 12, 1 + rng() % 12);
    w.Set(r);
    ps = r.ps;
    ms = r.ms;
    tier_of = r.tier_of;
    for (int i = 1; i <= n; ++i) nmate[i] = n + 1 - i;
    nmate[0] = 3300;
    nmate[3300] = 0;
    w.Pack();
    packed_w = mxdsth = w.mxh;
    packed_h = mxdstv = w.mxv;
    SetCellPos(mxdsth, mxdstv, 0, blka, pada, w.q, w.L, &normp);
    shape_h = outline * mxdsth;
    shape_v = outline * mxdstv;
    BLOCK* design = blka[0];
    design->w = outline < 1 ? mxdsth : shape_h;
    design->h = outline < 1 ? mxdstv : shape_v;
    ndmaxvek = n;
    gdim.layer = tiers;
    param.sv_gridx = 4;
    param.sv_gridy = 3;
    grid = BuildGridsForViaPlanning(design, &gdim, &param);
    std::uniform_int_distribution<int> demand(0, 9);
    for (int t : demand_tiers)
      for (int x = 0; x < gdim.grid_x; ++x)
        for (int y = 0; y < gdim.grid_y; ++y) grid[t][x][y]->expected_via = demand(rng) / 2.0;
    ip = NewInsPtCands();
  }
  ~WsWorld() {
    for (int i = w.n + 1; blka[i] != nullptr; ++i) free(blka[i]->p_blkc);
    FreeSigGrid(grid, &gdim);
    free(ip);
  }

  void Insert() { WSInsertion(grid, &gdim, blka, pada, nullptr, w.q, ip, w.L, &param, &normp); }

  double Demand(int t, double x, double y) const {
    double sx, sy;
    GridStep(grid, t, &sx, &sy);
    return grid[t][GridIndex(x, sx, gdim.grid_x - 1)][GridIndex(y, sy, gdim.grid_y - 1)]->expected_via;
  }

  // Brute force: the highest demand under the lower-left corner of a 5 x 5 block over every
  // place in tier t's runs of both sequences that keeps the packing's width and height.
  double BestDemand(int t) const {
    const int n = w.n, m = n + 1;
    int p0 = 0, cnt = 0;
    for (int b : ps) {
      if (tier_of[b] < t) ++p0;
      if (tier_of[b] == t) ++cnt;
    }
    std::vector<double> bw(m + 1), bh(m + 1), zero(m + 1, 0.0);
    for (int b = 1; b <= n; ++b) {
      bw[b] = blka[b]->w;
      bh[b] = blka[b]->h;
    }
    bw[m] = signalvia_sizex;
    bh[m] = signalvia_sizey;
    std::vector<int> tiers = tier_of;
    tiers.push_back(t);
    double best = 0.0;
    for (int a = p0; a <= p0 + cnt; ++a)
      for (int b = p0; b <= p0 + cnt; ++b) {
        std::vector<int> ps2 = ps, ms2 = ms;
        ps2.insert(ps2.begin() + a, m);
        ms2.insert(ms2.begin() + b, m);
        const seqtest::RefPacking r = seqtest::ReferencePack(ps2, ms2, tiers, bw, bh, zero, zero);
        const double W = *std::max_element(r.right.begin(), r.right.end());
        const double H = *std::max_element(r.top.begin(), r.top.end());
        if (W > packed_w || H > packed_h) continue;
        best = std::max(best, Demand(t, r.right[m] - bw[m], r.top[m] - bh[m]));
      }
    return best;
  }
};

// Along a sequence the tiers never go down, every block is there once and at its position.
void ExpectTierRuns(const DualSeq* q, const int* s, const int* pos, int count) {
  std::vector<int> seen(count + 1, 0);
  int prev_tier = 0, k = 0;
  for (int nd = s[0]; nd != 0 && k <= count; nd = s[nd], ++k) {
    ASSERT_GE(nd, 1);
    ASSERT_LE(nd, count);
    EXPECT_EQ(seen[nd]++, 0) << "block " << nd << " twice";
    EXPECT_EQ(pos[nd], k + 1) << "block " << nd;
    EXPECT_GE(q->tier[nd], prev_tier) << "block " << nd << " leaves its tier's run";
    prev_tier = q->tier[nd];
  }
  EXPECT_EQ(k, count);
}

void ExpectLegalAfterInsertion(WsWorld& f, int inserted) {
  const DualSeq* q = f.w.q;
  const int count = f.w.n + inserted;
  EXPECT_EQ(blka[0]->blk_no, count);
  EXPECT_EQ(ndmaxvek, count);
  EXPECT_EQ(q->len, count);
  ExpectTierRuns(q, q->ps, q->pps, count);
  ExpectTierRuns(q, q->ms, q->pms, count);
  for (int i = 1; i <= count; ++i) EXPECT_EQ(nmate[i], count + 1 - i);
  EXPECT_EQ(q->pps[0], count + 1);
  EXPECT_EQ(q->pms[0], count + 1);
  EXPECT_TRUE(seqtest::OverlappingPairs(blka, q->tier, count).empty());
  // The packing keeps its size, and the blocks sit where the packing puts them.
  EXPECT_EQ(mxdsth, f.packed_w);
  EXPECT_EQ(mxdstv, f.packed_h);
  const seqtest::RefPacking r = seqtest::ReferencePack(blka, seqtest::Order(q->ps), seqtest::Order(q->ms),
                                                       std::vector<int>(q->tier, q->tier + count + 1), count);
  for (int i = 1; i <= count; ++i) {
    EXPECT_DOUBLE_EQ(blka[i]->x, r.right[i] - blka[i]->w) << "block " << i;
    EXPECT_DOUBLE_EQ(blka[i]->y, r.top[i] - blka[i]->h) << "block " << i;
  }
}

TEST(WhiteSpaceInsertion, TakesTheHighestDemandAmongPlacesThatKeepThePackingOnTwoTiers) {
  std::mt19937 rng(20250);
  int inserted_runs = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const int n = 3 + static_cast<int>(rng() % 8);
    WsWorld f(n, 2, rng, trial % 2 == 0 ? 1.2 : 0.9, {1});
    const double best = f.BestDemand(1);
    f.Insert();
    if (best == 0.0) {
      EXPECT_EQ(f.ip->opmax, 0) << "trial " << trial;
      EXPECT_EQ(blka[0]->blk_no, n);
      continue;
    }
    ++inserted_runs;
    ASSERT_EQ(f.ip->opmax, 1) << "trial " << trial;
    EXPECT_EQ(f.ip->opttier[0], 1);
    EXPECT_EQ(f.ip->objval[0], best) << "trial " << trial;
    const BLOCK* ws = blka[n + 1];
    ASSERT_NE(ws, nullptr);
    EXPECT_EQ(f.w.q->tier[n + 1], 1);
    EXPECT_EQ(ws->w, 5.0);
    EXPECT_EQ(ws->h, 5.0);
    EXPECT_EQ(ws->type, 2);
    EXPECT_EQ(ws->p_parent, blka[0]);
    EXPECT_EQ(f.Demand(1, ws->x, ws->y), best) << "trial " << trial;
    ExpectLegalAfterInsertion(f, 1);
    // The chip: the outline when the packing fits it, else the packing in both directions.
    if (trial % 2 == 0) {
      EXPECT_EQ(blka[0]->w, shape_h);
      EXPECT_EQ(blka[0]->h, shape_v);
    } else {
      EXPECT_EQ(blka[0]->w, mxdsth);
      EXPECT_EQ(blka[0]->h, mxdstv);
    }
  }
  EXPECT_GT(inserted_runs, 30);
}

TEST(WhiteSpaceInsertion, OneBlockPerTierWithDemandLowerTierFirst) {
  std::mt19937 rng(777);
  int both = 0;
  for (int trial = 0; trial < 1000; ++trial) {
    const int n = 4 + static_cast<int>(rng() % 10);
    WsWorld f(n, 3, rng, 1.1, {0, 2});
    const double best0 = f.BestDemand(0), best2 = f.BestDemand(2);
    f.Insert();
    const int expect = (best0 > 0) + (best2 > 0);
    ASSERT_EQ(f.ip->opmax, expect) << "trial " << trial;
    int id = n + 1;
    if (best0 > 0) {
      EXPECT_EQ(f.w.q->tier[id], 0);
      EXPECT_EQ(f.Demand(0, blka[id]->x, blka[id]->y), best0) << "trial " << trial;
      ++id;
    }
    if (best2 > 0) {
      EXPECT_EQ(f.w.q->tier[id], 2);
      EXPECT_EQ(f.Demand(2, blka[id]->x, blka[id]->y), best2) << "trial " << trial;
    }
    both += expect == 2;
    ExpectLegalAfterInsertion(f, expect);
  }
  EXPECT_GT(both, 10);
}

TEST(WhiteSpaceInsertion, OneTierIsLeftAsItIs) {
  std::mt19937 rng(5);
  WsWorld f(8, 1, rng, 1.2, {0});
  const std::vector<int> ps = seqtest::Order(f.w.q->ps), ms = seqtest::Order(f.w.q->ms);
  f.Insert();
  EXPECT_EQ(f.ip->opmax, 0);
  EXPECT_EQ(blka[0]->blk_no, 8);
  EXPECT_EQ(seqtest::Order(f.w.q->ps), ps);
  EXPECT_EQ(seqtest::Order(f.w.q->ms), ms);
}

TEST(WhiteSpaceInsertion, StopsWithOneLineAtTheBlockCapacity) {
  std::mt19937 rng(99);
  const int n = FP_MAX_BLOCKS - 1;
  WsWorld f(n, 2, rng, 1.1, {0, 1});
  for (int t = 0; t < 2; ++t)
    for (int x = 0; x < f.gdim.grid_x; ++x)
      for (int y = 0; y < f.gdim.grid_y; ++y) f.grid[t][x][y]->expected_via = 1.0;
  testing::internal::CaptureStdout();
  f.Insert();
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out, "White-space insertion stopped at the block limit of 3300: 1 of 2 white-space blocks inserted\n");
  ASSERT_EQ(f.ip->opmax, 1);
  EXPECT_EQ(blka[0]->blk_no, FP_MAX_BLOCKS);
  EXPECT_EQ(f.w.q->tier[FP_MAX_BLOCKS], 0);
  EXPECT_EQ(blka[FP_MAX_BLOCKS + 1], nullptr);
  ExpectLegalAfterInsertion(f, 1);
}

// A negative sequence that lost a block stops the insertion with its own words (the move's
// insertion says "Conflict in index B").
TEST(WhiteSpaceInsertionDeath, ShortNegativeSequenceStops) {
  EXPECT_EXIT_STDOUT(
      {
        std::mt19937 rng(5);
        WsWorld f(6, 2, rng, 1.2, {1});
        int* ms = f.w.q->ms;
        ms[ms[0]] = ms[ms[ms[0]]];  // the second block of ms is skipped
        f.ip->opmax = 1;
        f.ip->optida[0] = f.ip->optidb[0] = 0;
        f.ip->opttier[0] = 1;
        InsertCellVek(blka[0], blka, f.w.q, f.ip);
      },
      1, "^Confilict in index B\n$");
}

}  // namespace
