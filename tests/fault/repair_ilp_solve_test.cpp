// How the exact repair solver reaches the optimum: the compact model, the lower bound from the
// graph, the paths translated into the model's columns, GLPK started from a solution and
// stopped at a proven bound, heuristic paths that need no GLPK, a solve cut short by its limit,
// an exception from the progress call, the size guard, a graph without spares and the progress
// line.
#include <fcntl.h>
#include <malloc.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "allocation_failure.h"
#include "fault/mip.h"
#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_ilp.h"
#include "repair_fixture.h"

using faulttest::Graph;
using faulttest::RunDir;

namespace {

// Random graphs of up to four functional and three spare TSVs (all densities, self edges
// included): the compact model's own optimum (plain GLPK, no start, no bound), the exact solver
// and the lower bound against the exhaustive oracle; the solver's columns satisfy every row of
// the model and decode into paths of the Degree found.
TEST(RepairIlpSolve, CompactModelSolverAndBoundAgainstTheOracle) {
  unsigned state = 77;
  int feasible = 0, infeasible = 0, above_bound = 0;
  for (int n = 0; n < 96; ++n) {
    const int F = 1 + n % 4, S = 1 + (n / 4) % 3;
    const Graph g = faulttest::RandomGraph(state, F, S, F * S >= 8 ? 30 + (n * 13) % 41 : 30 + (n * 13) % 71);
    const int want = faulttest::ExhaustiveDegree(g);
    ResetRunState();
    RunDir run;
    ASSERT_TRUE(run.Load(g));
    const std::string text = faulttest::GraphText(g);

    const CompactRepairModel compact = BuildCompactRepairModel(F, S, edgeData);
    const MipSolution c = SolveMip(compact.model, MipControl());
    const MipSolution sol = SolveRepairIlp(F, S, edgeData, kRepairIlpTimeLimitMs);
    if (want < 0) {
      ++infeasible;
      EXPECT_EQ(c.outcome, kMipNoSolution) << text;
      EXPECT_EQ(sol.outcome, kMipNoSolution) << text;
      EXPECT_TRUE(sol.value.empty()) << text;
      FreeRepairGraphMatrices();
      continue;
    }
    ++feasible;
    const int bound = RepairDegreeLowerBound(F, S, edgeData);
    EXPECT_LE(bound, want) << text;
    if (bound < want) ++above_bound;
    ASSERT_EQ(c.outcome, kMipOptimal) << text;
    EXPECT_EQ(static_cast<int>(c.objective), want) << text;
    ASSERT_EQ(sol.outcome, kMipOptimal) << text;
    EXPECT_EQ(static_cast<int>(sol.objective), want) << text;
    const MipModel model = BuildRepairIlpModel(F, S, edgeData);
    EXPECT_TRUE(MipSatisfies(model, sol.value)) << text;
    EXPECT_EQ(MipObjective(model, sol.value), want) << text;
    // The compact model's paths, as the solver translates them, are optimal columns too.
    const std::vector<double> translated =
        RepairIlpSolution(F, S, edgeData, CompactRepairPaths(F, S, compact, c.value));
    EXPECT_TRUE(MipSatisfies(model, translated)) << text;
    EXPECT_EQ(MipObjective(model, translated), want) << text;
    EXPECT_EQ(faulttest::CheckPathsAndDegree(
                  g, faulttest::LastFlowBlock(RepairIlpFlowText(F, S, DecodeRepairPaths(F, S, edgeData, sol.value)))),
              want)
        << text;
    FreeRepairGraphMatrices();
  }
  EXPECT_GT(feasible, 30);
  EXPECT_GT(infeasible, 5);
  EXPECT_GE(above_bound, 1);  // a graph where the search, not the bound, proves the optimum
}

// The bound on graphs whose optimum is worked out by hand: the pigeonhole over the nodes'
// entering edges is tight on the star and the complete bipartite graph.
TEST(RepairIlpSolve, LowerBoundOfHandMadeGraphs) {
  struct Case {
    const char* name;
    Graph g;
    int bound;
  };
  const Case cases[] = {
      {"chain", faulttest::ChainGraph(), 1},
      {"star: three edges into the one node entered", faulttest::StarGraph(), 3},
      {"bipartite: six edges into two spares", faulttest::BipartiteGraph(), 3},
      {"a self edge lies on no path", Graph{2, 1, {{0, 2}, {1, 2}, {0, 0}, {1, 1}}}, 2},
      {"no spares", Graph{2, 0, {{0, 1}}}, 0},
  };
  for (const Case& c : cases) {
    ResetRunState();
    RunDir run;
    ASSERT_TRUE(run.Load(c.g)) << c.name;
    EXPECT_EQ(RepairDegreeLowerBound(c.g.F, c.g.S, edgeData), c.bound) << c.name;
    if (c.g.S > 0) {
      EXPECT_EQ(faulttest::ExhaustiveDegree(c.g), c.bound) << c.name;
    }
    FreeRepairGraphMatrices();
  }
}

// GLPK on the model itself, started from a solution: stopped at once by a bound that the start
// meets, searching on to the proven optimum from a worse
// start under a bound too low to stop it. A start that breaks a row is recognised as such.
TEST(RepairIlpSolve, StartAndStopBoundOfTheModelsSearch) {
  // FTSV 0 reaches the spare directly or through FTSV 1; FTSV 1 only directly. Optimum 1: 0 -> 1
  // -> spare. The start sends both straight into the spare (Degree 2).
  const Graph g{2, 1, {{0, 2}, {1, 2}, {0, 1}}};
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(g));
  ASSERT_EQ(faulttest::ExhaustiveDegree(g), 1);
  // Split edges 0, 1, 2; shift edges 3 (0 -> 1), 4 (0 -> spare), 5 (1 -> spare).
  const RepairPaths best{{{1, 2, 3, 5}}, {{2, 5}}}, direct{{{2, 4}}, {{2, 5}}};
  const MipModel model = BuildRepairIlpModel(2, 1, edgeData);
  const std::vector<double> good = RepairIlpSolution(2, 1, edgeData, best);
  const std::vector<double> worse = RepairIlpSolution(2, 1, edgeData, direct);
  ASSERT_TRUE(MipSatisfies(model, good));
  ASSERT_TRUE(MipSatisfies(model, worse));
  EXPECT_EQ(MipObjective(model, good), 1.0);
  EXPECT_EQ(MipObjective(model, worse), 2.0);

