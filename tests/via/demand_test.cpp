// Expected via demand and the ring widening of candidate ranges.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <random>
#include <vector>

#include "common/fp_test_util.h"
#include "via/demand.h"
#include "via/signalvia.h"
#include "via_fixture.h"

using fptest::GridParams;
using fptest::ViaDesign;

namespace {

using DemandWorld = fptest::GridWorld;

class DemandTest : public ::testing::Test {
 protected:
  fptest::ScratchDir dir;
  fptest::InDir in{dir.path()};
};

TEST_F(DemandTest, EveryViaWithCapacityAddsOneUnitOfDemand) {
  std::mt19937 rng(11);
  for (int trial = 0; trial < 20; trial++) {
    std::vector<int> caps(36);
    for (int& c : caps) c = static_cast<int>(rng() % 7) - 2;  // -2..4
    DemandWorld w(6, 6, caps);
    int nets = 1 + static_cast<int>(rng() % 12);
    for (int k = 0; k < nets; k++) {
      auto u = [&] { return (rng() % 6000) / 100.0; };
      w.Net(u(), u(), u(), u());
    }
    w.Build();
    double demand = 0;
    int covered = 0;
    for (NETLIST* p = w.multi; p != nullptr; p = p->p_nxt) {
      SIGVIA* v = p->p_net->viaa[0];
      // pos_num and expected_pos from the box region directly.
      int c1, c2, r1, r2;
      ViaBoxRegion(v, w.grid, &w.dim, &c1, &c2, &r1, &r2);
      int pos = 0;
      double exp_pos = 0;
      for (int x = c1; x <= c2; x++)
        for (int y = r1; y <= r2; y++)
          if (w.Cell(x, y)->via_cap > 0) {
            pos++;
            exp_pos += static_cast<double>(w.Cell(x, y)->via_cap) / w.Cell(x, y)->cvia_num;
          }
      EXPECT_EQ(v->pos_num, pos);
      EXPECT_NEAR(v->expected_pos, exp_pos, 1e-12);
      if (pos > 0) covered++;
    }
    for (int x = 0; x < 6; x++)
      for (int y = 0; y < 6; y++) {
        demand += w.Cell(x, y)->expected_via;
        EXPECT_EQ(w.grid[0][x][y]->expected_via, 0.0);  // tier 0 is never touched
        if (w.Cell(x, y)->via_cap <= 0) {
          EXPECT_EQ(w.Cell(x, y)->cvia_num, 0);
        }
      }
    EXPECT_NEAR(demand, covered, 1e-9) << "trial " << trial;
  }
}

TEST_F(DemandTest, TwoViasWithTheSameBoxShareEveryCell) {
  DemandWorld w(4, 4, std::vector<int>(16, 3));
  w.Net(11, 11, 29, 29);  // columns 1..2, rows 1..2
  w.Net(29, 11, 11, 29);
  w.Build();
  for (int x = 0; x < 4; x++)
    for (int y = 0; y < 4; y++) {
      bool in = x >= 1 && x <= 2 && y >= 1 && y <= 2;
      EXPECT_EQ(w.Cell(x, y)->cvia_num, in ? 2 : 0);
      EXPECT_DOUBLE_EQ(w.Cell(x, y)->expected_via, in ? 2 * 0.25 : 0.0);
    }
  for (NETLIST* p = w.multi; p != nullptr; p = p->p_nxt) {
    EXPECT_EQ(p->p_net->viaa[0]->pos_num, 4);
    EXPECT_DOUBLE_EQ(p->p_net->viaa[0]->expected_pos, 4 * 3 / 2.0);
  }
}

TEST_F(DemandTest, ABoxOnTheChipsFarEdgeStaysInTheGrid) {
  // 38 columns over a width where W / (W / 38) evaluates above 38: a pad on the far edge
  // computes column 38 before clamping.
  const double W = 2481.691145612437;
  ASSERT_GT(std::ceil(W / (W / 38)) - 1, 37.0);
  ViaDesign d(W, 100);
  d.AddBlock(0, 0, 1, 1, 1);
  d.AddNet({{0, W, 50}, {1, W - 1, 50}});
  SGDIM dim;
  SIGGRID**** grid = fptest::DimensionGrid(d.design, 38, 2, 2, &dim);
  int la_cap[2];
  CalWSDistribution(d.design, 2, grid, &dim, la_cap);
  int la_sv_num[2];
  NETLIST* multi = nullptr;
  SIGVIA** layervia = ConstructViaListForLayers(d.design->p_inet, 2, la_sv_num, multi);
  int c1, c2, r1, r2;
  ViaBoxRegion(layervia[1], grid, &dim, &c1, &c2, &r1, &r2);
  EXPECT_EQ(c2, 37);
  SetExpectedValueForGridVia(multi, grid, &dim, 2);
  EXPECT_GT(layervia[1]->pos_num, 0);
  FreeSubNet(multi);
  FreeViaList(layervia, 2);
  free(layervia);
  FreeSigGrid(grid, &dim);
}

struct Range {
  int c1, c2, r1, r2;
  bool operator==(const Range& o) const { return c1 == o.c1 && c2 == o.c2 && r1 == o.r1 && r2 == o.r2; }
};

void PrintTo(const Range& r, std::ostream* os) {
  *os << "columns " << r.c1 << ".." << r.c2 << ", rows " << r.r1 << ".." << r.r2;
}

Range Widen(DemandWorld& w, SIGVIA* v, double thd) {
  Range r{-9, -9, -9, -9};
  CandidatePositionRange(v, w.grid, &r.c1, &r.c2, &r.r1, &r.r2, &w.dim, thd);
  return r;
}

TEST_F(DemandTest, WideningStopsAtTheThresholdOrPastTheGrid) {
  // 5 x 5 grid of capacity 2 each; one via in cell (2, 2): expected_pos 2.
  DemandWorld w(5, 5, std::vector<int>(25, 2));
  w.Net(21, 21, 29, 29);
  w.Build();
  SIGVIA* v = w.layervia[1];
  ASSERT_DOUBLE_EQ(v->expected_pos, 2.0);
  // Enough already: the box region comes back unchanged and nothing is counted.
  EXPECT_EQ(Widen(w, v, 1.0), (Range{2, 2, 2, 2}));
  EXPECT_EQ(v->pos_num, 1);
  // Threshold 2.0: e = 2 < 2 + 1e-6, so one ring: 8 cells, each adding 2 / (0 + 1).
  EXPECT_EQ(Widen(w, v, 2.0), (Range{1, 3, 1, 3}));
  EXPECT_EQ(v->pos_num, 1 + 8);
  EXPECT_EQ(w.Cell(1, 1)->cvia_num, 1);
  EXPECT_EQ(w.Cell(2, 2)->cvia_num, 1);  // the box's own cell is not visited again
  // A threshold that the grid cannot reach: the ring grows past every border and stops, the
  // range is the whole grid and the clamped border rows and columns were counted repeatedly.
  EXPECT_EQ(Widen(w, v, 1e9), (Range{0, 4, 0, 4}));
  // Two rings reach the borders (step 1: ring at distance 1, step 2: distance 2); step 3
  // passes all four sides and stops. Ring at distance 1 counted twice now (first call and step
  // 1), the border ring once.
  EXPECT_EQ(w.Cell(1, 2)->cvia_num, 2);
  EXPECT_EQ(w.Cell(0, 0)->cvia_num, 1);
  EXPECT_EQ(v->pos_num, 9 + 8 + 16);
}

TEST_F(DemandTest, CellsWhoseDemandReachesTheirCapacityAreNeverCounted) {
  // 3 x 1 grid: capacities 1, 4, 1. Eight vias in the middle cell make its demand 8 >= 4.
  DemandWorld w(3, 1, {1, 4, 1});
  for (int k = 0; k < 8; k++) w.Net(12, 2, 18, 8);
  w.Build();
  EXPECT_DOUBLE_EQ(w.Cell(1, 0)->expected_via, 8.0);
  SIGVIA* v = w.layervia[1];
  EXPECT_DOUBLE_EQ(v->expected_pos, 0.5);
  EXPECT_EQ(Widen(w, v, 1e9), (Range{0, 2, 0, 0}));
  EXPECT_EQ(w.Cell(1, 0)->cvia_num, 8);  // never counted by the widening
  // One-row grid: rows r1 and r2 are the same row, so the side cells count twice per step;
  // the ring needs two steps to pass all four sides (the column border is reached in step 1).
  EXPECT_EQ(w.Cell(0, 0)->cvia_num, 2 * 1);
  EXPECT_EQ(w.Cell(2, 0)->cvia_num, 2 * 1);
  EXPECT_EQ(v->pos_num, 1 + 2 * 2);
}

TEST_F(DemandTest, LaterViasSeeTheCountsOfEarlierOnes) {
  // 3 x 3 grid with capacity 2 in cell (0, 1) only; two vias in cell (2, 1).
  DemandWorld w(3, 3, {0, 2, 0, 0, 0, 0, 0, 0, 0});
  w.Net(22, 12, 28, 18);
  w.Net(22, 12, 28, 18);
  w.Build();
  SIGVIA* a = w.layervia[1]->p_nxt;
  SIGVIA* b = w.layervia[1];
  EXPECT_EQ(a->expected_pos, 0.0);
  // a: the first ring holds no capacity; the second reaches (0, 1): e = 2 / (0 + 1) = 2.
  EXPECT_EQ(Widen(w, a, 1.0), (Range{0, 2, 0, 2}));
  EXPECT_EQ(w.Cell(0, 1)->cvia_num, 1);
  EXPECT_EQ(a->pos_num, 1);
  // b gets the share 2 / (1 + 1) = 1, which does not clear the threshold by 1e-6, so its ring
  // goes on until it has passed the grid; no further cell counts.
  EXPECT_EQ(Widen(w, b, 1.0), (Range{0, 2, 0, 2}));
  EXPECT_EQ(w.Cell(0, 1)->cvia_num, 2);
  EXPECT_EQ(b->pos_num, 1);
}

}  // namespace
