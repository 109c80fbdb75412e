// Exact against heuristic repair solver on a generated family of repair graphs: F functional
// TSVs (2..12), S spares (1..4) and every possible shift edge (an FTSV to another FTSV or to a
// spare) present with a given probability. Per graph the exact solver's model is built and
// solved as solve_ILP_e2 does (with a time limit of the bench's choosing instead of one hour),
// then solve_heuristic_e2 runs on the same file; times are CPU seconds.
//
//   repair_bench [--limit SECONDS] [--graphs N] [--min-f F] [--max-f F] [--min-s S] [--max-s S] [--list]
//     --list prints one line per graph (F, S, density, n, file edges, outcome, Degree, CPU s)
//     instead of the table, for comparing two builds graph by graph
//   repair_bench --graph F S PERCENT SEED [--limit SECONDS]   solves one generated graph (with
//     solve_ILP_e2's progress line when it takes more than 5 s)
//   repair_bench --frontier PERCENT [--graphs N] [--min-s S] [--max-s S]
//     per spare count, F grows until the largest CPU time of N graphs at the density passes
//     10 s, one is not proven, or one's model is larger than solve_ILP_e2 builds ("too large"):
//     the largest F up to which every size was proven within 1 s, and within 10 s
//   repair_bench --sweep [--graphs N] [--min-f F] [--max-f F] [--min-s S] [--max-s S]
//     every F and S in the ranges at densities 10%, 20%, ..., 100%, N graphs each: the exact
//     solver's outcomes and its largest CPU time per F, S and density
//   repair_bench --example PATH   writes the example repair graph of the bundled run to PATH
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "fault/mip.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/repair_ilp.h"
#include "fault/tables.h"
#include "repair_family.h"

