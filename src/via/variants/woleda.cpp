/*
 * Picks cells for a net's vias by dynamic programming over candidate lists. BuildNetCandidates
 * collects the cells and prices each step from the previous via's candidates;
 * FindPositionForViasOnNet combines those prices with the cells' multipliers into a cheapest chain
 * linked by p_pre. The relaxation solves all nets again and again on one set of lists, letting
 * cells overflow until the final acceptance, while the net-by-net assignment builds, solves and
 * frees one net's lists at a time. Chains point into the candidate lists, so the lists must
 * outlive every walk along a chain.
 */
#include "via/variants/woleda.h"

#include <cstdio>
#include <functional>
#include <set>
#include <vector>

#include "via/assign.h"
#include "via/demand.h"
#include "via/record_file.h"
#include "via/variants/lagrangian.h"
#include "via/variants/netbynet.h"
#include "via/variants/netgraph_build.h"
#include "via/variants/priority_map.h"
#include "via/variants/relax_graph.h"
#include "via/variants/variant_util.h"

namespace {

// Printed before it is raised, so the first relaxation announces itself as number 0.
int ct_call = 0;  // relaxation calls
int call_ct = 0;  // net-by-net calls

void FreeCandidates(SIGVIA* via) {
  for (CPLIST* c = via->p_cpl; c != nullptr;) {
    CPLIST* nx = c->p_nxt;
    delete[] c->cost;
    delete c;
    c = nx;
  }
  via->p_cpl = nullptr;
  // p_fcp points into the list just freed, so it has to be cleared together with p_cpl.
  via->p_fcp = nullptr;
}

// The candidate lists of one net's vias over the ranges that `range` gives.
void BuildNetCandidates(NET* net, SIGGRID**** p_sgrid,
                        const std::function<void(SIGVIA*, via_variants::CellRange*)>& range) {
  // The vias go in index order because the cost arrays of via i are sized and indexed by the
  // candidates of via i - 1, which must exist by then.
  for (int i = 0; i < net->sv_num; i++) {
    SIGVIA* via = net->viaa[i];
    FreeCandidates(via);
    via_variants::CellRange r;
    range(via, &r);
    via->pos_num = 0;
    SIGGRID*** grid = p_sgrid[via->layer];
    for (int x = r.c1; x <= r.c2; x++) {
      for (int y = r.r1; y <= r.r2; y++) {
        if (grid[x][y]->via_cap <= 0) continue;
        // The id is the count before it is raised, and the push is at the head, so three
        // candidates are listed as 2, 1, 0. Costs are therefore looked up by id and not by list
        // position.
        via->p_cpl = new CPLIST{via->pos_num++, grid[x][y], nullptr, 0.0, nullptr, via->p_cpl};
      }
    }
    if (i == 0) {
      for (CPLIST* a = via->p_cpl; a != nullptr; a = a->p_nxt) a->cost = new double[1]{EdgeCost(net, a->p_grid, nullptr, 0)};
    } else {
      const SIGVIA* prev = net->viaa[i - 1];
      for (CPLIST* a = via->p_cpl; a != nullptr; a = a->p_nxt) {
        // At least one zeroed entry is allocated even when the previous via has no candidate, so
        // cost[0] can be read for a candidate without predecessor.
        a->cost = new double[prev->pos_num > 0 ? prev->pos_num : 1]();
        for (const CPLIST* b = prev->p_cpl; b != nullptr; b = b->p_nxt)
          a->cost[b->id] = EdgeCost(net, a->p_grid, b->p_grid, i);
      }
    }
    if (via->pos_num == 0)
      printf("Warning: Some vias have no candidate position: layer:%d (%d, %d, %d, %d)!\n", via->layer, r.c1, r.r1,
             r.c2, r.r2);
  }
}

// The wire cost of a chain's candidate: the edge from its predecessor (or from the net).
double WireCost(const CPLIST* c) { return c->p_pre != nullptr ? c->cost[c->p_pre->id] : c->cost[0]; }

int CountNets(NETLIST* p_nlist_head) {
  int n = 0;
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) n++;
  return n;
}

