// Exact spare choice of a group against a search over every subset of its candidates.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "fault/tables.h"
#include "fault/variants/spare_select.h"
#include "fault/variants/yield.h"
#include "tsv_fixture.h"

namespace {

using vartest::Lcg;
using vartest::TsvTables;

// The largest total distance from one member to the spares of `chosen` (s_TSV indices).
double WorstTotal(int la, const std::vector<int>& members, const std::vector<int>& chosen) {
  // For members at (0,0) and (10,0) and one spare at (2,0), the totals are 2 and 8, so the result
  // is 8.
  double worst = 0.0;
  for (int b : members) {
    double total = 0.0;
    for (int k : chosen)
      total += std::fabs(f_TSV[la][b]->x - s_TSV[la][k]->tsv_x) + std::fabs(f_TSV[la][b]->y - s_TSV[la][k]->tsv_y);
    worst = std::max(worst, total);
  }
  return worst;
}

// The best worst total over every choice of Ngs candidates; -1 when there are fewer.
double BruteForce(int la, const std::vector<int>& members, const std::vector<int>& cands) {
  const int Q = static_cast<int>(cands.size());
  // With too few candidates the marking below would write past the end of m. The -1 cannot be
  // mistaken for a cost, since distances are never negative.
  if (Q < Ngs) return -1.0;
  std::vector<char> m(Q, 0);
  // The search starts from the first Ngs candidates; NextMarking then steps through the other
  // choices until it returns false.
  for (int i = 0; i < Ngs; ++i) m[i] = 1;
  double best = -1.0;
  do {
    std::vector<int> chosen;
    for (int d = 0; d < Q; ++d)
      if (m[d]) chosen.push_back(cands[d]);
    const double w = WorstTotal(la, members, chosen);
    if (best < 0 || w < best) best = w;
  } while (NextMarking(m));
  return best;
}

// Ngs is 1 or 2 and Q runs from 0 to 4, so the trials include groups with too few candidates as
// well as solvable ones.
TEST(SpareChoice, MatchesTheSubsetSearch) {
  Lcg rng{99};
  int infeasible = 0, solved = 0;
  for (int trial = 0; trial < 40; ++trial) {
    TsvTables t(2, 1 + rng.Next(2));
    const int P = 1 + rng.Next(3), Q = rng.Next(5);
    std::vector<int> members, cands;
    t.Spare(1, 0, 0);  // not a candidate
    for (int i = 0; i < P; ++i) members.push_back(t.Ftsv(1, rng.Next(50), rng.Next(50)));
    for (int d = 0; d < Q; ++d) cands.push_back(t.Spare(1, rng.Next(50), rng.Next(50)));
    // The solver's list already holds spare 0, so the new choice must be appended after it and
    // starts at index 1.
    const int g = t.Group(1, members, {}, {0});
    GroupStsvCand[1][g] = cands;
    const double best = BruteForce(1, members, cands);
    SCOPED_TRACE("trial " + std::to_string(trial) + " P " + std::to_string(P) + " Q " + std::to_string(Q) +
                 " Ngs " + std::to_string(Ngs));
    testing::internal::CaptureStdout();
    const int size = compare_ILP(1, g);
    const std::string out = testing::internal::GetCapturedStdout();
    if (best < 0) {
      ++infeasible;
      EXPECT_EQ(size, -1);
      EXPECT_NE(out.find("no choice"), std::string::npos);
      // A failed call must leave the earlier entry as it was.
      EXPECT_EQ(GroupInsertStsvByIlp[1][g], std::vector<int>{0});
      continue;
    }
    ++solved;
    ASSERT_EQ(size, 1 + Ngs);
    const std::vector<int>& list = GroupInsertStsvByIlp[1][g];
    const std::vector<int> chosen(list.begin() + 1, list.end());
    EXPECT_TRUE(std::is_sorted(chosen.begin(), chosen.end()));  // candidate order
    for (int k : chosen) EXPECT_NE(std::find(cands.begin(), cands.end(), k), cands.end());
    // Only the cost is compared, as several subsets may tie for the best. Whole-number coordinates
    // keep the sums exact, so plain equality works.
    EXPECT_EQ(WorstTotal(1, members, chosen), best);
  }
  // These bounds keep the test from passing when the random trials hardly reach one of the two
  // outcomes.
  EXPECT_GT(infeasible, 0);
  EXPECT_GT(solved, 20);
}

// With Ngs = 2 and two candidates there is a single choice. It comes back in candidate order, s1
// before s0, not by index or distance.
TEST(SpareChoice, ExactlyNgsCandidatesAreAllTaken) {
  TsvTables t(2, 2);
  const int a = t.Ftsv(1, 0, 0), b = t.Ftsv(1, 10, 0);
  const int s0 = t.Spare(1, 5, 5), s1 = t.Spare(1, 100, 100);
  const int g = t.Group(1, {a, b});
  GroupStsvCand[1][g] = {s1, s0};
  EXPECT_EQ(compare_ILP(1, g), 2);
  EXPECT_EQ(GroupInsertStsvByIlp[1][g], (std::vector<int>{s1, s0}));
  EXPECT_EQ(compare_ILP(1, g), 4);  // a second call appends again
  testing::internal::CaptureStdout();
  // Group g + 1 does not exist, so the call returns -1 and prints a message with its own name.
  EXPECT_EQ(compare_ILP(1, g + 1), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("compare_ILP"), std::string::npos);
}

}  // namespace
