/*
 * Prices over-used cells by one multiplier each, so that nets coupled by cell capacity can be
 * routed separately. A solve leaves path costs in L and use counts in via_num;
 * EvaluateRelaxedConstraints turns them into the bound, the overflow and norm2, from which
 * UpdateTheta draws the next step. The order matters, since each round reads the counts of the
 * round before and then zeroes them for the next solve. After the last round the overflow is
 * taken, the paths are mapped net by net, and AdjustViaPosition finds other cells for vias without
 * room.
 */
#include "via/variants/lagrangian.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "via/assign.h"
#include "via/record_file.h"
#include "via/variants/multirelax.h"
#include "via/variants/netgraph_build.h"
#include "via/variants/relax_graph.h"
#include "via/variants/variant_util.h"

double UpdateLM(double prelm, double theta, int via_num, int via_cap) {
  const double lm = prelm + theta * (via_num - via_cap);
  return lm > 0.0 ? lm : 0.0;
}

double UpdateTheta(double ub, double lambda, double luk, double norm2) {
  // With norm2 at 0 no relaxed cell deviates from its capacity, so there is no direction to step
  // in and nothing to divide by. The 0 returned lies below any positive stop limit and so ends the
  // pass loops; a bound luk above ub gives a negative step with the same effect.
  if (norm2 <= 0) return 0.0;
  return lambda * (ub - luk) / norm2;
}

void EvaluateRelaxedConstraints(SIGGRID* p_cgrid_head, double& L, int& of, double& norm2, int* constraint_num,
                                int* constraint_var) {
  of = 0;
  norm2 = 0.0;
  if (constraint_num != nullptr) *constraint_num = 0;
  if (constraint_var != nullptr) *constraint_var = 0;
  for (SIGGRID* c = p_cgrid_head; c != nullptr; c = c->p_nxt) {
    int d = 0;
    // With lm 2, via_cap 3 and via_num 5, L drops by 6, of grows by 2 and norm2 by 4; with via_num
    // 1, of stays as it is but norm2 still grows by 4. L is reduced in place, so it must come
    // fresh from a solve each time.
    if (c->via_cap < c->cvia_num) {
      L -= c->lm * c->via_cap;
      d = c->via_num - c->via_cap;
      if (constraint_num != nullptr) *constraint_num += 1;
      if (constraint_var != nullptr) *constraint_var += c->cvia_num;
    }
    if (d > 0) of += d;
    norm2 += static_cast<double>(d) * d;
  }
}

int OverflowAfterRelaxation(SIGGRID* p_cgrid_head) {
  int of = 0;
  for (SIGGRID* c = p_cgrid_head; c != nullptr; c = c->p_nxt) {
    if (c->via_num > c->via_cap) of += c->via_num - c->via_cap;
    // The count is used up here, so the sum can be taken only once per solution.
    c->via_num = 0;
  }
  return of;
}

double AdjustViaPosition(SIGVIA* p_via, int via_no, SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  if (p_via == nullptr || p_via->p_grid == nullptr) return -1;
  NET* net = p_via->neta[0];
  if (net == nullptr || via_no < 0 || via_no >= net->sv_num) return -1;
  // The cost depends on where the preceding via sits now, so a caller that moves several vias of a
  // net has to go in ascending via_no.
  SIGGRID* prev = via_no > 0 ? net->viaa[via_no - 1]->p_grid : nullptr;
  const int gx = p_gdim->grid_x - 1, gy = p_gdim->grid_y - 1;
  SIGGRID*** grid = p_sgrid[p_via->layer];
  const int px = std::min(std::max(p_via->p_grid->px, 0), gx), py = std::min(std::max(p_via->p_grid->py, 0), gy);
  // The first ring lies one step out, so the start cell is tried only where clamping at the border
  // pulls the ring onto it: px 0 gives columns 0 to 1. The bounds are fixed beforehand because
  // scan overwrites p_via->p_grid while the ring is still being searched.
  int c1 = std::max(0, px - 1), c2 = std::min(gx, px + 1), r1 = std::max(0, py - 1), r2 = std::min(gy, py + 1);
  double best = 2147483647.0;
  bool hit = false;
  auto scan = [&](int x, int y) {
    SIGGRID* c = grid[x][y];
    if (c->via_cap <= 0) return;
    hit = true;
    const double cost = EdgeCost(net, c, prev, via_no);
    if (cost < best) {
      best = cost;
      p_via->p_grid = c;
    }
  };
  for (;;) {
    for (int i = c1; i <= c2; i++) {
      scan(i, r1);
      scan(i, r2);
    }
    for (int j = r1 + 1; j < r2; j++) {
      scan(c1, j);
      scan(c2, j);
    }
    // The cheapest cell of the first ring with room wins, even if a farther ring holds a cheaper
    // one.
    if (hit) return best;
    // With all four sides at the border the ring can grow no more; without this test the loop
    // would scan the same ring for ever.
    if (c1 - 1 < 0 && r1 - 1 < 0 && c2 + 1 > gx && r2 + 1 > gy) return -1;
    c1 = std::max(0, c1 - 1);
    r1 = std::max(0, r1 - 1);
    c2 = std::min(gx, c2 + 1);
    r2 = std::min(gy, r2 + 1);
  }
}

