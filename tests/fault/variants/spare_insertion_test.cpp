// Spare insertion by flow and the spare wire-length measures: the measures on hand-made
// sub-nets (absent sub-nets and vias included), the wire-length increase of recorded first
// hops, the insertion on a hand-made boundary and against an exhaustive search, and the group
// order by yield.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/circuit.h"
#include "fault/tables.h"
#include "fault/variants/spare_insertion.h"
#include "tsv_fixture.h"
#include "via/signalvia.h"

namespace {

using vartest::Lcg;
using vartest::TsvTables;

// Sub-nets and vias owned by the test.
class Nets {
 public:
  // A sub-net with pin box [x1, x2] x [y1, y2], via count sv and the given via array (none:
  // a null array).
  NET* Net(double x1, double y1, double x2, double y2, int sv, const std::vector<SIGVIA*>& vias) {
    nets_.push_back(std::make_unique<NET>());
    NET* n = nets_.back().get();
    *n = NET{};
    n->min_x = x1;
    n->min_y = y1;
    n->max_x = x2;
    n->max_y = y2;
    n->sv_num = sv;
    if (!vias.empty()) {
      arrays_.push_back(std::make_unique<std::vector<SIGVIA*>>(vias));
      n->viaa = arrays_.back()->data();
    }
    return n;
  }
  // A sub-net without pins.
  NET* NoPins(int sv, const std::vector<SIGVIA*>& vias) { return Net(2147483647.0, 2147483647.0, 0.0, 0.0, sv, vias); }
  // A via of another boundary at (x, y).
  SIGVIA* Via(double x, double y) {
    vias_.push_back(std::make_unique<SIGVIA>());
    SIGVIA* v = vias_.back().get();
    *v = SIGVIA{};
    v->x = x;
    v->y = y;
    return v;
  }

 private:
  std::vector<std::unique_ptr<NET>> nets_;
  std::vector<std::unique_ptr<std::vector<SIGVIA*>>> arrays_;
  std::vector<std::unique_ptr<SIGVIA>> vias_;
};

// Boundary 1 (Ngs 3):
//   t0 at (10, 10): lower pin box [0,20]x[0,20], one via; upper pin box [5,15]x[5,30], two vias,
//                   the one above at (40, 10).          box(lower) [0,20]x[0,20], box(upper) [5,40]x[5,30]
//   t1 at (30, 0):  lower pin box [0,10]x[0,10], two vias, the one below at (0, -20); upper
//                   without pins, one via.               box(lower) [0,10]x[-20,10]
//   t2 at (0, 0):   no lower sub-net; upper pin box [0,10]x[0,10], two vias, the one above absent.
//   t3 at (5, 5):   lower pin box [0,10]x[0,10], two vias but no via array; no upper sub-net.
// Spares: A at (12, 12), B at (50, 0), C at (0, 0), D at (100, 100).
// Groups: 0 = {t0}, 1 = {t1}, 2 = {t2}, 3 = {t3}, 4 = {t0, t1}, 5 = {t0, a TSV not on the layer}.
class Measures : public ::testing::Test {
 protected:
  Measures() : t_(2, 3) {
    t0_ = t_.Ftsv(1, 10, 10);
    t1_ = t_.Ftsv(1, 30, 0);
    t2_ = t_.Ftsv(1, 0, 0);
    t3_ = t_.Ftsv(1, 5, 5);
    SIGVIA* t0 = t_.F(1, t0_);
    SIGVIA* t1 = t_.F(1, t1_);
    SIGVIA* t2 = t_.F(1, t2_);
    SIGVIA* t3 = t_.F(1, t3_);
    t0->neta[1] = nets_.Net(0, 0, 20, 20, 1, {t0});
    t0->neta[2] = nets_.Net(5, 5, 15, 30, 2, {t0, nets_.Via(40, 10)});
    t1->neta[1] = nets_.Net(0, 0, 10, 10, 2, {nets_.Via(0, -20), t1});
    t1->neta[2] = nets_.NoPins(1, {t1});
    t2->neta[2] = nets_.Net(0, 0, 10, 10, 2, {t2, nullptr});
    t3->neta[1] = nets_.Net(0, 0, 10, 10, 2, {});
    a_ = t_.Spare(1, 12, 12);
    b_ = t_.Spare(1, 50, 0);
    c_ = t_.Spare(1, 0, 0);
    d_ = t_.Spare(1, 100, 100);
    for (int f : {t0_, t1_, t2_, t3_}) t_.Group(1, {f});
    t_.Group(1, {t0_, t1_});
    vParts.push_back({t0_, 50});  // group 5: not through the fixture, which needs real members
  }
  void Hop(int f, int label, int connect) {
    SIGVIA* v = t_.F(1, f);
    v->label[v->num_count] = label;
    v->connect[v->num_count] = connect;
    ++v->num_count;
  }

