// Insertion-point search: brute force over every place of the window against an independent
// longest-path packing, the wire functions against a direct sum, the candidate list's order and
// bounds, tier runs of every candidate, and the random draws per search.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

#include "floorplan/move_fixture.h"
#include "floorplan/search_cost.h"

namespace {

using movetest::MoveWorld;
using movetest::Near;
using movetest::Through;
using movetest::WorldSpec;

// One tier, every place of the window: the best place's cost is the first candidate's, and every
// saved candidate's sizes are those of the full repack at its place.
struct OracleCase {
  unsigned seed;
  int n;
  int rotate;
  int opt_wire;
  int ipcand;
};

class SearchOracle : public testing::TestWithParam<OracleCase> {};

TEST_P(SearchOracle, BestCandidateIsTheBruteForceMinimum) {
  const OracleCase c = GetParam();
  WorldSpec spec;
  spec.seed = c.seed;
  spec.n = c.n;
  spec.nets = c.n + 3;
  spec.repeats = c.seed % 2 == 0;
  MoveWorld w(spec);
  w.prm.rotate = c.rotate;
  w.prm.opt_wire = c.opt_wire;
  w.prm.pin_at_center = 1;
  w.prm.ipcand_lmt = c.ipcand;
  for (int m = 1; m <= w.n; m += 2) {
    w.Search(m);
    const double H0 = mxdstv, W0 = mxdsth;
    const int saved = w.Saved();
    ASSERT_GE(saved, 1) << "block " << m;
    ASSERT_LE(saved, c.ipcand);
    for (int i = 1; i <= saved; ++i) {
      const InsPtCands* ip = w.ip;
      Through t = w.Reference(m, ip->optida[i], ip->optidb[i], ip->optdir[i], ip->opttier[i]);
      EXPECT_TRUE(Near(ip->optdstv[i], t.Hm)) << "block " << m << " slot " << i << ": " << ip->optdstv[i] << " vs " << t.Hm;
      EXPECT_TRUE(Near(ip->optdsth[i], t.Wm)) << "block " << m << " slot " << i << ": " << ip->optdsth[i] << " vs " << t.Wm;
      EXPECT_TRUE(Near(std::max(ip->optdstv[i], H0), t.Hrep)) << "block " << m << " slot " << i;
      EXPECT_TRUE(Near(std::max(ip->optdsth[i], W0), t.Wrep)) << "block " << m << " slot " << i;
      EXPECT_TRUE(Near(ip->optacost[i], w.Cost(t))) << "block " << m << " slot " << i;
      if (c.opt_wire) {
        // The wire term is the block's wire function at the far edges of its left and lower
        // neighbours.
        const double fx = w.DirectWire(m, 0, t.x_left, W0, H0);
        const double fy = w.DirectWire(m, 1, t.y_below, W0, H0);
        EXPECT_TRUE(Near(ip->optntlen[i], fx + fy)) << "block " << m << " slot " << i << ": " << ip->optntlen[i]
                                                    << " vs " << fx + fy;
      } else {
        EXPECT_EQ(ip->optntlen[i], 0.0);
      }
    }
    if (!c.opt_wire) {
      double best = 1e300;
      for (int a : w.Places(w.q->pps))
        for (int b : w.Places(w.q->pms))
          for (int dir = 0; dir <= c.rotate; ++dir) best = std::min(best, w.Cost(w.Reference(m, a, b, dir, 0)));
      EXPECT_TRUE(Near(best, w.ip->optacost[1])) << "block " << m << ": brute force " << best << ", search "
                                                 << w.ip->optacost[1];
    }
    UndoRemove(m, w.q, p_stacks);
  }
}

std::vector<OracleCase> OracleCases() {
  std::vector<OracleCase> v;
  const int sizes[] = {2, 3, 5, 7, 9, 12};
  unsigned seed = 1;
  for (int n : sizes)
    for (int rotate = 0; rotate <= 1; ++rotate)
      for (int k = 0; k < 3; ++k, ++seed) v.push_back({seed, n, rotate, 0, 1 + static_cast<int>(seed % 4)});
  for (int n : {5, 9, 12})
    for (int k = 0; k < 3; ++k, ++seed) v.push_back({seed, n, static_cast<int>(seed % 2), 1, 3});
  // Longer searches with the wire term: the wire length of each front level is taken when the
  // level's far edge is, so every saved candidate checks those of the levels it meets.
  for (int n : {20, 30})
    for (int k = 0; k < 2; ++k, ++seed) v.push_back({seed, n, static_cast<int>(seed % 2), 1, 6});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Table, SearchOracle, testing::ValuesIn(OracleCases()),
                         [](const testing::TestParamInfo<OracleCase>& i) {
                           return "seed" + std::to_string(i.param.seed) + "_n" + std::to_string(i.param.n) +
                                  (i.param.rotate ? "_rotate" : "") + (i.param.opt_wire ? "_wire" : "") + "_ipcand" +
                                  std::to_string(i.param.ipcand);
                         });

// A world for the wire functions: nets that may reach a block twice, blocks at random places
// in [0, spread), pads in [0, spread * pad_scale).
struct WireWorld {
  WireWorld(unsigned seed, int n, int pads, int nets, double spread, double pad_scale, std::mt19937& rng)
      : w(Spec(seed, n, pads, nets)) {
    std::uniform_real_distribution<double> pos(0.0, spread);
    for (int i = 1; i <= w.n; ++i) {
      blka[i]->x = pos(rng);
      blka[i]->y = pos(rng);
    }
    for (size_t k = 1; k < w.d.pads.size(); ++k) {
      w.d.pads[k]->x = pos(rng) * pad_scale;
      w.d.pads[k]->y = pos(rng) * pad_scale;
    }
  }
  static WorldSpec Spec(unsigned seed, int n, int pads, int nets) {
    WorldSpec spec;
    spec.seed = seed;
    spec.n = n;
    spec.pads = pads;
    spec.nets = nets;
    spec.repeats = true;
    return spec;
  }
  MoveWorld w;
};

// The wire function at random points equals the direct sum over the block's net entries, also
// for nets that reach the block twice and pads beyond the packing.
TEST(WireFunction, EqualsDirectSumOfDistancesToNetBoxes) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    std::mt19937 rng(seed);
    WireWorld ww(seed, 14, 6, 30, 60.0, 1.2, rng);
    MoveWorld& w = ww.w;
    const double dsth = 50.0, dstv = 40.0;
    static NetRel rel;
    for (int m = 1; m <= w.n; ++m) {
      SetPLfunc(m, dsth, dstv, blka, pada, &rel, &w.prm);
      std::uniform_real_distribution<double> at(0.0, dsth + dstv);
      for (int k = 0; k < 40; ++k) {
        const double x = k == 0 ? 0.0 : at(rng);
        const double fx = PLfuncValue(&rel, 0, x), fy = PLfuncValue(&rel, 1, x);
        EXPECT_TRUE(Near(fx, w.DirectWire(m, 0, x, dsth, dstv))) << "seed " << seed << " block " << m << " x " << x;
        EXPECT_TRUE(Near(fy, w.DirectWire(m, 1, x, dsth, dstv))) << "seed " << seed << " block " << m << " y " << x;
      }
    }
  }
}

