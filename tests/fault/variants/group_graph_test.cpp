// Repair graphs of a group built from the TSV tables: the containment rules, the split graph,
// and the round trip through the graph file.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "fault/repair_fixture.h"
#include "fault/repair_graph.h"
#include "fault/tables.h"
#include "fault/variants/group_graph.h"
#include "tsv_fixture.h"

namespace {

using vartest::TsvTables;

std::vector<std::pair<int, int>> Edges(const std::vector<tagEDGEVEK>& list) {
  std::vector<std::pair<int, int>> out;
  for (std::size_t n = 0; n < list.size(); ++n) {
    EXPECT_EQ(list[n].id, static_cast<int>(n));
    out.push_back({list[n].source, list[n].end});
  }
  return out;
}

// Boundary 1: an unused TSV, then F0 (0,0) region [-10,10]^2, F1 (5,5) region [0,20]^2, F2
// (40,0) region [35,45]x[-5,5]; spares: an unused one, A at (25,5) and B at (100,100) in cells
// of 10 x 10. Group 0 = F0, F1, F2 with spares A, B (and B alone as the exact choice).
class ThreeTsvGroup : public ::testing::Test {
 protected:
  ThreeTsvGroup() {
    t_.Ftsv(1, 500, 500);
    t_.Ftsv(1, 0, 0, -10, -10, 10, 10);
    t_.Ftsv(1, 5, 5, 0, 0, 20, 20);
    t_.Ftsv(1, 40, 0, 35, -5, 45, 5);
    t_.Spare(1, 0, 0);
    t_.Spare(1, 25, 5);
    t_.Spare(1, 100, 100);
    t_.Group(1, {1, 2, 3}, {1, 2}, {2});
  }
  TsvTables t_;
};

TEST_F(ThreeTsvGroup, ContainmentRules) {
  ASSERT_EQ(constructGraph(1, 0), 0);
  // F0 and F1 lie in each other's region; A is 15 right of F0's region (more than a cell), 5
  // right of F1's (less than a cell) and on the left border of F2's widened region; B is far.
  const std::vector<std::vector<int>> matrix = {{0, 1, 0, 0, 0}, {1, 0, 0, 1, 0}, {0, 0, 0, 1, 0}};
  EXPECT_EQ(graphMatrix, matrix);
  EXPECT_EQ(OriEdgeNum, 4);
  EXPECT_EQ(Edges(OriedgeData), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}, {1, 3}, {2, 3}}));

  ASSERT_EQ(constructGraphNew(1, 0), 0);
  EXPECT_EQ(Edges(OriedgeData), (std::vector<std::pair<int, int>>{{0, 1}, {0, 3}, {0, 4}, {1, 0}, {1, 3}, {1, 4},
                                                                 {2, 3}, {2, 4}}));

  ASSERT_EQ(constructFtsvGraph(1, 0), 0);
  EXPECT_EQ(OriFtsvEdgeNum, 2);
  EXPECT_EQ(Edges(OriFtsvedgeData), (std::vector<std::pair<int, int>>{{0, 1}, {1, 0}}));

  // The exact choice's graph: every TSV to its one spare; the edge list stays as it was.
  ASSERT_EQ(constructGraph2(1, 0), 0);
  EXPECT_EQ(graphMatrix, (std::vector<std::vector<int>>{{0, 1, 0, 1}, {1, 0, 0, 1}, {0, 0, 0, 1}}));
  EXPECT_EQ(OriEdgeNum, 8);
}

TEST_F(ThreeTsvGroup, SplitGraphEqualsTheFileRoundTrip) {
  for (int built = 0; built < 2; ++built) {
    ASSERT_EQ(built == 0 ? constructGraph(1, 0) : constructGraphNew(1, 0), 0);
    ASSERT_EQ(splitGraph(1, 0), 0);
    const std::vector<tagEDGEVEK> split = edgeData;
    EXPECT_EQ(EdgeNum, 3 + 2 + OriEdgeNum);
    faulttest::RunDir run;
    RepairGraphHeader h;
    h.layer = 1;
    h.ftsv_num = 3;
    h.stsv_num = 2;
    std::vector<std::pair<int, int>> edges = Edges(OriedgeData);
    ASSERT_EQ(WriteRepairGraph("data/G_2/G_1.txt", kRepairGraphPlain, h, edges), 0);
    graphnum = 1;
    ASSERT_EQ(ReadRepairGraph(kRepairGraphPlain, &h), 0);
    ASSERT_EQ(edgeData.size(), split.size());
    for (std::size_t n = 0; n < split.size(); ++n) {
      EXPECT_EQ(edgeData[n].id, split[n].id);
      EXPECT_EQ(edgeData[n].source, split[n].source);
      EXPECT_EQ(edgeData[n].end, split[n].end);
      EXPECT_EQ(edgeData[n].type, split[n].type);
    }
    FreeRepairGraphMatrices();
  }
  ASSERT_EQ(constructGraph2(1, 0), 0);
  ASSERT_EQ(splitGraph2(1, 0), 0);
  EXPECT_EQ(EdgeNum, 3 + 1 + 5);
}

TEST_F(ThreeTsvGroup, ASplitTakesOnlyTheMatrixOfItsOwnBuilder) {
  testing::internal::CaptureStdout();
  ASSERT_EQ(constructGraph2(1, 0), 0);
  EXPECT_EQ(splitGraph(1, 0), -1);  // built from the other spare list
  ASSERT_EQ(constructGraph(1, 0), 0);
  EXPECT_EQ(splitGraph2(1, 0), -1);
  const int other = t_.Group(1, {0}, {1, 2});
  EXPECT_EQ(splitGraph(1, other), -1);  // the matrix belongs to group 0
  GroupInsertStsv[1][0].push_back(0);   // group 0's spare list changed since the build
  EXPECT_EQ(splitGraph(1, 0), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("splitGraph"), std::string::npos);
}

TEST_F(ThreeTsvGroup, NumbersOutsideTheTablesAreRefused) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(constructGraph(1, 1), -1);  // no group 1
  EXPECT_EQ(constructGraph(0, 0), -1);  // layer 0 has no spare list
  GroupInsertStsv[1][0] = {1, 3};       // spare 3 does not exist
  EXPECT_EQ(constructGraphNew(1, 0), -1);
  EXPECT_TRUE(graphMatrix.empty());
  vParts[0].push_back(4);  // TSV 4 does not exist
  EXPECT_EQ(constructFtsvGraph(1, 0), -1);
  EXPECT_FALSE(testing::internal::GetCapturedStdout().empty());
}

TEST(GroupGraph, OneTsvReachesEverySpareOnlyUnderTheNewRule) {
  TsvTables t;
  t.Ftsv(1, 0, 0, -1, -1, 1, 1);
  t.Spare(1, 50, 0);
  t.Spare(1, 0, 50);
  t.Group(1, {0}, {0, 1});
  ASSERT_EQ(constructGraph(1, 0), 0);
  EXPECT_EQ(OriEdgeNum, 0);
  ASSERT_EQ(constructGraphNew(1, 0), 0);
  EXPECT_EQ(Edges(OriedgeData), (std::vector<std::pair<int, int>>{{0, 1}, {0, 2}}));
  ASSERT_EQ(constructFtsvGraph(1, 0), 0);
  EXPECT_EQ(OriFtsvEdgeNum, 0);
}

}  // namespace
