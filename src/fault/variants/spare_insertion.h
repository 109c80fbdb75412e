// Spare TSVs handed to the TSV groups of one boundary by min-cost maximum flow, the wire-length
// measures of using a spare in place of a group's functional TSVs, the wire-length increase of
// the first repair hops that the group solvers recorded, and the order of groups by yield.
//
// Terms, for a functional TSV t (f_TSV[layer][i]) and one of its sub-nets n: the lower sub-net
// is t->neta[1], the upper t->neta[2]. hpwl(box, points) extends the box (min_x, min_y, max_x,
// max_y) by every point outside it and is (max x - min x) + (max y - min y); a sub-net without
// pins has the empty box (minima 2147483647, maxima 0), so only the points count. The other via
// of n is, when n's sv_num is 2 or more, viaa[0] (the via below) for the lower sub-net and
// viaa[1] (the via above) for the upper; box(n) is n's pin box extended by its other via.
// Positions: a functional TSV's (x, y), a spare's (tsv_x, tsv_y).
//
// Every index is checked: a sub-net, via array or via that is absent leaves its term out, a
// group member that is not on the layer is skipped, and a spare or group that does not exist
// gives 0. Costs are truncated toward zero and saturate at INT_MAX.
#ifndef FP_FAULT_VARIANTS_SPARE_INSERTION_H
#define FP_FAULT_VARIANTS_SPARE_INSERTION_H

// Sum over the members t of group gid of d*d, d = the sum over t's sub-nets with sv_num >= 1 of
// hpwl(box(n), spare sid of boundary layer); divided by 1000.
int CalEdgeCostVek(int layer, int sid, int gid);

// Sum over the members t and their sub-nets n (lower, then upper) of the positive part of
// hpwl(B, spare) - hpwl(B, t), B = n's pin box extended by viaa[0] when n's sv_num is 2 or more
// (for the upper sub-net that is t itself).
int CalEdgeCostVek1(int layer, int sid, int gid);

// Sum over the members t of |hpwl(pin box of neta[1], spare) - hpwl(pin box of neta[1], t)| +
// the same for neta[2]; other vias and sv_num play no part.
int CalEdgeCostVekTest(int layer, int sid, int gid);

// The largest wire-length increase over the first hops recorded on the members t of group gid
// (entries j < num_count, at most Ngs): the hop's target P is f_TSV[layer][connect[j]] for
// label 0, s_TSV[layer][connect[j]] for label 1 (other labels, and targets that do not exist,
// are skipped); increase = sum over t's sub-nets with sv_num >= 1 of hpwl(box(n), P) minus the
// same with t's position. Resets every member's num_count to 0. 0 when no hop increases it.
double Wire_Increment(int layer, int gid);

// Hands the spares of boundary la to the groups of vParts: every group at most Ngs spares,
// every spare to at most one of the groups in its groupid list, giving spare s to group g
// costing CalEdgeCostVek(la, s, g); the most spares possible, at the least total cost among
// such choices. GroupInsertStsv[la] becomes one ascending spare list per group. Prints
// "\nBegin min-cost max-flow Stsv Insertion " as a line first and
// "\nLayer: %d; Group Num: %d; Insert Stsv Num: %d\n" last; a group number in a spare's list
// that has no group is left out with one line. Returns the number of spares handed out
// (0 for a negative la, after one line, nothing changed).
int InsertStsv(int la);

// Comparison of two group ids (pointers to int) for qsort: the higher GroupYield[temp_la] first,
// 0 for equal yields (a group without a yield entry comes after every group that has one).
int cmp1(const void* p, const void* q);

#endif
