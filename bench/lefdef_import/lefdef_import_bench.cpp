// The LEF/DEF import on the real designs: reading the library and the design into the records
// (Read), and the whole input road with clustering into ten parts, cluster shapes and
// normalisation (ReadAndCluster). Each iteration starts from fresh records and frees them after;
// the files the import writes go to a scratch directory. Counters: components, clusters, and
// the process's peak resident memory after its first import: run one benchmark per process
// (--benchmark_filter) for the peak of that import alone.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "common/quiet_stdout.h"
#include "core/circuit.h"
#include "floorplan/clustering.h"
#include "lefdef/def_import.h"
#include "lefdef/lef_import.h"
#include "lefdef/lefdef_input.h"

namespace {

struct Design {
  const char* lef;
  const char* def;
};
const Design kWbDmaTop = {"lefdef/wb_dma_top/contest.lef", "lefdef/wb_dma_top/wb_dma_top.def"};
const Design kGcd = {"lefdef/gcd/NangateOpenCellLibrary.lef", "lefdef/gcd/gcd.def"};

std::string dataPath(const char* rel) {
  const char* env = std::getenv("FP_SHARED_DATA_DIR");
  return std::string(env && *env ? env : FP_SHARED_DATA_DIR) + "/" + rel;
}

double peakRssMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;  // ru_maxrss is in KB on Linux
}

// A scratch directory for "list", the part files and the hypergraph dump.
void enterScratch() {
  static std::string dir;
  if (dir.empty()) {
    char tmpl[] = "/tmp/lefdef_import_bench.XXXXXX";
    if (mkdtemp(tmpl) == nullptr) return;
    dir = tmpl;
  }
  if (chdir(dir.c_str()) != 0) std::perror("chdir");
}

void runImport(benchmark::State& state, const Design& d, bool cluster) {
  std::string lef = dataPath(d.lef), def = dataPath(d.def);
  if (access(lef.c_str(), R_OK) != 0 || access(def.c_str(), R_OK) != 0) {
    state.SkipWithError("LEF/DEF data not found (set FP_SHARED_DATA_DIR)");
    return;
  }
  enterScratch();
  setenv("FLOORPLANNER_SEED", "1", 1);
  int components = 0, clusters = 0;
  static double first_peak = -1;  // after the process's first import
  for (auto _ : state) {
    BLOCKCLASS* lib = NewBlkc();
    BLOCK* design = NewBlk();
    NORMPARA* normp = static_cast<NORMPARA*>(calloc(1, sizeof(NORMPARA)));
    BLOCK* pads = nullptr;
    NET* nets = nullptr;
    ResetLefImport();
    ResetDefImport();
    ResetClustering();
    {
      fptest::QuietStdout quiet;  // the import's progress lines
      if (cluster) {
        InputDataFromLefDef(&lef[0], &def[0], nullptr, lib, design, normp, &pads, &nets);
      } else {
        InputLef(&lef[0], lib);
        design->p_blkc = lib;
        InputDef(&def[0], design);
      }
    }
    (cluster ? clusters : components) = design->blk_no;
    for (BLOCK* b = pads; b != nullptr;) {
      BLOCK* nx = b->p_nxt;
      free_block(b);
      b = nx;
    }
    free_memory(design, lib, nets, normp);
    if (first_peak < 0) first_peak = peakRssMb();
  }
  if (!cluster) state.counters["components"] = components;
  if (cluster) state.counters["clusters"] = clusters;
  state.counters["peak_rss_MB"] = first_peak;
}

void BM_ReadWbDmaTop(benchmark::State& s) { runImport(s, kWbDmaTop, false); }
void BM_ReadAndClusterWbDmaTop(benchmark::State& s) { runImport(s, kWbDmaTop, true); }
void BM_ReadGcd(benchmark::State& s) { runImport(s, kGcd, false); }
void BM_ReadAndClusterGcd(benchmark::State& s) { runImport(s, kGcd, true); }

}  // namespace

BENCHMARK(BM_ReadWbDmaTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndClusterWbDmaTop)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadGcd)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadAndClusterGcd)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
