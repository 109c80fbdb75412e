// Via assignment by min-cost max-flow: segment costs, the optimum against exhaustive search on
// tiny layers, the invariants of the TSV tables on larger ones, the printed report, the wire
// costs, congestion, the Poisson draw and the defect-cluster centres.
#include <gtest/gtest.h>

#include <climits>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/random.h"
#include "via/assign.h"
#include "via/demand.h"
#include "via/signalvia.h"
#include "via/vialist.h"
#include "via_fixture.h"

using fptest::GridWorld;
using fptest::ViaDesign;

namespace {

class AssignTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetRandomState();
    init_genrand(5);
  }
  fptest::ScratchDir dir;
  fptest::InDir in{dir.path()};
};

// Runs the assignment on the world; returns its standard output.
std::string Assign(GridWorld& w, int* placed) {
  testing::internal::CaptureStdout();
  *placed = SignalViaAssignment(w.layervia, w.la_sv_num.data(), w.la_cap.data(), w.tiers, w.grid, &w.dim,
                                w.d.design->p_inet);
  return testing::internal::GetCapturedStdout();
}

int Stat(const std::string& out, const char* pattern) {
  std::smatch m;
  if (!std::regex_search(out, m, std::regex(pattern))) return -1;
  return std::stoi(m[1]);
}

TEST(SegmentCost, RisingCostsWithTheCheapestLast) {
  const std::vector<std::vector<int>> want = {{2}, {16, 2}, {13, 19, 2}, {12, 16, 21, 2}};
  for (int s = 1; s <= 4; s++) {
    for (int k = 0; k < s; k++) EXPECT_EQ(SegmentCost(k, s), want[static_cast<size_t>(s - 1)][static_cast<size_t>(k)]);
  }
}

// The cost of the first m vias in a cell of s segments: the m cheapest segments.
int SegmentsFor(int m, int s) {
  static const std::vector<std::vector<int>> rising = {{2}, {2, 16}, {2, 13, 19}, {2, 12, 16, 21}};
  int sum = 0;
  for (int k = 0; k < m; k++) sum += rising[static_cast<size_t>(s - 1)][static_cast<size_t>(k)];
  return sum;
}

struct Pin {
  double x, y;
};
struct TinyNet {
  std::vector<Pin> low, high;  // pins on tier 0 (pads) and tier 1
};

int HalfPerimeterTrunc(const std::vector<Pin>& pins, Pin c) {
  double x0 = c.x, x1 = c.x, y0 = c.y, y1 = c.y;
  for (const Pin& p : pins) {
    x0 = std::min(x0, p.x);
    x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y);
    y1 = std::max(y1, p.y);
  }
  return static_cast<int>((x1 - x0) + (y1 - y0));
}

int WireCost(const TinyNet& n, int x, int y) {
  Pin c{10.0 * x + 5, 10.0 * y + 5};
  return HalfPerimeterTrunc(n.low, c) + HalfPerimeterTrunc(n.high, c);
}

// Exhaustive optimum: every via in one of its candidate cells or nowhere; the most vias
// placed, then the least wire plus segment cost.
void BestAssignment(const std::vector<TinyNet>& nets, const std::vector<std::vector<std::pair<int, int>>>& cands,
                    const std::map<std::pair<int, int>, int>& segs, int* best_placed, int* best_cost) {
  const size_t V = nets.size();
  std::vector<int> choice(V, -1);
  *best_placed = -1;
  *best_cost = 0;
  std::function<void(size_t)> rec = [&](size_t i) {
    if (i == V) {
      std::map<std::pair<int, int>, int> use;
      int placed = 0, cost = 0;
      for (size_t k = 0; k < V; k++) {
        if (choice[k] < 0) continue;
        auto cell = cands[k][static_cast<size_t>(choice[k])];
        if (++use[cell] > segs.at(cell)) return;
        placed++;
        cost += WireCost(nets[k], cell.first, cell.second);
      }
      for (auto& u : use) cost += SegmentsFor(u.second, segs.at(u.first));
      if (placed > *best_placed || (placed == *best_placed && cost < *best_cost)) {
        *best_placed = placed;
        *best_cost = cost;
      }
      return;
    }
    for (int c = -1; c < static_cast<int>(cands[i].size()); c++) {
      choice[i] = c;
      rec(i + 1);
    }
  };
  rec(0);
}