// The older form: every pin of the net at its block's position, no test for an empty box, so a
// net that reaches no other pin adds w times the whole box [0, width] as well.
TEST(WireFunction, OlderFormSumsEveryEntry) {
  for (unsigned seed = 1; seed <= 6; ++seed) {
    std::mt19937 rng(seed);
    WireWorld ww(60 + seed, 10, 3, 25, 30.0, 1.0, rng);
    MoveWorld& w = ww.w;
    const double dsth = 40.0, dstv = 35.0;
    static NetRel rel;
    for (int m = 1; m <= w.n; ++m) {
      SetPLfunc_old(m, dsth, dstv, blka, pada, &rel, &w.prm);
      for (int k = 0; k < 25; ++k) {
        const double x = std::uniform_real_distribution<double>(0.0, dsth)(rng);
        EXPECT_TRUE(Near(PLfuncValue(&rel, 0, x), w.DirectWire(m, 0, x, dsth, dstv, true)))
            << "seed " << seed << " block " << m << " x " << x;
        EXPECT_TRUE(Near(PLfuncValue(&rel, 1, x), w.DirectWire(m, 1, x, dsth, dstv, true)))
            << "seed " << seed << " block " << m << " y " << x;
      }
    }
  }
}

// A block with more net entries than the wire function has breakpoints: nothing is written
// past the record, and the function keeps the total slope of every net at both ends.
TEST(WireFunction, ManyNetEntriesStayInsideTheRecord) {
  fptest::TierDesign d;
  BLOCK* mv = d.AddBlock(4, 4);
  const int others = 2000;
  for (int i = 0; i < others; ++i) d.AddBlock(1, 1);
  for (int i = 0; i < others; ++i) d.AddNet({1, 2 + i});
  d.Finish();
  for (int i = 2; i <= others + 1; ++i) {
    blka[i]->x = 0.01 * i;
    blka[i]->y = 0.02 * i;
  }
  struct Guarded {
    NetRel rel;
    double canary[64];
  };
  static Guarded g;
  for (double& c : g.canary) c = 12345.0;
  FPPARAMETERS prm{};
  InitParameters(&prm);
  const double dsth = 100.0, dstv = 100.0;
  SetPLfunc(mv->id, dsth, dstv, blka, pada, &g.rel, &prm);
  for (double c : g.canary) ASSERT_EQ(c, 12345.0);
  // Right of every box the slope is the total weight; at 0 the value is at most the exact one.
  double exact0 = 0;
  for (int i = 2; i <= others + 1; ++i) exact0 += blka[i]->x;
  const double v0 = PLfuncValue(&g.rel, 0, 0.0);
  EXPECT_LE(v0, exact0 + 1e-6);
  EXPECT_GT(v0, 0.0);
  const double a = PLfuncValue(&g.rel, 0, 150.0), b = PLfuncValue(&g.rel, 0, 160.0);
  EXPECT_NEAR((b - a) / 10.0, static_cast<double>(others), 1e-6);
}

