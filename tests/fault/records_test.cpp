// The four record files of the repair solvers, byte for byte, against golden files.
#include <gtest/gtest.h>

#include <string>

#include "fault/records.h"
#include "fault/repair_heuristic.h"
#include "fault/repair_ilp.h"
#include "repair_fixture.h"

namespace {

TEST(RepairRecords, BothSolversOnThreeGraphsMatchTheGoldenFiles) {
  ResetRunState();
  faulttest::RunDir run;
  for (const faulttest::Graph& g : {faulttest::ChainGraph(), faulttest::StarGraph(), faulttest::DirectGraph()}) {
    run.Put(g);
    EXPECT_GE(solve_ILP_e2(), 1);
    EXPECT_TRUE(AppendRepairDataRecord(0.0));
    EXPECT_GE(solve_heuristic_e2(), 1);
    EXPECT_TRUE(AppendRepairDataRecord(0.0));
  }
  const std::string golden = std::string(FP_SOURCE_DIR) + "/tests/fault/golden/";
  for (const char* name : {"ILP_data.txt", "ILP_Flow.txt", "Heu_data.txt", "Heu_Flow.txt"})
    EXPECT_EQ(run.Read(std::string("data/") + name), fptest::ReadFile(golden + name)) << name;
}

}  // namespace
