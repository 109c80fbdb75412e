// Sequence-pair edits, renumbering and its consistency stops, and the level pointers of the
// insertion sweep.
#include <unistd.h>

#include <cstring>

#include "floorplan/seq_fixture.h"

using seqtest::World;

namespace {

// The nine arrays of a pair, entries 0..len+10001.
std::vector<int> Snapshot(const DualSeq* q) {
  std::vector<int> v;
  const int* arrays[9] = {q->ps, q->ms, q->r_ps, q->r_ms, q->pps, q->pms, q->pr_ps, q->pr_ms, q->tier};
  for (const int* a : arrays) v.insert(v.end(), a, a + q->len + 10002);
  return v;
}

void ExpectSameLevelList(const LevelList* a, const LevelList* b) {
  EXPECT_EQ(memcmp(a->lptr_bf, b->lptr_bf, sizeof a->lptr_bf), 0);
  EXPECT_EQ(memcmp(a->ldst_b, b->ldst_b, sizeof a->ldst_b), 0);
  EXPECT_EQ(memcmp(a->lptr_rf, b->lptr_rf, sizeof a->lptr_rf), 0);
  EXPECT_EQ(memcmp(a->ldst_r, b->ldst_r, sizeof a->ldst_r), 0);
}

TEST(Edits, RemoveThenUndoRestoresPairPositionsAndFronts) {
  std::mt19937 rng(51);
  for (int round = 0; round < 20; ++round) {
    const int tiers = 1 + round % 3;
    const int n = 1 + static_cast<int>(rng() % 50);
    World w(n, tiers);
    w.RandomBlocks(rng, round % 2 == 1);
    w.Set(seqtest::MakeRandomPair(n, tiers, rng));
    w.Pack();
    SetCellPos(w.mxh, w.mxv, 0, blka, nullptr, w.q, w.L, nullptr);
    const std::vector<int> pair = Snapshot(w.q);
    LevelList* saved = NewLevelList();
    memcpy(saved, w.L, sizeof(LevelList));
    std::vector<double> xs, ys;
    for (int b = 1; b <= n; ++b) {
      xs.push_back(blka[b]->x);
      ys.push_back(blka[b]->y);
    }

    const int mv = 1 + static_cast<int>(rng() % n);
    RemoveCell(mv, w.q, p_stacks);
    // What a search does meanwhile: pack without the block, reverse-pack, sweep a little.
    w.Pack();
    CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, w.L, p_btree, p_rtree, n);
    std::vector<int> rest = seqtest::Order(w.q->ps);
    EXPECT_EQ(rest.size(), static_cast<size_t>(n - 1));
    EXPECT_EQ(std::count(rest.begin(), rest.end(), mv), 0);
    w.q->tier[mv] = tiers;  // whatever happened to it meanwhile, the undo puts the tier back
    UndoRemove(mv, w.q, p_stacks);

    EXPECT_EQ(Snapshot(w.q), pair);
    w.Pack();
    SetCellPos(w.mxh, w.mxv, 0, blka, nullptr, w.q, w.L, nullptr);
    ExpectSameLevelList(w.L, saved);
    for (int b = 1; b <= n; ++b) {
      EXPECT_EQ(blka[b]->x, xs[b - 1]);
      EXPECT_EQ(blka[b]->y, ys[b - 1]);
    }
    free(saved);
  }
}

TEST(Edits, RemoveThenInsertEqualsPairBuiltDirectly) {
  std::mt19937 rng(52);
  for (int round = 0; round < 200; ++round) {
    const int n = 1 + static_cast<int>(rng() % 30);
    World w(n, 3);
    for (int b = 1; b <= n; ++b) w.SetBlock(b, 1 + b, 2 + b);
    seqtest::RandomPair r = seqtest::MakeRandomPair(n, 3, rng);
    w.Set(r);
    const int mv = 1 + static_cast<int>(rng() % n);
    RemoveCell(mv, w.q, p_stacks);

    // Target slots in the orders without the block; the old position of the block before
    // the slot names the place (0: the head). Slot n-1 is the end.
    std::vector<int> ps = r.ps, ms = r.ms;
    ps.erase(std::find(ps.begin(), ps.end(), mv));
    ms.erase(std::find(ms.begin(), ms.end(), mv));
    const int sa = static_cast<int>(rng() % n), sb = static_cast<int>(rng() % n);
    int ida = sa == 0 ? 0 : w.q->pps[ps[sa - 1]];
    int idb = sb == 0 ? 0 : w.q->pms[ms[sb - 1]];
    if (sa == n - 1 && rng() % 2) ida = n + 5;  // beyond every position: still the end
    ps.insert(ps.begin() + sa, mv);
    ms.insert(ms.begin() + sb, mv);
    std::vector<int> tier_of = r.tier_of;
    const int new_tier = static_cast<int>(rng() % 3);
    tier_of[mv] = new_tier;

    InsertCell(mv, ida, idb, blka[mv]->dir, new_tier, blka, w.q, p_stacks);
    DualSeq* direct = NewDualSeq(n, 0, "pair");
    seqtest::SetPair(direct, ps, ms, tier_of);
    EXPECT_EQ(Snapshot(w.q), Snapshot(direct)) << "round " << round;
    EXPECT_EQ(ReLabel(w.q), 0);
    EXPECT_EQ(Snapshot(w.q), Snapshot(direct));
    seqtest::FreeDualSeq(direct);
  }
}

