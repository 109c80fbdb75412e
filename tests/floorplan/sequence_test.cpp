// Level tree against a set, packing against a longest-path reference, the reverse packing
// against the packing of the mirrored pair, and the incremental re-packing against a repack.
#include <unistd.h>

#include <cstring>
#include <set>

#include "floorplan/seq_fixture.h"

using seqtest::World;

namespace {

// Every level bit and every summary bit recomputed from the present levels.
void ExpectTreeMatches(const BinTree& bt, const std::set<int>& present) {
  // Rounds up, so a tree with fewer than 64 levels still has one word: tbase 2 gives 1 word, tbase
  // 128 gives 2.
  const int words = (bt.tbase + 63) / 64;
  for (int w = 0; w < words; ++w) {
    uint64_t want = 0;
    for (int b = 0; b < 64; ++b)
      if (present.count(64 * w + b)) want |= uint64_t{1} << b;
    ASSERT_EQ(bt.btree[w], want) << "word " << w;
    // A summary bit must be set exactly when its word is non-zero. A bit left set after the word's
    // last level is removed fails here as much as a missing one.
    ASSERT_EQ((bt.summary[w / 64] >> (w % 64)) & 1, want != 0 ? 1u : 0u) << "summary of word " << w;
  }
  // Summary words cover 64 tree words each. The bits past the last real word have no levels behind
  // them and must stay clear, e.g. bits 1 to 63 when the tree has a single word.
  for (int w = words; w < 64 * ((words + 63) / 64); ++w)
    ASSERT_EQ((bt.summary[w / 64] >> (w % 64)) & 1, 0u) << "summary of word " << w;
}

class LevelTree : public ::testing::TestWithParam<int> {};

// Random operations run on the tree and on a std::set side by side. Each return value is checked
// against the set as it was before the operation.
TEST_P(LevelTree, AgreesWithSetOracle) {
  const int len = GetParam();
  BinTree bt{};
  ASSERT_EQ(BinTreeInit(&bt, len), 1);
  ASSERT_GT(bt.tbase, len);
  // A power of two has one bit set, so clearing the lowest set bit leaves zero.
  ASSERT_EQ(bt.tbase & (bt.tbase - 1), 0);
  ASSERT_TRUE(bt.tbase == 2 || bt.tbase / 2 <= len);  // smallest power of two above len
  Tr_Init(&bt);
  // Level 0 is present from Tr_Init on and is never drawn below, so every level drawn has a
  // predecessor in the set.
  std::set<int> present{0};
  ExpectTreeMatches(bt, present);

  std::mt19937 rng(1000 + len);
  // Adding a present level or removing an absent one must be silent; the captured output is
  // compared with the empty string after the loop.
  testing::internal::CaptureStdout();
  for (int step = 0; step < 4000; ++step) {
    const int lvl = 1 + static_cast<int>(rng() % len);
    // The greatest present level strictly below lvl. With {0, 3, 5}, lvl 5 gives 3 and lvl 4 gives
    // 3 too. std::prev can't step off the front because 0 is in the set and lvl is at least 1. It
    // is read before the switch changes the set.
    const int expect_prev = *std::prev(present.lower_bound(lvl));
    const bool there = present.count(lvl) != 0;
    switch (rng() % 5) {
      case 0:
        // Adding returns the level if it was new and 0 if it was already there. Removal and
        // Tr_Exist below work the other way: the level if it was present, otherwise 0.
        ASSERT_EQ(Tr_AddLvl(lvl, &bt), there ? 0 : lvl);
        present.insert(lvl);
        break;
      case 1:
        // The predecessor returned is the one below lvl, whether or not lvl itself was already
        // present.
        ASSERT_EQ(Tr_Add_FindPrevLvl(lvl, &bt), expect_prev);
        present.insert(lvl);
        break;
      case 2:
        ASSERT_EQ(Tr_RemLvl(lvl, &bt), there ? lvl : 0);
        present.erase(lvl);
        break;
      case 3:
        ASSERT_EQ(Tr_Exist(lvl, &bt), there ? lvl : 0);
        break;
      default:
        ASSERT_EQ(Tr_FindPrevLvl(lvl, &bt), expect_prev);
        break;
    }
    // The full comparison visits every level, so long trees get it at every 97th step only; short
    // ones get it after each operation.
    if (len <= 70 || step % 97 == 0) ExpectTreeMatches(bt, present);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ExpectTreeMatches(bt, present);

  // Re-initialising leaves level 0 alone; a second BinTreeInit resizes.
  Tr_Init(&bt);
  ExpectTreeMatches(bt, {0});
  ASSERT_EQ(BinTreeInit(&bt, 2 * len + 1), 1);
  EXPECT_GT(bt.tbase, 2 * len + 1);
  // bt is a local, so its level array is released and the struct is not.
  free(bt.btree);
}

INSTANTIATE_TEST_SUITE_P(Lengths, LevelTree, ::testing::Values(1, 2, 3, 7, 8, 33, 64, 300, 3300, 9000),
                         [](const ::testing::TestParamInfo<int>& i) { return "n" + std::to_string(i.param); });

// Null arguments must give 0 and a message rather than a crash. Output of all three calls is
// collected together, so the messages are searched for, not compared whole; for DualSeqInit only
// the return value is checked.
TEST(LevelTree, InitFailuresReportAndReturnZero) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(BinTreeInit(nullptr, 5), 0);
  Tr_Init(nullptr);
  EXPECT_EQ(DualSeqInit(nullptr, 5, 1), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("Null Pointers(Binary tree)!\n"), std::string::npos);
  EXPECT_NE(out.find("Null Pointer when intializing tree!\n"), std::string::npos);
}

// The last argument of DualSeqInit decides whether a level tree is attached: 1 here, 0 for the
// second pair, whose bt stays null.
TEST(DualSeq, InitAllocatesZeroedArraysAndOptionalTree) {
  DualSeq q{};
  ASSERT_EQ(DualSeqInit(&q, 7, 1), 1);
  EXPECT_EQ(q.len, 7);
  ASSERT_NE(q.bt, nullptr);
  // The tree is sized from the pair's length: 8 is the smallest power of two above 7.
  EXPECT_EQ(static_cast<BinTree*>(q.bt)->tbase, 8);
  int* arrays[9] = {q.ps, q.ms, q.r_ps, q.r_ms, q.pps, q.pms, q.pr_ps, q.pr_ms, q.tier};
  for (int* a : arrays) {
    ASSERT_NE(a, nullptr);
    // Each array holds 10002 entries beyond the length, and all of them must start at zero.
    for (int i = 0; i < 7 + 10002; ++i) ASSERT_EQ(a[i], 0);
  }
  // FreeDualSeq also frees the struct itself, which must not happen to a local. A heap copy takes
  // over the pointers, and q is not used again.
  DualSeq* copy = static_cast<DualSeq*>(calloc(1, sizeof(DualSeq)));
  *copy = q;
  seqtest::FreeDualSeq(copy);

  DualSeq r{};
  ASSERT_EQ(DualSeqInit(&r, 3, 0), 1);
  EXPECT_EQ(r.bt, nullptr);
  DualSeq* rc = static_cast<DualSeq*>(calloc(1, sizeof(DualSeq)));
  *rc = r;
  seqtest::FreeDualSeq(rc);
}

// Positions, overlaps, relations, tier sizes and the overall size, against the reference.
void CheckPacking(World& w, const seqtest::RandomPair& r, int tiers) {
  const int n = w.n;
  seqtest::RefPacking ref = seqtest::ReferencePack(blka, r.ps, r.ms, r.tier_of, n);
  // Turns the far edges of the last packing into block coordinates, so w.Pack() has to run before
  // this helper.
  SetCellPos(0, 0, 0, blka, nullptr, w.q, w.L, nullptr);
  std::vector<double> tw(tiers, 0.0), th(tiers, 0.0);
  for (int b = 1; b <= n; ++b) {
    // Vertical edges are stored by position in ms, horizontal ones by mirrored position.
    // Comparison is exact because the reference takes the same maximum and adds the same size; the
    // coordinates below come from a subtraction and get a tolerance.
    ASSERT_EQ(w.L->ldst_b[w.q->pms[b]], ref.top[b]) << "block " << b;
    ASSERT_EQ(w.L->ldst_r[w.q->pr_ms[b]], ref.right[b]) << "block " << b;
    ASSERT_NEAR(blka[b]->y, ref.top[b] - blka[b]->h, 1e-9);
    ASSERT_NEAR(blka[b]->x, ref.right[b] - blka[b]->w, 1e-9);
    ASSERT_GE(blka[b]->x, blka[b]->x_min - 1e-9);
    ASSERT_GE(blka[b]->y, blka[b]->y_min - 1e-9);
    int t = r.tier_of[b];
    // A tier with no blocks keeps 0 here, so its record must be set to zero size as well.
    tw[t] = std::max(tw[t], ref.right[b]);
    th[t] = std::max(th[t], ref.top[b]);
    // Critical predecessor: the block rests on that level's far edge, or on its lower bound.
    int p = w.vpred[w.q->pms[b]];
    if (p != 0) {
      // Level 0 stands for no predecessor, and a real one lies on a lower level because a block
      // below comes earlier in ms.
      ASSERT_LT(p, w.q->pms[b]);
      ASSERT_EQ(w.L->ldst_b[p] + blka[b]->h, ref.top[b]);
    } else {
      ASSERT_EQ(std::max(0.0, blka[b]->y_min) + blka[b]->h, ref.top[b]);
    }
  }
  // Both (a, b) and (b, a) are visited, so testing only the cases with a first in ps still covers
  // every pair on a tier.
  for (int a = 1; a <= n; ++a) {
    for (int b = 1; b <= n; ++b) {
      if (a == b || r.tier_of[a] != r.tier_of[b]) continue;
      const BLOCK* A = blka[a];
      const BLOCK* B = blka[b];
      bool ps_before = w.q->pps[a] < w.q->pps[b];
      bool ms_before = w.q->pms[a] < w.q->pms[b];
      // Earlier in both sequences means below; earlier in ps but later in ms means left of. With
      // ps = 1 2 and ms = 2 1, block 1 is left of block 2.
      if (ps_before && ms_before) {
        ASSERT_LE(A->y + A->h, B->y + 1e-9) << a << " below " << b;
      }
      if (ps_before && !ms_before) {
        ASSERT_LE(A->x + A->w, B->x + 1e-9) << a << " left of " << b;
      }
    }
  }
  ASSERT_EQ(seqtest::OverlappingPairs(blka, r.tier_of.data(), n), (std::vector<std::pair<int, int>>{}));
  // Tiers lie over one another, so the overall size is the largest width and the largest height,
  // not a sum. The two may come from different tiers.
  double W = 0, H = 0;
  for (int t = 0; t < tiers; ++t) {
    EXPECT_EQ(tiera[t]->w, tw[t]) << "tier " << t;
    EXPECT_EQ(tiera[t]->h, th[t]) << "tier " << t;
    W = std::max(W, tw[t]);
    H = std::max(H, th[t]);
  }
  EXPECT_EQ(w.mxh, W);
  EXPECT_EQ(w.mxv, H);
}

// One parameter set for the three suites. The block count n is an upper limit from which each
// round draws its own; middle_empty takes effect only with three or more tiers.
struct PackCase {
  unsigned seed;
  int n;
  int tiers;
  bool lower_bounds;
  bool middle_empty;
};

class Packing : public ::testing::TestWithParam<PackCase> {};

TEST_P(Packing, MatchesLongestPathReference) {
  const PackCase c = GetParam();
  // One generator serves all rounds, so the seed fixes every block and pair, and a failing case
  // can be repeated by its name.
  std::mt19937 rng(c.seed);
  for (int round = 0; round < 6; ++round) {
    const int n = 1 + static_cast<int>(rng() % c.n);
    World w(n, c.tiers);
    w.RandomBlocks(rng, c.lower_bounds);
    seqtest::RandomPair r = seqtest::MakeRandomPair(n, c.tiers, rng, c.middle_empty);
    w.Set(r);
    for (int t = 0; t < c.tiers; ++t) tiera[t]->w = tiera[t]->h = 1e6;  // stale sizes
    w.Pack();
    CheckPacking(w, r, c.tiers);
    // A fatal assertion leaves only CheckPacking, not this body, so the failure has to be asked
    // for here to stop the remaining rounds.
    if (HasFatalFailure()) return;
    // A second packing of the same pair over the used fronts gives the same result.
    std::vector<double> b(w.L->ldst_b, w.L->ldst_b + n + 1);
    w.Pack();
    EXPECT_TRUE(std::equal(b.begin(), b.end(), w.L->ldst_b));
  }
}

// Test names: seed, block count, tiers and the two variants ("seed4_n60_tiers1_bounds").
std::string PackName(const ::testing::TestParamInfo<PackCase>& i) {
  // Test names may hold only letters, digits and underscores and must differ within a suite, which
  // the distinct seeds ensure.
  return "seed" + std::to_string(i.param.seed) + "_n" + std::to_string(i.param.n) + "_tiers" +
         std::to_string(i.param.tiers) + (i.param.lower_bounds ? "_bounds" : "") +
         (i.param.middle_empty ? "_middleempty" : "");
}

// Besides larger mixes, the list has a single block (seed 1), at most three blocks on three tiers
// (seed 12), where empty tiers are common, and a middle tier kept empty (seeds 9 and 10).
INSTANTIATE_TEST_SUITE_P(
    Seeds, Packing,
    ::testing::Values(PackCase{1, 1, 1, false, false}, PackCase{2, 8, 1, false, false}, PackCase{3, 60, 1, false, false},
                      PackCase{4, 60, 1, true, false}, PackCase{5, 60, 2, false, false}, PackCase{6, 60, 2, true, false},
                      PackCase{7, 60, 3, false, false}, PackCase{8, 60, 3, true, false}, PackCase{9, 60, 3, false, true},
                      PackCase{10, 12, 3, true, true}, PackCase{11, 60, 2, true, false}, PackCase{12, 3, 3, false, false}),
    PackName);

TEST(Packing, EqualFarEdgeDominatesHigherLevel) {
  // ps = 1 2, ms = 2 1: block 1 (level 2) is packed first, block 2 (level 1) beside it with
  // the same height; level 2 no longer belongs to the bottom front.
  World w(2, 1);
  w.SetBlock(1, 3, 5);
  w.SetBlock(2, 4, 5);
  seqtest::SetPair(w.q, {1, 2}, {2, 1}, {0, 0, 0});
  w.Pack();
  // The front is a linked list of levels that starts at entry 0 and ends at FP_LEVEL_END. The tree
  // must agree with it, so level 2 has to be gone from both.
  EXPECT_EQ(w.L->lptr_bf[0], 1);
  EXPECT_EQ(w.L->lptr_bf[1], FP_LEVEL_END);
  EXPECT_EQ(Tr_Exist(2, p_btree), 0);
  EXPECT_EQ(Tr_Exist(1, p_btree), 1);
  // The blocks stand side by side, so the height stays 5 and the width is 3 + 4 = 7.
  EXPECT_EQ(w.mxv, 5);
  EXPECT_EQ(w.mxh, 7);
}

TEST(Packing, LowerBoundAbovePredecessorGivesNoCriticalPredecessor) {
  // 1 below 2; block 2 must start at y >= 10, above block 1's top at 4.
  World w(2, 1);
  w.SetBlock(1, 3, 4);
  w.SetBlock(2, 3, 2, 0, 10);
  seqtest::SetPair(w.q, {1, 2}, {1, 2}, {0, 0, 0});
  w.Pack();
  // The bound 10 beats block 1's top at 4, giving 10 + 2 = 12. Block 1 doesn't determine this
  // position, so no predecessor is recorded.
  EXPECT_EQ(w.L->ldst_b[2], 12);
  EXPECT_EQ(w.vpred[2], 0);
  w.SetBlock(2, 3, 2, 0, 4);  // exactly on block 1's top: critical
  w.Pack();
  // On a tie between bound and predecessor edge, both 4, the predecessor counts as critical.
  EXPECT_EQ(w.vpred[2], 1);
}

// CalCoords_TR of a pair equals CalCoords of the point-mirrored pair (both sequences
// reversed) whose lower bounds are the top and right slacks.
class ReversePacking : public ::testing::TestWithParam<PackCase> {};

TEST_P(ReversePacking, EqualsForwardPackingOfMirroredPair) {
  const PackCase c = GetParam();
  std::mt19937 rng(c.seed);
  for (int round = 0; round < 6; ++round) {
    const int n = 1 + static_cast<int>(rng() % c.n);
    World w(n, c.tiers);
    w.RandomBlocks(rng, false);
    seqtest::RandomPair r = seqtest::MakeRandomPair(n, c.tiers, rng, c.middle_empty);
    w.Set(r);
    std::uniform_real_distribution<double> slack(0.0, 25.0);
    for (int b = 1; b <= n; ++b) {
      // About a third of the blocks get a slack on each axis, drawn independently; the others get
      // 0.
      ndpos_y_top[b] = (rng() % 3 == 0) ? slack(rng) : 0.0;
      ndpos_x_lft[b] = (rng() % 3 == 0) ? slack(rng) : 0.0;
    }
    // The mirrored pair over copies of the blocks.
    std::vector<BLOCK*> mb(n + 1, nullptr);
    mb[0] = NewBlk();
    mb[0]->blk_no = n;
    for (int b = 1; b <= n; ++b) {
      mb[b] = NewBlk();
      mb[b]->w = blka[b]->w;
      mb[b]->h = blka[b]->h;
      // Mirroring turns top into bottom and right into left, so the distances kept free at the far
      // sides become plain lower bounds.
      mb[b]->y_min = ndpos_y_top[b];
      mb[b]->x_min = ndpos_x_lft[b];
    }
    DualSeq* mq = NewDualSeq(n, 0, "pair");
    // Reversing puts the tier runs in descending order, so tier 0 is packed last in the mirrored
    // pair.
    std::vector<int> rps(r.ps.rbegin(), r.ps.rend()), rms(r.ms.rbegin(), r.ms.rend());
    seqtest::SetPair(mq, rps, rms, r.tier_of);
    LevelList* ml = NewLevelList();
    // The mirrored packing gets its own trees and level list, leaving the world's state to the
    // reverse packing under test.
    BinTree vt{}, ht{};
    BinTreeInit(&vt, n);
    BinTreeInit(&ht, n);
    std::vector<int> vp(FP_LEVELS), hp(FP_LEVELS);
    double mv, mh;
    CalCoords(mb.data(), mq, 0, ml, &vt, &ht, vp.data(), hp.data(), &mv, &mh);

    // Even rounds pack all blocks; odd rounds pack only a random number of them, possibly none.
    const int lvl_end = (round % 2 == 0) ? n : static_cast<int>(rng() % (n + 1));
    CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, w.L, p_btree, p_rtree, lvl_end);
    for (int b = 1; b <= n; ++b) {
      // Only the last lvl_end blocks of ps take part: with n = 5 and lvl_end = 2, those at
      // mirrored positions 1 and 2. Their edges still match the full mirrored packing, which
      // handles these blocks first and never lets a later block move an earlier one.
      if (w.q->pr_ps[b] > lvl_end) continue;
      // The level numbers coincide: a block's mirrored ms position here is its plain position in
      // the reversed sequence, and the other way round on the next line.
      ASSERT_EQ(w.L->ldst_t[w.q->pr_ms[b]], ml->ldst_b[mq->pms[b]]) << "block " << b;
      ASSERT_EQ(w.L->ldst_l[w.q->pms[b]], ml->ldst_r[mq->pr_ms[b]]) << "block " << b;
    }
    if (lvl_end == n) {
      // The fronts left behind are those of the lowest tier, the last run of the mirrored
      // pair; forward links equal, backward links their inverse.
      auto walk = [](const int* f) {
        std::vector<int> v;
        for (int x = f[0]; x != FP_LEVEL_END; x = f[x]) v.push_back(x);
        return v;
      };
      EXPECT_EQ(walk(w.L->lptr_tf), walk(ml->lptr_bf));
      EXPECT_EQ(walk(w.L->lptr_lf), walk(ml->lptr_rf));
      std::vector<int> top = walk(w.L->lptr_tf);
      // Follows the backward links from the end marker down to 0. For a front 2, 5 the expected
      // links are end to 5, 5 to 2 and 2 to 0.
      int back = FP_LEVEL_END;
      for (int i = static_cast<int>(top.size()) - 1; i >= -1; --i) {
        int lv = i >= 0 ? top[i] : 0;
        EXPECT_EQ(w.L->lptr_tr[back], lv);
        back = lv;
      }
    }
    // This can't coincide with the full packing above, since n is at least 1.
    if (lvl_end == 0) {
      EXPECT_EQ(w.L->lptr_tf[0], FP_LEVEL_END);
      EXPECT_EQ(w.L->lptr_lf[0], FP_LEVEL_END);
      EXPECT_EQ(w.L->lptr_tr[FP_LEVEL_END], 0);
      EXPECT_EQ(w.L->lptr_lr[FP_LEVEL_END], 0);
    }
    for (BLOCK* b : mb) free(b);
    seqtest::FreeDualSeq(mq);
    free(ml);
    free(vt.btree);
    free(ht.btree);
  }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ReversePacking,
                         ::testing::Values(PackCase{21, 60, 1, false, false}, PackCase{22, 60, 2, false, false},
                                           PackCase{23, 60, 3, false, false}, PackCase{24, 60, 3, false, true},
                                           PackCase{25, 5, 2, false, false}),
                         PackName);