// The list is ordered best first, holds at most ipcand_lmt candidates, counts them in opmax as
// specified, and draws one random number per saved candidate.
TEST(CandidateList, OrderedBoundedAndOneDrawPerSave) {
  for (unsigned seed = 1; seed <= 20; ++seed) {
    WorldSpec spec;
    spec.seed = seed;
    spec.n = 8 + static_cast<int>(seed % 9);
    spec.tiers = 1 + static_cast<int>(seed % 3);
    spec.pads = 5;
    spec.nets = 20;
    spec.repeats = true;
    MoveWorld w(spec);
    w.prm.opt_wire = 1;
    w.prm.rotate = static_cast<int>(seed % 2);
    w.prm.ipcand_lmt = 1 + static_cast<int>(seed % 6);
    const int L = w.prm.ipcand_lmt;
    for (int m = 1; m <= w.n; m += 3) {
      const unsigned long long before = genrand_draw_count();
      w.Search(m);
      const int draws = static_cast<int>(genrand_draw_count() - before);
      const int saved = w.Saved();
      ASSERT_GE(draws, 1);
      EXPECT_EQ(saved, std::min(draws, L)) << "seed " << seed << " block " << m;
      EXPECT_EQ(w.ip->opmax, draws < L ? draws + 1 : L) << "seed " << seed << " block " << m;
      for (int i = 1; i < saved; ++i) {
        const InsPtCands* ip = w.ip;
        EXPECT_LE(improvement(ip->optacost[i], ip->optacost[i + 1], ip->optntlen[i], ip->optntlen[i + 1],
                              ip->optcellvia[i], ip->optcellvia[i + 1], &w.prm),
                  0.0)
            << "seed " << seed << " block " << m << " slot " << i;
      }
      EXPECT_EQ(w.ip->optacost[0], -2147483647.0);
      EXPECT_EQ(w.ip->optcellvia[0], -2147483647);
      UndoRemove(m, w.q, p_stacks);
    }
  }
}

