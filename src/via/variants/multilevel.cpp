/*
 * Assigns vias on a stack of ever coarser grids whose cells hold the summed capacity of the finer
 * cells below them. The cell a via got on level lvl + 1 limits its candidates on level lvl, so the
 * levels have to be run from the top downwards, the first with top_flag 1. A level is solved by
 * flow, net by net, or by relaxation with net-by-net routing for the nets left over. The last two
 * give the level's capacity back at their end, while the vias keep their cells as the link to the
 * next level.
 */
#include "via/variants/multilevel.h"

#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "via/record_file.h"
#include "via/variants/lagrangian.h"
#include "via/variants/layer_flow.h"
#include "via/variants/multirelax.h"
#include "via/variants/netgraph_build.h"
#include "via/variants/priority_map.h"
#include "via/variants/relax_graph.h"
#include "via/variants/variant_util.h"
#include "via/vialist.h"

namespace {

// The total_cap printed by MLSignalViaAssignment therefore covers all calls since the last reset:
// two calls with capacity 40 each print 40, then 80.
int flow_total_cap = 0;  // capacities over every call of the level flow
int flow_call_ct = 0;
int netbynet_call_ct = 0;
int lr_netbynet_call_ct = 0;
int relax_ct_call = 0;

// The callers decide what follows: a missing cell ends the run while the graphs of all nets are
// built, but only refuses the range for a single net's graph or the flow.
enum class RangeEnd { kOk, kNoCell, kOtherLevel };

// The multilevel candidate range of a via on level lvl: the whole level at the top; otherwise
// the block of T x T cells (T the merge factor of level lvl+1) under its cell on level lvl+1, or
// holding its cell on level lvl; kept inside the level's grid.
RangeEnd MultilevelRange(const SIGVIA* via, const SGDIM* mlgdim, int lvl, int top_flag, via_variants::CellRange* r) {
  const int gx = mlgdim[lvl].grid_x, gy = mlgdim[lvl].grid_y;
  // The top level needs no cell from a level above, so this comes before p_grid and mlgdim[lvl +
  // 1] are read.
  if (top_flag == 1) {
    *r = {0, gx - 1, 0, gy - 1};
    return RangeEnd::kOk;
  }
  const SIGGRID* g = via->p_grid;
  if (g == nullptr) return RangeEnd::kNoCell;
  const int T = mlgdim[lvl + 1].times;
  if (T < 1) return RangeEnd::kOtherLevel;
  int c1, r1;
  // With T 2, column 3 of the coarser level stands for columns 6 to 7 here. A cell already on this
  // level is rounded down to the same block, so column 7 also gives 6 to 7, and a via routed again
  // on its level stays under its coarse cell.
  if (g->lv == lvl + 1) {
    c1 = g->px * T;
    r1 = g->py * T;
  } else if (g->lv == lvl) {
    c1 = (g->px / T) * T;
    r1 = (g->py / T) * T;
  } else {
    return RangeEnd::kOtherLevel;
  }
  *r = {c1 < 0 ? 0 : c1, c1 + T - 1 < gx ? c1 + T - 1 : gx - 1, r1 < 0 ? 0 : r1, r1 + T - 1 < gy ? r1 + T - 1 : gy - 1};
  return RangeEnd::kOk;
}

// Does not return, so the switch cases that call it cannot fall into the next case.
[[noreturn]] void LevelAmbiguous() {
  printf("Warning: Level Ambiguous");
  exit(-1);
}

const char* kNoPosition = "Warning: Some via has no position on coarsening level!\n";

// Net-by-net routing on one level; `after_lr` for the nets the relaxation could not map.
double LevelNetByNet(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid, SGDIM* mlgdim, int lvl, int top_flag,
                     bool after_lr) {
  if (p_nlist_head == nullptr) return 0.0;
  return via_variants::Guarded("multilevel net-by-net via assignment", [&] {
    SIGGRID* cells = via_variants::ListCapacityCells(p_sgrid, tier_no, mlgdim[lvl].grid_x, mlgdim[lvl].grid_y,
                                                     !after_lr, true);
    const long start = GetCpuTime();
    printf(after_lr ? "Beginning Signal Via Assignment Net by Net...(After LR)\n"
                    : "Beginning Signal Via Assignment Net by Net...\n");
    double total_wl = 0;
    const int via_inserted = via_variants::RouteNetsOneByOne(
        p_nlist_head,
        [&](GRAPH<leda_pnode, leda_pedge>** G, node* s, node* t, NETLIST* p) {
          MLConstructGraphNetworkForOneNet(G, 0, s, t, p, tier_no, p_sgrid, mlgdim, lvl, top_flag);
        },
        via_variants::PathAlgo::kDijkstra, false, total_wl);
    via_variants::ReportNetByNet(via_inserted, total_wl, via_variants::SecondsSince(start), false, false);
    // After the relaxation the capacity stays taken here, because
    // MLSignalViaAssignmentByLagragianRelaxation gives back the whole level in one sweep at its
    // end.
    if (!after_lr) via_variants::GiveCapacityBack(cells);
    (after_lr ? lr_netbynet_call_ct : netbynet_call_ct) += 1;
    return total_wl;
  });
}

}  // namespace

