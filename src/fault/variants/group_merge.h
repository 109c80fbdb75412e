// Spare sharing between functional TSVs and groups, group merging and compaction of the group
// tables (vParts, vparts, GroupStsvCand, GroupYield, GroupLabel, groupNum).
//
// A TSV lies "inside" another's candidate region when lx <= x <= rx and ly <= y <= ry (borders
// included). Shared entries of two lists: every entry of the first counted once, at its first
// match in the second. Layer, group and TSV numbers are checked against their tables; a number
// outside gives one line naming the function and a result of 0 (or no change).
#ifndef FP_FAULT_VARIANTS_GROUP_MERGE_H
#define FP_FAULT_VARIANTS_GROUP_MERGE_H

#include <vector>

// Entries of CandStsv[la][c1] that also occur in CandStsv[la][c2].
int CommonStsvNumforEdge(int la, int c1, int c2);

// 10 when each of c1, c2 lies inside the other's region, 5 when exactly one does, else 0.
double ConnectforEdge(int la, int c1, int c2);

// 50 when each lies inside the other's region, 30 when exactly one does, else 10.
double FtsvCostforEdge(int la, int c1, int c2);

// The smallest Manhattan distance between the two TSVs of the first nhedges pairs of
// FtsvEdge[la] (at most the pairs there are); 2147483647.0 when there is none.
double getMinDisVek(int nhedges, int la);

// Appends to tempGroupStsvCand, in spare order, every spare k of la that is a candidate of all
// num functional TSVs index[0..num-1] (S_Fmapping[la][k][index[j]] summed over j equals num);
// nothing when num is 0. Returns how many it appended.
int CommonStsvforGroup(int la, int num, int* index, std::vector<int>& tempGroupStsvCand);

// Entries of GroupStsvCand[la][id1] that also occur in GroupStsvCand[la][id2].
int CommonStsvforTwoGroup(int la, int id1, int id2);

// Merges the group with the larger number (hi) into the one with the smaller (lo): hi's members
// are appended to lo's (vParts[hi] keeps them) with vparts = lo, GroupLabel[hi] = 1, lo's
// candidates keep only those that hi also has, and lo's yield is recomputed (getGroupYield).
// Merging a group with itself changes nothing. GroupLabel grows to one entry per group (0).
void MergeTwoGroup(int la, int id1, int id2);

// Drops the groups labelled merged and numbers the rest 0, 1, ... in their order: vParts,
// GroupStsvCand[la] and GroupYield[la] rebuilt, vparts and every member's groupid set,
// groupNum[la] = the new count, and GroupLabel one 0 per new group.
void UpdateGroup(int la);

#endif
