/*
 * Chooses a group's spares by building an integer program, handing it to GLPK and reading the
 * picked columns back. compare_ILP first turns member and candidate numbers into pointers,
 * stopping at the first one that does not resolve, then checks the model size before
 * SpareChoiceModel builds it. The result table is touched only once a solution exists, so a
 * failure leaves it as it was. Position d in the candidate list links the steps: it numbers the
 * columns and later indexes the list again.
 */
#include "fault/variants/spare_select.h"

#include <cmath>
#include <cstdio>
#include <new>
#include <vector>

#include "fault/mip.h"
#include "fault/repair_ilp.h"
#include "fault/tables.h"
#include "fault/variants/tsv_access.h"
#include "via/signalvia.h"

using namespace fault_variants;

namespace {

// Columns count from 1: with P = 2 and Q = 3, a(b,d) takes 1 to 6, s(d) 7 to 9 and w 10. The
// AddColumn calls must keep this order, and compare_ILP repeats the s(d) formula.
MipModel SpareChoiceModel(const std::vector<const SIGVIA*>& ftsvs, const std::vector<const SIGSTSV*>& cands) {
  const int P = static_cast<int>(ftsvs.size()), Q = static_cast<int>(cands.size());
  auto a = [Q](int b, int d) { return b * Q + d + 1; };
  auto s = [P, Q](int d) { return P * Q + d + 1; };
  const int w = (P + 1) * Q + 1;
  MipModel m;
  for (int c = 1; c <= (P + 1) * Q; ++c) m.AddColumn(kMipBinary, 0.0);
  m.AddColumn(kMipInteger, 1.0);
  // Every functional TSV gets Ngs spares.
  for (int b = 0; b < P; ++b) {
    const int r = m.AddRow(kMipFixed, Ngs);
    for (int d = 0; d < Q; ++d) m.Add(r, a(b, d), 1.0);
  }
  // A chosen spare serves every functional TSV.
  for (int d = 0; d < Q; ++d) {
    const int r = m.AddRow(kMipLower, 0.0);
    for (int b = 0; b < P; ++b) m.Add(r, a(b, d), 1.0);
    m.Add(r, s(d), -P);
  }
  // A spare that is not chosen does not serve them all.
  for (int d = 0; d < Q; ++d) {
    // With the rows above, s(d) is 1 exactly when all P of its a(b,d) are 1. As Ngs spares are
    // chosen and each functional TSV has Ngs, they all share the same ones.
    const int r = m.AddRow(kMipUpper, P - 1);
    for (int b = 0; b < P; ++b) m.Add(r, a(b, d), 1.0);
    m.Add(r, s(d), -1.0);
  }
  // Ngs spares are chosen.
  const int chosen = m.AddRow(kMipFixed, Ngs);
  for (int d = 0; d < Q; ++d) m.Add(chosen, s(d), 1.0);
  // w bounds every functional TSV's total distance to its spares.
  for (int b = 0; b < P; ++b) {
    // w is an integer column, so totals are rounded up: worst totals of 12.3 and 12.9 both cost 13
    // and tie.
    const int r = m.AddRow(kMipUpper, 0.0);
    for (int d = 0; d < Q; ++d) {
      const double dist = std::fabs(ftsvs[static_cast<std::size_t>(b)]->x - cands[static_cast<std::size_t>(d)]->tsv_x) +
                          std::fabs(ftsvs[static_cast<std::size_t>(b)]->y - cands[static_cast<std::size_t>(d)]->tsv_y);
      m.Add(r, a(b, d), dist);
    }
    m.Add(r, w, -1.0);
  }
  return m;
}

}  // namespace

int compare_ILP(int la, int groupid) {
  const std::vector<int>* members = GroupMembers(groupid);
  const std::vector<int>* cand_list = GroupEntry(GroupStsvCand, la, groupid);
  if (members == nullptr || cand_list == nullptr) {
    printf("compare_ILP: layer %d has no group %d with candidates\n", la, groupid);
    return -1;
  }
  std::vector<const SIGVIA*> ftsvs;
  for (int i : *members) {
    const SIGVIA* v = FtsvAt(la, i);
    if (v == nullptr) {
      printf("compare_ILP: functional TSV %d of group %d is not on layer %d\n", i, groupid, la);
      return -1;
    }
    ftsvs.push_back(v);
  }
  std::vector<const SIGSTSV*> cands;
  for (int k : *cand_list) {
    const SIGSTSV* s = StsvAt(la, k);
    if (s == nullptr) {
      printf("compare_ILP: spare TSV %d of group %d is not on layer %d\n", k, groupid, la);
      return -1;
    }
    cands.push_back(s);
  }
  const long long P = static_cast<long long>(ftsvs.size()), Q = static_cast<long long>(cands.size());
  // The terms add up the m.Add calls of the model: P = 2 and Q = 3 give 24 + 9 + 2 = 35. Checking
  // here avoids building a model that is too large.
  const long long coefficients = 4 * P * Q + 3 * Q + P;
  if (coefficients > kMaxRepairIlpCoefficients) {
    printf("compare_ILP: the spare choice of group %d needs %lld coefficients, more than %lld; not solved\n", groupid,
           coefficients, kMaxRepairIlpCoefficients);
    return -1;
  }
  MipSolution sol;
  try {
    MipControl control;
    control.ps_heur = true;
    control.tm_lim = kRepairIlpTimeLimitMs;
    sol = SolveMip(SpareChoiceModel(ftsvs, cands), control);
  } catch (const std::bad_alloc&) {
    printf("compare_ILP: failed to allocate the spare choice model of group %d; not solved\n", groupid);
    return -1;
  }
  if (sol.outcome != kMipOptimal && sol.outcome != kMipFeasible) {
    printf("compare_ILP: no choice of %d spares among the %d candidates of group %d (GLPK status %s)\n", Ngs,
           static_cast<int>(Q), groupid, MipStatusName(sol.mip_status));
    return -1;
  }
  if (sol.outcome == kMipFeasible)
    printf("compare_ILP: search stopped before optimality was proven (GLPK status %s); the choice found is kept\n",
           MipStatusName(sol.mip_status));
  std::vector<int>& chosen = GrowGroupEntry(GroupInsertStsvByIlp, la, groupid);
  // Solver values are doubles, so 0.5 separates 0 from 1 despite rounding.
  for (int d = 0; d < static_cast<int>(Q); ++d)
    if (sol.value[static_cast<std::size_t>(P * Q + d + 1)] > 0.5) chosen.push_back((*cand_list)[static_cast<std::size_t>(d)]);
  return static_cast<int>(chosen.size());
}
