// Reads wb_dma_top's LEF library and DEF design with every callback registered
// (each callback touches its object), reporting the time per read, the
// callbacks per read and the process's peak resident memory.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "defr.h"
#include "lefr.h"

namespace {

// Every callback of both readers adds to this one counter. The benchmarks set it to zero at the
// start of each iteration, so the value published after the loop is the last iteration's count and
// not a sum: three reads of 100 callbacks each report 100.
long g_calls;

// The environment variable is looked up at run time and wins over the compile-time macro of the
// same name. An unset and an empty variable both fall back to the macro.
std::string dataPath(const char* rel) {
  const char* env = std::getenv("FP_SHARED_DATA_DIR");
  return std::string(env && *env ? env : FP_SHARED_DATA_DIR) + "/" + rel;
}

// The kernel keeps this as a high-water mark for the whole process, so it never falls. A benchmark
// that runs after another reports at least the earlier one's peak; run one alone to measure it by
// itself. A ru_maxrss of 204800 gives 200.
double peakRssMb() {
  rusage ru{};
  getrusage(RUSAGE_SELF, &ru);
  return static_cast<double>(ru.ru_maxrss) / 1024.0;  // ru_maxrss is in KB on Linux
}

// Keeps only the pointer alive and reads nothing behind it, which lets one function serve
// callbacks with different object types. Returning 0 tells the reader to go on; a nonzero value
// would stop the read.
int lefVoid(lefrCallbackType_e, void* p, lefiUserData) {
  benchmark::DoNotOptimize(p);
  ++g_calls;
  return 0;
}
int lefDouble(lefrCallbackType_e, double d, lefiUserData) {
  benchmark::DoNotOptimize(d);
  ++g_calls;
  return 0;
}
// Calls the size accessors, so the measured time includes reading from the finished macro object.
int lefMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData) {
  benchmark::DoNotOptimize(m->sizeX() + m->sizeY());
  ++g_calls;
  return 0;
}
int lefPin(lefrCallbackType_e, lefiPin* p, lefiUserData) {
  benchmark::DoNotOptimize(p->name());
  ++g_calls;
  return 0;
}

// lefrInit has to come before the setters, which register into the reader it prepares.
void registerLef() {
  lefrInit();
  lefrSetVersionCbk(lefDouble);
  lefrSetVersionStrCbk(lefVoid);
  lefrSetCaseSensitiveCbk(lefVoid);
  lefrSetNoWireExtensionCbk(lefVoid);
  lefrSetBusBitCharsCbk(lefVoid);
  lefrSetDividerCharCbk(lefVoid);
  lefrSetClearanceMeasureCbk(lefVoid);
  lefrSetUnitsCbk(lefVoid);
  lefrSetManufacturingCbk(lefDouble);
  lefrSetUseMinSpacingCbk(lefVoid);
  lefrSetDielectricCbk(lefDouble);
  lefrSetEdgeRateThreshold1Cbk(lefDouble);
  lefrSetEdgeRateThreshold2Cbk(lefDouble);
  lefrSetEdgeRateScaleFactorCbk(lefDouble);
  lefrSetMinFeatureCbk(lefVoid);
  lefrSetInputAntennaCbk(lefDouble);
  lefrSetOutputAntennaCbk(lefDouble);
  lefrSetInoutAntennaCbk(lefDouble);
  lefrSetAntennaInputCbk(lefDouble);
  lefrSetAntennaInoutCbk(lefDouble);
  lefrSetAntennaOutputCbk(lefDouble);
  lefrSetIRDropBeginCbk(lefVoid);
  lefrSetIRDropCbk(lefVoid);
  lefrSetIRDropEndCbk(lefVoid);
  lefrSetNoiseMarginCbk(lefVoid);
  lefrSetNoiseTableCbk(lefVoid);
  lefrSetCorrectionTableCbk(lefVoid);
  lefrSetPropBeginCbk(lefVoid);
  lefrSetPropCbk(lefVoid);
  lefrSetPropEndCbk(lefVoid);
  lefrSetSpacingBeginCbk(lefVoid);
  lefrSetSpacingCbk(lefVoid);
  lefrSetSpacingEndCbk(lefVoid);
  lefrSetLayerCbk(lefVoid);
  lefrSetViaCbk(lefVoid);
  lefrSetViaRuleCbk(lefVoid);
  lefrSetNonDefaultCbk(lefVoid);
  lefrSetSiteCbk(lefVoid);
  lefrSetArrayBeginCbk(lefVoid);
  lefrSetArrayCbk(lefVoid);
  lefrSetArrayEndCbk(lefVoid);
  lefrSetMacroBeginCbk(lefVoid);
  lefrSetMacroClassTypeCbk(lefVoid);
  lefrSetPinCbk(lefPin);
  lefrSetObstructionCbk(lefVoid);
  lefrSetTimingCbk(lefVoid);
  lefrSetMacroCbk(lefMacro);
  lefrSetLibraryEndCbk(lefVoid);
}

