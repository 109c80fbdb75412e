// Variants of the heuristic repair solver (fault/repair_heuristic.h): the same routing core,
// initial routing, rip-up loop and trace-back, differing in where the graph comes from, the
// capacity of the routed functional TSV's split edge (how many spares it may reach), the cost
// base of a new shift edge, the initial routing order and where the result goes:
//
//   variant                      graph                              capacity  cost  order
//   solve_heuristic_e1()         file "data/G_1/G_<graphnum>.txt"   Flow      10^d  0..F-1
//   solve_heuristic(la, g, fv)   constructGraph + splitGraph        fv        10^d  0..F-1
//   solve_heuristic_New(la, g)   constructGraphNew + splitGraph     S         10^d  0..F-1
//   solve_heuristic2(la, g)      constructGraph + splitGraph        S         5^d   F-1..0
//   solve_heuristic3(la, g)      constructGraph + splitGraph        S         10^d  0..F-1
//   solve_heuristic4(la, g)      constructGraph2 + splitGraph2      S         10^d  0..F-1
//
// Costs are 64-bit and saturate at the graph layer's cost limit, as in the run's solver. The
// paths reported, counted and recorded are those of the best iteration (whose largest in-degree
// is the Degree returned). A group of F functional TSVs and S spares is numbered as in
// fault/variants/group_graph.h (member j is in-node j, the group's spare k is in-node F+k).
// "%s-fp/..." names take the circuit name (infile) twice; every record file is appended to and
// data records end without a line end. Flow records are those of the run's solver: "\n\n\n",
// then "FtsvId:%d,SplitStsvId:%d,EdgeId:%d\n" per path edge, spare end first.
//
// First hops (solve_heuristic, solve_heuristic_New, solve_heuristic3 with the spares of
// GroupInsertStsv, solve_heuristic4 with those of GroupInsertStsvByIlp): the shift edge that
// leaves each path's functional TSV is appended to that TSV's label / connect arrays as
// RecordFirstHops (fault/variants/group_solve.h) describes, at most Ngs entries per TSV.
//
// A group whose graph cannot be built or split (a layer, group, member or spare that does not
// exist; the builder printed why) is not solved: nothing is written and -1 is returned. A group
// without functional TSVs routes nothing and draws nothing: Degree 0.
#ifndef FP_FAULT_VARIANTS_REPAIR_HEURISTIC_VARIANTS_H
#define FP_FAULT_VARIANTS_REPAIR_HEURISTIC_VARIANTS_H

// HeuristicUseStsv[GroupId] = the spares reached (the table enlarged first); appends
// "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, FlowNum:%d, Degree:%d, UseStsvNum:%d, " to
// "data/Heu_data.txt" and the flow records to "data/Heu_Flow.txt". Returns the Degree, or -1
// when the graph cannot be read or its Flow is negative (one line; nothing written).
int solve_heuristic_e1();

// HeuristicUseStsv[groupid] = the spares reached; first hops; appends
// "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, Degree:%d, " to "%s-fp/%s_Heu_data.txt" and the
// flow records to "%s-fp/%s_Heu_Flow.txt". A negative flowvek is refused (one line, -1).
int solve_heuristic(int la, int groupid, int flowvek);

// HeuristicUseStsv[groupid] = the spares reached; first hops; appends
// "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, " (EdgeNum = OriEdgeNum)
// to "%s-fp/%s_Heu_data.txt", then the group's graph to "%s-fp/%s_Graph.txt" as one block
// "\n\n" + the repair-graph file text (fault/repair_graph.h: header with la, groupid,
// OriEdgeNum, F, S, then one "EdgeId:%d, Source:%d, End:%d" line per OriedgeData entry), then
// the flow records to "%s-fp/%s_Heu_Flow.txt". A block cut out without its two leading line
// ends is a graph file that the repair-graph reader loads into the same split graph.
int solve_heuristic_New(int la, int groupid);

// Prints "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, Degree:%d\n"; no file, no table.
int solve_heuristic2(int la, int groupid);

// First hops only; no output, no table.
int solve_heuristic3(int la, int groupid);

// First hops only (spares of GroupInsertStsvByIlp); no output, no table.
int solve_heuristic4(int la, int groupid);

// Releases a group graph that was built but not solved: graphMatrix and splitgraphMatrix
// whatever their dimensions (each keeps the size it was built with, so a graph built from
// either spare list is freed whole).
void free_graphMatrix(int la, int groupid);

#endif
