// Integer-program variants of the repair solver: in-memory groups against the file solver and
// the exhaustive oracle, the flow model, the spare-subset search, the shift-edge degree, first
// hops and the record files.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fault/repair_fixture.h"
#include "fault/repair_graph.h"
#include "fault/repair_ilp.h"
#include "fault/tables.h"
#include "fault/variants/repair_ilp_variants.h"
#include "tsv_fixture.h"
#include "variant_run.h"

namespace {

using faulttest::Graph;
using vartest::Lcg;
using vartest::BuiltGraph;
using vartest::LastBlock;
using vartest::TsvTables;
using vartest::VariantRun;

TEST(IlpVariants, GroupSolverEqualsTheFileSolver) {
  Lcg rng{2024};
  for (int trial = 0; trial < 12; ++trial) {
    const int P = 1 + rng.Next(3), Q = 1 + rng.Next(2);
    TsvTables t(2, Q);
    vartest::RandomGroup(t, rng, 1, P, Q, 30, 30, 40);
    VariantRun run;
    const int degree = solve_ILP(1, 0);
    const Graph g = BuiltGraph(P, Q);
    SCOPED_TRACE("trial " + std::to_string(trial) + ": " + faulttest::GraphText(g));
    EXPECT_EQ(degree, faulttest::ExhaustiveDegree(g));
    EXPECT_EQ(run.Read("n100-fp/n100_ILP_data.txt"),
              "Layer:1, GroupId:0, FtsvNum:" + std::to_string(P) + ", StvsNum:" + std::to_string(Q) +
                  ", EdgeNum:" + std::to_string(g.edges.size()) + ", Degree:" + std::to_string(degree) + ", ");
    run.Put(g);
    EXPECT_EQ(solve_ILP_e2(), degree);
    // Either may write any optimal paths: both listings are paths of that Degree.
    if (degree >= 0) {
      EXPECT_EQ(faulttest::CheckPathsAndDegree(g, faulttest::LastFlowBlock(run.Read("n100-fp/n100_ILP_Flow.txt"))),
                degree);
      EXPECT_EQ(faulttest::CheckPathsAndDegree(g, faulttest::LastFlowBlock(run.Read("data/ILP_Flow.txt"))), degree);
    } else {
      EXPECT_EQ(LastBlock(run.Read("n100-fp/n100_ILP_Flow.txt")), LastBlock(run.Read("data/ILP_Flow.txt")));
    }
    EXPECT_TRUE(graphMatrix.empty());
  }
}

// Three functional TSVs far apart (points as regions), each given both spares: every path is
// direct, so every TSV's first hops are the two spares.
TEST(IlpVariants, FirstHopsStayWithinTheTsvArrays) {
  for (int ngs : {2, 1}) {
    TsvTables t(2, ngs);
    t.Spare(1, 900, 900);
    for (int i = 0; i < 3; ++i) t.Ftsv(1, 100.0 * i, 0);
    t.Spare(1, 0, 50);
    t.Spare(1, 50, 50);
    t.Group(1, {0, 1, 2}, {1, 2});
    VariantRun run;
    testing::internal::CaptureStdout();
    EXPECT_EQ(solve_ILP(1, 0), 3);
    EXPECT_EQ(solve_ILP(1, 0), 3);  // the arrays are full: nothing more is written
    const std::string out = testing::internal::GetCapturedStdout();
    for (int i = 0; i < 3; ++i) {
      const SIGVIA* v = t.F(1, i);
      ASSERT_EQ(v->num_count, ngs);
      for (int h = 0; h < ngs; ++h) {
        EXPECT_EQ(v->label[h], 1);
        EXPECT_EQ(v->connect[h], 1 + h);
      }
    }
    EXPECT_NE(out.find("first hops"), std::string::npos);
  }
}

// A shift to another group member is recorded with label 0 and the member's TSV number.
TEST(IlpVariants, FirstHopThroughAnotherMember) {
  TsvTables t(2, 2);
  t.Ftsv(1, 999, 999);
  t.Ftsv(1, 0, 0, -10, -10, 10, 10);  // TSV 1: TSV 2 is inside its region
  t.Ftsv(1, 5, 0);                    // TSV 2: a point region
  t.Spare(1, 300, 300);
  t.Group(1, {1, 2}, {0}, {0});
  VariantRun run;
  // TSV 2 goes straight to the spare; TSV 1 either straight or through TSV 2.
  const int degree = solve_ILP(1, 0);
  EXPECT_EQ(degree, faulttest::ExhaustiveDegree(BuiltGraph(2, 1)));
  const SIGVIA* v = t.F(1, 1);
  ASSERT_EQ(v->num_count, 1);
  EXPECT_TRUE((v->label[0] == 1 && v->connect[0] == 0) || (v->label[0] == 0 && v->connect[0] == 2));
  EXPECT_EQ(t.F(1, 2)->label[0], 1);
}

TEST(IlpVariants, FlowModelOnAGroup) {
  TsvTables t(2, 1);
  // TSVs 0 and 1 lie near spare A only, TSV 2 near spare B only; no TSV in another's region.
  t.Ftsv(1, 0, 0, -2, -2, 2, 2);
  t.Ftsv(1, 3, 0, 1, -2, 5, 2);
  t.Ftsv(1, 100, 0, 98, -2, 102, 2);
  const int a = t.Spare(1, 5, 5), b = t.Spare(1, 105, 5);
  t.Group(1, {0});
  t.Group(1, {1});
  const int g = t.Group(1, {0, 1, 2}, {a, b});
  VariantRun run;
  EXPECT_EQ(solve_ILP_Fault(1, g, 1), 2);  // two paths into A
  EXPECT_EQ(run.Read("n100-fp/n100_ILP_data.txt"),
            "Layer:1, GroupId:2, FtsvNum:3, StvsNum:2, FlowNum:1, Degree:2, UseStsvNum:2, ");
  ASSERT_EQ(ILPUseStsv.size(), 3u);
  EXPECT_EQ(ILPUseStsv, (std::vector<int>{0, 0, 2}));
  // Two paths each cannot be disjoint here: no integer solution.
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_ILP_Fault(1, g, 2), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("no integer solution"), std::string::npos);
  EXPECT_EQ(run.Read("n100-fp/n100_ILP_data.txt"),
            "Layer:1, GroupId:2, FtsvNum:3, StvsNum:2, FlowNum:1, Degree:2, UseStsvNum:2, "
            "Layer:1, GroupId:2, FtsvNum:3, StvsNum:2, FlowNum:2, Degree:-1, UseStsvNum:-1, ");
  EXPECT_EQ(LastBlock(run.Read("n100-fp/n100_ILP_Flow.txt")), "");
  EXPECT_EQ(ILPUseStsv[2], 2);
}

