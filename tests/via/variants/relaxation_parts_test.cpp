// The parts the relaxations share or offer beside their main loop: the cell list, removing
// mapped nets, the grid dumps byte for byte, the partial mapping (its undo stops where the walk
// stopped), the cheapest chain over candidate lists against exhaustive search, the priority
// mapping's order, the nearest-room move, and the combined driver.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <vector>

#include "via/variants/lagrangian.h"
#include "via/variants/multirelax.h"
#include "via/variants/netgraph.h"
#include "via/variants/woleda.h"
#include "variant_fixture.h"

using GridWorld = fptest::VariantWorld;

namespace {

class RelaxationPartsTest : public fptest::VariantTest {};

const std::string Golden(const char* name) {
  return fptest::ReadFile(std::string(FP_SOURCE_DIR) + "/tests/via/variants/golden/" + name);
}

TEST_F(RelaxationPartsTest, CellListHoldsTheCapacityCellsLastFirst) {
  GridWorld w(2, 2, {2, 0, -1, 3}, 3);
  w.Build();
  w.Cell(0, 0, 1)->via_num = 5;
  w.Cell(0, 1, 2)->p_nxt = w.Cell(0, 0, 2);  // a stale link on a cell without capacity
  SIGGRID* head = nullptr;
  int total_cap = -7;
  BuildGridList(w.grid, head, total_cap, 2, 2, 3);
  std::vector<SIGGRID*> got;
  for (SIGGRID* c = head; c != nullptr; c = c->p_nxt) got.push_back(c);
  const std::vector<SIGGRID*> want = {w.Cell(1, 1, 2), w.Cell(0, 0, 2), w.Cell(1, 1, 1), w.Cell(0, 0, 1)};
  EXPECT_EQ(got, want);
  EXPECT_EQ(total_cap, 10);
  EXPECT_EQ(w.Cell(0, 0, 1)->via_num, 0);
  EXPECT_EQ(w.Cell(0, 1, 2)->p_nxt, nullptr);
}

TEST(RemoveFullViaedNets, KeepsTheUnmappedInOrder) {
  NET nets[4] = {};
  auto make = [&] {
    NETLIST* head = nullptr;
    for (int i = 3; i >= 0; i--) {
      NETLIST* p = static_cast<NETLIST*>(calloc(1, sizeof(NETLIST)));
      p->p_net = &nets[i];
      p->p_nxt = head;
      head = p;
    }
    return head;
  };
  NETLIST* list = make();
  const int all[] = {1, 1, 1, 1};
  int failed = -1;
  RemoveFullViaedNets(list, failed, all);
  EXPECT_EQ(list, nullptr);
  EXPECT_EQ(failed, 0);
  list = make();
  const int some[] = {0, 1, 0, 1};
  RemoveFullViaedNets(list, failed, some);
  EXPECT_EQ(failed, 2);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->p_net, &nets[0]);
  ASSERT_NE(list->p_nxt, nullptr);
  EXPECT_EQ(list->p_nxt->p_net, &nets[2]);
  EXPECT_EQ(list->p_nxt->p_nxt, nullptr);
  free(list->p_nxt);
  free(list);
}

// A 2 x 1 grid of capacities 2 and 1: the left cell is relaxed and over its capacity.
TEST_F(RelaxationPartsTest, GridDumps) {
  GridWorld w(2, 1, {2, 1});
  w.Build();
  SIGGRID* head = nullptr;
  int total_cap = 0;
  BuildGridList(w.grid, head, total_cap, 2, 1, 2);
  SIGGRID* a = w.Cell(0, 0);
  a->via_num = 3;
  a->cvia_num = 3;
  a->lm = 1.5;
  a->expected_via = 0.75;
  w.Cell(1, 0)->expected_via = 0.25;
  OutputGridInfo(head);
  OutputGridInfo(head);
  EXPECT_EQ(fptest::ReadFile("grid.inf"), Golden("grid.inf"));
  w.dim.level = 0;
  OutputGridInfo(w.grid, &w.dim);
  EXPECT_EQ(fptest::ReadFile("grid_lv_0.inf"), Golden("grid_lv_0.inf"));
}

TEST_F(RelaxationPartsTest, DumpOfAnEmptyList) {
  OutputGridInfo(static_cast<SIGGRID*>(nullptr));
  EXPECT_EQ(fptest::ReadFile("grid.inf"),
            "0-th output!\nTotal number of grids with non-zero capacity:0; via number:0; Available Capacity:0; "
            "||Ax-b||=0 (norm^2=0); of:0; mu_ax_b:0.00000.\n\n");
}

