#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "core/circuit.h"

namespace {

template <typename T>
bool AllZero(const T* p) {
  const unsigned char* bytes = reinterpret_cast<const unsigned char*>(p);
  for (size_t i = 0; i < sizeof(T); i++)
    if (bytes[i] != 0) return false;
  return true;
}

TEST(Records, AllocatorsZeroFillExceptTheBlockScale) {
  EXPECT_TRUE(AllZero(NewBlkc()));
  EXPECT_TRUE(AllZero(NewPinc()));
  EXPECT_TRUE(AllZero(NewPin()));
  EXPECT_TRUE(AllZero(NewNet()));
  BLOCK* b = NewBlk();
  EXPECT_DOUBLE_EQ(b->scale, 1.0);
  b->scale = 0;
  EXPECT_TRUE(AllZero(b));
}

TEST(Records, CountStr) {
  EXPECT_EQ(CountStr(""), 1);
  EXPECT_EQ(CountStr("abc"), 4);
  EXPECT_EQ(CountStr(nullptr), -1);
}

TEST(Records, CpuTimeNeverDecreases) {
  long t0 = GetCpuTime();
  EXPECT_GE(t0, 0);
  volatile double x = 0;
  for (int i = 0; i < 20000000; i++) x = x + i * 0.5;
  EXPECT_GE(GetCpuTime(), t0);
}

TEST(Records, SeedComesFromTheEnvironmentWhenSet) {
  setenv("FLOORPLANNER_SEED", "12345", 1);
  EXPECT_EQ(GetCurrentSec(), 12345);
  unsetenv("FLOORPLANNER_SEED");
  int s = GetCurrentSec();
  EXPECT_GE(s, 0);
  EXPECT_LT(s, 86400);
  EXPECT_EQ(getenv("FLOORPLANNER_SEED"), nullptr) << "the clock's seed is not put into the environment";
}

TEST(Records, FreeMemoryFreesSharedPinClassesOnce) {
  // A cluster class copied from a LEF class shares its pin-class list, and a pin class added to
  // the copy's head joins the same chain: freeing the design must not free a pin class twice.
  BLOCKCLASS* lib = NewBlkc();
  BLOCKCLASS* macro = NewBlkc();
  macro->p_pinc = NewPinc();
  macro->p_pinc->p_nxt = NewPinc();
  BLOCKCLASS* copy = NewBlkc();
  *copy = *macro;
  PINCLASS* added = NewPinc();
  added->p_nxt = copy->p_pinc;
  copy->p_pinc = added;
  macro->p_nxt = copy;
  lib->p_blkc = macro;
  EXPECT_EXIT(
      {
        free_memory(NewBlk(), lib, nullptr, nullptr);
        exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(RecordsDeathTest, InvalidSeedIsAnError) {
  for (const char* bad : {"-1", "abc", "12x", "", "99999999999"}) {
    setenv("FLOORPLANNER_SEED", bad, 1);
    EXPECT_EXIT(GetCurrentSec(), testing::ExitedWithCode(1), "") << bad;
  }
  unsetenv("FLOORPLANNER_SEED");
}

}  // namespace
