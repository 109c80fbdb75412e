// Spare sharing measures, merging of groups and compaction of the group tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fault/tables.h"
#include "fault/variants/group_merge.h"
#include "fault/variants/yield.h"
#include "grouping_invariants.h"
#include "tsv_fixture.h"

namespace {

using vartest::TsvTables;

// Each pair is measured in both argument orders, so the two measures must be symmetric even when
// containment holds one way only.
TEST(SpareSharing, ContainmentMeasures) {
  struct Case {
    const char* name;
    double ax, ay, al, ab, ar, at;  // TSV a and its region (left, bottom, right, top)
    double bx, by, bl, bb, br, bt;
    double connect, cost;
  };
  // Connect is 10 when each TSV lies in the other's region, 5 when just one does and 0 otherwise.
  // In these rows the cost equals 10 + 4 * connect, giving 50, 30 and 10. In the last row both
  // TSVs sit exactly on region corners, so the comparisons must include equality.
  const Case cases[] = {
      {"each inside the other", 0, 0, -5, -5, 5, 5, 3, 3, 0, 0, 10, 10, 10, 50},
      {"only b inside a", 0, 0, -5, -5, 5, 5, 3, 3, 4, 4, 10, 10, 5, 30},
      {"only a inside b", 0, 0, 1, 1, 2, 2, 3, 3, -1, -1, 4, 4, 5, 30},
      {"neither", 0, 0, 0, 0, 1, 1, 9, 9, 8, 8, 10, 10, 0, 10},
      {"on the border counts", 0, 0, -3, 0, 3, 3, 3, 3, 0, 0, 4, 4, 10, 50},
  };
  for (const Case& c : cases) {
    TsvTables t;
    const int a = t.Ftsv(1, c.ax, c.ay, c.al, c.ab, c.ar, c.at);
    const int b = t.Ftsv(1, c.bx, c.by, c.bl, c.bb, c.br, c.bt);
    EXPECT_EQ(ConnectforEdge(1, a, b), c.connect) << c.name;
    EXPECT_EQ(ConnectforEdge(1, b, a), c.connect) << c.name;
    EXPECT_EQ(FtsvCostforEdge(1, a, b), c.cost) << c.name;
    EXPECT_EQ(FtsvCostforEdge(1, b, a), c.cost) << c.name;
  }
}

TEST(SpareSharing, SharedCandidatesAndDistances) {
  TsvTables t;
  t.Ftsv(1, 0, 0);
  t.Ftsv(1, 3, 4);
  t.Ftsv(1, 10, 10);
  CandStsv.assign(2, {});
  // TSVs 0 and 1 share spares 4 and 7 at different positions, so the count must not depend on list
  // order; TSV 2 has an empty list and shares nothing.
  CandStsv[1] = {{4, 2, 7}, {7, 4, 9}, {}};
  EXPECT_EQ(CommonStsvNumforEdge(1, 0, 1), 2);
  EXPECT_EQ(CommonStsvNumforEdge(1, 1, 0), 2);
  EXPECT_EQ(CommonStsvNumforEdge(1, 0, 2), 0);
  FtsvEdge.assign(2, {});
  // The first argument limits how many leading pairs are searched. The Manhattan distances are 20,
  // 13 and 7 in list order, so one pair gives 20 and three give 7; with no pair the result stays
  // at the largest 32-bit int.
  FtsvEdge[1] = {{0, 2}, {1, 2}, {0, 1}};
  EXPECT_EQ(getMinDisVek(0, 1), 2147483647.0);
  EXPECT_EQ(getMinDisVek(1, 1), 20.0);
  EXPECT_EQ(getMinDisVek(3, 1), 7.0);
  EXPECT_EQ(getMinDisVek(99, 1), 7.0);  // only the pairs there are
  const int g0 = t.Group(1, {0});
  const int g1 = t.Group(1, {1});
  GroupStsvCand[1][g0] = {1, 5, 6};
  GroupStsvCand[1][g1] = {6, 1, 8};
  EXPECT_EQ(CommonStsvforTwoGroup(1, g0, g1), 2);
}

TEST(SpareSharing, CommonSparesOfASet) {
  TsvTables t;
  for (int i = 0; i < 4; ++i) t.Ftsv(1, i, 0);
  for (int k = 0; k < 5; ++k) t.Spare(1, k, 5);
  // Flags [k][i]: spares 1 and 4 serve TSVs 0, 1, 3; spare 2 serves 0 and 1 only.
  S_Fmapping.assign(2, {});
  S_Fmapping[1] = {{1, 0, 0, 0}, {1, 1, 1, 1}, {1, 1, 0, 0}, {0, 0, 0, 0}, {1, 1, 0, 1}};
  std::vector<int> list{99};
  // An empty set must give 0 and leave the list untouched, although every spare would trivially
  // serve all of its members. The array has one element because C++ has no zero-length arrays.
  int none[] = {0};
  EXPECT_EQ(CommonStsvforGroup(1, 0, none, list), 0);
  EXPECT_EQ(list, std::vector<int>{99});
  int three[] = {0, 1, 3};
  EXPECT_EQ(CommonStsvforGroup(1, 3, three, list), 2);
  // Results are appended, so the 99 survives; a caller wanting just the new spares clears the list
  // first, as is done below.
  EXPECT_EQ(list, (std::vector<int>{99, 1, 4}));
  int two[] = {1, 0};
  list.clear();
  EXPECT_EQ(CommonStsvforGroup(1, 2, two, list), 3);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 4}));
}

