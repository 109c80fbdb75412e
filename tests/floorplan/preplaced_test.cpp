// Pre-placed blocks: the relation of two point-fixed blocks, their ordering in both sequences
// (checked by the sequence-pair reading and by packing), and the support operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/run.h"
#include "floorplan/fixed.h"
#include "floorplan/preplaced.h"
#include "floorplan/seq_fixture.h"

namespace {

using seqtest::World;

struct Box {
  double x, y, w, h;
};

// Two point-fixed blocks at the given boxes with fixed-block indices 0 and 1, and a 2 x 2 table.
struct PairSetup {
  BLOCK a{}, b{};
  int row0[2] = {0, 0}, row1[2] = {0, 0};
  int* mt[2] = {row0, row1};
  PairSetup(const Box& p, const Box& q) {
    ResetRunState();
    fixed_num = 2;
    Set(&a, p, 3);
    Set(&b, q, 7);
  }
  ~PairSetup() { ResetRunState(); }
  static void Set(BLOCK* blk, const Box& r, int fixed) {
    blk->x_min = blk->x_max = r.x;
    blk->y_min = blk->y_max = r.y;
    blk->w = r.w;
    blk->h = r.h;
    blk->fixed = fixed;
  }
};

// The geometric relation a sequence pair gives two blocks: before in both sequences is below,
// before in ps and after in ms is left of.
bool RelationHolds(const Box& p, const Box& q, bool p_first_ps, bool p_first_ms) {
  if (p_first_ps && p_first_ms) return p.y + p.h <= q.y;   // p below q
  if (p_first_ps) return p.x + p.w <= q.x;                  // p left of q
  if (p_first_ms) return q.x + q.w <= p.x;                  // q left of p
  return q.y + q.h <= p.y;                                  // q below p
}

// Every sequence-pair arrangement of the two blocks that the recorded codes allow must be a
// legal placement of them at their given positions, and at least one must be allowed.
TEST(PreplacedBlocks, RecordedRelationsAdmitOnlyLegalArrangements) {
  const struct {
    const char* what;
    Box p, q;
    int ret;
    int m01, m10;
  } kCases[] = {
      {"left of and below", {0, 0, 4, 4}, {10, 10, 4, 4}, 1, 1, 0},
      {"left of and above", {0, 10, 4, 4}, {10, 0, 4, 4}, 2, 0, 2},
      {"right of and below", {10, 0, 4, 4}, {0, 10, 4, 4}, 3, 2, 0},
      {"right of and above", {10, 10, 4, 4}, {0, 0, 4, 4}, 4, 0, 1},
      {"stacked, first lower", {0, 0, 4, 4}, {2, 10, 4, 4}, 5, 3, 0},
      {"stacked, first upper", {2, 10, 4, 4}, {0, 0, 4, 4}, 6, 0, 3},
      {"side by side, first left", {0, 0, 4, 4}, {10, 2, 4, 4}, 7, 1, 2},
      {"side by side, first right", {10, 2, 4, 4}, {0, 0, 4, 4}, 8, 2, 1},
      {"touching side by side", {0, 0, 4, 4}, {4, 10, 4, 4}, 7, 1, 2},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    PairSetup s(c.p, c.q);
    EXPECT_EQ(SeqFixedBlockPair(&s.a, &s.b, s.mt), c.ret);
    EXPECT_EQ(s.mt[0][1], c.m01);
    EXPECT_EQ(s.mt[1][0], c.m10);
    int allowed = 0;
    for (bool ps01 : {true, false})
      for (bool ms01 : {true, false}) {
        auto fits = [&](int code, bool ps_first, bool ms_first) {
          return code == 0 || (code == 1 && ps_first) || (code == 2 && ms_first) || (code == 3 && ps_first && ms_first);
        };
        if (!fits(s.mt[0][1], ps01, ms01) || !fits(s.mt[1][0], !ps01, !ms01)) continue;
        allowed++;
        EXPECT_TRUE(RelationHolds(c.p, c.q, ps01, ms01)) << "ps first " << ps01 << ", ms first " << ms01;
      }
    EXPECT_GE(allowed, 1);
  }
}

TEST(PreplacedBlocks, OverlappingBlocksRecordNothing) {
  PairSetup s({0, 0, 10, 10}, {5, 5, 10, 10});
  testing::internal::CaptureStdout();
  EXPECT_EQ(SeqFixedBlockPair(&s.a, &s.b, s.mt), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Predefined coordinates unreasonable!\n");
  EXPECT_EQ(s.mt[0][1], 0);
  EXPECT_EQ(s.mt[1][0], 0);
}

// Blocks, a pair and the design's block list; blocks in `fixed_boxes` are point-fixed there.
struct Ordering {
  World w;
  std::vector<int> fixed_ids;
  std::vector<Box> boxes;  // by block id
  std::vector<int> ps, ms;

  Ordering(int n, int nfixed, std::mt19937& rng) : w(n, 1), boxes(static_cast<size_t>(n) + 1) {
    std::uniform_real_distribution<double> size(2.0, 8.0), at(0.0, 60.0);
    std::vector<int> ids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) ids[static_cast<size_t>(i)] = i + 1;
    std::shuffle(ids.begin(), ids.end(), rng);
    fixed_ids.assign(ids.begin(), ids.begin() + nfixed);
    for (int i = 1; i <= n; ++i) w.SetBlock(i, size(rng), size(rng));
    for (int id : fixed_ids) {
      for (;;) {  // a position that overlaps no fixed block placed so far
        Box b{at(rng), at(rng), w.store[static_cast<size_t>(id)]->w, w.store[static_cast<size_t>(id)]->h};
        bool clash = false;
        for (int o : fixed_ids) {
          if (o == id) break;
          const Box& c = boxes[static_cast<size_t>(o)];
          if (b.x < c.x + c.w && c.x < b.x + b.w && b.y < c.y + c.h && c.y < b.y + b.h) clash = true;
        }
        if (clash) continue;
        boxes[static_cast<size_t>(id)] = b;
        break;
      }
      const Box& b = boxes[static_cast<size_t>(id)];
      w.SetBlock(id, b.w, b.h, b.x, b.y);
      BLOCK* blk = w.store[static_cast<size_t>(id)];
      blk->x_max = blk->x0_max = b.x;
      blk->y_max = blk->y0_max = b.y;
      blk->fixed = 3;
    }
    for (int i = n; i >= 1; --i) {  // design list in id order
      w.store[static_cast<size_t>(i)]->p_nxt = w.store[0]->p_blk;
      w.store[0]->p_blk = w.store[static_cast<size_t>(i)];
    }
    seqtest::RandomPair r = seqtest::MakeRandomPair(n, 1, rng);
    ps = r.ps;
    ms = r.ms;
    w.Set(r);
  }
  ~Ordering() {
    for (BLOCK* b : w.store)
      if (b != nullptr) b->p_nxt = nullptr;
  }
};

// Successor, predecessor, position and mirrored-position arrays of both sequences agree.
void ExpectConsistent(const DualSeq* q, int n) {
  const int* S[2] = {q->ps, q->ms};
  const int* P[2] = {q->r_ps, q->r_ms};
  const int* pos[2] = {q->pps, q->pms};
  const int* rpos[2] = {q->pr_ps, q->pr_ms};
  for (int k = 0; k < 2; ++k) {
    const std::vector<int> order = seqtest::Order(S[k]);
    ASSERT_EQ(static_cast<int>(order.size()), n);
    int prev = 0;
    for (int i = 0; i < n; ++i) {
      const int b = order[static_cast<size_t>(i)];
      EXPECT_EQ(P[k][b], prev);
      EXPECT_EQ(pos[k][b], i + 1);
      EXPECT_EQ(rpos[k][b], n - i);
      prev = b;
    }
    EXPECT_EQ(P[k][0], prev);
  }
}

// After the ordering the fixed blocks follow the topological orders in both sequences, every
// recorded relation is kept, every pair of fixed blocks reads as a legal relation of their
// given positions, and the packing (CalCoords and an independent longest-path packer) puts
// them in that relation. The other blocks keep their places.
TEST(PreplacedBlocks, OrderingKeepsTheRelationsOfTheFixedBlocks) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    std::mt19937 rng(seed);
    const int n = 14, nfixed = 4 + static_cast<int>(seed % 3);
    Ordering o(n, nfixed, rng);
    DualSeq* q = o.w.q;
    // Two blocks fixed within a range: not ordered, never moved.
    int ranged = 0;
    for (int b = 1; b <= n && ranged < 2; ++b)
      if (o.w.store[static_cast<size_t>(b)]->fixed == 0) o.w.store[static_cast<size_t>(b)]->fixed = 1 + ranged++;
    auto point_fixed = [&](int b) { return (o.w.store[static_cast<size_t>(b)]->fixed & 3) == 3; };
    int** table = nullptr;
    testing::internal::CaptureStdout();
    ASSERT_EQ(FindModifySeqsOfFixed(o.w.store.data(), q, &table), nfixed);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_EQ(fixed_num, nfixed);
    ASSERT_EQ(table, mt_fixed);
    ExpectConsistent(q, n);

