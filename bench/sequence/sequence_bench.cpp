// Packing and edit costs of the sequence pair on random two-tier floorplans.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <random>
#include <vector>

#include "core/circuit.h"
#include "core/globals.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/seq_pair.h"
#include "floorplan/sequence.h"

namespace {

// Random blocks on two tiers and a pair whose tier runs come in ascending order.
struct Floorplan {
  int n;
  std::vector<BLOCK*> blocks;
  std::vector<BLOCK*> tier_recs;
  LevelList* L = nullptr;
  DualSeq* q = nullptr;
  DualSeq* opt = nullptr;
  std::vector<int> vpred, hpred;

  explicit Floorplan(int nblocks) : n(nblocks), vpred(FP_LEVELS), hpred(FP_LEVELS) {
    ResetGlobals();
    std::mt19937 rng(12345u + static_cast<unsigned>(n));
    std::uniform_real_distribution<double> size(1.0, 40.0);
    blocks.assign(static_cast<size_t>(n) + 10001, nullptr);
    blocks[0] = NewBlk();
    blocks[0]->blk_no = n;
    for (int i = 1; i <= n; ++i) {
      BLOCK* b = NewBlk();
      b->id = i;
      b->w = ndsiz1_x[i] = size(rng);
      b->h = ndsiz1_y[i] = size(rng);
      b->x_max = b->x0_max = b->y_max = b->y0_max = 1e9;
      ndpos1_x_max[i] = ndpos1_y_max[i] = 1e9;
      blocks[i] = b;
    }
    blka = blocks.data();
    tier_no = 2;
    tier_recs = {NewBlk(), NewBlk()};
    tiera = tier_recs.data();
    if (!InitSequenceWorkAreas(n, &L, &q, &opt)) exit(1);

    const seqtest::RandomPair pair = seqtest::MakeRandomPair(n, 2, rng);
    seqtest::SetPair(q, pair.ps, pair.ms, pair.tier_of);
  }
};

// Time per n*log2(n) (packings) or per n (edits), so that sizes compare directly.
void PerUnit(benchmark::State& state, bool log_factor) {
  const double n = static_cast<double>(state.range(0));
  const double units = log_factor ? n * std::log2(n) : n;
  state.counters[log_factor ? "per_nlog2n" : "per_n"] =
      benchmark::Counter(units, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  state.SetComplexityN(state.range(0));
}

Floorplan& Get(int n) {
  // One floorplan per size for the life of the process (the packing state is process-wide).
  static std::vector<Floorplan*> made;
  for (Floorplan* f : made) {
    if (f->n == n) {
      blka = f->blocks.data();
      tiera = f->tier_recs.data();
      return *f;
    }
  }
  made.push_back(new Floorplan(n));
  return *made.back();
}

void BM_CalCoords(benchmark::State& state) {
  Floorplan& f = Get(static_cast<int>(state.range(0)));
  BinTree* vt = p_btree;
  BinTree* ht = p_rtree;
  double v = 0, h = 0;
  for (auto _ : state) {
    CalCoords(blka, f.q, 0, f.L, vt, ht, f.vpred.data(), f.hpred.data(), &v, &h);
    benchmark::DoNotOptimize(v);
  }
  PerUnit(state, true);
}

void BM_CalCoordsTR(benchmark::State& state) {
  Floorplan& f = Get(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    CalCoords_TR(blka, ndpos_y_top, ndpos_x_lft, f.q, f.L, p_btree, p_rtree, f.n);
    benchmark::ClobberMemory();
  }
  PerUnit(state, true);
}

// One move taken back: remove a block, insert it elsewhere (renumbering both sequences), undo
// the insertion and the removal, renumber. The pair ends as it started.
void BM_RemoveInsertUndo(benchmark::State& state) {
  Floorplan& f = Get(static_cast<int>(state.range(0)));
  std::mt19937 rng(7);
  std::vector<int> mv(1024), ida(1024), idb(1024);
  for (int i = 0; i < 1024; ++i) {
    mv[i] = 1 + static_cast<int>(rng() % f.n);
    ida[i] = static_cast<int>(rng() % (f.n + 1));
    idb[i] = static_cast<int>(rng() % (f.n + 1));
  }
  int k = 0;
  for (auto _ : state) {
    const int m = mv[k], t = f.q->tier[m];
    RemoveCell(m, f.q, p_stacks);
    InsertCell(m, ida[k], idb[k], blka[m]->dir, t, blka, f.q, p_stacks);
    UndoInsert(m, blka, f.q, p_stacks);
    UndoRemove(m, f.q, p_stacks);
    ReLabel(f.q);
    k = (k + 1) & 1023;
  }
  PerUnit(state, false);
}

BENCHMARK(BM_CalCoords)->Arg(100)->Arg(300)->Arg(1000)->Arg(3300)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_CalCoordsTR)->Arg(100)->Arg(300)->Arg(1000)->Arg(3300)->Complexity(benchmark::oNLogN);
BENCHMARK(BM_RemoveInsertUndo)->Arg(100)->Arg(300)->Arg(1000)->Arg(3300)->Complexity(benchmark::oN);

}  // namespace

BENCHMARK_MAIN();
