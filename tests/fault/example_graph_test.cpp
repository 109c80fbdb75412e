// The repair graph shipped with the bundled example run (examples/data/G_2/G_1.txt): it reads,
// and both solvers find valid repair paths for every functional TSV to every spare.
#include <gtest/gtest.h>

#include <string>

#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/repair_ilp.h"
#include "repair_fixture.h"

namespace {

TEST(ExampleGraph, BothSolversRepairEveryTsv) {
  ResetRunState();
  faulttest::RunDir run;
  run.Put(fptest::ReadFile(std::string(FP_SOURCE_DIR) + "/examples/data/G_2/G_1.txt"));
  const int exact = solve_ILP_e2();
  ASSERT_GE(exact, 1);
  const int heuristic = solve_heuristic_e2();
  EXPECT_GE(heuristic, exact);

  ASSERT_TRUE(run.Reload());
  const faulttest::Graph g{run.header().ftsv_num, run.header().stsv_num, {}};
  EXPECT_EQ(faulttest::CheckPathsAndDegree(g, faulttest::LastFlowBlock(run.Read("data/ILP_Flow.txt"))), exact);
  const RepairPaths paths = faulttest::LastHeuristicPaths(run.Read("data/Heu_Flow.txt"), g.F, g.S);
  EXPECT_EQ(faulttest::CheckHeuristicPaths(g.F, g.S, paths), heuristic);
  EXPECT_EQ(faulttest::ReachedPaths(paths), g.F * g.S);
  ASSERT_EQ(HeuristicUseStsv.size(), 1u);
  EXPECT_EQ(HeuristicUseStsv[0], g.S);
  FreeRepairGraphMatrices();
}

}  // namespace
