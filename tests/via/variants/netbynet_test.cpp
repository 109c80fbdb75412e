// Net-by-net via assignment, over per-net graphs and over candidate lists (dynamic programming):
// every net's wire length against the exhaustive cheapest chain over the cells that the nets
// before it left, the capacity given back, the candidate range, the records, and the sub-net box
// report.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "via/variants/netbynet.h"
#include "via/variants/variants.h"
#include "via/variants/woleda.h"
#include "variant_fixture.h"

using GridWorld = fptest::VariantWorld;

namespace {

class NetByNetTest : public fptest::VariantTest {};

typedef int (*NetByNet)(NETLIST*, int, SIGGRID****, SGDIM*);
// The two forms: over per-net graphs and over candidate lists.
const NetByNet kForms[] = {NetByNetMultiLayerSignalViaAssignment, NetByNetMultiLayerSignalViaAssignmentWOLEDA};

int Assign(GridWorld& w, std::string* out, NetByNet form = NetByNetMultiLayerSignalViaAssignment) {
  int placed = 0;
  *out = fptest::Captured([&] { placed = form(w.multi, w.tiers, w.grid, &w.dim); });
  return placed;
}

// Nets spanning the whole chip (a pad in one corner, a pin on their top tier in the other), so
// that every via's box region is the whole grid and its candidates are the cells with capacity.
void CheapestChainReplay(NetByNet form) {
  std::mt19937 rng(11);
  int routed = 0, unrouted = 0;
  for (int trial = 0; trial < 50; trial++) {
    const int g = 2 + trial % 2, tiers = 2 + trial % 2;
    std::vector<int> caps(static_cast<size_t>(g * g));
    for (int& c : caps) c = static_cast<int>(rng() % 4) - 1;  // -1..2: capacity runs out
    GridWorld w(g, g, caps, tiers);
    const double W = 10.0 * g;
    const int nets = 2 + static_cast<int>(rng() % 4);
    for (int k = 0; k < nets; k++) {
      const int top = 1 + static_cast<int>(rng() % static_cast<unsigned>(tiers - 1));
      std::vector<fptest::ViaDesign::PinAt> pins = {{0, 0.5, 0.5}, {top + 1, W - 0.5, W - 0.5}};
      for (int i = 0; i < 2; i++) {
        const int tier = static_cast<int>(rng() % static_cast<unsigned>(top + 1));
        pins.push_back({tier == 0 ? 0 : tier + 1, (rng() % 1000) / 1000.0 * W, (rng() % 1000) / 1000.0 * W});
      }
      w.d.AddNet(pins);
    }
    w.Build();
    const auto before = fptest::CellState(w);
    std::string out;
    const int placed = Assign(w, &out, form);
    SCOPED_TRACE(out);
    EXPECT_EQ(fptest::CellState(w), before);

    // Replay in list order on the capacities that the nets before left.
    std::map<const SIGGRID*, int> left;
    for (int la = 1; la < tiers; la++)
      for (const SIGGRID* c : fptest::CapacityCells(w, la)) left[c] = c->via_cap;
    int count = 0;
    for (NETLIST* p = w.multi; p != nullptr; p = p->p_nxt) {
      NET* net = p->p_net;
      std::vector<std::vector<const SIGGRID*>> domains(static_cast<size_t>(net->sv_num));
      for (int i = 0; i < net->sv_num; i++)
        for (auto& c : left)
          if (c.second > 0 && c.first->la == net->viaa[i]->layer) domains[static_cast<size_t>(i)].push_back(c.first);
      const double best = fptest::CheapestChain(net, domains);
      if (std::isinf(best)) {
        EXPECT_EQ(net->hpwl, 0.0);
        for (int i = 0; i < net->sv_num; i++) EXPECT_EQ(net->viaa[i]->p_grid, nullptr);
        unrouted++;
        continue;
      }
      EXPECT_NEAR(net->hpwl, best, 1e-9);
      std::vector<const SIGGRID*> cells;
      for (int i = 0; i < net->sv_num; i++) {
        const SIGVIA* v = net->viaa[i];
        ASSERT_NE(v->p_grid, nullptr);
        EXPECT_EQ(v->valid, 1);
        EXPECT_EQ(v->p_grid->la, v->layer);
        EXPECT_GT(left[v->p_grid]--, 0);
        cells.push_back(v->p_grid);
        count++;
      }
      EXPECT_NEAR(fptest::NetWireLength(net, cells), net->hpwl, 1e-9);
      routed++;
    }
    EXPECT_EQ(placed, count);
  }
  EXPECT_GT(routed, 80);
  EXPECT_GT(unrouted, 5);
}

TEST_F(NetByNetTest, EveryNetGetsTheCheapestChainOfTheCellsLeft) {
  for (NetByNet form : kForms) CheapestChainReplay(form);
}

// Two nets that both want the left cell of capacity 1: the first in list order (the shorter
// one) gets it, the second takes the right cell.
void FirstNetTakesTheCell(NetByNet form) {
  GridWorld w(2, 1, {1, 1});
  NET* a = w.Net(1, 1, 9, 9);    // hpwl 16
  NET* b = w.Net(1, 1, 12, 9);   // hpwl 19, later in the ascending list
  w.Build();
  std::string out;
  EXPECT_EQ(Assign(w, &out, form), 2);
  EXPECT_EQ(a->viaa[0]->p_grid, w.Cell(0, 0));
  EXPECT_EQ(b->viaa[0]->p_grid, w.Cell(1, 0));
  EXPECT_DOUBLE_EQ(a->hpwl, 16.0);
  EXPECT_DOUBLE_EQ(b->hpwl, (14.0 + 4.0) + (3.0 + 4.0));  // both sub-nets stretched to (15, 5)
  EXPECT_EQ(w.Cell(0, 0)->via_cap, 1);
  EXPECT_EQ(w.Cell(0, 0)->via_num, 0);
}

TEST_F(NetByNetTest, ACellOfCapacityOneServesTheFirstNetOnly) {
  for (NetByNet form : kForms) FirstNetTakesTheCell(form);
}

// A three-tier net whose first via has no cell with capacity on its layer: the warning with the
// whole grid as range, no path, hpwl 0, nothing placed.
TEST_F(NetByNetTest, NetWhoseFirstViaHasNoCellIsLeftUnrouted) {
  GridWorld w(2, 2, {0, 0, 0, 0}, 3);
  NET* n = w.d.AddNet({{0, 1, 1}, {2, 15, 5}, {3, 19, 19}});
  w.Build();
  for (int x = 0; x < 2; x++)
    for (int y = 0; y < 2; y++) w.Cell(x, y, 2)->via_cap = 2;
  std::string out;
  EXPECT_EQ(Assign(w, &out), 0);
  EXPECT_EQ(out, "Beginning Signal Via Assignment Net by Net...\n"
                 "Warning: Via has no candidate position layer: 1 (0, 0, 1, 1)!\n"
                 "Warning: The graph is disconnected!\n"
                 "Number of Node and Edges (0): 7, 5\n"
                 "Warning: No path found for some nets!\n"
                 "[NETBYNET][via_inserted:0; wire:0.00; time:" +
                     out.substr(out.rfind("time:") + 5));
  EXPECT_EQ(n->hpwl, 0.0);
  EXPECT_EQ(n->viaa[0]->p_grid, nullptr);
  EXPECT_EQ(n->viaa[1]->p_grid, nullptr);
  EXPECT_EQ(n->viaa[0]->pos_num, 0);
  out.clear();
  EXPECT_EQ(Assign(w, &out, NetByNetMultiLayerSignalViaAssignmentWOLEDA), 0);
  EXPECT_NE(out.find("Warning: Some vias have no candidate position: layer:1 (0, 0, 1, 1)!\n"), std::string::npos);
  EXPECT_EQ(n->hpwl, 0.0);
  EXPECT_EQ(n->viaa[0]->p_grid, nullptr);
  EXPECT_EQ(n->viaa[1]->p_grid, nullptr);
}

// Each form writes "via_rt.txt" on its own first call of the run only; a reset of the run
// state starts the count again.
TEST_F(NetByNetTest, RecordsAndTheFirstCallLine) {
  GridWorld w(2, 1, {1, 1});
  w.Net(1, 1, 9, 9);
  w.Build();
  remove("via_assignment.txt");  // the via lists' own record
  std::string out;
  for (NetByNet form : kForms) EXPECT_EQ(form(nullptr, 2, w.grid, &w.dim), 0);
  EXPECT_FALSE(fptest::FileExists("via_assignment.txt"));
  for (NetByNet form : kForms) {
    Assign(w, &out, form);
    Assign(w, &out, form);
  }
  const std::string rec = "[NETBYNET][via_inserted:1; wire:16.00; time:T;]";
  EXPECT_EQ(fptest::MaskTimes(fptest::ReadFile("via_assignment.txt")), rec + "\n" + rec + "\n" + rec + "\n" + rec + "\n");
  EXPECT_EQ(fptest::MaskTimes(fptest::ReadFile("via_rt.txt")), rec + rec);
  ResetViaVariantState();
  Assign(w, &out);
  EXPECT_EQ(fptest::MaskTimes(fptest::ReadFile("via_rt.txt")), rec + rec + rec);
}

// The range: the box region when it holds a cell with capacity; otherwise rings until the first
// such cell (every cell with capacity in the final range counted); the whole grid when none.
TEST_F(NetByNetTest, SmallestRangeWithACapacityCell) {
  struct Case {
    const char* name;
    std::vector<int> caps;  // 4 x 4, column by column
    double lx, ly, rx, ry;
    int c1, c2, r1, r2, pos_num;
  };
  const std::vector<int> none(16, 0);
  std::vector<int> corner = none, two = none, far = none;
  corner[0] = 3;                 // (0, 0)
  two[1 * 4 + 1] = 1;            // (1, 1) in the box
  two[2 * 4 + 2] = 2;            // (2, 2) in the box
  far[3 * 4 + 3] = 1;            // (3, 3)
  const Case cases[] = {
      {"box holds two", two, 11, 11, 29, 29, 1, 2, 1, 2, 2},
      {"one ring reaches the corner", corner, 11, 11, 19, 19, 0, 2, 0, 2, 1},
      {"two rings to the far corner", far, 11, 11, 19, 19, 0, 3, 0, 3, 1},
      {"nothing anywhere", none, 11, 11, 19, 19, 0, 3, 0, 3, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    GridWorld w(4, 4, k.caps);
    w.Build();
    SIGVIA v{};
    v.layer = 1;
    v.lx = k.lx, v.ly = k.ly, v.rx = k.rx, v.ry = k.ry;
    int c1, c2, r1, r2;
    NetByNetCandidatePositionRange(&v, w.grid, &c1, &c2, &r1, &r2, &w.dim);
    EXPECT_EQ(c1, k.c1);
    EXPECT_EQ(c2, k.c2);
    EXPECT_EQ(r1, k.r1);
    EXPECT_EQ(r2, k.r2);
    EXPECT_EQ(v.pos_num, k.pos_num);
    for (int x = 0; x < 4; x++)
      for (int y = 0; y < 4; y++) EXPECT_EQ(w.Cell(x, y)->cvia_num, 0);
  }
}

TEST_F(NetByNetTest, SubNetBoxReport) {
  GridWorld w(2, 2, {1, 1, 1, 1}, 3);
  w.d.AddNet({{0, 1.5, 2.25}, {3, 19, 17}, {3, 12, 11}});
  w.d.AddNet({{0, 3, 4}, {2, 5, 6}});
  w.Build();
  OutputPosVek(w.multi);
  EXPECT_EQ(fptest::ReadFile("PinPos.txt"),
            fptest::ReadFile(std::string(FP_SOURCE_DIR) + "/tests/via/variants/golden/PinPos.txt"));
}

}  // namespace
