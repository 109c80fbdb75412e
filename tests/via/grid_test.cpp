// The via grid: geometry in both grid modes, free area of placed blocks against a direct
// overlap computation, via capacity, freeing; the flow-graph payloads; the TSV tables' reset.
#include <gtest/gtest.h>

#include <climits>

#include <cmath>
#include <sstream>
#include <string>

#include "common/fp_test_util.h"
#include "via/signalvia.h"
#include "via_fixture.h"

using fptest::GridParams;
using fptest::ViaDesign;

namespace {

struct GridCase {
  const char* name;
  double W, H;
  int set, gx, gy;
  double sx, sy;
  int want_x, want_y;
  double step_x, step_y;  // regular cell size
};

TEST(ViaGrid, GeometryInBothModes) {
  const GridCase cases[] = {
      {"dims 10x10", 103, 57, 0, 10, 10, 4, 4, 10, 10, 10.3, 5.7},
      {"dims 3x1", 30, 7, 0, 3, 1, 4, 4, 3, 1, 10, 7},
      {"dims 1x1", 12, 9, 0, 1, 1, 4, 4, 1, 1, 12, 9},
      {"size 4x4 with remainders", 103, 57, 1, 10, 10, 4, 4, 26, 15, 4, 4},
      {"size divides the chip", 40, 20, 1, 10, 10, 10, 5, 4, 4, 10, 5},
      {"size larger than the chip", 3, 2, 1, 10, 10, 4, 4, 1, 1, 3, 2},
  };
  for (const GridCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViaDesign d(c.W, c.H);
    FPPARAMETERS p = GridParams(c.set, c.gx, c.gy, c.sx, c.sy);
    SGDIM dim{};
    dim.layer = 2;
    SIGGRID**** g = BuildGridsForViaPlanning(d.design, &dim, &p);
    ASSERT_NE(g, nullptr);
    ASSERT_EQ(dim.grid_x, c.want_x);
    ASSERT_EQ(dim.grid_y, c.want_y);
    for (int t = 0; t < 2; t++) {
      double sum = 0;
      for (int x = 0; x < dim.grid_x; x++) {
        for (int y = 0; y < dim.grid_y; y++) {
          const SIGGRID* cell = g[t][x][y];
          EXPECT_EQ(cell->id, x * dim.grid_y + y);
          EXPECT_EQ(cell->px, x);
          EXPECT_EQ(cell->py, y);
          EXPECT_EQ(cell->la, t);
          EXPECT_EQ(cell->lv, 0);
          EXPECT_DOUBLE_EQ(cell->x, x * g[t][0][0]->dx);
          EXPECT_DOUBLE_EQ(cell->y, y * g[t][0][0]->dy);
          // Regular cells have the step; the last column and row end on the chip's edge.
          double want_dx = x < dim.grid_x - 1 ? c.step_x : c.W - (dim.grid_x - 1) * c.step_x;
          double want_dy = y < dim.grid_y - 1 ? c.step_y : c.H - (dim.grid_y - 1) * c.step_y;
          EXPECT_NEAR(cell->dx, want_dx, 1e-9);
          EXPECT_NEAR(cell->dy, want_dy, 1e-9);
          EXPECT_DOUBLE_EQ(cell->ws, cell->dx * cell->dy);
          EXPECT_EQ(cell->via_cap, 0);
          EXPECT_EQ(cell->f_num, 0);
          EXPECT_EQ(cell->s_nxt, nullptr);
          sum += cell->ws;
        }
      }
      EXPECT_NEAR(sum, c.W * c.H, 1e-9 * c.W * c.H);
      const SIGGRID* corner = g[t][dim.grid_x - 1][dim.grid_y - 1];
      EXPECT_NEAR(corner->x + corner->dx, c.W, 1e-9);
      EXPECT_NEAR(corner->y + corner->dy, c.H, 1e-9);
    }
    FreeSigGrid(g, &dim);
  }
  // The size mode's remainders on 103 x 57 with 4 x 4 cells: last column 3 wide, last row 1 high.
  ViaDesign d(103, 57);
  FPPARAMETERS p = GridParams(1, 0, 0, 4, 4);
  SGDIM dim{};
  dim.layer = 1;
  SIGGRID**** g = BuildGridsForViaPlanning(d.design, &dim, &p);
  EXPECT_DOUBLE_EQ(g[0][25][0]->dx, 3.0);
  EXPECT_DOUBLE_EQ(g[0][0][14]->dy, 1.0);
  EXPECT_DOUBLE_EQ(g[0][25][14]->ws, 3.0);
  FreeSigGrid(g, &dim);
}

// A grid that the parameters make empty or too fine ends the run naming the keyword and value.
TEST(ViaGrid, RefusedGridsNameTheParameter) {
  const struct {
    FPPARAMETERS p;
    const char* message;
  } cases[] = {
      {GridParams(0, 0, 10, 4, 4), "Error: signalvia_gridx 0 is outside 1\\.\\.100000 \\(via grid cells per side\\)"},
      {GridParams(0, 10, -3, 4, 4), "Error: signalvia_gridy -3 is outside 1\\.\\.100000"},
      {GridParams(0, 100001, 10, 4, 4), "Error: signalvia_gridx 100001 is outside"},
      {GridParams(0, 10, INT_MAX, 4, 4), "Error: signalvia_gridy 2147483647 is outside"},
      {GridParams(1, 10, 10, -4, 4), "signalvia_sizex -4, signalvia_sizey 4"},
      {GridParams(1, 10, 10, 4, 0), "signalvia_sizex 4, signalvia_sizey 0"},
      {GridParams(1, 10, 10, 0.0005, 4),
       "Error: signalvia_sizex 0\\.0005 \\(setSizeOrDim 1\\) gives 200000 via grid columns on a chip side of 100; "
       "1 to 100000 are allowed"},
      {GridParams(1, 10, 10, 4, 0.0005), "Error: signalvia_sizey 0\\.0005 \\(setSizeOrDim 1\\) gives 200000 via grid rows"},
      // Each side within its range, but more than 250000 cells per tier.
      {GridParams(0, 100000, 100000, 4, 4),
       "Error: signalvia_gridx 100000 x signalvia_gridy 100000 = 10000000000 via grid cells per tier; at most 250000 "
       "are allowed"},
      {GridParams(0, 3, 83334, 4, 4), "Error: signalvia_gridx 3 x signalvia_gridy 83334 = 250002 via grid cells"},
      {GridParams(1, 10, 10, 0.2, 0.16),
       "Error: signalvia_sizex 0\\.2 x signalvia_sizey 0\\.16 \\(setSizeOrDim 1\\) give 500 x 625 = 312500 via grid "
       "cells per tier on a chip of 100 x 100; at most 250000 are allowed"},
  };
  ViaDesign d(100, 100);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.message);
    SGDIM dim{};
    dim.layer = 2;
    FPPARAMETERS p = c.p;
    EXPECT_EXIT_STDOUT(BuildGridsForViaPlanning(d.design, &dim, &p), 1, c.message);
  }
  // The limits themselves are accepted: 1 x 100000, 500 x 500 and 400 x 625 cells.
  SGDIM dim{};
  dim.layer = 1;
  FPPARAMETERS edge = GridParams(0, 1, 100000, 4, 4);
  SIGGRID**** g = BuildGridsForViaPlanning(d.design, &dim, &edge);
  EXPECT_EQ(dim.grid_x, 1);
  EXPECT_EQ(dim.grid_y, 100000);
  FreeSigGrid(g, &dim);
  for (FPPARAMETERS most : {GridParams(0, 500, 500, 4, 4), GridParams(1, 10, 10, 0.25, 0.16)}) {
    SGDIM d500{};
    d500.layer = 1;
    g = BuildGridsForViaPlanning(d.design, &d500, &most);
    EXPECT_EQ(static_cast<long long>(d500.grid_x) * d500.grid_y, 250000);
    FreeSigGrid(g, &d500);
  }
}

