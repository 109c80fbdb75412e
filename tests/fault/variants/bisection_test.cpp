// Grouping by recursive hypergraph bisection: the acceptance test of a vertex set, the weights,
// and the invariants of the groups it makes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "fault/defect.h"
#include "fault/tables.h"
#include "fault/variants/bisection.h"
#include "fault/variants/group_merge.h"
#include "fault/variants/yield.h"
#include "grouping_invariants.h"
#include "tsv_fixture.h"

namespace {

using vartest::TsvTables;

// F functional TSVs on a line 10 apart (regions reaching 10 to either side) and spares 0..S-1
// at the same places; TSV i's candidates are the spares within `reach` places of it.
void LineBoundary(TsvTables& t, int F, int S, int reach) {
  for (int i = 0; i < F; ++i) t.Ftsv(1, 10.0 * i, 0, 10.0 * i - 10, -5, 10.0 * i + 10, 5);
  for (int k = 0; k < S; ++k) t.Spare(1, 10.0 * k, 0);
  CandStsv.assign(2, {});
  CandStsv[1].resize(F);
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      if (std::abs(i - k) <= reach) CandStsv[1][i].push_back(k);
  ConstructFtsvEdge();
  ASSERT_EQ(BuildSFmapping(), 0);
}

// Every group is small (at most two TSVs) or passed the acceptance test.
void ExpectGroupsAccepted() {
  for (std::size_t g = 0; g < vParts.size(); ++g) {
    if (vParts[g].size() <= 2) continue;
    std::vector<int> common;
    std::vector<int> members = vParts[g];
    const int n = CommonStsvforGroup(1, static_cast<int>(members.size()), members.data(), common);
    EXPECT_GE(n, Ngs + 1) << "group " << g;
    EXPECT_EQ(GroupStsvCand[1][g], common) << "group " << g;
    EXPECT_GT(GroupYield[1][g], Target_Yield) << "group " << g;
  }
}

TEST(Bisection, EdgeWeights) {
  int shared[] = {4, 0, 2, 3};
  double connect[] = {10, 5, 0, 0};
  EXPECT_DOUBLE_EQ(getEdgeWeightVek(1, 0, 1, nullptr, shared, connect, 0, 0.0, 4), 750.0);
  EXPECT_DOUBLE_EQ(getEdgeWeightVek(1, 0, 1, nullptr, shared, connect, 1, 0.0, 4), 250.0);
  EXPECT_DOUBLE_EQ(getEdgeWeightVek(1, 0, 1, nullptr, shared, connect, 2, 0.0, 4), 125.0);
  // Nothing shared anywhere: the shared-spare term is 0, not 0/0.
  int none[] = {0, 0};
  EXPECT_DOUBLE_EQ(getEdgeWeightVek(1, 0, 1, nullptr, none, connect, 1, 0.0, 0), 250.0);
  EXPECT_EQ(getMaxComStsvNum(4, shared), 4);
  EXPECT_EQ(getMaxComStsvNum(0, shared), 0);
  double yields[] = {0.2, 0.7, 0.1};
  EXPECT_DOUBLE_EQ(getMaxEdgeYield(3, yields), 0.7);
}

TEST(Bisection, SharingTsvsBecomeOneGroup) {
  TsvTables t(2, 1);
  LineBoundary(t, 4, 4, 9);  // every TSV has every spare
  recursivePartitionVek(1);
  ASSERT_EQ(vParts.size(), 1u);
  EXPECT_EQ(vParts[0], (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(GroupStsvCand[1][0], (std::vector<int>{0, 1, 2, 3}));
  EXPECT_GT(GroupYield[1][0], Target_Yield);
  EXPECT_DOUBLE_EQ(MaxStsvPro[1], 1e-4);
  vartest::ExpectConsistentGroups(1, false);
}

TEST(Bisection, AYieldEqualToTheTargetIsNotEnough) {
  setenv("FLOORPLANNER_SEED", "11", 1);
  for (double above : {0.0, 1.0}) {
    TsvTables t(2, 1);
    LineBoundary(t, 3, 3, 9);
    std::vector<int> all{0, 1, 2}, common{0, 1, 2};
    const double yield = getYield(1, 3, all.data(), common);
    Target_Yield = above == 0.0 ? yield : std::nextafter(yield, 0.0);
    recursivePartitionVek(1);
    if (above == 0.0) {
      EXPECT_GT(vParts.size(), 1u);  // bisected
    } else {
      EXPECT_EQ(vParts.size(), 1u);
    }
    vartest::ExpectConsistentGroups(1, false);
  }
}

TEST(Bisection, GroupsOfALineBoundary) {
  setenv("FLOORPLANNER_SEED", "5", 1);
  struct Case {
    const char* name;
    int F, S, reach, ngs;
    double target;
  };
  const Case cases[] = {
      {"neighbours share", 16, 16, 2, 1, 0.9999},
      {"two spares per group", 16, 16, 3, 2, 0.9999},
      {"nothing shared", 9, 9, 0, 1, 0.9999},
      {"unreachable target", 10, 10, 9, 1, 1.0},
      {"no spares", 7, 0, 1, 1, 0.9999},
  };
  for (const Case& c : cases) {
    TsvTables t(2, c.ngs);
    LineBoundary(t, c.F, c.S, c.reach);
    Target_Yield = c.target;
    recursivePartitionVek(1);
    SCOPED_TRACE(c.name);
    vartest::ExpectConsistentGroups(1, false);
    ExpectGroupsAccepted();
    if (c.target >= 1.0 || c.S == 0 || c.reach == 0) {
      for (const auto& g : vParts) EXPECT_LE(g.size(), 2u);
    }
  }
}

}  // namespace
