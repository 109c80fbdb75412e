// Simulated annealing on small random designs: acceptance and its draws, the schedule, the
// degenerate schedules, the first move, the via bookkeeping and the snapshot it leaves.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "core/globals.h"
#include "core/random.h"
#include "floorplan/anneal.h"
#include "floorplan/optimiser_fixture.h"

namespace {

using movetest::MoveWorld;
using movetest::WorldSpec;
using optimisertest::Pairs;
using optimisertest::Spec;

// The acceptance's draw, taken from a copy of the generator state.
struct Draw {
  long r;
};

Draw PeekDraw(unsigned seed, int skip) {
  ResetRandomState();
  init_genrand(seed);
  for (int i = 0; i < skip; ++i) genrand_int31();
  return Draw{genrand_int31() % 100000};
}

TEST(Acceptance, PositiveGainNeedsNoDrawOtherwiseOneDraw) {
  struct Case {
    float gain;
    int T;
  } cases[] = {{0.5f, 100}, {1e-7f, 50000}, {0.0f, 100}, {-0.01f, 101}, {-3.0f, 101}, {-40.0f, 10}, {-1.0f, 1}};
  for (const Case& c : cases) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
      const Draw d = PeekDraw(seed, 0);
      ResetRandomState();
      init_genrand(seed);
      const unsigned long long before = genrand_draw_count();
      const int got = acceptable(c.gain, c.T);
      const unsigned long long used = genrand_draw_count() - before;
      if (c.gain > 0) {
        EXPECT_EQ(got, 1);
        EXPECT_EQ(used, 0u);
        continue;
      }
      EXPECT_EQ(used, 1u) << c.gain;
      const float u = static_cast<float>(d.r / 100000.0);
      const float p = static_cast<float>(std::exp(static_cast<double>(c.gain / static_cast<float>(c.T))));
      EXPECT_EQ(got, p > u ? 1 : 0) << c.gain << " " << c.T << " seed " << seed;
      // A gain of 0 gives p = 1, above every u.
      if (c.gain == 0.0f) {
        EXPECT_EQ(got, 1);
      }
    }
  }
  // The two-cost form: a lower or equal new cost is taken without a draw.
  ResetRandomState();
  init_genrand(7);
  const unsigned long long before = genrand_draw_count();
  EXPECT_EQ(acceptable(5.0f, 5.0f, 100), 1);
  EXPECT_EQ(acceptable(4.0f, 5.0f, 100), 1);
  EXPECT_EQ(genrand_draw_count(), before);
  const Draw d = PeekDraw(7, 0);
  ResetRandomState();
  init_genrand(7);
  const float p = static_cast<float>(std::exp(static_cast<double>(-400.0f / 100.0f)));
  EXPECT_EQ(acceptable(405.0f, 5.0f, 100), p > static_cast<float>(d.r / 100000.0) ? 1 : 0);
}

// Captured standard output of one annealing call, started as the driver starts it.
std::string RunAnnealing(MoveWorld& w) {
  return optimisertest::RunCaptured(
      w, [&] { SimulatedAnnealing(blka, neta, pada, w.q, w.opt, w.sol, w.ip, w.L, &w.np, &w.prm); });
}

std::vector<int> Temperatures(const std::string& out) {
  std::vector<int> t;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Temperature: ", 0) == 0) t.push_back(std::stoi(line.substr(13)));
  return t;
}

// Moves so far, as the status lines after each Temperature line print them.
std::vector<int> MoveCounts(const std::string& out) {
  std::vector<int> v;
  std::istringstream in(out);
  std::string line;
  bool next = false;
  while (std::getline(in, line)) {
    if (next) v.push_back(std::stoi(line.substr(0, 5)));
    next = line.rfind("Temperature: ", 0) == 0;
  }
  return v;
}

TEST(Schedule, DefaultTemperaturesAndMovesPerTemperature) {
  MoveWorld w(Spec(10, 2, 5));
  w.prm.opt_wire = 1;
  w.prm.iteration = 30;  // M = 3: two moves per temperature
  const std::string out = RunAnnealing(w);
  const std::vector<int> t = Temperatures(out);
  ASSERT_EQ(t.size(), 39u) << out;
  const std::vector<int> head{50000, 42500, 36125, 30706, 26100};
  const std::vector<int> tail{167, 141, 119, 101};
  EXPECT_EQ(std::vector<int>(t.begin(), t.begin() + 5), head);
  EXPECT_EQ(std::vector<int>(t.end() - 4, t.end()), tail);
  const std::vector<int> moves = MoveCounts(out);
  ASSERT_EQ(moves.size(), 39u);
  for (size_t k = 0; k < moves.size(); ++k) EXPECT_EQ(moves[k], static_cast<int>(2 * k));
  EXPECT_NE(out.find("\nOptimal Area: "), std::string::npos);
  EXPECT_EQ(T, 85);
}

