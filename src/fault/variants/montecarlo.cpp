#include "fault/variants/montecarlo.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <vector>

#include "core/globals.h"
#include "core/random.h"
#include "fault/defect.h"
#include "fault/tables.h"
#include "via/assign.h"
#include "via/signalvia.h"

namespace {

// Boundaries whose functional TSVs exist: 1 .. Boundaries()-1.
int Boundaries() { return std::min(tier_no, static_cast<int>(f_TSV.size())); }

// One repair counter per group of every boundary. False after the allocation line.
bool AllocateCounters(std::vector<std::vector<int>>* counters) {
  try {
    counters->assign(static_cast<std::size_t>(std::max(Boundaries(), 0)), std::vector<int>());
    for (std::size_t la = 1; la < counters->size(); ++la)
      if (la < groupNum.size() && groupNum[la] > 0) (*counters)[la].assign(static_cast<std::size_t>(groupNum[la]), 0);
  } catch (const std::bad_alloc&) {
    printf("Failed to allocate memories(groupRepair)!\n");
    return false;
  }
  return true;
}

// Makes the centre tables hold an entry for every boundary.
void CoverCentreTables() {
  const std::size_t n = static_cast<std::size_t>(std::max(Boundaries(), 0));
  if (faultFtsv.size() < n) faultFtsv.resize(n);
  if (cluster_center_num.size() < n) cluster_center_num.resize(n, 0);
}

// Counts the first `placed` centres of la per group; true when no group has more than Ngs and
// every centre belongs to a group.
bool Repairable(int la, int placed, std::vector<int>& counter) {
  bool ok = true;
  for (int r = 0; r < placed; ++r) {
    const SIGVIA* v = f_TSV[static_cast<std::size_t>(la)][static_cast<std::size_t>(faultFtsv[static_cast<std::size_t>(la)][static_cast<std::size_t>(r)].id)];
    if (v->groupid < 0 || static_cast<std::size_t>(v->groupid) >= counter.size()) {
      ok = false;  // no group, no spares
      continue;
    }
    if (++counter[static_cast<std::size_t>(v->groupid)] > Ngs) ok = false;
  }
  return ok;
}

// Places a centre on functional TSV j of la as record r.
void PlaceCentre(int la, int r, int j) {
  SIGVIA* v = f_TSV[static_cast<std::size_t>(la)][static_cast<std::size_t>(j)];
  v->center = 1;
  faultFtsv[static_cast<std::size_t>(la)][static_cast<std::size_t>(r)] = FaultFTSV{v->x, v->y, j};
}

// The non-centre TSV picked by u under the weights w[j] = pro / (sum of pro over the non-centre
// TSVs), computed apart so that pro is not changed: the first j with s < u <= s + w[j]; -1
// when none.
int PickByWeight(const std::vector<SIGVIA*>& vias, double u) {
  double sum = 0.0;
  for (const SIGVIA* v : vias)
    if (v->center != 1) sum += v->pro;
  if (!(sum > 0.0)) return -1;
  double s = 0.0;
  for (std::size_t j = 0; j < vias.size(); ++j) {
    if (vias[j]->center == 1) continue;
    const double w = vias[j]->pro / sum;
    if (s < u && u <= s + w) return static_cast<int>(j);
    s += w;
  }
  return -1;
}

}  // namespace

int MonteCarloSimulatedCluster() {
  std::vector<std::vector<int>> counters;
  if (!AllocateCounters(&counters)) return 0;
  const int layers = Boundaries();
  for (int la = 1; la < layers; ++la)
    for (SIGVIA* v : f_TSV[static_cast<std::size_t>(la)]) {
      v->center = 0;
      v->pro = defect_pro;
    }
  CoverCentreTables();
  for (int la = 1; la < layers; ++la) {
    const int F = static_cast<int>(f_TSV[static_cast<std::size_t>(la)].size());
    std::vector<FaultFTSV>& centres = faultFtsv[static_cast<std::size_t>(la)];
    std::vector<FaultFTSV>().swap(centres);
    const int count = std::min(possion(F, defect_pro), F);
    cluster_center_num[static_cast<std::size_t>(la)] = count;
    try {
      centres.assign(static_cast<std::size_t>(std::max(count, 0)), FaultFTSV{0.0, 0.0, 0});
    } catch (const std::bad_alloc&) {
      printf("Failed to allocate memories (fault functional TSV i)!\n");
      return 0;
    }
  }

  bool ok = true;
  for (int la = 1; la < layers && ok; ++la) {
    const std::vector<SIGVIA*>& vias = f_TSV[static_cast<std::size_t>(la)];
    const int F = static_cast<int>(vias.size());
    int placed = 0;
    for (int i = 0; i < cluster_center_num[static_cast<std::size_t>(la)]; ++i) {
      int j;
      if (i == 0) {
        j = static_cast<int>(genrand_int31() % F);
      } else {
        const double u = (genrand_int31() % 100000) / 100000.0;
        j = PickByWeight(vias, u);
        if (j < 0) continue;
      }
      PlaceCentre(la, placed, j);
      vias[static_cast<std::size_t>(j)]->pro = std::min(3.0 * vias[static_cast<std::size_t>(j)]->pro, 1.0);
      ++placed;
      cal_ftsv_defect_probability(la, placed);
    }
    ok = Repairable(la, placed, counters[static_cast<std::size_t>(la)]);
  }
  return ok ? 1 : 0;
}

int MonteCarloSimulatedRandom() {
  std::vector<std::vector<int>> counters;
  if (!AllocateCounters(&counters)) return 0;
  const int layers = Boundaries();
  for (int la = 1; la < layers; ++la)
    for (SIGVIA* v : f_TSV[static_cast<std::size_t>(la)]) v->center = 0;
  CoverCentreTables();

  bool ok = true;
  for (int la = 1; la < layers && ok; ++la) {
    const std::vector<SIGVIA*>& vias = f_TSV[static_cast<std::size_t>(la)];
    const int F = static_cast<int>(vias.size());
    int c = cluster_center_num[static_cast<std::size_t>(la)];
    if (c > F) {
      printf("MonteCarloSimulatedRandom: layer %d has %d defect centres for %d functional TSVs; %d are drawn\n", la, c,
             F, F);
      c = F;
    }
    if (c < 1) continue;
    std::vector<FaultFTSV>& centres = faultFtsv[static_cast<std::size_t>(la)];
    if (centres.size() < static_cast<std::size_t>(c)) centres.resize(static_cast<std::size_t>(c), FaultFTSV{0.0, 0.0, 0});
    for (int i = 0; i < c; ++i) {
      int j = static_cast<int>(genrand_int31() % F);
      while (vias[static_cast<std::size_t>(j)]->center == 1) j = static_cast<int>(genrand_int31() % F);
      PlaceCentre(la, i, j);
    }
    ok = Repairable(la, c, counters[static_cast<std::size_t>(la)]);
  }
  return ok ? 1 : 0;
}