int defVoid(defrCallbackType_e, void* p, defiUserData) {
  benchmark::DoNotOptimize(p);
  ++g_calls;
  return 0;
}
int defDouble(defrCallbackType_e, double d, defiUserData) {
  benchmark::DoNotOptimize(d);
  ++g_calls;
  return 0;
}
int defComponent(defrCallbackType_e, defiComponent* c, defiUserData) {
  benchmark::DoNotOptimize(c->placementX() + c->placementY());
  ++g_calls;
  return 0;
}
// Reads the first character of each connection's pin name, so the cost grows with the net's
// connections. Pins A and B give 65 + 66 = 131; a net without connections gives 0 and is still
// counted.
int defNet(defrCallbackType_e, defiNet* n, defiUserData) {
  int sum = 0;
  for (int i = 0; i < n->numConnections(); ++i) sum += n->pin(i)[0];
  benchmark::DoNotOptimize(sum);
  ++g_calls;
  return 0;
}

void registerDef() {
  defrInit();
  // Makes the reader store the routing paths in the net object handed to defNet, which adds to the
  // time and memory measured.
  defrSetAddPathToNet();
  // The table can hold only setters that take this one function type. Setters for callbacks with a
  // double, a component or a net are called separately below.
  void (*const voidSetters[])(defrVoidCbkFnType) = {
      defrSetDesignCbk, defrSetTechnologyCbk, defrSetPropDefStartCbk, defrSetPropCbk,
      defrSetPropDefEndCbk, defrSetHistoryCbk, defrSetArrayNameCbk, defrSetFloorPlanNameCbk,
      defrSetDividerCbk, defrSetBusBitCbk, defrSetAssertionCbk, defrSetConstraintCbk,
      defrSetAssertionsStartCbk, defrSetConstraintsStartCbk, defrSetComponentStartCbk,
      defrSetPinPropStartCbk, defrSetNetStartCbk, defrSetStartPinsCbk, defrSetViaStartCbk,
      defrSetRegionStartCbk, defrSetSNetStartCbk, defrSetGroupsStartCbk,
      defrSetScanchainsStartCbk, defrSetIOTimingsStartCbk, defrSetFPCStartCbk,
      defrSetTimingDisablesStartCbk, defrSetPartitionsStartCbk, defrSetBlockageStartCbk,
      defrSetSlotStartCbk, defrSetFillStartCbk, defrSetNetExtCbk, defrSetComponentExtCbk,
      defrSetPinExtCbk, defrSetViaExtCbk, defrSetNetConnectionExtCbk, defrSetGroupExtCbk,
      defrSetScanChainExtCbk, defrSetIoTimingsExtCbk, defrSetPartitionsExtCbk,
      defrSetVersionStrCbk, defrSetCaseSensitiveCbk, defrSetSiteCbk, defrSetCanplaceCbk,
      defrSetCannotOccupyCbk, defrSetDieAreaCbk, defrSetPinCapCbk, defrSetPinCbk,
      defrSetPinPropCbk, defrSetDefaultCapCbk, defrSetRowCbk, defrSetTrackCbk,
      defrSetGcellGridCbk, defrSetViaCbk, defrSetRegionCbk, defrSetGroupNameCbk,
      defrSetGroupMemberCbk, defrSetGroupCbk, defrSetScanchainCbk, defrSetIOTimingCbk,
      defrSetFPCCbk, defrSetTimingDisableCbk, defrSetPartitionCbk, defrSetBlockageCbk,
      defrSetSlotCbk, defrSetFillCbk, defrSetAssertionsEndCbk, defrSetComponentEndCbk,
      defrSetConstraintsEndCbk, defrSetNetEndCbk, defrSetFPCEndCbk, defrSetGroupsEndCbk,
      defrSetIOTimingsEndCbk, defrSetPartitionsEndCbk, defrSetRegionEndCbk, defrSetSNetEndCbk,
      defrSetScanchainsEndCbk, defrSetPinEndCbk, defrSetTimingDisablesEndCbk, defrSetViaEndCbk,
      defrSetPinPropEndCbk, defrSetBlockageEndCbk, defrSetSlotEndCbk, defrSetFillEndCbk,
      defrSetDesignEndCbk};
  for (auto set : voidSetters) set(defVoid);
  defrSetUnitsCbk(defDouble);
  defrSetVersionCbk(defDouble);
  defrSetComponentCbk(defComponent);
  defrSetNetCbk(defNet);
}