// Shortest paths of the graphs of ConstructGraphNetwork, for the mappings.
struct Paths {
  GRAPH<leda_pnode, leda_pedge>** NG = nullptr;
  node *s = nullptr, *t = nullptr;
  leda_elist**** lists = nullptr;
  int n = 0, tiers, gx, gy;
  std::vector<edge_array<double>*> ecost;
  std::vector<node_array<double>*> dist;
  std::vector<node_array<edge>*> pred;
  Paths(GridWorld& w) : tiers(w.tiers), gx(w.gx), gy(w.gy) {
    for (NETLIST* p = w.multi; p != nullptr; p = p->p_nxt) n++;
    fptest::Captured([&] { ConstructGraphNetwork(NG, s, t, lists, w.multi, n, w.tiers, w.grid, &w.dim); });
    for (int i = 0; i < n; i++) {
      ecost.push_back(new edge_array<double>(*NG[i]));
      dist.push_back(new node_array<double>(*NG[i]));
      pred.push_back(new node_array<edge>(*NG[i], nil));
      edge e;
      forall_edges(e, *NG[i])(*ecost[i])[e] = NG[i]->inf(e).cost;
      DIJKSTRA(*NG[i], s[i], *ecost[i], *dist[i], *pred[i]);
    }
  }
  ~Paths() {
    for (int i = 0; i < n; i++) {
      delete ecost[i];
      delete dist[i];
      delete pred[i];
    }
    FreeGraphNetwork(NG, s, t, lists, n, tiers, gx, gy);
  }
};

// The edge-cost helpers and the multiplier update through the cells' edge lists: the relaxed
// cell's new multiplier goes onto every edge that enters its node, of every net; a change of at
// most 1e-6 rewrites nothing.
TEST_F(RelaxationPartsTest, MultiplierUpdateThroughTheEdgeLists) {
  GridWorld w(1, 1, {1});
  w.Net(1, 1, 9, 9);
  w.Net(2, 2, 8, 8);
  w.Build();
  Paths p(w);
  SIGGRID* head = nullptr;
  int total_cap = 0;
  BuildGridList(w.grid, head, total_cap, 1, 1, 2);
  SIGGRID* c = w.Cell(0, 0);
  ASSERT_EQ(c->cvia_num, 2);  // relaxed: two vias want the one slot
  c->via_num = 2;
  UpdateEdgeCost(p.NG, head, 3.0, p.lists, p.ecost.data(), nullptr, nullptr);
  EXPECT_DOUBLE_EQ(c->lm, 3.0);
  EXPECT_EQ(c->via_num, 0);
  int entering = 0;
  for (int ct = 0; ct < 2; ct++) {
    edge e;
    forall_edges(e, *p.NG[ct]) {
      const bool into_cell = p.NG[ct]->inf(target(e)).utype == RGRIDND;
      EXPECT_DOUBLE_EQ(GetEdgeCost(ct, p.ecost.data(), e), GetEdgeCost1(p.NG[ct], e) + (into_cell ? 3.0 : 0.0));
      entering += into_cell;
    }
  }
  int listed = 0;
  for (leda_elist* q = p.lists[1][0][0]; q != nullptr; q = q->p_nxt) listed++;
  EXPECT_EQ(listed, entering);
  edge first = p.lists[1][0][0]->e;
  const int nt = p.lists[1][0][0]->nt;
  SetEdgeCost(p.ecost.data(), nt, first, 100.0);
  UpdateCostOnly(c, p.lists[1][0][0], 3.0 + 1e-7, p.NG, p.ecost.data(), nullptr);
  EXPECT_DOUBLE_EQ(GetEdgeCost(nt, p.ecost.data(), first), 100.0);
  EXPECT_DOUBLE_EQ(c->lm, 3.0);
  UpdateCostOnly(c, p.lists[1][0][0], 5.0, p.NG, p.ecost.data(), nullptr);
  EXPECT_DOUBLE_EQ(GetEdgeCost(nt, p.ecost.data(), first), GetEdgeCost1(p.NG[nt], first) + 5.0);
  EXPECT_DOUBLE_EQ(c->lm, 5.0);
}

