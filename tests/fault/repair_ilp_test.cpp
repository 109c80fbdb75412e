// Exact repair solver: model layout, optimum against an exhaustive oracle, decoded paths and
// the two record files.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "fault/mip.h"
#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_ilp.h"
#include "repair_fixture.h"

using faulttest::Graph;
using faulttest::RunDir;
using faulttest::CheckPathsAndDegree;
using faulttest::LastFlowBlock;

namespace {

TEST(RepairIlp, ModelDimensionsFollowTheFormulas) {
  ResetRunState();
  RunDir run;
  for (const Graph& g : {faulttest::ChainGraph(), faulttest::StarGraph(), faulttest::BipartiteGraph(),
                         Graph{4, 2, {}}, Graph{1, 0, {{0, 0}}}}) {
    ASSERT_TRUE(run.Load(g));
    const long long F = g.F, S = g.S, E = EdgeNum;
    const MipModel m = BuildRepairIlpModel(g.F, g.S, edgeData);
    const long long rows = 2 * F * S * (F + S) + F * (F + S) + E * F * S + E + 2 * (F + S);
    EXPECT_EQ(m.num_cols(), (F * S + 1) * E + 1);
    EXPECT_EQ(m.num_rows(), rows);
    EXPECT_EQ(m.num_nz(), 5 * E * F * S + F * S * (F + S) + 2 * E + 2 * (F + S));
    EXPECT_EQ(m.num_nz(), RepairIlpCoefficientCount(F, S, E));
    const MipDimensions d = LoadedMipDimensions(m);
    EXPECT_EQ(d.cols, m.num_cols());
    EXPECT_EQ(d.rows, m.num_rows());
    EXPECT_EQ(d.nz, m.num_nz());
    FreeRepairGraphMatrices();
  }
}

// The chain's model row by row at the places the layout fixes: first path-flow row, the fixed
// values at the out-nodes, the kinds and the objective.
TEST(RepairIlp, ChainModelLayout) {
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(faulttest::ChainGraph()));
  const MipModel m = BuildRepairIlpModel(2, 1, edgeData);  // E = 6, 6 nodes
  EXPECT_EQ(m.num_cols(), 19);
  EXPECT_EQ(m.num_rows(), 42);
  EXPECT_EQ(m.num_nz(), 84);
  for (int c = 1; c <= 18; ++c) EXPECT_EQ(m.kind[c - 1], kMipBinary);
  EXPECT_EQ(m.kind[18], kMipInteger);
  EXPECT_EQ(m.objective[18], 1.0);
  // Path-flow rows of (i 0, k 0): node 3 (out-node of FTSV 0) fixed 1, node 5 (the spare's) -1.
  EXPECT_EQ(m.rows[3].kind, kMipFixed);
  EXPECT_EQ(m.rows[3].bound, 1.0);
  EXPECT_EQ(m.rows[5].bound, -1.0);
  EXPECT_EQ(m.rows[0].bound, 0.0);
  // (i 1, k 0): out-node of FTSV 1 is node 4 (row 6 + 4).
  EXPECT_EQ(m.rows[10].bound, 1.0);
  EXPECT_EQ(m.rows[11].bound, -1.0);
  // Row 1 (node 0): +1 on edge 0 (leaves node 0), -1 on edge 4 (enters node 0), x(0,0,g) = g+1.
  EXPECT_EQ(m.ia[1], 1);
  EXPECT_EQ(m.ja[1], 1);
  EXPECT_EQ(m.ar[1], 1.0);
  EXPECT_EQ(m.ia[2], 1);
  EXPECT_EQ(m.ja[2], 5);
  EXPECT_EQ(m.ar[2], -1.0);
  // 12 path rows, then 6 disjoint rows (at most 1), 12 use-link rows (at most 0), 6 needs-path
  // rows (at least 0) and 6 degree rows (at most 0).
  EXPECT_EQ(m.rows[11].kind, kMipFixed);
  EXPECT_EQ(m.rows[12].kind, kMipUpper);
  EXPECT_EQ(m.rows[17].bound, 1.0);
  EXPECT_EQ(m.rows[18].bound, 0.0);
  EXPECT_EQ(m.rows[29].kind, kMipUpper);
  EXPECT_EQ(m.rows[30].kind, kMipLower);
  EXPECT_EQ(m.rows[35].kind, kMipLower);
  EXPECT_EQ(m.rows[36].kind, kMipUpper);
  EXPECT_EQ(m.rows[41].bound, 0.0);
  // The last coefficient: -1 on z in the degree row of the last node.
  EXPECT_EQ(m.ia[84], 42);
  EXPECT_EQ(m.ja[84], 19);
  EXPECT_EQ(m.ar[84], -1.0);
  FreeRepairGraphMatrices();
}

