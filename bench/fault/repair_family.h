// What the repair benchmarks share: the generator of random repair graphs by density, the
// repair bench's family of graphs with its seeds, and the CPU clock they are timed by.
#ifndef FP_BENCH_FAULT_REPAIR_FAMILY_H
#define FP_BENCH_FAULT_REPAIR_FAMILY_H

#include <ctime>
#include <random>
#include <utility>
#include <vector>

namespace repairbench {

// Shift edges of a generated graph: every (i, j), j != i, j < F+S, with probability percent/100.
inline std::vector<std::pair<int, int>> ByDensity(int F, int S, int percent, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> hundred(0, 99);
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < F; ++i)
    for (int j = 0; j < F + S; ++j)
      if (j != i && hundred(rng) < percent) edges.push_back({i, j});
  return edges;
}

// The family: F from kFamilyMinF to kFamilyMaxF in steps of kFamilyStepF, S from kFamilyMinS
// to kFamilyMaxS, the densities kFamilyPercents, kFamilyGraphs graphs each.
constexpr int kFamilyMinF = 2, kFamilyMaxF = 12, kFamilyStepF = 2, kFamilyMinS = 1, kFamilyMaxS = 4;
constexpr int kFamilyGraphs = 3;
constexpr int kFamilyPercents[] = {30, 60, 90};

// The seed of graph n at F, S and density percent (the family's, and every other run of the
// repair bench).
inline unsigned FamilySeed(int F, int S, int percent, int n) {
  return static_cast<unsigned>(F * 100000 + S * 1000 + percent * 10 + n);
}

inline double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

}  // namespace repairbench

#endif
