/*
 * Computes the chance that a group's working spares cover its defective functional TSVs. The
 * public functions differ in where the probabilities come from: they collect them through checked
 * lookups and pass them to Calpgk, which combines the exact-count probabilities of Comb. The
 * estimates assume Ngs equal spares at one pessimistic probability, while the accurate variants
 * use the spares actually listed for the group. A failed lookup returns 0, which the caller cannot
 * tell from a true yield of 0 except by the printed line.
 */
#include "fault/variants/yield.h"

#include <algorithm>
#include <cstdio>

#include "fault/tables.h"
#include "fault/variants/tsv_access.h"
#include "via/signalvia.h"

using namespace fault_variants;

namespace {

// The pro of the functional TSVs index[0..num-1] (num bounded by the list) into *pgf. False
// after one line when a number is outside the boundary's table.
bool FtsvProbabilities(const char* who, int la, int num, const int* index, std::size_t listed,
                       std::vector<double>* pgf) {
  // A negative num becomes 0 and a num beyond the list is cut to its length, so index is not read
  // past listed entries.
  const std::size_t n = std::min(static_cast<std::size_t>(std::max(num, 0)), listed);
  pgf->clear();
  for (std::size_t j = 0; j < n; ++j) {
    const SIGVIA* v = FtsvAt(la, index[j]);
    if (v == nullptr) {
      printf("%s: functional TSV %d of layer %d does not exist\n", who, index[j], la);
      return false;
    }
    pgf->push_back(v->pro);
  }
  return true;
}

// The pro of the listed spares into *pgs. False after one line when a spare number is outside
// the boundary's table.
bool SpareProbabilities(const char* who, int la, const std::vector<int>& spares, std::vector<double>* pgs) {
  pgs->clear();
  for (int k : spares) {
    const SIGSTSV* s = StsvAt(la, k);
    if (s == nullptr) {
      printf("%s: spare TSV %d of layer %d does not exist\n", who, k, la);
      return false;
    }
    pgs->push_back(s->pro);
  }
  return true;
}

// The largest pro of the listed spares, starting from 0. False after one line when a spare
// number is outside the boundary's table.
bool LargestSparePro(const char* who, int la, const std::vector<int>& spares, double* largest) {
  std::vector<double> pgs;
  if (!SpareProbabilities(who, la, spares, &pgs)) return false;
  *largest = 0.0;
  for (double p : pgs) *largest = std::max(*largest, p);
  return true;
}

// Yield of pgf with Ngs spares at probability p.
double YieldWithEqualSpares(std::vector<double>& pgf, double p) {
  // Ngs sets the number of spares here, however many the candidate list holds.
  std::vector<double> pgs(static_cast<std::size_t>(SparesPerGroup()), p);
  return Calpgk(static_cast<int>(pgf.size()), pgf.data(), static_cast<int>(pgs.size()), pgs.data());
}

// Yield of the group's functional TSVs with the spares of table[la][pid], each at its own pro.
double AccurateYield(const char* who, std::vector<std::vector<std::vector<int>>>& table, int la, int pid,
                     int num, std::vector<int>& index) {
  // The list's length sets the spare count, and a number listed twice counts as two spares. With
  // an empty list only the case without a defect contributes.
  const std::vector<int>* spares = GroupEntry(table, la, pid);
  if (spares == nullptr) {
    printf("%s: layer %d has no spare list of group %d\n", who, la, pid);
    return 0.0;
  }
  std::vector<double> pgf;
  if (!FtsvProbabilities(who, la, num, index.data(), index.size(), &pgf)) return 0.0;
  std::vector<double> pgs;
  if (!SpareProbabilities(who, la, *spares, &pgs)) return 0.0;
  return Calpgk(static_cast<int>(pgf.size()), pgf.data(), static_cast<int>(pgs.size()), pgs.data());
}

}  // namespace

double Comb(int n, int k, double* pg) {
  if (n < 0 || k < 0 || k > n || (n > 0 && pg == nullptr)) return 0.0;
  // The first subset has its k marks at the front, the start NextMarking needs to reach every
  // other one. Work grows with the number of k-subsets times n.
  std::vector<char> m(static_cast<std::size_t>(n), 0);
  for (int i = 0; i < k; ++i) m[static_cast<std::size_t>(i)] = 1;
  double sum = 0.0;
  for (;;) {
    double term = 1.0;
    for (int i = 0; i < n; ++i) term *= m[static_cast<std::size_t>(i)] ? pg[i] : 1.0 - pg[i];
    sum += term;
    if (!NextMarking(m)) break;
  }
  return sum;
}