void ResetMultilevelState() {
  flow_total_cap = flow_call_ct = netbynet_call_ct = lr_netbynet_call_ct = relax_ct_call = 0;
}

// Needs the finest grid, its sizes and tier count in mlgdim[0], and the merge factor of each
// higher level; the sizes of those levels are written here. Returns level_num, or -1 when the
// finest grid is absent, a factor is below 1 or the array of a level cannot be allocated.
int BuildCoarseningGridsFromAdjacentLevelGrid(SIGGRID***** p_mlgrid, SGDIM* mlgdim, int level_num,
                                              FPPARAMETERS* /*p_param*/) {
  if (p_mlgrid[0] == nullptr) {
    printf("You must first construct the finest grid structure!\n");
    return -1;
  }
  // A merge factor below 1 has no coarser level (and would divide by zero): refused before
  // anything is built.
  for (int lv = 1; lv < level_num; lv++) {
    if (mlgdim[lv].times < 1) {
      printf("Error: merge factor %d of grid level %d is not positive\n", mlgdim[lv].times, lv);
      return -1;
    }
  }
  return via_variants::Guarded("coarsened via grids", [&] {
    const int tiers = mlgdim[0].layer;
    double dx, dy;
    GridStep(p_mlgrid[0], tiers > 1 ? 1 : 0, &dx, &dy);
    for (int lv = 1; lv < level_num; lv++) {
      const int times = mlgdim[lv].times;
      // A level that the factor does not divide is reported and built with truncated sizes:
      // the cells past the last whole block of times x times are left out of the coarse level.
      if (mlgdim[lv - 1].grid_x % times != 0 || mlgdim[lv - 1].grid_y % times != 0)
        printf("The row/column of grid structure should be an even numer\n");
      SGDIM& dim = mlgdim[lv];
      dim.grid_x = mlgdim[lv - 1].grid_x / times;
      dim.grid_y = mlgdim[lv - 1].grid_y / times;
      dim.layer = tiers;
      dim.level = lv;
      // The step carries over from level to level: 10 on the finest grid with factors 2 and then 3
      // gives 20 and 60.
      dx *= times;
      dy *= times;
      SIGGRID**** level = new (std::nothrow) SIGGRID***[tiers > 0 ? tiers : 1]();
      if (level == nullptr) {
        printf("Error: Failed to calloc memories!\n");
        return -1;
      }
      for (int t = 0; t < tiers; t++) {
        level[t] = new SIGGRID**[dim.grid_x]();
        for (int x = 0; x < dim.grid_x; x++) {
          level[t][x] = new SIGGRID*[dim.grid_y]();
          for (int y = 0; y < dim.grid_y; y++) {
            SIGGRID* c = NewSigGrid(x, y, t, lv, dx, dy);
            c->id = x * dim.grid_y + y;
            // Sums the block of the next finer level that this cell covers. With factor 2, cell
            // (1, 2) takes fine columns 2 to 3 and rows 4 to 5, so capacities 1, 0, 2 and 1 add 4.
            for (int i = 0; i < times; i++)
              for (int j = 0; j < times; j++) c->via_cap += p_mlgrid[lv - 1][t][x * times + i][y * times + j]->via_cap;
            level[t][x][y] = c;
          }
        }
      }
      // The next round reads its fine capacities from this entry, so it must be set before lv
      // advances.
      p_mlgrid[lv] = level;
    }
    return level_num;
  });
}