// Tiny layers on a 2 x 2 grid: a via keeps its box region when its expected capacity clears the
// threshold, and otherwise reaches every cell with the first ring. On a 3 x 3 grid the nets span
// the chip, so every cell is a candidate.
TEST_F(AssignTest, TinyLayersReachTheExhaustiveOptimum) {
  std::mt19937 rng(29);
  int checked = 0;
  for (int trial = 0; trial < 300; trial++) {
    const bool big = trial % 3 == 2;
    const int g = big ? 3 : 2;
    std::vector<int> caps(static_cast<size_t>(g * g));
    for (int& c : caps) c = static_cast<int>(rng() % 6) - 1;  // -1..4
    const int V = 1 + static_cast<int>(rng() % (big ? 3 : 4));
    int positive = 0;
    for (int c : caps) positive += std::max(c, 0);
    if (positive < V) continue;
    GridWorld w(g, g, caps);
    std::vector<TinyNet> nets;
    auto u = [&] { return (rng() % (g * 1000)) / 100.0; };
    for (int k = 0; k < V; k++) {
      TinyNet n;
      if (big) {
        n.low = {{0.5, 0.5}};
        n.high = {{29.5, 29.5}, {u(), u()}};
      } else {
        n.low = {{u(), u()}};
        n.high = {{u(), u()}};
        if (rng() % 2) n.high.push_back({u(), u()});
      }
      std::vector<ViaDesign::PinAt> pins;
      for (Pin p : n.low) pins.push_back({0, p.x, p.y});
      for (Pin p : n.high) pins.push_back({2, p.x, p.y});
      w.d.AddNet(pins);
      nets.push_back(n);
    }
    w.Build();
    // Candidate cells of every via, by net order, from its box region and expected capacity.
    std::vector<std::vector<std::pair<int, int>>> cands(static_cast<size_t>(V));
    std::map<std::pair<int, int>, int> segs;
    for (int x = 0; x < g; x++)
      for (int y = 0; y < g; y++) {
        int c = caps[static_cast<size_t>(x * g + y)];
        if (c > 0) segs[{x, y}] = std::min(c, V);
      }
    for (int k = 0; k < V; k++) {
      SIGVIA* v = w.d.nets[static_cast<size_t>(k)]->viaa[0];
      int c1 = 0, c2 = g - 1, r1 = 0, r2 = g - 1;
      if (!(v->expected_pos - 1e-6 < 1.0)) {
        auto idx = [g](double t) { return std::min(g - 1, std::max(0, static_cast<int>(std::ceil(t / 10)) - 1)); };
        c1 = idx(v->lx), c2 = idx(v->rx), r1 = idx(v->ly), r2 = idx(v->ry);
      }
      for (int x = c1; x <= c2; x++)
        for (int y = r1; y <= r2; y++)
          if (segs.count({x, y})) cands[static_cast<size_t>(k)].push_back({x, y});
    }
    int want_placed, want_cost;
    BestAssignment(nets, cands, segs, &want_placed, &want_cost);

    int placed;
    std::string out = Assign(w, &placed);
    ASSERT_EQ(placed, want_placed) << "trial " << trial << "\n" << out;
    ASSERT_EQ(f_TSV_num[1], placed);
    int cost = 0;
    for (int k = 0; k < V; k++) {
      SIGVIA* v = w.d.nets[static_cast<size_t>(k)]->viaa[0];
      if (v->p_grid != nullptr) cost += WireCost(nets[static_cast<size_t>(k)], v->p_grid->px, v->p_grid->py);
    }
    for (auto& s : segs) {
      SIGGRID* c = w.Cell(s.first.first, s.first.second);
      ASSERT_LE(c->via_num, s.second);
      cost += SegmentsFor(c->via_num, s.second);
    }
    EXPECT_EQ(cost, want_cost) << "trial " << trial << "\n" << out;
    checked++;
  }
  EXPECT_GT(checked, 200);
}