    // Numbering along the design's list (ids ascending here).
    std::vector<int> sorted = o.fixed_ids;
    std::sort(sorted.begin(), sorted.end());
    for (int k = 0; k < nfixed; ++k) {
      EXPECT_EQ(o.w.store[static_cast<size_t>(sorted[static_cast<size_t>(k)])]->fixed, 3 + 4 * k);
      EXPECT_EQ(ppblka[k]->id, sorted[static_cast<size_t>(k)]);
    }
    // The other blocks keep their positions.
    std::vector<int> pp(static_cast<size_t>(n) + 1), pm(static_cast<size_t>(n) + 1);
    for (size_t i = 0; i < o.ps.size(); ++i) pp[static_cast<size_t>(o.ps[i])] = static_cast<int>(i) + 1;
    for (size_t i = 0; i < o.ms.size(); ++i) pm[static_cast<size_t>(o.ms[i])] = static_cast<int>(i) + 1;
    for (int b = 1; b <= n; ++b) {
      if (point_fixed(b)) continue;
      EXPECT_EQ(q->pps[b], pp[static_cast<size_t>(b)]);
      EXPECT_EQ(q->pms[b], pm[static_cast<size_t>(b)]);
    }
    // The fixed blocks appear in porder along ps and in morder along ms; order is porder.
    std::vector<int> along_ps, along_ms;
    for (int b : seqtest::Order(q->ps))
      if (point_fixed(b)) along_ps.push_back(o.w.store[static_cast<size_t>(b)]->fixed >> 2);
    for (int b : seqtest::Order(q->ms))
      if (point_fixed(b)) along_ms.push_back(o.w.store[static_cast<size_t>(b)]->fixed >> 2);
    EXPECT_EQ(along_ps, std::vector<int>(porder, porder + nfixed));
    EXPECT_EQ(along_ms, std::vector<int>(morder, morder + nfixed));
    EXPECT_EQ(std::vector<int>(order, order + nfixed), std::vector<int>(porder, porder + nfixed));

