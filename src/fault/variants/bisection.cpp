/*
 * Groups the functional TSVs of one boundary by recursive bisection. The entry function turns the
 * TSV pairs into a weighted hypergraph, clears the old groups and starts the recursion on the full
 * set. A set with enough common spares and a high enough yield becomes a group; otherwise it is
 * cut in two and each side is tried again, down to single TSVs. Groups are numbered in the order
 * they are found, through the shared tables vParts and vparts.
 */
#include "fault/variants/bisection.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "fault/tables.h"
#include "fault/variants/group_merge.h"
#include "fault/variants/tsv_access.h"
#include "fault/variants/yield.h"
#include "platform/partition/hmetis.h"
#include "via/signalvia.h"

using namespace fault_variants;

namespace {

// The option values of every bisection of the grouping (what `options` points to).
int bisection_options[9];

// The values are copied to static storage because options keeps pointing at them after this call
// returns.
void SetBisectionOptions() {
  const int values[9] = {1, 10, 1, 1, 1, 0, 0, -1, 0};
  std::copy(values, values + 9, bisection_options);
  options = bisection_options;
}

// Row la of a per-boundary group table, which then has exactly groups entries.
template <class T>
std::vector<T>& GroupRow(std::vector<std::vector<T>>& table, int la, int groups) {
  std::vector<T>& row = LayerRow(table, la);
  row.resize(static_cast<std::size_t>(groups));
  return row;
}

// Appends a new group of the given functional TSVs with its yield and candidates.
void NewGroup(int la, const std::vector<int>& tsvs, double yield, const std::vector<int>& cands) {
  // The new group's number is the count of groups so far, so vParts must be cleared before a
  // boundary is grouped.
  const int q = static_cast<int>(vParts.size());
  vParts.push_back(tsvs);
  for (int t : tsvs)
    if (InRange(vparts, t)) vparts[static_cast<std::size_t>(t)] = q;
  // Sizing the rows to q + 1 also cuts entries left by an earlier grouping: the first group
  // shrinks an old row of five to one.
  GroupRow(GroupYield, la, q + 1)[static_cast<std::size_t>(q)] = yield;
  GroupRow(GroupStsvCand, la, q + 1)[static_cast<std::size_t>(q)] = cands;
}

// A group of the single functional TSV tsv with its own candidates.
void SingleGroup(int la, int tsv) {
  const std::vector<int>* cands = CandidatesOf(la, tsv);
  NewGroup(la, {tsv}, getOneFtsvYield(la, 1, tsv), cands != nullptr ? *cands : std::vector<int>());
}

// One part of a bisected vertex set: its functional TSVs and its own hypergraph.
struct SubHypergraph {
  // Maps a local vertex number to its functional TSV; eind holds local numbers, not TSV numbers.
  std::vector<int> index;
  // Starts with 0 so that it always has one entry more than there are hyperedges.
  std::vector<int> eptr{0};
  std::vector<int> eind;
  std::vector<int> hewgts;
};

}  // namespace

void recursivePartitionVek(int la) {
  const int F = FtsvCount(la);
  // The clamp keeps the size valid for a negative la, for which the store below is skipped.
  if (MaxStsvPro.size() <= static_cast<std::size_t>(std::max(la, 0))) MaxStsvPro.resize(static_cast<std::size_t>(std::max(la, 0)) + 1, 0.0);
  if (la >= 0) MaxStsvPro[static_cast<std::size_t>(la)] = getMaxStsvPro(la);

  // The pairs of the boundary's functional TSVs (a pair naming a TSV that does not exist is left out).
  std::vector<std::pair<int, int>> pairs;
  if (InRange(FtsvEdge, la))
    for (const std::pair<int, int>& e : FtsvEdge[static_cast<std::size_t>(la)])
      if (e.first >= 0 && e.first < F && e.second >= 0 && e.second < F) pairs.push_back(e);
  const int nhedges = static_cast<int>(pairs.size());
  std::vector<int> shared(pairs.size());
  std::vector<double> connect(pairs.size());
  // Shared counts are gathered for all pairs first, because each weight is scaled by their
  // maximum.
  for (std::size_t e = 0; e < pairs.size(); ++e) {
    shared[e] = CommonStsvNumforEdge(la, pairs[e].first, pairs[e].second);
    connect[e] = ConnectforEdge(la, pairs[e].first, pairs[e].second);
  }
  const int cmax = getMaxComStsvNum(nhedges, shared.data());

  // Every hyperedge has two vertices: pairs (0,2) and (1,2) give eptr {0, 2, 4} and eind {0, 2, 1,
  // 2}.
  std::vector<int> eptr(pairs.size() + 1), eind(2 * pairs.size()), hewgts(pairs.size());
  for (std::size_t e = 0; e < pairs.size(); ++e) {
    eptr[e] = static_cast<int>(2 * e);
    eind[2 * e] = pairs[e].first;
    eind[2 * e + 1] = pairs[e].second;
    // The weight is truncated to a whole number for the partitioner.
    hewgts[e] = static_cast<int>(getEdgeWeightVek(la, pairs[e].first, pairs[e].second, nullptr, shared.data(),
                                                  connect.data(), static_cast<int>(e), 0.0, cmax));
  }
  eptr[pairs.size()] = static_cast<int>(2 * pairs.size());

  SetBisectionOptions();
  vParts.clear();
  vparts.assign(static_cast<std::size_t>(F), -1);
  // At the top level local numbers equal TSV numbers, which is why the pairs could go into eind
  // unchanged.
  std::vector<int> index(static_cast<std::size_t>(F));
  for (int v = 0; v < F; ++v) index[static_cast<std::size_t>(v)] = v;
  recursiveVek(la, index.data(), F, nhedges, eptr.data(), eind.data(), hewgts.data());
}