// For four places and two marks the order is 1100, 1010, 0110, 1001, 0101, 0011. The test i + 1 <
// n also keeps an empty m from being read.
bool NextMarking(std::vector<char>& m) {
  const std::size_t n = m.size();
  std::size_t i = 0;
  while (i + 1 < n && !(m[i] == 1 && m[i + 1] == 0)) ++i;
  if (i + 1 >= n) return false;
  m[i] = 0;
  m[i + 1] = 1;
  // Counting before rewriting keeps the subset size: from 0110 the mark at place 2 moves to 3, and
  // the one mark before it returns to place 0, giving 1001.
  const std::size_t c = static_cast<std::size_t>(std::count(m.begin(), m.begin() + static_cast<long>(i), 1));
  for (std::size_t j = 0; j < i; ++j) m[j] = j < c ? 1 : 0;
  return true;
}

// a[j] is the probability that at most j spares fail. With one functional TSV at 0.1 and one spare
// at 0.2, a is 0.8 and 1, so the yield is 0.9 * 1 + 0.1 * 0.8 = 0.98.
double Calpgk(int ngf, double* pgf, int ngs, double* pgs) {
  if (ngf < 0 || ngs < 0) return 0.0;
  std::vector<double> a(static_cast<std::size_t>(ngs) + 1);
  a[0] = Comb(ngs, 0, pgs);
  for (int j = 1; j <= ngs; ++j) a[static_cast<std::size_t>(j)] = a[static_cast<std::size_t>(j) - 1] + Comb(ngs, j, pgs);
  double yield = 0.0;
  for (int i = 0; i <= std::min(ngs, ngf); ++i) yield += Comb(ngf, i, pgf) * a[static_cast<std::size_t>(ngs - i)];
  return yield;
}

double getGroupYield(int la, int pid, int num, std::vector<int>& index) {
  const std::vector<int>* cands = GroupEntry(GroupStsvCand, la, pid);
  if (cands == nullptr) {
    printf("getGroupYield: layer %d has no candidate list of group %d\n", la, pid);
    return 0.0;
  }
  std::vector<double> pgf;
  double p = 0.0;
  if (!FtsvProbabilities("getGroupYield", la, num, index.data(), index.size(), &pgf) ||
      !LargestSparePro("getGroupYield", la, *cands, &p))
    return 0.0;
  return YieldWithEqualSpares(pgf, p);
}

double getYield(int la, int num, int* index, std::vector<int>& tempGroupStsvCand) {
  std::vector<double> pgf;
  double p = 0.0;
  // A bare pointer carries no length, so num is taken as the array's size and the caller must
  // supply that many entries. A null index counts as an empty set.
  const std::size_t listed = index != nullptr ? static_cast<std::size_t>(std::max(num, 0)) : 0;
  if (!FtsvProbabilities("getYield", la, num, index, listed, &pgf) ||
      !LargestSparePro("getYield", la, tempGroupStsvCand, &p))
    return 0.0;
  return YieldWithEqualSpares(pgf, p);
}

double getOneFtsvYield(int la, int num, int ftsv) {
  const SIGVIA* v = FtsvAt(la, ftsv);
  const std::vector<int>* cands = CandidatesOf(la, ftsv);
  if (v == nullptr || cands == nullptr) {
    printf("getOneFtsvYield: functional TSV %d of layer %d has no candidate list\n", ftsv, la);
    return 0.0;
  }
  // Only this TSV's own pro is known here, so it stands for all num members of a supposed group.
  std::vector<double> pgf(static_cast<std::size_t>(std::max(num, 0)), v->pro);
  double p = 0.0;
  if (!LargestSparePro("getOneFtsvYield", la, *cands, &p)) return 0.0;
  return YieldWithEqualSpares(pgf, p);
}

double getEdgeYield(int la, int c1, int c2) {
  const int pair[2] = {c1, c2};
  std::vector<double> pgf;
  if (!FtsvProbabilities("getEdgeYield", la, 2, pair, 2, &pgf)) return 0.0;
  // The probability comes from MaxStsvPro, not from the candidates of c1 or c2, so that table must
  // be filled before this call.
  if (!InRange(MaxStsvPro, la)) {
    printf("getEdgeYield: no largest spare probability of layer %d\n", la);
    return 0.0;
  }
  return YieldWithEqualSpares(pgf, MaxStsvPro[static_cast<std::size_t>(la)]);
}

double getGroupAccurateYield(int la, int pid, int num, std::vector<int>& index) {
  return AccurateYield("getGroupAccurateYield", GroupInsertStsv, la, pid, num, index);
}

double getGroupAccurateYieldByIlp(int la, int pid, int num, std::vector<int>& index) {
  return AccurateYield("getGroupAccurateYieldByIlp", GroupInsertStsvByIlp, la, pid, num, index);
}

// Returns the value without storing it in MaxStsvPro.
double getMaxStsvPro(int la) {
  double largest = 0.0;
  for (int k = 0; k < StsvCount(la); ++k) {
    const SIGSTSV* s = StsvAt(la, k);
    if (s != nullptr) largest = std::max(largest, s->pro);
  }
  return largest;
}
