// Heuristic repair solver: costs, hand-made graphs, the rip-up loop's draws, invariants of the
// written paths on random graphs against the exact solver, and the records.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "core/random.h"
#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/repair_ilp.h"
#include "platform/graph/graph.h"
#include "repair_fixture.h"

using faulttest::Graph;
using faulttest::RunDir;
using faulttest::CheckHeuristicPaths;
using faulttest::LastHeuristicPaths;

namespace {

TEST(RepairHeuristic, ShiftCostSaturates) {
  const long long limit = MIN_COST_FLOW_COST_LIMIT(45);
  EXPECT_EQ(RepairShiftCost(10, 0, limit), 1);
  EXPECT_EQ(RepairShiftCost(10, 1, limit), 10);
  EXPECT_EQ(RepairShiftCost(10, 2, limit), 100);
  EXPECT_EQ(RepairShiftCost(5, 3, limit), 125);
  EXPECT_EQ(RepairShiftCost(10, 9, limit), 1000000000);
  EXPECT_EQ(RepairShiftCost(10, 16, limit), 10000000000000000LL);  // below the limit of 45 nodes
  EXPECT_EQ(RepairShiftCost(10, 17, limit), limit);
  EXPECT_EQ(RepairShiftCost(10, 400, limit), limit);
}

struct Expect {
  const char* name;
  Graph g;
  int degree;
  int use_stsv;
  RepairPaths paths;  // empty: not checked
};

TEST(RepairHeuristic, HandMadeGraphs) {
  const Expect cases[] = {
      {"chain: FTSV 1 shifts through FTSV 0", faulttest::ChainGraph(), 1, 1, {{{2, 3, 0}}, {{2, 3, 0, 4, 1}}}},
      {"star into one spare", faulttest::StarGraph(), 3, 1, {{{3, 4, 0}}, {{3, 5, 1}}, {{3, 6, 2}}}},
      {"one FTSV, two spares", faulttest::DirectGraph(), 1, 2, {{{1, 3, 0}, {2, 4, 0}}}},
      {"spare 1 unreachable", Graph{2, 2, {{0, 2}, {1, 2}}}, 2, 1, {{{2, 4, 0}, {}}, {{2, 5, 1}, {}}}},
      {"no shift edges", Graph{2, 1, {}}, 0, 0, {{{}}, {{}}}},
      {"self edge only carries a circulation", Graph{1, 1, {{0, 0}, {0, 1}}}, 1, 1, {{{1, 3, 0}}}},
  };
  for (const Expect& c : cases) {
    ResetRunState();
    RunDir run;
    run.Put(c.g);
    testing::internal::CaptureStdout();
    EXPECT_EQ(solve_heuristic_e2(), c.degree) << c.name;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.name;
    EXPECT_TRUE(RepairDataRecordHeld()) << c.name;
    ASSERT_EQ(HeuristicUseStsv.size(), static_cast<std::size_t>(c.g.group) + 1) << c.name;
    EXPECT_EQ(HeuristicUseStsv[c.g.group], c.use_stsv) << c.name;
    for (int g = 0; g < c.g.group; ++g) EXPECT_EQ(HeuristicUseStsv[g], 0);
    EXPECT_EQ(LastHeuristicPaths(run.Read("data/Heu_Flow.txt"), c.g.F, c.g.S), c.paths) << c.name;
    EXPECT_TRUE(graphMatrix.empty());
    EXPECT_TRUE(splitgraphMatrix.empty());
  }
}

// Without shift edges every routing has flow 0; the loop still makes eleven iterations, one
// draw each. With one FTSV every iteration re-routes it alike: again exactly eleven.
TEST(RepairHeuristic, ElevenDrawsWithoutImprovement) {
  for (const Graph& g : {Graph{2, 1, {}}, faulttest::DirectGraph(), Graph{3, 2, {}}}) {
    ResetRunState();
    init_genrand(99);
    RunDir run;
    run.Put(g);
    const unsigned long long before = genrand_draw_count();
    solve_heuristic_e2();
    EXPECT_EQ(genrand_draw_count() - before, 11u) << faulttest::GraphText(g);
  }
}

TEST(RepairHeuristic, StarOfTwentyReachesTheCostLimitWithoutOverflow) {
  Graph g{20, 1, {}};
  for (int i = 0; i < 20; ++i) g.edges.push_back({i, 20});
  ResetRunState();
  RunDir run;
  run.Put(g);
  EXPECT_EQ(solve_heuristic_e2(), 20);
}

TEST(RepairHeuristic, MissingFileWritesNothing) {
  ResetRunState();
  RunDir run;
  HeuristicUseStsv.assign(3, 5);
  graphnum = 42;
  HoldRepairDataRecord("data/Heu_data.txt", "stale");
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_heuristic_e2(), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot open the repair graph file data/G_2/G_42.txt\n");
  EXPECT_EQ(HeuristicUseStsv, std::vector<int>(3, 5));
  EXPECT_FALSE(RepairDataRecordHeld());
  EXPECT_FALSE(run.Exists("data/Heu_data.txt"));
  EXPECT_FALSE(run.Exists("data/Heu_Flow.txt"));
}

TEST(RepairHeuristic, SameSeedSameRecords) {
  unsigned state = 77;
  const Graph g = faulttest::RandomGraph(state, 6, 2, 45);
  std::string runs[2][2];
  for (auto& r : runs) {
    ResetRunState();
    init_genrand(12345);
    RunDir run;
    run.Put(g);
    solve_heuristic_e2();
    r[0] = HeldRepairDataRecord();
    r[1] = run.Read("data/Heu_Flow.txt");
  }
  EXPECT_EQ(runs[0][0], runs[1][0]);
  EXPECT_EQ(runs[0][1], runs[1][1]);
}

// Random small graphs: the written paths are node-disjoint chains, their in-degree is the
// written Degree, every FTSV reaches every spare whenever it can, and then the Degree is never
// below the exact optimum.
TEST(RepairHeuristic, RandomGraphsAgainstTheExactSolver) {
  unsigned state = 4242;
  int compared = 0;
  for (int n = 0; n < 60; ++n) {
    const int F = 1 + n % 4, S = 1 + (n / 4) % 2;
    const Graph g = faulttest::RandomGraph(state, F, S, 40 + (n * 13) % 50);
    ResetRunState();
    init_genrand(1000 + n);
    RunDir run;
    run.Put(g);
    const int degree = solve_heuristic_e2();
    ASSERT_TRUE(run.Reload());
    const RepairPaths paths = LastHeuristicPaths(run.Read("data/Heu_Flow.txt"), F, S);
    EXPECT_EQ(CheckHeuristicPaths(F, S, paths), degree) << faulttest::GraphText(g);
    EXPECT_EQ(RepairUsedSpares(paths, S), HeuristicUseStsv[0]);
    const int exact = faulttest::ExhaustiveDegree(g);
    if (exact < 0) continue;
    EXPECT_EQ(faulttest::ReachedPaths(paths), F * S) << faulttest::GraphText(g);
    testing::internal::CaptureStdout();
    EXPECT_EQ(solve_ILP_e2(), exact);
    testing::internal::GetCapturedStdout();
    EXPECT_GE(degree, exact) << faulttest::GraphText(g);
    ++compared;
  }
  EXPECT_GT(compared, 15);
}

// The heuristic is not always within one of the optimum: on this graph of six FTSVs and one
// spare every FTSV can shift along a chain into the spare (optimum 1, found by the exhaustive
// oracle and the exact solver, which does not depend on the seed), while the heuristic ends at
// Degree 3 whatever the seed.
TEST(RepairHeuristic, TwoAboveTheOptimumOnSixFtsvs) {
  const Graph g{6, 1, {{0, 1}, {0, 4}, {1, 5}, {2, 0}, {2, 1}, {2, 3}, {2, 5}, {2, 6}, {3, 6}, {4, 1}, {4, 2},
                       {4, 5}, {5, 4}, {5, 6}}};
  EXPECT_EQ(faulttest::ExhaustiveDegree(g), 1);
  for (unsigned long seed : {1ul, 2ul, 7ul, 12345ul}) {
    ResetRunState();
    init_genrand(seed);
    RunDir run;
    run.Put(g);
    EXPECT_EQ(solve_heuristic_e2(), 3) << seed;
  }
  ResetRunState();
  RunDir run;
  run.Put(g);
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_ILP_e2(), 1);
  testing::internal::GetCapturedStdout();
}