// Free-area loss of every cell computed directly: the index rules of the grid decide whether
// the shrunk box lies in one cell (then the cell loses the whole block area); otherwise each
// cell loses its exact overlap with the shrunk box. A block thinner or lower than 2*e takes
// its whole area from the cell under its centre.
double DirectLoss(const BLOCK* b, const SIGGRID* c, double sx, double sy, int gx, int gy) {
  const double e = 3.0;
  double lx = b->x + e, ly = b->y + e, rx = b->x + b->w - e, ry = b->y + b->h - e;
  auto idx = [](double v, double s, int last) {
    int k = static_cast<int>(std::ceil(v / s)) - 1;
    return k < 0 ? 0 : (k > last ? last : k);
  };
  if (rx < lx || ry < ly) {
    int cx = idx(b->x + b->w / 2, sx, gx - 1), cy = idx(b->y + b->h / 2, sy, gy - 1);
    return (c->px == cx && c->py == cy) ? b->area : 0.0;
  }
  if (idx(lx, sx, gx - 1) == idx(rx, sx, gx - 1) && idx(ly, sy, gy - 1) == idx(ry, sy, gy - 1))
    return (c->px == idx(lx, sx, gx - 1) && c->py == idx(ly, sy, gy - 1)) ? b->area : 0.0;
  double ox = std::fmin(rx, c->x + c->dx) - std::fmax(lx, c->x);
  double oy = std::fmin(ry, c->y + c->dy) - std::fmax(ly, c->y);
  return (ox > 0 && oy > 0) ? ox * oy : 0.0;
}

