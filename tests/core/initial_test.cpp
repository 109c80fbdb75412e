// Initial floorplan set-up: outline, block ranges and the first sequence pair.
#include "core/initial.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <random>
#include <vector>

#include "common/fp_test_util.h"
#include "common/tier_design.h"
#include "core/globals.h"
#include "core/random.h"
#include "core/run.h"
#include "floorplan/dcl.h"

namespace {

using fptest::TierDesign;

// The braces zero every other parameter, so a test gets only these four settings and changes what
// else it needs on the returned copy, as BlockRangesBothOrientations does with dltmin.
FPPARAMETERS Params(double aspect, double spare) {
  FPPARAMETERS p{};
  p.aspect_ratio = aspect;
  p.sparearea = spare;
  p.init_rand = 1;
  p.itrlvl_max = 2;
  return p;
}

NORMPARA Unit() {
  NORMPARA np{};
  np.n_f = np.n_fr = np.n_frr = 1.0;
  return np;
}

// Checks that the pair holds blocks 1..n once each in both sequences, reachable from entry 0,
// with consistent predecessors, positions and mirrored positions.
void ExpectValidPair(const DualSeq* p, int n) {
  // Each sequence is a ring stored as successor links: s[nd] is the block after nd, and entry 0 is
  // both the head and the end mark. The first pass checks ps, the second ms, each with its own
  // predecessor and position arrays.
  for (int which = 0; which < 2; which++) {
    const int* s = which ? p->ms : p->ps;
    const int* r = which ? p->r_ms : p->r_ps;
    const int* pos = which ? p->pms : p->pps;
    const int* rpos = which ? p->pr_ms : p->pr_ps;
    std::vector<int> seen(n + 1, 0);
    int j = 0, prev = 0;
    for (int nd = s[0]; nd != 0; nd = s[nd]) {
      // These range checks are fatal because nd is used as an index into seen just below. A fatal
      // failure leaves only this helper; the calling test goes on.
      ASSERT_GE(nd, 1);
      ASSERT_LE(nd, n);
      ASSERT_EQ(seen[nd], 0) << "block " << nd << " twice";
      seen[nd] = 1;
      j++;
      // Bounds the walk, so a chain that never returns to 0 fails here instead of looping.
      ASSERT_LE(j, n);
      EXPECT_EQ(r[nd], prev);
      EXPECT_EQ(pos[nd], j);
      // Positions count from 1 in both directions. With n = 4, the third block has position 3 and
      // mirrored position 2.
      EXPECT_EQ(rpos[nd], n + 1 - j);
      prev = nd;
    }
    // With the range and duplicate checks above, reaching exactly n blocks means that none is
    // missing.
    EXPECT_EQ(j, n);
    // The predecessor of the head is the last block, which closes the ring backwards. With n = 0
    // the loop body never runs and r[0] must be 0.
    EXPECT_EQ(r[0], prev);
    EXPECT_EQ(pos[0], n + 1);
    EXPECT_EQ(rpos[0], n + 1);
  }
}

// Flattens a successor ring into visiting order, leaving out entry 0. The chain must lead back to
// 0, since nothing else ends the loop.
std::vector<int> Order(const int* s) {
  std::vector<int> v;
  for (int nd = s[0]; nd != 0; nd = s[nd]) v.push_back(nd);
  return v;
}

// The expected outline follows from the area A = sum of |w*h|, enlarged by the spare percentage
// and divided by the tiers: W = sqrt(aspect * A'), H = sqrt(A' / aspect). For 10x40 and 20x30 with
// 20 % spare on two tiers, A' = 1000 * 1.2 / 2 = 600, so W = sqrt(900) = 30 and H = sqrt(400) =
// 20.
struct OutlineCase {
  std::vector<double> sides;  // w, h pairs
  double spare, aspect;
  int tiers;
  double W, H;
};

TEST(InitialSetUp, OutlineFormulas) {
  const std::vector<OutlineCase> cases = {
      {{10, 40, 20, 30}, 20, 1.5, 1, std::sqrt(1800.0), std::sqrt(800.0)},
      {{10, 40, 20, 30}, 20, 1.5, 2, 30, 20},
      {{20, 20}, 0, 1.0, 4, 10, 10},
      {{5, 10, 10, 5, 2, 25}, 50, 0.5, 3, std::sqrt(0.5 * 225 / 3), std::sqrt(225 / 3 / 0.5)},
      {{-10, 40, 20, 30}, 20, 1.5, 2, 30, 20},  // a negative side counts positive
  };
  for (const OutlineCase& c : cases) {
    for (bool multi : {false, true}) {
      fptest::ScratchDir dir;
      fptest::InDir in(dir.path());
      ResetRunState();
      TierDesign d;
      for (size_t i = 0; i < c.sides.size(); i += 2) {
        BLOCK* b = d.AddBlock(c.sides[i], c.sides[i + 1]);
        b->x0_max = 500;
        b->y0_max = 400;
      }
      d.AddNet({1});
      d.Finish();
      tier_no = c.tiers;
      FPPARAMETERS p = Params(c.aspect, c.spare);
      NORMPARA np = Unit();
      DualSeq* q = d.NewPair();
      testing::internal::CaptureStdout();
      // A one-tier case goes through InitData on both passes; the multi-tier entry is used only
      // with two or more tiers.
      if (multi && c.tiers > 1)
        InitDataForMultiTiers(blka, pada, q, &np, &p);
      else
        InitData(blka, pada, q, &np, &p);
      std::string out = testing::internal::GetCapturedStdout();
      EXPECT_NEAR(shape_h, c.W, 1e-9);
      EXPECT_NEAR(shape_v, c.H, 1e-9);
      EXPECT_NEAR(d.design->w, c.W, 1e-9);
      EXPECT_NEAR(d.design->h, c.H, 1e-9);
      double area = 0;
      // The absolute value matches the case with side -10: it still adds 400, so the total stays
      // 1000.
      for (size_t i = 0; i < c.sides.size(); i += 2) area += std::fabs(c.sides[i] * c.sides[i + 1]);
      EXPECT_NEAR(zarea_all, area, 1e-9);
      EXPECT_NEAR(p.zarea_all_exp, area, 1e-9);
      EXPECT_NEAR(d.design->area, area, 1e-9);
      // The running optimum width must start at the largest 32-bit int, held as a double.
      EXPECT_EQ(optsize_h, 2147483647.0);
      char line[200];
      snprintf(line, sizeof line, "Total  Cell Area = %14.0f\nActive Core Area = %14.0f\n", area,
               (1 + c.spare / 100) * area);
      // rfind with start 0 can match only at the very beginning, so the two totals must be the
      // first thing printed.
      EXPECT_EQ(out.rfind(line, 0), 0u) << out;
      if (multi && c.tiers > 1) {
        snprintf(line, sizeof line, "Fixed-outline: %f X  %f\n", c.W, c.H);
        EXPECT_NE(out.find(line), std::string::npos) << out;
      } else {
        EXPECT_NE(out.find("         Expand  =  1.000 X 1.000\n\n"), std::string::npos) << out;
      }
    }
  }
}

// Compares the whole output, so an extra line or a changed field width fails. The areas are 400 +
// 600 = 1000 and, with 20 % spare, 1200.
TEST(InitialSetUp, PrintedTotals) {
  ResetRunState();
  TierDesign d;
  d.AddBlock(10, 40);
  d.AddBlock(20, 30);
  d.Finish();
  tier_no = 1;
  FPPARAMETERS p = Params(1.5, 20);
  NORMPARA np = Unit();
  testing::internal::CaptureStdout();
  InitData(blka, pada, d.NewPair(), &np, &p);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Total  Cell Area =           1000\nActive Core Area =           1200\n         Expand  =  1.000 X 1.000\n\n");
}

TEST(InitialSetUp, UndefinedOutlineIsAnError) {
  struct Bad {
    double aspect;
    int blocks;
    const char* msg;
  };
  for (const Bad& c : {Bad{0.0, 2, "aspect_ratio is 0"}, Bad{-1.0, 2, "aspect_ratio is -1"},
                       Bad{1.0, 0, "The design has no blocks"}}) {
    for (bool multi : {false, true}) {
      // The block runs in a child process, so the exit and the changed globals do not reach the
      // other tests. EXPECT_EXIT matches the message against standard error only, hence the dup2
      // that sends standard output there; the flush before it keeps earlier buffered text out of
      // the match.
      EXPECT_EXIT(
          {
            ResetRunState();
            TierDesign d;
            for (int i = 0; i < c.blocks; i++) d.AddBlock(3, 4);
            d.AddNet({});
            d.Finish();
            tier_no = multi ? 2 : 1;
            FPPARAMETERS p = Params(c.aspect, 10);
            NORMPARA np = Unit();
            fflush(stdout);
            dup2(2, 1);
            if (multi)
              InitDataForMultiTiers(blka, pada, d.NewPair(), &np, &p);
            else
              InitData(blka, pada, d.NewPair(), &np, &p);
          },
          testing::ExitedWithCode(1), c.msg);
    }
  }
}

// A 10 x 20 block in a 100 x 80 outline (aspect 1.25, total area 8000 on one tier).
TEST(InitialSetUp, BlockRangesBothOrientations) {
  for (bool multi : {false, true}) {
    fptest::ScratchDir dir;
    fptest::InDir in(dir.path());
    ResetRunState();
    const int tiers = multi ? 2 : 1;
    TierDesign d;
    d.AddBlock(10, 20);
    // Brings the total to 8000 per tier; taller than the outline.
    d.AddBlock(1, 8000.0 * tiers - 201);
    // The last two blocks add 0.25 and 0.75, which makes up the 1 still lacking: 200 + (8000 *
    // tiers - 201) + 1 = 8000 * tiers. The outline is then sqrt(8000 * 1.25) = 100 by sqrt(8000 /
    // 1.25) = 80.
    BLOCK* f3 = d.AddBlock(0.5, 0.5);
    f3->fixed = 3;
    f3->x0_min = 12;
    f3->y0_min = 7;
    BLOCK* f2 = d.AddBlock(0.5, 1.5);
    f2->fixed = 2;
    // dir 1 asks for the turned orientation from the start, so the set-up has to exchange this
    // block's sides.
    f2->dir = 1;
    for (int id = 1; id <= 4; id++) {
      d.blocks[id]->x0_max = 100;  // the input's range (the pad extent for bookshelf input)
      d.blocks[id]->y0_max = 80;
    }
    d.AddNet({1, 2, 3, 4});
    d.Finish();
    tier_no = tiers;
    FPPARAMETERS p = Params(1.25, 0);
    // A non-zero start value, so that the check for 0 below proves the set-up resets it.
    p.dltmin = 5;
    NORMPARA np = Unit();
    testing::internal::CaptureStdout();
    if (multi)
      InitDataForMultiTiers(blka, pada, d.NewPair(), &np, &p);
    else
      InitData(blka, pada, d.NewPair(), &np, &p);
    testing::internal::GetCapturedStdout();
    ASSERT_NEAR(shape_h, 100, 1e-9);
    ASSERT_NEAR(shape_v, 80, 1e-9);
    EXPECT_EQ(p.dltmin, 0.0);
    BLOCK* b = d.blocks[1];
    // The upper limit is the outline less the block's side: 100 - 10 = 90 and 80 - 20 = 60.
    EXPECT_DOUBLE_EQ(b->x0_max, 90);
    EXPECT_DOUBLE_EQ(b->y0_max, 60);
    // The ndpos1 limits are for the block turned to 20 x 10: 100 - 20 = 80 and 80 - 10 = 70.
    EXPECT_DOUBLE_EQ(ndpos1_x_max[1], 80);
    EXPECT_DOUBLE_EQ(ndpos1_y_max[1], 70);
    // With dir 0 the range in force is the unturned one.
    EXPECT_DOUBLE_EQ(b->x_max, 90);
    EXPECT_DOUBLE_EQ(b->y_max, 60);
    EXPECT_EQ(b->dir, 0);
    // The gap left to the right and top edges when the block stands at its upper limit, here 0 in
    // both directions.
    EXPECT_DOUBLE_EQ(ndpos_x_lft[1], 100 - 90 - 10);
    EXPECT_DOUBLE_EQ(ndpos_y_top[1], 80 - 60 - 20);
    EXPECT_DOUBLE_EQ(ndsiz1_x[1], 10);
    EXPECT_DOUBLE_EQ(ndsiz1_y[1], 20);
    EXPECT_EQ(ndofs0_x[1], 0.0);
    // A block larger than the outline in y gets its range clipped at 0.
    EXPECT_EQ(d.blocks[2]->y0_max, 0.0);
    // fixed 3: a single point in both orientations.
    EXPECT_EQ(f3->x_min, f3->x_max);
    EXPECT_EQ(f3->y_min, f3->y_max);
    EXPECT_EQ(f3->x_min, 12);
    EXPECT_EQ(ndpos1_x_max[3], ndpos1_x_min[3]);
    EXPECT_EQ(ndpos1_y_max[3], ndpos1_y_min[3]);
    // fixed 2 turned: swapped size and the turned range.
    EXPECT_EQ(f2->w, 1.5);
    EXPECT_EQ(f2->h, 0.5);
    // Being turned, the block takes its range in force from the ndpos1 arrays. Unlike fixed 3 it
    // keeps a range to move in, up to 98.5 in x and 79.5 in y.
    EXPECT_EQ(f2->x_max, ndpos1_x_max[4]);
    EXPECT_DOUBLE_EQ(ndpos1_x_max[4], 100 - 1.5);
    EXPECT_DOUBLE_EQ(ndpos1_y_max[4], 80 - 0.5);
  }
}

// Reference for the pair's disturbance: a cycle 0, 1, ..., n in which each step swaps the two
// elements that follow c and d.
std::vector<int> ReferenceSequence(std::vector<int> cycle, const std::vector<std::pair<int, int>>& steps) {
  for (auto [c, d] : steps) {
    if (c == d) continue;
    size_t m = cycle.size();
    size_t ic = std::find(cycle.begin(), cycle.end(), c) - cycle.begin();
    size_t id = std::find(cycle.begin(), cycle.end(), d) - cycle.begin();
    // The modulus lets the last element's follower be the first. On 0 1 2 3 4 with c = 1 and d =
    // 3, elements 2 and 4 change places, giving 0 1 4 3 2.
    std::swap(cycle[(ic + 1) % m], cycle[(id + 1) % m]);
  }
  // Entry 0 can be swapped like any block, so the order is read from wherever it ended up. With c
  // = 4 and d = 1 the ring becomes 2 1 0 3 4 and the order is 3 4 2 1.
  size_t z = std::find(cycle.begin(), cycle.end(), 0) - cycle.begin();
  std::vector<int> order;
  for (size_t k = 1; k < cycle.size(); k++) order.push_back(cycle[(z + k) % cycle.size()]);
  return order;
}

TEST(InitialPair, GenerateSPIsValidAndDrawsAsSpecified) {
  // Starts at 0 because the empty pair and the single block take no step at all (n / 2 is 0) and
  // must still come out valid.
  for (int n = 0; n <= 60; n++) {
    for (unsigned long seed = 1; seed <= 12; seed++) {
      DualSeq q{};
      ASSERT_TRUE(DualSeqInit(&q, n, 0));
      // Reference draws: step k = n/2-1 .. 0, (c, d), even k on ps.
      init_genrand(seed * 7919 + static_cast<unsigned long>(n));
      std::vector<std::pair<int, int>> ps_steps, ms_steps;
      for (int k = n / 2 - 1; k >= 0; k--) {
        // The modulus is n + 1, so entry 0 can be drawn too. c must be drawn before d, as the
        // order of draws is part of what is checked.
        int c = static_cast<int>(genrand_int31() % (n + 1));
        int d = static_cast<int>(genrand_int31() % (n + 1));
        (k % 2 == 0 ? ps_steps : ms_steps).push_back({c, d});
      }
      // The number that follows the reference draws. After the reseed, Generate_SP must leave the
      // stream exactly here, so that later users of the generator see the same numbers.
      long next = genrand_int31();
      init_genrand(seed * 7919 + static_cast<unsigned long>(n));
      unsigned long long before = genrand_draw_count();
      Generate_SP(&q);
      // Two draws per step, also when c equals d and the step changes nothing: n = 7 gives 6
      // draws.
      ASSERT_EQ(genrand_draw_count() - before, 2ULL * static_cast<unsigned long long>(n / 2)) << "n " << n;
      EXPECT_EQ(genrand_int31(), next);
      ExpectValidPair(&q, n);
      std::vector<int> cycle(n + 1);
      for (int i = 0; i <= n; i++) cycle[i] = i;
      EXPECT_EQ(Order(q.ps), ReferenceSequence(cycle, ps_steps)) << "n " << n << " seed " << seed;
      EXPECT_EQ(Order(q.ms), ReferenceSequence(cycle, ms_steps)) << "n " << n << " seed " << seed;
      for (int i = 0; i <= n; i++) EXPECT_EQ(q.tier[i], 0);
      EXPECT_EQ(nmate[0], FP_LEVEL_END);  // beyond every real level, also with 3300 blocks
      EXPECT_EQ(nmate[3300], 0);
      // Ids map to levels in descending order: with n = 4, blocks 1 to 4 get 4, 3, 2, 1.
      for (int i = 1; i <= n; i++) EXPECT_EQ(nmate[i], n + 1 - i);
    }
  }
}

// With n = 4 the first step (k = 1) acts on the negative sequence, the second on the positive.
TEST(InitialPair, GenerateSPStepOrderForFourBlocks) {
  for (unsigned long seed = 1; seed < 200; seed++) {
    init_genrand(seed);
    // Declarators in one declaration are initialised left to right, so c1 takes the earlier draw.
    int c1 = static_cast<int>(genrand_int31() % 5), d1 = static_cast<int>(genrand_int31() % 5);
    int c0 = static_cast<int>(genrand_int31() % 5), d0 = static_cast<int>(genrand_int31() % 5);
    if (c1 == d1 || c0 != d0) continue;  // a seed whose only effective step is the first
    DualSeq q{};
    ASSERT_TRUE(DualSeqInit(&q, 4, 0));
    init_genrand(seed);
    Generate_SP(&q);
    EXPECT_EQ(Order(q.ps), (std::vector<int>{1, 2, 3, 4}));
    // Exchanging two different elements of a five-element ring cannot give a mere rotation of it,
    // so one effective step must change the order.
    EXPECT_NE(Order(q.ms), (std::vector<int>{1, 2, 3, 4}));
    return;
  }
  // Keeps the test from passing without having checked any seed.
  FAIL() << "no seed found";
}

TEST(InitialPair, TierGroupedPairExample) {
  TierDesign d;
  for (int i = 0; i < 3; i++) d.AddBlock(1, 1);
  // The list order differs from the id order, which shows that a tier's run follows the list: tier
  // 0 gives 3 then 1, and tier 1 adds 2.
  d.SetListOrder({3, 2, 1});
  d.Finish();
  d.blocks[1]->tier = 0;
  d.blocks[2]->tier = 1;
  d.blocks[3]->tier = 0;
  DualSeq* q = d.NewPair();
  BuildTierGroupedPair(q, blka, 2);
  EXPECT_EQ(Order(q->ps), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(Order(q->ms), (std::vector<int>{3, 1, 2}));
  EXPECT_EQ(std::vector<int>(q->tier, q->tier + 4), (std::vector<int>{0, 0, 1, 0}));
  ExpectValidPair(q, 3);
}

// Random tier assignment through the set-up: the tiers are the draws of the stream in id order,
// each tier one run of both sequences in ascending tier order, in block-list order inside a run.
TEST(InitialPair, MultiTierPairKeepsTierRuns) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  // A separate generator for the list order, so that shuffling uses no draws of the stream under
  // test.
  std::mt19937 shuffle_rng(5);
  for (int tiers = 2; tiers <= 5; tiers++) {
    // With fewer blocks than tiers some tiers stay empty, and the pair must still be valid.
    for (int n : {1, 2, 7, 40}) {
      TierDesign d;
      for (int i = 0; i < n; i++) d.AddBlock(1 + i % 3, 2);
      std::vector<int> list(n);
      for (int i = 0; i < n; i++) list[i] = i + 1;
      std::shuffle(list.begin(), list.end(), shuffle_rng);
      d.SetListOrder(list);
      d.AddNet({1});
      d.Finish();
      FPPARAMETERS p = Params(1, 0);
      unsigned long seed = 1000 + static_cast<unsigned long>(tiers * 100 + n);
      init_genrand(seed);
      std::vector<int> expect(n + 1, 0);
      // Replays the expected draws, one per block by id and not by list position. The full 32-bit
      // draw matters: the 31-bit one used for Generate_SP would give other remainders.
      for (int id = 1; id <= n; id++) expect[id] = static_cast<int>(genrand_int32() % static_cast<unsigned>(tiers));
      init_genrand(seed);
      DualSeq* q = d.NewPair();
      unsigned long long before = genrand_draw_count();
      GenMultiTierByPartition(q, blka, tiers, &p);
      EXPECT_EQ(genrand_draw_count() - before, static_cast<unsigned long long>(n));
      ExpectValidPair(q, n);
      std::vector<int> ref;
      // Builds the expected order one tier at a time, scanning the shuffled list for each; an
      // empty tier adds nothing.
      for (int t = 0; t < tiers; t++)
        for (int id : list)
          if (expect[id] == t) ref.push_back(id);
      EXPECT_EQ(Order(q->ps), ref);
      EXPECT_EQ(Order(q->ms), ref);
      for (int id = 1; id <= n; id++) {
        EXPECT_EQ(q->tier[id], expect[id]);
        EXPECT_EQ(d.blocks[id]->tier, expect[id]);
      }
      EXPECT_EQ(q->tier[0], 0);
    }
  }
}

// With two tiers the valid numbers are 0 and 1, so 2 is the first value out of range.
TEST(InitialPair, TierOutsideRangeStops) {
  EXPECT_EXIT(
      {
        TierDesign d;
        for (int i = 0; i < 3; i++) d.AddBlock(1, 1);
        d.Finish();
        d.blocks[2]->tier = 2;
        fflush(stdout);
        dup2(2, 1);
        BuildTierGroupedPair(d.NewPair(), blka, 2);
      },
      testing::ExitedWithCode(1), "Something wrong when initializing the layer assignment!");
}

TEST(InitialPair, EvenSplitByIds) {
  TierDesign d;
  for (int i = 0; i < 10; i++) d.AddBlock(1, 1);
  d.Finish();
  DualSeq* q = d.NewPair();
  GenInitSolForMultiTier(q, blka, 3);
  ExpectValidPair(q, 10);
  EXPECT_EQ(Order(q->ps), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
  // 10 / 3 gives 3 blocks per tier and the last tier takes the remainder: ids 1-3, 4-6 and 7-10.
  // The leading 0 belongs to entry 0.
  EXPECT_EQ(std::vector<int>(q->tier, q->tier + 11), (std::vector<int>{0, 0, 0, 0, 1, 1, 1, 2, 2, 2, 2}));
}

TEST(InitialPair, PairFromPositions) {
  TierDesign d;
  const double xy[5][2] = {{0, 0}, {10, 0}, {0, 10}, {5, 5}, {20, 20}};
  for (int i = 0; i < 5; i++) {
    BLOCK* b = d.AddBlock(2, 2);
    b->x = xy[i][0];
    b->y = xy[i][1];
  }
  d.Finish();
  FPPARAMETERS p = Params(1, 0);
  // No improvement passes, so the result is the plain sort by position and can be compared
  // exactly.
  p.itrlvl_max = 0;
  DualSeq* q = d.NewPair();
  SetNodeLevel(blka, q, &p);
  ExpectValidPair(q, 5);
  // x+y: 0, 10, 10, 10, 40 (equal keys: later id first); y-x: 0, -10, 10, 0, 0.
  EXPECT_EQ(Order(q->ps), (std::vector<int>{1, 4, 3, 2, 5}));
  // Ascending y-x puts block 2 (-10) first and block 3 (10) last; blocks 1, 4 and 5 tie at 0 and
  // come out as 5, 4, 1.
  EXPECT_EQ(Order(q->ms), (std::vector<int>{2, 5, 4, 1, 3}));
  // The improvement passes keep the pair valid.
  std::mt19937 rng(2);
  for (int round = 0; round < 20; round++) {
    TierDesign r;
    for (int i = 0; i < 30; i++) {
      BLOCK* b = r.AddBlock(1 + rng() % 9, 1 + rng() % 9);
      // Coordinates are whole numbers from 0 to 39, so equal keys and overlapping blocks can
      // occur. Only validity is checked, not a particular order.
      b->x = rng() % 40;
      b->y = rng() % 40;
    }
    r.Finish();
    p.itrlvl_max = 3;
    DualSeq* s = r.NewPair();
    SetNodeLevel(blka, s, &p);
    ExpectValidPair(s, 30);
  }
}

}  // namespace
