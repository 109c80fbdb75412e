// Multilevel via assignment: coarsened grids against a direct sum of the fine cells, refused
// levels, the candidate ranges between levels, a coarse-to-fine run of each engine on a 4 x 4 /
// 2 x 2 / 1 x 1 hierarchy (every via ends inside the fine cells under its coarse cell), the
// capacity given back, and the ends of the run that a broken hierarchy causes.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "via/variants/multilevel.h"
#include "variant_fixture.h"

using GridWorld = fptest::VariantWorld;

namespace {

class MultilevelTest : public fptest::VariantTest {};

// A grid world (level 0) with up to two coarser levels, freed with it.
struct Levels {
  GridWorld& w;
  std::vector<SIGGRID****> grid;
  std::vector<SGDIM> dim;
  int built = -2;
  Levels(GridWorld& world, const std::vector<int>& times) : w(world), grid(times.size() + 1, nullptr) {
    dim.assign(times.size() + 1, SGDIM{});
    dim[0] = w.dim;
    dim[0].level = 0;
    for (size_t i = 0; i < times.size(); i++) dim[i + 1].times = times[i];
    grid[0] = w.grid;
    FPPARAMETERS p{};
    std::string out = fptest::Captured(
        [&] { built = BuildCoarseningGridsFromAdjacentLevelGrid(grid.data(), dim.data(), static_cast<int>(grid.size()), &p); });
    message = out;
  }
  ~Levels() {
    for (size_t lv = 1; lv < grid.size(); lv++)
      if (grid[lv] != nullptr) FreeSigGrid(grid[lv], &dim[lv]);
  }
  SIGGRID* Cell(int lv, int t, int x, int y) { return grid[static_cast<size_t>(lv)][t][x][y]; }
  // The via_cap of the block x block fine cells of tier t under coarse cell (x, y).
  int FineSum(int block, int t, int x, int y) {
    int sum = 0;
    for (int i = 0; i < block; i++)
      for (int j = 0; j < block; j++) sum += w.Cell(x * block + i, y * block + j, t)->via_cap;
    return sum;
  }
  std::string message;
};

TEST_F(MultilevelTest, CoarseCellsHoldTheSumOfTheirFineCells) {
  std::mt19937 rng(3);
  struct Shape {
    int gx, gy, tiers;
    std::vector<int> times;
  } shapes[] = {{4, 4, 2, {2, 2}}, {8, 4, 3, {2, 2}}, {6, 6, 2, {3, 2}}, {4, 2, 2, {1, 2}}};
  for (const Shape& sh : shapes) {
    std::vector<int> caps(static_cast<size_t>(sh.gx * sh.gy));
    for (int& c : caps) c = static_cast<int>(rng() % 7) - 2;
    GridWorld w(sh.gx, sh.gy, caps, sh.tiers);
    w.Build();
    for (int t = 0; t < sh.tiers; t++)  // every tier different, tier 0 included
      for (int x = 0; x < sh.gx; x++)
        for (int y = 0; y < sh.gy; y++) w.Cell(x, y, t)->via_cap = static_cast<int>(rng() % 7) - 2;
    Levels m(w, sh.times);
    ASSERT_EQ(m.built, 3);
    int block = 1;
    for (int lv = 1; lv <= 2; lv++) {
      block *= sh.times[static_cast<size_t>(lv - 1)];
      const SGDIM& d = m.dim[static_cast<size_t>(lv)];
      EXPECT_EQ(d.grid_x, sh.gx / block);
      EXPECT_EQ(d.grid_y, sh.gy / block);
      EXPECT_EQ(d.layer, sh.tiers);
      EXPECT_EQ(d.level, lv);
      for (int t = 0; t < sh.tiers; t++)
        for (int x = 0; x < d.grid_x; x++)
          for (int y = 0; y < d.grid_y; y++) {
            const SIGGRID* c = m.Cell(lv, t, x, y);
            EXPECT_EQ(c->via_cap, m.FineSum(block, t, x, y));
            EXPECT_EQ(c->lv, lv);
            EXPECT_EQ(c->la, t);
            EXPECT_EQ(c->px, x);
            EXPECT_EQ(c->py, y);
            EXPECT_EQ(c->id, x * d.grid_y + y);
            EXPECT_EQ(c->ws, 0.0);
            EXPECT_DOUBLE_EQ(c->dx, 10.0 * block);
            EXPECT_DOUBLE_EQ(c->x, 10.0 * block * x);
            EXPECT_DOUBLE_EQ(c->y, 10.0 * block * y);
          }
    }
  }
}

// A level that its factor does not divide is reported and built with truncated sizes, each
// coarse cell still the sum of the fine cells under it (none read past the finer level); a
// factor below 1 is refused before anything is built.
TEST_F(MultilevelTest, LevelsThatDoNotDivideAreTruncated) {
  struct Case {
    int gx, gy;
    std::vector<int> times;
    std::vector<std::pair<int, int>> dims;  // expected sizes of levels 1..
  } cases[] = {{5, 5, {2}, {{2, 2}}}, {4, 4, {2, 3}, {{2, 2}, {0, 0}}}, {4, 6, {4}, {{1, 1}}}, {7, 3, {3}, {{2, 1}}}};
  for (const Case& k : cases) {
    std::vector<int> caps(static_cast<size_t>(k.gx * k.gy));
    for (size_t i = 0; i < caps.size(); i++) caps[i] = static_cast<int>(i % 5);
    GridWorld w(k.gx, k.gy, caps);
    w.Build();
    Levels m(w, k.times);
    EXPECT_EQ(m.built, static_cast<int>(k.times.size()) + 1) << k.gx << "x" << k.gy;
    EXPECT_NE(m.message.find("The row/column of grid structure should be an even numer\n"), std::string::npos);
    int block = 1;
    for (size_t lv = 1; lv < m.grid.size(); lv++) {
      block *= k.times[lv - 1];
      const SGDIM& d = m.dim[lv];
      EXPECT_EQ(std::make_pair(d.grid_x, d.grid_y), k.dims[lv - 1]);
      for (int t = 0; t < d.layer; t++)
        for (int x = 0; x < d.grid_x; x++)
          for (int y = 0; y < d.grid_y; y++)
            EXPECT_EQ(m.Cell(static_cast<int>(lv), t, x, y)->via_cap, m.FineSum(block, t, x, y));
    }
  }
  GridWorld w(4, 4, std::vector<int>(16, 1));
  w.Build();
  Levels zero(w, {0});
  EXPECT_EQ(zero.built, -1);
  EXPECT_EQ(zero.message, "Error: merge factor 0 of grid level 1 is not positive\n");
  EXPECT_EQ(zero.grid[1], nullptr);
  SIGGRID**** none[2] = {nullptr, nullptr};
  SGDIM dims[2] = {};
  std::string out = fptest::Captured([&] { EXPECT_EQ(BuildCoarseningGridsFromAdjacentLevelGrid(none, dims, 2, nullptr), -1); });
  EXPECT_EQ(out, "You must first construct the finest grid structure!\n");
}

// The candidate cells of each via in a net's graph on a level: the whole level at the top, the
// block under a coarse cell, the block that holds a cell of the level itself.
TEST_F(MultilevelTest, CandidateRangesBetweenLevels) {
  GridWorld w(4, 4, std::vector<int>(16, 1), 3);
  NET* n = w.d.AddNet({{0, 1, 1}, {3, 39, 39}});
  w.Build();
  Levels m(w, {2, 2});
  auto candidates = [&](int lvl, int top) {
    GRAPH<leda_pnode, leda_pedge>* G = new GRAPH<leda_pnode, leda_pedge>();
    node s = nil, t = nil;
    NETLIST item{n, nullptr};
    MLConstructGraphNetworkForOneNet(&G, 0, &s, &t, &item, 3, m.grid[static_cast<size_t>(lvl)], m.dim.data(), lvl, top);
    std::vector<std::set<std::pair<int, int>>> out(2);
    node v;
    forall_nodes(v, *G) {
      const leda_pnode& p = G->inf(v);
      if (p.utype == RGRIDND) out[static_cast<size_t>(p.u.p_grid->la - 1)].insert({p.u.p_grid->px, p.u.p_grid->py});
    }
    delete G;
    return out;
  };
  auto all = candidates(1, 1);
  EXPECT_EQ(all[0].size(), 4u);
  EXPECT_EQ(all[1].size(), 4u);
  EXPECT_EQ(m.Cell(1, 1, 0, 0)->cvia_num, 1);
  n->viaa[0]->p_grid = m.Cell(2, 1, 0, 0);  // the 1 x 1 level: its block is all of level 1
  n->viaa[1]->p_grid = m.Cell(1, 2, 1, 0);  // a cell of level 1 itself: the block holding it
  auto got = candidates(1, 0);
  EXPECT_EQ(got[0], (std::set<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  EXPECT_EQ(got[1], (std::set<std::pair<int, int>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
  n->viaa[0]->p_grid = m.Cell(1, 1, 1, 0);  // on level 1: the 2 x 2 block under it on level 0
  n->viaa[1]->p_grid = w.Cell(3, 2, 2);     // on level 0 itself: the block holding it
  got = candidates(0, 0);
  EXPECT_EQ(got[0], (std::set<std::pair<int, int>>{{2, 0}, {2, 1}, {3, 0}, {3, 1}}));
  EXPECT_EQ(got[1], (std::set<std::pair<int, int>>{{2, 2}, {2, 3}, {3, 2}, {3, 3}}));
  // A via without a cell below the top ends that net's graph: no cell nodes for it or later.
  n->viaa[1]->p_grid = nullptr;
  std::string out = fptest::Captured([&] { got = candidates(0, 0); });
  EXPECT_EQ(out, "Warning: Some via has no position on coarsening level!\n");
  EXPECT_EQ(got[0].size(), 4u);
  EXPECT_TRUE(got[1].empty());
}

enum class Engine { kFlow, kNetByNet, kRelaxation };

// Runs one engine on every level from the 1 x 1 top down to the 4 x 4 grid and checks after
// each level that every via sits on that level inside the block under its cell one level up.
void CoarseToFine(Engine engine) {
  std::mt19937 rng(engine == Engine::kFlow ? 5 : engine == Engine::kNetByNet ? 7 : 9);
  for (int trial = 0; trial < 8; trial++) {
    ResetRunState();
    const int tiers = 2 + trial % 2;
    std::vector<int> caps(16);
    for (int& c : caps) c = 1 + static_cast<int>(rng() % 3);
    GridWorld w(4, 4, caps, tiers);
    for (int k = 0; k < 6; k++) {
      auto u = [&] { return (rng() % 4000) / 100.0; };
      const int top = 1 + static_cast<int>(rng() % static_cast<unsigned>(tiers - 1));
      w.d.AddNet({{0, u(), u()}, {top + 1, u(), u()}, {static_cast<int>(rng() % 2) == 0 ? 0 : top + 1, u(), u()}});
    }
    w.Build();
    Levels m(w, {2, 2});
    ASSERT_EQ(m.built, 3);
    std::vector<SIGVIA*> vias;
    for (NETLIST* p = w.multi; p != nullptr; p = p->p_nxt)
      for (int i = 0; i < p->p_net->sv_num; i++) vias.push_back(p->p_net->viaa[i]);
    std::map<SIGVIA*, SIGGRID*> above;
    for (int lvl = 2; lvl >= 0; lvl--) {
      SCOPED_TRACE(lvl);
      SIGGRID**** g = m.grid[static_cast<size_t>(lvl)];
      const int top = lvl == 2 ? 1 : 0;
      std::vector<std::pair<int, int>> before;
      for (int t = 1; t < tiers; t++)
        for (int x = 0; x < m.dim[static_cast<size_t>(lvl)].grid_x; x++)
          for (int y = 0; y < m.dim[static_cast<size_t>(lvl)].grid_y; y++)
            before.push_back({g[t][x][y]->via_cap, g[t][x][y]->via_num});
      std::string out = fptest::Captured([&] {
        if (engine == Engine::kFlow)
          EXPECT_EQ(MLSignalViaAssignment(w.layervia, w.la_sv_num.data(), tiers, g, m.dim.data(), lvl,
                                          w.d.design->p_inet, top),
                    static_cast<int>(vias.size()));
        else if (engine == Engine::kNetByNet)
          MLNetByNetMultiLayerSignalViaAssignment(w.multi, tiers, g, nullptr, m.dim.data(), lvl, top);
        else
          MLSignalViaAssignmentByLagragianRelaxation(w.multi, tiers, g, m.dim.data(), lvl, 1e6, top);
      });
      SCOPED_TRACE(out);
      size_t k = 0;
      for (int t = 1; t < tiers; t++)
        for (int x = 0; x < m.dim[static_cast<size_t>(lvl)].grid_x; x++)
          for (int y = 0; y < m.dim[static_cast<size_t>(lvl)].grid_y; y++, k++) {
            const SIGGRID* c = g[t][x][y];
            if (engine == Engine::kFlow) {
              EXPECT_EQ(c->via_cap, before[k].first);
              EXPECT_LE(c->via_num, c->via_cap);
            } else {
              EXPECT_EQ(std::make_pair(c->via_cap, c->via_num), std::make_pair(before[k].first, 0));
            }
          }
      for (SIGVIA* v : vias) {
        ASSERT_NE(v->p_grid, nullptr);
        EXPECT_EQ(v->p_grid->lv, lvl);
        EXPECT_EQ(v->p_grid->la, v->layer);
        EXPECT_GT(v->p_grid->via_cap, 0);
        if (lvl < 2) {
          EXPECT_EQ(v->p_grid->px / 2, above[v]->px);
          EXPECT_EQ(v->p_grid->py / 2, above[v]->py);
        }
        above[v] = v->p_grid;
      }
    }
    if (engine == Engine::kFlow) continue;
    // Placed on level 0 together, the vias never overfill a cell.
    std::map<const SIGGRID*, int> use;
    for (SIGVIA* v : vias) use[v->p_grid]++;
    for (auto& u : use) EXPECT_LE(u.second, u.first->via_cap);
  }
}

TEST_F(MultilevelTest, FlowFromCoarseToFine) { CoarseToFine(Engine::kFlow); }
TEST_F(MultilevelTest, NetByNetFromCoarseToFine) { CoarseToFine(Engine::kNetByNet); }
TEST_F(MultilevelTest, RelaxationFromCoarseToFine) { CoarseToFine(Engine::kRelaxation); }

// A level whose first solution does not overflow: no pass, no [UPPERBOUND] record, the
// solution mapped directly; the wire-length entry of "vp_table1.txt" only on level 0. On the
// 1 x 1 level (one 20 x 20 cell) the net's wire is 18 + 2 with the via at (10, 10); on level 0
// it is 8 + 8 in the cell (0, 0).
TEST_F(MultilevelTest, RelaxationWithoutOverflowRunsNoPass) {
  GridWorld w(2, 2, {4, 4, 4, 4});
  NET* n = w.Net(1, 1, 9, 9);
  w.Build();
  remove("via_assignment.txt");
  remove("vp_table1.txt");
  Levels m(w, {2});
  std::string out = fptest::Captured(
      [&] { MLSignalViaAssignmentByLagragianRelaxation(w.multi, 2, m.grid[1], m.dim.data(), 1, 100.0, 1); });
  EXPECT_EQ(out.find("Iteration"), std::string::npos) << out;
  EXPECT_EQ(out.find("[UPPERBOUND]"), std::string::npos) << out;
  EXPECT_EQ(fptest::MaskTimes(fptest::ReadFile("via_assignment.txt")),
            "[LAGRANGIAN][ofalr:0;lrtime:T;netfam:0;via_inserted:1;cost:20.00;wire:20.00]\n");
  EXPECT_FALSE(fptest::FileExists("vp_table1.txt"));
  EXPECT_EQ(n->viaa[0]->p_grid, m.Cell(1, 1, 0, 0));
  EXPECT_EQ(m.Cell(1, 1, 0, 0)->via_cap, 16);
  out = fptest::Captured(
      [&] { MLSignalViaAssignmentByLagragianRelaxation(w.multi, 2, w.grid, m.dim.data(), 0, 100.0, 0); });
  EXPECT_EQ(fptest::ReadFile("vp_table1.txt"), "16.00; ");
  EXPECT_EQ(n->viaa[0]->p_grid, w.Cell(0, 0));
}

// The ends of the run and of a call that a via outside the hierarchy causes.
TEST_F(MultilevelTest, ViasOutsideTheHierarchy) {
  GridWorld w(4, 4, std::vector<int>(16, 2));
  NET* n = w.Net(1, 1, 39, 39);
  w.Build();
  Levels m(w, {2, 2});
  GRAPH<leda_pnode, leda_pedge>** NG = nullptr;
  node *s = nullptr, *t = nullptr;
  leda_elist**** lists = nullptr;
  EXPECT_EXIT_STDOUT(MLConstructGraphNetwork(NG, s, t, lists, w.multi, 1, 2, w.grid, m.dim.data(), 0, 0), 255,
                     "Warning: Some via has no position on coarsening level!");
  n->viaa[0]->p_grid = m.Cell(2, 1, 0, 0);  // two levels up
  EXPECT_EXIT_STDOUT(MLConstructGraphNetwork(NG, s, t, lists, w.multi, 1, 2, w.grid, m.dim.data(), 0, 0), 255,
                     "Warning: Level Ambiguous");
  n->viaa[0]->p_grid = w.Cell(1, 1);  // on the level itself: the flow takes only the level above
  std::string out = fptest::Captured([&] {
    EXPECT_EQ(MLSignalViaAssignment(w.layervia, w.la_sv_num.data(), 2, w.grid, m.dim.data(), 0, w.d.design->p_inet, 0), 0);
  });
  EXPECT_EQ(out, "Begin min-cost max-flow based assignment ...\nWarning: Level Ambiguous!\n");
  EXPECT_EQ(n->viaa[0]->p_grid, w.Cell(1, 1));
}

}  // namespace