  MipControl stop = RepairIlpControl();
  stop.start = worse;
  stop.has_stop_bound = true;
  stop.stop_bound = 2.0;
  const MipSolution at_start = SolveMip(model, stop);
  EXPECT_EQ(at_start.outcome, kMipOptimal);
  EXPECT_TRUE(at_start.stopped_at_bound);
  EXPECT_LE(at_start.objective, 2.0);
  EXPECT_TRUE(MipSatisfies(model, at_start.value));

  MipControl search = RepairIlpControl();
  search.start = worse;
  search.has_stop_bound = true;
  search.stop_bound = 0.0;
  int calls = 0;
  search.progress = [&calls](const MipProgress&) { ++calls; };
  const MipSolution searched = SolveMip(model, search);
  EXPECT_EQ(searched.outcome, kMipOptimal);
  EXPECT_FALSE(searched.stopped_at_bound);
  EXPECT_EQ(searched.objective, 1.0);
  EXPECT_GT(calls, 0);
  EXPECT_EQ(DecodeRepairPaths(2, 1, edgeData, searched.value), best);

  std::vector<double> broken = good;
  broken[static_cast<std::size_t>(6 * 0 + 5 + 1)] = 0.0;  // x(0,0) leaves edge 5: the path breaks
  EXPECT_FALSE(MipSatisfies(model, broken));
  broken = good;
  broken.back() = 0.0;  // z below the in-degrees
  EXPECT_FALSE(MipSatisfies(model, broken));
  FreeRepairGraphMatrices();
}