// The callbacks of the chosen reader must be registered before this call. Opening and closing the
// file fall within the timed loop, and a failure is reported through state because nothing is
// returned.
void readOnce(benchmark::State& state, const std::string& path, bool lef) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) {
    state.SkipWithError(("cannot open " + path).c_str());
    return;
  }
  // No user data is passed, since the callbacks count in the global.
  int st = lef ? lefrRead(f, path.c_str(), nullptr) : defrRead(f, path.c_str(), nullptr, 0);
  // Closes before the status is checked, so a failed read does not leave the file open.
  fclose(f);
  if (st != 0) state.SkipWithError("read failed");
}

void BM_ReadLefContest(benchmark::State& state) {
  const std::string path = dataPath("lefdef/wb_dma_top/contest.lef");
  // Registered once, outside the timed loop, and used by every iteration.
  registerLef();
  for (auto _ : state) {
    g_calls = 0;
    readOnce(state, path, true);
  }
  state.counters["callbacks"] = static_cast<double>(g_calls);
  state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ReadLefContest)->Unit(benchmark::kMillisecond);

void BM_ReadDefWbDmaTop(benchmark::State& state) {
  const std::string path = dataPath("lefdef/wb_dma_top/wb_dma_top.def");
  registerDef();
  for (auto _ : state) {
    g_calls = 0;
    readOnce(state, path, false);
  }
  state.counters["callbacks"] = static_cast<double>(g_calls);
  state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ReadDefWbDmaTop)->Unit(benchmark::kMillisecond);

void BM_ReadLefAndDefWbDmaTop(benchmark::State& state) {
  const std::string lef = dataPath("lefdef/wb_dma_top/contest.lef");
  const std::string def = dataPath("lefdef/wb_dma_top/wb_dma_top.def");
  registerLef();
  registerDef();
  for (auto _ : state) {
    // One reset covers both reads, so the counter is their sum: 100 LEF and 900 DEF callbacks
    // report 1000.
    g_calls = 0;
    readOnce(state, lef, true);
    readOnce(state, def, false);
  }
  state.counters["callbacks"] = static_cast<double>(g_calls);
  state.counters["peak_rss_MB"] = peakRssMb();
}
BENCHMARK(BM_ReadLefAndDefWbDmaTop)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