// Two nets whose only cell holds one via: the first (shorter) net keeps its slot and leaves
// the list with its graph; the second is refused, and the cell keeps the slot it was charged
// (via_cap one below zero).
TEST_F(RelaxationPartsTest, PartialMappingKeepsMappedNetsAndRefusedSlotsCharged) {
  GridWorld w(1, 1, {1});
  NET* big = w.Net(1, 1, 9, 9);
  NET* small = w.Net(2, 2, 8, 8);
  w.Build();
  Paths p(w);
  std::vector<int> valid(2, -1);
  int inserted = -1, failed = -1;
  double cost = -1, wire = -1;
  std::string out = fptest::Captured([&] {
    MappingViaToGridPartly(w.multi, valid.data(), 2, p.s, p.t, p.NG, p.ecost.data(), p.dist.data(), p.pred.data(),
                           inserted, failed, cost, wire);
  });
  EXPECT_EQ(out, "1 nets have not been viaed!\n");
  EXPECT_EQ(valid, (std::vector<int>{1, 0}));
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(failed, 1);
  EXPECT_DOUBLE_EQ(cost, 12.0);
  EXPECT_DOUBLE_EQ(wire, 12.0);
  EXPECT_EQ(p.NG[0], nullptr);
  EXPECT_NE(p.NG[1], nullptr);
  EXPECT_EQ(small->viaa[0]->p_grid, w.Cell(0, 0));
  EXPECT_EQ(small->viaa[0]->valid, 1);
  EXPECT_EQ(big->viaa[0]->p_grid, nullptr);
  EXPECT_EQ(big->hpwl, 0.0);
  EXPECT_EQ(w.Cell(0, 0)->via_cap, -1);
  EXPECT_EQ(w.Cell(0, 0)->via_num, 1);
  ASSERT_NE(w.multi, nullptr);
  EXPECT_EQ(w.multi->p_net, big);
  EXPECT_EQ(w.multi->p_nxt, nullptr);
}

// A three-tier net whose path tree breaks between its two vias: the walk places the upper via,
// stops at the break, and the undo of the failing net goes exactly as far.
TEST_F(RelaxationPartsTest, PartialMappingUndoStopsWhereTheWalkStopped) {
  GridWorld w(1, 1, {2}, 3);
  NET* n = w.d.AddNet({{0, 1, 1}, {3, 9, 9}});
  w.Build();
  Paths p(w);
  node_array<edge>& pred = *p.pred[0];
  node upper = source(pred[p.t[0]]);
  node lower = source(pred[upper]);
  pred[lower] = nil;  // the lower via's cell lost its way back to the source
  std::vector<int> valid(1, -1);
  int inserted = -1, failed = -1;
  double cost = -1, wire = -1;
  std::string out = fptest::Captured([&] {
    MappingViaToGridPartly(w.multi, valid.data(), 1, p.s, p.t, p.NG, p.ecost.data(), p.dist.data(), p.pred.data(),
                           inserted, failed, cost, wire);
  });
  EXPECT_EQ(out, "1 nets have not been viaed!\n");
  EXPECT_EQ(valid[0], 0);
  EXPECT_EQ(inserted, 0);
  EXPECT_NEAR(cost, 0.0, 1e-12);
  EXPECT_NEAR(wire, 0.0, 1e-12);
  for (int t = 1; t <= 2; t++) {
    EXPECT_EQ(w.Cell(0, 0, t)->via_cap, 2);
    EXPECT_EQ(w.Cell(0, 0, t)->via_num, 0);
  }
  EXPECT_EQ(n->viaa[0]->p_grid, nullptr);
  EXPECT_EQ(n->viaa[1]->p_grid, nullptr);
  EXPECT_EQ(n->viaa[1]->valid, 0);
  ASSERT_NE(w.multi, nullptr);
  EXPECT_EQ(w.multi->p_net, n);
}