namespace {

using repairbench::ByDensity;
using repairbench::CpuSeconds;
using repairbench::FamilySeed;

// The exact solver on the split graph in edgeData, as solve_ILP_e2 solves it, with GLPK's time
// limit at limit seconds (and with its progress line when progress is given).
MipSolution ExactSolve(int F, int S, double limit,
                       const std::function<void(const MipProgress&)>& progress = nullptr) {
  return SolveRepairIlp(F, S, edgeData, static_cast<int>(limit * 1000), progress);
}

const char* OutcomeName(const MipSolution& sol) {
  switch (sol.outcome) {
    case kMipOptimal: return "optimal";
    case kMipFeasible: return "unproven";
    default: return sol.infeasible ? "infeasible" : "unsolved";
  }
}

// One generated graph written to data/G_2/G_1.txt, loaded and split; false on a failure.
bool LoadGenerated(int F, int S, int percent, unsigned seed, std::size_t* file_edges) {
  const std::vector<std::pair<int, int>> edges = ByDensity(F, S, percent, seed);
  RepairGraphHeader h;
  h.layer = 1;
  h.ftsv_num = F;
  h.stsv_num = S;
  ResetFaultState();
  if (WriteRepairGraph("data/G_2/G_1.txt", kRepairGraphPlain, h, edges) != 0) return false;
  graphnum = 1;
  *file_edges = edges.size();
  return ReadRepairGraph(kRepairGraphPlain, &h) == 0;
}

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
    if (WriteRepairGraph(path, kRepairGraphPlain, h, ByDensity(6, 2, 45, seed)) != 0) return 1;
    RepairGraphHeader back;
    if (LoadRepairGraph(path, kRepairGraphPlain, &back) != 0 || SplitRepairGraph(6, 2) != 0) return 1;
    const MipSolution sol = ExactSolve(6, 2, kRepairIlpTimeLimitMs / 1000.0);
    FreeRepairGraphMatrices();
    if (sol.outcome == kMipOptimal) return 0;
  }
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  double limit = 60.0;
  int graphs = repairbench::kFamilyGraphs, min_f = repairbench::kFamilyMinF, max_f = repairbench::kFamilyMaxF,
      min_s = repairbench::kFamilyMinS, max_s = repairbench::kFamilyMaxS;
  bool list = false, sweep = false;
  int frontier = 0;
  int one[4] = {0, 0, 0, 0};  // --graph F S PERCENT SEED
  for (int a = 1; a < argc; ++a) {
    if (!strcmp(argv[a], "--example") && a + 1 < argc) return WriteExample(argv[a + 1]);
    if (!strcmp(argv[a], "--list")) list = true;
    else if (!strcmp(argv[a], "--sweep")) sweep = true;
    else if (!strcmp(argv[a], "--frontier") && a + 1 < argc) frontier = atoi(argv[++a]);
    else if (!strcmp(argv[a], "--graph") && a + 4 < argc) {
      for (int& v : one) v = atoi(argv[++a]);
    } else if (!strcmp(argv[a], "--limit") && a + 1 < argc) limit = atof(argv[++a]);
    else if (!strcmp(argv[a], "--graphs") && a + 1 < argc) graphs = atoi(argv[++a]);
    else if (!strcmp(argv[a], "--min-f") && a + 1 < argc) min_f = atoi(argv[++a]);
    else if (!strcmp(argv[a], "--max-f") && a + 1 < argc) max_f = atoi(argv[++a]);
    else if (!strcmp(argv[a], "--min-s") && a + 1 < argc) min_s = atoi(argv[++a]);
    else if (!strcmp(argv[a], "--max-s") && a + 1 < argc) max_s = atoi(argv[++a]);
  }
  char dir[] = "/tmp/repair_bench.XXXXXX";
  if (mkdtemp(dir) == nullptr || chdir(dir) != 0) {
    printf("cannot set up a scratch directory\n");
    return 1;
  }
  const std::string cleanup = std::string("rm -rf '") + dir + "'";
  if (system("mkdir -p data/G_2") != 0) return 1;
  if (one[0] > 0) {
    std::size_t file_edges = 0;
    if (!LoadGenerated(one[0], one[1], one[2], static_cast<unsigned>(one[3]), &file_edges)) return 1;
    const double t0 = CpuSeconds();
    RepairGraphHeader h;
    h.layer = 1;
    h.ftsv_num = one[0];
    h.stsv_num = one[1];
    h.edge_num = static_cast<int>(file_edges);
    MipSolution sol;
    {
      RepairIlpWatch watch(h, kRepairIlpReportAfterSeconds);
      sol = ExactSolve(one[0], one[1], limit, watch.Progress());
    }
    const double t = CpuSeconds() - t0;
    FreeRepairGraphMatrices();
    printf("F %d S %d density %d seed %d edges %zu: %s Degree %d, %.3f s\n", one[0], one[1], one[2], one[3],
           file_edges, OutcomeName(sol), sol.value.empty() ? -1 : static_cast<int>(sol.objective), t);
    return system(cleanup.c_str()) != 0;
  }
  if (frontier > 0) {
    printf("| S | density %% | largest F within 1 s | largest F within 10 s | F: file edges (mean of the graphs run), "
           "largest CPU s |\n");
    printf("|---|---|---|---|---|\n");
    for (int S = min_s; S <= max_s; ++S) {
      int within1 = 0, within10 = 0;
      std::string steps;
      for (int F = 2;; F += std::max(1, F / 8)) {
        double worst = 0.0;
        bool proven = true;
        std::size_t edges_sum = 0;
        int ran = 0;
        bool too_large = false;
        for (int n = 0; n < graphs && proven; ++n, ++ran) {
          std::size_t file_edges = 0;
          if (!LoadGenerated(F, S, frontier, FamilySeed(F, S, frontier, n),
                             &file_edges))
            return 1;
          edges_sum += file_edges;
          const long long E = static_cast<long long>(edgeData.size());
          if (!RepairIlpWithinLimits(F, S, E)) {
            FreeRepairGraphMatrices();
            too_large = true;
            proven = false;
            break;
          }
          const double t0 = CpuSeconds();
          const MipSolution sol = ExactSolve(F, S, limit);
          worst = std::max(worst, CpuSeconds() - t0);
          FreeRepairGraphMatrices();
          proven = sol.outcome == kMipOptimal || (sol.outcome == kMipNoSolution && sol.infeasible);
        }
        char step[64];
        if (too_large)
          snprintf(step, sizeof step, "%s%d: too large", steps.empty() ? "" : "; ", F);
        else
          snprintf(step, sizeof step, "%s%d: %zu, %.2f%s", steps.empty() ? "" : "; ", F, edges_sum / ran, worst,
                   proven ? "" : " unproven");
        steps += step;
        if (!proven || worst > 10.0) break;
        const int within10_before = within10;
        within10 = F;
        if (worst <= 1.0 && within1 == within10_before) within1 = F;  // every size so far within 1 s
      }
      printf("| %d | %d | %d | %d | %s |\n", S, frontier, within1, within10, steps.c_str());
      fflush(stdout);
    }
    return system(cleanup.c_str()) != 0;
  }
  if (sweep) {
    printf("| F | S | density %% | proven / infeasible / unproven / unsolved | Degrees | largest CPU s |\n");
    printf("|---|---|---|---|---|---|\n");
    for (int F = min_f; F <= max_f; ++F)
      for (int S = min_s; S <= max_s; ++S)
        for (int percent = 10; percent <= 100; percent += 10) {
          int count[4] = {0, 0, 0, 0}, low = 1 << 30, high = -1;
          double worst = 0.0;
          for (int n = 0; n < graphs; ++n) {
            std::size_t file_edges = 0;
            const unsigned seed = FamilySeed(F, S, percent, n);
            if (!LoadGenerated(F, S, percent, seed, &file_edges)) return 1;
            const double t0 = CpuSeconds();
            const MipSolution sol = ExactSolve(F, S, limit);
            worst = std::max(worst, CpuSeconds() - t0);
            FreeRepairGraphMatrices();
            ++count[sol.outcome == kMipOptimal ? 0 : sol.outcome == kMipFeasible ? 2 : sol.infeasible ? 1 : 3];
            if (!sol.value.empty()) {
              low = std::min(low, static_cast<int>(sol.objective));
              high = std::max(high, static_cast<int>(sol.objective));
            }
          }
          if (high < 0) printf("| %d | %d | %d | %d / %d / %d / %d | - | %.3f |\n", F, S, percent, count[0], count[1],
                               count[2], count[3], worst);
          else printf("| %d | %d | %d | %d / %d / %d / %d | %d-%d | %.3f |\n", F, S, percent, count[0], count[1],
                      count[2], count[3], low, high, worst);
          fflush(stdout);
        }
    return system(cleanup.c_str()) != 0;
  }

  if (!list) {
    printf("Exact (GLPK, time limit %.0f s) against heuristic repair solver, %d graphs per row;\n", limit, graphs);
    printf("solved / infeasible / unsolved: the exact solver found a solution, proved there is none, or\n");
    printf("reached the limit without one; degrees and times are means over the solved graphs (CPU s);\n");
    printf("limit hits: solved graphs whose optimum was not proven; gap: heuristic - exact Degree\n");
    printf("over the graphs solved to optimality.\n\n");
    printf("| F | S | density %% | file edges | solved / infeasible / unsolved | exact Degree | exact s (max) | "
           "limit hits | heuristic Degree | heuristic s | gap 0 / 1 / >1 |\n");
    printf("|---|---|---|---|---|---|---|---|---|---|---|\n");
  }
  fflush(stdout);
  for (int F = min_f; F <= max_f; F += repairbench::kFamilyStepF)
    for (int S = min_s; S <= max_s; ++S)
      for (int percent : repairbench::kFamilyPercents) {
        Row r;
        for (int n = 0; n < graphs; ++n) {
          const unsigned seed = FamilySeed(F, S, percent, n);
          std::size_t file_edges = 0;
          double t0 = CpuSeconds();
          if (!LoadGenerated(F, S, percent, seed, &file_edges)) return 1;
          ++r.graphs;
          r.edges += static_cast<double>(file_edges);
          const MipSolution sol = ExactSolve(F, S, limit);
          FreeRepairGraphMatrices();
          const double exact_time = CpuSeconds() - t0;
          if (list) {
            printf("%d %d %d %d %zu %s %d %.3f\n", F, S, percent, n, file_edges, OutcomeName(sol),
                   sol.value.empty() ? -1 : static_cast<int>(sol.objective), exact_time);
            fflush(stdout);
            continue;
          }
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
        if (list) continue;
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
  if (system(cleanup.c_str()) != 0) return 1;
  return 0;
}
