// Exact against heuristic repair solver on a generated family of repair graphs: F functional
// TSVs (2..12), S spares (1..4) and every possible shift edge (an FTSV to another FTSV or to a
// spare) present with a given probability. Per graph the exact solver's model is built and
// solved as solve_ILP_e2 does (with a time limit of the bench's choosing instead of one hour),
// then solve_heuristic_e2 runs on the same file; times are CPU seconds.
//
//   repair_bench [--limit SECONDS] [--graphs N] [--min-f F] [--max-f F]
//   repair_bench --example PATH   writes the example repair graph of the bundled run to PATH
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "fault/mip.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/repair_ilp.h"
#include "fault/tables.h"

namespace {

// Shift edges of a generated graph: every (i, j), j != i, j < F+S, with probability percent/100.
std::vector<std::pair<int, int>> Generate(int F, int S, int percent, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> hundred(0, 99);
  std::vector<std::pair<int, int>> edges;
  for (int i = 0; i < F; ++i)
    for (int j = 0; j < F + S; ++j)
      if (j != i && hundred(rng) < percent) edges.push_back({i, j});
  return edges;
}

double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

struct Row {
  int graphs = 0, feasible = 0, infeasible = 0, unsolved = 0, limit_hits = 0;
  double edges = 0, exact_deg = 0, exact_time = 0, exact_max = 0, heu_deg = 0, heu_time = 0;
  int gap0 = 0, gap1 = 0, gap_more = 0;  // heuristic - exact over the graphs solved to optimality
};

// The example graph: the first generated graph (6 FTSVs, 2 spares, density 45%, seeds from 1)
// on which the exact solver finds repair paths for every FTSV.
int WriteExample(const char* path) {
  RepairGraphHeader h;
  h.layer = 1;
  h.group_id = 0;
  h.ftsv_num = 6;
  h.stsv_num = 2;
  for (unsigned seed = 1; seed < 1000; ++seed) {
    if (WriteRepairGraph(path, kRepairGraphPlain, h, Generate(6, 2, 45, seed)) != 0) return 1;
    RepairGraphHeader back;
    if (LoadRepairGraph(path, kRepairGraphPlain, &back) != 0 || SplitRepairGraph(6, 2) != 0) return 1;
    const MipSolution sol = SolveMip(BuildRepairIlpModel(6, 2, edgeData), RepairIlpControl());
    FreeRepairGraphMatrices();
    if (sol.outcome == kMipOptimal) return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  double limit = 60.0;
  int graphs = 3, min_f = 2, max_f = 12;
  for (int a = 1; a < argc; ++a) {
    if (!strcmp(argv[a], "--example") && a + 1 < argc) return WriteExample(argv[a + 1]);
    if (!strcmp(argv[a], "--limit") && a + 1 < argc) limit = atof(argv[++a]);
    else if (!strcmp(argv[a], "--graphs") && a + 1 < argc) graphs = atoi(argv[++a]);
    else if (!strcmp(argv[a], "--min-f") && a + 1 < argc) min_f = atoi(argv[++a]);
    else if (!strcmp(argv[a], "--max-f") && a + 1 < argc) max_f = atoi(argv[++a]);
  }
  char dir[] = "/tmp/repair_bench.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    printf("cannot set up a scratch directory\n");
    return 1;
  }
  if (system("mkdir -p data/G_2") != 0) return 1;

  printf("Exact (GLPK, time limit %.0f s) against heuristic repair solver, %d graphs per row;\n", limit, graphs);
  printf("solved / infeasible / unsolved: the exact solver found a solution, proved there is none, or\n");
  printf("reached the limit without one; degrees and times are means over the solved graphs (CPU s);\n");
  printf("limit hits: solved graphs whose optimum was not proven; gap: heuristic - exact Degree\n");
  printf("over the graphs solved to optimality.\n\n");
  printf("| F | S | density %% | file edges | solved / infeasible / unsolved | exact Degree | exact s (max) | "
         "limit hits | heuristic Degree | heuristic s | gap 0 / 1 / >1 |\n");
  printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  fflush(stdout);
  for (int F = min_f; F <= max_f; F += 2)
    for (int S = 1; S <= 4; ++S)
      for (int percent : {30, 60, 90}) {
        Row r;
        for (int n = 0; n < graphs; ++n) {
          const unsigned seed = static_cast<unsigned>(F * 100000 + S * 1000 + percent * 10 + n);
          const std::vector<std::pair<int, int>> edges = Generate(F, S, percent, seed);
          RepairGraphHeader h;
          h.layer = 1;
          h.ftsv_num = F;
          h.stsv_num = S;
          ResetFaultState();
          WriteRepairGraph("data/G_2/G_1.txt", kRepairGraphPlain, h, edges);
          graphnum = 1;
          ++r.graphs;
          r.edges += static_cast<double>(edges.size());

          double t0 = CpuSeconds();
          if (ReadRepairGraph(kRepairGraphPlain, &h) != 0) return 1;
          MipControl control = RepairIlpControl();
          control.tm_lim = static_cast<int>(limit * 1000);
          const MipSolution sol = SolveMip(BuildRepairIlpModel(F, S, edgeData), control);
          FreeRepairGraphMatrices();
          const double exact_time = CpuSeconds() - t0;
          if (sol.outcome != kMipOptimal && sol.outcome != kMipFeasible) {
            if (sol.infeasible) ++r.infeasible;
            else ++r.unsolved;
            continue;
          }
          const int exact = static_cast<int>(sol.objective);

          init_genrand(seed);
          t0 = CpuSeconds();
          const int heu = solve_heuristic_e2();
          const double heu_time = CpuSeconds() - t0;

          ++r.feasible;
          r.exact_deg += exact;
          r.exact_time += exact_time;
          if (exact_time > r.exact_max) r.exact_max = exact_time;
          r.heu_deg += heu;
          r.heu_time += heu_time;
          if (sol.outcome == kMipFeasible) {
            ++r.limit_hits;
          } else {
            const int gap = heu - exact;
            if (gap <= 0) ++r.gap0;
            else if (gap == 1) ++r.gap1;
            else ++r.gap_more;
          }
        }
        const double m = r.feasible > 0 ? r.feasible : 1;
        if (r.feasible == 0) {
          printf("| %d | %d | %d | %.1f | 0 / %d / %d | - | - | - | - | - | - |\n", F, S, percent, r.edges / r.graphs,
                 r.infeasible, r.unsolved);
        } else {
          printf("| %d | %d | %d | %.1f | %d / %d / %d | %.2f | %.3f (%.3f) | %d | %.2f | %.4f | %d / %d / %d |\n", F,
                 S, percent, r.edges / r.graphs, r.feasible, r.infeasible, r.unsolved, r.exact_deg / m,
                 r.exact_time / m, r.exact_max, r.limit_hits, r.heu_deg / m, r.heu_time / m, r.gap0, r.gap1,
                 r.gap_more);
        }
        fflush(stdout);
      }
  std::string cleanup = std::string("rm -rf '") + dir + "'";
  if (system(cleanup.c_str()) != 0) return 1;
  return 0;
}
