// Sequence pairs built from explicit block orders, random pairs with ascending tier runs, and
// the block order of a sequence; no test framework needed, so benchmarks use them too.
#ifndef FP_TESTS_FLOORPLAN_SEQ_PAIR_H
#define FP_TESTS_FLOORPLAN_SEQ_PAIR_H

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "floorplan/sequence.h"

namespace seqtest {

inline void FreeDualSeq(DualSeq* q) {
  if (q == nullptr) return;
  int* arrays[9] = {q->ps, q->ms, q->r_ps, q->r_ms, q->pps, q->pms, q->pr_ps, q->pr_ms, q->tier};
  for (int* a : arrays) free(a);
  if (q->bt != nullptr) {
    free(static_cast<BinTree*>(q->bt)->btree);
    free(q->bt);
  }
  free(q);
}

// Fills a pair from explicit orders (block ids 1..n) and the tier of every block, the way the
// initial set-up does: links, predecessor links, positions, mirrored positions, entry 0 = n+1.
inline void SetPair(DualSeq* q, const std::vector<int>& ps, const std::vector<int>& ms,
                    const std::vector<int>& tier_of) {
  auto fill = [](const std::vector<int>& order, int* s, int* r, int* pos, int* rpos) {
    const int n = static_cast<int>(order.size());
    int prev = 0;
    for (int i = 0; i < n; ++i) {
      int b = order[i];
      s[prev] = b;
      r[b] = prev;
      pos[b] = i + 1;
      rpos[b] = n - i;
      prev = b;
    }
    s[prev] = 0;
    r[0] = prev;
    pos[0] = rpos[0] = n + 1;
  };
  fill(ps, q->ps, q->r_ps, q->pps, q->pr_ps);
  fill(ms, q->ms, q->r_ms, q->pms, q->pr_ms);
  q->tier[0] = 0;
  for (size_t b = 1; b < tier_of.size(); ++b) q->tier[b] = tier_of[b];
}

inline std::vector<int> Order(const int* s) {
  std::vector<int> v;
  for (int nd = s[0]; nd != 0 && v.size() < 20000; nd = s[nd]) v.push_back(nd);
  return v;
}

// A random pair of n blocks on `tiers` tiers (some tiers may stay empty): each tier one run of
// both sequences, runs in ascending tier order.
struct RandomPair {
  std::vector<int> ps, ms, tier_of;
};

inline RandomPair MakeRandomPair(int n, int tiers, std::mt19937& rng, bool leave_middle_empty = false) {
  RandomPair r;
  r.tier_of.assign(n + 1, 0);
  std::vector<std::vector<int>> members(tiers);
  for (int b = 1; b <= n; ++b) {
    int t = static_cast<int>(rng() % tiers);
    if (leave_middle_empty && tiers >= 3 && t == 1) t = 2;
    r.tier_of[b] = t;
    members[t].push_back(b);
  }
  for (int t = 0; t < tiers; ++t) {
    std::vector<int> a = members[t];
    std::shuffle(a.begin(), a.end(), rng);
    r.ps.insert(r.ps.end(), a.begin(), a.end());
    std::shuffle(a.begin(), a.end(), rng);
    r.ms.insert(r.ms.end(), a.begin(), a.end());
  }
  return r;
}

}  // namespace seqtest

#endif
