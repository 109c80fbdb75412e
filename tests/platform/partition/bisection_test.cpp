// The partitioner's internal bisection pieces: balance windows and FM refinement.
#include "platform/partition/bisection.h"

#include <gtest/gtest.h>

#include "test_util.h"

namespace {

using fp_partition::BalanceWindow;
using fp_partition::Hypergraph;

// Passes null when there are no vertex weights, the form in which the partitioner takes unit
// weights.
Hypergraph build(const partition_test::Hg& h) {
  return fp_partition::makeHypergraph(h.n, h.edges(), h.vw.empty() ? nullptr : h.vw.data(), h.eptr.data(),
                                      h.eind.data(), h.hew.data());
}

// Compares the window with withinBalance, which works out the same rule separately, for the
// floor(k/2) : rest splits that recursive bisection makes.
TEST(BalanceWindow, MatchesTheIndependentRule) {
  for (std::int64_t W : {0, 1, 2, 3, 7, 10, 99, 100, 1001, 123457}) {
    for (int k = 2; k <= 10; ++k) {
      for (int ub : {1, 5, 10, 49}) {
        const BalanceWindow w = fp_partition::balanceWindow(W, k / 2, k - k / 2, ub);
        ASSERT_LE(w.lo, w.hi);
        // Reaching three units beyond each end tests rejected weights as well as admitted ones;
        // the clamp keeps x within 0 .. W.
        for (std::int64_t x = std::max<std::int64_t>(0, w.lo - 3); x <= std::min(W, w.hi + 3); ++x)
          EXPECT_EQ(w.violation(x) == 0, partition_test::withinBalance(x, W, k / 2, k, ub))
              << "W " << W << " k " << k << " ub " << ub << " x " << x;
      }
    }
  }
}

TEST(FmRefinement, NeverEndsWorseThanItStarts) {
  // vertices, hyperedges, largest hyperedge, largest hyperedge weight, largest vertex weight
  struct Case {
    int n, m, maxSize, maxW, maxVw;
  };
  // The last case's gains exceed the bucket array and go through the ordered buckets.
  const Case cases[] = {{12, 20, 3, 5, 0}, {60, 120, 4, 3, 3}, {300, 700, 6, 9, 5}, {150, 300, 4, 1000000, 2}};
  std::mt19937 r(77);
  for (const Case& c : cases) {
    for (int trial = 0; trial < 12; ++trial) {
      SCOPED_TRACE("n " + std::to_string(c.n) + " trial " + std::to_string(trial));
      const partition_test::Hg h = partition_test::randomHg(r(), c.n, c.m, c.maxSize, c.maxW, c.maxVw);
      const Hypergraph g = build(h);
      // Varies the split and the tolerance separately: trial 5 gives shares 1 : 2 with ub 9, trial
      // 0 gives 1 : 1 with ub 1.
      const BalanceWindow win = fp_partition::balanceWindow(g.totalWeight(), 1, 1 + trial % 2, 1 + 4 * (trial % 3));
      // Random starts, some heavily one-sided.
      std::vector<int> side(static_cast<std::size_t>(g.n));
      // Bias 0 puts all vertices on side 1, while bias 9 puts about nine in ten on side 0.
      const int bias = static_cast<int>(r() % 10);
      for (int& s : side) s = static_cast<int>(r() % 10) < bias ? 0 : 1;
      const std::int64_t viol0 = win.violation(fp_partition::sideWeight(g, side));
      const std::int64_t cut0 = fp_partition::cutWeight(g, side);
      const std::int64_t cut = fp_partition::refineFm(g, win, side);
      const std::int64_t viol1 = win.violation(fp_partition::sideWeight(g, side));
      // The returned cut must describe the sides as refineFm left them, by the library's own count
      // and by the independent one.
      EXPECT_EQ(cut, fp_partition::cutWeight(g, side));
      EXPECT_EQ(cut, partition_test::cutOf(h, side));
      // Violation is compared first and cut second, so the cut may grow when that buys better
      // balance.
      EXPECT_TRUE(viol1 < viol0 || (viol1 == viol0 && cut <= cut0))
          << "start (" << viol0 << ", " << cut0 << ") end (" << viol1 << ", " << cut << ")";
      for (int s : side) ASSERT_TRUE(s == 0 || s == 1);
    }
  }
}

TEST(FmRefinement, ImprovesARandomBalancedStart) {
  const partition_test::Hg h = partition_test::randomHg(5, 200, 400, 3, 1, 0);
  const Hypergraph g = build(h);
  const BalanceWindow win = fp_partition::balanceWindow(g.totalWeight(), 1, 1, 5);
  std::vector<int> side(static_cast<std::size_t>(g.n));
  // Alternating 200 unit weights gives 100 on each side, so the start already meets the window and
  // any gain must come from the cut.
  for (int v = 0; v < g.n; ++v) side[v] = v % 2;
  const std::int64_t cut0 = fp_partition::cutWeight(g, side);
  const std::int64_t cut = fp_partition::refineFm(g, win, side);
  EXPECT_EQ(win.violation(fp_partition::sideWeight(g, side)), 0);
  // Requires a drop of more than a quarter: a starting cut of 200 must end below 150.
  EXPECT_LT(cut, cut0 * 3 / 4);
}

}  // namespace
