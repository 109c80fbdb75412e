// The via assignment on the real GSRC circuits n100, n200 and n300, each floorplanned once on 2
// and on 4 tiers with examples/fl.prm.fast (fewer moves, seed 1), then planned on grids of 20 x 20
// to 80 x 80 cells: per via layer the vias, the network's nodes and edges, the time to build it
// and the time of the flow (CPU milliseconds); and for comparison the floorplan's CPU time.
// A grid with fewer slots than a layer's vias is reported as such (the assignment would end the
// run). Prints one table; takes no arguments.
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bench/via/scratch_circuit.h"
#include "common/gsrc_floorplan.h"
#include "common/quiet_stdout.h"
#include "core/globals.h"
#include "common/via_plan.h"
#include "via/assign.h"

namespace {

// Runs the assignment on grid g x g and prints its rows.
void PlanOn(const char* circuit, int tiers, BLOCK* design, int g) {
  bool enough;
  {
    fptest::QuietStdout quiet;
    fptest::ViaPlan plan(design, tier_no, g, g);
    enough = plan.Enough();
    if (enough) plan.Assign();
  }
  if (!enough) {
    printf("%-5s %5d %5dx%-3d | too few slots for the vias of some layer\n", circuit, tiers, g, g);
    return;
  }
  for (const ViaLayerStats& s : LastAssignmentStats())
    printf("%-5s %5d %5dx%-3d | %5d %5d %7d %8d | %8.2f %8.2f\n", circuit, tiers, g, g, s.layer, s.vias, s.nodes,
           s.edges, s.build_ms, s.solve_ms);
}

}  // namespace

int main() {
  const std::string dir = EnterScratchDir("via_bench");
  if (dir.empty()) return 1;
  printf("circuit tiers   grid | layer  vias   nodes    edges | build ms solve ms\n");
  for (const char* circuit : {"n100", "n200", "n300"}) {
    CopyCircuitAsN100(circuit);
    for (int tiers : {2, 4}) {
      std::ofstream(std::string("fl.prm")) << fptest::FastPrm(tiers, 100);
      FPPARAMETERS prm{};
      const long t0 = GetCpuTime();
      BLOCK* design = fptest::FloorplanInProcess(1, &prm);
      printf("%-5s %5d  floorplan %.2f s CPU\n", circuit, tiers, (GetCpuTime() - t0) / 1000.0);
      for (int g : {20, 40, 60, 80}) PlanOn(circuit, tiers, design, g);
    }
  }
  std::string cmd = "rm -rf '" + dir + "'";
  return system(cmd.c_str()) == 0 ? 0 : 1;
}
