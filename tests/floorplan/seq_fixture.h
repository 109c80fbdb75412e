// Test set-up for the sequence pair: blocks, the process-wide state the packings read, pairs
// built from explicit orders (seq_pair.h), and an independent longest-path packer.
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
#include "core/run.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/fixed.h"
#include "floorplan/select.h"
#include "floorplan/seq_pair.h"
#include "floorplan/sequence.h"

namespace seqtest {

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
    ResetRunState();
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
    ResetRunState();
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

// Blocks 1..n of sizes w, h and lower bounds xmin, ymin (index 0 unused).
inline RefPacking ReferencePack(const std::vector<int>& ps, const std::vector<int>& ms,
                                const std::vector<int>& tier_of, const std::vector<double>& w,
                                const std::vector<double>& h, const std::vector<double>& xmin,
                                const std::vector<double>& ymin) {
  const size_t n1 = w.size();
  RefPacking r;
  r.top.assign(n1, 0.0);
  r.right.assign(n1, 0.0);
  std::vector<int> pp(n1, 0), pm(n1, 0);
  for (size_t i = 0; i < ps.size(); ++i) pp[ps[i]] = static_cast<int>(i);
  for (size_t i = 0; i < ms.size(); ++i) pm[ms[i]] = static_cast<int>(i);
  for (int b : ps) {
    double y = ymin[b], x = xmin[b];
    for (int a : ps) {
      if (pp[a] >= pp[b]) break;
      if (tier_of[a] != tier_of[b]) continue;
      if (pm[a] < pm[b]) y = std::max(y, r.top[a]);    // a below b
      else x = std::max(x, r.right[a]);                // a left of b
    }
    r.top[b] = y + h[b];
    r.right[b] = x + w[b];
  }
  return r;
}

// The blocks' own sizes and lower bounds.
inline RefPacking ReferencePack(BLOCK** blocks, const std::vector<int>& ps, const std::vector<int>& ms,
                                const std::vector<int>& tier_of, int n) {
  std::vector<double> w(n + 1, 0.0), h(n + 1, 0.0), xmin(n + 1, 0.0), ymin(n + 1, 0.0);
  for (int b = 1; b <= n; ++b) {
    w[b] = blocks[b]->w;
    h[b] = blocks[b]->h;
    xmin[b] = blocks[b]->x_min;
    ymin[b] = blocks[b]->y_min;
  }
  return ReferencePack(ps, ms, tier_of, w, h, xmin, ymin);
}

}  // namespace seqtest

#endif
