// Inter-tier vias of the real GSRC circuits: tiers by hypergraph partitioning against tiers drawn
// at random.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/bookshelf.h"
#include "core/circuit.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "core/random.h"
#include "core/run.h"
#include "floorplan/objective.h"
#include "floorplan/partition.h"
#include "floorplan/sequence.h"

namespace {

int ViasOfAssignment(BLOCK* design, DualSeq* pair, int tiers) {
  for (BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) pair->tier[b->id] = b->tier;
  return CountInterLayerVias(design->p_inet, pair, tiers);
}

// The hypergraph leaves pads out while the via count puts them on tier 0, so on the small
// circuits, whose nets are mostly pad nets, partitioning gains less and a lucky draw can beat a
// single partition; the comparison there is between the averages over several seeds.
TEST(TierViasGsrc, PartitioningNeedsFewerViasThanRandomTiers) {
  const std::string data = fptest::TestData();
  const char* circuits[] = {"n10", "n30", "n50", "n100", "n200", "n300", "ami33", "ami49"};
  const int kRandomSeeds = 10, kPartitionSeeds = 5;
  std::string table =
      "circuit blocks  nets | tiers | random:  mean   min   max | partitioned: mean   min   max\n";
  for (const char* circuit : circuits) {
    fptest::ScratchDir dir;
    fptest::CopyCircuitAsN100(data, circuit, dir.path());
    fptest::InDir in(dir.path());
    ResetRunState();
    FPPARAMETERS p{};
    InitParameters(&p);
    BLOCKCLASS* lib = NewBlkc();
    BLOCK* design = NewBlk();
    char name[] = "n100";
    design->name = name;
    NORMPARA np{};
    testing::internal::CaptureStdout();
    InputGSRCFiles(name, lib, design, &np, &p);
    testing::internal::GetCapturedStdout();
    ASSERT_GT(design->blk_no, 0) << circuit;
    ASSERT_NE(design->p_inet, nullptr) << circuit;
    DualSeq pair{};
    ASSERT_TRUE(DualSeqInit(&pair, design->blk_no, 0));

    for (int tiers : {2, 4}) {
      double sum = 0;
      int lo = 1 << 30, hi = 0;
      for (int s = 1; s <= kRandomSeeds; s++) {
        init_genrand(static_cast<unsigned long>(s));
        PartitionIntoTiers(design, tiers, true);
        int v = ViasOfAssignment(design, &pair, tiers);
        sum += v;
        lo = std::min(lo, v);
        hi = std::max(hi, v);
      }
      double psum = 0;
      int plo = 1 << 30, phi = 0;
      for (int s = 1; s <= kPartitionSeeds; s++) {
        std::string seed = std::to_string(s);
        setenv("FLOORPLANNER_SEED", seed.c_str(), 1);
        PartitionIntoTiers(design, tiers, false);
        int v = ViasOfAssignment(design, &pair, tiers);
        psum += v;
        plo = std::min(plo, v);
        phi = std::max(phi, v);
      }
      unsetenv("FLOORPLANNER_SEED");
      double mean = sum / kRandomSeeds, pmean = psum / kPartitionSeeds;
      EXPECT_LT(pmean, mean) << circuit << " with " << tiers << " tiers";
      // Where nets between blocks dominate the pad nets, every partition beats every draw.
      if (design->blk_no >= 100 || circuit[0] == 'a') {
        EXPECT_LT(phi, lo) << circuit << " with " << tiers << " tiers";
      }
      char line[160];
      snprintf(line, sizeof line, "%-7s %6d %5d | %5d | %13.1f %5d %5d | %17.1f %5d %5d\n", circuit, design->blk_no,
               design->net_no, tiers, mean, lo, hi, pmean, plo, phi);
      table += line;
    }
    design->name = nullptr;
  }
  printf("%s", table.c_str());
}

}  // namespace