// One solve of the relaxation: every net's cheapest chain; L adds its cost, its cells' via_num
// one each and total_wl the chain's wire length. With `record`, every via keeps its chain's
// cell and candidate (none for a net without chain).
void SolveChains(NETLIST* p_nlist_head, bool record, double& L, double& total_wl) {
  // The cells' via_num is not cleared here, so it must be 0 before each solve; BuildGridList sees
  // to it for the first one and the multiplier update for the later ones.
  L = total_wl = 0;
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) {
    NET* net = p->p_net;
    CPLIST* t = FindPositionForViasOnNet(net);
    if (t == nullptr) {
      if (record)
        for (int i = 0; i < net->sv_num; i++) net->viaa[i]->p_fcp = nullptr;
      continue;
    }
    // spcost includes the multipliers while total_wl takes wire alone: a chain with wire 30 and
    // multipliers summing to 5 adds 35 to L and 30 to total_wl.
    L += t->spcost;
    int via_count = net->sv_num - 1;
    for (CPLIST* c = t; c != nullptr && via_count >= 0; c = c->p_pre, via_count--) {
      // The count may pass via_cap, since the relaxation charges for overflow through the
      // multipliers instead of forbidding it.
      c->p_grid->via_num += 1;
      total_wl += WireCost(c);
      if (record) {
        net->viaa[via_count]->p_grid = c->p_grid;
        net->viaa[via_count]->p_fcp = c;
      }
    }
  }
}

}  // namespace

void ResetWoledaState() { ct_call = call_ct = 0; }

void ConstructCandidateGridListForVias(NETLIST* p_nlist_head, SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  via_variants::Guarded("candidate lists", [&] {
    printf("Beginning construct the graph network ...\n");
    for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) {
      BuildNetCandidates(p->p_net, p_sgrid, [&](SIGVIA* v, via_variants::CellRange* r) {
        CandidatePositionRange(v, p_sgrid, &r->c1, &r->c2, &r->r1, &r->r2, p_gdim, 0.1);
      });
    }
  });
}

void ConstructCandidateGridListForNetVias(NETLIST* p_nlist, SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  via_variants::Guarded("candidate lists", [&] {
    BuildNetCandidates(p_nlist->p_net, p_sgrid, [&](SIGVIA* v, via_variants::CellRange* r) {
      NetByNetCandidatePositionRange(v, p_sgrid, &r->c1, &r->c2, &r->r1, &r->r2, p_gdim);
    });
  });
}

void DeleteCandidateGridListForNetVias(NETLIST* p_nlist) {
  NET* net = p_nlist->p_net;
  for (int i = 0; i < net->sv_num; i++) FreeCandidates(net->viaa[i]);
}

void DeleteCandidateGridListForNets(NETLIST* p_nlist_head) {
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) DeleteCandidateGridListForNetVias(p);
}

CPLIST* FindPositionForViasOnNet(NET* p_net) {
  if (p_net == nullptr || p_net->sv_num <= 0) return nullptr;
  CPLIST* t = nullptr;
  for (int i = 0; i < p_net->sv_num; i++) {
    SIGVIA* via = p_net->viaa[i];
    if (via->p_cpl == nullptr) return nullptr;  // no complete chain
    t = nullptr;
    for (CPLIST* a = via->p_cpl; a != nullptr; a = a->p_nxt) {
      // The same lists are solved again after the multipliers change, so a predecessor from the
      // last solve must not survive.
      a->p_pre = nullptr;
      if (i == 0) {
        a->spcost = a->cost[0] + a->p_grid->lm;
      } else {
        // The -1 is just a placeholder: the null test on p_pre below lets the first predecessor in
        // whatever its cost.
        a->spcost = -1;
        for (CPLIST* b = p_net->viaa[i - 1]->p_cpl; b != nullptr; b = b->p_nxt) {
          // With b at 10, a step of 4 and a multiplier of 1 this gives 15; another b reaching 15
          // later does not replace it, one reaching 14 does.
          const double s = b->spcost + a->cost[b->id] + a->p_grid->lm;
          if (a->p_pre == nullptr || a->spcost > s) {
            a->spcost = s;
            a->p_pre = b;
          }
        }
      }
      // t starts over for each via, so after the loop it is the cheapest candidate of the last
      // via, whose spcost covers the whole chain.
      if (t == nullptr || a->spcost < t->spcost) t = a;
    }
  }
  return t;
}

