#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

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

// What FLOORPLANNER_SEED accepts: decimal digits of value 0 to 2147483647, after optional white
// space and one '+'; everything else ends the run with status 1.
TEST(RecordsDeathTest, SeedValuesAcceptedAndRefused) {
  const struct {
    const char* text;
    int seed;  // -1: refused
  } cases[] = {
      {"0", 0},        {"5", 5},        {"007", 7},   {"2147483647", 2147483647},
      {" 5", 5},       {"\t5", 5},      {"\n 5", 5},  {"+5", 5},
      {" +5", 5},      {"-1", -1},      {"-0", -1},   {" -0", -1},
      {"2147483648", -1},  {"99999999999", -1},  {"99999999999999999999999", -1},
      {"", -1},        {" ", -1},       {"+", -1},    {"++5", -1},
      {"5 ", -1},      {"12x", -1},     {"abc", -1},  {"0x5", -1},
      {"1e3", -1},     {"5.0", -1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string("\"") + c.text + "\"");
    setenv("FLOORPLANNER_SEED", c.text, 1);
    if (c.seed >= 0)
      EXPECT_EQ(GetCurrentSec(), c.seed);
    else
      EXPECT_EXIT(GetCurrentSec(), testing::ExitedWithCode(1), "");
  }
  unsetenv("FLOORPLANNER_SEED");
}

}  // namespace
