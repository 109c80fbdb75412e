// A real GSRC circuit floorplanned in-process as the run driver does it, up to the hand-over to
// via planning: blocks placed with their tiers, the chip size set, pin positions current. For
// tests and benchmarks; the working directory holds the circuit as "n100", "fl.prm" and "n100-fp/".
#ifndef FP_TESTS_COMMON_GSRC_FLOORPLAN_H
#define FP_TESTS_COMMON_GSRC_FLOORPLAN_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/bookshelf.h"
#include "core/circuit.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "core/pins.h"
#include "core/random.h"
#include "core/run.h"
#include "common/quiet_stdout.h"
#include "floorplan/objective.h"

namespace fptest {

// The fast parameters of examples/fl.prm.fast with `iterations` (moves per block and
// temperature, in hundredths) and `tiers`.
inline std::string FastPrm(int tiers, int iterations) {
  return "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers " + std::to_string(tiers) +
         "\nsparearea 15\ninit_rand 0\ndeltac_wgt 1000000000\ndeltnt_wgt 10000000\ndeltvia_wgt 7000000\n"
         "start_tempe 500\nend_tempe 0\ncooling_ratio 80\niterations " +
         std::to_string(iterations) + "\nend\n";
}

// Reads "n100" and "fl.prm" of the working directory and floorplans with the given seed (also
// the partitioner's, through FLOORPLANNER_SEED); the program's output is swallowed. Returns the
// design record (blka[0]) and, when normp_out is given, the scaling record.
inline BLOCK* FloorplanInProcess(unsigned long seed, FPPARAMETERS* prm, NORMPARA** normp_out = nullptr) {
  ResetRunState();
  setenv("FLOORPLANNER_SEED", std::to_string(seed).c_str(), 1);
  init_genrand(seed);
  InitParameters(prm);
  strcpy(infile, "n100");
  BLOCKCLASS* lib = NewBlkc();
  BLOCK* design = NewBlk();
  design->name = static_cast<char*>(calloc(5, 1));
  strcpy(design->name, "n100");
  NORMPARA* np = static_cast<NORMPARA*>(calloc(1, sizeof(NORMPARA)));
  {
    QuietStdout quiet;
    InputGSRCFiles(infile, lib, design, np, prm);
    CheckDesignLimits(design, "n100.blocks");
    BuildIndexArrays(design);
    SetSearchDefaults(prm, design->blk_no);
    char prm_name[] = "fl.prm";
    InputPrm(prm_name, prm, design->blk_no);
    CheckRunLimits(prm);
    SetPinListForBlocks(design);
    SetPinPositions(design, prm);
    RunFloorplan(design, lib, np, prm, nullptr);
    SetNetLength(blka, neta, pada, 1, prm);  // pin positions of the final placement
  }
  unsetenv("FLOORPLANNER_SEED");
  if (normp_out != nullptr) *normp_out = np;
  return design;
}

}  // namespace fptest

#endif
