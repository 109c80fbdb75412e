// Per-net layered via graphs. Every multi-tier net gets its own small acyclic graph: one layer of
// nodes per via, one node per candidate cell of that via, and edges only between the candidate
// cells of consecutive vias, so that a source-to-sink path picks one cell per via and costs the
// net's wire length with its vias at the centres of those cells. Beside the graphs every cell of
// a via layer keeps the list of the graph edges (of all nets) that enter its nodes, so that a
// relaxation can add the cell's Lagrange multiplier to exactly those edges.
#ifndef FP_VIA_VARIANTS_NETGRAPH_H
#define FP_VIA_VARIANTS_NETGRAPH_H

#include "core/circuit.h"
#include "platform/graph/graph.h"
#include "via/signalvia.h"

// One entry of a cell's edge list.
typedef struct tagleda_edgelist {
  int nt;                          // the net's position in its list, also its graph's index
  edge e;                          // an edge of graph nt that enters the cell's node
  struct tagleda_edgelist* p_nxt;  // next entry of the same cell
} leda_elist;

// Builds for the first net_ct nets of the list (multi-tier nets) NG[i] (each new), its source
// s[i] and sink t[i], and edge_list[la][column][row] for via layers la = 1..tier_no-1 (entry 0
// null; heads null when no edge enters the cell), newest entry first. A via's candidates are the
// cells with capacity of its box region widened by CandidatePositionRange with threshold 0.1
// (its pos_num and the counted cells' cvia_num change). Prints "Beginning construct the graph
// network ..." and "Total number nodes and edges: %d, %d\n" (sink edges not counted), and the
// warnings for a via without candidate and a graph without edge between two vias. A net without
// vias gets a graph with only its two end nodes (no path).
void ConstructGraphNetwork(GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& edge_list,
                           NETLIST* p_nlist_head, int net_ct, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim);

// Frees what ConstructGraphNetwork or MLConstructGraphNetwork returned for net_ct nets on a grid
// of grid_x x grid_y cells: the graphs (null entries skipped), the end-node arrays, every edge-list
// entry and the edge-list arrays. The four pointers become null.
void FreeGraphNetwork(GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& edge_list,
                      int net_ct, int tier_no, int grid_x, int grid_y);

#endif