struct BlockCase {
  const char* name;
  double x, y, w, h;
};

TEST(ViaGrid, FreeAreaIsCellAreaMinusShrunkOverlap) {
  // 60 x 40 chip, 6 x 4 cells of 10 x 10.
  const BlockCase cases[] = {
      {"inside one cell", 1, 1, 8, 8},
      {"one column over three rows", 12, 4, 7, 25},
      {"one row over three columns", 4, 22, 27, 7},
      {"2 x 2 cells", 5, 5, 12, 12},
      {"3 x 3 cells", 15, 5, 26, 27},
      {"right edge on a cell border", 1, 1, 12, 8},   // rx = 10: the lower column only
      {"top edge on a cell border", 31, 11, 7, 22},   // ry = 30: rows 1 and 2
      {"whole chip", 0, 0, 60, 40},
      {"thinner than 2e over two rows", 22, 6, 5, 20},
      {"lower than 2e over two columns", 8, 13, 20, 4},
  };
  for (const BlockCase& bc : cases) {
    SCOPED_TRACE(bc.name);
    ViaDesign d(60, 40);
    BLOCK* b = d.AddBlock(bc.x, bc.y, bc.w, bc.h, 1);
    SGDIM dim;
    SIGGRID**** g = fptest::DimensionGrid(d.design, 6, 4, 2, &dim);
    int la_cap[2];
    CalWSDistribution(d.design, 2, g, &dim, la_cap);
    double total = 0;
    for (int x = 0; x < 6; x++) {
      for (int y = 0; y < 4; y++) {
        EXPECT_DOUBLE_EQ(g[0][x][y]->ws, 100.0) << "tier 0 cell " << x << "," << y;
        double loss = 100.0 - g[1][x][y]->ws;
        EXPECT_NEAR(loss, DirectLoss(b, g[1][x][y], 10, 10, 6, 4), 1e-9) << "cell " << x << "," << y;
        total += loss;
      }
    }
    bool thin = bc.w < 6 || bc.h < 6;
    bool one_cell = std::string(bc.name) == "inside one cell" || std::string(bc.name) == "right edge on a cell border";
    double want = (thin || one_cell) ? bc.w * bc.h : (bc.w - 6) * (bc.h - 6);
    EXPECT_NEAR(total, want, 1e-9);
    FreeSigGrid(g, &dim);
  }
}

TEST(ViaGrid, BlockPastTheChipIsClampedIntoTheGrid) {
  ViaDesign d(30, 30);
  d.AddBlock(15, 15, 30, 30, 0);  // reaches 15 units past the chip's right and top edges
  SGDIM dim;
  SIGGRID**** g = fptest::DimensionGrid(d.design, 3, 3, 1, &dim);
  int la_cap[1];
  testing::internal::CaptureStdout();
  CalWSDistribution(d.design, 1, g, &dim, la_cap);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Exceed Grid Dimension!\n");
  // Cells left of and below the block keep their area; cell (1,1) loses its overlap.
  EXPECT_DOUBLE_EQ(g[0][0][0]->ws, 100.0);
  EXPECT_DOUBLE_EQ(g[0][0][2]->ws, 100.0);
  EXPECT_DOUBLE_EQ(g[0][2][0]->ws, 100.0);
  EXPECT_DOUBLE_EQ(g[0][1][1]->ws, 100.0 - 2 * 2);
  FreeSigGrid(g, &dim);
}

