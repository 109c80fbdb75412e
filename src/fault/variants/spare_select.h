// Exact choice of the spares of one group: which Ngs of its common candidates
// (GroupStsvCand[la][g]) the group gets so that the largest total Manhattan distance from one
// of its functional TSVs to the chosen spares is as small as possible; an integer program
// solved by GLPK.
#ifndef FP_FAULT_VARIANTS_SPARE_SELECT_H
#define FP_FAULT_VARIANTS_SPARE_SELECT_H

// P = members of vParts[g] (b), Q = candidates (d). Columns: a(b,d) = b·Q+d+1 binary, s(d) =
// P·Q+d+1 binary, w = (P+1)·Q+1 integer >= 0; rows: per b sum of a(b,d) fixed at Ngs; per d sum
// of a(b,d) - P·s(d) >= 0; per d sum of a(b,d) - s(d) <= P-1; sum of s(d) fixed at Ngs; per b
// sum of dist(b,d)·a(b,d) - w <= 0; minimise w. GLPK with proximity search and the exact
// solver's time limit. The chosen candidates (s(d) above 0.5, in candidate order) are appended
// to GroupInsertStsvByIlp[la][g] (repeated calls append again); returns that list's size.
// Returns -1 after one line, appending nothing, when GLPK finds no integer solution (fewer
// candidates than Ngs) or a layer, group, TSV or spare does not exist.
int compare_ILP(int la, int groupid);

#endif
