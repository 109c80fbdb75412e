// Move selection: the chosen candidate's figures against the move actually applied and repacked,
// the exact restore of the fronts, the random draws, the snapshot, and the same on the real
// GSRC circuit n100 with two tiers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/bookshelf.h"
#include "core/initial.h"
#include "core/pins.h"
#include "core/run.h"
#include "floorplan/move_fixture.h"

namespace {

using movetest::MoveWorld;
using movetest::Near;
using movetest::WorldSpec;

// Levels that the blocks other than m occupy, with their front distances.
struct Fronts {
  // One entry for each block except m, in ascending block id, so two readings taken with the same
  // m can be compared element by element.
  std::vector<double> b, r;
};

// The sequence position of a block picks its level: pms indexes ldst_b and pr_ms indexes ldst_r.
// Both callers take m out of the pair first, which is why it is skipped.
Fronts ReadFronts(const DualSeq* q, const LevelList* L, int n, int m) {
  Fronts f;
  for (int i = 1; i <= n; ++i) {
    if (i == m) continue;
    f.b.push_back(L->ldst_b[q->pms[i]]);
    f.r.push_back(L->ldst_r[q->pr_ms[i]]);
  }
  return f;
}

// One move with the chosen candidate applied: every figure of the selection is checked against
// the applied move. Returns false when the search found nothing.
struct MoveChecks {
  bool sizes = true;  // the pair's blocks have no upper-bound offsets: the sizes are exact
};

// Runs one move from start to end and leaves it applied, so the next call begins from the changed
// pair. A failed ASSERT returns from here at once, possibly with m still out of the pair; the
// caller has to look for that.
void CheckedMove(MoveWorld& w, int m, const MoveChecks& checks, const std::string& where) {
  FPPARAMETERS* p = &w.prm;
  // Counted while m is still in the pair. A candidate's optvia is a change against m's old tier,
  // so the base has to include m there for ip->vias to match the recount after the insertion.
  inter_layer_vias = tier_no > 1 ? CountInterLayerVias(blka[0]->p_inet, w.q, tier_no) : 0;
  w.Remove(m);
  const unsigned long long d0 = genrand_draw_count();
  FindInsPoint(w.work, 0, w.ip, blka, pada, w.q, w.L, &w.np, p);
  const unsigned long long d1 = genrand_draw_count();
  // Draws can exceed the saved count: a save into a full list costs a draw too, but pushes another
  // candidate out.
  ASSERT_GE(static_cast<int>(d1 - d0), w.Saved()) << where;
  // Size of the packing without m, copied from the globals because it is needed again after the
  // selection, for the size checks and for placing the pads.
  const double H0 = mxdstv, W0 = mxdsth;
  const Fronts before = ReadFronts(w.q, w.L, w.n, m);
  const int saved = w.Saved();
  const double obj = SelectInsPoint(w.work, w.ip, blka, neta, pada, w.q, w.L, &w.np, p);
  const unsigned long long draws = genrand_draw_count() - d1;
  // The selection draws one number per saved candidate if wire length counts and pins are off
  // centre, otherwise none. An extra draw would shift the random sequence for everything that
  // follows it.
  EXPECT_EQ(draws, (p->opt_wire && !p->pin_at_center) ? static_cast<unsigned long long>(saved) : 0ull) << where;
  const Fronts after = ReadFronts(w.q, w.L, w.n, m);
  // Compared exactly and not with Near: the selection has to leave the same doubles in the fronts
  // that it found there.
  EXPECT_EQ(before.b, after.b) << where;
  EXPECT_EQ(before.r, after.r) << where;
  ASSERT_GE(w.ip->opopt, 1) << where;
  ASSERT_LE(w.ip->opopt, saved) << where;

  const InsPtCands* ip = w.ip;
  const int c = ip->opopt;
  // These are the extents of the longest paths through m, not of the whole packing, so they can be
  // smaller than H0 and W0.
  const double cand_h = ip->optdstv[c], cand_w = ip->optdsth[c];
  InsertCell(m, ip->optida[c], ip->optidb[c], ip->optdir[c], ip->opttier[c], blka, w.q, p_stacks);
  w.Pack();
  if (checks.sizes) {
    // The packing is as high as the larger of the path through m and the rest. With H0 = 40 and
    // cand_h = 35 the repack must give 40; with cand_h = 46 it must give 46.
    EXPECT_TRUE(Near(std::max(cand_h, H0), mxdstva)) << where;
    EXPECT_TRUE(Near(std::max(cand_w, W0), mxdstha)) << where;
  }
  // Pads stay where the selection measured them: at the fractions of the packing without m.
  SetCellPos(W0, H0, 0, blka, pada, w.q, w.L, &w.np);
  // Has to follow the repack and SetCellPos, since it measures from the positions they leave in
  // the blocks and pads.
  const double wire = SetNetLength(blka, neta, pada, 3, p);
  if (p->opt_wire) {
    EXPECT_TRUE(Near(ip->ntlen_h + ip->ntlen_v, wire)) << where << ": selection " << ip->ntlen_h + ip->ntlen_v
                                                       << ", applied " << wire;
  } else {
    EXPECT_EQ(ip->ntlen_h + ip->ntlen_v, 0.0) << where;
  }
  // Excess of the whole packing over the outline, zero when it fits: with shape_v = 100, a height
  // of 107 gives 7 and a height of 95 gives 0.
  const double ev = std::max(0.0, mxdstva - shape_v), eh = std::max(0.0, mxdstha - shape_h);
  if (checks.sizes) {
    // The excess comes from the whole packing, but the last two sizes are the candidate's own.
    // Passing mxdstva and mxdstha here would give another cost whenever m is not on the longest
    // path.
    EXPECT_TRUE(Near(ip->acost, ObjValueM(ev, eh, cand_h, cand_w, p))) << where;
  }
  EXPECT_EQ(ip->vias, tier_no > 1 ? CountInterLayerVias(blka[0]->p_inet, w.q, tier_no) : 0) << where;
  EXPECT_EQ(ip->ngap_h + ip->ngap_v, 0.0) << where;
  if (checks.sizes) {
    // Unlike the move cost above, the total objective takes the size of the whole packing. The
    // vertical figure comes before the horizontal one, for the sizes and for the wire lengths
    // alike.
    EXPECT_TRUE(Near(obj, ObjValueT(ev, eh, mxdstva, mxdstha, ip->ntlen_v, ip->ntlen_h, p) + ObjValueTF(0, 0, p)))
        << where;
  }
}

struct SelectCase {
  unsigned seed;
  int tiers;
  int pin_at_center;
  int opt_wire;
};

class SelectMove : public testing::TestWithParam<SelectCase> {};

// The seed also sets the size of the case: seed 1 gives 13 blocks, 26 nets and a list of 2
// candidates, seed 19 gives 31 blocks, 62 nets and a list of 4.
TEST_P(SelectMove, ChosenCandidateMatchesTheAppliedMove) {
  const SelectCase sc = GetParam();
  WorldSpec spec;
  spec.seed = sc.seed;
  spec.n = 12 + static_cast<int>(sc.seed % 20);
  spec.tiers = sc.tiers;
  spec.pads = 6;
  spec.nets = 2 * spec.n;
  spec.repeats = true;
  MoveWorld w(spec);
  w.prm.opt_wire = sc.opt_wire;
  w.prm.pin_at_center = sc.pin_at_center;
  w.prm.rotate = 1;
  w.prm.ipcand_lmt = 1 + static_cast<int>(sc.seed % 4);
  // Pins at random places inside their blocks.
  std::mt19937 rng(sc.seed);
  for (NET* net : w.d.nets)
    for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt)
      if (pl->p_pin->id == 0 && pl->p_pin->p_pinc != nullptr) {
        // The offsets are stored in the pin's class record, so they are drawn within the width and
        // height of the block's class. The same generator picks the blocks below, so another draw
        // here would change the moves too.
        const BLOCKCLASS* cls = pl->p_pin->p_blk->p_blkc;
        pl->p_pin->p_pinc->x = std::uniform_real_distribution<double>(0, cls->w)(rng);
        pl->p_pin->p_pinc->y = std::uniform_real_distribution<double>(0, cls->h)(rng);
      }
  for (int k = 0; k < 25; ++k) {
    // Block ids run from 1 to n; index 0 of blka is the design itself, which carries the net list.
    const int m = 1 + static_cast<int>(rng() % static_cast<unsigned>(w.n));
    CheckedMove(w, m, MoveChecks{}, "move " + std::to_string(k) + " block " + std::to_string(m));
    // ASSERT leaves CheckedMove but not this test. Without this return the loop would carry on
    // with a pair from which a block may be missing.
    if (testing::Test::HasFatalFailure()) return;
  }
}