// Hands new arrays to the caller through the reference parameters. Entry i of NG, s and t belongs
// to the i-th net of the list, so the list order must not change while they are in use; nets past
// net_ct get no graph.
void MLConstructGraphNetwork(GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& edge_list,
                             NETLIST* p_nlist_head, int net_ct, int tier_no, SIGGRID**** p_sgrid, SGDIM* mlgdim,
                             int lvl, int top_flag) {
  via_variants::Guarded("multilevel per-net via graphs", [&] {
    const int n = net_ct > 0 ? net_ct : 0;
    edge_list = via_variants::NewEdgeLists(tier_no, mlgdim[lvl].grid_x, mlgdim[lvl].grid_y);
    NG = new GRAPH<leda_pnode, leda_pedge>*[n > 0 ? n : 1]();
    for (int i = 0; i < n; i++) NG[i] = new GRAPH<leda_pnode, leda_pedge>();
    s = new node[n > 0 ? n : 1]();
    t = new node[n > 0 ? n : 1]();
    printf("Beginning construct the graph network ...\n");
    via_variants::NetGraphSize total;
    int ct = 0;
    for (NETLIST* p = p_nlist_head; p != nullptr && ct < n; p = p->p_nxt, ct++) {
      via_variants::NetGraphBuild how;
      how.edge_list = edge_list;
      how.ct = ct;
      how.count_candidates = true;
      how.no_candidate_warning = true;
      how.range = [&](SIGVIA* v, int, via_variants::CellRange* r) {
        // Drops the count left from an earlier level, where the via had other candidates.
        v->pos_num = 0;
        switch (MultilevelRange(v, mlgdim, lvl, top_flag, r)) {
          case RangeEnd::kNoCell:
            fputs(kNoPosition, stdout);
            exit(-1);
          case RangeEnd::kOtherLevel:
            LevelAmbiguous();
          case RangeEnd::kOk:
            break;
        }
        return true;
      };
      via_variants::NetGraphSize one = via_variants::BuildNetGraph(*NG[ct], &s[ct], &t[ct], p->p_net, p_sgrid, how);
      total.nodes += one.nodes;
      total.edges += one.edges;
    }
    printf("Total number nodes and edges: %d, %d\n", total.nodes, total.edges);
  });
}

// Builds the graph of one net in NG[ct], which must exist already. A via without a cell is
// reported and its range refused, where MLConstructGraphNetwork ends the run; a cell of an
// unrelated level ends the run in both.
void MLConstructGraphNetworkForOneNet(GRAPH<leda_pnode, leda_pedge>** NG, int ct, node* s, node* t, NETLIST* p_nlist,
                                      int /*tier_no*/, SIGGRID**** p_sgrid, SGDIM* mlgdim, int lvl, int top_flag) {
  via_variants::Guarded("multilevel net graph", [&] {
    via_variants::NetGraphBuild how;
    how.net_node = true;
    how.count_candidates = true;
    how.range = [&](SIGVIA* v, int, via_variants::CellRange* r) {
      v->pos_num = 0;
      switch (MultilevelRange(v, mlgdim, lvl, top_flag, r)) {
        case RangeEnd::kNoCell:
          fputs(kNoPosition, stdout);
          return false;
        case RangeEnd::kOtherLevel:
          LevelAmbiguous();
        case RangeEnd::kOk:
          break;
      }
      return true;
    };
    via_variants::BuildNetGraph(*NG[ct], &s[ct], &t[ct], p_nlist->p_net, p_sgrid, how);
  });
}