// The cheapest chain over candidate lists: with random cell multipliers it is the exhaustive
// minimum of wire length plus the multipliers of the chosen cells.
TEST_F(RelaxationPartsTest, ChainIsTheExhaustiveMinimum) {
  std::mt19937 rng(31);
  int checked = 0;
  for (int trial = 0; trial < 40; trial++) {
    const int g = 2 + trial % 2;
    std::vector<int> caps(static_cast<size_t>(g * g));
    for (int& c : caps) c = static_cast<int>(rng() % 3);
    GridWorld w(g, g, caps, 4);
    const double W = 10.0 * g;
    NET* net = w.d.AddNet({{0, (rng() % 1000) / 1000.0 * W, (rng() % 1000) / 1000.0 * W},
                           {4, (rng() % 1000) / 1000.0 * W, (rng() % 1000) / 1000.0 * W},
                           {2 + static_cast<int>(rng() % 2), (rng() % 1000) / 1000.0 * W, (rng() % 1000) / 1000.0 * W}});
    w.Build();
    for (int t = 1; t < 4; t++)
      for (int x = 0; x < g; x++)
        for (int y = 0; y < g; y++) w.Cell(x, y, t)->lm = trial % 2 ? (rng() % 500) / 100.0 : 0.0;
    fptest::Captured([&] { ConstructCandidateGridListForVias(w.multi, w.grid, &w.dim); });
    std::vector<std::vector<const SIGGRID*>> domains;
    for (int i = 0; i < net->sv_num; i++) {
      domains.emplace_back();
      int count = 0;
      for (CPLIST* c = net->viaa[i]->p_cpl; c != nullptr; c = c->p_nxt, count++) domains.back().push_back(c->p_grid);
      EXPECT_EQ(count, net->viaa[i]->pos_num);
    }
    CPLIST* t = FindPositionForViasOnNet(net);
    bool complete = true;
    for (auto& d : domains) complete = complete && !d.empty();
    if (!complete) {
      EXPECT_EQ(t, nullptr);
    } else {
      // Exhaustive minimum of wire plus multipliers.
      double best = 1e300;
      std::vector<const SIGGRID*> pick(domains.size());
      std::function<void(size_t)> rec = [&](size_t i) {
        if (i == domains.size()) {
          double lm = 0;
          for (const SIGGRID* c : pick) lm += c->lm;
          best = std::min(best, fptest::NetWireLength(net, pick) + lm);
          return;
        }
        for (const SIGGRID* c : domains[i]) {
          pick[i] = c;
          rec(i + 1);
        }
      };
      rec(0);
      ASSERT_NE(t, nullptr);
      EXPECT_NEAR(t->spcost, best, 1e-9);
      std::vector<const SIGGRID*> chain(domains.size());
      double lm = 0;
      int i = net->sv_num - 1;
      for (CPLIST* c = t; c != nullptr; c = c->p_pre, i--) {
        ASSERT_GE(i, 0);
        chain[static_cast<size_t>(i)] = c->p_grid;
        lm += c->p_grid->lm;
      }
      EXPECT_EQ(i, -1);
      EXPECT_NEAR(fptest::NetWireLength(net, chain) + lm, t->spcost, 1e-9);
      checked++;
    }
    DeleteCandidateGridListForNets(w.multi);
    for (int k = 0; k < net->sv_num; k++) EXPECT_EQ(net->viaa[k]->p_cpl, nullptr);
  }
  EXPECT_GT(checked, 25);
}

// Equal costs: the first candidate in list order wins, the one created last (highest column,
// then highest row).
TEST_F(RelaxationPartsTest, ChainTiesGoToTheLastCreatedCandidate) {
  GridWorld w(2, 2, {1, 1, 1, 1});
  NET* n = w.Net(0.5, 0.5, 19.5, 19.5);  // every cell centre lies in the pin box: all cost 38
  w.Build();
  fptest::Captured([&] { ConstructCandidateGridListForVias(w.multi, w.grid, &w.dim); });
  CPLIST* t = FindPositionForViasOnNet(n);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->p_grid, w.Cell(1, 1));
  EXPECT_DOUBLE_EQ(t->spcost, 38.0);
  EXPECT_EQ(t->id, 3);
  DeleteCandidateGridListForNets(w.multi);
}