TEST(Edits, InsertCellAtHeadAndEnd) {
  World w(4, 1);
  for (int b = 1; b <= 4; ++b) w.SetBlock(b, 1, 1);
  seqtest::SetPair(w.q, {1, 2, 3, 4}, {4, 3, 2, 1}, {0, 0, 0, 0, 0});
  RemoveCell(3, w.q, p_stacks);
  InsertCell(3, 0, 100, 0, 0, blka, w.q, p_stacks);
  EXPECT_EQ(seqtest::Order(w.q->ps), (std::vector<int>{3, 1, 2, 4}));
  EXPECT_EQ(seqtest::Order(w.q->ms), (std::vector<int>{4, 2, 1, 3}));
  EXPECT_EQ(w.q->r_ps[0], 4);
  EXPECT_EQ(w.q->r_ms[0], 3);
  EXPECT_EQ(w.q->pps[3], 1);
  EXPECT_EQ(w.q->pr_ps[3], 4);
  EXPECT_EQ(w.q->pms[3], 4);
  EXPECT_EQ(w.q->pr_ms[3], 1);
}

struct OrientCase {
  int fixed;
  int optdir;
};

class InsertOrientation : public ::testing::TestWithParam<OrientCase> {};

TEST_P(InsertOrientation, SetsShapeOnlyForFreeBlocks) {
  const OrientCase c = GetParam();
  World w(2, 1);
  w.SetBlock(1, 4, 9, 1, 2);
  w.SetBlock(2, 5, 6, 0, 0);
  BLOCK* b = blka[1];
  b->x0_max = 50;
  b->y0_max = 60;
  b->x_max = 50;
  b->y_max = 60;
  ndpos1_x_min[1] = 7;
  ndpos1_y_min[1] = 8;
  ndpos1_x_max[1] = 70;
  ndpos1_y_max[1] = 80;
  b->fixed = c.fixed;
  b->dir = 2;
  seqtest::SetPair(w.q, {1, 2}, {1, 2}, {0, 0, 0});
  // Orientation, width, height and range (x_min, y_min, x_max, y_max) of the block.
  auto shape = [b] {
    return std::vector<double>{static_cast<double>(b->dir), b->w, b->h, b->x_min, b->y_min, b->x_max, b->y_max};
  };
  const std::vector<double> before = shape();
  ASSERT_EQ(before, (std::vector<double>{2, 4, 9, 1, 2, 50, 60}));
  RemoveCell(1, w.q, p_stacks);
  InsertCell(1, 2, 2, c.optdir, 0, blka, w.q, p_stacks);  // after block 2 (position 2)
  EXPECT_EQ(p_stacks->mvcdir[0], 2);
  EXPECT_EQ(p_stacks->ndsiz_x[0], 4);
  EXPECT_EQ(p_stacks->ndsiz_y[0], 9);
  std::vector<double> want = before;  // fixed above 1: unchanged
  if (c.fixed <= 1) {
    const double d = c.optdir;
    want = (c.optdir & 1) ? std::vector<double>{d, 9, 4, 7, 8, 70, 80} : std::vector<double>{d, 4, 9, 1, 2, 50, 60};
  }
  EXPECT_EQ(shape(), want);
  EXPECT_EQ(seqtest::Order(w.q->ps), (std::vector<int>{2, 1}));

  // Undoing the insertion puts the old orientation back with its own size and range, and
  // takes the block out; undoing the removal then gives the original pair.
  UndoInsert(1, blka, w.q, p_stacks);
  EXPECT_EQ(shape(), before);
  EXPECT_EQ(seqtest::Order(w.q->ps), (std::vector<int>{2}));
  UndoRemove(1, w.q, p_stacks);
  ReLabel(w.q);
  EXPECT_EQ(seqtest::Order(w.q->ps), (std::vector<int>{1, 2}));
  EXPECT_EQ(w.q->pps[1], 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, InsertOrientation,
                         ::testing::Values(OrientCase{0, 0}, OrientCase{0, 1}, OrientCase{1, 5}, OrientCase{0, 6},
                                           OrientCase{2, 1}, OrientCase{3, 3}, OrientCase{7, 1}),
                         [](const ::testing::TestParamInfo<OrientCase>& i) {
                           return "fixed" + std::to_string(i.param.fixed) + "_optdir" + std::to_string(i.param.optdir);
                         });

TEST(Edits, ReLabelRenumbersConsistentPair) {
  World w(5, 1);
  seqtest::SetPair(w.q, {5, 3, 1, 2, 4}, {2, 4, 5, 1, 3}, {0, 0, 0, 0, 0, 0});
  for (int b = 1; b <= 5; ++b) w.q->pps[b] = w.q->pms[b] = 77;
  EXPECT_EQ(ReLabel(w.q), 0);
  EXPECT_EQ(w.q->pps[5], 1);
  EXPECT_EQ(w.q->pr_ps[5], 5);
  EXPECT_EQ(w.q->pps[4], 5);
  EXPECT_EQ(w.q->pms[3], 5);
  EXPECT_EQ(w.q->pr_ms[2], 5);
}

TEST(Edits, FindOptDepth) {
  STACKS* s = static_cast<STACKS*>(calloc(1, sizeof(STACKS)));
  s->depth = 1;
  EXPECT_EQ(FindOptDepth(s), 0);
  s->depth = 3;
  s->objval[1] = 5.0;
  s->objval[2] = 5.0;
  EXPECT_EQ(FindOptDepth(s), 2);
  EXPECT_DOUBLE_EQ(s->objval[2], 5.5);
  EXPECT_EQ(s->objval[1], 5.0);
  s->depth = 5;
  s->objval[3] = 9;
  s->objval[4] = 1;
  EXPECT_EQ(FindOptDepth(s), 4);
  free(s);
}

// Runs `body` with standard output sent to the death test's captured standard error.
#define EXPECT_STOPS_WITH(body, message)                          \
  EXPECT_EXIT(                                                    \
      {                                                           \
        fflush(stdout);                                           \
        dup2(2, 1);                                               \
        body;                                                     \
      },                                                          \
      ::testing::ExitedWithCode(1), message)

TEST(EditsDeath, XbreakWritesLineAndExitsOne) {
  EXPECT_STOPS_WITH(Xbreak("zero interval"), "^zero interval\n$");
}

TEST(EditsDeath, ReLabelStopsOnInconsistentPairs) {
  // A consistent pair of 4 blocks in the order 1 2 3 4, then spoilt.
  struct Case {
    const char* what;
    void (*spoil)(DualSeq*);
    const char* message;
  } cases[] = {
      // ps one block short (block 3 skipped): dump of every block, then the stop.
      {"ps short", [](DualSeq* q) { q->ps[2] = 4; },
       "^   1   1   2   0\n   2   2   4   1\n   3   0   4   2\n   4   3   0   3\nConflict in Relabel na2\n$"},
      {"ms short", [](DualSeq* q) { q->ms[3] = 0; }, "^Conflict in Relabel nb2\n$"},
      {"ps beyond len", [](DualSeq* q) { q->len = 3; }, "^Conflict in Relabel na1\n$"},
      {"ms beyond len", [](DualSeq* q) { q->ps[3] = 0; q->len = 3; }, "^Conflict in Relabel nb1\n$"},
      // A cycle that never returns to the head counts as too long, not as an endless loop.
      {"ps cycle", [](DualSeq* q) { q->ps[4] = 2; }, "^Conflict in Relabel na1\n$"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_STOPS_WITH(
        {
          World w(4, 1);
          seqtest::SetPair(w.q, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0, 0});
          c.spoil(w.q);
          ReLabel(w.q);
        },
        c.message);
  }
}

TEST(EditsDeath, InsertCellStopsWhenASequenceIsShort) {
  EXPECT_STOPS_WITH(
      {
        World w(4, 1);
        seqtest::SetPair(w.q, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0, 0});
        RemoveCell(4, w.q, p_stacks);
        w.q->ps[2] = 0;  // block 3 lost from ps
        w.q->r_ps[0] = 2;
        InsertCell(4, 1, 1, 0, 0, blka, w.q, p_stacks);
      },
      "^Confilict in index A\n$");
  EXPECT_STOPS_WITH(
      {
        World w(4, 1);
        seqtest::SetPair(w.q, {1, 2, 3, 4}, {1, 2, 3, 4}, {0, 0, 0, 0, 0});
        RemoveCell(4, w.q, p_stacks);
        w.q->ms[1] = 3;  // block 2 lost from ms
        InsertCell(4, 3, 3, 0, 0, blka, w.q, p_stacks);
      },
      "^Conflict in index B\n$");
}

