#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "common/fp_test_util.h"
#include "core/random.h"

namespace {

TEST(MersenneTwister, ReproducesTheReferenceSequence) {
  ResetRandomState();
  init_genrand(5489UL);
  EXPECT_EQ(genrand_int32(), 3499211612UL);
  for (int i = 2; i < 10000; i++) genrand_int32();
  EXPECT_EQ(genrand_int32(), 4123659995UL);
}

TEST(MersenneTwister, UnseededStreamStartsLikeSeed5489) {
  ResetRandomState();
  EXPECT_EQ(genrand_int32(), 3499211612UL);
}

TEST(MersenneTwister, ReferenceArraySeeding) {
  // First outputs of the reference program (init_by_array {0x123, 0x234, 0x345, 0x456}).
  ResetRandomState();
  init_random();
  EXPECT_EQ(genrand_int32(), 1067595299UL);
  EXPECT_EQ(genrand_int32(), 955945823UL);
  EXPECT_EQ(genrand_int32(), 477289528UL);
}

TEST(MersenneTwister, DerivedDrawsMapTheSameOutputs) {
  for (unsigned long seed : {1UL, 42UL, 86399UL}) {
    init_genrand(seed);
    unsigned long a = genrand_int32();
    init_genrand(seed);
    EXPECT_EQ(static_cast<unsigned long>(genrand_int31()), a >> 1);
    init_genrand(seed);
    EXPECT_DOUBLE_EQ(grandom(), a / 4294967295.0);
    init_genrand(seed);
    double r3 = genrand_real3();
    EXPECT_DOUBLE_EQ(r3, (a + 0.5) / 4294967296.0);
    EXPECT_GT(r3, 0.0);
    EXPECT_LT(r3, 1.0);
  }
}

TEST(MersenneTwister, DrawCounterCountsOutputs) {
  ResetRandomState();
  init_genrand(7);
  genrand_int31();
  genrand_real3();
  genrand_res53();  // two outputs
  EXPECT_EQ(genrand_draw_count(), 4ULL);
}

TEST(AdditiveFeedback, StartsFromTheSameStateEveryRun) {
  ResetRandomState();
  double first = frandom();
  double second = frandom();
  ResetRandomState();
  EXPECT_EQ(frandom(), first);
  EXPECT_EQ(frandom(), second);
  EXPECT_NE(first, second);
  for (int i = 0; i < 10000; i++) {
    double v = frandom();
    ASSERT_GE(v, 0.0);
    ASSERT_LE(v, 1.0);
  }
}

TEST(AdditiveFeedback, IsIndependentOfTheTwister) {
  ResetRandomState();
  double a = frandom();
  ResetRandomState();
  init_genrand(123);
  genrand_int32();
  EXPECT_EQ(frandom(), a);
}

// Runs a tokenizer call on a temporary file with the given content.
class Tokenizer : public ::testing::Test {
 protected:
  FILE* Open(const std::string& content) {
    fp_ = tmpfile();
    fputs(content.c_str(), fp_);
    rewind(fp_);
    return fp_;
  }
  void TearDown() override {
    if (fp_ != nullptr) fclose(fp_);
  }
  FILE* fp_ = nullptr;
};

TEST_F(Tokenizer, GetIntReadsSignedNumbersAndPutsBackTheRest) {
  FILE* fp = Open("-12x");
  EXPECT_EQ(GetInt(fp), -12);
  EXPECT_EQ(getc(fp), 'x');
}

TEST_F(Tokenizer, GetIntWithoutDigitsGivesZeroAndLeavesTheWord) {
  FILE* fp = Open("  \n abc");
  EXPECT_EQ(GetInt(fp), 0);
  EXPECT_EQ(getc(fp), 'a');
}

TEST_F(Tokenizer, GetStringReadsTheLastWordWithoutLineEnd) {
  FILE* fp = Open("first\r\n\tlast");
  char buf[100];
  GetString(fp, buf);
  EXPECT_STREQ(buf, "first");
  GetString(fp, buf);
  EXPECT_STREQ(buf, "last");
}

TEST_F(Tokenizer, GetStringCutsAnOverlongWordToItsBuffer) {
  FILE* fp = Open("abcdefghij next");
  char buf[5];
  GetString(fp, buf, 5);
  EXPECT_STREQ(buf, "abcd");
  char rest[100];
  GetString(fp, rest);
  EXPECT_STREQ(rest, "next");
}

TEST_F(Tokenizer, SkipLineStopsAtTheEndOfTheFile) {
  FILE* fp = Open("one line\nlast without end");
  SkipLine(fp);
  SkipLine(fp);
  EXPECT_EQ(getc(fp), EOF);
}

TEST_F(Tokenizer, ReadCharAndEolTest) {
  FILE* fp = Open("   \n  z   \n");
  EXPECT_EQ(EOL_Test(fp), 1);
  EXPECT_EQ(ReadChar(fp), 'z');
  EXPECT_EQ(EOL_Test(fp), 1);
}

TEST(Strcmp, IsAnEqualityTest) {
  EXPECT_EQ(Strcmp("", ""), 1);
  EXPECT_EQ(Strcmp("end", "end"), 1);
  EXPECT_EQ(Strcmp("end", "ending"), 0);
  EXPECT_EQ(Strcmp("ending", "end"), 0);
}

}  // namespace