// Vertices in eind are positions in index, and both are renumbered at each level. Every TSV passed
// in ends up in exactly one group.
void recursiveVek(int la, int* index, int nvtxs, int nhedges, int* eptr, int* eind, int* hewgts) {
  if (nvtxs <= 0) return;
  std::vector<int> tsvs(index, index + nvtxs);
  std::vector<int> common;
  const int found = CommonStsvforGroup(la, nvtxs, index, common);
  // Both tests must pass: at least Ngs + 1 common spares, and a yield strictly above Target_Yield.
  if (found >= Ngs + 1) {
    const double yield = getYield(la, nvtxs, index, common);
    if (yield > Target_Yield) {
      NewGroup(la, tsvs, yield, common);
      return;
    }
  }
  // Two TSVs that fail together can only be separated, so no bisection is needed. A single TSV
  // becomes a group even when it failed the tests above.
  if (nvtxs == 2) {
    SingleGroup(la, index[0]);
    SingleGroup(la, index[1]);
    return;
  }
  if (nvtxs == 1) {
    SingleGroup(la, index[0]);
    return;
  }

  // The -1 start value makes a vertex that the partitioner left unassigned fail the check below.
  std::vector<int> part(static_cast<std::size_t>(nvtxs), -1);
  int edgecut = 0;
  // The options are unset when the recursion is entered without recursivePartitionVek, for
  // instance after a reset.
  if (options == nullptr) SetBisectionOptions();
  HMETIS_PartRecursive(nvtxs, nhedges, vwgts, eptr, eind, hewgts, npart, ubfactor, options, part.data(), &edgecut);
  for (int p : part)
    if (p != 0 && p != 1) {
      printf("ERROR| more than 2 partitions\n");
      fflush(stdout);
      exit(-1);
    }
  // An empty side would repeat this set forever: split it into its two halves instead.
  const long ones = std::count(part.begin(), part.end(), 1);
  // With five vertices the first two go to side 0 and the other three to side 1. At least three
  // vertices remain here, so both sides are non-empty and smaller than the set, which ends the
  // recursion.
  if (ones == 0 || ones == nvtxs)
    for (int v = 0; v < nvtxs; ++v) part[static_cast<std::size_t>(v)] = v < nvtxs / 2 ? 0 : 1;

  SubHypergraph sub[2];
  std::vector<int> renumbered(static_cast<std::size_t>(nvtxs));
  for (int v = 0; v < nvtxs; ++v) {
    SubHypergraph& s = sub[part[static_cast<std::size_t>(v)]];
    // With index {4, 7, 9} and part {0, 1, 0}, side 0 gets index {4, 9} and its vertices 0 and 2
    // become 0 and 1.
    renumbered[static_cast<std::size_t>(v)] = static_cast<int>(s.index.size());
    s.index.push_back(index[v]);
  }
  for (int e = 0; e < nhedges; ++e) {
    const int a = eind[eptr[e]], b = eind[eptr[e] + 1];
    if (a < 0 || a >= nvtxs || b < 0 || b >= nvtxs) continue;
    // A pair cut by the bisection belongs to neither side and has no influence on later cuts.
    if (part[static_cast<std::size_t>(a)] != part[static_cast<std::size_t>(b)]) continue;
    SubHypergraph& s = sub[part[static_cast<std::size_t>(a)]];
    s.eind.push_back(renumbered[static_cast<std::size_t>(a)]);
    s.eind.push_back(renumbered[static_cast<std::size_t>(b)]);
    s.eptr.push_back(static_cast<int>(s.eind.size()));
    s.hewgts.push_back(hewgts[e]);
  }
  // Side 0 is grouped completely before side 1, so its groups get the lower numbers.
  for (SubHypergraph& s : sub)
    recursiveVek(la, s.index.data(), static_cast<int>(s.index.size()), static_cast<int>(s.hewgts.size()),
                 s.eptr.data(), s.eind.data(), s.hewgts.data());
}

double getEdgeWeightVek(int /*la*/, int /*c1*/, int /*c2*/, double* /*edgeyield*/, int* edgecomStsvNum,
                        double* edgeconnect, int i, double /*maxedgeyield*/, int maxnum) {
  // With lamda_a 0.5, two shared spares of at most four and a connect value of 3, the weight is
  // 125 + 150 = 275. A maximum of 0 drops the shared term instead of dividing by zero.
  const double share = maxnum != 0 ? static_cast<double>(edgecomStsvNum[i]) / maxnum : 0.0;
  return lamda_a * 500.0 * share + (1.0 - lamda_a) * 1000.0 * edgeconnect[i] / 10.0;
}

// Without hyperedges the result is 0, the case that the weight function tests for.
int getMaxComStsvNum(int nhedges, int* edgecomStsvNum) {
  int largest = 0;
  for (int e = 0; e < nhedges; ++e) largest = std::max(largest, edgecomStsvNum[e]);
  return largest;
}

// The result is never below 0.0, which is also the answer for an empty list.
double getMaxEdgeYield(int nhedges, double* edgeyield) {
  double largest = 0.0;
  for (int e = 0; e < nhedges; ++e) largest = std::max(largest, edgeyield[e]);
  return largest;
}
