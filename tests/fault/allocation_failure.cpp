/*
 * Replaces the test binary's global operator new and delete with malloc and free, asking Fails
 * before each allocation. The functions at the bottom set the mode that Fails reads.
 */
#include "allocation_failure.h"

#include <atomic>
#include <cstdlib>
#include <new>
#include <thread>

namespace {

enum Mode { kNone, kSize, kOffThread };
std::atomic<int> mode{kNone};
std::atomic<std::size_t> failing_size{0};
std::thread::id allowed_thread;

bool Fails(std::size_t bytes) {
  switch (mode.load()) {
    case kSize: {
      std::size_t expected = bytes;
      // The exchange disarms the size as it matches, so just one of several racing threads fails.
      return failing_size.compare_exchange_strong(expected, 0);
    }
    case kOffThread: return std::this_thread::get_id() != allowed_thread;
    default: return false;
  }
}

}  // namespace

void* operator new(std::size_t bytes) {
  if (Fails(bytes)) throw std::bad_alloc();
  void* p = std::malloc(bytes == 0 ? 1 : bytes);
  if (p == nullptr) throw std::bad_alloc();
  return p;
}

void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace faulttest {

void FailNextAllocationOf(std::size_t bytes) {
  failing_size = bytes;
  mode = kSize;
}

void FailAllocationsOffThisThread() {
  // Written before mode, so a thread that sees kOffThread also sees this id.
  allowed_thread = std::this_thread::get_id();
  mode = kOffThread;
}

void StopFailingAllocations() {
  mode = kNone;
  failing_size = 0;
}

}  // namespace faulttest