// A limit beyond the list's slots never writes past them: the list holds at most 2998
// candidates, and the neighbouring arrays keep their sentinels.
TEST(CandidateList, LimitBeyondTheSlotsIsCapped) {
  static InsPtCands ip;
  ip.optacost[0] = ip.optntlen[0] = ip.objval[0] = -2147483647.0;
  ip.optcellvia[0] = -2147483647;
  ip.optacost[1] = ip.optntlen[1] = ip.objval[1] = 2147483647.0;
  ip.optcellvia[1] = 2147483647;
  ip.opmax = 1;
  FPPARAMETERS p{};
  InitParameters(&p);
  p.ipcand_lmt = 5000;
  p.opt_ws_dist = 1;
  int sv[FP_MAX_TIERS] = {0};
  double area[FP_MAX_TIERS] = {0};
  for (int k = 0; k < 4000; ++k)
    SaveIpCand(&ip, 0.0, k, k, 0, 0, 1.0, 1.0, 0, 0.0, sv, area, &p, 5000.0 - k, 0.0, 0);
  EXPECT_EQ(ip.opmax, FP_IPCAND_SLOTS - 2);
  EXPECT_EQ(ip.optacost[1], 1001.0);  // the best, saved last
  EXPECT_EQ(ip.optntlen[0], -2147483647.0);
  EXPECT_EQ(ip.optcellvia[0], -2147483647);
  for (int i = 1; i < ip.opmax; ++i) ASSERT_LT(ip.optacost[i], ip.optacost[i + 1]);
}

// When every place costs the same, the list fills up against the upper sentinel and then keeps
// every candidate equal to the worst kept one out: exactly ipcand_lmt saves, one draw each.
TEST(CandidateList, CandidatesEqualToTheWorstAreKeptOut) {
  for (int L : {1, 2, 3, 5}) {
    WorldSpec spec;
    spec.seed = 40 + L;
    spec.n = 9;
    spec.outline = 10.0;  // nothing exceeds the outline: every area cost is 0
    MoveWorld w(spec);
    w.prm.ipcand_lmt = L;
    w.prm.rotate = 1;
    for (int m = 1; m <= w.n; ++m) {
      const unsigned long long before = genrand_draw_count();
      w.Search(m);
      EXPECT_EQ(genrand_draw_count() - before, static_cast<unsigned long long>(L)) << "limit " << L << " block " << m;
      EXPECT_EQ(w.Saved(), L);
      EXPECT_EQ(w.ip->opmax, L);
      UndoRemove(m, w.q, p_stacks);
    }
  }
}

// The sweep's comparison with its no-gain shortcut and remembered terms decides as
// improvement() > 0 does, also for repeated, equal, zero and sentinel figures and for negative
// weights; one slot is compared with several candidates in a row, as in a sweep, and the slots
// follow each other with equal and changed figures; the two shapes of a place at once too.
TEST(SweepCosts, BeatsTestDecidesAsImprovement) {
  std::mt19937 rng(99);
  const double pool[] = {0.0, 1e-7, 5e-7, 1.0, 2.5, 17.0, 2147483647.0, 1e6, 3.25};
  const int vias[] = {0, 0, 1, 2, 5, 2147483647};
  auto pick = [&](const auto& arr) { return arr[rng() % (sizeof(arr) / sizeof(arr[0]))]; };
  for (int round = 0; round < 40; ++round) {
    FPPARAMETERS p{};
    InitParameters(&p);
    p.opt_wire = static_cast<int>(rng() % 2);
    p.deltac_wgt = round % 7 == 3 ? -1.0 : 1.0 + (rng() % 3) * 0.5;
    p.deltnt_wgt = round % 11 == 5 ? -0.5 : 1.0;
    p.deltvia_wgt = (rng() % 3) * 0.5;
    searchcost::BeatsTest beats(&p);
    std::uniform_real_distribution<double> u(0.0, 50.0);
    double pa = 0, pn = 0, nn = 0;
    int pv = 0, nv = 0;
    for (int k = 0; k < 3000; ++k) {
      if (k % 4 == 0) {
        // A new slot; now and then one with the wire length of the last.
        pa = rng() % 2 ? pick(pool) : u(rng);
        if (rng() % 3) pn = rng() % 2 ? pick(pool) : u(rng);
        pv = pick(vias);
      }
      if (k % 4 == 0) {
        // The candidates' via count: the slot's, or another one.
        nv = k % 8 == 0 ? pv : pick(vias);
        beats.SetSlot(pa, pn, pv, nv);
      }
      const double na = rng() % 2 ? pick(pool) : u(rng);
      // The candidate's wire length: the slot's, the last candidate's (also across slots), or new.
      const unsigned r = rng() % 4;
      nn = r == 0 ? pn : r == 1 ? nn : r == 2 ? pick(pool) : u(rng);
      // Two shapes of one place at once, taken after the single comparison or before it, so
      // that either meets a new wire length first.
      const double na2 = rng() % 2 ? pick(pool) : u(rng);
      const bool pair_first = rng() % 2 != 0;
      const int both_first = pair_first ? beats.Pair(na, na2, nn) : 0;
      ASSERT_EQ(improvement(pa, na, pn, nn, pv, nv, &p) > 0, beats(na, nn))
          << pa << " " << na << " " << pn << " " << nn << " " << pv << " " << nv;
      const int both = pair_first ? both_first : beats.Pair(na, na2, nn);
      ASSERT_EQ(improvement(pa, na, pn, nn, pv, nv, &p) > 0, (both & 1) != 0) << pa << " " << na << " " << pn;
      ASSERT_EQ(improvement(pa, na2, pn, nn, pv, nv, &p) > 0, (both & 2) != 0) << pa << " " << na2 << " " << pn;
    }
  }
}