// Seeds 1 to 18 cover three tier counts with both pin settings, all with wire length. Seeds 19 and
// 20 switch it off; the last one also has pins off centre, which must not cause any draws by
// itself.
std::vector<SelectCase> SelectCases() {
  std::vector<SelectCase> v;
  unsigned seed = 1;
  for (int tiers = 1; tiers <= 3; ++tiers)
    for (int pac = 0; pac <= 1; ++pac)
      for (int k = 0; k < 3; ++k) v.push_back({seed++, tiers, pac, 1});
  v.push_back({seed++, 1, 1, 0});
  v.push_back({seed++, 2, 0, 0});
  return v;
}

// The case names must be unique within the suite, and the seed ensures that because no two cases
// share one. The first case is named seed1_tiers1_wire.
INSTANTIATE_TEST_SUITE_P(Table, SelectMove, testing::ValuesIn(SelectCases()),
                         [](const testing::TestParamInfo<SelectCase>& i) {
                           return "seed" + std::to_string(i.param.seed) + "_tiers" + std::to_string(i.param.tiers) +
                                  (i.param.pin_at_center ? "_pinatcenter" : "") + (i.param.opt_wire ? "_wire" : "");
                         });

// A search that saves nothing leaves nothing to choose: opopt 0 and the upper sentinel's value.
TEST(SelectMove, NoCandidateIsAnEmptyChoice) {
  WorldSpec spec;
  spec.seed = 3;
  MoveWorld w(spec);
  w.Remove(2);
  w.Pack();
  // An empty list built by hand: opmax is the next slot to fill, so 1 means nothing is saved, and
  // slot 1 holds the upper sentinel.
  w.ip->opmax = 1;
  w.ip->optacost[1] = w.ip->optntlen[1] = 2147483647.0;
  w.ip->optcellvia[1] = 2147483647;
  // A stale choice, so that the 0 expected below must have been written by the call.
  w.ip->opopt = 5;
  // No search runs in this test, so the sizes of the packing without m are taken from the repack.
  mxdsth = mxdstha;
  mxdstv = mxdstva;
  EXPECT_EQ(SelectInsPoint(w.work, w.ip, blka, neta, pada, w.q, w.L, &w.np, &w.prm), 2147483647.0);
  EXPECT_EQ(w.ip->opopt, 0);
}