// Mirrored positions start at 1, so level end 0 excludes every block. The fronts must still be
// reset to empty, with entry 0 and the end marker linked to each other.
TEST(ReversePacking, NothingQualifiesAtLevelEndZero) {
  World w(3, 1);
  for (int b = 1; b <= 3; ++b) w.SetBlock(b, 2, 2);
  seqtest::SetPair(w.q, {1, 2, 3}, {3, 2, 1}, {0, 0, 0, 0});
  w.L->lptr_tf[0] = 2;  // leftovers of an earlier use
  CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, w.L, p_btree, p_rtree, 0);
  EXPECT_EQ(w.L->lptr_tf[0], FP_LEVEL_END);
  EXPECT_EQ(w.L->lptr_lf[0], FP_LEVEL_END);
  EXPECT_EQ(w.L->lptr_tr[FP_LEVEL_END], 0);
  EXPECT_EQ(w.L->lptr_lr[FP_LEVEL_END], 0);
}

// Valid insertion places of one tier: after the block before the tier's run, or after any
// block of the run (old positions of the pair with the moving block taken out).
std::vector<int> TierSlots(const int* s, const int* pos, const int* tier, int t) {
  std::vector<int> slots;
  int prev = 0;
  for (int nd = s[0]; nd != 0; nd = s[nd]) {
    // Relies on the runs being in ascending tier order: once a higher tier appears, no block of
    // tier t can follow.
    if (tier[nd] > t) break;
    if (tier[nd] < t) prev = pos[nd];
    if (tier[nd] == t) slots.push_back(pos[nd]);
  }
  // Position 0 is used when no lower tier precedes the run, meaning the head of the sequence. With
  // tiers 0, 0, 2 at positions 1 to 3, tier 1 has the single slot 2 and tier 0 has slots 0, 1 and
  // 2. The list is never empty, so callers may take a remainder by its size.
  slots.insert(slots.begin(), prev);
  return slots;
}

