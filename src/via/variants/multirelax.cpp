/*
 * Runs one Lagrangian relaxation of via assignment over per-net graphs and holds the steps around
 * it. Each net's shortest path is solved at edge costs made of wire cost plus the multiplier of
 * the cell entered, and multipliers are updated from the overflow of those paths. The paths are
 * then mapped into cells under real capacity, which leaves in the net list those nets that did not
 * fit. Graphs, path arrays and valid flags are matched to nets by list position, so the list must
 * keep its order until the paths have been read. Cells carry the shared state: via_num, via_cap,
 * cvia_num and lm.
 */
#include "via/variants/multirelax.h"

#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "via/demand.h"
#include "via/record_file.h"
#include "via/variants/lagrangian.h"
#include "via/variants/netbynet.h"
#include "via/variants/netgraph_build.h"
#include "via/variants/priority_map.h"
#include "via/variants/relax_graph.h"
#include "via/variants/variant_util.h"
#include "via/variants/woleda.h"

namespace {

int ct_call = 0;       // relaxation calls
int list_dump_ct = 0;  // calls of the cell-list dump
int grid_dump_ct = 0;  // calls of the grid dump

// The multiplier update through the cells' edge lists, lists found by `lookup`.
template <class Lookup>
void UpdateCosts(GRAPH<leda_pnode, leda_pedge>** NG, SIGGRID* p_cgrid_head, double theta, Lookup lookup,
                 edge_array<double>** ecost) {
  // Multipliers are computed before the second loop because UpdateLM reads the via_num that the
  // last paths left behind.
  for (SIGGRID* c = p_cgrid_head; c != nullptr; c = c->p_nxt) {
    leda_elist* list = lookup(c);
    // A cell with at least as many slots as candidate vias cannot overflow, so its multiplier and
    // edge costs stay as they are.
    if (c->via_cap < c->cvia_num && list != nullptr)
      UpdateCostOnly(c, list, UpdateLM(c->lm, theta, c->via_num, c->via_cap), NG, ecost, nullptr);
  }
  // Unrelaxed cells are zeroed too, so the counts of one pass do not add to those of the next.
  for (SIGGRID* c = p_cgrid_head; c != nullptr; c = c->p_nxt) c->via_num = 0;
}

// The sums of a grid dump.
struct DumpTotals {
  // of_ct sums signed differences, while positive_of_ct takes only the excess: cells with
  // differences 3 and -1 give of_ct 2, norm2 10 and positive_of_ct 3.
  int count = 0, via_ct = 0, cap_ct = 0, of_ct = 0, norm2 = 0, positive_of_ct = 0;
  double mu_ax_b = 0;
};

// One cell's line of a grid dump.
void DumpCell(FILE* fp, const SIGGRID* c, DumpTotals& sum) {
  fprintf(fp, "(%d,%3d,%3d): via_num+via_cap=%4d (%4d, %4d), cvia_num=%4d, expected_via_num=%.4f;", c->la, c->px,
          c->py, c->via_num + c->via_cap, c->via_num, c->via_cap, c->cvia_num, c->expected_via);
  if (c->via_cap < c->cvia_num) {
    // The difference is negative for a cell with slots left. With via_num 5, via_cap 3 and lm 0.5
    // it is 2 and the cost item is 1.0.
    const int d = c->via_num - c->via_cap;
    fprintf(fp, "||Ax-b||=%d; cost item: %.6f; lm:%.6f\n", d, d * c->lm, c->lm);
    sum.of_ct += d;
    sum.norm2 += d * d;
    sum.mu_ax_b += d * c->lm;
    if (d > 0) sum.positive_of_ct += d;
  } else {
    fprintf(fp, "\n");
  }
  sum.via_ct += c->via_num;
}

void DumpTotalsLine(FILE* fp, const DumpTotals& sum) {
  fprintf(fp,
          "Total number of grids with non-zero capacity:%d; via number:%d; Available Capacity:%d; ||Ax-b||=%d "
          "(norm^2=%d); of:%d; mu_ax_b:%.5f.\n\n",
          sum.count, sum.via_ct, sum.cap_ct, sum.of_ct, sum.norm2, sum.positive_of_ct, sum.mu_ax_b);
}

}  // namespace