// Heuristic paths that meet the lower bound are the answer: optimal, a solution of every row of
// the model, and GLPK is never called (no GLPK status). The progress report sees them once,
// before any search.
TEST(RepairIlpSolve, PathsMeetingTheBoundNeedNoGlpk) {
  Graph complete{10, 1, {}};  // every shift edge: each FTSV shifts through the next
  for (int i = 0; i < 10; ++i)
    for (int j = 0; j <= 10; ++j)
      if (j != i) complete.edges.push_back({i, j});
  struct Case {
    const char* name;
    Graph g;
    int degree;
  };
  const Case cases[] = {
      {"chain", faulttest::ChainGraph(), 1},
      {"star", faulttest::StarGraph(), 3},
      {"bipartite", faulttest::BipartiteGraph(), 3},
      {"complete, ten FTSVs and one spare", complete, 1},
  };
  for (const Case& c : cases) {
    ResetRunState();
    RunDir run;
    ASSERT_TRUE(run.Load(c.g)) << c.name;
    std::vector<MipProgress> seen;
    const MipSolution sol = SolveRepairIlp(c.g.F, c.g.S, edgeData, kRepairIlpTimeLimitMs,
                                           [&seen](const MipProgress& p) { seen.push_back(p); });
    EXPECT_EQ(RepairDegreeLowerBound(c.g.F, c.g.S, edgeData), c.degree) << c.name;
    EXPECT_EQ(sol.outcome, kMipOptimal) << c.name;
    EXPECT_TRUE(sol.stopped_at_bound) << c.name;
    EXPECT_EQ(sol.mip_status, 0) << c.name;
    EXPECT_EQ(sol.intopt_code, 0) << c.name;
    EXPECT_EQ(sol.objective, c.degree) << c.name;
    const MipModel model = BuildRepairIlpModel(c.g.F, c.g.S, edgeData);
    EXPECT_TRUE(MipSatisfies(model, sol.value)) << c.name;
    EXPECT_EQ(MipObjective(model, sol.value), c.degree) << c.name;
    EXPECT_EQ(faulttest::CheckPathsAndDegree(c.g, faulttest::LastFlowBlock(RepairIlpFlowText(
                                                      c.g.F, c.g.S, DecodeRepairPaths(c.g.F, c.g.S, edgeData, sol.value)))),
              c.degree)
        << c.name;
    ASSERT_EQ(seen.size(), 1u) << c.name;
    EXPECT_EQ(seen[0].bound, c.degree) << c.name;
    EXPECT_TRUE(seen[0].has_incumbent) << c.name;
    EXPECT_EQ(seen[0].incumbent, c.degree) << c.name;
    FreeRepairGraphMatrices();
  }
}

// A solve cut short by its limit returns the best paths known at that point (the heuristic's,
// the compact search's or the model's): a solution of the model between the optimum and the
// heuristic's Degree, flagged as not proven unless the search proved it. The shortest limit ends
// before any search can prove it. SolveMip itself returns its start when the limit ends the
// relaxation before the search could take it.
TEST(RepairIlpSolve, SolveCutShortKeepsTheBestPathsKnown) {
  const Graph g = faulttest::AboveTheBoundGraph();
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(g));
  const MipSolution full = SolveRepairIlp(g.F, g.S, edgeData, kRepairIlpTimeLimitMs);
  ASSERT_EQ(full.outcome, kMipOptimal);
  ASSERT_EQ(full.objective, 3.0);
  ASSERT_EQ(RepairDegreeLowerBound(g.F, g.S, edgeData), 3);
  const MipModel model = BuildRepairIlpModel(g.F, g.S, edgeData);
  std::vector<double> unproven;
  for (int limit : {1, 20, 100, 300}) {
    const MipSolution sol = SolveRepairIlp(g.F, g.S, edgeData, limit);
    ASSERT_FALSE(sol.value.empty()) << limit;
    EXPECT_TRUE(MipSatisfies(model, sol.value)) << limit;
    EXPECT_EQ(MipObjective(model, sol.value), sol.objective) << limit;
    EXPECT_GE(sol.objective, 3.0) << limit;
    EXPECT_LE(sol.objective, 4.0) << limit;
    EXPECT_EQ(faulttest::CheckPathsAndDegree(
                  g, faulttest::LastFlowBlock(RepairIlpFlowText(g.F, g.S, DecodeRepairPaths(g.F, g.S, edgeData, sol.value)))),
              sol.objective)
        << limit;
    if (sol.outcome == kMipFeasible) {
      EXPECT_FALSE(sol.stopped_at_bound) << limit;
      EXPECT_LE(sol.bound, sol.objective) << limit;
      unproven = sol.value;
    } else {
      EXPECT_EQ(sol.outcome, kMipOptimal) << limit;
      EXPECT_EQ(sol.objective, 3.0) << limit;
    }
    if (limit == 1) {
      EXPECT_EQ(sol.outcome, kMipFeasible);
    }
  }

  ASSERT_FALSE(unproven.empty());
  MipControl control = RepairIlpControl();
  control.tm_lim = 1;
  control.start = unproven;
  const MipSolution kept = SolveMip(model, control);
  EXPECT_EQ(kept.outcome, kMipFeasible);
  EXPECT_EQ(kept.value, unproven);
  EXPECT_EQ(kept.objective, MipObjective(model, unproven));
  FreeRepairGraphMatrices();
}

