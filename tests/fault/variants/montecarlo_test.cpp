// Monte Carlo fault trials: certain outcomes at defect probability 0 and 1, repeatable counts
// from a seed, the group counting rule, the clustered model's probabilities and the draws used.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/random.h"
#include "fault/tables.h"
#include "fault/variants/montecarlo.h"
#include "tsv_fixture.h"
#include "via/assign.h"

namespace {

using vartest::TsvTables;

// Every boundary with F functional TSVs on a grid of 10-unit steps, in groups of `size` (the
// last one smaller), numbered from 0 on each boundary (vParts holds boundary 1's).
void GroupedBoundaries(TsvTables& t, int F, int size) {
  for (int la = 1; la < tier_no; ++la) {
    std::vector<int> members;
    for (int i = 0; i < F; ++i) {
      members.push_back(t.Ftsv(la, 10.0 * (i % 8), 10.0 * (i / 8)));
      if (static_cast<int>(members.size()) == size || i == F - 1) {
        // Groups are per boundary: groupid counts from 0 on each.
        const int g = la == 1 ? t.Group(1, members) : static_cast<int>(groupNum[la]);
        if (la != 1) {
          for (int m : members) f_TSV[la][m]->groupid = g;
          groupNum[la] = g + 1;
        }
        members.clear();
      }
    }
  }
}

int Successes(int (*trial)(), int n) {
  int ok = 0;
  for (int i = 0; i < n; ++i) ok += trial();
  return ok;
}

TEST(MonteCarlo, CertainOutcomes) {
  for (int tiers : {2, 3}) {
    SCOPED_TRACE(std::to_string(tiers) + " tiers");
    TsvTables t(tiers, 1);
    GroupedBoundaries(t, 24, 4);
    init_genrand(3);
    defect_pro = 0.0;
    EXPECT_EQ(Successes(MonteCarloSimulatedCluster, 50), 50);
    EXPECT_EQ(Successes(MonteCarloSimulatedRandom, 50), 50);  // no centres left by the last draw
    defect_pro = 1.0;
    EXPECT_EQ(Successes(MonteCarloSimulatedCluster, 50), 0);
    EXPECT_EQ(Successes(MonteCarloSimulatedRandom, 50), 0);
  }
}

TEST(MonteCarlo, TheSameSeedGivesTheSameCount) {
  TsvTables t(3, 1);
  GroupedBoundaries(t, 40, 4);
  defect_pro = 0.02;
  std::vector<int> counts;
  for (unsigned long seed : {17ul, 17ul, 18ul}) {
    init_genrand(seed);
    counts.push_back(Successes(MonteCarloSimulatedCluster, 200) * 1000 + Successes(MonteCarloSimulatedRandom, 200));
  }
  EXPECT_EQ(counts[0], counts[1]);
  // Neither certain nor impossible at this rate, so the counts say something.
  EXPECT_GT(counts[0] / 1000, 0);
  EXPECT_LT(counts[0] / 1000, 200);
}

TEST(MonteCarlo, UniformTrialCountsPerGroup) {
  struct Case {
    const char* name;
    int group_size;  // all in one group (8) or each its own (1)
    int centres;
    int ngs;
    int result;
  };
  const Case cases[] = {
      {"two defects in one group, Ngs 1", 8, 2, 1, 0},
      {"two defects in one group, Ngs 2", 8, 2, 2, 1},
      {"every TSV its own group", 1, 5, 1, 1},
      {"no centre", 8, 0, 1, 1},
      {"more centres than TSVs: all of them, once", 1, 12, 1, 1},
  };
  for (const Case& c : cases) {
    TsvTables t(2, c.ngs);
    GroupedBoundaries(t, 8, c.group_size);
    cluster_center_num[1] = c.centres;
    faultFtsv[1].assign(std::min(c.centres, 3), FaultFTSV{-1, -1, -1});
    init_genrand(5);
    testing::internal::CaptureStdout();
    EXPECT_EQ(MonteCarloSimulatedRandom(), c.result) << c.name;
    testing::internal::GetCapturedStdout();
    const int drawn = std::min(c.centres, 8);
    int marked = 0;
    for (SIGVIA* v : f_TSV[1]) marked += v->center;
    EXPECT_EQ(marked, drawn) << c.name;
    for (int r = 0; r < drawn; ++r) {
      const FaultFTSV& f = faultFtsv[1][r];
      ASSERT_GE(f.id, 0) << c.name;
      EXPECT_EQ(f_TSV[1][f.id]->center, 1) << c.name;
      EXPECT_EQ(f.x, f_TSV[1][f.id]->x) << c.name;
      EXPECT_EQ(f.y, f_TSV[1][f.id]->y) << c.name;
    }
  }
}

TEST(MonteCarlo, UniformTrialDrawsOnlyWhatItNeeds) {
  TsvTables t(2, 1);
  GroupedBoundaries(t, 6, 1);
  cluster_center_num[1] = 3;
  init_genrand(11);
  // Replay the stream: three distinct picks modulo 6, redrawing repeats.
  std::vector<int> expected;
  unsigned long long draws = 0;
  while (expected.size() < 3) {
    const int j = static_cast<int>(genrand_int31() % 6);
    ++draws;
    if (std::find(expected.begin(), expected.end(), j) == expected.end()) expected.push_back(j);
  }
  init_genrand(11);
  const unsigned long long before = genrand_draw_count();
  EXPECT_EQ(MonteCarloSimulatedRandom(), 1);
  EXPECT_EQ(genrand_draw_count() - before, draws);
  for (int r = 0; r < 3; ++r) EXPECT_EQ(faultFtsv[1][r].id, expected[r]);
}

TEST(MonteCarlo, UngroupedDefectIsNotRepairable) {
  TsvTables t(2, 1);
  for (int i = 0; i < 4; ++i) t.Ftsv(1, i, 0);
  t.Group(1, {0, 1, 2});  // TSV 3 has no group
  cluster_center_num[1] = 4;
  EXPECT_EQ(MonteCarloSimulatedRandom(), 0);
  t.Group(1, {3});
  cluster_center_num[1] = 1;
  for (int seed = 0; seed < 10; ++seed) {
    init_genrand(seed);
    EXPECT_EQ(MonteCarloSimulatedRandom(), 1);
  }
}

// The clustered trial's centre count is a Poisson draw from the same stream, the first centre
// has three times defect_pro, every other TSV the clustered value of the placed centres, and
// no TSV keeps a selection weight as its probability.
TEST(MonteCarlo, ClusteredTrialProbabilities) {
  TsvTables t(2, 8);
  GroupedBoundaries(t, 30, 30);
  defect_pro = 0.1;
  cluster_coef = 1.0;
  for (unsigned long seed = 1; seed <= 20; ++seed) {
    init_genrand(seed);
    const int count = std::min(possion(30, defect_pro), 30);
    init_genrand(seed);
    MonteCarloSimulatedCluster();
    SCOPED_TRACE("seed " + std::to_string(seed));
    EXPECT_EQ(cluster_center_num[1], count);
    ASSERT_EQ(static_cast<int>(faultFtsv[1].size()), count);
    int placed = 0;
    for (const SIGVIA* v : f_TSV[1]) placed += v->center;
    ASSERT_LE(placed, count);
    if (placed == 0) continue;
    EXPECT_DOUBLE_EQ(f_TSV[1][faultFtsv[1][0].id]->pro, 3 * defect_pro);
    for (const SIGVIA* v : f_TSV[1]) {
      if (v->center == 1) {
        EXPECT_GE(v->pro, 3 * defect_pro);
        continue;
      }
      double pro = defect_pro;
      for (int c = 0; c < placed; ++c) {
        double d = std::fabs(v->x - faultFtsv[1][c].x) + std::fabs(v->y - faultFtsv[1][c].y);
        pro += defect_pro / d;
      }
      EXPECT_NEAR(v->pro, std::min(pro, 1.0), 1e-12);
    }
  }
}

}  // namespace
