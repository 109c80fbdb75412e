// Set-up shared by the tests of the two optimisers: a small random design of the move fixture,
// a run started as the driver starts it, and the check that a solution packs without overlaps.
#ifndef FP_TESTS_FLOORPLAN_OPTIMISER_FIXTURE_H
#define FP_TESTS_FLOORPLAN_OPTIMISER_FIXTURE_H

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "floorplan/move_fixture.h"

namespace optimisertest {

// n blocks on `tiers` tiers with 6 pads and 2n nets.
inline movetest::WorldSpec Spec(int n, int tiers, unsigned seed) {
  movetest::WorldSpec spec;
  spec.n = n;
  spec.tiers = tiers;
  spec.seed = seed;
  spec.pads = 6;
  spec.nets = 2 * n;
  return spec;
}

// Standard output of one optimiser call `run`, started as the driver starts it: packed, with
// the via count of the pair.
template <class Run>
std::string RunCaptured(movetest::MoveWorld& w, Run run) {
  w.Pack();
  inter_layer_vias = CountInterLayerVias(blka[0]->p_inet, w.q, tier_no, la_sv_num);
  testing::internal::CaptureStdout();
  run();
  return testing::internal::GetCapturedStdout();
}

// Packs the current pair, places its blocks at their corners and returns the pairs of blocks of
// one tier that overlap (none for a legal floorplan).
inline std::vector<std::pair<int, int>> PackedOverlaps(movetest::MoveWorld& w) {
  w.Pack();
  SetCellPos(mxdstha, mxdstva, 0, blka, pada, w.q, w.L, &w.np);
  return seqtest::OverlappingPairs(blka, w.q->tier, w.n);
}

using Pairs = std::vector<std::pair<int, int>>;

}  // namespace optimisertest

#endif