namespace via_variants {

void UpdateCellCosts(GRAPH<leda_pnode, leda_pedge>** NG, SIGGRID* p_cgrid_head, double theta,
                     leda_elist**** edge_list, int tier_no, int grid_x, int grid_y, edge_array<double>** ecost) {
  // Lists are found through CellEdgeList with the tier count and grid size, where UpdateEdgeCost
  // indexes the array directly.
  UpdateCosts(NG, p_cgrid_head, theta,
              [&](const SIGGRID* c) { return CellEdgeList(edge_list, c, tier_no, grid_x, grid_y); }, ecost);
}

}  // namespace via_variants

// Zeroed dump counters also make the next dump of each form open its file with "w" and so replace
// the old contents.
void ResetMultiRelaxationState() { ct_call = list_dump_ct = grid_dump_ct = 0; }

double GetEdgeCost(int ct, edge_array<double>** ec_wire, edge e) { return (*ec_wire[ct])[e]; }

double GetEdgeCost1(GRAPH<leda_pnode, leda_pedge>* G, edge e) { return G->inf(e).cost; }

void SetEdgeCost(edge_array<double>** ecost, int ct, edge e, double cost) { (*ecost[ct])[e] = cost; }

void UpdateCostOnly(SIGGRID* p_grid, leda_elist* p_elist, double newlm, GRAPH<leda_pnode, leda_pedge>** NG,
                    edge_array<double>** ecost, edge_array<double>** /*lm*/) {
  // Cost and multiplier are skipped together, so lm stays the value the edge costs were last built
  // from, and small changes are measured against that value.
  if (std::fabs(p_grid->lm - newlm) <= 1e-6) return;
  p_grid->lm = newlm;
  // The cost is rebuilt from the wire cost in the graph, not from the old ecost, so multipliers do
  // not pile up: wire 12 with lm going from 0.5 to 0.8 gives 12.8.
  for (leda_elist* p = p_elist; p != nullptr; p = p->p_nxt) SetEdgeCost(ecost, p->nt, p->e, newlm + GetEdgeCost1(NG[p->nt], p->e));
}

void UpdateEdgeCost(GRAPH<leda_pnode, leda_pedge>** NG, SIGGRID* p_cgrid_head, double theta,
                    leda_elist**** edge_list, edge_array<double>** ecost, edge_array<double>** /*ec_wire*/,
                    edge_array<double>** /*lm*/) {
  UpdateCosts(NG, p_cgrid_head, theta,
              [&](const SIGGRID* c) { return c->la >= 1 ? edge_list[c->la][c->px][c->py] : nullptr; }, ecost);
}

// valid is indexed by the position in the list as passed in, so the list must not be sorted or
// shortened between filling valid and this call.
void RemoveFullViaedNets(NETLIST*& p_nlist_head, int& failed, const int* valid) {
  failed = 0;
  NETLIST* kept = nullptr;
  NETLIST** tail = &kept;
  int ct = 0;
  for (NETLIST* p = p_nlist_head; p != nullptr; ct++) {
    // The successor is read first because the node may be freed or have its link cut below.
    NETLIST* nx = p->p_nxt;
    if (valid[ct] == 1) {
      // Only the list node is freed; the NET it points to lives on.
      free(p);
    } else {
      // Cutting the link ends the kept list here, so it cannot lead into a node freed later.
      p->p_nxt = nullptr;
      *tail = p;
      tail = &p->p_nxt;
      failed += 1;
    }
    p = nx;
  }
  p_nlist_head = kept;
}

void MappingViaToGridWithPriority(NETLIST*& p_nlist_head, int* /*valid*/, int net_ct, node const* s, node const* t,
                                  GRAPH<leda_pnode, leda_pedge>**& NG, edge_array<double>** /*ecost*/,
                                  node_array<double>** /*dist*/, node_array<edge>** pred, int& via_inserted,
                                  int& failed, double& total_wl) {
  int ct = 0;
  // Reading the paths comes first because it pairs nets with graphs by position, and the
  // acceptance step then sorts the list by hpwl.
  const std::set<const NET*> broken = via_variants::ReadPathsIntoVias(p_nlist_head, net_ct, s, t, NG, pred, nullptr, &ct);
  via_variants::AcceptNetsByPriority(p_nlist_head, ct, broken, via_variants::PriorityForm::kUnlinkMapped,
                                     via_inserted, failed, total_wl);
}

