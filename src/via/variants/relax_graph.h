// The graph side shared by the relaxations over per-net layered graphs (with acyclic or
// Dijkstra shortest paths, on one grid or on a level of a multilevel grid): the per-net cost,
// multiplier, distance and predecessor arrays, the solve of all nets, and the multiplier update
// through the cells' edge lists.
#ifndef FP_VIA_VARIANTS_RELAX_GRAPH_H
#define FP_VIA_VARIANTS_RELAX_GRAPH_H

#include "via/variants/netgraph.h"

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

// The number of nodes and edges of all graphs.
void CountGraphs(GRAPH<leda_pnode, leda_pedge>** NG, int net_ct, int* nodes, int* edges);

}  // namespace via_variants

#endif