    o.w.Pack();
    SetCellPos(0, 0, 0, o.w.store.data(), nullptr, q, o.w.L, nullptr);
    const seqtest::RefPacking ref =
        seqtest::ReferencePack(o.w.store.data(), seqtest::Order(q->ps), seqtest::Order(q->ms), std::vector<int>(static_cast<size_t>(n) + 1, 0), n);
    for (int i = 0; i < nfixed; ++i) {
      for (int j = 0; j < nfixed; ++j) {
        if (i == j) continue;
        const BLOCK* bi = ppblka[i];
        const BLOCK* bj = ppblka[j];
        const bool ps_first = q->pps[bi->id] < q->pps[bj->id];
        const bool ms_first = q->pms[bi->id] < q->pms[bj->id];
        const int code = mt_fixed[i][j];
        if (code == 1 || code == 3) {
          EXPECT_TRUE(ps_first) << i << " before " << j << " in ps";
        }
        if (code == 2 || code == 3) {
          EXPECT_TRUE(ms_first) << i << " before " << j << " in ms";
        }
        const Box& gi = o.boxes[static_cast<size_t>(bi->id)];
        const Box& gj = o.boxes[static_cast<size_t>(bj->id)];
        EXPECT_TRUE(RelationHolds(gi, gj, ps_first, ms_first)) << "given positions of " << bi->id << ", " << bj->id;
        const Box pi{bi->x, bi->y, bi->w, bi->h}, pj{bj->x, bj->y, bj->w, bj->h};
        EXPECT_TRUE(RelationHolds(pi, pj, ps_first, ms_first)) << "packed positions of " << bi->id << ", " << bj->id;
        EXPECT_DOUBLE_EQ(bi->x + bi->w, ref.right[static_cast<size_t>(bi->id)]);
        EXPECT_DOUBLE_EQ(bi->y + bi->h, ref.top[static_cast<size_t>(bi->id)]);
      }
    }

