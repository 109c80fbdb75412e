// The insertion optimiser on small random designs: the block choice and its draws, the weight
// changes of the restarts, the restart count, and a design without a movable block.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/random.h"
#include "floorplan/optimiser_fixture.h"
#include "floorplan/optimizer.h"

namespace {

using movetest::MoveWorld;
using optimisertest::Pairs;
using optimisertest::Spec;

TEST(FindCellMoved, OneDrawPerBlockAndTheLargestWins) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    const int ndmax = 1 + static_cast<int>(seed * 7 % 40);
    ResetRandomState();
    init_genrand(seed);
    std::vector<double> u(ndmax + 1);
    for (int i = 1; i <= ndmax; ++i) u[i] = grandom();
    int want = 1;
    for (int i = 2; i <= ndmax; ++i)
      if (u[i] > u[want]) want = i;
    ResetRandomState();
    init_genrand(seed);
    std::vector<double> cnt(ndmax + 1, 0.0);
    const unsigned long long before = genrand_draw_count();
    EXPECT_EQ(FindCellMoved(ndmax, cnt.data(), nullptr), want);
    EXPECT_EQ(genrand_draw_count() - before, static_cast<unsigned long long>(ndmax));
  }
  // A penalty lowers a block's chance and decays by 10/ndmax per call; equal values keep the
  // lower index.
  ResetRandomState();
  init_genrand(3);
  std::vector<double> cnt{0.0, 1e9, 0.25, 0.0};
  const double u1 = grandom(), u2 = grandom(), u3 = grandom();
  (void)u1;
  ResetRandomState();
  init_genrand(3);
  EXPECT_EQ(FindCellMoved(3, cnt.data(), nullptr), u2 / 1.25 > u3 ? 2 : 3);
  EXPECT_DOUBLE_EQ(cnt[1], 1e9 - 10.0 / 3);
  EXPECT_DOUBLE_EQ(cnt[2], 0.0);
  EXPECT_DOUBLE_EQ(cnt[3], 0.0);
}

// The optimiser's parameters of these tests: weight bases 500, 10000 and 5, the first restart
// to come.
void SetOptimiserWeights(FPPARAMETERS& p) {
  p.opt_wire = 1;
  p.rotate = 1;
  p.t_base = 0.5;
  p.d_mult = 2.0 * std::pow(0.5, 0.25);
  p.wgt_movarea_b = 500;
  p.wgt_allarea_b = 10000;
  p.wgt_movnet_b = 5;
  p.writr = 0;
}

// The factors cycle 0.9, 1.2, 0.8, 1.0, 0.9 and the noise comes from the unseeded second
// generator, three draws per change, in the order area of the move, whole area, wire.
TEST(SetNewWeight, FactorsCycleWithNoiseFromTheSecondGenerator) {
  ResetRandomState();
  std::vector<double> r;
  for (int i = 0; i < 15; ++i) r.push_back(frandom());
  ResetRandomState();
  FPPARAMETERS p{};
  SetOptimiserWeights(p);
  p.wgt_allnet = 1.0;
  const double factors[5] = {0.9, 1.2, 0.8, 1.0, 0.9};
  for (int k = 0; k < 5; ++k) {
    testing::internal::CaptureStdout();
    SetNewWeight(&p);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_DOUBLE_EQ(p.wgt_movarea, (1 + 0.2 * (r[3 * k] - 0.5)) * factors[k] * 500);
    EXPECT_DOUBLE_EQ(p.wgt_allarea, (1 + 0.2 * (r[3 * k + 1] - 0.5)) * factors[k] * 10000);
    EXPECT_DOUBLE_EQ(p.wgt_movnet, (1 + 0.3 * (r[3 * k + 2] - 0.5)) * 5 * 5);
    EXPECT_GE(p.wgt_movarea / (factors[k] * 500), 0.9);
    EXPECT_LE(p.wgt_movarea / (factors[k] * 500), 1.1);
    char want[120];
    snprintf(want, sizeof want, " Solution Restored: New Wgts = (%7.2f %7.2f), (%7.2f %7.2f)\n", p.wgt_movarea,
             p.wgt_movnet, p.wgt_allarea, 1.0);
    EXPECT_EQ(out, want);
  }
}

std::string RunOptimize(MoveWorld& w, int itr_lmt) {
  return optimisertest::RunCaptured(
      w, [&] { Optimize(itr_lmt, blka, neta, pada, w.q, w.opt, w.sol, w.ip, w.L, &w.np, &w.prm); });
}

int Count(const std::string& out, const std::string& what) {
  int k = 0;
  for (size_t at = out.find(what); at != std::string::npos; at = out.find(what, at + 1)) ++k;
  return k;
}