int MLSignalViaAssignment(SIGVIA** layervia, int* la_sv_num, int tier_no, SIGGRID**** p_sgrid, SGDIM* mlgdim, int lvl,
                          NET* p_net_head, int top_flag) {
  return via_variants::Guarded("multilevel via assignment", [&] {
    // The field exit_on_shortage keeps its default of true, so a layer with too little capacity
    // ends the run.
    via_variants::LayerFlowSetup setup;
    setup.shape = via_variants::CellShape::kOneEdge;
    setup.range = [&](SIGVIA* v, via_variants::CellRange* r) {
      // Stricter than MultilevelRange, which would also take a cell on lvl itself: below the top a
      // via must come from level lvl + 1.
      if (top_flag != 1 && (v->p_grid == nullptr || v->p_grid->lv != lvl + 1)) {
        printf("Warning: Level Ambiguous!\n");
        return false;
      }
      return MultilevelRange(v, mlgdim, lvl, top_flag, r) == RangeEnd::kOk;
    };
    printf("Begin min-cost max-flow based assignment ...\n");
    const long start = GetCpuTime();
    via_variants::FlowTotals f =
        via_variants::RunFlowLayers(layervia, la_sv_num, tier_no, p_sgrid, &mlgdim[lvl], setup);
    // Added before the test for a refused range, so an abandoned call also leaves the capacity it
    // had summed, although it returns 0.
    flow_total_cap += f.cap;
    if (!f.done) return 0;
    printf("[TOTAL][Time:%.2f\n", via_variants::SecondsSince(start));
    const double w = CalNetLength(p_net_head, false);
    via_variants::PrintFlowTotals(f.inserted, la_sv_num[0], flow_total_cap, w,
                                  via_variants::MeanCongestion(f.congestion, tier_no));
    flow_call_ct += 1;
    return f.inserted;
  });
}

double MLNetByNetMultiLayerSignalViaAssignment(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                               int* /*la_sv_num*/, SGDIM* mlgdim, int lvl, int top_flag) {
  return LevelNetByNet(p_nlist_head, tier_no, p_sgrid, mlgdim, lvl, top_flag, false);
}

// Routes on the room that the mapping left and keeps its own use booked for the caller's sweep.
double LRMLNetByNetMultiLayerSignalViaAssignment(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                                 SGDIM* mlgdim, int lvl, int top_flag) {
  return LevelNetByNet(p_nlist_head, tier_no, p_sgrid, mlgdim, lvl, top_flag, true);
}

// Writes the paths into the vias first and then accepts nets by priority, with the nets of broken
// paths passed along. The returned list holds the failed nets, or is null, and the caller frees
// its nodes. The arrays valid, ecost and dist are not read.
NETLIST* MLMappingViaToGridWithPriority(NETLIST*& p_nlist_head, int* /*valid*/, int net_ct, node const* s, node const* t,
                                        GRAPH<leda_pnode, leda_pedge>**& NG, edge_array<double>** /*ecost*/,
                                        node_array<double>** /*dist*/, node_array<edge>** pred, int& via_inserted,
                                        int& failed, double& total_wl) {
  int count = 0;
  const std::set<const NET*> broken = via_variants::ReadPathsIntoVias(
      p_nlist_head, net_ct, s, t, NG, pred, "Warning: Disconnected Shortest Path!\n", &count);
  return via_variants::AcceptNetsByPriority(p_nlist_head, count, broken, via_variants::PriorityForm::kCollectFailed,
                                            via_inserted, failed, total_wl);
}