// The snapshot comes back exactly after moves, orientation changes and scrambled positions.
TEST(Snapshot, RestoreGivesBackExactlyTheSnapshot) {
  WorldSpec spec;
  spec.seed = 11;
  spec.n = 20;
  spec.tiers = 2;
  spec.pads = 7;
  MoveWorld w(spec);
  w.prm.rotate = 1;
  // Turned ranges that differ from the unturned ones, so that a range restored with the wrong
  // orientation shows.
  for (int i = 1; i <= w.n; ++i) ndpos1_y_max[i] = 7e8 + i;
  std::mt19937 rng(11);
  w.Pack();
  SetCellPos(mxdstha, mxdstva, 0, blka, pada, w.q, w.L, &w.np);
  // Set by hand to values that are not zero, so that the snapshot's sum, 1.5 + 2.5 = 4, shows that
  // both gaps were read.
  ngap_h = 1.5;
  ngap_v = 2.5;
  SaveOptG(blka, pada, w.q, w.opt, w.sol);
  EXPECT_EQ(optsize_h, mxdstha);
  EXPECT_EQ(optsize_v, mxdstva);
  EXPECT_EQ(optngap, 4.0);
  struct Kept {
    int dir;
    double x, y, w, h, x_min, y_min, x_max, y_max;
  };
  std::vector<Kept> blocks;
  // The test keeps its own copy, apart from w.opt and w.sol, so a snapshot that was saved wrongly
  // shows as well as one restored wrongly. Block i goes to index i - 1.
  for (int i = 1; i <= w.n; ++i) {
    const BLOCK* b = blka[i];
    blocks.push_back({b->dir, b->x, b->y, b->w, b->h, b->x_min, b->y_min, b->x_max, b->y_max});
  }
  std::vector<std::pair<double, double>> pads;
  for (size_t k = 1; k < w.d.pads.size(); ++k) pads.push_back({w.d.pads[k]->x, w.d.pads[k]->y});
  std::vector<std::vector<int>> arrays;
  // Takes n + 2 entries, 0 to n + 1, so the end slots on both sides of the blocks are compared
  // too; with 20 blocks that is 22 values per array.
  for (const int* a : {w.q->ps, w.q->ms, w.q->r_ps, w.q->r_ms, w.q->pps, w.q->pms, w.q->pr_ps, w.q->pr_ms, w.q->tier})
    arrays.emplace_back(a, a + w.n + 2);
  const double size_h = mxdstha, size_v = mxdstva;

  // Random moves applied, positions and sizes changed.
  for (int k = 0; k < 30; ++k) {
    const int m = 1 + static_cast<int>(rng() % static_cast<unsigned>(w.n));
    w.Search(m);
    SelectInsPoint(w.work, w.ip, blka, neta, pada, w.q, w.L, &w.np, &w.prm);
    const InsPtCands* ip = w.ip;
    const int c = ip->opopt;
    // On odd rounds the lowest bit of the orientation is flipped, for example 2 to 3, so the
    // blocks also get orientations that the search did not choose.
    InsertCell(m, ip->optida[c], ip->optidb[c], ip->optdir[c] ^ (k % 2), ip->opttier[c], blka, w.q, p_stacks);
  }
  // Shifts every block, and below every pad, so that a position the restore leaves out cannot
  // match by chance.
  for (int i = 1; i <= w.n; ++i) blka[i]->x += 3.0;
  for (size_t k = 1; k < w.d.pads.size(); ++k) w.d.pads[k]->y -= 1.0;
  mxdstha = mxdstva = 0.0;

  RestoreOptG(blka, pada, w.q, w.opt, w.sol);
  EXPECT_EQ(mxdstha, size_h);
  EXPECT_EQ(mxdstva, size_v);
  for (int i = 1; i <= w.n; ++i) {
    const BLOCK* b = blka[i];
    const Kept& k = blocks[static_cast<size_t>(i - 1)];
    EXPECT_EQ(b->dir, k.dir) << i;
    EXPECT_EQ(b->x, k.x) << i;
    EXPECT_EQ(b->y, k.y) << i;
    EXPECT_EQ(b->w, k.w) << i;
    EXPECT_EQ(b->h, k.h) << i;
    EXPECT_EQ(b->x_min, k.x_min) << i;
    EXPECT_EQ(b->y_max, k.y_max) << i;
  }
  for (size_t k = 1; k < w.d.pads.size(); ++k) {
    EXPECT_EQ(w.d.pads[k]->x, pads[k - 1].first);
    EXPECT_EQ(w.d.pads[k]->y, pads[k - 1].second);
  }
  size_t j = 0;
  // The arrays are listed in the same order as when they were copied, because j pairs them by
  // position alone.
  for (const int* a : {w.q->ps, w.q->ms, w.q->r_ps, w.q->r_ms, w.q->pps, w.q->pms, w.q->pr_ps, w.q->pr_ms, w.q->tier})
    EXPECT_EQ(std::vector<int>(a, a + w.n + 2), arrays[j++]);
}