// Larger layers: every table invariant and the printed counts.
TEST_F(AssignTest, TablesAndReportAgreeWithThePlacement) {
  std::mt19937 rng(41);
  for (int trial = 0; trial < 6; trial++) {
    const int gx = 8 + trial, gy = 6 + trial % 3;
    std::vector<int> caps(static_cast<size_t>(gx * gy));
    for (int& c : caps) c = static_cast<int>(rng() % 7) - 2;  // -2..4
    GridWorld w(gx, gy, caps);
    const int V = 10 + 8 * trial;
    auto ux = [&] { return (rng() % (gx * 1000)) / 100.0; };
    auto uy = [&] { return (rng() % (gy * 1000)) / 100.0; };
    for (int k = 0; k < V; k++) {
      double x = ux(), y = uy();
      w.Net(x, y, std::min(x + (rng() % 2000) / 100.0, 10.0 * gx), std::min(y + (rng() % 2000) / 100.0, 10.0 * gy));
    }
    w.Build();
    defect_pro = 0.05;
    Ngs = 2;
    int placed;
    std::string out = Assign(w, &placed);
    SCOPED_TRACE(out);
    ASSERT_EQ(placed, V);  // the capacities leave room everywhere in these layers
    EXPECT_EQ(f_TSV_num[1], V);
    ASSERT_EQ(f_TSV.size(), 2u);
    EXPECT_TRUE(f_TSV[0].empty());

    // Functional TSVs: every via placed once, in a cell with capacity, stepping diagonally.
    std::map<SIGGRID*, int> seen;
    double wire = 0;
    for (SIGVIA* v : f_TSV[1]) {
      SIGGRID* c = v->p_grid;
      ASSERT_NE(c, nullptr);
      EXPECT_GT(c->via_cap, 0);
      int k = seen[c]++;
      EXPECT_DOUBLE_EQ(v->x, c->x + 5.0 * k);
      EXPECT_DOUBLE_EQ(v->y, c->y + 5.0 * k);
      EXPECT_EQ(v->label[0] + v->label[1] + v->connect[0] + v->connect[1], 0);
      EXPECT_EQ(v->num_count, 0);
      wire += CalEdgeCostModified(v, c);
    }
    char cost_line[64];
    snprintf(cost_line, sizeof cost_line, "cost:%.2f\n", wire);
    EXPECT_NE(out.find(cost_line), std::string::npos);

    // Cells: via_num = TSVs placed there, at most min(cap, V); spares = cap - via_num.
    int spares = 0, cell_nodes = 0, segments = 0, cap_sum = 0;
    std::vector<int> nums;
    for (int x = 0; x < gx; x++)
      for (int y = 0; y < gy; y++) {
        SIGGRID* c = w.Cell(x, y);
        if (c->via_cap <= 0) {
          EXPECT_EQ(c->s_nxt, nullptr);
          continue;
        }
        cell_nodes++;
        cap_sum += c->via_cap;
        segments += std::min(c->via_cap, V);
        EXPECT_EQ(c->via_num, seen.count(c) ? seen[c] : 0);
        EXPECT_EQ(c->f_num, c->via_num);
        EXPECT_LE(c->via_num, std::min(c->via_cap, V));
        if (c->via_num > 0) nums.push_back(c->via_num);
        int last = 1 << 30, n = 0;
        for (STSVLIST* p = c->s_nxt; p != nullptr; p = p->s_nxt, n++) {
          EXPECT_LT(p->id, last);  // newest first
          last = p->id;
          const SIGSTSV* s = s_TSV[1][static_cast<size_t>(p->id)];
          EXPECT_EQ(s->id, p->id);
          EXPECT_DOUBLE_EQ(s->tsv_x, c->x + c->dx / 2);
          EXPECT_DOUBLE_EQ(s->tsv_y, c->y + c->dy / 2);
          EXPECT_DOUBLE_EQ(s->dx, c->dx);
          EXPECT_DOUBLE_EQ(s->pro, 0.05);
        }
        EXPECT_EQ(n, c->via_cap - c->via_num);
        spares += n;
      }
    EXPECT_EQ(s_TSV_num[1], spares);
    EXPECT_EQ(static_cast<int>(s_TSV[1].size()), spares);
    EXPECT_EQ(Stat(out, "layer_cap:(\\d+)"), cap_sum);
    EXPECT_EQ(Stat(out, "Total:(\\d+)"), V);

    // Congestion: the mean of the ceil(10%) fullest cells.
    std::sort(nums.rbegin(), nums.rend());
    size_t top = std::min(nums.size(), static_cast<size_t>(std::ceil(0.1 * cell_nodes)));
    double cong = 0;
    for (size_t i = 0; i < top; i++) cong += nums[i];
    snprintf(cost_line, sizeof cost_line, "Via Congestion Cost:%.2f\n", top ? cong / top : 0.0);
    EXPECT_NE(out.find(cost_line), std::string::npos);

    // Ranges: replaying the demand and the widening in list order gives each via's range; the
    // via's cell lies in it, and the edges are one per via, two per segment, one per candidate.
    SetExpectedValueForGridVia(w.multi, w.grid, &w.dim, 2);
    int candidates = 0;
    for (SIGVIA* v = w.layervia[1]; v != nullptr; v = v->p_nxt) {
      int c1, c2, r1, r2;
      CandidatePositionRange(v, w.grid, &c1, &c2, &r1, &r2, &w.dim, 1.0);
      EXPECT_GE(v->p_grid->px, c1);
      EXPECT_LE(v->p_grid->px, c2);
      EXPECT_GE(v->p_grid->py, r1);
      EXPECT_LE(v->p_grid->py, r2);
      for (int x = c1; x <= c2; x++)
        for (int y = r1; y <= r2; y++) candidates += w.Cell(x, y)->via_cap > 0;
    }
    EXPECT_EQ(Stat(out, "The number of nodes:(\\d+)"), 2 + cell_nodes + segments + V);
    EXPECT_EQ(Stat(out, "The number of edges:(\\d+)"), V + 2 * segments + candidates);
  }
}

