// SolveMip's limit and its clean-up: no search call once the deadline has passed, and the GLPK
// problem freed when reading the solution runs out of memory.
#include <malloc.h>
#include <gtest/gtest.h>

#include <chrono>
#include <new>
#include <thread>

#include "allocation_failure.h"
#include "fault/mip.h"
#include "fault/repair_graph.h"
#include "fault/repair_ilp.h"
#include "repair_fixture.h"

using faulttest::RunDir;

namespace {

// The compact model of a graph whose search, without a start, runs beyond the limit below;
// its first calls come within a fifth of the limit.
TEST(Mip, NoSearchCallAfterTheDeadline) {
  ResetRunState();
  RunDir run;
  ASSERT_TRUE(run.Load(faulttest::AboveTheBoundGraph()));
  const CompactRepairModel compact = BuildCompactRepairModel(run.header().ftsv_num, run.header().stsv_num, edgeData);
  // The call that sleeps past the deadline: the first ones of the root (node selection,
  // preprocessing, row generation, heuristics, cuts, branching), most of them followed by a
  // GLPK step that reads no clock before the next call.
  for (int sleeper = 1; sleeper <= 6; ++sleeper) {
    MipControl control;
    control.tm_lim = 1000;
    int calls = 0;
    const auto begin = std::chrono::steady_clock::now();
    control.progress = [&](const MipProgress&) {
      if (++calls == sleeper) std::this_thread::sleep_until(begin + std::chrono::milliseconds(control.tm_lim + 50));
    };
    SolveMip(compact.model, control);
    EXPECT_EQ(calls, sleeper) << "the call that slept past the deadline was not the last";
  }
  FreeRepairGraphMatrices();
}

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