TEST(RepairIlp, HandMadeGraphsGiveTheWorkedOptimum) {
  struct Case {
    const char* name;
    Graph g;
    int degree;
  };
  const Case cases[] = {
      {"chain: shift through the neighbour", faulttest::ChainGraph(), 1},
      {"star into one spare", faulttest::StarGraph(), 3},
      {"complete bipartite 3x2", faulttest::BipartiteGraph(), 3},
      {"one FTSV, two spares", faulttest::DirectGraph(), 1},
      {"no spares", Graph{2, 0, {{0, 1}}}, 0},
      // FTSVs 0 and 1 both reach the spare directly or through FTSV 2; FTSV 2 only directly.
      {"shift lowers the spare's degree", Graph{3, 1, {{0, 3}, {1, 3}, {2, 3}, {0, 2}, {1, 2}}}, 2},
  };
  for (const Case& c : cases) {
    ResetRunState();
    RunDir run;
    run.Put(c.g);
    EXPECT_EQ(faulttest::ExhaustiveDegree(c.g), c.degree) << c.name;
    EXPECT_EQ(solve_ILP_e2(), c.degree) << c.name;
    if (c.g.S > 0) {
      ASSERT_TRUE(run.Reload());
      EXPECT_EQ(CheckPathsAndDegree(c.g, LastFlowBlock(run.Read("data/ILP_Flow.txt"))), c.degree) << c.name;
    }
  }
}

TEST(RepairIlp, ChainRecordsAreExact) {
  ResetRunState();
  RunDir run;
  run.Put(faulttest::ChainGraph());
  EXPECT_EQ(solve_ILP_e2(), 1);
  // The data record waits for its time: nothing of it reaches the file before.
  EXPECT_EQ(HeldRepairDataRecord(), "Layer:1, GroupId:0, FtsvNum:2, StvsNum:1, EdgeNum:3, Degree:1, ");
  EXPECT_FALSE(run.Exists("data/ILP_data.txt"));
  EXPECT_EQ(run.Read("data/ILP_Flow.txt"),
            "\n\n\nFtsvId:0, SplitStsvId:5, EdgeId:2\nFtsvId:0, SplitStsvId:5, EdgeId:3\n"
            "FtsvId:1, SplitStsvId:5, EdgeId:0\nFtsvId:1, SplitStsvId:5, EdgeId:2\n"
            "FtsvId:1, SplitStsvId:5, EdgeId:3\nFtsvId:1, SplitStsvId:5, EdgeId:4\n");
  EXPECT_TRUE(graphMatrix.empty());
  EXPECT_TRUE(splitgraphMatrix.empty());
  // The header's edge count, not the split graph's; records append.
  run.Put("Layer:2, GroupId:4, EdgeNum:3, FtsvNum:1, StsvNum:1\nEdgeId:0, Source:0, End:1\n"
          "EdgeId:1, Source:0, End:1\nEdgeId:2, Source:0, End:1\n");
  // Each record goes to its file with its time in one append: one whole line per solver call.
  EXPECT_TRUE(AppendRepairDataRecord(0.25));
  EXPECT_FALSE(RepairDataRecordHeld());
  EXPECT_FALSE(AppendRepairDataRecord(0.5));  // nothing held: nothing written
  EXPECT_EQ(solve_ILP_e2(), 1);
  EXPECT_TRUE(AppendRepairDataRecord(1.5));
  EXPECT_EQ(run.Read("data/ILP_data.txt"),
            "Layer:1, GroupId:0, FtsvNum:2, StvsNum:1, EdgeNum:3, Degree:1, Time:0.250000\n"
            "Layer:2, GroupId:4, FtsvNum:1, StvsNum:1, EdgeNum:3, Degree:1, Time:1.500000\n");
}