class Incremental : public ::testing::TestWithParam<PackCase> {};

// Takes one block out, lets UpDist work out the edges after inserting it elsewhere, undoes that
// from the saved values, then makes the insertion for real and compares with a full packing.
TEST_P(Incremental, UpDistEqualsRepackAndRestores) {
  const PackCase c = GetParam();
  std::mt19937 rng(c.seed);
  for (int round = 0; round < 25; ++round) {
    // At least two blocks, so one remains after the removal. The case's n must be above 1, or the
    // remainder would divide by zero.
    const int n = 2 + static_cast<int>(rng() % (c.n - 1));
    World w(n, c.tiers);
    w.RandomBlocks(rng, c.lower_bounds);
    seqtest::RandomPair r = seqtest::MakeRandomPair(n, c.tiers, rng);
    w.Set(r);
    // No far edge can be -1, so a level that is restored without having been saved shows up in the
    // comparison below.
    std::vector<double> sav_b(FP_LEVELS, -1), sav_r(FP_LEVELS, -1);
    std::vector<int> mod_v(n + 1, 0), mod_h(n + 1, 0);

    const int mv = 1 + static_cast<int>(rng() % n);
    RemoveCell(mv, w.q, p_stacks);
    w.Pack();  // the pair without the moving block
    std::vector<double> before_b(w.L->ldst_b, w.L->ldst_b + FP_LEVELS);
    std::vector<double> before_r(w.L->ldst_r, w.L->ldst_r + FP_LEVELS);
    // ReLabel renumbers the pair later, so these copies are the only way to find a block's level
    // in the edge arrays taken before it.
    std::vector<int> old_pms(w.q->pms, w.q->pms + n + 1), old_prms(w.q->pr_ms, w.q->pr_ms + n + 1);

    // The target tier is drawn freely and may differ from the one the block came from.
    const int t = static_cast<int>(rng() % c.tiers);
    std::vector<int> sa = TierSlots(w.q->ps, w.q->pps, w.q->tier, t);
    std::vector<int> sb = TierSlots(w.q->ms, w.q->pms, w.q->tier, t);
    const int ida = sa[rng() % sa.size()];
    const int idb = sb[rng() % sb.size()];
    const BLOCK* m = blka[mv];
    long double top = UpDist(mv, blka, 1, w.q->ps, w.q->pps, w.q->pms, w.q->tier, w.L->ldst_b, sav_b.data(),
                             mod_v.data(), ida, idb, t, m->y_min, m->h, 0.0);
    // The horizontal axis counts ms from the other end. SetPair gives position p the mirrored
    // number n + 1 - p, so the gap after idb lies after mirrored position n - idb: for n = 10 and
    // idb = 4, between 6 and 7.
    long double right = UpDist(mv, blka, 0, w.q->ps, w.q->pps, w.q->pr_ms, w.q->tier, w.L->ldst_r, sav_r.data(),
                               mod_h.data(), ida, n - idb, t, m->x_min, m->w, 0.0);
    // Copies the updated edges before they are undone; entry 0 holds the moving block's own edge.
    std::vector<double> up_b(w.L->ldst_b, w.L->ldst_b + FP_LEVELS);
    std::vector<double> up_r(w.L->ldst_r, w.L->ldst_r + FP_LEVELS);

    // Tier size without the moving block.
    double old_h = 0, old_w = 0;
    for (int b = 1; b <= n; ++b) {
      if (b == mv || w.q->tier[b] != t) continue;
      old_h = std::max(old_h, before_b[old_pms[b]]);
      old_w = std::max(old_w, before_r[old_prms[b]]);
    }

    // Restore as the selection does, then compare with the state before.
    auto restore = [&](const std::vector<int>& chain, double* ldst, const std::vector<double>& sav,
                       const std::vector<int>& lvl) {
      // The changed blocks form a chain indexed by block id, starting at entry 0 and ended by -1.
      // The counter stops the walk if the links ever form a loop.
      int count = 0;
      bool saw_mv = false;
      for (int b = chain[0]; b != -1; b = chain[b]) {
        ASSERT_LT(++count, n + 2);
        if (b == mv) {
          saw_mv = true;
          ASSERT_EQ(chain[b], -1);  // the moving block ends the chain
          continue;
        }
        ldst[lvl[b]] = sav[lvl[b]];
      }
      // The moving block must be on the chain even when no other block was pushed.
      ASSERT_TRUE(saw_mv);
    };
    restore(mod_v, w.L->ldst_b, sav_b, old_pms);
    restore(mod_h, w.L->ldst_r, sav_r, old_prms);
    // Level 0 is left out because UpDist stores the moving block's edge there and the restore
    // skips that block. Levels beyond n are included, so a stray write is noticed.
    for (int l = 1; l < FP_LEVELS; ++l) {
      ASSERT_EQ(w.L->ldst_b[l], before_b[l]) << "level " << l;
      ASSERT_EQ(w.L->ldst_r[l], before_r[l]) << "level " << l;
    }

    // The same insertion done for real, then a full packing.
    InsertCell(mv, ida, idb, m->dir, t, blka, w.q, p_stacks);
    ReLabel(w.q);
    w.Pack();
    double new_h = 0, new_w = 0;
    for (int b = 1; b <= n; ++b) {
      if (w.q->tier[b] != t) continue;
      double fb = w.L->ldst_b[w.q->pms[b]], fr = w.L->ldst_r[w.q->pr_ms[b]];
      new_h = std::max(new_h, fb);
      new_w = std::max(new_w, fr);
      if (b == mv) {
        ASSERT_EQ(up_b[0], fb);
        ASSERT_EQ(up_r[0], fr);
      } else {
        // Inserting a block can shift the others to new levels, so the same block is looked up by
        // its old level in the updated edges and by its new one in the full packing.
        ASSERT_EQ(up_b[old_pms[b]], fb) << "block " << b;
        ASSERT_EQ(up_r[old_prms[b]], fr) << "block " << b;
      }
    }
    // UpDist's result alone need not be the tier's size, as an untouched block may reach further:
    // with an old height of 30 and a result of 22, the tier stays at 30.
    EXPECT_EQ(std::max<long double>(old_h, top), new_h);
    EXPECT_EQ(std::max<long double>(old_w, right), new_w);
  }
}

