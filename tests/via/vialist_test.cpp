// Via lists and sub-nets: the decomposition of multi-tier nets, the per-layer lists, the order
// of the multi-tier nets, the record lines, the wire length with placed vias and the rebuild.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "via/signalvia.h"
#include "via/vialist.h"
#include "via_fixture.h"

using fptest::ViaDesign;

namespace {

// Pins of a list, in list order.
std::vector<PIN*> Pins(const NET* n) {
  std::vector<PIN*> v;
  for (const PINLIST* p = n->p_pin_list; p != nullptr; p = p->p_nxt) v.push_back(p->p_pin);
  return v;
}

// A null head gives an empty vector. The order is the list's own, so the newest via of the layer
// comes first.
std::vector<SIGVIA*> LayerList(SIGVIA** layervia, int la) {
  std::vector<SIGVIA*> v;
  for (SIGVIA* p = layervia[la]; p != nullptr; p = p->p_nxt) v.push_back(p);
  return v;
}

// Three tiers: block 1 on tier 0, 2 on tier 1, 3 on tier 2.
struct ThreeTiers {
  // Pins are given as block, x, y in chip coordinates, and block 0 stands for a pad, which counts
  // as tier 0. The nets are created in the order the tests rely on: via ids and the per-layer
  // lists follow it, so moving an AddNet call changes the expected ids.
  ThreeTiers() : d(100, 100) {
    d.AddBlock(0, 0, 30, 30, 0);
    d.AddBlock(30, 0, 30, 30, 1);
    d.AddBlock(60, 0, 30, 30, 2);
    pad_to_top = d.AddNet({{0, 0, 50}, {3, 80, 20}});                       // tiers 0 and 2: two vias
    lower = d.AddNet({{1, 10, 10}, {2, 30, 40}});                            // tiers 0, 1: one via
    flat = d.AddNet({{2, 35, 5}, {2, 45, 25}});                              // tier 1 only
    all = d.AddNet({{1, 5, 5}, {2, 40, 10}, {3, 70, 15}, {0, 90, 90}, {2, 50, 12}});  // tiers 0..2
    empty = d.AddNet({});                                                    // no pins
  }
  ViaDesign d;
  NET *pad_to_top, *lower, *flat, *all, *empty;
};

class ViaListTest : public ::testing::Test {
 protected:
  // The directory has to be declared before the member that takes its path, since members are
  // built in declaration order and destroyed in reverse. The tests read the record files by bare
  // name, so each test needs a directory without earlier records.
  fptest::ScratchDir dir;
  fptest::InDir in{dir.path()};
};

TEST_F(ViaListTest, DecomposesMultiTierNets) {
  ThreeTiers f;
  // The nines are junk that the build has to overwrite. Slot 0 receives the total over the layers,
  // slots 1 and 2 the count of their own layer.
  int la_sv_num[3] = {9, 9, 9};
  NETLIST* multi = nullptr;
  SIGVIA** layervia = ConstructViaListForLayers(f.d.design->p_inet, 3, la_sv_num, multi);
  ASSERT_NE(layervia, nullptr);
  // A via of layer k joins tier k-1 to tier k, so no via belongs to layer 0 and its list stays
  // empty.
  EXPECT_EQ(layervia[0], nullptr);

  // Every net gets its box and hpwl; single-tier and pinless nets no vias.
  EXPECT_EQ(f.flat->sv_num, 0);
  EXPECT_EQ(f.flat->viaa, nullptr);
  EXPECT_EQ(f.flat->neta, nullptr);
  EXPECT_DOUBLE_EQ(f.flat->hpwl, 10 + 20);
  EXPECT_EQ(f.empty->sv_num, 0);
  EXPECT_EQ(f.empty->hpwl, 0.0);

  // The pad net spans tiers 0..2: two vias, three sub-nets, the middle one without pins.
  NET* n = f.pad_to_top;
  ASSERT_EQ(n->sv_num, 2);
  EXPECT_DOUBLE_EQ(n->min_x, 0);
  EXPECT_DOUBLE_EQ(n->max_x, 80);
  // The box covers x 0..80 and y 20..50, which gives 80 + 30 = 110 before any via is placed.
  EXPECT_DOUBLE_EQ(n->hpwl, 80 + 30);
  EXPECT_EQ(n->viaa[0]->layer, 1);
  EXPECT_EQ(n->viaa[1]->layer, 2);
  NET* mid = n->neta[1];
  EXPECT_EQ(mid->d, 0);
  EXPECT_EQ(mid->p_pin_list, nullptr);
  // With no pin to widen it, the box keeps its starting values, with the minimum above the
  // maximum. It is no real extent, and taking max - min from it would give a huge negative length.
  EXPECT_DOUBLE_EQ(mid->min_x, 2147483647.0);
  EXPECT_DOUBLE_EQ(mid->max_x, 0.0);
  EXPECT_EQ(n->neta[0]->d, 1);
  EXPECT_EQ(Pins(n->neta[0])[0]->id, f.d.pads[0]->id);
  EXPECT_EQ(n->neta[2]->d, 1);
  // Sub-net via arrays: bottom {its via}, middle {below, above}, top {its via}.
  EXPECT_EQ(n->neta[0]->sv_num, 1);
  EXPECT_EQ(n->neta[0]->viaa[0], n->viaa[0]);
  EXPECT_EQ(mid->sv_num, 2);
  EXPECT_EQ(mid->viaa[0], n->viaa[0]);
  EXPECT_EQ(mid->viaa[1], n->viaa[1]);
  EXPECT_EQ(n->neta[2]->sv_num, 1);
  EXPECT_EQ(n->neta[2]->viaa[0], n->viaa[1]);
  for (int i = 0; i < 2; i++) {
    SIGVIA* v = n->viaa[i];
    // Via i hangs between sub-nets i and i + 1: neta[0] is the whole net, neta[1] the part below
    // and neta[2] the part above. Its range starts as the whole net's box, and the null p_grid
    // marks it as not placed yet.
    EXPECT_EQ(v->neta[0], n);
    EXPECT_EQ(v->neta[1], n->neta[i]);
    EXPECT_EQ(v->neta[2], n->neta[i + 1]);
    EXPECT_DOUBLE_EQ(v->lx, n->min_x);
    EXPECT_DOUBLE_EQ(v->ly, n->min_y);
    EXPECT_DOUBLE_EQ(v->rx, n->max_x);
    EXPECT_DOUBLE_EQ(v->ry, n->max_y);
    EXPECT_EQ(v->p_grid, nullptr);
    EXPECT_EQ(v->pos_num, 0);
    EXPECT_EQ(v->valid, 0);
  }

  // A one-via net: the bottom and the top sub-net both hold the via.
  NET* l = f.lower;
  ASSERT_EQ(l->sv_num, 1);
  EXPECT_EQ(l->neta[0]->viaa[0], l->viaa[0]);
  EXPECT_EQ(l->neta[1]->viaa[0], l->viaa[0]);

  // The five-pin net: each pin on the sub-net of its tier, in reverse pin-list order.
  NET* a = f.all;
  ASSERT_EQ(a->sv_num, 2);
  std::vector<PIN*> pins = Pins(a);
  std::vector<PIN*> t1 = Pins(a->neta[1]);
  ASSERT_EQ(t1.size(), 2u);
  // Sub-net lists are filled at the front: pins 1 and 4 lie on tier 1, pin 1 goes in first, and
  // the list then reads 4, 1.
  EXPECT_EQ(t1[0], pins[4]);
  EXPECT_EQ(t1[1], pins[1]);
  EXPECT_EQ(a->neta[1]->d, 2);
  EXPECT_DOUBLE_EQ(a->neta[1]->min_x, 40);
  EXPECT_DOUBLE_EQ(a->neta[1]->max_y, 12);
  std::vector<PIN*> t0 = Pins(a->neta[0]);
  ASSERT_EQ(t0.size(), 2u);  // block 1's pin and the pad
  EXPECT_EQ(t0[0], pins[3]);
  EXPECT_EQ(t0[1], pins[0]);

  // Counts and per-layer lists: ids 0..count-1 in creation (net list) order, newest first.
  EXPECT_EQ(la_sv_num[0], 5);
  EXPECT_EQ(la_sv_num[1], 3);
  EXPECT_EQ(la_sv_num[2], 2);
  std::vector<SIGVIA*> l1 = LayerList(layervia, 1), l2 = LayerList(layervia, 2);
  ASSERT_EQ(l1.size(), 3u);
  ASSERT_EQ(l2.size(), 2u);
  EXPECT_EQ(l1[2], f.pad_to_top->viaa[0]);
  EXPECT_EQ(l1[1], f.lower->viaa[0]);
  EXPECT_EQ(l1[0], f.all->viaa[0]);
  for (size_t i = 0; i < l1.size(); i++) EXPECT_EQ(l1[i]->id, static_cast<int>(l1.size() - 1 - i));
  // Ids count up within a layer and new vias go to the front, so the head carries the highest id,
  // which is the count less one.
  EXPECT_EQ(layervia[2]->id, la_sv_num[2] - 1);
  EXPECT_EQ(l2[1], f.pad_to_top->viaa[1]);

  // The multi-tier nets ascending by hpwl.
  std::vector<NET*> order;
  for (NETLIST* p = multi; p != nullptr; p = p->p_nxt) order.push_back(p->p_net);
  ASSERT_EQ(order.size(), 3u);
  EXPECT_EQ(order[0], f.lower);     // 20 + 30
  EXPECT_EQ(order[1], f.pad_to_top);  // 80 + 30
  EXPECT_EQ(order[2], f.all);       // 85 + 85

  // The records.
  EXPECT_EQ(fptest::ReadFile("via_assignment.txt"), "\n[NETS][net_num:3;via_num:5;wire:330.00;]\n");
  EXPECT_EQ(fptest::ReadFile("vp_table1.txt"), "3; 5; ");

  // FreeSubNet clears the caller's head pointer. FreeViaList clears the head of each layer but
  // leaves the array itself, which the caller releases with free.
  FreeSubNet(multi);
  EXPECT_EQ(multi, nullptr);
  FreeViaList(layervia, 3);
  for (int t = 0; t < 3; t++) EXPECT_EQ(layervia[t], nullptr);
  free(layervia);
}

TEST_F(ViaListTest, RebuildAppendsASecondRecordAndReplacesTheArrays) {
  ThreeTiers f;
  int la_sv_num[3];
  NETLIST* multi = nullptr;
  SIGVIA** first = ConstructViaListForLayers(f.d.design->p_inet, 3, la_sv_num, multi);
  FreeSubNet(multi);
  FreeViaList(first, 3);
  free(first);
  SIGVIA** second = ConstructViaListForLayers(f.d.design->p_inet, 3, la_sv_num, multi);
  EXPECT_EQ(la_sv_num[0], 5);
  EXPECT_EQ(f.all->neta[2]->viaa[0], f.all->viaa[1]);
  // The three vias of layer 1 are numbered 0..2 again, so ids start afresh with each build instead
  // of running on to 5.
  EXPECT_EQ(second[1]->id, 2);
  const std::string rec = "\n[NETS][net_num:3;via_num:5;wire:330.00;]\n";
  // Both builds write the same line because the lengths come from the pins again. The file is
  // appended to, so a second run in one directory keeps the first record.
  EXPECT_EQ(fptest::ReadFile("via_assignment.txt"), rec + rec);
  EXPECT_EQ(fptest::ReadFile("vp_table1.txt"), "3; 5; 3; 5; ");
  FreeSubNet(multi);
  FreeViaList(second, 3);
  free(second);
}

TEST_F(ViaListTest, DesignWithoutMultiTierNets) {
  ViaDesign d(50, 50);
  d.AddBlock(0, 0, 10, 10, 1);
  d.AddNet({{1, 1, 1}, {1, 5, 5}});
  int la_sv_num[2];
  NETLIST* multi = reinterpret_cast<NETLIST*>(&d);  // overwritten
  SIGVIA** layervia = ConstructViaListForLayers(d.design->p_inet, 2, la_sv_num, multi);
  EXPECT_EQ(multi, nullptr);
  EXPECT_EQ(layervia[1], nullptr);
  EXPECT_EQ(la_sv_num[0], 0);
  EXPECT_EQ(la_sv_num[1], 0);
  // A record is written even when there is nothing to count, so each build leaves one entry in
  // both files.
  EXPECT_EQ(fptest::ReadFile("via_assignment.txt"), "\n[NETS][net_num:0;via_num:0;wire:0.00;]\n");
  EXPECT_EQ(fptest::ReadFile("vp_table1.txt"), "0; 0; ");
  free(layervia);
}

// The skipped record's file counts as lost: the run ends with status 1 naming it.
TEST_F(ViaListTest, UnwritableRecordFileIsNamedAndSkipped) {
  // The list of lost files outlives a single call, so it is cleared before the build and again at
  // the end, to keep this failure out of other tests.
  ResetRunFailures();
  fptest::MakeDir("via_assignment.txt");  // a directory cannot be opened for appending
  ViaDesign d(50, 50);
  int la_sv_num[2];
  NETLIST* multi = nullptr;
  testing::internal::CaptureStdout();
  SIGVIA** layervia = ConstructViaListForLayers(d.design->p_inet, 2, la_sv_num, multi);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Cannot open via_assignment.txt; record skipped\n");
  // The failure of one record does not stop the build: the second file still gets its counts, zero
  // here because the design has no nets.
  EXPECT_EQ(fptest::ReadFile("vp_table1.txt"), "0; 0; ");
  EXPECT_STREQ(LostOutputFiles(), "via_assignment.txt");
  ResetRunFailures();
  free(layervia);
}

TEST(SortNetByHPWL, AscendsAndKeepsEveryNode) {
  std::mt19937 rng(3);
  // Size 0 passes a null head, and 50 nets over ten possible lengths are sure to hold ties.
  for (int size : {0, 1, 2, 7, 50}) {
    std::vector<NET> nets(static_cast<size_t>(size));
    NETLIST* head = nullptr;
    // The nodes live in a vector sized up front, so their addresses stay valid while the list
    // links them.
    std::vector<NETLIST> nodes(static_cast<size_t>(size));
    for (int i = 0; i < size; i++) {
      nets[static_cast<size_t>(i)] = NET{};
      nets[static_cast<size_t>(i)].hpwl = static_cast<double>(rng() % 10);  // many ties
      nodes[static_cast<size_t>(i)] = NETLIST{&nets[static_cast<size_t>(i)], head};
      head = &nodes[static_cast<size_t>(i)];
    }
    NETLIST* sorted = SortNetByHPWL(head, size);
    // Collecting node addresses shows that ties do not drop a node: the set reaches the full size
    // if each one is still linked.
    std::set<NETLIST*> seen;
    double last = -1;
    for (NETLIST* p = sorted; p != nullptr; p = p->p_nxt) {
      EXPECT_GE(p->p_net->hpwl, last);
      last = p->p_net->hpwl;
      seen.insert(p);
    }
    EXPECT_EQ(seen.size(), static_cast<size_t>(size));
  }
  NET big{}, small{};
  big.hpwl = 5;
  small.hpwl = 1;
  NETLIST a{&big, nullptr}, b{&small, nullptr};
  NETLIST* pa = &a;
  NETLIST* pb = &b;
  // The arguments are pointers to list pointers, as qsort passes them. The larger length comes
  // first, 5 against 1 giving a negative result, which is the reverse of the ascending list that
  // SortNetByHPWL returns. Changing the sign here would affect that sort if it relies on this
  // order.
  EXPECT_LT(NetHPWLCompare(&pa, &pb), 0);
  EXPECT_GT(NetHPWLCompare(&pb, &pa), 0);
  EXPECT_EQ(NetHPWLCompare(&pa, &pa), 0);
}

// Half-perimeter of a set of points.
double HalfPerimeter(const std::vector<std::pair<double, double>>& pts) {
  // The bounds start inverted so that the first point sets all four. Without points they would
  // stay inverted, hence the explicit 0 at the end; a single point also gives 0.
  double x0 = 1e18, y0 = 1e18, x1 = -1e18, y1 = -1e18;
  for (auto& p : pts) {
    x0 = std::min(x0, p.first);
    y0 = std::min(y0, p.second);
    x1 = std::max(x1, p.first);
    y1 = std::max(y1, p.second);
  }
  return pts.empty() ? 0.0 : (x1 - x0) + (y1 - y0);
}

TEST_F(ViaListTest, NetLengthWithPlacedVias) {
  ThreeTiers f;
  int la_sv_num[3];
  NETLIST* multi = nullptr;
  SIGVIA** layervia = ConstructViaListForLayers(f.d.design->p_inet, 3, la_sv_num, multi);
  SIGGRID c1{}, c2{}, c3{};
  c1.x = 20, c1.y = 20, c1.dx = 10, c1.dy = 10;  // centre (25, 25)
  c2.x = 60, c2.y = 60, c2.dx = 10, c2.dy = 20;  // centre (65, 70)
  c3.x = 0, c3.y = 80, c3.dx = 4, c3.dy = 4;     // centre (2, 82)
  f.pad_to_top->viaa[0]->p_grid = &c1;
  f.pad_to_top->viaa[1]->p_grid = &c2;
  f.lower->viaa[0]->p_grid = &c3;
  f.all->viaa[0]->p_grid = &c1;
  f.all->viaa[1]->p_grid = &c3;
  // Exact positions for the TSV form.
  for (SIGVIA* v : {f.pad_to_top->viaa[0], f.pad_to_top->viaa[1], f.lower->viaa[0], f.all->viaa[0], f.all->viaa[1]}) {
    // The offsets differ from the cell centres, (21, 22) against (25, 25) for c1, so the results
    // show which of the two positions a length function reads.
    v->x = v->p_grid->x + 1;
    v->y = v->p_grid->y + 2;
  }
  auto centre = [](const SIGGRID& c) { return std::make_pair(c.x + c.dx / 2, c.y + c.dy / 2); };
  // Each sub-net is measured alone with the vias at its ends, so a via counts in both neighbours:
  // 50 + 85 + 65 = 200 here.
  double want_top = HalfPerimeter({{0, 50}, centre(c1)}) + HalfPerimeter({centre(c1), centre(c2)}) +
                    HalfPerimeter({{80, 20}, centre(c2)});
  double want_lower = HalfPerimeter({{10, 10}, centre(c3)}) + HalfPerimeter({{30, 40}, centre(c3)});
  double want_all = HalfPerimeter({{5, 5}, {90, 90}, centre(c1)}) +
                    HalfPerimeter({{40, 10}, {50, 12}, centre(c1), centre(c3)}) + HalfPerimeter({{70, 15}, centre(c3)});
  lm_upper_bound = 123;
  double w = CalNetLength(f.d.design->p_inet, true);
  EXPECT_NEAR(f.pad_to_top->hpwl, want_top, 1e-9);
  EXPECT_NEAR(f.lower->hpwl, want_lower, 1e-9);
  EXPECT_NEAR(f.all->hpwl, want_all, 1e-9);
  // The total is 200 + 150 + 425 = 775. The single-tier net's 30 is not part of it.
  EXPECT_NEAR(w, want_top + want_lower + want_all, 1e-9);
  // The bound is overwritten, not lowered to a minimum: it rises from 123 to 775 here and later
  // from 7 to the one-box total.
  EXPECT_NEAR(lm_upper_bound, w, 1e-9);
  for (NET* n : {f.pad_to_top, f.lower, f.all}) EXPECT_DOUBLE_EQ(n->hpwl_ub, n->hpwl);
  EXPECT_DOUBLE_EQ(f.flat->hpwl, 30);  // single-tier nets keep their box length

  // Without ub_change the bound stays.
  lm_upper_bound = 7;
  EXPECT_NEAR(CalNetLength(f.d.design->p_inet, false), w, 1e-9);
  EXPECT_EQ(lm_upper_bound, 7);

  // The exact TSV positions.
  auto at = [](const SIGGRID& c) { return std::make_pair(c.x + 1, c.y + 2); };
  double want_vek = HalfPerimeter({{0, 50}, at(c1)}) + HalfPerimeter({at(c1), at(c2)}) + HalfPerimeter({{80, 20}, at(c2)}) +
                    HalfPerimeter({{10, 10}, at(c3)}) + HalfPerimeter({{30, 40}, at(c3)}) +
                    HalfPerimeter({{5, 5}, {90, 90}, at(c1)}) + HalfPerimeter({{40, 10}, {50, 12}, at(c1), at(c3)}) +
                    HalfPerimeter({{70, 15}, at(c3)});
  EXPECT_NEAR(CalNetLengthVek(f.d.design->p_inet), want_vek, 1e-9);

  // One box per net.
  double want2 = HalfPerimeter({{0, 50}, {80, 20}, centre(c1), centre(c2)}) +
                 HalfPerimeter({{10, 10}, {30, 40}, centre(c3)}) +
                 HalfPerimeter({{5, 5}, {40, 10}, {70, 15}, {90, 90}, {50, 12}, centre(c1), centre(c3)});
  EXPECT_NEAR(CalNetLength2(f.d.design->p_inet, true), want2, 1e-9);
  EXPECT_NEAR(lm_upper_bound, want2, 1e-9);

  // Unplaced vias: reported and left out; the pinless middle sub-net then adds nothing.
  f.pad_to_top->viaa[0]->p_grid = nullptr;
  f.pad_to_top->viaa[1]->p_grid = nullptr;
  testing::internal::CaptureStdout();
  CalNetLength(f.d.design->p_inet, false);
  // Two unplaced vias give four lines because each is met from both of its sub-nets: one in the
  // bottom, two in the middle, one in the top.
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Some via has no position!\nSome via has no position!\nSome via has no position!\nSome via has no position!\n");
  EXPECT_DOUBLE_EQ(f.pad_to_top->hpwl, 0.0);
  testing::internal::CaptureStdout();
  // This form skips unplaced vias without a message. The vias still hold their earlier x and y,
  // but the null p_grid is what counts.
  CalNetLengthVek(f.d.design->p_inet);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_DOUBLE_EQ(f.pad_to_top->hpwl, 0.0);

  FreeSubNet(multi);
  FreeViaList(layervia, 3);
  free(layervia);
}

TEST(FreeVek, EmptiesTheTables) {
  ResetViaState();
  f_TSV.assign(2, {});
  f_TSV_num.assign(2, 0);
  s_TSV.assign(2, {});
  // The object goes into the table as a raw heap pointer, and the test does not delete it itself.
  s_TSV[1].push_back(new SIGSTSV());
  s_TSV_num.assign(2, 1);
  cluster_center_num.assign(2, 0);
  faultFtsv.assign(2, {});
  FreeVek();
  // The outer tables have to lose their rows as well: f_TSV held two empty rows, so clearing just
  // the contents of the rows would fail here.
  EXPECT_TRUE(f_TSV.empty());
  EXPECT_TRUE(s_TSV.empty());
  EXPECT_TRUE(f_TSV_num.empty());
  EXPECT_TRUE(s_TSV_num.empty());
  EXPECT_TRUE(cluster_center_num.empty());
  EXPECT_TRUE(faultFtsv.empty());
}

}  // namespace