namespace via_variants {

void RunRelaxationPasses(const RelaxationPasses& loop, SIGGRID* cells, double& L, double& total_wl, int& of,
                         double& norm2, const std::function<void(double)>& update, const std::function<void()>& solve) {
  double theta = 1.0, lambda = loop.lambda;
  int lambda_ct = 0;
  for (int k = loop.first_k; k <= 100; k++) {
    update(theta);
    const double pre = L;
    solve();
    EvaluateRelaxedConstraints(cells, L, of, norm2, nullptr, nullptr);
    printf("Iteration %d: theta: %.5f, Total cost:%.3f (wire:%.2f), overflow:%d\n", k, theta, L, total_wl, of);
    // Tested after the pass, so that the paths and via_num left behind belong to the last
    // multipliers even when theta is 0.
    if (theta < loop.stop) break;
    // Passes are counted while L stays level or rises. From lambda 0.6, values of L such as 10,
    // 10, 11, 12 make three in a row and bring it to 0.3; one fall starts the count again.
    lambda_ct = pre > L ? 0 : lambda_ct + 1;
    if (lambda_ct > 2) {
      lambda /= 2;
      lambda_ct = 0;
    }
    theta = UpdateTheta(loop.ub, lambda, L, norm2);
  }
}

void WriteBoundsRecord(RecordFile& rec, bool first_call, double ub, int of, double L, double total_wl,
                       int constraint_num, int constraint_var, int nodes, int edges) {
  if (first_call) AppendRecord("via_rt.txt", "a", "[LOWERBOUND][ofblr:%d;cost:%.2f;wire:%.2f;", of, L, total_wl);
  rec.Printf("[UPPERBOUND][%.2f];", ub);
  rec.Printf("[LOWERBOUND][ofblr:%d;cost:%.2f;wire:%.2f;", of, L, total_wl);
  rec.Printf("cntsnum:%d;varnum:%d;", constraint_num, constraint_var);
  rec.Printf("nodes:%d;edges:%d;]\n", nodes, edges);
}

}  // namespace via_variants

namespace {

// The multiplier update of this relaxation: the multiplier read is the one on the first edge of
// the cell's list; a change above 1e-6 goes to the cell, to every listed edge's multiplier and to
// its cost. Then via_num = 0 in every listed cell.
void UpdateMultipliersFromEdges(SIGGRID* cells, leda_elist**** lists, int tier_no, SGDIM* p_gdim, double theta,
                                GRAPH<leda_pnode, leda_pedge>** NG, via_variants::NetPathArrays& a) {
  for (SIGGRID* c = cells; c != nullptr; c = c->p_nxt) {
    leda_elist* list = via_variants::CellEdgeList(lists, c, tier_no, p_gdim->grid_x, p_gdim->grid_y);
    // The listed edges of a cell share one multiplier, so the first edge can speak for the cell.
    // Cells that cannot overflow, or that no edge enters, keep what they have.
    if (c->via_cap >= c->cvia_num || list == nullptr) continue;
    const double prelm = (*a.lm[list->nt])[list->e];
    const double newlm = UpdateLM(prelm, theta, c->via_num, c->via_cap);
    if (std::fabs(c->lm - newlm) <= 1e-6) continue;
    UpdateCostOnly(c, list, newlm, NG, a.ecost, a.lm);
    for (leda_elist* p = list; p != nullptr; p = p->p_nxt) (*a.lm[p->nt])[p->e] = newlm;
  }
  // This is a loop of its own because the one above skips cells. It must follow the updates, which
  // read via_num, and come before the next solve, which counts afresh.
  for (SIGGRID* c = cells; c != nullptr; c = c->p_nxt) c->via_num = 0;
}

}  // namespace