void AssignViaToGridWithPriority(NETLIST*& p_nlist_head, int* /*valid*/, int& via_inserted, int& failed,
                                 double& total_wl) {
  // Keyed by net and not by list position, because the acceptance step reorders the list.
  std::set<const NET*> broken;
  int count = 0;
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt, count++) {
    NET* net = p->p_net;
    net->hpwl = 0;
    int via_no = net->sv_num - 1;
    // The walk starts at the top via and relies on the candidate lists of the last recorded solve
    // still being alive.
    const CPLIST* c = via_no >= 0 ? net->viaa[via_no]->p_fcp : nullptr;
    for (; c != nullptr && via_no >= 0; c = c->p_pre, via_no--) {
      net->hpwl += WireCost(c);
      SIGVIA* via = net->viaa[via_no];
      via->p_grid = c->p_grid;
      if (via->layer != c->p_grid->la) printf("Warning: Something wrong when mapping via locations!\n");
    }
    // A complete chain of 3 vias takes via_no from 2 to -1 and runs out of candidates at the same
    // moment; a net without a chain leaves it at 2 and is marked as broken.
    if (net->sv_num <= 0 || via_no >= 0 || c != nullptr) broken.insert(net);
  }
  via_variants::AcceptNetsByPriority(p_nlist_head, count, broken, via_variants::PriorityForm::kUnlinkMapped,
                                     via_inserted, failed, total_wl);
}

int SignalViaAssignmentByLagragianRelaxationWOLEDA(NETLIST*& p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                                   SGDIM* p_gdim) {
  if (p_nlist_head == nullptr) return 0;
  return via_variants::Guarded("Lagrangian via assignment (candidate lists)", [&] {
    // Counted up front, because the acceptance step leaves only the failing nets in the list while
    // the closing report needs the full number.
    const int net_ct = CountNets(p_nlist_head);
    SIGGRID* cells = nullptr;
    int total_cap = 0;
    BuildGridList(p_sgrid, cells, total_cap, p_gdim->grid_x, p_gdim->grid_y, tier_no);
    ConstructCandidateGridListForVias(p_nlist_head, p_sgrid, p_gdim);
    printf("Begin %d-th Relaxation ...\n", ct_call);
    const long start = GetCpuTime();
    double L = 0, total_wl = 0, norm2 = 0;
    int of = 0, constraint_num = 0, constraint_var = 0;
    // This solve only supplies the starting cost and cell counts, so no cell or candidate is
    // stored in the vias.
    SolveChains(p_nlist_head, false, L, total_wl);
    EvaluateRelaxedConstraints(cells, L, of, norm2, &constraint_num, &constraint_var);
    printf("Overflow before relaxation:%d (cost:%.2f, wire:%.2f)\n", of, L, total_wl);
    printf("Relaxed Constraints:%d, The variables involved:%d\n", constraint_num, constraint_var);
    printf("[UPPERBOUND][%.2f];\n", lm_upper_bound);
    AppendRecord("vp_table1.txt", "a+", "%.2f; ", total_wl);
    RecordFile rec("via_assignment.txt", "a");
    via_variants::WriteBoundsRecord(rec, ct_call == 0, lm_upper_bound, of, L, total_wl, constraint_num,
                                    constraint_var, 0, 0);
    via_variants::RunRelaxationPasses(
        {1, 1.0, 1e-4, lm_upper_bound}, cells, L, total_wl, of, norm2,
        [&](double theta) {
          // The multipliers are updated from the counts of the last solve, so this loop must come
          // before the one that clears via_num. Cells whose cvia_num does not exceed via_cap keep
          // their multiplier.
          for (SIGGRID* c = cells; c != nullptr; c = c->p_nxt)
            if (c->via_cap < c->cvia_num) c->lm = UpdateLM(c->lm, theta, c->via_num, c->via_cap);
          for (SIGGRID* c = cells; c != nullptr; c = c->p_nxt) c->via_num = 0;
        },
        [&] { SolveChains(p_nlist_head, true, L, total_wl); });
    of = OverflowAfterRelaxation(cells);
    printf("Overflow after relaxation:%d\n", of);
    std::vector<int> valid(static_cast<size_t>(net_ct), 0);
    int via_inserted = 0, failed = 0;
    AssignViaToGridWithPriority(p_nlist_head, valid.data(), via_inserted, failed, total_wl);
    // Raised between the two reports: WriteBoundsRecord tests for 0 on the first call, while
    // ReportRelaxationEnd is handed 1.
    ct_call += 1;
    via_variants::ReportRelaxationEnd(rec, "[LAGRAGIAN]", of, via_variants::SecondsSince(start), ct_call, failed,
                                      net_ct, via_inserted, L, total_wl);
    DeleteCandidateGridListForNets(p_nlist_head);
    return 0;
  });
}