TEST_F(AssignTest, ReportOfASmallLayer) {
  // 2 x 1 grid, capacities 2 and 1; three vias: two want the left cell, one the right.
  GridWorld w(2, 1, {2, 1});
  w.Net(1, 1, 9, 9);
  w.Net(2, 2, 8, 8);
  w.Net(11, 1, 19, 9);
  w.Build();
  defect_pro = 0;
  Ngs = 1;
  int placed;
  std::string out = Assign(w, &placed);
  // Every via reaches both cells. Best: nets 1 and 2 in the left cell (wire 16 and 12, segments
  // 2 and 16), net 3 in the right one (wire 16, segment 2).
  out = std::regex_replace(out, std::regex("Time:[0-9.]+"), "Time:T");
  EXPECT_EQ(out,
            "Begin min-cost max-flow based assignment ...\n"
            "[LAYER_1] [Via inserted: 3 (Total:3, layer_cap:3) cost:44.00\n"
            "Via Congestion Cost:2.00\n"
            "Mincost-Maxflow Model:\n"
            "The number of nodes:10\n"
            "The number of edges:15.]\n"
            "[TOTAL][Time:T\n"
            "Ftsv Num:3\n");
  EXPECT_EQ(placed, 3);
  EXPECT_EQ(s_TSV_num[1], 0);
  EXPECT_EQ(cluster_center_num[1], 0);
  EXPECT_TRUE(faultFtsv[1].empty());
  EXPECT_TRUE(ub_change);
  // lm_upper_bound became the length with vias at the cell centres.
  EXPECT_NEAR(lm_upper_bound, 16 + 12 + 16, 1e-9);
}

TEST_F(AssignTest, ViasLeftWithoutACellAreReported) {
  // Cells of capacity 3, 3 and 0. Two boxes cover the middle cell, two only the right one; the
  // widening of those two counts the middle cell twice per step (one row) and stops before the
  // left cell, so all four vias have the middle cell, which holds three, as their only candidate.
  GridWorld w(3, 1, {3, 3, 0});
  w.Net(17.5, 8.5, 22, 10);
  w.Net(21.5, 4.5, 21, 10);
  w.Net(26.5, 8.5, 30, 9);
  w.Net(18.5, 4.5, 18, 8);
  w.Build();
  int placed;
  std::string out = Assign(w, &placed);
  EXPECT_EQ(placed, 3);
  EXPECT_EQ(f_TSV_num[1], 3);
  EXPECT_NE(out.find("[LAYER_1] [Via inserted: 3 (Total:4, layer_cap:6)"), std::string::npos);
  EXPECT_NE(out.find("The number of edges:20.]\nWarning: 1 of 4 vias on layer 1 have no cell\n[TOTAL]"),
            std::string::npos);
  // The wire length leaves it out, naming it once per sub-net.
  EXPECT_NE(out.find("Some via has no position!\nSome via has no position!\nFtsv Num:3\n"), std::string::npos);
  int unplaced = 0;
  for (NET* n : w.d.nets) unplaced += n->viaa[0]->p_grid == nullptr;
  EXPECT_EQ(unplaced, 1);
  for (SIGVIA* v : f_TSV[1]) EXPECT_NE(v->p_grid, nullptr);
}