// --- Level pointers of the sweep -------------------------------------------------------

std::vector<int> Walk(const int* fwd) {
  std::vector<int> v;
  for (int x = fwd[0]; x != FP_LEVEL_END && v.size() < FP_LEVELS; x = fwd[x]) v.push_back(x);
  return v;
}

// Forward list from the head, its distances, and the backward links along it.
void ExpectSameFront(const int* fa, const int* ra, const double* da, const int* fb, const double* db,
                     const char* what) {
  std::vector<int> a = Walk(fa), b = Walk(fb);
  ASSERT_EQ(a, b) << what;
  for (int l : a) ASSERT_EQ(da[l], db[l]) << what << " level " << l;
  int back = FP_LEVEL_END;
  for (int i = static_cast<int>(a.size()) - 1; i >= -1; --i) {
    int l = i >= 0 ? a[i] : 0;
    ASSERT_EQ(ra[back], l) << what;
    back = l;
  }
}

// Staircase of the given (level, far edge) pairs: levels whose edge exceeds every lower one.
std::vector<int> Staircase(std::vector<std::pair<int, double>> pts) {
  std::sort(pts.begin(), pts.end());
  std::vector<int> v;
  double best = 0.0;
  for (auto& p : pts) {
    if (p.second > best) {
      v.push_back(p.first);
      best = p.second;
    }
  }
  return v;
}