// A short limit holds on a graph whose searches run far beyond it: the solve ends within a wall
// bound (generous, for a loaded machine: alone it takes the limit and a few milliseconds; GLPK's
// proximity search given its own limit, or each stage given the whole limit, take half a
// minute) with the best paths known, a solution of the model.
TEST(RepairIlpSolve, ShortLimitHoldsOnAHardGraph) {
  const Graph g = faulttest::HardGraph();
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(g));
  const auto begin = std::chrono::steady_clock::now();
  const MipSolution sol = SolveRepairIlp(g.F, g.S, edgeData, 1500);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin).count();
  EXPECT_LT(wall, 8.0);
  ASSERT_FALSE(sol.value.empty());
  const MipModel model = BuildRepairIlpModel(g.F, g.S, edgeData);
  EXPECT_TRUE(MipSatisfies(model, sol.value));
  EXPECT_EQ(MipObjective(model, sol.value), sol.objective);
  EXPECT_GE(sol.objective, RepairDegreeLowerBound(g.F, g.S, edgeData));
  FreeRepairGraphMatrices();
}

// A limit already spent when the first search would start (the first progress report outlasts
// it): no GLPK stage runs, whatever is held is the answer, flagged as not proven, and a graph
// with nothing held gets no solution, as when a search ends without one.
TEST(RepairIlpSolve, LimitSpentBeforeTheFirstSearch) {
  struct Case {
    const char* name;
    Graph g;
    MipOutcome outcome;
    double degree;  // of the held start
  };
  const Case cases[] = {
      {"heuristic paths one above the optimum are held", faulttest::AboveTheBoundGraph(), kMipFeasible, 4.0},
      {"no paths for FTSV 1: nothing held", Graph{2, 1, {{0, 2}}}, kMipNoSolution, 0.0},
  };
  for (const Case& c : cases) {
    ResetRunState();
    RunDir run;
    ASSERT_TRUE(run.Load(c.g)) << c.name;
    int reports = 0;
    const MipSolution sol = SolveRepairIlp(c.g.F, c.g.S, edgeData, 1, [&reports](const MipProgress&) {
      if (++reports == 1) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    });
    EXPECT_EQ(reports, 1) << c.name;  // no search reported
    EXPECT_EQ(sol.outcome, c.outcome) << c.name;
    EXPECT_EQ(sol.mip_status, 0) << c.name;
    EXPECT_EQ(sol.intopt_code, 0) << c.name;
    EXPECT_FALSE(sol.infeasible) << c.name;
    EXPECT_FALSE(sol.stopped_at_bound) << c.name;
    if (c.outcome == kMipFeasible) {
      const MipModel model = BuildRepairIlpModel(c.g.F, c.g.S, edgeData);
      EXPECT_TRUE(MipSatisfies(model, sol.value)) << c.name;
      EXPECT_EQ(sol.objective, c.degree) << c.name;
      EXPECT_EQ(MipObjective(model, sol.value), c.degree) << c.name;
      EXPECT_EQ(sol.bound, RepairDegreeLowerBound(c.g.F, c.g.S, edgeData)) << c.name;
    } else {
      EXPECT_TRUE(sol.value.empty()) << c.name;
    }
    FreeRepairGraphMatrices();
  }
}