// The area cost of the sweep, with its constant for packings strictly inside the outline and
// with both shapes of a place at once, equals ObjValueM of the excess bit for bit: inside, on
// and beyond the outline on either axis, with the packing without the block inside, on and
// beyond it, and for zero and negative weights and aspect ratios. Half the rounds draw every
// figure at random with a full mantissa, so that products and sums round and a multiply-add
// fused on one side only (scalar or SSE2) changes the last bits.
TEST(SweepCosts, MoveAreaEqualsObjValueMOfTheExcess) {
  const double saved_v = shape_v, saved_h = shape_h, saved_mv = mxdstv, saved_mh = mxdsth;
  auto bits = [](double x) {
    uint64_t b;
    std::memcpy(&b, &x, sizeof b);
    return b;
  };
  std::mt19937 rng(5);
  std::uniform_real_distribution<double> unit(0.0, 1.0);
  for (int round = 0; round < 120; ++round) {
    const bool full = round >= 60;  // figures with full mantissas
    FPPARAMETERS p{};
    InitParameters(&p);
    p.aspect_ratio = round % 5 == 4 ? -0.5 : round % 5 == 3 ? 0.0 : 1.0 + (rng() % 3) * 0.25;
    p.wgt_movarea = round % 7 == 6 ? 0.0 : round % 7 == 5 ? -2.0 : 1000.0;
    shape_v = 100.0 + rng() % 3;
    shape_h = 100.0 + rng() % 3;
    // The packing without the block: inside, exactly on, or beyond the outline.
    const double without[] = {shape_v - 10.0, shape_v, shape_v + 7.5};
    mxdstv = without[rng() % 3];
    mxdsth = without[rng() % 3] - shape_v + shape_h;
    if (full) {
      p.aspect_ratio = 0.2 + 3.0 * unit(rng);
      p.wgt_movarea = 1.0 + 2000.0 * unit(rng);
      shape_v = 50.0 + 400.0 * unit(rng);
      shape_h = 50.0 + 400.0 * unit(rng);
      mxdstv = shape_v * (0.8 + 0.4 * unit(rng));
      mxdsth = shape_h * (0.8 + 0.4 * unit(rng));
    }
    const searchcost::MoveArea area(&p);
    for (int k = 0; k < 200; ++k) {
      auto pick = [&](double outline) {
        if (full) return 1.6 * outline * unit(rng);
        const double near[] = {outline, std::nextafter(outline, 0.0), std::nextafter(outline, 1e9), 0.0,
                               outline / 2, outline + 3.0};
        return near[rng() % 6];
      };
      auto greater = [](double a, double b) { return a > b ? a : b; };
      auto want = [&](double H, double W) {
        const double ev = greater(0.0, greater(mxdstv - shape_v, H - shape_v));
        const double eh = greater(0.0, greater(mxdsth - shape_h, W - shape_h));
        return ObjValueM(ev, eh, H, W, &p);
      };
      const double H = pick(shape_v), W = pick(shape_h), Hr = pick(shape_v), Wr = pick(shape_h);
      ASSERT_EQ(bits(area(H, W)), bits(want(H, W))) << "H " << H << " W " << W << " without " << mxdstv << " x "
                                                    << mxdsth;
      ASSERT_EQ(bits(searchcost::MoveAreaCost(H, W, &p)), bits(want(H, W)));
      // Both shapes of a place at once.
      double a = 0, ar = 0;
      area.Pair(H, W, Hr, Wr, &a, &ar);
      ASSERT_EQ(bits(a), bits(want(H, W))) << "H " << H << " W " << W;
      ASSERT_EQ(bits(ar), bits(want(Hr, Wr))) << "Hr " << Hr << " Wr " << Wr;
    }
  }
  shape_v = saved_v;
  shape_h = saved_h;
  mxdstv = saved_mv;
  mxdsth = saved_mh;
}