    // The stored orders survive the call: a reshuffled pair gets them back.
    seqtest::RandomPair again = seqtest::MakeRandomPair(n, 1, rng);
    o.w.Set(again);
    ModifySeqsOfFixed(o.w.store.data(), q);
    ExpectConsistent(q, n);
    std::vector<int> reps, rems;
    for (int b : seqtest::Order(q->ps))
      if (point_fixed(b)) reps.push_back(o.w.store[static_cast<size_t>(b)]->fixed >> 2);
    for (int b : seqtest::Order(q->ms))
      if (point_fixed(b)) rems.push_back(o.w.store[static_cast<size_t>(b)]->fixed >> 2);
    EXPECT_EQ(reps, along_ps);
    EXPECT_EQ(rems, along_ms);
  }
}

// No point-fixed block: 0 and empty tables. Blocks fixed within a range are not ordered, and a
// second ordering renumbers the blocks and replaces the tables.
TEST(PreplacedBlocks, OnlyPointFixedBlocksAreOrdered) {
  std::mt19937 rng(3);
  Ordering o(6, 0, rng);
  o.w.store[2]->fixed = 1;
  o.w.store[4]->fixed = 2;
  int** table = reinterpret_cast<int**>(&o);
  EXPECT_EQ(FindModifySeqsOfFixed(o.w.store.data(), o.w.q, &table), 0);
  EXPECT_EQ(fixed_num, 0);
  EXPECT_EQ(table, nullptr);
  ExpectConsistent(o.w.q, 6);

  o.w.store[5]->fixed = 3;
  o.w.store[5]->x_min = 50;
  o.w.store[3]->fixed = 3;
  EXPECT_EQ(FindModifySeqsOfFixed(o.w.store.data(), o.w.q, &table), 2);
  EXPECT_EQ(o.w.store[3]->fixed, 3);
  EXPECT_EQ(o.w.store[5]->fixed, 7);
  EXPECT_EQ(FindModifySeqsOfFixed(o.w.store.data(), o.w.q, &table), 2);
  EXPECT_EQ(o.w.store[3]->fixed, 3);
  EXPECT_EQ(o.w.store[5]->fixed, 7);
  EXPECT_EQ(o.w.store[2]->fixed, 1);
  EXPECT_EQ(o.w.store[4]->fixed, 2);
  ExpectConsistent(o.w.q, 6);
}

// Exchanging two blocks of a sequence (neighbours, ends, one block with itself) exchanges them
// in the order and keeps every array consistent.
TEST(PreplacedBlocks, SwapBlocksExchangesTwoBlocks) {
  const std::vector<int> ps = {3, 1, 4, 5, 2}, ms = {2, 5, 1, 3, 4};
  const std::pair<int, int> kSwaps[] = {{3, 2}, {1, 4}, {4, 1}, {3, 1}, {5, 5}, {2, 3}, {1, 5}};
  for (int flag : {0, 1}) {
    for (const auto& s : kSwaps) {
      SCOPED_TRACE(testing::Message() << "flag " << flag << " swap " << s.first << "," << s.second);
      World w(5, 1);
      w.Set(seqtest::RandomPair{ps, ms, {0, 0, 0, 0, 0, 0}});
      SwapBlocks(w.q, s.first, s.second, flag);
      std::vector<int> want = flag ? ms : ps;
      std::iter_swap(std::find(want.begin(), want.end(), s.first), std::find(want.begin(), want.end(), s.second));
      EXPECT_EQ(seqtest::Order(flag ? w.q->ms : w.q->ps), want);
      EXPECT_EQ(seqtest::Order(flag ? w.q->ps : w.q->ms), flag ? ps : ms);
      ExpectConsistent(w.q, 5);
    }
  }
}

