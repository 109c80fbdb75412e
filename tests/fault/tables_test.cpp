// Per-group result tables and the reset of the fault-tolerance state.
#include <gtest/gtest.h>

#include <vector>

#include "core/run.h"
#include "fault/tables.h"

namespace {

TEST(FaultTables, GroupResultsGrowToTheGroupNumber) {
  ResetRunState();
  EXPECT_TRUE(HeuristicUseStsv.empty());
  StoreGroupResult(HeuristicUseStsv, 7, 2);
  EXPECT_EQ(HeuristicUseStsv, (std::vector<int>{0, 0, 0, 0, 0, 0, 0, 2}));
  StoreGroupResult(HeuristicUseStsv, 3, 1);  // inside: no growth
  EXPECT_EQ(HeuristicUseStsv.size(), 8u);
  EXPECT_EQ(HeuristicUseStsv[3], 1);
  StoreGroupResult(HeuristicUseStsv, -1, 9);  // a negative group is never stored
  EXPECT_EQ(HeuristicUseStsv.size(), 8u);
  ILPUseStsv.assign(2, 4);  // the driver's one entry per group
  StoreGroupResult(ILPUseStsv, 4, 1);
  EXPECT_EQ(ILPUseStsv, (std::vector<int>{4, 4, 0, 0, 1}));
}

TEST(FaultTables, RunResetRestoresTheStartState) {
  graphnum = 3;
  npart = 7;
  lamda_a = 0.9;
  gridArray[5].cnges = 1.0;
  CandStsv.resize(4);
  HeuristicUseStsv.assign(3, 1);
  edgeData.push_back(tagEDGEVEK{1, 2, 0, 1, 3});
  graphMatrix.assign(2, std::vector<int>(3, 1));
  ResetRunState();
  EXPECT_EQ(graphnum, 0);
  EXPECT_EQ(npart, 2);
  EXPECT_EQ(ubfactor, 5);
  EXPECT_EQ(lamda_a, 0.5);
  EXPECT_EQ(vwgts, nullptr);
  EXPECT_EQ(gridArray[5].cnges, 100.0);
  EXPECT_TRUE(CandStsv.empty());
  EXPECT_TRUE(HeuristicUseStsv.empty());
  EXPECT_TRUE(edgeData.empty());
  EXPECT_TRUE(graphMatrix.empty());
}

}  // namespace
