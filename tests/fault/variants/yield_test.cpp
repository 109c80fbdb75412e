// Repair yield: Comb and Calpgk against a Poisson-binomial dynamic program, and the wrappers'
// choice of functional-TSV and spare probabilities on hand-made tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fault/tables.h"
#include "fault/variants/yield.h"
#include "tsv_fixture.h"

namespace {

// Probability of exactly j events among independent events p, for j = 0..n.
std::vector<double> PoissonBinomial(const std::vector<double>& p) {
  // Before any event is counted, zero events is certain. For {0.1, 0.2} the list grows from {1} to
  // {0.9, 0.1} and then to {0.72, 0.26, 0.02}.
  std::vector<double> dist{1.0};
  for (double q : p) {
    std::vector<double> next(dist.size() + 1, 0.0);
    for (std::size_t j = 0; j < dist.size(); ++j) {
      // Each count j splits in two: the new event fails to happen and j stays, or it happens and j
      // becomes j + 1.
      next[j] += dist[j] * (1.0 - q);
      next[j + 1] += dist[j] * q;
    }
    dist = next;
  }
  return dist;
}

// Probability that the failing functional TSVs are no more than the working spares.
double YieldOracle(const std::vector<double>& pgf, const std::vector<double>& pgs) {
  // Both distributions count failures: a failing functional TSVs need a working spares, and ngs -
  // b spares work, hence the test a + b <= ngs.
  const std::vector<double> f = PoissonBinomial(pgf), s = PoissonBinomial(pgs);
  const int ngs = static_cast<int>(pgs.size());
  double y = 0.0;
  for (std::size_t a = 0; a < f.size(); ++a)
    for (std::size_t b = 0; b < s.size(); ++b)
      if (static_cast<int>(a + b) <= ngs) y += f[a] * s[b];
  return y;
}

// A named list of event probabilities; the name appears in the failure message.
struct ProbabilityCase {
  const char* name;
  std::vector<double> p;
};

// One list serves both as functional TSVs and as spares, so the Calpgk test runs it against itself
// in all pairings, including no TSVs, no spares and events that are certain or impossible.
const std::vector<ProbabilityCase>& Cases() {
  static const std::vector<ProbabilityCase> cases = {
      {"none", {}},
      {"worked example", {0.1, 0.2, 0.3}},
      {"all zero", {0.0, 0.0, 0.0, 0.0}},
      {"all one", {1.0, 1.0, 1.0}},
      {"mixed with certain events", {0.0, 1.0, 0.5, 0.25, 1e-4}},
      {"eight", {0.01, 0.9, 0.33, 0.5, 0.07, 0.61, 0.2, 0.999}},
  };
  return cases;
}

TEST(RepairYield, CombIsThePoissonBinomialDistribution) {
  for (const ProbabilityCase& c : Cases()) {
    std::vector<double> p = c.p;
    const int n = static_cast<int>(p.size());
    const std::vector<double> dist = PoissonBinomial(p);
    for (int k = 0; k <= n; ++k) EXPECT_NEAR(Comb(n, k, p.data()), dist[k], 1e-12) << c.name << " k " << k;
    // Counts outside 0..n are impossible events and must give exactly zero.
    EXPECT_EQ(Comb(n, n + 1, p.data()), 0.0) << c.name;
    EXPECT_EQ(Comb(n, -1, p.data()), 0.0) << c.name;
  }
  std::vector<double> p{0.1, 0.2, 0.3};
  // No event: 0.9 * 0.8 * 0.7 = 0.504. Exactly one: 0.056 + 0.126 + 0.216 = 0.398.
  EXPECT_NEAR(Comb(3, 0, p.data()), 0.504, 1e-12);
  EXPECT_NEAR(Comb(3, 1, p.data()), 0.398, 1e-12);
  EXPECT_EQ(Comb(0, 0, nullptr), 1.0);
}

TEST(RepairYield, CalpgkAgainstTheDistributions) {
  for (const ProbabilityCase& f : Cases())
    for (const ProbabilityCase& s : Cases()) {
      std::vector<double> pgf = f.p, pgs = s.p;
      EXPECT_NEAR(Calpgk(static_cast<int>(pgf.size()), pgf.data(), static_cast<int>(pgs.size()), pgs.data()),
                  YieldOracle(pgf, pgs), 1e-12)
          << f.name << " / " << s.name;
    }
  // One spare that never fails covers any single failure, so only both TSVs failing loses: 1 - 0.1
  // * 0.1 = 0.99. Without a spare both must work: 0.9 * 0.9 = 0.81.
  std::vector<double> two{0.1, 0.1}, spare{0.0};
  EXPECT_NEAR(Calpgk(2, two.data(), 1, spare.data()), 0.99, 1e-12);
  EXPECT_NEAR(Calpgk(2, two.data(), 0, nullptr), 0.81, 1e-12);
}

// Three checks together prove full coverage: the number of markings is the binomial coefficient,
// no two are equal, and each has exactly k marks.
TEST(RepairYield, MarkingsVisitEverySubsetOnce) {
  for (int n = 1; n <= 7; ++n)
    for (int k = 0; k <= n; ++k) {
      std::vector<char> m(n, 0);
      for (int i = 0; i < k; ++i) m[i] = 1;
      std::vector<std::vector<char>> seen{m};
      while (NextMarking(m)) seen.push_back(m);
      long long binom = 1;
      // Multiplying before dividing keeps every step a whole number: for n = 5, k = 2 it goes 1,
      // 5, 10.
      for (int i = 0; i < k; ++i) binom = binom * (n - i) / (i + 1);
      EXPECT_EQ(static_cast<long long>(seen.size()), binom) << n << " " << k;
      // Sorting brings equal markings side by side, which adjacent_find needs to see duplicates.
      std::sort(seen.begin(), seen.end());
      EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end()) == seen.end()) << n << " " << k;
      for (const auto& s : seen) EXPECT_EQ(std::count(s.begin(), s.end(), 1), k);
    }
}