// The slot count on grids of any shape (the advice's) against the grid that via planning builds:
// the same slots per tier, in both modes, with blocks past the
// chip, inside one cell, thinner than two margins, and on cell borders.
TEST(ViaGrid, SlotCountMatchesTheGridViaPlanningBuilds) {
  const struct {
    int set, gx, gy;
    double sx, sy;
  } grids[] = {{0, 1, 1, 0, 0},   {0, 7, 3, 0, 0},   {0, 13, 29, 0, 0}, {0, 60, 2, 0, 0}, {1, 0, 0, 10, 10},
               {1, 0, 0, 7, 11}, {1, 0, 0, 3, 4.5}, {1, 0, 0, 200, 9}, {1, 0, 0, 25, 200}};
  ViaDesign d(103, 71);
  const double blocks[][5] = {{0, 0, 30, 20, 1},  {30, 0, 12, 50, 1}, {45, 10, 4, 30, 1}, {50, 40, 40, 40, 1},
                              {2, 25, 9, 9, 1},   {10, 40, 30, 5, 1}, {60, 0, 43, 35, 2}, {0, 50, 70, 21, 2},
                              {80, 60, 10, 10, 0}, {20.5, 20.5, 10, 10, 2}};
  for (const auto& b : blocks) d.AddBlock(b[0], b[1], b[2], b[3], static_cast<int>(b[4]));
  for (const auto& c : grids) {
    SCOPED_TRACE(std::to_string(c.set) + ": " + std::to_string(c.gx) + " x " + std::to_string(c.gy) + ", " +
                 std::to_string(c.sx) + " x " + std::to_string(c.sy));
    FPPARAMETERS p = GridParams(c.set, c.gx, c.gy, c.sx, c.sy);
    SGDIM dim{};
    dim.layer = 3;
    SIGGRID**** g = BuildGridsForViaPlanning(d.design, &dim, &p);
    int la_cap[3];
    testing::internal::CaptureStdout();
    CalWSDistribution(d.design, 3, g, &dim, la_cap);
    testing::internal::GetCapturedStdout();
    const ViaGridShape shape = ViaGridSizing(103, 71, c.set != 0, c.set != 0 ? c.sx : c.gx, c.set != 0 ? c.sy : c.gy);
    for (int t = 0; t < 3; t++) {
      TierSlotCounter count(d.design, t);
      EXPECT_EQ(count.Slots(dim.grid_x, dim.grid_y, shape.sx, shape.sy), la_cap[t]) << "tier " << t;
      EXPECT_EQ(TierViaSlots(d.design, t, dim.grid_x, dim.grid_y, shape.sx, shape.sy), la_cap[t]) << "tier " << t;
    }
    FreeSigGrid(g, &dim);
  }
}

TEST(ViaGrid, ViaCapacityTruncatesTowardZeroAndCapsAtFour) {
  const struct {
    double ws;
    int cap;
  } cases[] = {{-30, -1}, {-24, 0}, {0, 0}, {24, 0}, {25, 1}, {99.9, 3}, {100, 4}, {1000, 4}};
  ViaDesign d(80, 10);
  SGDIM dim;
  SIGGRID**** g = fptest::DimensionGrid(d.design, 8, 1, 2, &dim);
  int want_sum = 0;
  for (int x = 0; x < 8; x++) {
    g[1][x][0]->ws = cases[x].ws;
    want_sum += cases[x].cap > 0 ? cases[x].cap : 0;
  }
  int la_cap[2] = {-7, -7};
  CalWSDistribution(d.design, 2, g, &dim, la_cap);
  for (int x = 0; x < 8; x++) EXPECT_EQ(g[1][x][0]->via_cap, cases[x].cap) << "ws " << cases[x].ws;
  EXPECT_EQ(la_cap[1], want_sum);  // the slots: negative capacities take none away
  EXPECT_EQ(la_cap[0], 8 * 4);     // 100 units each: four slots
  // The run's via size scaled by n_f^2 divides the same way.
  sigvia_size = 100.0;
  CalWSDistribution(d.design, 2, g, &dim, la_cap);
  EXPECT_EQ(g[0][0][0]->via_cap, 1);
  FreeSigGrid(g, &dim);
}

// A cell overfull far beyond the range of int (blocks near 2^31 wide) holds no via and is held at
// the lowest int, never a wrapped or undefined capacity.
TEST(ViaGrid, FarOverfullCellKeepsTheLowestCapacity) {
  ViaDesign d(20, 10);
  SGDIM dim;
  SIGGRID**** g = fptest::DimensionGrid(d.design, 2, 1, 1, &dim);
  g[0][0][0]->ws = -1e12;
  int la_cap[1] = {-7};
  CalWSDistribution(d.design, 1, g, &dim, la_cap);
  EXPECT_EQ(g[0][0][0]->via_cap, INT_MIN);
  EXPECT_EQ(la_cap[0], g[0][1][0]->via_cap);  // only the other cell's slots
  FreeSigGrid(g, &dim);
}