// Five groups of boundary 1 over TSVs 0..7, with candidates and yields.
class FiveGroups : public ::testing::Test {
 protected:
  FiveGroups() {
    for (int i = 0; i < 8; ++i) t_.F(1, t_.Ftsv(1, i, 0))->pro = 0.01 * (i + 1);
    for (int k = 0; k < 6; ++k) t_.S(1, t_.Spare(1, k, 9))->pro = 0.001 * (k + 1);
    // The members split TSVs 0..7 with no gap or repeat, which the consistency check relies on.
    const std::vector<std::vector<int>> members = {{0, 5}, {1}, {2, 6}, {3, 7}, {4}};
    const std::vector<std::vector<int>> cands = {{0, 1}, {1, 2, 3}, {2}, {3, 2, 5}, {4}};
    for (std::size_t g = 0; g < members.size(); ++g) {
      t_.Group(1, members[g]);
      GroupStsvCand[1][g] = cands[g];
      // The yields run from 0.5 to 0.9, all different, so an entry that compaction moves to the
      // wrong index shows up.
      GroupYield[1][g] = 0.5 + 0.1 * g;
    }
  }
  TsvTables t_;
};

TEST_F(FiveGroups, MergeAndCompaction) {
  MergeTwoGroup(1, 3, 1);
  EXPECT_EQ(vParts[1], (std::vector<int>{1, 3, 7}));
  EXPECT_EQ(vParts[3], (std::vector<int>{3, 7}));  // keeps its members until compaction
  EXPECT_EQ(GroupLabel, (std::vector<int>{0, 0, 0, 1, 0}));
  // The merged candidates are the intersection of {1, 2, 3} and {3, 2, 5}, since a shared spare
  // has to serve both former groups.
  EXPECT_EQ(GroupStsvCand[1][1], (std::vector<int>{2, 3}));
  std::vector<int> merged = vParts[1];
  EXPECT_DOUBLE_EQ(GroupYield[1][1], getGroupYield(1, 1, 3, merged));

  // Compaction drops the labelled group 3 and moves group 4 down to index 3 in every per-group
  // table; the labels must then be zero again for the next round.
  UpdateGroup(1);
  ASSERT_EQ(vParts.size(), 4u);
  EXPECT_EQ(vParts[3], (std::vector<int>{4}));  // the former group 4
  EXPECT_EQ(GroupStsvCand[1][3], (std::vector<int>{4}));
  EXPECT_DOUBLE_EQ(GroupYield[1][3], 0.9);
  EXPECT_EQ(groupNum[1], 4);
  EXPECT_EQ(GroupLabel, (std::vector<int>(4, 0)));
  vartest::ExpectConsistentGroups(1);
}

// If a self-merge labelled group 2, compaction would drop it and TSVs 2 and 6 would be left
// without a group.
TEST_F(FiveGroups, MergingAGroupWithItselfChangesNothing) {
  const auto parts = vParts;
  const auto cands = GroupStsvCand;
  MergeTwoGroup(1, 2, 2);
  UpdateGroup(1);
  EXPECT_EQ(vParts, parts);
  EXPECT_EQ(GroupStsvCand, cands);
  vartest::ExpectConsistentGroups(1);
}

// With the labels of the first round left behind, the second compaction would drop the wrong
// groups; reset labels keep every TSV in exactly one group round after round.
TEST_F(FiveGroups, RepeatedRoundsKeepEveryTsvGrouped) {
  // Each pair uses the numbering left by the previous compaction: five groups shrink to four,
  // three, two and one. The pairs name the larger index first in some rounds and second in others.
  const std::vector<std::pair<int, int>> rounds = {{4, 0}, {1, 2}, {0, 1}, {1, 0}};
  for (const auto& r : rounds) {
    MergeTwoGroup(1, r.first, r.second);
    UpdateGroup(1);
    vartest::ExpectConsistentGroups(1);
  }
  EXPECT_EQ(vParts.size(), 1u);
  EXPECT_EQ(groupNum[1], 1);
}

TEST_F(FiveGroups, GroupsThatDoNotExistChangeNothing) {
  const auto parts = vParts;
  testing::internal::CaptureStdout();
  // Index 5 is one past the last group, and the next call tries a negative index.
  MergeTwoGroup(1, 1, 5);
  MergeTwoGroup(1, -1, 2);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("MergeTwoGroup"), std::string::npos);
  EXPECT_EQ(vParts, parts);
}

}  // namespace
