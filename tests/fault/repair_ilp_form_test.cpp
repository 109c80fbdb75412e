// The forms of the repair model that the solver variants build: dimensions against their
// formulas on hand-made graphs, and the optimum of small cases worked out by hand.
#include <gtest/gtest.h>

#include <set>

#include "fault/mip.h"
#include "fault/repair_graph.h"
#include "fault/repair_ilp.h"
#include "fault/tables.h"
#include "repair_fixture.h"

namespace {

using faulttest::Graph;
using faulttest::RunDir;

const Graph kShapes[] = {faulttest::ChainGraph(), faulttest::StarGraph(), faulttest::BipartiteGraph(),
                         faulttest::DirectGraph(), Graph{4, 2, {}}};

TEST(RepairIlpForm, FlowModelDimensions) {
  for (const Graph& g : kShapes) {
    ResetRunState();
    RunDir run;
    ASSERT_TRUE(run.Load(g));
    const long long F = g.F, S = g.S, E = EdgeNum;
    RepairIlpForm form;
    form.flow = 1;
    const MipModel m = BuildRepairIlpModel(g.F, g.S, edgeData, form);
    EXPECT_EQ(m.num_cols(), (E + 1) * F * S + E + 2);
    EXPECT_EQ(m.num_rows(), 2 * F * S * (F + S) + F * (F + S) + F + E * F * S + E + 2 * (F + S) + 1);
    EXPECT_EQ(m.num_nz(), 5 * E * F * S + F * S * (F + S) + 3 * F * S + 2 * E + 2 * (F + S) + S + 1);
    // u(i,k), z1 and z2 after x and y.
    EXPECT_EQ(m.kind[(E + 1) * F * S + E], kMipInteger);
    EXPECT_EQ(m.kind[(E + 1) * F * S + E + 1], kMipInteger);
    EXPECT_EQ(m.objective[(E + 1) * F * S + E], 1.0);
    EXPECT_EQ(m.objective[(E + 1) * F * S + E + 1], 1.0);
    const MipDimensions d = LoadedMipDimensions(m);
    EXPECT_EQ(d.nz, m.num_nz());
    FreeRepairGraphMatrices();
  }
}

TEST(RepairIlpForm, ShiftEdgeModelDimensions) {
  for (const Graph& g : kShapes) {
    ResetRunState();
    RunDir run;
    ASSERT_TRUE(run.Load(g));
    const long long F = g.F, S = g.S, E = EdgeNum, Es = E - F - S;
    std::set<int> entered;  // nodes that a shift edge enters
    for (const tagEDGEVEK& e : edgeData)
      if (e.id >= g.F + g.S) entered.insert(e.end);
    const long long D = static_cast<long long>(entered.size());
    RepairIlpForm form;
    form.shift_edges_only = true;
    const MipModel m = BuildRepairIlpModel(g.F, g.S, edgeData, form);
    EXPECT_EQ(m.num_cols(), E * F * S + Es + 1);
    EXPECT_EQ(m.num_rows(), 2 * F * S * (F + S) + F * (F + S) + Es * F * S + Es + D);
    EXPECT_EQ(m.num_nz(), 2 * E * F * S + F * S * (F + S) + 3 * Es * F * S + 2 * Es + D);
    EXPECT_EQ(m.kind[E * F * S + Es], kMipInteger);
    FreeRepairGraphMatrices();
  }
}

TEST(RepairIlpForm, SpareWithoutPathsHasItsRowsFixedAtZero) {
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(faulttest::BipartiteGraph()));  // F 3, S 2: 10 nodes per (i, k)
  RepairIlpForm form;
  form.spare_paths = {0, 1};
  const MipModel m = BuildRepairIlpModel(3, 2, edgeData, form);
  const MipModel all = BuildRepairIlpModel(3, 2, edgeData);
  EXPECT_EQ(m.num_nz(), all.num_nz());
  EXPECT_EQ(m.num_rows(), all.num_rows());
  for (int i = 0; i < 3; ++i) {
    // (i, k 0): nothing fixed away from 0; (i, k 1): 1 at i's out-node 5+i, -1 at node 9.
    for (int n = 0; n < 10; ++n) EXPECT_EQ(m.rows[(i * 2 + 0) * 10 + n].bound, 0.0);
    EXPECT_EQ(m.rows[(i * 2 + 1) * 10 + 5 + i].bound, 1.0);
    EXPECT_EQ(m.rows[(i * 2 + 1) * 10 + 9].bound, -1.0);
  }
  FreeRepairGraphMatrices();
}

// Optimum of the forms on graphs whose answer is plain: the flow model's z1 + z2, the
// shift-edge model's z (split edges do not count), a model with paths to spare 1 only.
TEST(RepairIlpForm, OptimaOfSmallGraphs) {
  struct Case {
    const char* name;
    Graph g;
    RepairIlpForm form;
    double objective;
  };
  RepairIlpForm flow1;
  flow1.flow = 1;
  RepairIlpForm shift;
  shift.shift_edges_only = true;
  RepairIlpForm second;
  second.spare_paths = {0, 1};
  const Case cases[] = {
      // Three FTSVs, one spare: each needs a path to it (in-degree 3), one spare used.
      {"star, one path each", faulttest::StarGraph(), flow1, 4.0},
      // One FTSV, two spares: one path suffices, one spare.
      {"direct, one path", faulttest::DirectGraph(), flow1, 2.0},
      // Every FTSV straight into both spares: each spare is entered by three shift edges.
      {"bipartite, shift edges only", faulttest::BipartiteGraph(), shift, 3.0},
      // The same with paths to the second spare only: three edges into it, split edges free.
      {"bipartite, second spare only", faulttest::BipartiteGraph(), second, 3.0},
      // The chain: the spare's split edge has in-degree 1, the spare's in-node 1 via the shift.
      {"chain, shift edges only", faulttest::ChainGraph(), shift, 1.0},
  };
  for (const Case& c : cases) {
    ResetRunState();
    RunDir run;
    ASSERT_TRUE(run.Load(c.g));
    MipControl control;
    control.tm_lim = 60000;
    const MipSolution s = SolveMip(BuildRepairIlpModel(c.g.F, c.g.S, edgeData, c.form), control);
    ASSERT_EQ(s.outcome, kMipOptimal) << c.name;
    EXPECT_DOUBLE_EQ(s.objective, c.objective) << c.name;
    FreeRepairGraphMatrices();
  }
}

// The proximity search writes to the terminal unless GLPK's output is off for the whole search.
TEST(RepairIlpForm, SearchesPrintNothing) {
  for (const Graph& g : {faulttest::ChainGraph(), faulttest::BipartiteGraph(),
                         Graph{3, 2, {{0, 1}, {1, 2}, {2, 0}, {0, 3}, {1, 4}, {2, 3}, {2, 4}}}})
    for (bool shift : {false, true}) {
      ResetRunState();
      RunDir run;
      ASSERT_TRUE(run.Load(g));
      RepairIlpForm form;
      form.shift_edges_only = shift;
      MipControl control;
      control.ps_heur = true;
      control.tm_lim = 60000;
      testing::internal::CaptureStdout();
      const MipSolution s = SolveMip(BuildRepairIlpModel(g.F, g.S, edgeData, form), control);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << faulttest::GraphText(g);
      EXPECT_EQ(s.outcome, kMipOptimal);
      FreeRepairGraphMatrices();
    }
}

}  // namespace
