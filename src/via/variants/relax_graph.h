// The graph side shared by the relaxations over per-net layered graphs (with acyclic or
// Dijkstra shortest paths, on one grid or on a level of a multilevel grid): the per-net cost,
// multiplier, distance and predecessor arrays, the solve of all nets, and the multiplier update
// through the cells' edge lists.
#ifndef FP_VIA_VARIANTS_RELAX_GRAPH_H
#define FP_VIA_VARIANTS_RELAX_GRAPH_H

#include <functional>
#include <set>
#include <vector>

#include "via/record_file.h"
#include "via/variants/netgraph.h"
#include "via/variants/variant_util.h"

namespace via_variants {

// Arrays of net_ct entries, entry i bound to graph NG[i]: ecost (payload cost to start), lm (0
// to start; only when asked for), dist and pred. Freed with the object.
struct NetPathArrays {
  NetPathArrays(GRAPH<leda_pnode, leda_pedge>** NG, int net_ct, bool with_lm);
  ~NetPathArrays();
  NetPathArrays(const NetPathArrays&) = delete;
  NetPathArrays& operator=(const NetPathArrays&) = delete;

  int net_ct;
  edge_array<double>** ecost;
  edge_array<double>** lm;  // null without multiplier arrays
  node_array<double>** dist;
  node_array<edge>** pred;
};

enum class PathAlgo { kAcyclic, kDijkstra };

// One solve of all nets: the shortest path of every net with its current ecost; along the path
// every cell node's cell gets via_num += 1 and total_wl the payload cost of the edge into it.
// L adds dist[t] (0 for a sink not reached) with cost_from_dist, else the ecost of the edges into
// the cell nodes. A net whose path breaks off prints no_path_line.
void SolveNetPaths(GRAPH<leda_pnode, leda_pedge>** NG, node* s, node* t, NetPathArrays& a, PathAlgo algo,
                   bool cost_from_dist, const char* no_path_line, double& L, double& total_wl);

// The multiplier update of the Dijkstra relaxations (UpdateEdgeCost) on a cell list of a
// grid_x x grid_y grid whose edge lists cover via layers 1..tier_no-1; cells outside them are
// skipped.
void UpdateCellCosts(GRAPH<leda_pnode, leda_pedge>** NG, SIGGRID* p_cgrid_head, double theta,
                     leda_elist**** edge_list, int tier_no, int grid_x, int grid_y, edge_array<double>** ecost);

// Routes the nets of the list in list order, each through the graph that build(&G, &s, &t, node)
// makes in a new graph G (build may delete it and set it null: the net has no vias and is
// skipped): hpwl and hpwl_ub 0, the shortest path from s, walked back from t; every cell node on
// it takes the via of its layer (topmost first): via_num + 1, via_cap - 1, p_grid, valid 1, and
// the edge's wire cost goes to the net's hpwl and the total. A cell without room stops the walk
// with hpwl 0 (vias placed so far keep their cells); a path that breaks off prints "Warning: No
// path found for some nets!" with hpwl 0. With print_sizes every net's graph size is printed
// ("Number of Node and Edges (%d): %d, %d\n", its position). Returns the vias placed.
int RouteNetsOneByOne(NETLIST* p_nlist_head,
                      const std::function<void(GRAPH<leda_pnode, leda_pedge>**, node*, node*, NETLIST*)>& build,
                      PathAlgo algo, bool print_sizes, double& total_wl);

// The first step of the priority mappings: for the first net_ct nets of the list, every cell
// node on the net's path (walked back from t[ct] through pred[ct]) gives its cell to the via of
// its layer (topmost first; "Warning: Something wrong when mapping via locations!" when the
// layers differ), and the net's hpwl becomes the path's wire cost. Returns the nets whose path
// broke off or that have no graph, printing break_line (when not null) for each of them; *count
// becomes the number of nets walked.
std::set<const NET*> ReadPathsIntoVias(NETLIST* p_nlist_head, int net_ct, node const* s, node const* t,
                                       GRAPH<leda_pnode, leda_pedge>** NG, node_array<edge>** pred,
                                       const char* break_line, int* count);

// One step of a mapped path: the edge walked, the cell it enters (null at the net node) and the
// via that took the cell.
struct MappedStep {
  edge e;
  SIGGRID* cell;
  SIGVIA* via;
};

// Maps a net's path into its cells, walking back from t: at every cell node the via of its layer
// (topmost first) gets the cell as p_grid; with room (via_cap >= 1) it is accepted (via_num + 1,
// valid 1, the edge's ecost to cost, its wire cost to the net's hpwl and to total_wl,
// via_inserted + 1, "Warning: Something wrong when mapping via locations!" when the layers
// differ), else refused (valid 0, failing set); either way the cell's via_cap drops by one. With
// count_net_node the edge into the net node counts into cost, hpwl and total_wl as well. The
// steps go to `walked` when it is not null. Returns how the walk ended.
WalkEnd MapNetPath(const GRAPH<leda_pnode, leda_pedge>& G, node s, node t, const node_array<edge>& pred,
                   const edge_array<double>& ecost, NET* net, bool count_net_node, double& cost, double& total_wl,
                   int& via_inserted, bool& failing, std::vector<MappedStep>* walked);

// One relaxation's work over per-net graphs on a grid_x x grid_y grid: the cell list
// (BuildGridList; total_cap), the graphs with their edge lists from `build` (ConstructGraphNetwork
// or its multilevel form), the per-net arrays, and the running values. Freed with the object.
class GraphRelaxation {
 public:
  typedef std::function<void(GRAPH<leda_pnode, leda_pedge>**&, node*&, node*&, leda_elist****&, int)> Builder;
  GraphRelaxation(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid, int grid_x, int grid_y,
                  const Builder& build, bool with_lm);
  ~GraphRelaxation();
  GraphRelaxation(const GraphRelaxation&) = delete;
  GraphRelaxation& operator=(const GraphRelaxation&) = delete;

  // L = total_wl = 0, then SolveNetPaths.
  void Solve(PathAlgo algo, bool cost_from_dist, const char* no_path_line);
  // The first evaluation (with the constraint counters) and the graphs' node and edge counts.
  void FirstEvaluation();

  int net_ct = 0, tier_no, grid_x, grid_y, total_cap = 0;
  SIGGRID* cells = nullptr;
  GRAPH<leda_pnode, leda_pedge>** NG = nullptr;
  node* s = nullptr;
  node* t = nullptr;
  leda_elist**** lists = nullptr;
  NetPathArrays* arrays = nullptr;
  double L = 0, total_wl = 0, norm2 = 0;
  int of = 0, constraint_num = 0, constraint_var = 0, nodes = 0, edges = 0;
};

// The end of a relaxation's report: "Solution Time:%.2f\n", "After mapping (ct_call): %d\n"
// and the failed-nets line printed; "<tag>[ofalr:%d;lrtime:%.2f;netfam:%d;via_inserted:%d;
// cost:%.2f;wire:%.2f]\n" to the record.
void ReportRelaxationEnd(RecordFile& rec, const char* tag, int of, double secs, int ct_call, int failed, int net_ct,
                         int via_inserted, double L, double total_wl);

// The number of nodes and edges of all graphs.
void CountGraphs(GRAPH<leda_pnode, leda_pedge>** NG, int net_ct, int* nodes, int* edges);

}  // namespace via_variants

#endif