TEST(RepairIlp, InfeasibleGraphRecordsDegreeMinusOne) {
  ResetRunState();
  RunDir run;
  run.Put(faulttest::InfeasibleGraph());
  EXPECT_EQ(faulttest::ExhaustiveDegree(faulttest::InfeasibleGraph()), -1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_ILP_e2(), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("ILP: no integer solution"), std::string::npos) << out;
  EXPECT_EQ(HeldRepairDataRecord(), "Layer:1, GroupId:0, FtsvNum:2, StvsNum:2, EdgeNum:3, Degree:-1, ");
  ASSERT_TRUE(run.Reload());
  const MipSolution sol = SolveMip(BuildRepairIlpModel(2, 2, edgeData), MipControl());
  EXPECT_EQ(sol.outcome, kMipNoSolution);
  EXPECT_TRUE(sol.infeasible);
  EXPECT_TRUE(sol.value.empty());
  FreeRepairGraphMatrices();
  EXPECT_EQ(run.Read("data/ILP_Flow.txt"), "\n\n\n");
  // No shift edges at all: every FTSV lacks its paths.
  run.Put(Graph{2, 1, {}});
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_ILP_e2(), -1);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(run.Read("data/ILP_Flow.txt"), "\n\n\n\n\n\n");
}

TEST(RepairIlp, MissingDataDirectoryIsReportedNotFatal) {
  ResetRunState();
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  fptest::MakeDir("data");
  fptest::MakeDir("data/G_2");
  fptest::WriteFile("data/G_2/G_1.txt", faulttest::GraphText(faulttest::ChainGraph()));
  graphnum = 1;
  // Record files that cannot be created (a directory in their place).
  fptest::MakeDir("data/ILP_data.txt");
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_ILP_e2(), 1);
  EXPECT_FALSE(AppendRepairDataRecord(0.0));
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Cannot open data/ILP_data.txt"), std::string::npos) << out;
  EXPECT_FALSE(RepairDataRecordHeld());
  ResetRunFailures();
  EXPECT_NE(fptest::ReadFile("data/ILP_Flow.txt").find("FtsvId:1, SplitStsvId:5, EdgeId:4"), std::string::npos);
}

// Random small graphs against the exhaustive optimum; every listed path is a path and the
// paths' largest in-degree equals the Degree.
TEST(RepairIlp, RandomGraphsMatchTheExhaustiveOptimum) {
  unsigned state = 2024;
  int feasible = 0, infeasible = 0;
  for (int n = 0; n < 40; ++n) {
    const int F = 1 + n % 4, S = 1 + (n / 4) % 2;
    Graph g = faulttest::RandomGraph(state, F, S, 35 + (n * 7) % 40);
    ResetRunState();
    RunDir run;
    run.Put(g);
    const int want = faulttest::ExhaustiveDegree(g);
    testing::internal::CaptureStdout();
    const int got = solve_ILP_e2();
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(got, want) << faulttest::GraphText(g);
    if (want < 0) {
      ++infeasible;
      continue;
    }
    ++feasible;
    ASSERT_TRUE(run.Reload());
    EXPECT_EQ(CheckPathsAndDegree(g, LastFlowBlock(run.Read("data/ILP_Flow.txt"))), want) << faulttest::GraphText(g);
  }
  EXPECT_GT(feasible, 10);
  EXPECT_GT(infeasible, 3);
}

TEST(RepairIlp, DecodeSkipsACycleThroughTheOwnSplitEdge) {
  // A self edge of FTSV 0 (out-node 3 -> in-node 0) lets a solution carry the zero-cost cycle
  // 3 -> 0 -> 3 beside FTSV 0's path 3 -> 2 -> 5; the decoded path leaves the cycle out.
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(Graph{2, 1, {{0, 2}, {0, 0}, {1, 2}}}));
  // Split edges: 0 (0->3), 1 (1->4), 2 (2->5); shift: 3 (3->0), 4 (3->2), 5 (4->2). E = 6.
  const int E = EdgeNum;
  ASSERT_EQ(E, 6);
  std::vector<double> value(static_cast<std::size_t>(2 * E + E + 2), 0.0);
  for (int g : {0, 3, 4, 2}) value[static_cast<std::size_t>(g + 1)] = 1.0;  // path 4, 2 and cycle 3, 0
  EXPECT_EQ(DecodeRepairPath(2, 1, edgeData, value, 0, 0), (std::vector<int>{2, 4}));
  for (int g : {0, 3, 4}) value[static_cast<std::size_t>(g + 1)] = 0.0;  // cycle only: no path
  value[1] = 0.0;
  EXPECT_TRUE(DecodeRepairPath(2, 1, edgeData, value, 0, 0).empty());
  FreeRepairGraphMatrices();
}

}  // namespace
