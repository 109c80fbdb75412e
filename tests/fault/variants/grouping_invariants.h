// The consistency of the group tables of one boundary: every functional TSV in exactly one
// group, vparts and every TSV's groupid naming that group, and one entry per group in the
// per-group tables.
#ifndef FP_TESTS_FAULT_VARIANTS_GROUPING_INVARIANTS_H
#define FP_TESTS_FAULT_VARIANTS_GROUPING_INVARIANTS_H

#include <gtest/gtest.h>

#include <vector>

#include "fault/tables.h"
#include "via/signalvia.h"

namespace vartest {

// check_ids: also every TSV's groupid (compaction sets it; the bisection leaves it alone).
inline void ExpectConsistentGroups(int la, bool check_ids = true) {
  const int F = static_cast<int>(f_TSV[la].size());
  std::vector<int> seen(F, 0);
  for (std::size_t g = 0; g < vParts.size(); ++g)
    for (int m : vParts[g]) {
      ASSERT_GE(m, 0);
      ASSERT_LT(m, F);
      ++seen[m];
      EXPECT_EQ(vparts[m], static_cast<int>(g)) << "TSV " << m;
      if (check_ids) {
        EXPECT_EQ(f_TSV[la][m]->groupid, static_cast<int>(g)) << "TSV " << m;
      }
    }
  for (int i = 0; i < F; ++i) EXPECT_EQ(seen[i], 1) << "TSV " << i << " is in " << seen[i] << " groups";
  EXPECT_EQ(GroupStsvCand[la].size(), vParts.size());
  EXPECT_EQ(GroupYield[la].size(), vParts.size());
}

}  // namespace vartest

#endif
