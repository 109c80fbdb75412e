// The two flow cost models against an exhaustive optimum on tiny layers (most vias placed, then
// least wire plus congestion cost), their invariants, reports and records, the capacity
// shortage of each, and the net length report byte for byte.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <vector>

#include "via/assign.h"
#include "via/variants/flow_variants.h"
#include "variant_fixture.h"

using GridWorld = fptest::VariantWorld;

namespace {

class FlowVariantTest : public fptest::VariantTest {};

// Truncated wire cost of a two-tier net's via in cell c, from the pins.
int ViaCost(const NET* net, const SIGGRID* c) {
  int cost = 0;
  for (int tier = 0; tier <= 1; tier++) {
    double x0 = c->x + c->dx / 2, x1 = x0, y0 = c->y + c->dy / 2, y1 = y0;
    for (const PINLIST* p = net->p_pin_list; p != nullptr; p = p->p_nxt) {
      if (PinTier(p->p_pin) != tier) continue;
      x0 = std::min(x0, p->p_pin->x);
      x1 = std::max(x1, p->p_pin->x);
      y0 = std::min(y0, p->p_pin->y);
      y1 = std::max(y1, p->p_pin->y);
    }
    cost += static_cast<int>((x1 - x0) + (y1 - y0));
  }
  return cost;
}

// Exhaustive optimum over every via in a cell with capacity or nowhere, at most via_cap vias
// per cell: the most vias placed, then the least wire cost plus per cell congest(m).
void Optimum(const std::vector<NET*>& nets, const std::vector<const SIGGRID*>& cells, std::function<int(int)> congest,
             int* best_placed, int* best_cost) {
  *best_placed = -1;
  *best_cost = 0;
  std::vector<int> pick(nets.size(), -1);
  std::function<void(size_t)> rec = [&](size_t i) {
    if (i == nets.size()) {
      std::map<const SIGGRID*, int> use;
      int placed = 0, cost = 0;
      for (size_t k = 0; k < nets.size(); k++) {
        if (pick[k] < 0) continue;
        const SIGGRID* c = cells[static_cast<size_t>(pick[k])];
        if (++use[c] > c->via_cap) return;
        placed++;
        cost += ViaCost(nets[k], c);
      }
      for (auto& u : use) cost += congest(u.second);
      if (placed > *best_placed || (placed == *best_placed && cost < *best_cost)) {
        *best_placed = placed;
        *best_cost = cost;
      }
      return;
    }
    for (int c = -1; c < static_cast<int>(cells.size()); c++) {
      pick[i] = c;
      rec(i + 1);
    }
  };
  rec(0);
}

// Tiny two-tier layers whose nets span the chip, so that every cell with capacity is a
// candidate of every via.
void TinyLayers(bool congestion_model) {
  std::mt19937 rng(congestion_model ? 5 : 3);
  int checked = 0;
  for (int trial = 0; trial < 120; trial++) {
    const int g = 2 + trial % 2;
    std::vector<int> caps(static_cast<size_t>(g * g));
    for (int& c : caps) c = static_cast<int>(rng() % 6) - 1;
    const int V = 1 + static_cast<int>(rng() % 4);
    int positive = 0;
    for (int c : caps) positive += std::max(c, 0);
    if (positive < V && !congestion_model) continue;  // that model ends the run then
    GridWorld w(g, g, caps);
    const double W = 10.0 * g;
    std::vector<NET*> nets;
    for (int k = 0; k < V; k++) {
      auto u = [&] { return (rng() % 1000) / 1000.0 * W; };
      nets.push_back(w.d.AddNet({{0, 0.5, 0.5}, {2, W - 0.5, W - 0.5}, {rng() % 2 ? 0 : 2, u(), u()}}));
    }
    w.Build();
    int want_placed, want_cost;
    Optimum(nets, fptest::CapacityCells(w, 1),
            congestion_model ? std::function<int(int)>([](int m) { return 5 * m * (m - 1); })
                             : std::function<int(int)>([](int) { return 0; }),
            &want_placed, &want_cost);
    int placed = 0;
    std::string out = fptest::Captured([&] {
      placed = congestion_model
                   ? SignalViaAssignmentWithViaCong(w.layervia, w.la_sv_num.data(), w.la_cap.data(), 2, w.grid, &w.dim)
                   : SignalViaAssignment2(w.layervia, w.la_sv_num.data(), 2, w.grid, &w.dim, w.d.design->p_inet);
    });
    SCOPED_TRACE(out);
    ASSERT_EQ(placed, want_placed) << "trial " << trial;
    int cost = 0, count = 0;
    std::map<const SIGGRID*, int> use;
    for (NET* n : nets) {
      const SIGGRID* c = n->viaa[0]->p_grid;
      if (c == nullptr) continue;
      EXPECT_EQ(c->la, 1);
      EXPECT_GT(c->via_cap, 0);
      cost += ViaCost(n, c);
      use[c]++;
      count++;
    }
    EXPECT_EQ(count, placed);
    for (const SIGGRID* c : fptest::CapacityCells(w, 1)) {
      EXPECT_EQ(c->via_num, use.count(c) ? use[c] : 0);
      EXPECT_LE(c->via_num, c->via_cap);
      if (congestion_model) cost += 5 * c->via_num * (c->via_num - 1);
    }
    EXPECT_EQ(cost, want_cost) << "trial " << trial;
    if (congestion_model) {
      for (int x = 0; x < g; x++)
        for (int y = 0; y < g; y++) EXPECT_EQ(w.Cell(x, y)->cvia_num, 0);
      if (positive < V) {
        EXPECT_NE(out.find("is not enough"), std::string::npos);
      }
    }
    checked++;
  }
  EXPECT_GT(checked, 90);
}

TEST_F(FlowVariantTest, OneCapacityEdgeReachesTheExhaustiveOptimum) { TinyLayers(false); }
TEST_F(FlowVariantTest, LinearCongestionReachesTheExhaustiveOptimum) { TinyLayers(true); }

// Two equal nets on a 2 x 1 grid of capacity 4 each: the left cell costs 18 per via, the right
// one 26. Without congestion cost both gather in the left cell; with it the second via pays 10
// there and moves right (44 < 46).
struct TwoNets {
  GridWorld w{2, 1, {4, 4}};
  NET *a, *b;
  TwoNets() {
    a = w.Net(1, 1, 11, 9);
    b = w.Net(1, 1, 11, 9);
    w.Build();
    remove("via_assignment.txt");  // the via lists' own records
    remove("vp_table1.txt");
  }
};

TEST_F(FlowVariantTest, OneCapacityEdgeGathersAndReports) {
  TwoNets f;
  std::string out = fptest::Captured([&] {
    EXPECT_EQ(SignalViaAssignment2(f.w.layervia, f.w.la_sv_num.data(), 2, f.w.grid, &f.w.dim, f.w.d.design->p_inet), 2);
  });
  EXPECT_EQ(f.a->viaa[0]->p_grid, f.w.Cell(0, 0));
  EXPECT_EQ(f.b->viaa[0]->p_grid, f.w.Cell(0, 0));
  EXPECT_EQ(fptest::MaskTimes(out),
            "Begin min-cost max-flow based assignment ...\n"
            "[LAYER_1] [Via inserted: 2 (Total:2, layer_cap:8) cost:36.00\n"
            "Via Congestion Cost:2.00\n"
            "Mincost-Maxflow Model:\nThe number of nodes:6\n"
            "The number of edges:8.]\n"
            "[TOTAL][Time:T\n"
            "via_inserted:2 (total_vias:2, total_cap:8) cost:36.00;\nVia Congestion Cost:2.00;]\n\n");
  EXPECT_TRUE(ub_change);
  EXPECT_DOUBLE_EQ(lm_upper_bound, 36.0);
  // A second call: the capacity total keeps growing, via_rt.txt keeps its first record only.
  fptest::Captured([&] {
    SignalViaAssignment2(f.w.layervia, f.w.la_sv_num.data(), 2, f.w.grid, &f.w.dim, f.w.d.design->p_inet);
  });
  EXPECT_EQ(fptest::MaskTimes(fptest::ReadFile("via_assignment.txt")),
            "[LAYERBYLAYER][wire2(ub)1:36.00;ubtime1:T;viain1:2;vcg:2.00;cap1:8;]\n"
            "[LAYERBYLAYER][wire2(ub)1:36.00;ubtime1:T;viain1:2;vcg:2.00;cap1:16;]\n");
  EXPECT_EQ(fptest::ReadFile("vp_table1.txt"), "36.00; 36.00; ");
  EXPECT_EQ(fptest::MaskTimes(fptest::ReadFile("via_rt.txt")),
            "[LAYERBYLAYER][wire2(ub)1:36.00;time:T;via_inerted:2;vcg:2.00;cap:8;]");
}

TEST_F(FlowVariantTest, LinearCongestionSpreadsAndReports) {
  TwoNets f;
  std::string out = fptest::Captured([&] {
    EXPECT_EQ(SignalViaAssignmentWithViaCong(f.w.layervia, f.w.la_sv_num.data(), f.w.la_cap.data(), 2, f.w.grid,
                                             &f.w.dim),
              2);
  });
  EXPECT_NE(f.a->viaa[0]->p_grid, f.b->viaa[0]->p_grid);
  EXPECT_EQ(out,
            "[WITHVIACONG][layer 1: via_inserted: 2 (Total:2, layer_cap:8) wire:44.00;\n"
            "Via Congestion Cost:1.00;\n"
            "Mincost-Maxflow Model:\nThe number of nodes:10\n"
            "The number of edges:14]\n"
            "[TOTAL][via_inserted:2 (total_vias:2, total_cap:8); cost:44.00;\nVia Congestion Cost:1.00;]\n\n");
  EXPECT_FALSE(fptest::FileExists("via_assignment.txt"));
}

TEST_F(FlowVariantTest, CapacityShortage) {
  GridWorld w(2, 1, {1, 1});
  for (int k = 0; k < 3; k++) w.Net(1, 1, 11, 9);
  w.Build();
  int placed = 0;
  std::string out = fptest::Captured([&] {
    placed = SignalViaAssignmentWithViaCong(w.layervia, w.la_sv_num.data(), w.la_cap.data(), 2, w.grid, &w.dim);
  });
  EXPECT_EQ(placed, 2);
  EXPECT_EQ(out.find("Warning: The inter-layer via resource on layer 1 is not enough!\n"), 0u) << out;
  EXPECT_NE(out.find("[WITHVIACONG][layer 1: via_inserted: 2 (Total:3, layer_cap:2)"), std::string::npos);
  EXPECT_EXIT_STDOUT(SignalViaAssignment2(w.layervia, w.la_sv_num.data(), 2, w.grid, &w.dim, w.d.design->p_inet), 1,
                     "Warning: The inter-layer via resource on layer 1 is not enough!");
}

// A three-tier net with one via placed and one not, a two-tier net, and a named single-tier
// net; the report leaves every cell as it was, replaces an earlier file on its first call and
// appends on its second.
TEST_F(FlowVariantTest, NetLengthReport) {
  GridWorld w(2, 2, {1, 1, 1, 1}, 3);
  NET* a = w.d.AddNet({{0, 1, 1}, {2, 15, 5}, {3, 19, 19}});
  NET* b = w.d.AddNet({{0, 3, 4}, {2, 5, 6}});
  NET* c = w.d.AddNet({{0, 2, 2}, {0, 8, 8}});
  char name[] = "clk";
  c->name = name;
  w.Build();
  a->viaa[0]->p_grid = w.Cell(1, 0, 1);
  b->viaa[0]->p_grid = w.Cell(0, 0, 1);
  fptest::Captured([&] { CalNetLength(w.d.design->p_inet, false); });
  const auto before = fptest::CellState(w);
  fptest::WriteFile("netwl.inf", "an earlier run's report\n");
  EXPECT_EQ(OutputNetLengthInfo(w.d.design->p_inet), 1);
  EXPECT_EQ(fptest::CellState(w), before);
  const std::string golden = fptest::ReadFile(std::string(FP_SOURCE_DIR) + "/tests/via/variants/golden/netwl.inf");
  EXPECT_EQ(fptest::ReadFile("netwl.inf"), golden);
  EXPECT_EQ(OutputNetLengthInfo(w.d.design->p_inet), 2);
  EXPECT_EQ(fptest::ReadFile("netwl.inf"), golden + golden);
  c->name = nullptr;
}

}  // namespace