void MappingViaToGridPartly(NETLIST*& p_nlist_head, int* valid, int net_ct, node const* s, node const* t,
                            GRAPH<leda_pnode, leda_pedge>**& NG, edge_array<double>** ecost,
                            node_array<double>** /*dist*/, node_array<edge>** pred, int& via_inserted, int& failed,
                            double& total_cost, double& total_wl) {
  via_inserted = failed = 0;
  total_cost = total_wl = 0;
  int ct = 0;
  for (NETLIST* p = p_nlist_head; p != nullptr && ct < net_ct; p = p->p_nxt, ct++) {
    NET* net = p->p_net;
    net->hpwl = 0;
    bool fails = false;
    std::vector<via_variants::MappedStep> walked;
    // Starting from a value other than kSource makes a net without a graph fail; its walked list
    // stays empty, so the undo loop never touches the null graph.
    via_variants::WalkEnd end = via_variants::WalkEnd::kNoPred;
    if (NG[ct] != nullptr)
      end = via_variants::MapNetPath(*NG[ct], s[ct], t[ct], *pred[ct], *ecost[ct], net, true, total_cost, total_wl,
                                     via_inserted, fails, &walked);
    // A walk counts only if it got back to the source, even when no cell on it refused a via.
    if (end != via_variants::WalkEnd::kSource) fails = true;
    if (!fails) {
      valid[ct] = 1;
      NG[ct]->clear();
      delete NG[ct];
      // The null entry keeps a dangling pointer to the deleted graph out of NG.
      NG[ct] = nullptr;
      continue;
    }
    // Undo along the part of the path that the first walk went, and no further.
    failed += 1;
    valid[ct] = 0;
    for (const via_variants::MappedStep& st : walked) {
      const double wire = NG[ct]->inf(st.e).cost;
      // A step without a cell took no slot, so only its cost and wire are taken back: at ecost
      // 12.5 and wire 12, total_cost falls by 12.5 and total_wl by 12.
      if (st.cell == nullptr) {
        total_cost -= (*ecost[ct])[st.e];
        total_wl -= wire;
        continue;
      }
      // Only an accepted via gives its slot back: a cell that refused a via keeps the lowered
      // via_cap, as the relaxation's own mapping leaves it.
      if (st.via->valid == 1) {
        st.cell->via_cap += 1;
        st.cell->via_num -= 1;
        via_inserted -= 1;
        total_cost -= (*ecost[ct])[st.e];
        total_wl -= wire;
        st.via->valid = 0;
      }
      st.via->p_grid = nullptr;
    }
    net->hpwl = 0;
  }
  // This counts failed afresh from valid. Afterwards the list holds only the failed nets, so list
  // positions no longer match the entries of NG.
  RemoveFullViaedNets(p_nlist_head, failed, valid);
  printf("%d nets have not been viaed!\n", failed);
}

void OutputGridInfo(SIGGRID* p_cgrid_head) {
  FILE* fp = OpenRecord("grid.inf", list_dump_ct == 0 ? "w" : "a+");
  if (fp != nullptr) {
    fprintf(fp, "%d-th output!\n", list_dump_ct);
    DumpTotals sum;
    for (const SIGGRID* c = p_cgrid_head; c != nullptr; c = c->p_nxt) {
      DumpCell(fp, c, sum);
      sum.cap_ct += c->via_cap;  // the list holds cells that had capacity when it was built
      sum.count += 1;
    }
    DumpTotalsLine(fp, sum);
    fclose(fp);
  }
  // The number advances even when the file could not be opened, so it counts calls rather than
  // dumps written.
  list_dump_ct += 1;
}

void OutputGridInfo(SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  const std::string path = "grid_lv_" + std::to_string(p_gdim->level) + ".inf";
  FILE* fp = OpenRecord(path.c_str(), grid_dump_ct == 0 ? "w" : "a+");
  if (fp != nullptr) {
    fprintf(fp, "%d-th output!\n", grid_dump_ct);
    DumpTotals sum;
    for (int la = 1; la < p_gdim->layer; la++) {
      for (int x = 0; x < p_gdim->grid_x; x++) {
        for (int y = 0; y < p_gdim->grid_y; y++) {
          const SIGGRID* c = p_sgrid[la][x][y];
          DumpCell(fp, c, sum);
          // This form also visits cells without capacity, so the capacity and cell count are
          // filtered here, while DumpCell adds via_num for every cell.
          if (c->via_cap > 0) {
            sum.cap_ct += c->via_cap;
            sum.count += 1;
          }
        }
      }
    }
    DumpTotalsLine(fp, sum);
    fclose(fp);
  }
  grid_dump_ct += 1;
}