// What the progress call throws ends the search inside GLPK and is thrown on once GLPK has
// returned and freed what it held, with no further call; GLPK stays usable (the same solve again
// reaches the optimum).
TEST(RepairIlpSolve, ProgressThatThrowsEndsTheSearch) {
  const Graph g = faulttest::AboveTheBoundGraph();
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(g));
  int calls = 0;
  // The first call reports the heuristic's paths before any search; the second comes from GLPK.
  auto second_throws = [&calls](const MipProgress&) {
    if (++calls == 2) throw std::runtime_error("progress failed");
  };
  EXPECT_THROW(SolveRepairIlp(g.F, g.S, edgeData, kRepairIlpTimeLimitMs, second_throws), std::runtime_error);
  EXPECT_EQ(calls, 2);
  // GLPK's problem and search tree (over a megabyte here) are freed before the throw goes on.
  calls = 0;
  const long long before = static_cast<long long>(mallinfo2().uordblks);
  EXPECT_THROW(SolveRepairIlp(g.F, g.S, edgeData, kRepairIlpTimeLimitMs, second_throws), std::runtime_error);
  EXPECT_LT(static_cast<long long>(mallinfo2().uordblks) - before, 256 * 1024);

  FreeRepairGraphMatrices();

  // FTSV 0 reaches the spare directly or through FTSV 1: optimum 1.
  ASSERT_TRUE(run.Load(Graph{2, 1, {{0, 2}, {1, 2}, {0, 1}}}));
  const MipModel model = BuildRepairIlpModel(2, 1, edgeData);
  MipControl control;
  calls = 0;
  control.progress = [&calls](const MipProgress&) {
    ++calls;
    throw std::runtime_error("progress failed");
  };
  EXPECT_THROW(SolveMip(model, control), std::runtime_error);
  EXPECT_EQ(calls, 1);
  control.progress = nullptr;
  const MipSolution again = SolveMip(model, control);
  EXPECT_EQ(again.outcome, kMipOptimal);
  EXPECT_EQ(again.objective, 1.0);
  FreeRepairGraphMatrices();
}

// A graph without spares is answered without a model, however many functional TSVs it has:
// Degree 0 and the flow file's three line ends. A model above the row or column limit is
// refused by name even when its coefficients are within theirs.
TEST(RepairIlpSolve, NoSparesNeedNoModelAndTheGuardCountsRowsAndColumns) {
  ResetRunState();
  RunDir run;
  run.Put("Layer:1, GroupId:0, EdgeNum:1, FtsvNum:3535, StsvNum:0\nEdgeId:0, Source:0, End:1\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_ILP_e2(), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(HeldRepairDataRecord(), "Layer:1, GroupId:0, FtsvNum:3535, StvsNum:0, EdgeNum:1, Degree:0, ");
  EXPECT_EQ(run.Read("data/ILP_Flow.txt"), "\n\n\n");

  // F = 1000, S = 2, no edges: 12 million coefficients but 7 million rows.
  const long long E = 1002;
  ASSERT_LE(RepairIlpCoefficientCount(1000, 2, E), kMaxRepairIlpCoefficients);
  ASSERT_GT(RepairIlpRowCount(1000, 2, E), kMaxRepairIlpRows);
  run.Put("Layer:1, GroupId:0, EdgeNum:0, FtsvNum:1000, StsvNum:2\n", 2);
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_ILP_e2(), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ILP: the repair graph needs 12028008 coefficients, 7017006 rows and 2005003 columns"),
            std::string::npos)
      << out;
  EXPECT_FALSE(RepairDataRecordHeld());
  EXPECT_EQ(run.Read("data/ILP_Flow.txt"), "\n\n\n");
  EXPECT_EQ(RepairIlpColumnCount(1000, 2, E), (1000 * 2 + 1) * E + 1);
}