// Applies candidate slot i of block m to a copy of the pair with InsertCell and ReLabel and
// expects every tier to form one run of each sequence, runs in ascending tier order. Returns the
// copy.
DualSeq* ExpectTierRuns(MoveWorld& w, int m, int i) {
  const InsPtCands* ip = w.ip;
  const int n = w.n;
  DualSeq* s = w.scratch;
  for (int k = 0; k <= n + 1; ++k) {
    s->ps[k] = w.q->ps[k];
    s->ms[k] = w.q->ms[k];
    s->r_ps[k] = w.q->r_ps[k];
    s->r_ms[k] = w.q->r_ms[k];
    s->pps[k] = w.q->pps[k];
    s->pms[k] = w.q->pms[k];
    s->pr_ps[k] = w.q->pr_ps[k];
    s->pr_ms[k] = w.q->pr_ms[k];
    s->tier[k] = w.q->tier[k];
  }
  const BLOCK kept = *blka[m];
  InsertCell(m, ip->optida[i], ip->optidb[i], ip->optdir[i], ip->opttier[i], blka, s, p_stacks);
  ReLabel(s);
  *blka[m] = kept;
  for (const int* seqp : {s->ps, s->ms}) {
    std::vector<int> order = seqtest::Order(seqp);
    EXPECT_EQ(static_cast<int>(order.size()), n);
    int runs = 0;
    for (size_t k = 0; k < order.size(); ++k) {
      if (k > 0 && s->tier[order[k]] == s->tier[order[k - 1]]) continue;
      ++runs;
      if (k > 0) {
        EXPECT_GT(s->tier[order[k]], s->tier[order[k - 1]]) << "block " << m << " slot " << i;
      }
    }
    std::vector<int> used;
    for (int b : order) used.push_back(s->tier[b]);
    std::sort(used.begin(), used.end());
    used.erase(std::unique(used.begin(), used.end()), used.end());
    EXPECT_EQ(runs, static_cast<int>(used.size())) << "block " << m << " slot " << i;
  }
  return s;
}

// Several tiers, windows smaller than the pair: every candidate, applied with InsertCell and
// ReLabel, keeps each tier one run of both sequences in ascending tier order, and its sizes and
// via count are those of the repack on its tier.
TEST(MultiTierSearch, EveryCandidateKeepsTierRuns) {
  for (unsigned seed = 1; seed <= 40; ++seed) {
    WorldSpec spec;
    spec.seed = 100 + seed;
    spec.n = 10 + static_cast<int>(seed % 15);
    spec.tiers = 2 + static_cast<int>(seed % 3);
    spec.pads = 4;
    spec.nets = 25;
    MoveWorld w(spec);
    w.prm.rotate = 1;
    w.prm.opt_wire = static_cast<int>(seed % 2);
    w.prm.ipcand_lmt = 6;
    if (seed % 3 != 0) {
      w.prm.srchlvl_a = 1 + static_cast<int>(seed % 5);
      w.prm.srchlvl_b = 2 + static_cast<int>(seed % 4);
    }
    const int n = w.n;
    for (int m = 1; m <= n; ++m) {
      w.Search(m);
      const int saved = w.Saved();
      for (int i = 1; i <= saved; ++i) {
        const InsPtCands* ip = w.ip;
        ExpectTierRuns(w, m, i);
        Through t = w.Reference(m, ip->optida[i], ip->optidb[i], ip->optdir[i], ip->opttier[i]);
        EXPECT_TRUE(Near(ip->optdstv[i], t.Hm)) << "seed " << seed << " block " << m << " slot " << i;
        EXPECT_TRUE(Near(ip->optdsth[i], t.Wm)) << "seed " << seed << " block " << m << " slot " << i;
        EXPECT_EQ(ip->optcellvia[i], CountInterLayerViasForCell(w.work, w.q, ip->opttier[i], tier_no));
        EXPECT_EQ(ip->optvia[i], ip->optcellvia[i] - CountInterLayerViasForCell(w.work, w.q, w.q->tier[m], tier_no));
      }
      UndoRemove(m, w.q, p_stacks);
    }
  }
}

