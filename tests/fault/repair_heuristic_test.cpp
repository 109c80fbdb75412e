// Heuristic repair solver: costs, hand-made graphs, the rip-up loop's draws, invariants of the
// written paths on random graphs against the exact solver, and the records.
#include <gtest/gtest.h>

#include <map>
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

}  // namespace
