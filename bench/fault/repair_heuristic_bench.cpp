// Heuristic repair solver on large generated repair graphs: F functional TSVs, S spares and E
// distinct shift edges drawn uniformly (an FTSV to another FTSV or to a spare). Per graph the
// file is written, the generator seeded and solve_heuristic_e2 run; the table gives its Degree,
// the spares used and its CPU seconds.
//
//   repair_heuristic_bench [--keep DIR] [F S E SEED]...
//       the graphs given (default: 1000 100 100000 1 and 2000 200 400000 1)
//   repair_heuristic_bench --family [--keep DIR]
//       many small and mid-sized random graphs (the repair bench's family, then random F, S and
//       densities) for a comparison of the records of two builds
//
// --keep DIR copies the run's data/Heu_data.txt and data/Heu_Flow.txt into DIR, so that the
// records of two builds can be compared byte for byte.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/tables.h"
#include "repair_family.h"

namespace {

typedef std::vector<std::pair<int, int>> EdgeList;

using repairbench::ByDensity;
using repairbench::CpuSeconds;

// E distinct shift edges drawn uniformly, in file order by source, then end.
EdgeList ByCount(int F, int S, long long E, unsigned seed) {
  std::mt19937_64 rng(seed);
  const long long all = static_cast<long long>(F) * (F + S - 1);
  if (E > all) E = all;
  std::uniform_int_distribution<long long> pick(0, all - 1);
  std::set<long long> chosen;
  while (static_cast<long long>(chosen.size()) < E) chosen.insert(pick(rng));
  EdgeList edges;
  edges.reserve(chosen.size());
  for (long long c : chosen) {
    const int i = static_cast<int>(c / (F + S - 1));
    int j = static_cast<int>(c % (F + S - 1));
    if (j >= i) ++j;  // skip the self edge
    edges.push_back({i, j});
  }
  return edges;
}

// Writes the graph as file 1, seeds the generator and runs the heuristic; returns its Degree
// and the CPU seconds in *seconds.
int Solve(int F, int S, const EdgeList& edges, unsigned seed, int group, double* seconds) {
  RepairGraphHeader h;
  h.layer = 1;
  h.group_id = group;
  h.ftsv_num = F;
  h.stsv_num = S;
  if (WriteRepairGraph("data/G_2/G_1.txt", kRepairGraphPlain, h, edges) != 0) exit(1);
  graphnum = 1;
  init_genrand(seed);
  const double t0 = CpuSeconds();
  const int degree = solve_heuristic_e2();
  *seconds = CpuSeconds() - t0;
  // The solver holds its data record; the run driver appends it with the call's time.
  if (RepairDataRecordHeld()) AppendRepairDataRecord(*seconds);
  return degree;
}

int Family() {
  int graphs = 0;
  double total = 0, t = 0;
  // The repair bench's family, whatever the exact solver makes of them.
  for (int F = repairbench::kFamilyMinF; F <= repairbench::kFamilyMaxF; F += repairbench::kFamilyStepF)
    for (int S = repairbench::kFamilyMinS; S <= repairbench::kFamilyMaxS; ++S)
      for (int percent : repairbench::kFamilyPercents)
        for (int n = 0; n < repairbench::kFamilyGraphs; ++n) {
          const unsigned seed = repairbench::FamilySeed(F, S, percent, n);
          Solve(F, S, ByDensity(F, S, percent, seed), seed, graphs++ % 50, &t);
          total += t;
        }
  // Random graphs: F 1..60, S 0..8, densities 2..100 %.
  std::mt19937 rng(2718);
  for (int n = 0; n < 600; ++n) {
    const int F = 1 + static_cast<int>(rng() % 60), S = static_cast<int>(rng() % 9);
    const int percent = 2 + static_cast<int>(rng() % 99);
    const unsigned seed = rng();
    Solve(F, S, ByDensity(F, S, percent, seed), seed, graphs++ % 50, &t);
    total += t;
  }
  printf("%d graphs, heuristic %.3f s CPU in total\n", graphs, total);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  std::string keep;
  bool family = false;
  std::vector<long long> args;
  for (int a = 1; a < argc; ++a) {
    if (!strcmp(argv[a], "--keep") && a + 1 < argc) keep = argv[++a];
    else if (!strcmp(argv[a], "--family")) family = true;
    else args.push_back(atoll(argv[a]));
  }
  std::vector<std::vector<long long>> runs;
  for (std::size_t a = 0; a + 4 <= args.size(); a += 4)
    runs.push_back(std::vector<long long>(args.begin() + static_cast<long>(a), args.begin() + static_cast<long>(a + 4)));
  if (runs.empty()) runs = {{1000, 100, 100000, 1}, {2000, 200, 400000, 1}};

  char dir[] = "/tmp/repair_heuristic_bench.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    printf("cannot set up a scratch directory\n");
    return 1;
  }
  if (system("mkdir -p data/G_2") != 0) return 1;

  if (family) {
    Family();
  } else {
    printf("| F | S | shift edges | seed | Degree | spares used | heuristic s (CPU) |\n");
    printf("|---|---|---|---|---|---|---|\n");
    fflush(stdout);
    for (const std::vector<long long>& r : runs) {
      const int F = static_cast<int>(r[0]), S = static_cast<int>(r[1]);
      const unsigned seed = static_cast<unsigned>(r[3]);
      const EdgeList edges = ByCount(F, S, r[2], seed);
      ResetFaultState();
      double t = 0;
      const int degree = Solve(F, S, edges, seed, 0, &t);
      printf("| %d | %d | %zu | %u | %d | %d | %.2f |\n", F, S, edges.size(), seed, degree,
             HeuristicUseStsv.empty() ? 0 : HeuristicUseStsv[0], t);
      fflush(stdout);
    }
  }
  std::string cleanup;
  if (!keep.empty())
    cleanup = "mkdir -p '" + keep + "' && cp data/Heu_data.txt data/Heu_Flow.txt '" + keep + "' && ";
  cleanup += std::string("rm -rf '") + dir + "'";
  return system(cleanup.c_str()) != 0;
}