// The unreached helpers: the random candidate lies in a tier run, the dump appends the list.
TEST(SelectVariants, RandomCandidateAndDump) {
  WorldSpec spec;
  spec.seed = 21;
  spec.n = 15;
  spec.tiers = 3;
  MoveWorld w(spec);
  for (int k = 0; k < 50; ++k) {
    const unsigned long long d0 = genrand_draw_count();
    FindRandomInsPoint(w.q, w.n, tier_no, 1 + k % w.n, w.ip);
    EXPECT_GE(genrand_draw_count() - d0, 4ull);
    // The random candidate is put in slot 1 while opmax stays 0, so it has to be read from the
    // slot and not through the list's count.
    EXPECT_EQ(w.ip->opmax, 0);
    EXPECT_GE(w.ip->optida[1], 0);
    EXPECT_GE(w.ip->optdir[1], 0);
    EXPECT_LT(w.ip->optdir[1], 8);
    EXPECT_GE(w.ip->opttier[1], 0);
    EXPECT_LT(w.ip->opttier[1], 3);
  }
  // A design of one block has no other block to draw.
  const unsigned long long d0 = genrand_draw_count();
  FindRandomInsPoint(w.q, 1, 1, 1, w.ip);
  EXPECT_EQ(genrand_draw_count(), d0);

  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  // With opmax at 3 the dump covers slots 1 and 2. The last column is the product of the two
  // sizes, here 2 * 3 = 6.
  w.ip->opmax = 3;
  w.ip->opopt = 2;
  for (int i = 1; i <= 2; ++i) {
    w.ip->objval[i] = i;
    w.ip->opttier[i] = 1;
    w.ip->optida[i] = 4;
    w.ip->optidb[i] = 5;
    w.ip->optvia[i] = -1;
    w.ip->optdstv[i] = 2;
    w.ip->optdsth[i] = 3;
  }
  OutputCIPs(w.ip);
  EXPECT_EQ(fptest::ReadFile(dir / "cips.txt"),
            "opt:2\n 1:     1.00; 1;   4;   5;   -1;     2.00;     3.00;             6.00;\n"
            " 2:     2.00; 1;   4;   5;   -1;     2.00;     3.00;             6.00;\n\n\n");
}