TEST(IlpVariants, FlowModelFromAFile) {
  struct Case {
    const char* name;
    Graph g;
    int flow;
    int degree, used;
  };
  const Case cases[] = {
      {"one TSV, one of two spares", Graph{1, 2, {{0, 1}, {0, 2}}, 1, 4}, 1, 1, 1},
      {"one TSV, both spares", Graph{1, 2, {{0, 1}, {0, 2}}, 1, 4}, 2, 1, 2},
      {"star", faulttest::StarGraph(), 1, 3, 1},
      {"chain", faulttest::ChainGraph(), 1, 1, 1},
      {"disjoint pair blocked", faulttest::InfeasibleGraph(), 2, -1, -1},
  };
  for (const Case& c : cases) {
    ResetRunState();
    VariantRun run;
    run.PutWithFlow(c.g, c.flow);
    testing::internal::CaptureStdout();
    EXPECT_EQ(solve_ILP_Fault_New(), c.degree) << c.name;
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(run.Read("data/ILP_data.txt"),
              "Layer:1, GroupId:" + std::to_string(c.g.group) + ", FtsvNum:" + std::to_string(c.g.F) +
                  ", StvsNum:" + std::to_string(c.g.S) + ", FlowNum:" + std::to_string(c.flow) +
                  ", Degree:" + std::to_string(c.degree) + ", UseStsvNum:" + std::to_string(c.used) + ", ")
        << c.name;
    if (c.used >= 0) {
      ASSERT_GT(ILPUseStsv.size(), static_cast<std::size_t>(c.g.group)) << c.name;
      EXPECT_EQ(ILPUseStsv[c.g.group], c.used) << c.name;
    } else {
      EXPECT_TRUE(ILPUseStsv.empty()) << c.name;
    }
  }
}

TEST(IlpVariants, FlowOutsideOneToSIsRefused) {
  TsvTables t(2, 1);
  t.Ftsv(1, 0, 0);
  t.Spare(1, 0, 5);
  t.Group(1, {0}, {0});
  VariantRun run;
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_ILP_Fault(1, 0, 0), -1);
  EXPECT_EQ(solve_ILP_Fault(1, 0, 2), -1);
  run.PutWithFlow(faulttest::DirectGraph(), 3);
  EXPECT_EQ(solve_ILP_Fault_New(), -1);
  EXPECT_EQ(solve_ILP_TCAD(), -1);
  run.PutWithFlow(faulttest::DirectGraph(), 0);
  EXPECT_EQ(solve_ILP_TCAD(), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("repair paths per functional TSV"), std::string::npos);
  for (const char* f : {"n100-fp/n100_ILP_data.txt", "n100-fp/n100_ILP_Flow.txt", "data/ILP_data.txt",
                        "data/TCAD_data.txt", "data/TCAD_Flow.txt"})
    EXPECT_FALSE(run.Exists(f)) << f;
  EXPECT_TRUE(ILPUseStsv.empty());
}

