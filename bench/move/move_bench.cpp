// One complete move of the optimisers on the real GSRC circuits with two tiers and wire length
// on: take a random block out, search its insertion points, select one, put the block back.
// The circuit is set up as the run driver does (bookshelf files read in a scratch directory,
// pins, work areas, random tier assignment, optimisation overrides, one packing), then 2n moves
// are applied as the annealing applies them, so that the timed moves see a floorplan of a run in
// progress rather than the random start.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "common/quiet_stdout.h"
#include "core/bookshelf.h"
#include "core/circuit.h"
#include "core/globals.h"
#include "core/initial.h"
#include "core/parameters.h"
#include "core/pins.h"
#include "core/random.h"
#include "core/run.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/fixed.h"
#include "floorplan/objective.h"
#include "floorplan/search.h"
#include "floorplan/select.h"
#include "floorplan/selection_arrays.h"
#include "floorplan/sequence.h"

namespace {

struct Circuit {
  std::string name;
  FPPARAMETERS prm{};
  NORMPARA np{};
  BLOCK* design = nullptr;
  LevelList* L = nullptr;
  DualSeq* q = nullptr;
  DualSeq* opt = nullptr;
  OptSolution* sol = nullptr;
  InsPtCands* ip = nullptr;
  BLOCK* work = nullptr;
  std::vector<BLOCK*> tiers;
  movetest::SelectionArrays sel;
  bool ok = false;
};

void CopyFile(const std::string& from, const std::string& to) {
  std::ifstream in(from, std::ios::binary);
  std::ofstream out(to, std::ios::binary);
  out << in.rdbuf();
}

// Reads the circuit and sets up the process-wide state of a run; output of the set-up is
// discarded.
bool SetUp(Circuit& c) {
  char tmpl[] = "/tmp/move_bench.XXXXXX";
  if (mkdtemp(tmpl) == nullptr) return false;
  const std::string dir = tmpl, data = FP_TEST_DATA_DIR;
  for (const char* ext : {".blocks", ".pl", ".nets"}) CopyFile(data + "/gsrc/" + c.name + ext, dir + "/n100" + ext);
  char cwd[4096];
  if (getcwd(cwd, sizeof cwd) == nullptr || chdir(dir.c_str()) != 0) return false;
  bool ok = false;
  {
    fptest::QuietStdout quiet;
    ResetRunState();
    init_genrand(12345);
    InitParameters(&c.prm);
    c.prm.tier_no = 2;
    c.prm.opt_wire = 1;
    c.prm.aspect_ratio = 1.0;
    c.prm.t_base = 500;
    BLOCKCLASS* lib = NewBlkc();
    c.design = NewBlk();
    static char name[] = "n100";
    InputGSRCFiles(name, lib, c.design, &c.np, &c.prm);
    BuildIndexArrays(c.design);
    const int n = c.design->blk_no;
    SetSearchDefaults(&c.prm, n);
    SetPinListForBlocks(c.design);
    SetPinPositions(c.design, &c.prm);
    tier_no = 2;
    ok = n > 1 && InitSequenceWorkAreas(n, &c.L, &c.q, &c.opt) && InitMoveWorkAreas(&c.sol, &c.ip);
    if (ok) {
      c.tiers = {NewBlk(), NewBlk()};
      tiera = c.tiers.data();
      c.sel.Attach(n, ntmax);
      InitDataForMultiTiers(blka, pada, c.q, &c.np, &c.prm);
      inter_layer_vias = CountInterLayerVias(c.design->p_inet, c.q, tier_no, la_sv_num);
      CountNetBlockAreaForEachLayer(c.design, c.q, tier_no, la_net_area);
      ApplyOptimisationOverrides(&c.prm, n);
      CalCoords(blka, c.q, 0, c.L, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstva, &mxdstha);
      c.work = NewBlk();
      c.work->p_parent = c.design;
    }
  }
  if (chdir(cwd) != 0) return false;
  std::string rm = "rm -rf '" + dir + "'";
  if (system(rm.c_str()) != 0) {
  }
  c.ok = ok;
  return ok;
}

// One move: the block taken out, searched, selected, put back (apply: the chosen candidate
// inserted instead, as the annealing does with nearly every move).
void Move(Circuit& c, int m, bool apply = false) {
  BLOCK* w = c.work;
  CopyMovingBlock(w, blka[m]);
  RemoveCell(m, c.q, p_stacks);
  FindInsPoint(w, 0, c.ip, blka, pada, c.q, c.L, &c.np, &c.prm);
  benchmark::DoNotOptimize(SelectInsPoint(w, c.ip, blka, neta, pada, c.q, c.L, &c.np, &c.prm));
  const InsPtCands* ip = c.ip;
  const int k = ip->opopt;
  if (apply && k > 0) {
    InsertCell(m, ip->optida[k], ip->optidb[k], ip->optdir[k], ip->opttier[k], blka, c.q, p_stacks);
    inter_layer_vias = ip->vias;
  } else {
    UndoRemove(m, c.q, p_stacks);
  }
}

void BM_Move(benchmark::State& state, const char* circuit) {
  Circuit c;
  c.name = circuit;
  if (!SetUp(c)) {
    state.SkipWithError("GSRC circuit not found or set-up failed");
    return;
  }
  const int n = blka[0]->blk_no;
  std::mt19937 rng(7);
  // The floorplan of a run in progress: 2n moves applied first.
  for (int k = 0; k < 2 * n; ++k) Move(c, 1 + static_cast<int>(rng() % static_cast<unsigned>(n)), true);
  for (auto _ : state) {
    const int m = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
    Move(c, m);
  }
  state.counters["blocks"] = n;
  state.counters["nets"] = ntmax;
  state.counters["moves/s"] = benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

// MOVE_BENCH_MOVES=k makes every benchmark run exactly k moves (for profilers, whose slowdown
// would otherwise change the number of moves timed).
int main(int argc, char** argv) {
  const char* fixed = getenv("MOVE_BENCH_MOVES");
  const long long moves = fixed != nullptr ? atoll(fixed) : 0;
  for (const char* circuit : {"n100", "n200", "n300"}) {
    benchmark::internal::Benchmark* b = benchmark::RegisterBenchmark(
        (std::string("BM_Move/") + circuit).c_str(), [circuit](benchmark::State& st) { BM_Move(st, circuit); });
    b->Unit(benchmark::kMicrosecond);
    if (moves > 0) b->Iterations(moves);
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