TEST(ViaGrid, FreeSigGridReleasesSpareListsAndNullsEntries) {
  ViaDesign d(20, 20);
  SGDIM dim;
  SIGGRID**** g = fptest::DimensionGrid(d.design, 2, 2, 2, &dim);
  for (int k = 0; k < 3; k++) g[1][1][0]->s_nxt = new STSVLIST{k, g[1][1][0]->s_nxt};
  EXPECT_EQ(FreeSigGrid(g, &dim), 0);  // an address-sanitizer build shows the lists go too
  EXPECT_EQ(FreeSigGrid(nullptr, &dim), 0);
}

TEST(ViaGraphPayload, NodeCopySemantics) {
  SIGGRID cell{};
  leda_pnode grid;
  grid.utype = GRIDND;
  grid.u.p_grid = &cell;
  grid.id = 7;
  leda_pnode src;
  src.utype = SOURCEND;
  src.id = 3;
  src.u.p_grid = reinterpret_cast<SIGGRID*>(&src);  // a stale value that no copy may carry

  leda_pnode fresh(src);  // a fresh copy of a source node has a null payload
  EXPECT_EQ(fresh.utype, SOURCEND);
  EXPECT_EQ(fresh.id, 3);
  EXPECT_EQ(fresh.u.p_via, nullptr);

  leda_pnode target(grid);  // a grid node's copy carries the cell
  EXPECT_EQ(target.u.p_grid, &cell);
  target = src;             // assigning a source node keeps the target's payload
  EXPECT_EQ(target.utype, SOURCEND);
  EXPECT_EQ(target.id, 3);
  EXPECT_EQ(target.u.p_grid, &cell);

  leda_pnode def;
  EXPECT_EQ(def.utype, DEFAULTND);
  EXPECT_EQ(def.id, 0);
  EXPECT_EQ(def.u.p_net, nullptr);

  std::ostringstream out;
  out << grid;
  EXPECT_EQ(out.str(), "27");
  std::istringstream in("55");
  in >> def;  // reads nothing
  EXPECT_EQ(def.id, 0);
  EXPECT_EQ(in.tellg(), 0);
}

TEST(ViaGraphPayload, EdgeStreamsAndUseInAGraph) {
  leda_pedge e;
  EXPECT_EQ(e.cap, 0);
  EXPECT_EQ(e.cost, 0.0);
  e.cap = 1;
  e.cost = 2.5;
  std::ostringstream out;
  out << e;
  EXPECT_EQ(out.str(), "12.5");
  leda_pedge r;
  std::istringstream in("3 1.5");
  in >> r;
  EXPECT_EQ(r.cap, 3);
  EXPECT_EQ(r.cost, 1.5);

  GRAPH<leda_pnode, leda_pedge> G;
  leda_pnode pv;
  pv.utype = VIAND;
  SIGVIA via{};
  pv.u.p_via = &via;
  node v = G.new_node(pv);
  node w = G.new_node();
  leda_pedge pe;
  pe.sp = v;
  pe.ep = w;
  pe.cap = 1;
  edge ed = G.new_edge(v, w, pe);
  EXPECT_EQ(G.inf(v).u.p_via, &via);
  EXPECT_EQ(G.inf(w).utype, DEFAULTND);
  EXPECT_EQ(G.inf(ed).sp, v);
  EXPECT_EQ(G.inf(ed).ep, w);
}

TEST(ViaTables, ResetFreesSparesAndRestoresValues) {
  ResetViaState();
  EXPECT_DOUBLE_EQ(sigvia_size, 25.0);
  EXPECT_DOUBLE_EQ(signalvia_sizex, 5.0);
  EXPECT_DOUBLE_EQ(signalvia_sizey, 5.0);
  EXPECT_DOUBLE_EQ(lm_upper_bound, 2147483647.0);
  EXPECT_FALSE(ub_change);
  s_TSV.assign(2, {});
  s_TSV[1].push_back(new SIGSTSV());
  s_TSV_num.assign(2, 0);
  s_TSV_num[1] = 1;
  faultFtsv.assign(2, {});
  faultFtsv[1].push_back(FaultFTSV{1.0, 2.0, 0});
  sigvia_size = 1;
  defect_pro = 0.5;
  Ngs = 3;
  ub_change = true;
  ResetViaState();
  EXPECT_TRUE(s_TSV.empty());
  EXPECT_TRUE(s_TSV_num.empty());
  EXPECT_TRUE(faultFtsv.empty());
  EXPECT_DOUBLE_EQ(sigvia_size, 25.0);
  EXPECT_EQ(defect_pro, 0.0);
  EXPECT_EQ(Ngs, 0);
  EXPECT_FALSE(ub_change);
}

}  // namespace
