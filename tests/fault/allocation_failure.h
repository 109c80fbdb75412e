// Allocation failures on demand for the fault tests: the test binary's operator new fails (throws
// std::bad_alloc) where a test arms it, and allocates with malloc everywhere else.
#ifndef FP_TESTS_FAULT_ALLOCATION_FAILURE_H
#define FP_TESTS_FAULT_ALLOCATION_FAILURE_H

#include <cstddef>

namespace faulttest {

// The next allocation of exactly `bytes` fails (once).
void FailNextAllocationOf(std::size_t bytes);
// Every allocation made by a thread other than the calling one fails.
void FailAllocationsOffThisThread();
// No allocation fails.
void StopFailingAllocations();

}  // namespace faulttest

#endif