// The progress line: once, with the group, the sizes, a bound no higher and a solution no lower
// than the optimum; a solve quicker than the delay prints nothing.
TEST(RepairIlpSolve, ProgressLineOnceAfterTheDelay) {
  const Graph g = faulttest::BipartiteGraph();  // optimum 3, group 0
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(g));
  RepairGraphHeader h = run.header();
  h.group_id = 7;
  testing::internal::CaptureStdout();
  MipSolution sol;
  {
    RepairIlpWatch watch(h, 0.0);
    sol = SolveRepairIlp(3, 2, edgeData, kRepairIlpTimeLimitMs, watch.Progress());
  }
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(sol.objective, 3.0);
  EXPECT_EQ(out.rfind("ILP: still solving group 7 (FtsvNum 3, StvsNum 2, EdgeNum 6) after 0 s: Degree at least ", 0),
            0u)
      << out;
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << out;
  int bound = -1, best = -1;
  const std::size_t at = out.find("at least ");
  ASSERT_EQ(sscanf(out.c_str() + at, "at least %d, best so far %d", &bound, &best), 2) << out;
  EXPECT_LE(bound, 3);
  EXPECT_GE(best, 3);

  testing::internal::CaptureStdout();
  {
    RepairIlpWatch watch(h, kRepairIlpReportAfterSeconds);
    SolveRepairIlp(3, 2, edgeData, kRepairIlpTimeLimitMs, watch.Progress());
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  FreeRepairGraphMatrices();
}

// A progress line whose text cannot be allocated is left out: nothing the watch thread meets
// leaves it (which would end the process), and the solve keeps its answer.
TEST(RepairIlpSolve, ProgressLineWithoutMemoryIsLeftOut) {
  const Graph g = faulttest::BipartiteGraph();  // optimum 3; with no wait a watch prints
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(g));
  testing::internal::CaptureStdout();
  MipSolution sol;
  faulttest::FailAllocationsOffThisThread();
  {
    RepairIlpWatch watch(run.header(), 0.0);
    sol = SolveRepairIlp(g.F, g.S, edgeData, kRepairIlpTimeLimitMs, watch.Progress());
  }
  faulttest::StopFailingAllocations();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(sol.outcome, kMipOptimal);
  EXPECT_EQ(sol.objective, 3.0);
  FreeRepairGraphMatrices();
}

// A progress thread that cannot start leaves the solve without its progress line, not without
// its answer. The solve runs in a child process that may start no thread: a user without
// privileges limited to the processes it has (root is exempt from that limit, so the child
// becomes user nobody first).
TEST(RepairIlpSolve, NoProgressThreadNoLine) {
  const Graph g = faulttest::BipartiteGraph();  // optimum 3; with no wait a started watch prints
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(g));
  const RepairGraphHeader h = run.header();
  fflush(stdout);
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    const int out = open("child.txt", O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (out < 0 || dup2(out, 1) < 0) _exit(10);
    if (getuid() == 0 && setuid(65534) != 0) _exit(11);
    const rlimit none{0, 0};
    if (setrlimit(RLIMIT_NPROC, &none) != 0) _exit(11);
    int code = 12;
    try {
      MipSolution sol;
      {
        RepairIlpWatch watch(h, 0.0);
        sol = SolveRepairIlp(g.F, g.S, edgeData, kRepairIlpTimeLimitMs, watch.Progress());
      }
      code = sol.outcome == kMipOptimal && sol.objective == 3.0 ? 0 : 13;
    } catch (...) {
      code = 14;
    }
    fflush(stdout);
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  if (WEXITSTATUS(status) == 11) GTEST_SKIP() << "the child process could not be denied threads";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(run.Read("child.txt"), "");
  FreeRepairGraphMatrices();
}

}  // namespace
