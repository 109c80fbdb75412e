// The four record files of the repair solvers, byte for byte, against golden files.
#include <gtest/gtest.h>

#include <string>

#include "fault/records.h"
#include "fault/repair_heuristic.h"
#include "fault/repair_ilp.h"
#include "repair_fixture.h"

namespace {

// Each solver called as the program calls it, reading the graph itself, and on the graph read
// once and handed over (as the via-planning driver does): the same golden bytes.
TEST(RepairRecords, BothSolversOnThreeGraphsMatchTheGoldenFiles) {
  for (const bool handed_over : {false, true}) {
    ResetRunState();
    faulttest::RunDir run;
    for (const faulttest::Graph& g : {faulttest::ChainGraph(), faulttest::StarGraph(), faulttest::DirectGraph()}) {
      if (handed_over) {
        ASSERT_TRUE(run.Load(g));
        EXPECT_GE(solve_ILP_e2(run.header(), edgeData), 1);
      } else {
        run.Put(g);
        EXPECT_GE(solve_ILP_e2(), 1);
      }
      EXPECT_TRUE(AppendRepairDataRecord(0.0));
      EXPECT_GE(handed_over ? solve_heuristic_e2(run.header(), edgeData) : solve_heuristic_e2(), 1);
      EXPECT_TRUE(AppendRepairDataRecord(0.0));
    }
    const std::string golden = std::string(FP_SOURCE_DIR) + "/tests/fault/golden/";
    for (const char* name : {"ILP_data.txt", "ILP_Flow.txt", "Heu_data.txt", "Heu_Flow.txt"})
      EXPECT_EQ(run.Read(std::string("data/") + name), fptest::ReadFile(golden + name))
          << name << (handed_over ? ", graph handed over" : ", graph read by the solver");
    FreeRepairGraphMatrices();
  }
}

}  // namespace