// The evaluator of one candidate measures the same move as the selection.
TEST(SelectVariants, SingleCandidateEvaluatorAgreesWithTheSelection) {
  WorldSpec spec;
  spec.seed = 5;
  spec.n = 16;
  spec.tiers = 2;
  spec.nets = 30;
  MoveWorld w(spec);
  w.prm.opt_wire = 1;
  // With room for one candidate the selection has to choose slot 1, the same slot that the
  // evaluator reports in opopt.
  w.prm.ipcand_lmt = 1;
  for (int m = 1; m <= w.n; m += 3) {
    inter_layer_vias = CountInterLayerVias(blka[0]->p_inet, w.q, tier_no);
    w.Search(m);
    SelectInsPoint(w.work, w.ip, blka, neta, pada, w.q, w.L, &w.np, &w.prm);
    // Copied before the evaluator runs, because its results are read from the same fields.
    const double lh = w.ip->ntlen_h, lv = w.ip->ntlen_v;
    const int via = w.ip->optvia[1];
    const double obj = EvaluateInsPoint(w.work, w.ip, blka, neta, pada, w.q, w.L, &w.np, &w.prm);
    EXPECT_TRUE(Near(w.ip->ntlen_h, lh)) << m;
    EXPECT_TRUE(Near(w.ip->ntlen_v, lv)) << m;
    EXPECT_EQ(w.ip->optvia[1], via) << m;
    EXPECT_EQ(w.ip->opopt, 1);
    EXPECT_GT(obj, 0.0);
    // No move is applied here: m goes back to its old place, so each block is measured against the
    // same pair.
    UndoRemove(m, w.q, p_stacks);
  }
}