int MultiLayerSignalViaAssignment(NETLIST* p_nlist_head, SIGVIA** /*layervia*/, int* la_sv_num, int tier_no,
                                  SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  if (p_nlist_head == nullptr) return 0;
  return via_variants::Guarded("Lagrangian via assignment", [&] {
    using via_variants::WalkEnd;
    via_variants::GraphRelaxation r(
        p_nlist_head, tier_no, p_sgrid, p_gdim->grid_x, p_gdim->grid_y,
        [&](GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& lists, int count) {
          ConstructGraphNetwork(NG, s, t, lists, p_nlist_head, count, tier_no, p_sgrid, p_gdim);
        },
        true);
    const int net_ct = r.net_ct;
    GRAPH<leda_pnode, leda_pedge>** NG = r.NG;
    node* s = r.s;
    node* t = r.t;
    via_variants::NetPathArrays& a = *r.arrays;
    SIGGRID* cells = r.cells;
    const long start = GetCpuTime();
    printf("\n\nBeginning Lagrangian sub-prolem solution\n");
    const auto solve = [&] { r.Solve(via_variants::PathAlgo::kAcyclic, false, "Warning: No path found for some nets!\n"); };
    solve();
    r.FirstEvaluation();
    double& L = r.L;
    double& total_wl = r.total_wl;
    double& norm2 = r.norm2;
    int& of = r.of;
    const int total_cap = r.total_cap;
    const double UB = lm_upper_bound;
    printf("\nOverflow before relaxation:%d (cost:%.2f, wire:%.2f)\n", of, L, total_wl);
    printf("Relaxed Constraints:%d, The variables involved:%d\n\n", r.constraint_num, r.constraint_var);
    printf("Total number of nodes and edges: %d, %d\n", r.nodes, r.edges);
    printf("[UPPERBOUND][%.2f];\n", UB);
    RecordFile rec("via_assignment.txt", "a");
    rec.Printf("[UPPERBOUND][%.2f];", UB);
    rec.Printf("[LOWERBOUND][ofblr:%d;cost:%.2f;wire3:%.2f;", of, L, total_wl);
    rec.Printf("cntsnum:%d;varnum:%d; ", r.constraint_num, r.constraint_var);
    rec.Printf("nodes:%d;edges:%d;]\n", r.nodes, r.edges);

    {
      RecordFile lmf("lm.txt", "w");
      lmf.Printf("Solving lagragian sub-problems....\n");
      lmf.Printf("UpperBound: %.4f\n", UB);
      lmf.Printf(" itr :L(mu_k)-UB: L(mu_k)  : lambda_k : theta_k  :  norm^2  \n");
      double lambda = 1.0;
      for (int k = 2; k <= 100; k++) {
        // The factor is 1 at pass 2, 0.5 at passes 3 and 4, and 0.25 at passes 5 and 6.
        if (k % 2 == 1) lambda /= 2;
        const double theta = UpdateTheta(UB, lambda, L, norm2);
        lmf.Printf("%5d,", k);
        UpdateMultipliersFromEdges(cells, r.lists, tier_no, p_gdim, theta, NG, a);
        solve();
        EvaluateRelaxedConstraints(cells, L, of, norm2, nullptr, nullptr);
        lmf.Printf("%10.4f%10.4f%10.5f%10.5f\n", L - UB, L, lambda, theta);
        printf("Iteration %d: theta: %.3f, Total cost:%.3f (wire:%.2f), overflow:%d\n", k, theta, L, total_wl, of);
        if (theta < 1e-4) break;
      }
    }
    of = OverflowAfterRelaxation(cells);
    const double secs = via_variants::SecondsSince(start);
    printf("Overflow after relaxation:%d\n", of);
    printf("Solution Time:%.2f\n", secs);
    rec.Printf("[LAGRAGIAN][ofalr:%d;", of);
    rec.Printf("lrtime:%.2f;", secs);

    // Mapping, net by net in list order; the wire length counts the mapped vias only.
    std::vector<int> valid(static_cast<size_t>(net_ct), 0);
    int via_inserted = 0, failed = 0, success = 0;
    double cost_sum = 0;
    total_wl = 0;
    int pos = 0;
    for (NETLIST* p = p_nlist_head; p != nullptr && pos < net_ct; p = p->p_nxt, pos++) {
      NET* net = p->p_net;
      net->hpwl = 0;
      bool failing = false;
      // This value stays when the net has no graph, which sends the net down the failing branch
      // below.
      WalkEnd end = WalkEnd::kNoPred;
      std::vector<via_variants::MappedStep> walked;
      if (NG[pos] != nullptr)
        end = via_variants::MapNetPath(*NG[pos], s[pos], t[pos], *a.pred[pos], *a.ecost[pos], net, false, cost_sum,
                                       total_wl, via_inserted, failing, &walked);
      if (end != WalkEnd::kSource) {  // the vias the broken path did not reach got no cell
        failing = true;
        // The path is walked from the sink back, so the vias it missed are the first ones: with
        // sv_num 5 and 2 steps walked, viaa[0] to viaa[2] are marked.
        for (int i = 0; i < net->sv_num - static_cast<int>(walked.size()); i++) net->viaa[i]->valid = 0;
      }
      valid[static_cast<size_t>(pos)] = failing ? 0 : 1;
      if (failing) failed++;
      else success++;
    }
    printf("After mapping:\n");
    printf("The number of nets failed to be viaed: %d (%.2f%%, total: %d);\nInserted Vias:%d; cost:%.2f; wire:%.2f\n",
           failed, 100.0 * failed / net_ct, net_ct, via_inserted, cost_sum, total_wl);
    rec.Printf("viaednet:%d;viain:%d;cost:%.2f;wire%.2f;]\n", success, via_inserted, cost_sum, total_wl);

    // Vias without room move to the nearest cell that has some.
    failed = 0;
    if (of > 0) {
      pos = 0;
      for (NETLIST* p = p_nlist_head; p != nullptr && pos < net_ct; p = p->p_nxt, pos++) {
        if (valid[static_cast<size_t>(pos)] == 1) continue;
        NET* net = p->p_net;
        bool left = false;
        for (int i = 0; i < net->sv_num; i++) {
          SIGVIA* via = net->viaa[i];
          if (via->valid != 0) continue;
          const double c = AdjustViaPosition(via, i, p_sgrid, p_gdim);
          if (c >= 0) {
            via_inserted += 1;
            net->hpwl += c;
            total_wl += c;
            // AdjustViaPosition takes no capacity itself, so the place is booked here before the
            // next via searches. The moved via keeps valid 0.
            via->p_grid->via_cap -= 1;
          } else {
            printf("Warning:No enough via resources!\n");
            left = true;
          }
        }
        if (left) failed++;
      }
      printf("After Removing the overflow:\n");
      printf("The number of nets failed to be viaed: %d (%.2f%%, total: %d);\t\t\t\t\t\t\t\t\nInserted Vias:%d (total "
             "vias:%d, total cap:%d); wire:%.2f\n",
             failed, 100.0 * failed / net_ct, net_ct, via_inserted, la_sv_num[0], total_cap, total_wl);
    }
    rec.Printf("[ADJUST][netfarof:%d;viain:%d;cap2:%d;wire:%.2f;]\n", failed, via_inserted, total_cap, total_wl);
    return 0;
  });
}
