// Test set-up for the sequence pair: blocks, the process-wide state the packings read, pairs
// built from explicit orders, and an independent longest-path packer.
#ifndef FP_TESTS_FLOORPLAN_SEQ_FIXTURE_H
#define FP_TESTS_FLOORPLAN_SEQ_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <utility>
#include <vector>

#include "core/circuit.h"
#include "core/globals.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/fixed.h"
#include "floorplan/select.h"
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

// The process-wide state one packing needs: blocks in blka, tier_no, tiera, the two level
// trees, the undo stack, one level list and one pair.
struct World {
  int n = 0;
  std::vector<BLOCK*> store;  // blka: entry 0 the design record, 1..n blocks, room behind
  std::vector<BLOCK*> tier_recs;
  LevelList* L = nullptr;
  DualSeq* q = nullptr;
  std::vector<int> vpred, hpred;
  double mxv = 0, mxh = 0;

  World(int nblocks, int tiers) : n(nblocks) {
    ResetGlobals();
    ResetFixedTables();
    ResetLevelPointers();
    store.assign(static_cast<size_t>(n) + 10001, nullptr);
    store[0] = NewBlk();
    store[0]->blk_no = n;
    for (int i = 1; i <= n; ++i) {
      store[i] = NewBlk();
      store[i]->id = i;
    }
    blka = store.data();
    tier_no = tiers;
    for (int t = 0; t < tiers; ++t) tier_recs.push_back(NewBlk());
    tiera = tier_recs.data();
    EXPECT_EQ(InitLevelTrees(n), 1);
    EXPECT_EQ(InitUndoStack(), 1);
    L = NewLevelList();
    q = NewDualSeq(n, 0, "pair");
    vpred.assign(FP_LEVELS, 0);
    hpred.assign(FP_LEVELS, 0);
  }
  ~World() {
    for (BLOCK* b : store) free(b);
    for (BLOCK* b : tier_recs) free(b);
    free_global();
    free(L);
    FreeDualSeq(q);
    ResetGlobals();
  }
  World(const World&) = delete;
  World& operator=(const World&) = delete;

  // Size w x h, lower bounds (xmin, ymin) in both orientations, upper bounds far away.
  void SetBlock(int i, double w, double h, double xmin = 0, double ymin = 0) {
    BLOCK* b = store[i];
    b->w = w;
    b->h = h;
    b->area = w * h;
    b->x_min = b->x0_min = xmin;
    b->y_min = b->y0_min = ymin;
    b->x_max = b->x0_max = 1e9;
    b->y_max = b->y0_max = 1e9;
    ndsiz1_x[i] = w;
    ndsiz1_y[i] = h;
    ndpos1_x_min[i] = xmin;
    ndpos1_y_min[i] = ymin;
    ndpos1_x_max[i] = 1e9;
    ndpos1_y_max[i] = 1e9;
  }
  void RandomBlocks(std::mt19937& rng, bool lower_bounds) {
    std::uniform_real_distribution<double> size(0.5, 20.0);
    std::uniform_real_distribution<double> lb(0.0, 30.0);
    for (int i = 1; i <= n; ++i) {
      bool use = lower_bounds && (rng() % 4 == 0);
      SetBlock(i, size(rng), size(rng), use ? lb(rng) : 0.0, use ? lb(rng) : 0.0);
    }
  }
  void Set(const RandomPair& r) { SetPair(q, r.ps, r.ms, r.tier_of); }
  void Pack() { CalCoords(blka, q, 0, L, p_btree, p_rtree, vpred.data(), hpred.data(), &mxv, &mxh); }
};

// Pairs (a, b), a < b, of blocks 1..n on one tier whose placed rectangles overlap by more than
// 1e-9 in both directions.
inline std::vector<std::pair<int, int>> OverlappingPairs(BLOCK** blocks, const int* tier_of, int n) {
  std::vector<std::pair<int, int>> v;
  for (int a = 1; a <= n; ++a)
    for (int b = a + 1; b <= n; ++b) {
      const BLOCK* A = blocks[a];
      const BLOCK* B = blocks[b];
      if (tier_of[a] == tier_of[b] && A->x + A->w > B->x + 1e-9 && B->x + B->w > A->x + 1e-9 &&
          A->y + A->h > B->y + 1e-9 && B->y + B->h > A->y + 1e-9)
        v.push_back({a, b});
    }
  return v;
}

// Independent packer: per tier, the longest paths of the vertical and horizontal constraint
// graphs, computed pair by pair. top/right are the far edges, with the same arithmetic as a
// packing (lower bound or predecessor edge, whichever is larger, plus the size).
struct RefPacking {
  std::vector<double> top, right;
};

inline RefPacking ReferencePack(BLOCK** blocks, const std::vector<int>& ps, const std::vector<int>& ms,
                                const std::vector<int>& tier_of, int n) {
  RefPacking r;
  r.top.assign(n + 1, 0.0);
  r.right.assign(n + 1, 0.0);
  std::vector<int> pp(n + 1, 0), pm(n + 1, 0);
  for (size_t i = 0; i < ps.size(); ++i) pp[ps[i]] = static_cast<int>(i);
  for (size_t i = 0; i < ms.size(); ++i) pm[ms[i]] = static_cast<int>(i);
  for (int b : ps) {
    double y = blocks[b]->y_min, x = blocks[b]->x_min;
    for (int a : ps) {
      if (pp[a] >= pp[b]) break;
      if (tier_of[a] != tier_of[b]) continue;
      if (pm[a] < pm[b]) y = std::max(y, r.top[a]);    // a below b
      else x = std::max(x, r.right[a]);                // a left of b
    }
    r.top[b] = y + blocks[b]->h;
    r.right[b] = x + blocks[b]->w;
  }
  return r;
}

}  // namespace seqtest

#endif
