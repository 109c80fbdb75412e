// SolveMip's clean-up: the GLPK problem freed when reading the solution runs out of memory.
#include <malloc.h>
#include <gtest/gtest.h>

#include <new>

#include "allocation_failure.h"
#include "fault/mip.h"
#include "fault/repair_graph.h"
#include "fault/repair_ilp.h"
#include "repair_fixture.h"

using faulttest::RunDir;

namespace {

// An allocation failure while the solution is read from GLPK (the value vector) is thrown on,
// and the GLPK problem is freed on the way out.
TEST(Mip, ProblemFreedWhenReadingTheSolutionRunsOutOfMemory) {
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(faulttest::BipartiteGraph()));
  const MipModel model = BuildRepairIlpModel(3, 2, edgeData);
  const MipSolution first = SolveMip(model, MipControl());  // GLPK's own state set up once
  ASSERT_EQ(first.outcome, kMipOptimal);
  const std::size_t value_bytes = (static_cast<std::size_t>(model.num_cols()) + 1) * sizeof(double);
  const long long before = static_cast<long long>(mallinfo2().uordblks);
  faulttest::FailNextAllocationOf(value_bytes);
  EXPECT_THROW(SolveMip(model, MipControl()), std::bad_alloc);
  faulttest::StopFailingAllocations();
  EXPECT_LT(static_cast<long long>(mallinfo2().uordblks) - before, 1024);
  FreeRepairGraphMatrices();
}

}  // namespace