// With cost base 1 a new edge costs the same whatever the degree, so a re-routing can end worse
// than an earlier iteration: the result keeps the best iteration's paths, whose in-degree is the
// result's Degree.
TEST(RepairHeuristic, BestPathsAreKeptWhenALaterIterationIsWorse) {
  unsigned state = 5;
  int later_worse = 0;
  for (int n = 0; n < 60; ++n) {
    const int F = 2 + n % 7, S = 1 + (n / 7) % 3;
    const Graph g = faulttest::RandomGraph(state, F, S, 30 + (n * 13) % 60);
    ResetRunState();
    init_genrand(n);
    RunDir run;
    ASSERT_TRUE(run.Load(g));
    RepairRouter router(F, S, edgeData, RepairRouteRule{S, 1});
    std::vector<int> order;
    for (int i = 0; i < F; ++i) order.push_back(i);
    const RepairHeuristicResult r = RunRepairHeuristic(router, order);
    if (router.MaxDegree() > r.degree) ++later_worse;
    EXPECT_EQ(CheckHeuristicPaths(F, S, r.paths), r.degree) << faulttest::GraphText(g);
    EXPECT_GE(r.iterations, 11);
  }
  EXPECT_GT(later_worse, 0);
}

// The routing core on its own: ripping up an FTSV keeps exactly the other FTSVs' marks and
// degrees.
TEST(RepairHeuristic, RouterRipUpRestoresTheOthers) {
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(faulttest::ChainGraph()));
  RepairRouter router(2, 1, edgeData, RepairRouteRule{1, 10});
  router.Route(0);
  router.Route(1);
  EXPECT_EQ(router.MaxDegree(), 1);
  router.RipUp(0);  // FTSV 1's path 2, 3, 0, 4, 1 stays marked
  EXPECT_TRUE(router.paths()[0][0].empty());
  for (int e : {0, 1, 2, 3, 4}) EXPECT_EQ(edgeData[e].haveflow, 1) << e;
  EXPECT_EQ(edgeData[5].haveflow, 0);
  EXPECT_EQ(router.MaxDegree(), 1);
  router.Route(0);  // on the marked edges: cost 0, the same path
  EXPECT_EQ(router.paths()[0][0], (std::vector<int>{2, 3, 0}));
  router.RipUp(1);  // only FTSV 0's path is marked now
  for (int e : {0, 2, 3}) EXPECT_EQ(edgeData[e].haveflow, 1) << e;
  for (int e : {1, 4, 5}) EXPECT_EQ(edgeData[e].haveflow, 0) << e;
  EXPECT_EQ(router.MaxDegree(), 1);
  FreeRepairGraphMatrices();
}