// Without a move nothing is drawn, the pair stays, the final lines report the figures set up
// before the call, and the snapshot holds the current solution.
TEST(Schedule, DegenerateSchedulesMakeNoMove) {
  struct Case {
    const char* what;
    int start_t, end_t, iteration;
    bool message;
  } cases[] = {
      {"start at end", 100, 100, 3000, false},
      {"start below end", 50, 100, 3000, false},
      {"one move per temperature less one", 50000, 100, 15, true},  // M = 1
      {"no move per temperature", 50000, 100, 1, true},              // M = 0
      {"no cooling", 50000, 100, 3000, true},                        // sa_cool_r 1
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    MoveWorld w(Spec(10, 2, 9));
    w.prm.start_t = c.start_t;
    w.prm.end_t = c.end_t;
    w.prm.iteration = c.iteration;
    if (std::string(c.what) == "no cooling") w.prm.sa_cool_r = 1.0;
    std::vector<int> ps = seqtest::Order(w.q->ps), ms = seqtest::Order(w.q->ms);
    optsize_h = optsize_v = 2147483647.0;
    const unsigned long long before = genrand_draw_count();
    const std::string out = RunAnnealing(w);
    EXPECT_EQ(genrand_draw_count(), before);
    EXPECT_TRUE(Temperatures(out).empty()) << out;
    EXPECT_EQ(out.find("no move is made") != std::string::npos, c.message) << out;
    EXPECT_NE(out.find("Optimal Area: 4611686014132420608.00(normalized)"), std::string::npos) << out;
    EXPECT_NE(out.find("Optimal Via Number: 0\n\n"), std::string::npos) << out;
    EXPECT_EQ(seqtest::Order(w.q->ps), ps);
    EXPECT_EQ(seqtest::Order(w.q->ms), ms);
    RestoreOptG(blka, pada, w.q, w.opt, w.sol);
    EXPECT_EQ(seqtest::Order(w.q->ps), ps);
    EXPECT_EQ(seqtest::Order(w.q->ms), ms);
  }
}

// A design whose every tier holds one block, or whose blocks are all fixed, has nothing to
// draw: one line and no move, no endless draw loop.
TEST(Schedule, NothingToDrawMakesNoMove) {
  {
    // Blocks alone on tiers 1 and 2 (tier 0 empty): neither is drawable.
    MoveWorld w(Spec(2, 3, 4));
    seqtest::SetPair(w.q, {1, 2}, {1, 2}, {0, 1, 2});
    const unsigned long long before = genrand_draw_count();
    const std::string out = RunAnnealing(w);
    EXPECT_NE(out.find("no move is made"), std::string::npos) << out;
    EXPECT_EQ(genrand_draw_count(), before);
    EXPECT_EQ(seqtest::Order(w.q->ps), (std::vector<int>{1, 2}));
  }
  {
    MoveWorld w(Spec(8, 2, 4));
    for (int i = 1; i <= 8; ++i) blka[i]->fixed = 1;
    const unsigned long long before = genrand_draw_count();
    const std::string out = RunAnnealing(w);
    EXPECT_NE(out.find("no movable block"), std::string::npos) << out;
    EXPECT_TRUE(Temperatures(out).empty());
    EXPECT_EQ(genrand_draw_count(), before);
  }
}