TEST_F(AssignTest, TooLittleCapacityEndsTheRun) {
  GridWorld w(2, 1, {1, 0});
  w.Net(1, 1, 9, 9);
  w.Net(2, 2, 8, 8);
  w.Build();
  EXPECT_EXIT_STDOUT(
      SignalViaAssignment(w.layervia, w.la_sv_num.data(), w.la_cap.data(), 2, w.grid, &w.dim, w.d.design->p_inet), 1,
      "Warning: The inter-layer via resource on layer 1 is not enough!");
}

TEST_F(AssignTest, LayersWithoutViasGetNoNetworkAndNoDraw) {
  // Three tiers; only tier boundary 1 has vias (pads to tier 1).
  GridWorld w(3, 3, std::vector<int>(9, 2), 3);
  w.Net(1, 1, 25, 25);
  w.Net(5, 5, 12, 28);
  w.Build();
  defect_pro = 0;
  const unsigned long long before = genrand_draw_count();
  int placed;
  std::string out = Assign(w, &placed);
  EXPECT_EQ(genrand_draw_count() - before, 1u);  // one Poisson draw, layer 1 only
  EXPECT_EQ(placed, 2);
  EXPECT_EQ(out.find("[LAYER_2]"), std::string::npos);
  ASSERT_EQ(f_TSV.size(), 3u);
  EXPECT_TRUE(f_TSV[2].empty());
  EXPECT_TRUE(s_TSV[2].empty());
  EXPECT_EQ(s_TSV_num[2], 0);
  EXPECT_EQ(cluster_center_num[2], 0);
  EXPECT_EQ(w.Cell(0, 0, 2)->s_nxt, nullptr);
}

TEST_F(AssignTest, CentresAreDistinctFunctionalTsvs) {
  for (double p : {0.0, 0.2, 1.0}) {
    SCOPED_TRACE(p);
    GridWorld w(4, 4, std::vector<int>(16, 4));
    std::mt19937 rng(3);
    for (int k = 0; k < 30; k++) w.Net((rng() % 4000) / 100.0, (rng() % 4000) / 100.0, 20, 20);
    w.Build();
    defect_pro = p;
    const unsigned long long before = genrand_draw_count();
    int placed;
    Assign(w, &placed);
    ASSERT_EQ(placed, 30);
    const int count = cluster_center_num[1];
    EXPECT_LE(count, 30);
    if (p == 0.0) {
      EXPECT_EQ(count, 0);
    }
    if (p == 1.0) {
      EXPECT_GE(count, 20);  // mean 30, capped at the 30 TSVs
    }
    ASSERT_EQ(static_cast<int>(faultFtsv[1].size()), count);
    int centres = 0;
    for (SIGVIA* v : f_TSV[1]) {
      centres += v->center;
      EXPECT_DOUBLE_EQ(v->pro, v->center ? 3 * p : p);
    }
    EXPECT_EQ(centres, count);
    for (int r = 0; r < count; r++) {
      const FaultFTSV& c = faultFtsv[1][static_cast<size_t>(r)];
      EXPECT_EQ(c.id, r);
      bool at_centre = false;
      for (SIGVIA* v : f_TSV[1]) at_centre |= v->center && v->x == c.x && v->y == c.y;
      EXPECT_TRUE(at_centre);
    }
    // One Poisson draw and at least one draw per centre.
    EXPECT_GE(genrand_draw_count() - before, 1u + static_cast<unsigned>(count));
    if (p == 0.0) {
      EXPECT_EQ(genrand_draw_count() - before, 1u);
    }
  }
}