// Moving a block before an earlier one: the order, the positions, and the numbers of a block
// taken out of the sequence that lay between them.
TEST(PreplacedBlocks, SeqMoveToMovesABlockForward) {
  World w(6, 1);
  w.Set(seqtest::RandomPair{{1, 2, 3, 4, 5, 6}, {1, 2, 3, 4, 5, 6}, {0, 0, 0, 0, 0, 0, 0}});
  DualSeq* q = w.q;
  // Take block 3 out of ps the way the edits do: links only, numbers kept.
  q->ps[2] = 4;
  q->r_ps[4] = 2;
  EXPECT_EQ(SeqMoveTo(q->ps, q->pps, q->r_ps, q->pr_ps, 5, 2, 3), 4);
  EXPECT_EQ(seqtest::Order(q->ps), (std::vector<int>{1, 5, 2, 4, 6}));
  const int want_pos[] = {0, 1, 3, 4, 5, 2, 6};  // block 3 (out) moves up with its neighbours
  for (int b = 1; b <= 6; ++b) {
    EXPECT_EQ(q->pps[b], want_pos[b]) << "block " << b;
    EXPECT_EQ(q->pr_ps[b], 7 - want_pos[b]) << "block " << b;
  }
  EXPECT_EQ(q->r_ps[5], 1);
  EXPECT_EQ(q->r_ps[2], 5);
  EXPECT_EQ(q->r_ps[6], 4);
  testing::internal::CaptureStdout();
  EXPECT_EQ(SeqMoveTo(q->ps, q->pps, q->r_ps, q->pr_ps, 1, 6, 0), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Illegal Cell Moving!\n");
  EXPECT_EQ(seqtest::Order(q->ps), (std::vector<int>{1, 5, 2, 4, 6}));
}

// The fixed-order helpers: bringing a block forward, a block that is not there, and the next
// fixed block a block reaches past (or a fixed block that must come before that one in ps).
TEST(PreplacedBlocks, FixedOrderHelpers) {
  World w(5, 1);
  BLOCK** blk = w.store.data();
  blk[0]->w = blk[0]->h = 100;
  // Fixed blocks 3, 4, 5 (indices 0, 1, 2) with corners (20, 10), (40, 10), (60, 0); block 4
  // must precede block 5 in ps.
  const double corner[3][2] = {{20, 10}, {40, 10}, {60, 0}};
  for (int id = 3; id <= 5; ++id) {
    w.SetBlock(id, 5, 5, corner[id - 3][0], corner[id - 3][1]);
    blk[id]->fixed = 3 + 4 * (id - 3);
  }
  int r0[3] = {0, 0, 0}, r1[3] = {0, 0, 1}, r2[3] = {0, 0, 0};
  int* table[3] = {r0, r1, r2};
  BLOCK* fixed_blocks[3] = {blk[3], blk[4], blk[5]};
  int ord[3] = {0, 1, 2};
  fixed_num = 3;
  mt_fixed = table;
  ppblka = fixed_blocks;
  order = ord;

  EXPECT_EQ(UpdateFixedOrder(0, 3), 0);
  EXPECT_EQ(UpdateFixedOrder(0, 5), 1);
  EXPECT_EQ((std::vector<int>(ord, ord + 3)), (std::vector<int>{2, 1, 0}));
  testing::internal::CaptureStdout();
  EXPECT_EQ(UpdateFixedOrder(1, 5), 0);  // block 5 is no longer among order[1..]
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: block 5 is not among the fixed blocks still to order\n");
  EXPECT_EQ((std::vector<int>(ord, ord + 3)), (std::vector<int>{2, 1, 0}));

  // Block 1 at (50, 0), 15 x 5, reaches past block 5's corner only.
  w.SetBlock(1, 15, 5);
  blk[1]->x = 50;
  blk[1]->y = 0;
  EXPECT_EQ(CheckSeqOrder(blk[1], blk[5]), 1);
  EXPECT_EQ(CheckSeqOrder(blk[1], blk[4]), 0);
  EXPECT_EQ(CheckSeqOrder(blk[1], blk[3]), 0);
  const struct {
    int start[3];
    int mvcl, fixed_ct, ret;
    int after[3];
  } kRows[] = {
      {{0, 1, 2}, 0, 0, 4, {1, 0, 2}},  // block 4 must precede block 5: it comes first
      {{0, 2, 1}, 0, 0, 5, {2, 0, 1}},  // block 5 reached before block 4 in the order
      {{0, 1, 2}, 0, 2, 5, {0, 1, 2}},
      {{0, 1, 2}, 5, 0, 0, {0, 1, 2}},  // the block reached is the moving block itself
      {{0, 1, 2}, 0, 3, 0, {0, 1, 2}},
  };
  for (const auto& row : kRows) {
    std::copy(row.start, row.start + 3, ord);
    EXPECT_EQ(CheckForFixed(blk, 1, row.mvcl, row.fixed_ct), row.ret);
    EXPECT_EQ((std::vector<int>(ord, ord + 3)), (std::vector<int>(row.after, row.after + 3)));
  }
  ResetFixedTables();
}

// Reshaping at constant area against the width, height and chip bounds and the fixed blocks.
TEST(PreplacedBlocks, ShapingKeepsTheAreaAndStopsAtFixedBlocks) {
  World w(3, 1);
  BLOCK** blk = w.store.data();
  blk[0]->w = 100;
  blk[0]->h = 50;
  w.SetBlock(1, 10, 10);
  blk[1]->x = 0;
  blk[1]->y = 0;
  blk[1]->w_min = 4;
  blk[1]->h_min = 4;
  w.SetBlock(2, 5, 5, 8, 6);  // fixed at (8, 6)
  blk[2]->fixed = 3;
  BLOCK* fixed_blocks[1] = {blk[2]};
  int ord[1] = {0};
  int r0[1] = {0};
  int* table[1] = {r0};
  fixed_num = 1;
  ppblka = fixed_blocks;
  order = ord;
  mt_fixed = table;

  EXPECT_EQ(ShapeBLock(blk, 1, 0, 0.0, 1), 0);
  EXPECT_EQ(ShapeBLock(blk, 1, 0, 3.0, 1), 0);   // below w_min
  EXPECT_EQ(ShapeBLock(blk, 1, 0, 2.0, 0), 0);   // below h_min
  blk[1]->y = 30;
  EXPECT_EQ(ShapeBLock(blk, 1, 0, 4.0, 1), 0);   // height 25 does not fit above y = 30
  blk[1]->y = 0;
  EXPECT_EQ(ShapeBLock(blk, 1, 0, 4.0, 1), 1);   // 4 x 25 stays left of the corner's x
  EXPECT_DOUBLE_EQ(blk[1]->h, 25.0);
  EXPECT_EQ(ShapeBLock(blk, 1, 0, 5.0, 0), 1);   // 20 x 5 stays below the corner's y
  EXPECT_DOUBLE_EQ(blk[1]->w, 20.0);
  EXPECT_EQ(ShapeBLock(blk, 1, 0, 10.0, 1), 0);  // 10 x 10 reaches past (8, 6): undone
  EXPECT_DOUBLE_EQ(blk[1]->w, 20.0);
  EXPECT_DOUBLE_EQ(blk[1]->h, 5.0);
  EXPECT_EQ(ShapeBLock(blk, 1, 1, 10.0, 1), 1);  // fixed blocks before order[1] are not checked
  EXPECT_EQ(ShapeBLock(blk, 1, 1, 5.0, 0), 1);   // back to 20 x 5
  // Below and left of the corner, dy/h = 6/5 > dx/w = 8/20: the height 6 is tried first and
  // keeps the block below the corner.
  EXPECT_EQ(SizingBlock(blk, 1, 2, 0), 1);
  EXPECT_DOUBLE_EQ(blk[1]->h, 6.0);
  EXPECT_DOUBLE_EQ(blk[1]->w, 100.0 / 6.0);
  // Above the corner's y only the width 8 is tried; its height 12.5 must fit the chip above y.
  blk[1]->y = 40;
  EXPECT_EQ(SizingBlock(blk, 1, 2, 0), 0);
  blk[1]->y = 30;
  EXPECT_EQ(SizingBlock(blk, 1, 2, 0), 1);
  EXPECT_DOUBLE_EQ(blk[1]->w, 8.0);
  EXPECT_DOUBLE_EQ(blk[1]->h, 12.5);
  blk[1]->x = 9;  // right of and above the corner: nothing to do
  EXPECT_EQ(SizingBlock(blk, 1, 2, 0), 0);
  ResetFixedTables();
}

// The level updates of a fixed block moving in ms, on one worked example: ps = 1 2 3 4 5,
// ms = 1 5 2 4 3, the fixed block f = 4 and the block nd = 1 before it in ms. Walking forwards
// (flag 1) visits 1, 5, 2; block 5 comes after f in ps and is skipped. Vertical levels are
// pr_ms (1:5 5:4 2:3 4:2 3:1), horizontal levels pms (1:1 5:2 2:3 4:4 3:5).
TEST(PreplacedBlocks, LevelUpdatesOfAFixedBlockMove) {
  World w(5, 1);
  w.Set(seqtest::RandomPair{{1, 2, 3, 4, 5}, {1, 5, 2, 4, 3}, {0, 0, 0, 0, 0, 0}});
  DualSeq* q = w.q;

  std::vector<double> vd(8), hd(8);
  for (int i = 0; i < 8; ++i) {
    vd[static_cast<size_t>(i)] = 10.0 * i;
    hd[static_cast<size_t>(i)] = 100.0 + i;
  }
  UpdateLdst(vd.data(), hd.data(), q, 1, 4, 1);
  EXPECT_EQ(vd, (std::vector<double>{0, 10, 20, 20, 40, 40, 60, 70}));
  EXPECT_EQ(hd, (std::vector<double>{100, 102, 102, 104, 104, 105, 106, 107}));

  // Level links: entries of the blocks before f in ps shift by one inside the moved range,
  // then the walk copies them as above.
  std::vector<int> va(8), ha(8);
  for (int i = 0; i < 8; ++i) va[static_cast<size_t>(i)] = ha[static_cast<size_t>(i)] = i;
  UpdateLdtLptr(va.data(), ha.data(), q, 1, 4, 1);
  EXPECT_EQ(va, (std::vector<int>{0, 1, 3, 3, 5, 5, 6, 7}));
  EXPECT_EQ(ha, (std::vector<int>{0, 1, 1, 3, 3, 5, 6, 7}));

  // Level trees: vertical {0, 2, 4, 5}, horizontal {0, 1, 3, 5} become {0, 3, 5} each.
  BinTree vt{}, ht{};
  ASSERT_EQ(BinTreeInit(&vt, 5), 1);
  ASSERT_EQ(BinTreeInit(&ht, 5), 1);
  Tr_Init(&vt);
  Tr_Init(&ht);
  for (int l : {2, 4, 5}) Tr_AddLvl(l, &vt);
  for (int l : {1, 3, 5}) Tr_AddLvl(l, &ht);
  UpdateBinTree(&vt, &ht, q, 1, 4, 1);
  std::vector<int> vl, hl;
  for (int l = 0; l < vt.tbase; ++l) {
    if (l == 0 || Tr_Exist(l, &vt)) vl.push_back(l);
    if (l == 0 || Tr_Exist(l, &ht)) hl.push_back(l);
  }
  EXPECT_EQ(vl, (std::vector<int>{0, 3, 5}));
  EXPECT_EQ(hl, (std::vector<int>{0, 3, 5}));
  free(vt.btree);
  free(ht.btree);

  // Y: from f's predecessor 2 back while the level count stays below len - lvm + 1, then the
  // farthest block before f in ps whose level distance exceeds f's y. X: the mirror image.
  BLOCK* f = w.store[4];
  f->x_min = f->y_min = 5;
  std::vector<double> ldst(8, 0.0);
  EXPECT_EQ(YCoordsCheckForFixed(q, f, 2, ldst.data(), 0), 5);  // reached 5, none qualifies
  EXPECT_EQ(YCoordsCheckForFixed(q, f, 2, ldst.data(), 2), 2);  // moving block 2 shortens the walk
  EXPECT_EQ(YCoordsCheckForFixed(q, f, 0, ldst.data(), 0), 0);  // walked past the head
  ldst[1] = 10;                                                 // block 1 (ms position 1) qualifies
  EXPECT_EQ(YCoordsCheckForFixed(q, f, 2, ldst.data(), 0), 1);
  EXPECT_EQ(XCoordsCheckForFixed(q, f, 1, ldst.data(), 0), 3);  // block 3 at mirrored level 1
  EXPECT_EQ(XCoordsCheckForFixed(q, f, 0, ldst.data(), 0), 0);
}

}  // namespace