// The progress line: with no wait it comes after the first routing, once; during the rip-ups
// it gives the best Degree so far. Without a wait the quick solves print nothing (HandMadeGraphs).
TEST(RepairHeuristic, ProgressLineOnceAfterTheWait) {
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(faulttest::StarGraph()));
  RepairGraphHeader h = run.header();
  std::vector<int> order{0, 1, 2};
  struct Case {
    double after;
    int routed_before;  // routings made before the report may print
    std::string line;
  };
  const std::string head = "Heuristic: still solving group 7 (FtsvNum 3, StvsNum 1, EdgeNum 3) after 0 s: ";
  for (const Case& c : {Case{0.0, 0, head + "FTSV 1 of 3 routed\n"},
                        Case{0.0, 3, head + "Degree 3 so far after 1 rip-ups\n"}, Case{3600.0, 0, ""}}) {
    RepairRouter router(3, 1, edgeData, RepairRouteRule{1, 10});
    RepairHeuristicReporter report(h, c.after);
    int calls = 0;
    testing::internal::CaptureStdout();
    const RepairHeuristicResult r = RunRepairHeuristic(router, order, [&](const RepairHeuristicProgress& p) {
      if (++calls > c.routed_before) report(p);
    });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.line);
    EXPECT_EQ(calls, 3 + r.iterations);
  }
  FreeRepairGraphMatrices();
}

