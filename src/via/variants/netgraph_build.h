// The builder behind every per-net layered graph of the variants (all nets with edge lists,
// one net at a time, and their multilevel forms), which differ only in the candidate range of a
// via and in what they record.
#ifndef FP_VIA_VARIANTS_NETGRAPH_BUILD_H
#define FP_VIA_VARIANTS_NETGRAPH_BUILD_H

#include <functional>

#include "via/variants/netgraph.h"

namespace via_variants {

// Columns c1..c2 and rows r1..r2 of one grid.
struct CellRange {
  int c1, c2, r1, r2;
};

struct NetGraphBuild {
  // The candidate range of via number i of the net on the grid of its layer; false ends the
  // graph there (no further via, no sink edges, so the net has no path).
  std::function<bool(SIGVIA* via, int i, CellRange* range)> range;
  bool net_node = false;                // a net node (NETND) after the source, entered at cost 0
  leda_elist**** edge_list = nullptr;   // when set, an entry {ct, e} for every edge into a cell node
  int ct = 0;
  bool count_candidates = false;        // every candidate node adds 1 to its cell's cvia_num
  bool no_candidate_warning = false;    // print the warning for a via without candidate node
};

// Nodes made (ends, net node, cell nodes) and edges made apart from the sink edges.
struct NetGraphSize {
  int nodes = 0, edges = 0;
};

// Builds the layered graph of net into the empty graph G: s and t, then per via (lowest first)
// one RGRIDND node per cell with capacity of its range (column outer, row inner); the first via's
// nodes entered from the source (or the net node) at cost EdgeCost(net, cell, none, 0), a later
// via's from every node of the previous via at EdgeCost(net, cell, previous cell, i), printing
// "Warning: The graph is disconnected!" when no such edge exists; the last via's nodes lead to
// t at cost 0. Every edge has capacity 1 and its wire cost in the payload.
NetGraphSize BuildNetGraph(GRAPH<leda_pnode, leda_pedge>& G, node* s, node* t, NET* net, SIGGRID**** p_sgrid,
                           const NetGraphBuild& how);

// Edge-list heads for via layers 1..tier_no-1 of a grid_x x grid_y grid, all null (entry 0 null).
leda_elist**** NewEdgeLists(int tier_no, int grid_x, int grid_y);

// The edge list of a cell, or null when the cell lies outside the lists' layers and grid.
leda_elist* CellEdgeList(leda_elist**** edge_list, const SIGGRID* cell, int tier_no, int grid_x, int grid_y);

}  // namespace via_variants

#endif
