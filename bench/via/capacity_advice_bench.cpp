// The capacity stop's advice on the real GSRC circuits n100, n200 and n300, each floorplanned
// once per tier count with the parameters of examples/fl.prm.fast (seed 1): the time to compute
// the advice for a grid in use of 2 x 2 and of 300 x 300 cells and of 30 x 30 cell sizes (wall
// milliseconds, the least and the most of three calls) and the kind of advice given. The many
// tiers of n200 and n300 leave layers whose vias no grid holds: there the search finds each such
// layer's most positions, its worst case. Prints one table; takes no arguments.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "bench/via/scratch_circuit.h"
#include "common/gsrc_floorplan.h"
#include "common/quiet_stdout.h"
#include "common/via_plan.h"
#include "core/globals.h"
#include "via/capacity_advice.h"

namespace {

// The least and the most wall milliseconds of three calls, and the advice's first words.
void Time(const char* circuit, int tiers, const char* grid, BLOCK* design, const FPPARAMETERS& p,
          const std::vector<int>& vias) {
  double least = 1e300, most = 0;
  std::string line;
  for (int k = 0; k < 3; ++k) {
    const auto t0 = std::chrono::steady_clock::now();
    line = ViaCapacityAdvice(design, tiers, &p, 1.0, vias.data());
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    least = std::min(least, ms);
    most = std::max(most, ms);
  }
  const std::string kind = line.compare(0, 3, "the") == 0 ? "a grid holds every via"
                           : line.compare(0, 6, "No one") == 0 ? "no grid holds all layers at once"
                                                               : "some layer fits no grid";
  printf("%-5s %5d %-11s | %9.1f %9.1f | %s\n", circuit, tiers, grid, least, most, kind.c_str());
}

}  // namespace

int main() {
  const std::string dir = EnterScratchDir("advice_bench");
  if (dir.empty()) return 1;
  printf("circuit tiers grid in use |    min ms    max ms | advice\n");
  for (const char* circuit : {"n100", "n200", "n300"}) {
    CopyCircuitAsN100(circuit);
    for (int tiers : {2, 5, 7, 8, 9}) {
      std::ofstream(std::string("fl.prm")) << fptest::FastPrm(tiers, 700);
      FPPARAMETERS prm{};
      BLOCK* design = fptest::FloorplanInProcess(1, &prm);
      std::vector<int> vias;
      {
        fptest::QuietStdout quiet;
        fptest::ViaPlan plan(design, tier_no, 2, 2);
        vias = plan.la_sv_num;
      }
      FPPARAMETERS p{};
      p.sv_gridx = p.sv_gridy = 2;
      Time(circuit, tier_no, "2 x 2", design, p, vias);
      p.sv_gridx = p.sv_gridy = 300;
      Time(circuit, tier_no, "300 x 300", design, p, vias);
      p.sv_gridsize_set = 1;
      p.sv_sizex = p.sv_sizey = 30;
      Time(circuit, tier_no, "size 30", design, p, vias);
    }
  }
  std::string cmd = "rm -rf '" + dir + "'";
  return system(cmd.c_str()) == 0 ? 0 : 1;
}