// Restarts follow each run of idle_g_lmt + 1 moves without a new best; the weights they print
// cycle through the factors; the best solution is restored; no restart when idle_g_lmt is at
// least the move budget.
TEST(Optimize, RestartsCycleTheWeightFactors) {
  MoveWorld w(Spec(12, 2, 21));
  SetOptimiserWeights(w.prm);
  w.prm.idle_g_lmt = 4;
  ResetRandomState();
  init_genrand(21);
  std::vector<double> r;
  for (int i = 0; i < 60; ++i) r.push_back(frandom());
  ResetRandomState();
  init_genrand(21);
  const std::string out = RunOptimize(w, 240);
  const int restarts = Count(out, "Solution Restored");
  EXPECT_GT(restarts, 0) << out;
  std::istringstream in(out);
  std::string line;
  const double factors[4] = {0.9, 1.2, 0.8, 1.0};
  int k = 0;
  int last_event = 0;  // move of the last new best or restart
  bool after_restart = false;
  while (std::getline(in, line)) {
    if (line.find("Solution Restored") != std::string::npos) {
      double movarea, movnet, allarea, allnet;
      ASSERT_EQ(sscanf(line.c_str(), " Solution Restored: New Wgts = (%lf %lf), (%lf %lf)", &movarea, &movnet,
                       &allarea, &allnet),
                4);
      if (k < 20) {
        EXPECT_NEAR(movarea, (1 + 0.2 * (r[3 * k] - 0.5)) * factors[k % 4] * 500, 0.006) << "restart " << k;
        EXPECT_NEAR(allarea, (1 + 0.2 * (r[3 * k + 1] - 0.5)) * factors[k % 4] * 10000, 0.006) << "restart " << k;
        EXPECT_NEAR(movnet, (1 + 0.3 * (r[3 * k + 2] - 0.5)) * 25, 0.006) << "restart " << k;
      }
      ++k;
      after_restart = true;
      continue;
    }
    if (line.find("{A=(") == std::string::npos) continue;
    const int it = std::stoi(line.substr(0, 5));
    // A restart follows exactly idle_g_lmt + 1 moves without a new best.
    if (after_restart) EXPECT_EQ(it, last_event + 5) << line;
    else EXPECT_LE(it, last_event + 5) << line;
    last_event = it;
    after_restart = false;
  }
  EXPECT_EQ(w.prm.writr, restarts % 4);

  MoveWorld v(Spec(12, 2, 21));
  SetOptimiserWeights(v.prm);
  v.prm.idle_g_lmt = 240;
  const std::string quiet = RunOptimize(v, 240);
  EXPECT_EQ(Count(quiet, "Solution Restored"), 0) << quiet;
}

// The best objective only falls: every status line after a new best prints a lower value, and
// after the run the snapshot packs without overlaps.
TEST(Optimize, BestObjectiveFallsAndTheRestoredBestIsLegal) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    MoveWorld w(Spec(16, 1 + static_cast<int>(seed % 3), seed));
    SetOptimiserWeights(w.prm);
    w.prm.idle_g_lmt = 1000;
    w.prm.trace = 0;
    const std::string out = RunOptimize(w, 320);
    std::istringstream in(out);
    std::string line;
    double last = 2147483647.0;
    int bests = 0;
    while (std::getline(in, line)) {
      const size_t bar = line.rfind("} |");
      if (bar == std::string::npos || bar + 3 >= line.size()) continue;
      const double og = std::stod(line.substr(bar + 3));
      EXPECT_LE(og, last + 0.5) << line;
      last = og;
      ++bests;
    }
    EXPECT_GT(bests, 0) << out;
    RestoreOptG(blka, pada, w.q, w.opt, w.sol);
    ReLabel(w.q);
    EXPECT_EQ(optimisertest::PackedOverlaps(w), Pairs{}) << "seed " << seed;
  }
}

TEST(Optimize, EveryBlockFixedMakesNoMove) {
  MoveWorld w(Spec(8, 2, 2));
  SetOptimiserWeights(w.prm);
  for (int i = 1; i <= 8; ++i) blka[i]->fixed = 2;
  const std::vector<int> ps = seqtest::Order(w.q->ps);
  const unsigned long long before = genrand_draw_count();
  const std::string out = RunOptimize(w, 160);
  EXPECT_NE(out.find("every block is fixed"), std::string::npos) << out;
  EXPECT_EQ(genrand_draw_count(), before);
  RestoreOptG(blka, pada, w.q, w.opt, w.sol);
  EXPECT_EQ(seqtest::Order(w.q->ps), ps);
}

}  // namespace