  Nets nets_;
  TsvTables t_;
  int t0_, t1_, t2_, t3_, a_, b_, c_, d_;
};

TEST_F(Measures, HandMadeSubNets) {
  struct Case {
    const char* name;
    int layer, spare, group;
    int vek, vek1, test;
  };
  const Case cases[] = {
      // A inside both boxes of t0: (40 + 60)^2 / 1000; no increase.
      {"A, t0", 1, a_, 0, 10, 0, 0},
      // Lower box with the via below and A: 12 + 32; the pinless upper box holds A alone: 0.
      // A shortens t1's lower pin box (24 against 40): no increase, an absolute change of 16.
      {"A, t1", 1, a_, 1, 1, 0, 16},
      // Lower 70, upper 45 + 30: 145^2 / 1000; increases 30 and 40 (the upper box with t0).
      {"B, t0", 1, b_, 0, 21, 70, 70},
      // Lower 50 + 30: 80^2 / 1000; lower increase 80 - 60; pin box change 60 - 40.
      {"B, t1", 1, b_, 1, 6, 20, 20},
      {"B, group of t0 and t1", 1, b_, 4, 27, 90, 90},
      {"A, group of t0 and t1", 1, a_, 4, 11, 0, 16},
      // The absent lower sub-net and the absent via above leave their terms out: 60^2 / 1000.
      {"B, t2", 1, b_, 2, 3, 40, 40},
      // Two vias but no via array: the pin box alone.
      {"B, t3", 1, b_, 3, 3, 40, 40},
      // A member that is not on the layer is skipped.
      {"B, t0 and a missing TSV", 1, b_, 5, 21, 70, 70},
      {"a spare that does not exist", 1, 99, 0, 0, 0, 0},
      {"a group that does not exist", 1, b_, 99, 0, 0, 0},
      {"a layer that does not exist", 5, b_, 0, 0, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(CalEdgeCostVek(c.layer, c.spare, c.group), c.vek) << c.name;
    EXPECT_EQ(CalEdgeCostVek1(c.layer, c.spare, c.group), c.vek1) << c.name;
    EXPECT_EQ(CalEdgeCostVekTest(c.layer, c.spare, c.group), c.test) << c.name;
  }
}

TEST_F(Measures, CostsSaturate) {
  t_.S(1, d_)->tsv_x = 1e12;
  EXPECT_EQ(CalEdgeCostVek(1, d_, 0), 2147483647);
  EXPECT_EQ(CalEdgeCostVek1(1, d_, 0), 2147483647);
  EXPECT_EQ(CalEdgeCostVekTest(1, d_, 0), 2147483647);
}

TEST_F(Measures, WireIncrementOfFirstHops) {
  // No hops: 0, counts stay 0.
  EXPECT_EQ(Wire_Increment(1, 4), 0.0);
  EXPECT_EQ(t_.F(1, t0_)->num_count, 0);

  // t0: to A no change; to t1 (30, 0) the lower box grows by 10 and the upper by 5; a label 2
  // is skipped. t1: to B its lower box grows by 20.
  Hop(t0_, 1, a_);
  Hop(t0_, 0, t1_);
  Hop(t0_, 2, b_);
  Hop(t1_, 1, b_);
  EXPECT_EQ(Wire_Increment(1, 0), 15.0);
  EXPECT_EQ(t_.F(1, t0_)->num_count, 0);
  EXPECT_EQ(t_.F(1, t1_)->num_count, 1);  // not in group 0
  Hop(t0_, 0, t1_);
  EXPECT_EQ(Wire_Increment(1, 4), 20.0);
  EXPECT_EQ(t_.F(1, t0_)->num_count, 0);
  EXPECT_EQ(t_.F(1, t1_)->num_count, 0);
  EXPECT_EQ(Wire_Increment(1, 4), 0.0);  // a second call right after the first

  // Targets that do not exist are skipped; a count beyond the arrays reads only their Ngs
  // entries; a hop that shortens the wire gives no increase.
  Hop(t0_, 0, 99);
  Hop(t0_, 1, 99);
  Hop(t0_, 1, c_);  // C at (0, 0) lies in t0's lower box, 5 left of and 5 below its upper box
  t_.F(1, t0_)->num_count = 40;
  EXPECT_EQ(Wire_Increment(1, 0), 10.0);
  EXPECT_EQ(t_.F(1, t0_)->num_count, 0);
  Hop(t1_, 0, t3_);  // t3 (5, 5) inside t1's lower box: 40 + 0 against 60
  EXPECT_EQ(Wire_Increment(1, 1), 0.0);
  EXPECT_EQ(Wire_Increment(1, 99), 0.0);
}

TEST_F(Measures, InsertionOnAHandMadeBoundary) {
  Ngs = 1;
  vParts.assign({{t0_}, {t1_}, {t2_}});
  // A lists groups 0 and 1, B group 0, C none, D group 1 and a group that does not exist.
  t_.S(1, a_)->groupid = {0, 1};
  t_.S(1, b_)->groupid = {0};
  t_.S(1, d_)->groupid = {1, 5};
  // Two spares at most (group 2 is listed by no spare); of the three ways, B to 0 and A to 1
  // costs least: 21 + 1 (against 21 + 48 and 10 + 48).
  testing::internal::CaptureStdout();
  EXPECT_EQ(InsertStsv(1), 2);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nBegin min-cost max-flow Stsv Insertion \n"
            "InsertStsv: 1 group numbers in the spares' lists name no group; left out\n"
            "\nLayer: 1; Group Num: 3; Insert Stsv Num: 2\n");
  ASSERT_EQ(GroupInsertStsv.size(), 2u);
  EXPECT_EQ(GroupInsertStsv[1], (std::vector<std::vector<int>>{{b_}, {a_}, {}}));

  // Two spares per group: three handed out, B to group 0 and A, D to group 1 (21 + 1 + 48,
  // against 10 + 21 + 48 with A and B to group 0).
  Ngs = 2;
  testing::internal::CaptureStdout();
  EXPECT_EQ(InsertStsv(1), 3);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(GroupInsertStsv[1], (std::vector<std::vector<int>>{{b_}, {a_, d_}, {}}));

  // No groups; a boundary without spares; no boundary.
  vParts.clear();
  testing::internal::CaptureStdout();
  EXPECT_EQ(InsertStsv(1), 0);
  EXPECT_EQ(InsertStsv(3), 0);
  EXPECT_EQ(InsertStsv(-1), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "\nBegin min-cost max-flow Stsv Insertion \n"
            "InsertStsv: 5 group numbers in the spares' lists name no group; left out\n"
            "\nLayer: 1; Group Num: 0; Insert Stsv Num: 0\n"
            "\nBegin min-cost max-flow Stsv Insertion \n\nLayer: 3; Group Num: 0; Insert Stsv Num: 0\n"
            "InsertStsv: there is no layer -1\n");
  EXPECT_TRUE(GroupInsertStsv[1].empty());
  EXPECT_TRUE(GroupInsertStsv[3].empty());
}

// Random boundaries: the spares handed out are as many as any assignment allows, and their
// total cost is the least among such assignments (exhaustive search over every spare's choice).
TEST(SpareInsertion, AgainstExhaustiveSearch) {
  Lcg rng{17};
  for (int trial = 0; trial < 40; ++trial) {
    const int ngs = 1 + rng.Next(2);
    TsvTables t(2, ngs);
    Nets nets;
    const int groups = 1 + rng.Next(3), spares = 2 + rng.Next(4);
    auto coord = [&rng]() { return static_cast<double>(rng.Next(60)); };
    for (int g = 0; g < groups; ++g) {
      std::vector<int> members;
      for (int m = 1 + rng.Next(2); m > 0; --m) {
        const int f = t.Ftsv(1, coord(), coord());
        SIGVIA* v = t.F(1, f);
        const double x = coord(), y = coord();
        const bool below = rng.Next(2) == 1, above = rng.Next(2) == 1;
        v->neta[1] = nets.Net(x, y, x + rng.Next(20), y + rng.Next(20), below ? 2 : 1,
                              below ? std::vector<SIGVIA*>{nets.Via(coord(), coord()), v} : std::vector<SIGVIA*>{v});
        v->neta[2] = nets.Net(y, x, y + rng.Next(20), x + rng.Next(20), above ? 2 : 1,
                              above ? std::vector<SIGVIA*>{v, nets.Via(coord(), coord())} : std::vector<SIGVIA*>{v});
        members.push_back(f);
      }
      t.Group(1, members);
    }
    for (int s = 0; s < spares; ++s) {
      const int k = t.Spare(1, coord(), coord());
      for (int g = 0; g < groups; ++g)
        if (rng.Next(3) > 0) t.S(1, k)->groupid.push_back(g);
      if (rng.Next(2) == 1 && t.S(1, k)->groupid.size() > 1) std::swap(t.S(1, k)->groupid[0], t.S(1, k)->groupid.back());
    }

    // Exhaustive: every spare unassigned or given to one of its groups with room left.
    int best_count = -1;
    long long best_cost = 0;
    std::vector<int> load(groups, 0);
    std::function<void(int, int, long long)> search = [&](int s, int count, long long cost) {
      if (s == spares) {
        if (count > best_count || (count == best_count && cost < best_cost)) {
          best_count = count;
          best_cost = cost;
        }
        return;
      }
      search(s + 1, count, cost);
      for (int g : t.S(1, s)->groupid)
        if (load[g] < ngs) {
          ++load[g];
          search(s + 1, count + 1, cost + CalEdgeCostVek(1, s, g));
          --load[g];
        }
    };
    search(0, 0, 0);

    testing::internal::CaptureStdout();
    const int handed = InsertStsv(1);
    testing::internal::GetCapturedStdout();
    SCOPED_TRACE("trial " + std::to_string(trial));
    EXPECT_EQ(handed, best_count);
    ASSERT_EQ(GroupInsertStsv[1].size(), static_cast<std::size_t>(groups));
    std::vector<int> taken(spares, 0);
    long long cost = 0;
    int count = 0;
    for (int g = 0; g < groups; ++g) {
      const std::vector<int>& list = GroupInsertStsv[1][g];
      EXPECT_LE(static_cast<int>(list.size()), ngs);
      EXPECT_TRUE(std::is_sorted(list.begin(), list.end()));
      for (int s : list) {
        const std::vector<int>& wants = t.S(1, s)->groupid;
        EXPECT_NE(std::find(wants.begin(), wants.end(), g), wants.end()) << "spare " << s << " group " << g;
        EXPECT_EQ(taken[s]++, 0) << "spare " << s << " handed out twice";
        cost += CalEdgeCostVek(1, s, g);
        ++count;
      }
    }
    EXPECT_EQ(count, handed);
    EXPECT_EQ(cost, best_cost);
  }
}

TEST(SpareInsertion, GroupOrderByYield) {
  TsvTables t(3, 1);
  temp_la = 2;
  GroupYield.assign(3, {});
  GroupYield[2] = {0.5, 0.9, 0.5, 0.7};
  std::vector<int> ids = {0, 1, 2, 3, 4};  // group 4 has no yield entry
  qsort(ids.data(), ids.size(), sizeof(int), cmp1);
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[1], 3);
  EXPECT_TRUE((ids[2] == 0 && ids[3] == 2) || (ids[2] == 2 && ids[3] == 0));
  EXPECT_EQ(ids[4], 4);
  for (int a = 0; a < 5; ++a)
    for (int b = 0; b < 5; ++b) EXPECT_EQ(cmp1(&a, &b), -cmp1(&b, &a)) << a << " " << b;
  const int zero = 0, two = 2;
  EXPECT_EQ(cmp1(&zero, &two), 0);
  temp_la = 7;  // no yields on that boundary: all equal
  EXPECT_EQ(cmp1(&zero, &two), 0);
}

}  // namespace