int MLSignalViaAssignmentByLagragianRelaxation(NETLIST*& p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                               SGDIM* mlgdim, int lvl, double lm_ub, int top_flag) {
  if (p_nlist_head == nullptr) return 0;
  return via_variants::Guarded("multilevel Lagrangian via assignment", [&] {
    const int gx = mlgdim[lvl].grid_x, gy = mlgdim[lvl].grid_y;
    via_variants::GraphRelaxation r(
        p_nlist_head, tier_no, p_sgrid, gx, gy,
        [&](GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& lists, int net_ct) {
          MLConstructGraphNetwork(NG, s, t, lists, p_nlist_head, net_ct, tier_no, p_sgrid, mlgdim, lvl, top_flag);
        },
        false);
    printf("Begin %d-th Relaxation ...\n", relax_ct_call);
    const long start = GetCpuTime();
    const auto solve = [&] { r.Solve(via_variants::PathAlgo::kAcyclic, true, "Warning: No path found for some net!\n"); };
    solve();
    r.FirstEvaluation();
    printf("Overflow before relaxation:%d (cost:%.2f, wire:%.2f)\n", r.of, r.L, r.total_wl);
    if (lvl == 0) AppendRecord("vp_table1.txt", "a+", "%.2f; ", r.total_wl);
    RecordFile rec("via_assignment.txt", "a");
    // Without overflow the first paths already fit, so the passes and the bounds record are left
    // out.
    if (r.of > 0) {
      printf("Relaxed Constraints:%d, The variables involved:%d\n", r.constraint_num, r.constraint_var);
      printf("[UPPERBOUND][%.2f];\n", lm_ub);
      via_variants::WriteBoundsRecord(rec, relax_ct_call == 0, lm_ub, r.of, r.L, r.total_wl, r.constraint_num,
                                      r.constraint_var, r.nodes, r.edges);
      // The solve above counts as pass 1, so the passes start at 2, with step factor 0.6, and end
      // once theta is under 0.001.
      via_variants::RunRelaxationPasses(
          {2, 0.6, 1e-3, lm_ub}, r.cells, r.L, r.total_wl, r.of, r.norm2,
          [&](double theta) {
            via_variants::UpdateCellCosts(r.NG, r.cells, theta, r.lists, tier_no, gx, gy, r.arrays->ecost);
          },
          solve);
    }
    // This also zeroes via_num, so that the sweep at the end does not add back the use counted by
    // the last solve.
    const int of = OverflowAfterRelaxation(r.cells);
    printf("Overflow after relaxation:%d\n", of);
    std::vector<int> valid(static_cast<size_t>(r.net_ct), 0);
    int via_inserted = 0, failed = 0;
    double wire = 0;
    NETLIST* failed_nets = MLMappingViaToGridWithPriority(p_nlist_head, valid.data(), r.net_ct, r.s, r.t, r.NG,
                                                          r.arrays->ecost, r.arrays->dist, r.arrays->pred,
                                                          via_inserted, failed, wire);
    if (failed_nets != nullptr) {
      // Only the wire length grows here; via_inserted and failed keep the figures of the mapping.
      wire += LRMLNetByNetMultiLayerSignalViaAssignment(failed_nets, tier_no, p_sgrid, mlgdim, lvl, top_flag);
      FreeNetListNodes(failed_nets);
    }
    // The level's capacity comes back; the vias keep their cells for the next finer level.
    for (int la = 1; la < mlgdim[lvl].layer; la++)
      for (int x = 0; x < gx; x++)
        for (int y = 0; y < gy; y++) {
          SIGGRID* c = p_sgrid[la][x][y];
          // A cell of capacity 4 that took 3 vias stands at via_cap 1 and via_num 3, and returns
          // to 4 and 0.
          c->via_cap += c->via_num;
          c->via_num = 0;
        }
    // Raised before the report, which is thus given 1 for the first relaxation, while the opening
    // line prints 0.
    relax_ct_call += 1;
    via_variants::ReportRelaxationEnd(rec, "[LAGRANGIAN]", of, via_variants::SecondsSince(start), relax_ct_call,
                                      failed, r.net_ct, via_inserted, r.L, wire);
    return 0;
  });
}
