// Checks on the repair graph of one spare group (built by the group graph builders), each on
// the graph layer: the busiest TSV of a minimum spanning tree, the strongly connected components
// among the functional TSVs, whether every functional TSV reaches a spare, and the fewest
// edge-disjoint repair paths of any functional TSV.
//
// Nodes: functional TSV b of the group is node id b (VIAND), spare d is node id P+d (GRIDND).
// Every check returns -1 when the group's graph cannot be built (the builder prints why) and
// releases the matrices it built.
#ifndef FP_FAULT_VARIANTS_GRAPH_CHECKS_H
#define FP_FAULT_VARIANTS_GRAPH_CHECKS_H

// The largest value solve_msp has returned in this run, with the group's P and Q (kept, read by
// no other operation).
extern int msp_max_degree;
extern int msp_ftsv_num;
extern int msp_stsv_num;

// constructGraph; undirected edges between functional TSVs i < j that have an edge each way
// (weight: their Manhattan distance, truncated) and from every functional TSV to every spare of
// the group (weight: the distance to the spare's position, truncated); a minimum spanning tree;
// returns the largest number of tree edges at one node (0 for a graph without edges).
int solve_msp(int la, int groupid);

// constructFtsvGraph: the number of strongly connected components of the directed
// functional-TSV graph (0 for an empty group).
int solve_connected_components(int la, int groupid);

// constructGraph, directed: 1 when a breadth-first search from every functional TSV reaches a
// spare, else 0 (1 for an empty group).
int solve_connect(int la, int groupid);

// constructGraph; per functional TSV b a maximum flow from a source (edge to b of capacity Q)
// over the group's edges (capacity 1) to a sink (an edge of capacity 1 from every spare): the
// smallest flow value over all b, 1000 for an empty group.
int solve_num_maxflow(int la, int groupid);

// Puts msp_max_degree, msp_ftsv_num and msp_stsv_num back to 0.
void ResetGraphCheckState();

#endif