int SignalViaAssignmentByLagragianRelaxation(NETLIST*& p_nlist_head, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  if (p_nlist_head == nullptr) return 0;
  return via_variants::Guarded("Lagrangian via assignment (Dijkstra)", [&] {
    via_variants::GraphRelaxation r(
        p_nlist_head, tier_no, p_sgrid, p_gdim->grid_x, p_gdim->grid_y,
        [&](GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& lists, int net_ct) {
          ConstructGraphNetwork(NG, s, t, lists, p_nlist_head, net_ct, tier_no, p_sgrid, p_gdim);
        },
        false);
    printf("Begin %d-th Relaxation ...\n", ct_call);
    const long start = GetCpuTime();
    // The same solve step serves the first solution and the later passes, so both run with the
    // same settings.
    const auto solve = [&] { r.Solve(via_variants::PathAlgo::kDijkstra, true, "Warning: No path found for some net!\n"); };
    solve();
    r.FirstEvaluation();
    const double UB = lm_upper_bound;
    printf("Overflow before relaxation:%d (cost:%.2f, wire:%.2f)\n", r.of, r.L, r.total_wl);
    printf("Relaxed Constraints:%d, The variables involved:%d\n", r.constraint_num, r.constraint_var);
    printf("[UPPERBOUND][%.2f];\n", UB);
    AppendRecord("vp_table1.txt", "a+", "%.2f; ", r.total_wl);
    RecordFile rec("via_assignment.txt", "a");
    via_variants::WriteBoundsRecord(rec, ct_call == 0, UB, r.of, r.L, r.total_wl, r.constraint_num, r.constraint_var,
                                    r.nodes, r.edges);
    via_variants::RunRelaxationPasses(
        {2, 1.0, 1e-4, UB}, r.cells, r.L, r.total_wl, r.of, r.norm2,
        [&](double theta) {
          via_variants::UpdateCellCosts(r.NG, r.cells, theta, r.lists, tier_no, r.grid_x, r.grid_y, r.arrays->ecost);
        },
        solve);
    // Overflow has to be measured before the mapping, which changes the cells' via_num and
    // via_cap.
    const int of = OverflowAfterRelaxation(r.cells);
    printf("Overflow after relaxation:%d\n", of);
    std::vector<int> valid(static_cast<size_t>(r.net_ct), 0);
    int via_inserted = 0, failed = 0;
    double wire = 0;
    // The mapping frees the nodes of mapped nets and may leave the head null, so the report below
    // uses the net count stored in r.
    MappingViaToGridWithPriority(p_nlist_head, valid.data(), r.net_ct, r.s, r.t, r.NG, r.arrays->ecost,
                                 r.arrays->dist, r.arrays->pred, via_inserted, failed, wire);
    // The counter rises only now because the bounds record tests it for zero to recognise the
    // first call. The opening message therefore numbers from 0 and the final report from 1.
    ct_call += 1;
    via_variants::ReportRelaxationEnd(rec, "[LAGRAGIAN]", of, via_variants::SecondsSince(start), ct_call, failed,
                                      r.net_ct, via_inserted, r.L, wire);
    return 0;
  });
}

int MultiLayerSignalViaAssignmentByMultiRelaxation(NETLIST*& p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                                   SGDIM* p_gdim) {
  if (p_nlist_head != nullptr) {
    SetExpectedValueForGridVia(p_nlist_head, p_sgrid, p_gdim, tier_no);
    SignalViaAssignmentByLagragianRelaxationWOLEDA(p_nlist_head, tier_no, p_sgrid, p_gdim);
  }
  // The head is tested again because the relaxation takes it by reference and can empty it. The
  // nets still listed are routed in the capacity that the mapped ones left.
  if (p_nlist_head != nullptr) NetByNetMultiLayerSignalViaAssignment(p_nlist_head, tier_no, p_sgrid, p_gdim);
  return 0;
}