// The real circuit n100 on two tiers, set up as the run driver does: the selection's wire length
// and via count equal those of the applied move, and the fronts come back exactly.
TEST(SelectMoveGsrc, N100TwoTiersMovesMatchTheAppliedMoves) {
  const std::string data = fptest::TestData();
  fptest::ScratchDir dir;
  fptest::CopyCircuitAsN100(data, "n100", dir.path());
  fptest::InDir in(dir.path());
  ResetRunState();
  init_genrand(17);
  FPPARAMETERS prm{};
  InitParameters(&prm);
  prm.tier_no = 2;
  prm.opt_wire = 1;
  prm.aspect_ratio = 1.0;
  prm.t_base = 500;
  BLOCKCLASS* lib = NewBlkc();
  BLOCK* design = NewBlk();
  char name[] = "n100";
  NORMPARA np{};
  testing::internal::CaptureStdout();
  InputGSRCFiles(name, lib, design, &np, &prm);
  BuildIndexArrays(design);
  SetPinListForBlocks(design);
  SetPinPositions(design, &prm);
  const int n = design->blk_no;
  // The via counts below read this global, so it is set along with prm.tier_no.
  tier_no = 2;
  LevelList* L = nullptr;
  DualSeq *q = nullptr, *opt = nullptr;
  ASSERT_EQ(InitSequenceWorkAreas(n, &L, &q, &opt), 1);
  std::vector<BLOCK*> tiers{NewBlk(), NewBlk()};
  // tiera points into the vector's storage, so the vector must not be resized while tiera is in
  // use.
  tiera = tiers.data();
  movetest::SelectionArrays sel;
  sel.Attach(n, ntmax);
  OptSolution* sol = nullptr;
  InsPtCands* ip = nullptr;
  ASSERT_EQ(InitMoveWorkAreas(&sol, &ip), 1);
  InitDataForMultiTiers(blka, pada, q, &np, &prm);
  ApplyOptimisationOverrides(&prm, n);
  CalCoords(blka, q, 0, L, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstva, &mxdstha);
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(n, 100);

  BLOCK* work = NewBlk();
  std::mt19937 rng(5);
  for (int k = 0; k < 40; ++k) {
    const int m = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
    // The steps of a move are written out here because no MoveWorld is used. As in CheckedMove,
    // the vias are counted and the block is copied before it leaves the pair.
    inter_layer_vias = CountInterLayerVias(design->p_inet, q, tier_no);
    CopyMovingBlock(work, blka[m]);
    work->p_parent = design;
    RemoveCell(m, q, p_stacks);
    FindInsPoint(work, 0, ip, blka, pada, q, L, &np, &prm);
    const double H0 = mxdstv, W0 = mxdsth;
    const Fronts before = ReadFronts(q, L, n, m);
    SelectInsPoint(work, ip, blka, neta, pada, q, L, &np, &prm);
    const Fronts after = ReadFronts(q, L, n, m);
    EXPECT_EQ(before.b, after.b) << k;
    EXPECT_EQ(before.r, after.r) << k;
    ASSERT_GE(ip->opopt, 1);
    const int c = ip->opopt;
    // The move stays applied, so the 40 rounds walk through changing packings instead of testing
    // the first one repeatedly.
    InsertCell(m, ip->optida[c], ip->optidb[c], ip->optdir[c], ip->opttier[c], blka, q, p_stacks);
    CalCoords(blka, q, 0, L, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstva, &mxdstha);
    SetCellPos(W0, H0, 0, blka, pada, q, L, &np);
    const double wire = SetNetLength(blka, neta, pada, 3, &prm);
    EXPECT_TRUE(Near(ip->ntlen_h + ip->ntlen_v, wire)) << k << ": " << ip->ntlen_h + ip->ntlen_v << " vs " << wire;
    EXPECT_EQ(ip->vias, CountInterLayerVias(design->p_inet, q, tier_no)) << k;
  }
  free(work);
  ReleaseMoveWorkAreas(sol, ip);
}

}  // namespace
