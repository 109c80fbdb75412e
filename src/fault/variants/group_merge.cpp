/*
 * Scores how far pairs of functional TSVs or groups share spares and regions, then joins groups
 * and renumbers the survivors. The measures read the group tables without changing them, whereas
 * MergeTwoGroup and UpdateGroup rewrite them. MergeTwoGroup folds one group into another and
 * merely labels the absorbed one, so group numbers stay valid through a series of merges;
 * UpdateGroup then drops the labelled groups. vParts has no layer index, so la must be the layer
 * whose groups it currently holds.
 */
#include "fault/variants/group_merge.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "fault/tables.h"
#include "fault/variants/tsv_access.h"
#include "fault/variants/yield.h"
#include "via/signalvia.h"

using namespace fault_variants;

namespace {

// Not symmetric when entries repeat: {3, 3, 5} against {3, 7} gives 2, the other way round 1.
int SharedEntries(const std::vector<int>& a, const std::vector<int>& b) {
  int n = 0;
  for (int x : a)
    if (std::find(b.begin(), b.end(), x) != b.end()) ++n;
  return n;
}

bool Inside(const SIGVIA* p, const SIGVIA* region) {
  return region->lx <= p->x && p->x <= region->rx && region->ly <= p->y && p->y <= region->ry;
}

// How many of c1, c2 lie inside the other's region (0, 1 or 2); -1 after one line when a TSV
// does not exist.
int InsideCount(const char* who, int la, int c1, int c2) {
  const SIGVIA* a = FtsvAt(la, c1);
  const SIGVIA* b = FtsvAt(la, c2);
  if (a == nullptr || b == nullptr) {
    printf("%s: functional TSV %d or %d of layer %d does not exist\n", who, c1, c2, la);
    return -1;
  }
  return (Inside(a, b) ? 1 : 0) + (Inside(b, a) ? 1 : 0);
}

}  // namespace

int CommonStsvNumforEdge(int la, int c1, int c2) {
  const std::vector<int>* a = CandidatesOf(la, c1);
  const std::vector<int>* b = CandidatesOf(la, c2);
  if (a == nullptr || b == nullptr) {
    printf("CommonStsvNumforEdge: functional TSV %d or %d of layer %d has no candidate list\n", c1, c2, la);
    return 0;
  }
  return SharedEntries(*a, *b);
}

double ConnectforEdge(int la, int c1, int c2) {
  switch (InsideCount("ConnectforEdge", la, c1, c2)) {
    case 2: return 10.0;
    case 1: return 5.0;
    default: return 0.0;
  }
}

double FtsvCostforEdge(int la, int c1, int c2) {
  switch (InsideCount("FtsvCostforEdge", la, c1, c2)) {
    case 2: return 50.0;
    case 1: return 30.0;
    case 0: return 10.0;
    // A missing TSV costs 0, which sets it apart from the 10 of a pair with neither inside the
    // other's region.
    default: return 0.0;
  }
}

double getMinDisVek(int nhedges, int la) {
  double smallest = 2147483647.0;
  if (!InRange(FtsvEdge, la)) return smallest;
  const std::vector<std::pair<int, int>>& pairs = FtsvEdge[static_cast<std::size_t>(la)];
  // A negative nhedges is raised to 0 first; cast directly to size_t it would become huge and
  // select every pair.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(nhedges, 0)), pairs.size());
  for (std::size_t e = 0; e < n; ++e) {
    const SIGVIA* a = FtsvAt(la, pairs[e].first);
    const SIGVIA* b = FtsvAt(la, pairs[e].second);
    if (a == nullptr || b == nullptr) {
      printf("getMinDisVek: pair %d of layer %d names a functional TSV that does not exist\n",
             static_cast<int>(e), la);
      continue;
    }
    smallest = std::min(smallest, std::fabs(a->x - b->x) + std::fabs(a->y - b->y));
  }
  return smallest;
}

int CommonStsvforGroup(int la, int num, int* index, std::vector<int>& tempGroupStsvCand) {
  // With num = 0 the sum below would equal num for every spare, and all of them would be appended.
  if (num <= 0 || index == nullptr) return 0;
  if (!InRange(S_Fmapping, la)) {
    printf("CommonStsvforGroup: no spare-to-TSV flags of layer %d\n", la);
    return 0;
  }
  const std::vector<std::vector<int>>& map = S_Fmapping[static_cast<std::size_t>(la)];
  // Checked before the first append, so a bad index leaves tempGroupStsvCand as it was.
  for (int j = 0; j < num; ++j)
    if (index[j] < 0 || index[j] >= FtsvCount(la)) {
      printf("CommonStsvforGroup: functional TSV %d of layer %d does not exist\n", index[j], la);
      return 0;
    }
  int appended = 0;
  for (std::size_t k = 0; k < map.size(); ++k) {
    int sum = 0;
    // With flags of 0 and 1 the sum reaches num when no TSV lacks the spare: flags 1 and 0 for two
    // TSVs give 1, not 2, and the spare is left out. A row too short for an index adds 0.
    for (int j = 0; j < num; ++j)
      if (InRange(map[k], index[j])) sum += map[k][static_cast<std::size_t>(index[j])];
    if (sum == num) {
      tempGroupStsvCand.push_back(static_cast<int>(k));
      ++appended;
    }
  }
  return appended;
}