// The body doesn't read middle_empty, so the last flag is false throughout. Seed 35 keeps to two
// to four blocks on two tiers, where slots at the ends of runs and empty tiers come up often.
INSTANTIATE_TEST_SUITE_P(Seeds, Incremental,
                         ::testing::Values(PackCase{31, 40, 1, false, false}, PackCase{32, 60, 1, true, false},
                                           PackCase{33, 60, 2, false, false}, PackCase{34, 60, 3, true, false},
                                           PackCase{35, 4, 2, false, false}),
                         PackName);

TEST(Packing, MoreBlocksThanTheTreeHoldsStops) {
  // The death test matches against stderr only, so the child flushes stdout and points it there
  // first. A tree made for length 2 has base 4, levels 0 to 3, while the fourth block needs level
  // 4; the packing must exit with code 1.
  EXPECT_EXIT(
      {
        fflush(stdout);
        dup2(2, 1);
        World w(4, 1);
        for (int b = 1; b <= 4; ++b) w.SetBlock(b, 1, 1);
        seqtest::SetPair(w.q, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0, 0});
        BinTreeInit(p_btree, 2);
        w.Pack();
      },
      ::testing::ExitedWithCode(1), "exceeds the packing capacity");
}

TEST(SingleAxis, VariantsPackOneAxisLikeTheFullPacking) {
  std::mt19937 rng(41);
  const int n = 40;
  World w(n, 1);
  w.RandomBlocks(rng, true);
  seqtest::RandomPair r = seqtest::MakeRandomPair(n, 1, rng);
  w.Set(r);
  w.Pack();
  BinTree bt{};
  BinTreeInit(&bt, n);
  std::vector<double> ldst(FP_LEVELS, 0.0);
  // The predecessors start at 7 rather than 0, so an entry the packing fails to write would not
  // pass for "no predecessor".
  std::vector<int> lptr(FP_LEVELS, 0), pred(FP_LEVELS, 7), lptrr(FP_LEVELS, 0), rh(FP_LEVELS), rt(FP_LEVELS);
  // The caller fills in the end marker's edge here. It lies far above any block's: 40 blocks of at
  // most 20 with bounds of at most 30 can't reach past 830.
  ldst[FP_LEVEL_END] = 2147483647.0;
  double top = CalDist(blka, 1, w.q->ps, w.q->pms, ldst.data(), lptr.data(), &bt, 0.0);
  EXPECT_EQ(top, w.mxv);
  for (int b = 1; b <= n; ++b) EXPECT_EQ(ldst[w.q->pms[b]], w.L->ldst_b[w.q->pms[b]]);
  // Reuses the edges, links and tree left by the vertical run, so each variant must also start
  // correctly from used work arrays.
  double right = CalDist1(blka, 0, w.q->ps, w.q->pr_ms, ldst.data(), lptr.data(), pred.data(), &bt, 0.0);
  EXPECT_EQ(right, w.mxh);
  for (int l = 0; l <= n; ++l) EXPECT_EQ(pred[l], w.hpred[l]);
  // Without lower bounds the final packing is the plain one.
  double fin = CalDistFin(blka, 1, w.q->ps, w.q->pms, ldst.data(), lptr.data(), &bt, 0.0);
  // Dropping lower bounds can only lower the maximum each block starts from, so no edge grows and
  // the total is at most the bounded one.
  EXPECT_LE(fin, top);
  // The reverse single-axis packing equals the top front of CalCoords_TR.
  CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, w.L, p_btree, p_rtree, n);
  double up = CalDist2(blka, 1, w.q, w.q->pr_ms, ndpos_y_top, ldst.data(), lptr.data(), lptrr.data(), rh.data(),
                       rt.data(), &bt, n, 0.0);
  double mx = 0;
  for (int b = 1; b <= n; ++b) {
    EXPECT_EQ(ldst[w.q->pr_ms[b]], w.L->ldst_t[w.q->pr_ms[b]]);
    EXPECT_EQ(rh[w.q->pr_ms[b]], w.L->lrem_th[w.q->pr_ms[b]]);
    mx = std::max(mx, ldst[w.q->pr_ms[b]]);
  }
  // The returned value is the largest far edge over all blocks, measured from the top.
  EXPECT_EQ(up, mx);
  free(bt.btree);
}

}  // namespace