// Boundary 1: functional TSVs at 0.1, 0.2, 0.05; spares at 0.3, 0.01, 0.02.
class YieldTables : public ::testing::Test {
 protected:
  // Ngs is 1 here. Indices follow the order of creation, so TSV 0 has 0.1 and spare 0 has 0.3; the
  // tests below rely on that.
  YieldTables() : t_(2, 1) {
    for (double p : {0.1, 0.2, 0.05}) t_.F(1, t_.Ftsv(1, 0, 0))->pro = p;
    for (double p : {0.3, 0.01, 0.02}) t_.S(1, t_.Spare(1, 0, 0))->pro = p;
  }
  vartest::TsvTables t_;
};

TEST_F(YieldTables, WrappersTakeTheRightProbabilities) {
  // The inserted spares {1, 2} and the ILP spares {0} differ on purpose, so a wrapper that reads
  // the wrong list gives another yield.
  const int g = t_.Group(1, {0, 2}, {1, 2}, {0});
  GroupStsvCand[1][g] = {1, 2};
  CandStsv.assign(2, {});
  // Candidates are listed per functional TSV: TSV 0 has spares 0 and 1, TSV 1 has none, TSV 2 has
  // spare 2.
  CandStsv[1] = {{0, 1}, {}, {2}};
  std::vector<int> members = vParts[g];
  // Group: TSVs 0.1 and 0.05 with Ngs = 1 spare at the largest candidate pro, 0.02.
  EXPECT_NEAR(getGroupYield(1, g, 2, members), YieldOracle({0.1, 0.05}, {0.02}), 1e-12);
  // Here idx names functional TSV 1 (0.2) and list holds spares 0 and 2, of which the larger
  // probability, 0.3, counts: 1 - 0.2 * 0.3 = 0.94.
  std::vector<int> list{0, 2};
  int idx[] = {1};
  EXPECT_NEAR(getYield(1, 1, idx, list), YieldOracle({0.2}, {0.3}), 1e-12);
  // Three copies of TSV 0 with a spare at 0.3; TSV 1 has no candidate: a spare that never fails.
  EXPECT_NEAR(getOneFtsvYield(1, 3, 0), YieldOracle({0.1, 0.1, 0.1}, {0.3}), 1e-12);
  EXPECT_NEAR(getOneFtsvYield(1, 2, 1), YieldOracle({0.2, 0.2}, {0.0}), 1e-12);
  EXPECT_DOUBLE_EQ(getMaxStsvPro(1), 0.3);
  MaxStsvPro.assign(2, 0.0);
  // The value differs from the real maximum of 0.3, which shows that getEdgeYield reads this table
  // instead of searching the spares.
  MaxStsvPro[1] = 0.25;
  EXPECT_NEAR(getEdgeYield(1, 0, 1), YieldOracle({0.1, 0.2}, {0.25}), 1e-12);
  // Accurate: every given spare at its own pro, beyond Ngs too.
  EXPECT_NEAR(getGroupAccurateYield(1, g, 2, members), YieldOracle({0.1, 0.05}, {0.01, 0.02}), 1e-12);
  // The ILP form uses spare 0 alone: 0.855 + 0.14 * 0.7 = 0.953.
  EXPECT_NEAR(getGroupAccurateYieldByIlp(1, g, 2, members), YieldOracle({0.1, 0.05}, {0.3}), 1e-12);
}

// Every bad number must give a yield of exactly 0: a group, member, spare or boundary that the
// tables do not hold.
TEST_F(YieldTables, NumbersOutsideTheTablesGiveZero) {
  const int g = t_.Group(1, {0}, {7});
  std::vector<int> bad{5};
  std::vector<int> good{0};
  testing::internal::CaptureStdout();
  EXPECT_EQ(getGroupYield(1, g + 1, 1, good), 0.0);
  // Member 5 is beyond the three functional TSVs, although the group itself exists.
  EXPECT_EQ(getGroupYield(1, g, 1, bad), 0.0);
  EXPECT_EQ(getGroupAccurateYield(1, g, 1, good), 0.0);  // spare 7 does not exist
  EXPECT_EQ(getOneFtsvYield(3, 1, 0), 0.0);
  EXPECT_EQ(getEdgeYield(1, 0, 2), 0.0);  // no MaxStsvPro
  EXPECT_EQ(getMaxStsvPro(9), 0.0);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("getGroupYield"), std::string::npos);
  EXPECT_NE(out.find("getEdgeYield"), std::string::npos);
}

}  // namespace