void ResetForwardFronts(LevelList* L) {
  L->lptr_bf[0] = L->lptr_rf[0] = FP_LEVEL_END;
  L->lptr_br[FP_LEVEL_END] = L->lptr_rr[FP_LEVEL_END] = 0;
  Tr_Init(p_btree);
  Tr_Init(p_rtree);
}

class Sweep : public ::testing::TestWithParam<int> {};

// The reverse packing puts blocks in in reverse ps order; the sweep takes them out in ps order.
// After every step the top and left-going fronts are those of a fresh reverse packing of the
// blocks still ahead, and the bottom and right-going fronts those of the blocks behind (of the
// current tier).
TEST_P(Sweep, TakesBlocksOutOfReverseFrontsInStackOrder) {
  const int tiers = GetParam();
  std::mt19937 rng(60 + tiers);
  for (int round = 0; round < 8; ++round) {
    const int n = 1 + static_cast<int>(rng() % 45);
    World w(n, tiers);
    w.RandomBlocks(rng, true);
    seqtest::RandomPair r = seqtest::MakeRandomPair(n, tiers, rng);
    w.Set(r);
    for (int b = 1; b <= n; ++b) {
      ndpos_y_top[b] = (rng() % 3 == 0) ? 5.0 * (rng() % 4) : 0.0;
      ndpos_x_lft[b] = (rng() % 3 == 0) ? 5.0 * (rng() % 4) : 0.0;
    }
    w.Pack();  // far edges of every block, for the bottom/right reference
    std::vector<double> top(n + 1), right(n + 1);
    for (int b = 1; b <= n; ++b) {
      top[b] = w.L->ldst_b[w.q->pms[b]];
      right[b] = w.L->ldst_r[w.q->pr_ms[b]];
    }

    CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, w.L, p_btree, p_rtree, n);
    ResetForwardFronts(w.L);
    LevelList* ref = NewLevelList();
    BinTree vt{}, ht{};
    BinTreeInit(&vt, n);
    BinTreeInit(&ht, n);

    std::vector<std::pair<int, double>> below, leftof;
    for (int nd = w.q->ps[0]; nd != 0; nd = w.q->ps[nd]) {
      // Before the step the block is the last one the reverse packing put in.
      CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, ref, &vt, &ht, n + 1 - w.q->pps[nd]);
      const int lt = w.q->pr_ms[nd], ll = w.q->pms[nd];
      const int want_t_m1 = ref->lptr_tr[lt], want_t_p1 = ref->lptr_tf[lt];
      const int want_l_m1 = ref->lptr_lr[ll], want_l_p1 = ref->lptr_lf[ll];

      SetLptr(nd, 1, blka, w.q, w.L);
      EXPECT_EQ(lvt_m1, want_t_m1);
      EXPECT_EQ(lvt_p1, want_t_p1);
      EXPECT_EQ(lvl_m1, want_l_m1);
      EXPECT_EQ(lvl_p1, want_l_p1);
      EXPECT_EQ(lvb, w.q->pms[nd]);
      EXPECT_EQ(lvr, w.q->pr_ms[nd]);

      below.push_back({w.q->pms[nd], top[nd]});
      leftof.push_back({w.q->pr_ms[nd], right[nd]});
      EXPECT_EQ(Walk(w.L->lptr_bf), Staircase(below));
      EXPECT_EQ(Walk(w.L->lptr_rf), Staircase(leftof));
      for (int l : Walk(w.L->lptr_bf)) ASSERT_EQ(w.L->lptr_bf[w.L->lptr_br[l]], l);
      EXPECT_EQ(lvb_p1, w.L->lptr_bf[lvb]);
      EXPECT_EQ(lvb_m1, w.L->lptr_br[lvb]);

      const int next = w.q->ps[nd];
      if (next != 0 && w.q->tier[next] != w.q->tier[nd]) {
        ResetForwardFronts(w.L);
        below.clear();
        leftof.clear();
        RestoreLptrTL(next, blka, w.q, w.L);
      }
      // The fronts of the blocks still ahead.
      CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, ref, &vt, &ht, n - w.q->pps[nd]);
      ExpectSameFront(w.L->lptr_tf, w.L->lptr_tr, w.L->ldst_t, ref->lptr_tf, ref->ldst_t, "top");
      ExpectSameFront(w.L->lptr_lf, w.L->lptr_lr, w.L->ldst_l, ref->lptr_lf, ref->ldst_l, "left");
      if (HasFatalFailure()) break;
    }
    EXPECT_EQ(w.L->lptr_tf[0], FP_LEVEL_END);
    EXPECT_EQ(w.L->lptr_lf[0], FP_LEVEL_END);
    free(ref);
    free(vt.btree);
    free(ht.btree);
    if (HasFatalFailure()) return;
  }
}

