// The run driver: one batch run from the seed to the release of the index arrays.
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
#include "platform/partition/seed.h"

int main(int argc, char** argv) {
  (void)argv;
  GuardStandardStreams();
  // An input read in part or rejected ends the run with status 1 and its line last, whatever
  // stop follows.
  EndRunOnIncompleteInputs();
  // 1. Seed the run's one random stream, and the hypergraph partitioner's own generator with the
  // same seed.
  bt = GetCurrentSec();
  init_genrand(static_cast<unsigned long>(bt));
  SetPartitionDefaultSeed(bt);

  // 2. Parameters and their defaults.
  FPPARAMETERS* p_param = CallocOrExit<FPPARAMETERS>(1, "Failed to allocate memory for the parameters!");
  InitParameters(p_param);

  // 3. The design class, the design record and the scaling record.
  strcpy(infile, "n100");
  BLOCKCLASS* p_design_lib = NewBlkc();
  BLOCK* p_design = NewBlk();
  p_design->name = CallocOrExit<char>(static_cast<size_t>(CountStr(infile)), "Failed to allocate memory for BLOCK");
  strcpy(p_design->name, infile);
  NORMPARA* p_normp = CallocOrExit<NORMPARA>(1, "Failed to allocate memory for NORMPARA!");
  BLOCK* p_padcells = nullptr;
  NET* p_extra_nets = nullptr;

  // 4. Input, and the file that holds the blocks (named if it holds none).
  std::string blocks_source;
  if (argc <= 2) {
    InputGSRCFiles(infile, p_design_lib, p_design, p_normp, p_param);
    blocks_source = std::string(infile) + ".blocks";
  } else {
    InputLefDefDesign(argc, argv, p_design_lib, p_design, p_normp, &p_padcells, &p_extra_nets);
    blocks_source = argv[2];
  }

  // 5-7. Index arrays, for a design within the optimiser's capacities.
  CheckDesignLimits(p_design, blocks_source.c_str());
  BuildIndexArrays(p_design);
  int n = p_design->blk_no;

  // 8. Search defaults that depend on the block count.
  SetSearchDefaults(p_param, n);

  // 9. The parameter file.
  char prm_name[] = "fl.prm";
  InputPrm(prm_name, p_param, n);
  CheckRunLimits(p_param);

  // 10. Circuit counts.
  printf(" Cell = %d, ExtCells = %d, Nets = %d\n\n", n, p_design->pin_no, ntmax0);

  // 11. Block pins and their offsets.
  SetPinListForBlocks(p_design);
  SetPinPositions(p_design, p_param);

  // 12-14. Work areas, the optimisation pass, the hand-over to via planning and via planning.
  RunFloorplan(p_design, p_design_lib, p_normp, p_param, p_padcells);
  PlanSignalVias(p_design, p_normp, p_param);

  // 15. Release.
  free(blka);
  free(pada);
  free(neta);
  blka = nullptr;
  pada = nullptr;
  neta = nullptr;
  for (BLOCK* b = p_padcells; b != nullptr;) {
    BLOCK* nx = b->p_nxt;
    free_block(b);
    b = nx;
  }
  ReleaseRunWorkAreas();
  // An input read only in part, rejected or not read, a result file or standard output that
  // could not be written is a failed run; the inputs are named first, the lost results last.
  if (!ReportRunFailures(true)) return 1;
  printf(" *** normally terminated.\n");
  return ReportRunFailures(true) ? 0 : 1;  // the last line must reach standard output too
}
