// Repair yield of TSV groups: the probability that a group's defective functional TSVs are no
// more than its working spares, from independent defect probabilities (pro). Offered for a
// whole group, a set of TSVs with a given candidate list, one TSV, a pair, and a group with the
// spares actually given to it.
//
// "Ngs spares at the largest pro of a list" starts from 0, so an empty list gives spares that
// never fail. Every layer, group, TSV and spare number is checked against its table: a number
// outside gives one line naming the function and a yield of 0.
#ifndef FP_FAULT_VARIANTS_YIELD_H
#define FP_FAULT_VARIANTS_YIELD_H

#include <vector>

// Moves the marks m[0..n-1] to the next subset of the same size in the order that Comb visits
// them: the first mark with a free place behind it moves one place on, and the marks before it
// gather at the front. False, with m unchanged, when there is no next subset.
bool NextMarking(std::vector<char>& m);

// Probability that exactly k of the n independent events pg[0..n-1] happen, summed over every
// k-subset (enumerated by moving marks); 1 for n = 0, 0 when k is outside 0..n.
double Comb(int n, int k, double* pg);

// Probability that the defective functional TSVs (ngf of them, pgf) are no more than the
// working spares (ngs, pgs): sum over i = 0..min(ngs, ngf) of Comb(ngf, i, pgf) times the
// probability that at most ngs - i spares fail. 0 for a negative count.
double Calpgk(int ngf, double* pgf, int ngs, double* pgs);

// Group pid of boundary la: the num functional TSVs index[0..num-1] with Ngs spares at the
// largest pro of the group's common candidates GroupStsvCand[la][pid].
double getGroupYield(int la, int pid, int num, std::vector<int>& index);

// The num functional TSVs index[0..num-1] with Ngs spares at the largest pro of the spares
// listed in tempGroupStsvCand.
double getYield(int la, int num, int* index, std::vector<int>& tempGroupStsvCand);

// num copies of functional TSV ftsv with Ngs spares at the largest pro of its candidates
// CandStsv[la][ftsv].
double getOneFtsvYield(int la, int num, int ftsv);

// The pair c1, c2 with Ngs spares at MaxStsvPro[la] (which the grouping fills).
double getEdgeYield(int la, int c1, int c2);

// The group's functional TSVs with the spares given to it, GroupInsertStsv[la][pid] (or
// GroupInsertStsvByIlp[la][pid]), each at its own pro; all of them count, also beyond Ngs.
double getGroupAccurateYield(int la, int pid, int num, std::vector<int>& index);
double getGroupAccurateYieldByIlp(int la, int pid, int num, std::vector<int>& index);

// The largest pro among the spares of la; 0 when there is none.
double getMaxStsvPro(int la);

#endif
