// Window of a fixed moving block, block and pad placement from the fronts, and the start-up
// allocation of the sequence-pair work areas.
#include "core/run.h"
#include "floorplan/seq_fixture.h"

using seqtest::World;

namespace {

// 16 blocks in ps order 1..16; blocks 3, 8 and 14 are point-fixed (indices 0, 1, 2) and the
// moving block 10 is point-fixed with index 3.
struct FixedWorld : World {
  std::vector<int*> rows;
  std::vector<BLOCK*> pp;
  FixedWorld() : World(16, 1) {
    std::vector<int> order(16);
    for (int i = 0; i < 16; ++i) order[i] = i + 1;
    seqtest::SetPair(q, order, order, std::vector<int>(17, 0));
    const int fixed_ids[4] = {3, 8, 14, 10};
    for (int k = 0; k < 4; ++k) {
      blka[fixed_ids[k]]->fixed = 3 + 4 * k;
      pp.push_back(blka[fixed_ids[k]]);
      rows.push_back(static_cast<int*>(calloc(4, sizeof(int))));
    }
    fixed_num = 4;
    mt_fixed = rows.data();
    ppblka = pp.data();
  }
  ~FixedWorld() {
    for (int* r : rows) free(r);
    ResetRunState();
  }
};

TEST(PsLUBound, NotFixedLeavesWindowUntouched) {
  FixedWorld w;
  int lbd = -7, ubd = -9;
  EXPECT_EQ(PsLUBound(w.q, blka, 5, &lbd, &ubd), 0);
  EXPECT_EQ(lbd, -7);
  EXPECT_EQ(ubd, -9);
}

TEST(PsLUBound, NoTablesGiveFullWindow) {
  World w(6, 1);
  std::vector<int> order{1, 2, 3, 4, 5, 6};
  seqtest::SetPair(w.q, order, order, std::vector<int>(7, 0));
  for (int f : {1, 2, 3, 7}) {
    blka[4]->fixed = f;
    int lbd = -1, ubd = -1;
    EXPECT_EQ(PsLUBound(w.q, blka, 4, &lbd, &ubd), 1);
    EXPECT_EQ(lbd, 0);
    EXPECT_EQ(ubd, 6);
  }
}

TEST(PsLUBound, PredecessorsRaiseLowerAndSuccessorsLowerUpperBound) {
  FixedWorld w;
  int lbd = 0, ubd = 16;
  // Fixed blocks at positions 3 and 8 must precede the moving block at 10 (code 1 and code 3,
  // both a ps precedence); the one at 14 must follow it.
  mt_fixed[0][3] = 1;
  mt_fixed[1][3] = 3;
  mt_fixed[3][2] = 1;
  EXPECT_EQ(PsLUBound(w.q, blka, 10, &lbd, &ubd), 1);
  EXPECT_EQ(lbd, 9);   // insertion after position 8 at the earliest
  EXPECT_EQ(ubd, 13);  // insertion after position 13 at the latest: still before 14

  // A negative-sequence relation alone does not narrow the ps window.
  mt_fixed[1][3] = 2;
  mt_fixed[3][2] = 2;
  EXPECT_EQ(PsLUBound(w.q, blka, 10, &lbd, &ubd), 1);
  EXPECT_EQ(lbd, 4);
  EXPECT_EQ(ubd, 16);
}

TEST(PsLUBound, RangeFixedBlockDoesNotBorrowFirstFixedBlocksRelations) {
  FixedWorld w;
  mt_fixed[0][0] = 0;
  mt_fixed[1][0] = 1;  // relations of fixed index 0 (block 3)
  mt_fixed[0][2] = 1;
  blka[10]->fixed = 1;  // fixed within a range: fixed >> 2 = 0, but it has no row
  int lbd = -1, ubd = -1;
  EXPECT_EQ(PsLUBound(w.q, blka, 10, &lbd, &ubd), 1);
  EXPECT_EQ(lbd, 0);
  EXPECT_EQ(ubd, 16);
}

TEST(SetCellPos, CornersCentresAndPads) {
  World w(2, 1);
  w.SetBlock(1, 4, 6);
  w.SetBlock(2, 3, 2);
  seqtest::SetPair(w.q, {1, 2}, {2, 1}, {0, 0, 0});  // 1 left of 2
  w.Pack();
  ASSERT_EQ(w.L->ldst_r[w.q->pr_ms[1]], 4);
  ASSERT_EQ(w.L->ldst_r[w.q->pr_ms[2]], 7);

  PINCLASS c1{}, c2{};
  c1.x = 0.5;
  c1.y = 1.0;
  c2.x = 0.0;
  c2.y = 0.25;
  PIN p1{}, p2{};
  p1.p_pinc = &c1;
  p2.p_pinc = &c2;
  PIN* pads[3] = {nullptr, &p1, &p2};
  blka[0]->pin_no = 2;

  // Block 1, block 2, pad 1, pad 2: x and y of each.
  auto positions = [&] {
    return std::vector<double>{blka[1]->x, blka[1]->y, blka[2]->x, blka[2]->y, p1.x, p1.y, p2.x, p2.y};
  };
  SetCellPos(w.mxh, w.mxv, 0, blka, pads, w.q, w.L, nullptr);
  EXPECT_EQ(positions(), (std::vector<double>{0, 0, 4, 0, 3.5, 6, 0, 1.5}));

  // Centres: a block of width 4 whose far edge is 10 has its centre x at 8.
  w.L->ldst_r[w.q->pr_ms[1]] = 10;
  SetCellPos(20, 8, 1, blka, pads, w.q, w.L, nullptr);
  EXPECT_EQ(positions(), (std::vector<double>{8, 3, 5.5, 1, 10, 8, 0, 2}));
}

TEST(WorkAreas, InitialiseEverythingTheRunNeeds) {
  ResetRunState();
  tier_no = 2;
  LevelList* L = nullptr;
  DualSeq* ds = nullptr;
  DualSeq* opt = nullptr;
  mt_fixed = reinterpret_cast<int**>(&tier_no);  // leftovers must be dropped, not freed
  fixed_num = 3;
  ASSERT_EQ(InitSequenceWorkAreas(100, &L, &ds, &opt), 1);
  EXPECT_EQ(L->ldst_b[FP_LEVEL_END], 2147483647.0);
  EXPECT_EQ(L->ldst_t[FP_LEVEL_END], 2147483647.0);
  EXPECT_EQ(L->ldst_r[FP_LEVEL_END], 2147483647.0);
  EXPECT_EQ(L->ldst_l[FP_LEVEL_END], 2147483647.0);
  EXPECT_EQ(L->lptr_bf[0], 0);
  ASSERT_NE(p_btree, nullptr);
  ASSERT_NE(p_rtree, nullptr);
  EXPECT_EQ(p_btree->tbase, 128);
  EXPECT_EQ(p_rtree->tbase, 128);
  ASSERT_NE(p_stacks, nullptr);
  EXPECT_EQ(p_stacks->depth, 0);
  EXPECT_EQ(fixed_num, 0);
  EXPECT_EQ(mt_fixed, nullptr);
  EXPECT_EQ(ds->len, 100);
  EXPECT_NE(ds->bt, nullptr);
  EXPECT_EQ(opt->len, 100);
  EXPECT_EQ(opt->bt, nullptr);
  free_global();
  EXPECT_EQ(p_btree, nullptr);
  EXPECT_EQ(p_stacks, nullptr);
  seqtest::FreeDualSeq(ds);
  seqtest::FreeDualSeq(opt);
  free(L);
}

TEST(WorkAreas, RejectCapacitiesBeyondTheFronts) {
  ResetRunState();
  LevelList* L = nullptr;
  DualSeq* ds = nullptr;
  DualSeq* opt = nullptr;
  testing::internal::CaptureStdout();
  tier_no = 2;
  EXPECT_EQ(InitSequenceWorkAreas(3301, &L, &ds, &opt), 0);
  tier_no = 10;
  EXPECT_EQ(InitSequenceWorkAreas(10, &L, &ds, &opt), 0);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find("3301 blocks"), std::string::npos);
  EXPECT_NE(out.find("10 tiers"), std::string::npos);
  EXPECT_EQ(L, nullptr);
}

TEST(WorkAreas, FreeGlobalReleasesFixedTables) {
  ResetRunState();
  fixed_num = 2;
  mt_fixed = static_cast<int**>(calloc(2, sizeof(int*)));
  mt_fixed[0] = static_cast<int*>(calloc(2, sizeof(int)));
  mt_fixed[1] = static_cast<int*>(calloc(2, sizeof(int)));
  ppblka = static_cast<BLOCK**>(calloc(2, sizeof(BLOCK*)));
  order = static_cast<int*>(calloc(2, sizeof(int)));
  porder = order;
  morder = static_cast<int*>(calloc(2, sizeof(int)));
  free_global();
  EXPECT_EQ(fixed_num, 0);
  EXPECT_EQ(mt_fixed, nullptr);
  EXPECT_EQ(order, nullptr);
  free_global();  // twice is harmless
}

}  // namespace