TEST(IlpVariants, SpareSubsetSearch) {
  struct Case {
    const char* name;
    Graph g;
    int flow;
    int result;
    std::string flow_lines;  // the record's flow block; "<none>" when no record
  };
  const Case cases[] = {
      // Flow = S: the one subset, the exact solver's optimum.
      {"star, all spares", faulttest::StarGraph(), 1, 3,
       "FtsvId:0, SplitStsvId:7, EdgeId:3\nFtsvId:0, SplitStsvId:7, EdgeId:4\n"
       "FtsvId:1, SplitStsvId:7, EdgeId:3\nFtsvId:1, SplitStsvId:7, EdgeId:5\n"
       "FtsvId:2, SplitStsvId:7, EdgeId:3\nFtsvId:2, SplitStsvId:7, EdgeId:6\n"},
      // The first subset {spare 0} works: FTSV 0 through FTSV 1.
      {"first subset works", faulttest::InfeasibleGraph(), 1, 1,
       "FtsvId:0, SplitStsvId:6, EdgeId:1\nFtsvId:0, SplitStsvId:6, EdgeId:2\nFtsvId:0, SplitStsvId:6, EdgeId:4\n"
       "FtsvId:0, SplitStsvId:6, EdgeId:5\nFtsvId:1, SplitStsvId:6, EdgeId:2\nFtsvId:1, SplitStsvId:6, EdgeId:5\n"},
      // Only spare 1 is reachable: the second subset.
      {"second subset works", Graph{1, 2, {{0, 2}}}, 1, 1,
       "FtsvId:0, SplitStsvId:5, EdgeId:2\nFtsvId:0, SplitStsvId:5, EdgeId:3\n"},
      // Flow = S and no disjoint paths: no subset, no record.
      {"no subset", faulttest::InfeasibleGraph(), 2, 0, "<none>"},
  };
  for (const Case& c : cases) {
    ResetRunState();
    VariantRun run;
    run.PutWithFlow(c.g, c.flow);
    testing::internal::CaptureStdout();
    EXPECT_EQ(solve_ILP_TCAD(), c.result) << c.name;
    testing::internal::GetCapturedStdout();
    if (c.result > 0) {
      EXPECT_EQ(run.Read("data/TCAD_data.txt"),
                "Layer:1, GroupId:" + std::to_string(c.g.group) + ", FtsvNum:" + std::to_string(c.g.F) +
                    ", StvsNum:" + std::to_string(c.g.S) + ", FlowNum:" + std::to_string(c.flow) +
                    ", Degree:" + std::to_string(c.result) + ", UseStsvNum:" + std::to_string(c.flow) + ", ")
          << c.name;
      EXPECT_EQ(LastBlock(run.Read("data/TCAD_Flow.txt")), c.flow_lines) << c.name;
    } else {
      EXPECT_FALSE(run.Exists("data/TCAD_data.txt")) << c.name;
      EXPECT_FALSE(run.Exists("data/TCAD_Flow.txt")) << c.name;
    }
  }
}

TEST(IlpVariants, ShiftEdgeDegree) {
  struct Case {
    const char* name;
    int ftsvs, spares;
    int degree;
  };
  // TSVs far apart (point regions): every path is a direct shift into a spare.
  const Case cases[] = {{"star", 3, 1, 3}, {"one TSV, two spares", 1, 2, 1}, {"two and two", 2, 2, 2}};
  for (const Case& c : cases) {
    TsvTables t(2, c.spares);
    std::vector<int> members, spares;
    for (int i = 0; i < c.ftsvs; ++i) members.push_back(t.Ftsv(1, 100.0 * i, 0));
    for (int k = 0; k < c.spares; ++k) spares.push_back(t.Spare(1, 100.0 * k, 50));
    t.Group(1, members, {}, spares);
    VariantRun run;
    EXPECT_EQ(solve_ILP2(1, 0), c.degree) << c.name;
    EXPECT_EQ(run.Read("n100-fp/n100_data.txt"),
              "Layer:1, GroupId:0, FtsvNum:" + std::to_string(c.ftsvs) + ", StvsNum:" + std::to_string(c.spares) +
                  ", Degree:" + std::to_string(c.degree) + "\n")
        << c.name;
    EXPECT_FALSE(run.Exists("n100-fp/n100_ILP_Flow.txt")) << c.name;
    EXPECT_EQ(t.F(1, 0)->num_count, c.spares) << c.name;
  }
}

// On the same group, the shift-edge degree never exceeds the degree that counts split edges.
TEST(IlpVariants, ShiftEdgeDegreeAtMostTheFullDegree) {
  Lcg rng{77};
  for (int trial = 0; trial < 6; ++trial) {
    const int P = 2 + rng.Next(2), Q = 1 + rng.Next(2);
    TsvTables t(2, Q);
    vartest::RandomGroup(t, rng, 1, P, Q, 20, 20, 30);
    VariantRun run;
    testing::internal::CaptureStdout();  // the second solver finds the hop arrays full
    const int full = solve_ILP(1, 0);
    const int shift = solve_ILP2(1, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_GE(shift, 1) << trial;
    EXPECT_LE(shift, full) << trial;
  }
}

}  // namespace
