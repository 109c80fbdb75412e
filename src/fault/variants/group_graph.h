// Repair graphs of one TSV group built from the TSV tables instead of a file, into the buffers
// that the graph-file loader fills, and their node-split graphs (numbering of
// fault/repair_graph.h).
//
// Group g of boundary la: functional TSVs 0..P-1 in the order of vParts[g]; spares 0..Q-1 in the
// order of the group's spare list (GroupInsertStsv[la][g], or GroupInsertStsvByIlp[la][g] for
// constructGraph2 and splitGraph2); in graphMatrix column j < P is functional TSV j and column
// P+k spare k. A point lies "inside" a functional TSV's candidate region when lx <= x <= rx and
// ly <= y <= ry (borders included).
//
// Every builder returns 0, or -1 after one line (a layer, group, member or spare that does not
// exist, or an allocation failure with the "Failed to allocate memories(...)" line); the graph
// is then not there. A split builder splits only the matrix that the matching builder made for
// the same layer, group and spare list (the graph's F and S travel with it): any other matrix
// is refused with one line.
#ifndef FP_FAULT_VARIANTS_GROUP_GRAPH_H
#define FP_FAULT_VARIANTS_GROUP_GRAPH_H

// Functional TSV j -> functional TSV k (k != j) when k's position is inside j's region; j ->
// spare k when the spare's position (tsv_x, tsv_y) lies inside j's region widened by the width
// of the spare's grid cell (dx) on the left and right and by its height (dy) at the bottom and
// top. Fills graphMatrix (P rows of P+Q), OriEdgeNum and OriedgeData (row-major, id = position,
// haveflow and type 0).
int constructGraph(int la, int groupid);

// The same functional-TSV edges; every functional TSV -> every spare of the group.
int constructGraphNew(int la, int groupid);

// As constructGraphNew on the spares GroupInsertStsvByIlp[la][g]; fills graphMatrix only
// (OriEdgeNum and OriedgeData keep what they held).
int constructGraph2(int la, int groupid);

// The functional-TSV edges only, in a P x P matrix of its own that is released at the end:
// fills OriFtsvEdgeNum and OriFtsvedgeData.
int constructFtsvGraph(int la, int groupid);

// Split graph (splitgraphMatrix, EdgeNum, edgeData) of the matrix that constructGraph or
// constructGraphNew built for (la, groupid), with F = P and S = Q of GroupInsertStsv[la][g].
int splitGraph(int la, int groupid);

// The same for the matrix of constructGraph2 (spares of GroupInsertStsvByIlp[la][g]).
int splitGraph2(int la, int groupid);

// Forgets which group graphMatrix was built for (tests; ResetRunState calls it).
void ResetGroupGraphState();

#endif