// The router as a routing was first written: a new graph per routing (the sink, then one node
// per split-graph node; the split graph's edges in id order, then every spare's out-node to the
// sink), costs and capacities filled in, MIN_COST_MAX_FLOW run on it and the flow walked back
// along every node's first in-edge with flow. The kept router must give the same paths, marks
// and degrees after every routing and every rip-up.
class FreshRouter {
 public:
  FreshRouter(int F, int S, const std::vector<tagEDGEVEK>& edges, RepairRouteRule rule)
      : F_(F), S_(S), edges_(edges), rule_(rule), degree_(static_cast<std::size_t>(F + S), 0),
        paths_(static_cast<std::size_t>(F), std::vector<std::vector<int>>(static_cast<std::size_t>(S))) {
    for (tagEDGEVEK& e : edges_) e.haveflow = 0;
  }
  void Route(int i) {
    const int nodenum = 2 * F_ + 2 * S_;
    GRAPH<int, int> G;
    const node sink = G.new_node(-1);
    std::vector<node> nodes;
    for (int v = 0; v < nodenum; ++v) nodes.push_back(G.new_node(v));
    std::vector<edge> arcs;
    for (const tagEDGEVEK& e : edges_)
      arcs.push_back(G.new_edge(nodes[static_cast<std::size_t>(e.source)], nodes[static_cast<std::size_t>(e.end)]));
    for (int k = 0; k < S_; ++k) G.new_edge(nodes[static_cast<std::size_t>(2 * F_ + S_ + k)], sink);
    edge_array<int> cap(G, 1), flow(G, 0);
    edge_array<long long> cost(G, 0);
    const long long limit = MIN_COST_FLOW_COST_LIMIT(G.number_of_nodes());
    for (std::size_t n = 0; n < edges_.size(); ++n) {
      const tagEDGEVEK& d = edges_[n];
      cost[arcs[n]] = d.haveflow ? 0
                      : d.end < F_ + S_ ? RepairShiftCost(rule_.cost_base, degree_[static_cast<std::size_t>(d.end)], limit)
                                        : 1;
      if (d.source == i && d.end == F_ + S_ + i) cap[arcs[n]] = rule_.split_capacity;
    }
    MIN_COST_MAX_FLOW(G, nodes[static_cast<std::size_t>(i)], sink, cap, cost, flow);
    for (int k = 0; k < S_; ++k) {
      std::vector<int> path;
      int v = 2 * F_ + S_ + k;
      while (v != i && static_cast<int>(path.size()) < nodenum) {
        int in = -1;
        for (std::size_t n = 0; n < edges_.size() && in < 0; ++n)
          if (edges_[n].end == v && flow[arcs[n]] > 0) in = static_cast<int>(n);
        if (in < 0) break;
        path.push_back(in);
        v = edges_[static_cast<std::size_t>(in)].source;
      }
      if (v != i) continue;
      for (int id : path) Use(id);
      paths_[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = path;
    }
  }
  void RipUp(int i) {
    for (tagEDGEVEK& e : edges_) e.haveflow = 0;
    std::fill(degree_.begin(), degree_.end(), 0);
    for (std::vector<int>& p : paths_[static_cast<std::size_t>(i)]) p.clear();
    for (int p = 0; p < F_; ++p)
      for (const std::vector<int>& path : paths_[static_cast<std::size_t>(p)])
        for (int e : path) Use(e);
  }
  int MaxDegree() const { return *std::max_element(degree_.begin(), degree_.end()); }
  const RepairPaths& paths() const { return paths_; }
  std::vector<int> Marks() const {
    std::vector<int> m;
    for (const tagEDGEVEK& e : edges_) m.push_back(e.haveflow);
    return m;
  }

 private:
  void Use(int e) {
    tagEDGEVEK& d = edges_[static_cast<std::size_t>(e)];
    if (d.haveflow) return;
    if (d.end < F_ + S_) ++degree_[static_cast<std::size_t>(d.end)];
    d.haveflow = 1;
  }
  int F_, S_;
  std::vector<tagEDGEVEK> edges_;
  RepairRouteRule rule_;
  std::vector<int> degree_;
  RepairPaths paths_;
};

// Random graphs of 1..30 FTSVs and 0..5 spares at densities 3..100 %, with the solver's rule
// and the variants' rules (split capacity 1, 2 or S; cost base 10, 5 or 1): the initial
// routing in ascending order, then thirty random rip-ups, compared after every step.
TEST(RepairHeuristic, KeptRouterEqualsAFreshGraphPerRouting) {
  unsigned state = 31337;
  std::mt19937 rng(99);
  int routed = 0;
  for (int n = 0; n < 90; ++n) {
    const int F = 1 + static_cast<int>(rng() % 30), S = static_cast<int>(rng() % 6);
    const Graph g = faulttest::RandomGraph(state, F, S, 3 + static_cast<int>(rng() % 98));
    const RepairRouteRule rule{n % 3 == 0 ? S : 1 + n % 2, n % 4 == 0 ? 1 : n % 4 == 1 ? 5 : 10};
    ResetRunState();
    RunDir run;
    ASSERT_TRUE(run.Load(g));
    FreshRouter fresh(F, S, edgeData, rule);
    RepairRouter kept(F, S, edgeData, rule);
    auto same = [&](const char* step, int i) {
      std::vector<int> marks;
      for (const tagEDGEVEK& e : edgeData) marks.push_back(e.haveflow);
      ASSERT_EQ(kept.paths(), fresh.paths()) << step << " " << i << "\n" << faulttest::GraphText(g);
      ASSERT_EQ(marks, fresh.Marks()) << step << " " << i;
      ASSERT_EQ(kept.MaxDegree(), fresh.MaxDegree()) << step << " " << i;
    };
    for (int i = 0; i < F; ++i) {
      kept.Route(i);
      fresh.Route(i);
      same("route", i);
    }
    for (int r = 0; r < 30; ++r) {
      const int i = static_cast<int>(rng() % static_cast<unsigned>(F));
      kept.RipUp(i);
      fresh.RipUp(i);
      same("rip-up", i);
      kept.Route(i);
      fresh.Route(i);
      same("re-route", i);
    }
    routed += faulttest::ReachedPaths(kept.paths()) > 0;
    FreeRepairGraphMatrices();
  }
  EXPECT_GT(routed, 60);
}

}  // namespace