int NetByNetMultiLayerSignalViaAssignmentWOLEDA(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                                SGDIM* p_gdim) {
  if (p_nlist_head == nullptr) return 0;
  return via_variants::Guarded("net-by-net via assignment (candidate lists)", [&] {
    // Built before any net is routed, so cells that fill up on the way are still in the list when
    // the capacity is given back. Clearing via_num keeps earlier counts from being added to it.
    SIGGRID* cells = via_variants::ListCapacityCells(p_sgrid, tier_no, p_gdim->grid_x, p_gdim->grid_y, true, false);
    const long start = GetCpuTime();
    printf("Beginning Signal Via Assignment Net by Net...\n");
    double total_wl = 0;
    int via_inserted = 0;
    for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) {
      NET* net = p->p_net;
      // Built just before the net is solved, so cells filled by the nets before it have via_cap 0
      // and do not become candidates.
      ConstructCandidateGridListForNetVias(p, p_sgrid, p_gdim);
      CPLIST* t = FindPositionForViasOnNet(net);
      net->hpwl = net->hpwl_ub = 0;
      int via_count = net->sv_num - 1;
      for (CPLIST* c = t; c != nullptr && via_count >= 0; c = c->p_pre, via_count--) {
        SIGGRID* g = c->p_grid;
        if (g->via_cap < 1) {
          net->hpwl = 0;
          break;
        }
        // The two updates keep via_cap + via_num constant, which GiveCapacityBack depends on: 3
        // free and 1 used become 2 and 2.
        g->via_num += 1;
        g->via_cap -= 1;
        const double cost = WireCost(c);
        total_wl += cost;
        net->hpwl += cost;
        net->viaa[via_count]->p_grid = g;
        net->viaa[via_count]->valid = 1;
        via_inserted += 1;
      }
      // Freed only after the walk, as the chain lives in these lists; the vias keep pointers to
      // grid cells, which are not freed here.
      DeleteCandidateGridListForNetVias(p);
    }
    const double secs = via_variants::SecondsSince(start);
    via_variants::ReportNetByNet(via_inserted, total_wl, secs, true, call_ct == 0);
    via_variants::GiveCapacityBack(cells);
    // Raised after the report, whose first-call test needs to see 0.
    call_ct += 1;
    return via_inserted;
  });
}