// The first move is accepted whatever it does (every figure beats the start values) and is the
// first snapshot: the snapshot then holds the pair after the move.
TEST(Annealing, FirstMoveIsAcceptedAndSnapshotted) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    MoveWorld w(Spec(14, 1 + static_cast<int>(seed % 3), seed));
    w.prm.opt_wire = 1;
    w.prm.rotate = 1;
    w.prm.start_t = 101;
    w.prm.end_t = 100;
    w.prm.iteration = 15;  // M = 2: one move at the one temperature
    optsize_h = optsize_v = 2147483647.0;
    const std::string out = RunAnnealing(w);
    ASSERT_EQ(Temperatures(out).size(), 1u);
    EXPECT_LT(optsize_h, 2147483647.0) << "no snapshot after the first move";
    const std::vector<int> ps = seqtest::Order(w.q->ps), ms = seqtest::Order(w.q->ms);
    std::vector<int> tiers(15);
    for (int i = 1; i <= 14; ++i) tiers[i] = w.q->tier[i];
    RestoreOptG(blka, pada, w.q, w.opt, w.sol);
    EXPECT_EQ(seqtest::Order(w.q->ps), ps);
    EXPECT_EQ(seqtest::Order(w.q->ms), ms);
    for (int i = 1; i <= 14; ++i) EXPECT_EQ(w.q->tier[i], tiers[i]);
    char line[64];
    snprintf(line, sizeof line, "Optimal Via Number: %d\n", CountInterLayerVias(blka[0]->p_inet, w.q, tier_no));
    EXPECT_NE(out.find(line), std::string::npos) << out;
  }
}

// Over a whole run: the running via count equals a recount of the current pair, the tier runs
// stay contiguous, and the restored best solution packs without overlaps and has the via count
// that the final line reports.
TEST(Annealing, ViaBookkeepingAndRestoredBestSolution) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    const int tiers = 2 + static_cast<int>(seed % 2);
    WorldSpec spec = Spec(18, tiers, seed);
    spec.repeats = seed % 2 == 0;  // nets reaching a block through several pins count once
    MoveWorld w(spec);
    w.prm.opt_wire = 1;
    w.prm.rotate = 1;
    w.prm.start_t = 2000;
    w.prm.end_t = 100;
    w.prm.sa_cool_r = 0.5;
    w.prm.iteration = 200;
    const std::string out = RunAnnealing(w);
    EXPECT_EQ(Temperatures(out).size(), 5u);
    EXPECT_EQ(inter_layer_vias, CountInterLayerVias(blka[0]->p_inet, w.q, tier_no)) << "seed " << seed;
    RestoreOptG(blka, pada, w.q, w.opt, w.sol);
    ReLabel(w.q);
    const int best_vias = CountInterLayerVias(blka[0]->p_inet, w.q, tier_no);
    char line[64];
    snprintf(line, sizeof line, "Optimal Via Number: %d\n", best_vias);
    EXPECT_NE(out.find(line), std::string::npos) << out;
    // Tier runs in ascending order in both sequences.
    for (const int* s : {w.q->ps, w.q->ms}) {
      int last = 0;
      for (int b = s[0]; b != 0; b = s[b]) {
        EXPECT_GE(w.q->tier[b], last);
        last = w.q->tier[b];
      }
    }
    EXPECT_EQ(optimisertest::PackedOverlaps(w), Pairs{}) << "seed " << seed;
  }
}

// With area, wire length and vias out of the objective, the run stops at the first accepted
// move whose floorplan fits the outline.
TEST(Annealing, EarlyStopWhenTheBestFitsWithoutWireAndVias) {
  WorldSpec spec = Spec(12, 1, 3);
  spec.outline = 3.0;  // a generous outline: the first move fits
  MoveWorld w(spec);
  w.prm.opt_wire = 0;
  w.prm.wgt_via = 0;
  w.prm.iteration = 100;
  const std::string out = RunAnnealing(w);
  EXPECT_EQ(Temperatures(out).size(), 1u) << out;
  EXPECT_LE(optsize_h, shape_h);
  EXPECT_LE(optsize_v, shape_v);
  EXPECT_EQ(T, 50000);
}

TEST(Annealing, ImprovementLineHasTheThreeTermsAndTheirSum) {
  FPPARAMETERS p{};
  p.deltac_wgt = 1.0;
  p.deltnt_wgt = 2.0;
  p.deltvia_wgt = 0.5;
  p.opt_wire = 0;  // the line shows the wire term anyway
  char buf[256];
  FILE* f = fmemopen(buf, sizeof buf, "w");
  ASSERT_NE(f, nullptr);
  OutputImp(100.0, 80.0, 50.0, 100.0, 10, 5, &p, f);
  fclose(f);
  // dA = -0.2, dN = 0.5, dV = -0.5; sum = -0.2 + 1.0 - 0.25 = 0.55.
  char want[256];
  snprintf(want, sizeof want, "%15.4f %15.0f, %15.0f; %15.4f %15.0f, %15.0f; %15.4f %5d, %5d; %15.4f\n", 0.2, 100.0,
           80.0, -0.5, 50.0, 100.0, 0.5, 10, 5, -0.55);
  EXPECT_STREQ(buf, want);
}

}  // namespace
