// The three Lagrangian relaxations (acyclic paths with "lm.txt", Dijkstra paths, candidate lists
// without the graph layer): byte-exact reports on a one-cell fixture whose passes are computed
// by hand, every Lagrangian value against the exhaustive optimum of tiny instances (it is a
// lower bound), the placement invariants, and nets without a complete path.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <random>
#include <regex>
#include <set>
#include <vector>

#include "via/variants/lagrangian.h"
#include "via/variants/multirelax.h"
#include "via/variants/woleda.h"
#include "variant_fixture.h"

using GridWorld = fptest::VariantWorld;

namespace {

class RelaxationTest : public fptest::VariantTest {};

TEST(UpdateRules, MultiplierNeverNegativeAndStepZeroWithoutSubgradient) {
  struct Case {
    double prelm, theta;
    int via_num, via_cap;
    double want;
  } lm_cases[] = {{0, 1, 3, 1, 2}, {2, 0.5, 0, 4, 0}, {2, 0.5, 1, 2, 1.5}, {0, 10, 0, 1, 0}, {1, 0, 5, 1, 1}};
  for (const Case& c : lm_cases) EXPECT_DOUBLE_EQ(UpdateLM(c.prelm, c.theta, c.via_num, c.via_cap), c.want);
  EXPECT_DOUBLE_EQ(UpdateTheta(38, 0.5, 28, 4), 1.25);
  EXPECT_DOUBLE_EQ(UpdateTheta(38, 1, 40, 1), -2);
  EXPECT_EQ(UpdateTheta(38, 1, 28, 0), 0.0);
  EXPECT_EQ(UpdateTheta(38, 1, 28, -1), 0.0);
}

// Two two-tier nets on a 1 x 1 grid whose only cell holds one via: the cell is a relaxed
// constraint (two vias want it), each net's only path runs through it. Wire lengths 16 and 12.
struct OneCell {
  GridWorld w{1, 1, {1}};
  NET *big, *small;
  OneCell() {
    big = w.Net(1, 1, 9, 9);
    small = w.Net(2, 2, 8, 8);
    w.Build();
    remove("via_assignment.txt");  // the via lists' own records
    remove("vp_table1.txt");
    remove("via_rt.txt");
    lm_upper_bound = 38.0;
  }
};

// Pass 2: theta = 1 * (38 - 28) / 1 = 10, the multiplier 10, L = 26 + 22 - 10 = 38. Pass 3: the
// step factor halves, theta = 0.5 * (38 - 38) = 0, nothing changes, the loop ends. The mapping
// gives the cell to the shorter net; the other finds it full, and no cell is left to move it to.
TEST_F(RelaxationTest, AcyclicRelaxationReportsOnOneCell) {
  OneCell f;
  std::string out = fptest::Captured([&] {
    EXPECT_EQ(MultiLayerSignalViaAssignment(f.w.multi, f.w.layervia, f.w.la_sv_num.data(), 2, f.w.grid, &f.w.dim), 0);
  });
  EXPECT_EQ(fptest::MaskTimes(out),
            "Beginning construct the graph network ...\n"
            "Total number nodes and edges: 6, 2\n"
            "\n\nBeginning Lagrangian sub-prolem solution\n"
            "\nOverflow before relaxation:1 (cost:28.00, wire:28.00)\n"
            "Relaxed Constraints:1, The variables involved:2\n\n"
            "Total number of nodes and edges: 6, 4\n"
            "[UPPERBOUND][38.00];\n"
            "Iteration 2: theta: 10.000, Total cost:38.000 (wire:28.00), overflow:1\n"
            "Iteration 3: theta: 0.000, Total cost:38.000 (wire:28.00), overflow:1\n"
            "Overflow after relaxation:1\n"
            "Solution Time:T\n"
            "After mapping:\n"
            "The number of nets failed to be viaed: 1 (50.00%, total: 2);\nInserted Vias:1; cost:22.00; wire:12.00\n"
            "Warning:No enough via resources!\n"
            "After Removing the overflow:\n"
            "The number of nets failed to be viaed: 1 (50.00%, total: 2);\t\t\t\t\t\t\t\t\nInserted Vias:1 (total "
            "vias:2, total cap:1); wire:12.00\n");
  const std::string golden = std::string(FP_SOURCE_DIR) + "/tests/via/variants/golden/";
  EXPECT_EQ(fptest::ReadFile("lm.txt"), fptest::ReadFile(golden + "lm.txt"));
  EXPECT_EQ(fptest::MaskTimes(fptest::ReadFile("via_assignment.txt")),
            "[UPPERBOUND][38.00];[LOWERBOUND][ofblr:1;cost:28.00;wire3:28.00;cntsnum:1;varnum:2; nodes:6;edges:4;]\n"
            "[LAGRAGIAN][ofalr:1;lrtime:T;viaednet:1;viain:1;cost:22.00;wire12.00;]\n"
            "[ADJUST][netfarof:1;viain:1;cap2:1;wire:12.00;]\n");
  SIGGRID* c = f.w.Cell(0, 0);
  EXPECT_EQ(f.small->viaa[0]->p_grid, c);
  EXPECT_EQ(f.small->viaa[0]->valid, 1);
  EXPECT_EQ(f.big->viaa[0]->p_grid, c);  // mapped to the full cell
  EXPECT_EQ(f.big->viaa[0]->valid, 0);
  EXPECT_DOUBLE_EQ(c->lm, 10.0);
  EXPECT_EQ(c->via_cap, -1);  // one slot per via mapped into it, the refused one included
  EXPECT_EQ(c->via_num, 1);
  EXPECT_DOUBLE_EQ(f.small->hpwl, 12.0);
  EXPECT_DOUBLE_EQ(f.big->hpwl, 0.0);
}

// The mapping refuses one of two vias in the left cell, which holds one; the move puts it into
// the right cell, which has room: its cell, that cell's via_cap, the net's wire and the [ADJUST]
// record follow the move (a moved via is neither marked valid nor counted in via_num).
TEST_F(RelaxationTest, AcyclicRelaxationMovesARefusedViaToACellWithRoom) {
  GridWorld w(2, 1, {1, 1});
  NET* a = w.Net(1, 1, 9, 9);
  NET* b = w.Net(2, 2, 8, 8);
  w.Build();
  remove("via_assignment.txt");
  lm_upper_bound = 0.0;  // below every L: the first step is negative and the passes stop at once
  std::string out = fptest::Captured([&] {
    EXPECT_EQ(MultiLayerSignalViaAssignment(w.multi, w.layervia, w.la_sv_num.data(), 2, w.grid, &w.dim), 0);
  });
  SCOPED_TRACE(out);
  SIGGRID* left = w.Cell(0, 0);
  SIGGRID* right = w.Cell(1, 0);
  ASSERT_NE(a->viaa[0]->valid, b->viaa[0]->valid);
  NET* kept = a->viaa[0]->valid == 1 ? a : b;
  NET* moved = kept == a ? b : a;
  EXPECT_EQ(kept->viaa[0]->p_grid, left);
  EXPECT_EQ(moved->viaa[0]->p_grid, right);
  EXPECT_EQ(moved->viaa[0]->valid, 0);
  EXPECT_EQ(left->via_cap, -1);  // charged for the refused via too
  EXPECT_EQ(left->via_num, 1);
  EXPECT_EQ(right->via_cap, 0);
  EXPECT_EQ(right->via_num, 0);
  const double moved_wire = fptest::NetWireLength(moved, {right});
  EXPECT_NEAR(moved->hpwl, moved_wire, 1e-9);
  EXPECT_NEAR(kept->hpwl, fptest::NetWireLength(kept, {left}), 1e-9);
  char adjust[128];
  snprintf(adjust, sizeof adjust, "[ADJUST][netfarof:0;viain:2;cap2:2;wire:%.2f;]\n", kept->hpwl + moved_wire);
  const std::string rec = fptest::ReadFile("via_assignment.txt");
  ASSERT_GE(rec.size(), strlen(adjust));
  EXPECT_EQ(rec.substr(rec.size() - strlen(adjust)), adjust);
  EXPECT_NE(out.find("After Removing the overflow:\nThe number of nets failed to be viaed: 0 (0.00%, total: 2);"),
            std::string::npos);
}

// Dijkstra relaxation: pass 2 with theta 1.0 (multiplier 1, L = 29), pass 3 with theta 9
// (multiplier 10, L = 38), pass 4 with theta 0 ends the loop. The candidate-list relaxation runs
// the same sequence as passes 1 to 3.
TEST_F(RelaxationTest, DijkstraAndCandidateListRelaxationsReportOnOneCell) {
  const char* tail =
      "Iteration %d: theta: 1.00000, Total cost:29.000 (wire:28.00), overflow:1\n"
      "Iteration %d: theta: 9.00000, Total cost:38.000 (wire:28.00), overflow:1\n"
      "Iteration %d: theta: 0.00000, Total cost:38.000 (wire:28.00), overflow:1\n"
      "Overflow after relaxation:1\n"
      "Solution Time:T\n"
      "After mapping (ct_call): 1\n"
      "The number of nets failed to be viaed: 1 (50.00%%, total: 2);\nInserted Vias:1; cost:38.00; wire:12.00\n";
  const char* head =
      "Beginning construct the graph network ...\n"
      "%s"
      "Begin 0-th Relaxation ...\n"
      "Overflow before relaxation:1 (cost:28.00, wire:28.00)\n"
      "Relaxed Constraints:1, The variables involved:2\n"
      "[UPPERBOUND][38.00];\n";
  for (bool graphs : {true, false}) {
    SCOPED_TRACE(graphs ? "Dijkstra" : "candidate lists");
    ResetRunState();
    OneCell f;
    std::string out = fptest::Captured([&] {
      if (graphs) SignalViaAssignmentByLagragianRelaxation(f.w.multi, 2, f.w.grid, &f.w.dim);
      else SignalViaAssignmentByLagragianRelaxationWOLEDA(f.w.multi, 2, f.w.grid, &f.w.dim);
    });
    char want[2048], body[1024];
    const int k0 = graphs ? 2 : 1;
    snprintf(body, sizeof body, tail, k0, k0 + 1, k0 + 2);
    snprintf(want, sizeof want, head, graphs ? "Total number nodes and edges: 6, 2\n" : "");
    EXPECT_EQ(fptest::MaskTimes(out), std::string(want) + body);
    char rec[512];
    snprintf(rec, sizeof rec,
             "[UPPERBOUND][38.00];[LOWERBOUND][ofblr:1;cost:28.00;wire:28.00;cntsnum:1;varnum:2;nodes:%d;edges:%d;]\n"
             "[LAGRAGIAN][ofalr:1;lrtime:T;netfam:1;via_inserted:1;cost:38.00;wire:12.00]\n",
             graphs ? 6 : 0, graphs ? 4 : 0);
    EXPECT_EQ(fptest::MaskTimes(fptest::ReadFile("via_assignment.txt")), rec);
    EXPECT_EQ(fptest::ReadFile("vp_table1.txt"), "28.00; ");
    EXPECT_EQ(fptest::ReadFile("via_rt.txt"), "[LOWERBOUND][ofblr:1;cost:28.00;wire:28.00;");
    // The list keeps the net that failed; the mapped one holds the cell's slot.
    ASSERT_NE(f.w.multi, nullptr);
    EXPECT_EQ(f.w.multi->p_net, f.big);
    EXPECT_EQ(f.w.multi->p_nxt, nullptr);
    EXPECT_EQ(f.small->viaa[0]->p_grid, f.w.Cell(0, 0));
    EXPECT_EQ(f.big->viaa[0]->valid, 0);
    EXPECT_EQ(f.w.Cell(0, 0)->via_cap, 0);
    EXPECT_EQ(f.w.Cell(0, 0)->via_num, 1);
    EXPECT_DOUBLE_EQ(f.w.Cell(0, 0)->lm, 10.0);
    EXPECT_EQ(f.big->viaa[0]->p_cpl, nullptr);  // the failed net's candidate lists are freed
  }
}

// The exhaustive optimum of nets whose vias choose among the cells with capacity of their
// layers, every cell holding at most via_cap vias; infinity when they cannot all be placed.
double JointOptimum(const std::vector<NET*>& nets, GridWorld& w) {
  std::vector<std::vector<std::vector<const SIGGRID*>>> chains(nets.size());
  for (size_t k = 0; k < nets.size(); k++) {
    std::vector<std::vector<const SIGGRID*>> domains;
    for (int i = 0; i < nets[k]->sv_num; i++) domains.push_back(fptest::CapacityCells(w, nets[k]->viaa[i]->layer));
    std::vector<const SIGGRID*> pick(domains.size());
    std::function<void(size_t)> rec = [&](size_t i) {
      if (i == domains.size()) {
        chains[k].push_back(pick);
        return;
      }
      for (const SIGGRID* c : domains[i]) {
        pick[i] = c;
        rec(i + 1);
      }
    };
    rec(0);
  }
  double best = std::numeric_limits<double>::infinity();
  std::map<const SIGGRID*, int> use;
  std::function<void(size_t, double)> rec = [&](size_t k, double cost) {
    if (cost >= best) return;
    if (k == nets.size()) {
      best = cost;
      return;
    }
    for (auto& chain : chains[k]) {
      bool fits = true;
      for (const SIGGRID* c : chain) fits = fits && ++use[c] <= c->via_cap;
      if (fits) rec(k + 1, cost + fptest::NetWireLength(nets[k], chain));
      for (const SIGGRID* c : chain) use[c]--;
    }
  };
  rec(0, 0.0);
  return best;
}

// Every value of the Lagrangian that a relaxation prints.
std::vector<double> LagrangianValues(const std::string& out) {
  std::vector<double> v;
  std::regex re("(Overflow before relaxation:\\d+ \\(cost:|Total cost:)(-?[0-9.]+)");
  for (auto it = std::sregex_iterator(out.begin(), out.end(), re); it != std::sregex_iterator(); ++it)
    v.push_back(std::stod((*it)[2]));
  return v;
}

enum class Form { kAcyclic, kDijkstra, kLists };

void Relax(Form form, GridWorld& w) {
  if (form == Form::kAcyclic) {
    MultiLayerSignalViaAssignment(w.multi, w.layervia, w.la_sv_num.data(), w.tiers, w.grid, &w.dim);
  } else if (form == Form::kDijkstra) {
    SignalViaAssignmentByLagragianRelaxation(w.multi, w.tiers, w.grid, &w.dim);
  } else {
    SignalViaAssignmentByLagragianRelaxationWOLEDA(w.multi, w.tiers, w.grid, &w.dim);
  }
}

// Tiny instances spanning the chip (every cell with capacity is a candidate of every via): the
// Lagrangian never exceeds the exhaustive optimum; the mapping never overfills a cell (the two
// all-or-nothing forms), a mapped net's length is its wire length with the vias at their cells,
// never below its own cheapest placement with capacities ignored, and the net list keeps
// exactly the nets that failed.
void LowerBoundAndInvariants(Form form) {
  std::mt19937 rng(form == Form::kAcyclic ? 17 : form == Form::kDijkstra ? 19 : 23);
  int bounded = 0, mapped = 0;
  for (int trial = 0; trial < 40; trial++) {
    ResetRunState();
    const int g = 2, tiers = 2 + trial % 2;
    std::vector<int> caps(4);
    for (int& c : caps) c = static_cast<int>(rng() % 3);
    GridWorld w(g, g, caps, tiers);
    std::vector<NET*> nets;
    const int n = 2 + static_cast<int>(rng() % 2);
    for (int k = 0; k < n; k++) {
      const int top = 1 + static_cast<int>(rng() % static_cast<unsigned>(tiers - 1));
      nets.push_back(w.d.AddNet({{0, 0.5, 0.5},
                                 {top + 1, 19.5, 19.5},
                                 {static_cast<int>(rng() % 2) == 0 ? 0 : top + 1, (rng() % 2000) / 100.0,
                                  (rng() % 2000) / 100.0}}));
    }
    w.Build();
    remove("via_assignment.txt");
    const double opt = JointOptimum(nets, w);
    lm_upper_bound = std::isinf(opt) ? 500.0 : opt + 5.0;
    std::map<const SIGGRID*, int> cap_before;
    for (int la = 1; la < tiers; la++)
      for (const SIGGRID* c : fptest::CapacityCells(w, la)) cap_before[c] = c->via_cap;
    std::string out = fptest::Captured([&] {
      Relax(form, w);
    });
    SCOPED_TRACE(out);
    if (!std::isinf(opt)) {
      for (double L : LagrangianValues(out)) EXPECT_LE(L, opt + 1e-3) << "trial " << trial;
      bounded++;
    }
    for (auto& c : cap_before) EXPECT_GE(c.first->lm, 0.0);
    if (form == Form::kAcyclic) continue;  // its mapping charges full cells and moves vias
    std::set<const NET*> left;
    for (NETLIST* p = w.multi; p != nullptr; p = p->p_nxt) left.insert(p->p_net);
    std::map<const SIGGRID*, int> use;
    for (NET* net : nets) {
      bool all = true;
      std::vector<const SIGGRID*> cells;
      for (int i = 0; i < net->sv_num; i++) {
        all = all && net->viaa[i]->valid == 1;
        cells.push_back(net->viaa[i]->p_grid);
      }
      EXPECT_EQ(left.count(net) == 0, all);
      if (!all) continue;
      for (const SIGGRID* c : cells) use[c]++;
      EXPECT_NEAR(net->hpwl, fptest::NetWireLength(net, cells), 1e-9);
      std::vector<std::vector<const SIGGRID*>> anywhere;
      for (int i = 0; i < net->sv_num; i++) {
        anywhere.emplace_back();
        for (int x = 0; x < g; x++)
          for (int y = 0; y < g; y++) anywhere.back().push_back(w.Cell(x, y, net->viaa[i]->layer));
      }
      EXPECT_GE(net->hpwl + 1e-9, fptest::CheapestChain(net, anywhere));
      mapped++;
    }
    for (auto& c : cap_before) {
      const int u = use.count(c.first) ? use[c.first] : 0;
      EXPECT_LE(u, c.second);
      EXPECT_EQ(c.first->via_cap, c.second - u);
      EXPECT_EQ(c.first->via_num, u);
    }
  }
  EXPECT_GT(bounded, 20);
  if (form != Form::kAcyclic) {
    EXPECT_GT(mapped, 40);
  }
}

TEST_F(RelaxationTest, AcyclicRelaxationIsALowerBound) { LowerBoundAndInvariants(Form::kAcyclic); }
TEST_F(RelaxationTest, DijkstraRelaxationIsALowerBoundAndMapsUnderCapacity) {
  LowerBoundAndInvariants(Form::kDijkstra);
}
TEST_F(RelaxationTest, CandidateListRelaxationIsALowerBoundAndMapsUnderCapacity) {
  LowerBoundAndInvariants(Form::kLists);
}

// With room for every via in every cell no constraint binds: each relaxation places every via
// at its net's own cheapest placement.
TEST_F(RelaxationTest, EnoughCapacityPlacesEveryViaAtItsCheapest) {
  for (Form form : {Form::kAcyclic, Form::kDijkstra, Form::kLists}) {
    ResetRunState();
    GridWorld w(3, 3, std::vector<int>(9, 4), 3);
    std::vector<NET*> nets = {w.d.AddNet({{0, 0.5, 0.5}, {3, 29.5, 29.5}, {2, 12, 17}}),
                              w.d.AddNet({{0, 0.5, 0.5}, {2, 29.5, 29.5}, {2, 3, 25}}),
                              w.d.AddNet({{0, 0.5, 0.5}, {3, 29.5, 29.5}, {0, 21, 4}})};
    w.Build();
    fptest::Captured([&] {
      Relax(form, w);
    });
    if (form != Form::kAcyclic) {
      EXPECT_EQ(w.multi, nullptr);
    }
    for (NET* net : nets) {
      std::vector<std::vector<const SIGGRID*>> anywhere;
      std::vector<const SIGGRID*> cells;
      for (int i = 0; i < net->sv_num; i++) {
        EXPECT_EQ(net->viaa[i]->valid, 1);
        cells.push_back(net->viaa[i]->p_grid);
        anywhere.push_back(fptest::CapacityCells(w, net->viaa[i]->layer));
      }
      EXPECT_NEAR(fptest::NetWireLength(net, cells), fptest::CheapestChain(net, anywhere), 1e-9);
      EXPECT_NEAR(net->hpwl, fptest::CheapestChain(net, anywhere), 1e-9);
    }
  }
}

// A three-tier net whose upper layer has no capacity has no complete path or chain: it counts
// as failed in every relaxation's mapping and, in the all-or-nothing forms, stays in the list.
TEST_F(RelaxationTest, NetWithoutCompletePathFails) {
  for (Form form : {Form::kAcyclic, Form::kDijkstra, Form::kLists}) {
    ResetRunState();
    GridWorld w(2, 2, {2, 2, 2, 2}, 3);
    NET* cut = w.d.AddNet({{0, 1, 1}, {3, 19, 19}});
    NET* ok = w.d.AddNet({{0, 2, 2}, {2, 18, 18}});
    w.Build();
    for (int x = 0; x < 2; x++)
      for (int y = 0; y < 2; y++) w.Cell(x, y, 2)->via_cap = 0;
    std::string out = fptest::Captured([&] {
      Relax(form, w);
    });
    SCOPED_TRACE(out);
    EXPECT_NE(out.find("The number of nets failed to be viaed: 1 (50.00%, total: 2);"), std::string::npos);
    EXPECT_EQ(cut->viaa[0]->valid, 0);
    EXPECT_EQ(cut->viaa[1]->valid, 0);
    EXPECT_EQ(ok->viaa[0]->valid, 1);
    if (form != Form::kAcyclic) {
      ASSERT_NE(w.multi, nullptr);
      EXPECT_EQ(w.multi->p_net, cut);
      EXPECT_EQ(w.multi->p_nxt, nullptr);
    }
  }
}

}  // namespace