// The priority mapping sorts by chain length and leaves the failing nets in that order.
TEST_F(RelaxationPartsTest, PriorityMappingLeavesTheFailedNetsAscending) {
  GridWorld w(1, 1, {1});
  std::vector<NET*> nets = {w.Net(1, 1, 9, 9), w.Net(3, 3, 7, 7), w.Net(2, 2, 8, 8)};  // 16, 8, 12
  w.Build();
  fptest::Captured([&] { ConstructCandidateGridListForVias(w.multi, w.grid, &w.dim); });
  for (NET* n : nets) n->viaa[0]->p_fcp = FindPositionForViasOnNet(n);
  int inserted = -1, failed = -1;
  double wire = -1;
  AssignViaToGridWithPriority(w.multi, nullptr, inserted, failed, wire);
  EXPECT_EQ(inserted, 1);
  EXPECT_EQ(failed, 2);
  EXPECT_DOUBLE_EQ(wire, 8.0);
  ASSERT_NE(w.multi, nullptr);
  EXPECT_EQ(w.multi->p_net, nets[2]);
  ASSERT_NE(w.multi->p_nxt, nullptr);
  EXPECT_EQ(w.multi->p_nxt->p_net, nets[0]);
  EXPECT_EQ(w.multi->p_nxt->p_nxt, nullptr);
  EXPECT_EQ(nets[1]->viaa[0]->valid, 1);
  EXPECT_EQ(w.Cell(0, 0)->via_cap, 0);
  for (NET* n : nets) {
    NETLIST item{n, nullptr};
    DeleteCandidateGridListForNetVias(&item);
  }
}

// The move to the nearest cell with room, on a 5 x 5 grid around the centre cell.
TEST_F(RelaxationPartsTest, NearestRoomRingByRing) {
  struct Case {
    const char* name;
    std::vector<std::pair<int, int>> room;  // cells with capacity
    int want_x, want_y;                     // -1: no room anywhere
  };
  const Case cases[] = {
      {"cheaper of two in the first ring", {{1, 1}, {3, 2}, {0, 0}}, 3, 2},
      {"second ring when the first is full", {{4, 4}, {0, 2}}, 4, 4},
      {"own cell is not scanned", {{2, 2}, {4, 0}}, 4, 0},
      {"no room anywhere", {}, -1, -1},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    std::vector<int> caps(25, 0);
    for (auto& r : k.room) caps[static_cast<size_t>(r.first * 5 + r.second)] = 1;
    GridWorld w(5, 5, caps);
    NET* n = w.Net(36, 24, 49, 26);  // the wire grows to the left: among equal rings the right wins
    w.Build();
    SIGVIA* v = n->viaa[0];
    v->p_grid = w.Cell(2, 2);
    v->valid = 0;
    const auto before = fptest::CellState(w);
    const double c = AdjustViaPosition(v, 0, w.grid, &w.dim);
    EXPECT_EQ(fptest::CellState(w), before);
    EXPECT_EQ(v->valid, 0);
    if (k.want_x < 0) {
      EXPECT_EQ(c, -1);
      EXPECT_EQ(v->p_grid, w.Cell(2, 2));
      continue;
    }
    EXPECT_EQ(v->p_grid, w.Cell(k.want_x, k.want_y));
    EXPECT_NEAR(c, fptest::NetWireLength(n, {v->p_grid}), 1e-9);
  }
  SIGVIA none{};
  EXPECT_EQ(AdjustViaPosition(&none, 0, nullptr, nullptr), -1);
}

// The combined driver: the relaxation maps the shorter net into the only cell of its box, the
// longer one fails there and the net-by-net step routes it one cell further, on what is left.
TEST_F(RelaxationPartsTest, CombinedDriverRoutesTheFailedNetsOnWhatIsLeft) {
  GridWorld w(2, 1, {1, 1});
  NET* big = w.Net(1, 1, 9, 9);
  NET* small = w.Net(2, 2, 8, 8);
  w.Build();
  lm_upper_bound = 38.0;
  std::string out =
      fptest::Captured([&] { EXPECT_EQ(MultiLayerSignalViaAssignmentByMultiRelaxation(w.multi, 2, w.grid, &w.dim), 0); });
  SCOPED_TRACE(out);
  EXPECT_NE(out.find("Beginning Signal Via Assignment Net by Net..."), std::string::npos);
  EXPECT_EQ(small->viaa[0]->p_grid, w.Cell(0, 0));
  EXPECT_EQ(big->viaa[0]->p_grid, w.Cell(1, 0));
  EXPECT_EQ(big->viaa[0]->valid, 1);
  EXPECT_DOUBLE_EQ(big->hpwl, 18.0 + 10.0);
  EXPECT_EQ(w.Cell(0, 0)->via_cap, 0);  // the relaxation's mapping keeps its slot
  EXPECT_EQ(w.Cell(1, 0)->via_cap, 1);  // the net-by-net step gives its slot back
  ASSERT_NE(w.multi, nullptr);
  EXPECT_EQ(w.multi->p_net, big);
}

}  // namespace