int CommonStsvforTwoGroup(int la, int id1, int id2) {
  const std::vector<int>* a = GroupEntry(GroupStsvCand, la, id1);
  const std::vector<int>* b = GroupEntry(GroupStsvCand, la, id2);
  if (a == nullptr || b == nullptr) {
    printf("CommonStsvforTwoGroup: layer %d has no candidate list of group %d or %d\n", la, id1, id2);
    return 0;
  }
  return SharedEntries(*a, *b);
}

void MergeTwoGroup(int la, int id1, int id2) {
  // Without this the loop below would append to the very vector it is reading.
  if (id1 == id2) return;
  const int lo = std::min(id1, id2), hi = std::max(id1, id2);
  // Testing hi covers lo as well, since lo is smaller and not negative.
  if (lo < 0 || !InRange(vParts, hi) || GroupEntry(GroupStsvCand, la, hi) == nullptr ||
      GroupEntry(GroupYield, la, hi) == nullptr) {
    printf("MergeTwoGroup: layer %d has no group %d or %d\n", la, id1, id2);
    return;
  }
  if (GroupLabel.size() < vParts.size()) GroupLabel.resize(vParts.size(), 0);
  std::vector<int>& low = vParts[static_cast<std::size_t>(lo)];
  for (int member : vParts[static_cast<std::size_t>(hi)]) {
    low.push_back(member);
    if (InRange(vparts, member)) vparts[static_cast<std::size_t>(member)] = lo;
  }
  GroupLabel[static_cast<std::size_t>(hi)] = 1;
  std::vector<int>& cand = *GroupEntry(GroupStsvCand, la, lo);
  const std::vector<int>& other = *GroupEntry(GroupStsvCand, la, hi);
  // Collected in lo's order: {2, 5, 9} with {9, 2} leaves {2, 9}.
  std::vector<int> kept;
  for (int k : cand)
    if (std::find(other.begin(), other.end(), k) != other.end()) kept.push_back(k);
  cand.swap(kept);
  *GroupEntry(GroupYield, la, lo) = getGroupYield(la, lo, static_cast<int>(low.size()), low);
}

void UpdateGroup(int la) {
  if (la < 0) {
    printf("UpdateGroup: layer %d does not exist\n", la);
    return;
  }
  std::vector<std::vector<int>> members, cands;
  std::vector<double> yields;
  for (std::size_t g = 0; g < vParts.size(); ++g) {
    // Groups past the end of GroupLabel count as unmerged, so this also works before any merge.
    // Labels {0, 1, 0} keep old groups 0 and 2, which become 0 and 1.
    if (g < GroupLabel.size() && GroupLabel[g] != 0) continue;
    members.push_back(vParts[g]);
    const std::vector<int>* c = GroupEntry(GroupStsvCand, la, static_cast<int>(g));
    // An empty list, like the 0.0 yield below, fills in for a missing entry so that the three
    // tables stay aligned by group number.
    cands.push_back(c != nullptr ? *c : std::vector<int>());
    const double* y = GroupEntry(GroupYield, la, static_cast<int>(g));
    yields.push_back(y != nullptr ? *y : 0.0);
  }
  const int count = static_cast<int>(members.size());
  vParts.swap(members);
  LayerRow(GroupStsvCand, la).swap(cands);
  LayerRow(GroupYield, la).swap(yields);
  // Runs after the swap, when a position in vParts is the new group number.
  for (int g = 0; g < count; ++g)
    for (int member : vParts[static_cast<std::size_t>(g)]) {
      if (InRange(vparts, member)) vparts[static_cast<std::size_t>(member)] = g;
      if (SIGVIA* v = FtsvAt(la, member)) v->groupid = g;
    }
  if (groupNum.size() <= static_cast<std::size_t>(la)) groupNum.resize(static_cast<std::size_t>(la) + 1, 0);
  groupNum[static_cast<std::size_t>(la)] = count;
  // Cleared so that labels of the old numbering cannot drop a renumbered group on the next call.
  GroupLabel.assign(static_cast<std::size_t>(count), 0);
}