TEST(EdgeCost, ThreeTierNetWithAPlacedLowerVia) {
  ViaDesign d(100, 100);
  d.AddBlock(0, 0, 1, 1, 0);
  d.AddBlock(0, 0, 1, 1, 1);
  d.AddBlock(0, 0, 1, 1, 2);
  NET* n = d.AddNet({{0, 10, 80}, {3, 90, 30}, {3, 70, 40}});  // tiers 0 and 2
  int la_sv_num[3];
  NETLIST* multi = nullptr;
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  SIGVIA** layervia = ConstructViaListForLayers(d.design->p_inet, 3, la_sv_num, multi);
  SIGGRID low{}, up{};
  low.x = 20, low.y = 20, low.dx = 10, low.dy = 10;  // centre (25, 25)
  up.x = 50, up.y = 60, up.dx = 10, up.dy = 10;      // centre (55, 65)
  SIGVIA* v1 = n->viaa[0];
  SIGVIA* v2 = n->viaa[1];
  // The lower via: only the bottom sub-net (the pad) with the centre.
  EXPECT_EQ(CalEdgeCostModified(v1, &low), (25 - 10) + (80 - 25));
  // The upper via before the lower one is placed: the pinless middle sub-net is a point.
  EXPECT_EQ(CalEdgeCostModified(v2, &up), 0 + (90 - 55) + (65 - 30));
  v1->p_grid = &low;
  EXPECT_EQ(CalEdgeCostModified(v2, &up), (55 - 25) + (65 - 25) + (90 - 55) + (65 - 30));
  // Truncation of each half-perimeter.
  up.dx = 10.8;  // centre x 55.4
  EXPECT_EQ(CalEdgeCostModified(v2, &up), 30 + 40 + 34 + 35);
  EXPECT_DOUBLE_EQ(EdgeCost(n, &up, &low, 1), 30.4 + 40 + 34.6 + 35);
  EXPECT_DOUBLE_EQ(EdgeCost(n, &up, nullptr, 1), 0 + 34.6 + 35);
  // A cell far beyond the range of int: each half-perimeter and the sum are held at its end.
  up.x = 4e9;
  EXPECT_EQ(CalEdgeCostModified(v2, &up), INT_MAX);
  up.x = 2e9;  // each term fits, their sum does not
  EXPECT_EQ(CalEdgeCostModified(v2, &up), INT_MAX);
  testing::internal::CaptureStdout();
  EXPECT_EQ(CalEdgeCostModified(v2, nullptr), 0);
  EXPECT_EQ(EdgeCost(n, nullptr, &low, 1), 0.0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Null Pointer\nWarning: Null Pointer\n");
  FreeSubNet(multi);
  FreeViaList(layervia, 3);
  free(layervia);
}

TEST(ViaCongestion, MeanOfTheFullestTenthOfTheCells) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());  // the via lists append their records here
  GridWorld w(10, 1, std::vector<int>(10, 4));
  w.Build();
  const int nums[10] = {0, 4, 0, 1, 0, 3, 0, 0, 0, 0};
  for (int x = 0; x < 10; x++) w.Cell(x, 0)->via_num = nums[x];
  EXPECT_DOUBLE_EQ(CalViaCongCost(w.grid, &w.dim, 1, 10), 4.0);
  EXPECT_DOUBLE_EQ(CalViaCongCost(w.grid, &w.dim, 1, 20), (4 + 3) / 2.0);
  EXPECT_DOUBLE_EQ(CalViaCongCost(w.grid, &w.dim, 1, 100), (4 + 3 + 1) / 3.0);  // cut to the three cells
  for (int x = 0; x < 10; x++) w.Cell(x, 0)->via_num = 0;
  EXPECT_EQ(CalViaCongCost(w.grid, &w.dim, 1, 10), 0.0);  // no via anywhere: 0, not 0/0
  EXPECT_EQ(cmp(1, 2), 1);
  EXPECT_EQ(cmp(2, 2), 0);
  EXPECT_EQ(cmp(3, 2), -1);
}

TEST(Possion, MeanOfManyDrawsAndEdgeCases) {
  ResetRandomState();
  init_genrand(9);
  const struct {
    int capacity;
    double p;
  } cases[] = {{50, 0.1}, {1000, 0.002}, {40, 0.5}, {3, 1.0}};
  for (const auto& c : cases) {
    const int draws = 20000;
    double sum = 0, zeros = 0;
    for (int i = 0; i < draws; i++) {
      int k = possion(c.capacity, c.p);
      sum += k;
      zeros += k == 0;
    }
    const double lambda = c.capacity * c.p;
    EXPECT_NEAR(sum / draws, lambda, 5 * std::sqrt(lambda / draws)) << c.capacity << " x " << c.p;
    EXPECT_NEAR(zeros / draws, std::exp(-lambda), 5 * std::sqrt(std::exp(-lambda) / draws) + 1e-3);
  }
  // p = 0: one draw, no count.
  unsigned long long before = genrand_draw_count();
  EXPECT_EQ(possion(4000, 0.0), 0);
  EXPECT_EQ(possion(0, 0.5), 0);
  EXPECT_EQ(genrand_draw_count() - before, 2u);
  // Means whose e^-mean underflows still end, near the mean.
  for (int capacity : {800, 5000, 100000}) {
    int k = possion(capacity, 1.0);
    EXPECT_NEAR(k, capacity, 6 * std::sqrt(capacity)) << capacity;
  }
}

}  // namespace