INSTANTIATE_TEST_SUITE_P(Tiers, Sweep, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& i) { return "tiers" + std::to_string(i.param); });

TEST(Sweep, WithoutFlagTopAndLeftFrontsStayUntouched) {
  std::mt19937 rng(70);
  const int n = 30;
  World w(n, 1);
  w.RandomBlocks(rng, false);
  w.Set(seqtest::MakeRandomPair(n, 1, rng));
  CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, w.L, p_btree, p_rtree, n);
  LevelList* before = NewLevelList();
  memcpy(before, w.L, sizeof(LevelList));
  ResetForwardFronts(w.L);
  lvt_m1 = lvt_p1 = lvl_m1 = lvl_p1 = -5;
  for (int nd = w.q->ps[0]; nd != 0; nd = w.q->ps[nd]) SetLptr(nd, 0, blka, w.q, w.L);
  EXPECT_EQ(memcmp(before->lptr_tf, w.L->lptr_tf, sizeof before->lptr_tf), 0);
  EXPECT_EQ(memcmp(before->lptr_tr, w.L->lptr_tr, sizeof before->lptr_tr), 0);
  EXPECT_EQ(memcmp(before->lptr_lf, w.L->lptr_lf, sizeof before->lptr_lf), 0);
  EXPECT_EQ(memcmp(before->lptr_lr, w.L->lptr_lr, sizeof before->lptr_lr), 0);
  EXPECT_EQ(lvt_m1, -5);
  EXPECT_EQ(lvl_p1, -5);
  free(before);
}

TEST(Sweep, RestoreLayerFrontsFromSavedTierHeads) {
  // Two tiers: the reverse packing saves tier 1's head and tail when it moves on to tier 0.
  World w(4, 2);
  for (int b = 1; b <= 4; ++b) w.SetBlock(b, 1 + b, 2);
  seqtest::SetPair(w.q, {1, 2, 3, 4}, {2, 1, 4, 3}, {0, 0, 0, 1, 1});
  CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, w.q, w.L, p_btree, p_rtree, 4);
  const int th = w.L->lrem_th_tier[1], tt = w.L->lrem_tt_tier[1];
  EXPECT_NE(th, FP_LEVEL_END);
  EXPECT_NE(tt, 0);
  RestoreLayerLptrTL(1, w.L);
  EXPECT_EQ(w.L->lptr_tf[0], th);
  EXPECT_EQ(w.L->lptr_tr[FP_LEVEL_END], tt);
  EXPECT_EQ(w.L->lptr_lf[0], w.L->lrem_lh_tier[1]);
  EXPECT_EQ(w.L->lptr_lr[FP_LEVEL_END], w.L->lrem_lt_tier[1]);
}

}  // namespace