// A tier whose only block is moved away: the block can come back to it, and the other tier is
// tried from the head of the sequences on.
TEST(MultiTierSearch, EmptiedLowestTierCanBeRefilled) {
  WorldSpec spec;
  spec.seed = 7;
  spec.n = 8;
  spec.tiers = 2;
  MoveWorld w(spec);
  // Block 1 alone on tier 0, the rest on tier 1.
  std::vector<int> ps{1, 2, 3, 4, 5, 6, 7, 8}, ms{1, 5, 3, 8, 2, 7, 4, 6}, tiers(9, 1);
  tiers[1] = 0;
  seqtest::SetPair(w.q, ps, ms, tiers);
  w.prm.ipcand_lmt = 500;  // room for every place: each one is saved
  w.Search(1);
  bool tier0 = false, tier1_head = false;
  for (int i = 1; i <= w.Saved(); ++i) {
    DualSeq* s = ExpectTierRuns(w, 1, i);
    if (w.ip->opttier[i] == 0) {
      tier0 = true;
      EXPECT_EQ(s->ps[0], 1);
      EXPECT_EQ(s->ms[0], 1);
    }
    if (w.ip->opttier[i] == 1 && s->ps[0] == 1) tier1_head = true;
  }
  EXPECT_TRUE(tier0);
  EXPECT_TRUE(tier1_head);
}

// With the white-space distribution on, every candidate carries the per-boundary via change and
// per-tier area change of moving the block to its tier, and a finite deviation even where a
// boundary has no vias.
TEST(MultiTierSearch, WhiteSpaceFiguresGoWithEachCandidate) {
  for (unsigned seed = 1; seed <= 8; ++seed) {
    WorldSpec spec;
    spec.seed = 300 + seed;
    spec.n = 14;
    spec.tiers = 3;
    spec.nets = seed % 2 ? 20 : 2;  // few nets: some boundaries without vias
    MoveWorld w(spec);
    w.prm.opt_ws_dist = 1;
    w.prm.ipcand_lmt = 8;
    w.prm.rotate = 1;
    CountInterLayerVias(blka[0]->p_inet, w.q, tier_no, la_sv_num);
    CountNetBlockAreaForEachLayer(blka[0], w.q, tier_no, la_net_area);
    for (int m = 1; m <= w.n; m += 2) {
      w.Search(m);
      for (int i = 1; i <= w.Saved(); ++i) {
        const InsPtCands* ip = w.ip;
        int sv[FP_MAX_TIERS];
        double area[FP_MAX_TIERS];
        ChangeForCellMove(w.work, w.q, ip->opttier[i], tier_no, sv, area);
        for (int t = 0; t < tier_no; ++t) {
          EXPECT_EQ(ip->sv_change[i][t], sv[t]) << "seed " << seed << " block " << m << " slot " << i;
          EXPECT_EQ(ip->area_change[i][t], area[t]) << "seed " << seed << " block " << m << " slot " << i;
        }
        EXPECT_EQ(ip->optvia[i], sv[0]);
        EXPECT_TRUE(std::isfinite(ip->optwsdist[i]));
        EXPECT_GE(ip->optwsdist[i], 0.0);
      }
      UndoRemove(m, w.q, p_stacks);
    }
  }
}

TEST(Foffset, DrawsInsideTheIntervalAndStopsOnAnEmptyOne) {
  init_genrand(5);
  for (int width : {1, 2, 7, 1000}) {
    for (int k = 0; k < 200; ++k) {
      const int o = Foffset(width);
      ASSERT_GE(o, 0);
      ASSERT_LT(o, width);
    }
  }
  // The stop writes to standard output; the death test reads standard error.
  for (int width : {0, -3}) {
    EXPECT_EXIT(
        {
          fflush(stdout);
          dup2(2, 1);
          Foffset(width);
        },
        testing::ExitedWithCode(1), "^zero interval\n$");
  }
}

}  // namespace
