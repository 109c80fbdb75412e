#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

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

// One call of the tokenizer on an open file and what it must give: the number (GetInt,
// EOL_Test), the character (getc, ReadChar) or the word (GetString into a buffer of `size`).
struct TokenStep {
  enum Op { kGetInt, kGetc, kGetString, kSkipLine, kEolTest, kReadChar } op;
  int value;                 // GetInt, EOL_Test, getc and ReadChar
  const char* word = "";     // GetString
  int size = 100;            // GetString's buffer
};

TEST(Tokenizer, ReadsNumbersWordsAndLineEnds) {
  using S = TokenStep;
  const struct {
    const char* content;
    std::vector<TokenStep> steps;
  } cases[] = {
      // A signed number; the character after it is put back.
      {"-12x", {{S::kGetInt, -12}, {S::kGetc, 'x'}}},
      // No digits: 0, and the word stays unread.
      {"  \n abc", {{S::kGetInt, 0}, {S::kGetc, 'a'}}},
      // Words end at blanks, tabs and CR; the last one needs no line end.
      {"first\r\n\tlast", {{S::kGetString, 0, "first"}, {S::kGetString, 0, "last"}}},
      // An overlong word is cut to its buffer and the rest of it skipped.
      {"abcdefghij next", {{S::kGetString, 0, "abcd", 5}, {S::kGetString, 0, "next"}}},
      // SkipLine stops at the end of a file without a final line end.
      {"one line\nlast without end", {{S::kSkipLine, 0}, {S::kSkipLine, 0}, {S::kGetc, EOF}}},
      // Blanks before a line end, then a character, then the next line end.
      {"   \n  z   \n", {{S::kEolTest, 1}, {S::kReadChar, 'z'}, {S::kEolTest, 1}}},
  };
  for (const auto& c : cases) {
    FILE* fp = tmpfile();
    ASSERT_NE(fp, nullptr);
    fputs(c.content, fp);
    rewind(fp);
    for (size_t k = 0; k < c.steps.size(); ++k) {
      const TokenStep& st = c.steps[k];
      SCOPED_TRACE(testing::Message() << '"' << c.content << "\" step " << k);
      std::vector<char> buf(static_cast<size_t>(st.size));
      switch (st.op) {
        case S::kGetInt: EXPECT_EQ(GetInt(fp), st.value); break;
        case S::kGetc: EXPECT_EQ(getc(fp), st.value); break;
        case S::kGetString:
          GetString(fp, buf.data(), st.size);
          EXPECT_STREQ(buf.data(), st.word);
          break;
        case S::kSkipLine: SkipLine(fp); break;
        case S::kEolTest: EXPECT_EQ(EOL_Test(fp), st.value); break;
        case S::kReadChar: EXPECT_EQ(ReadChar(fp), st.value); break;
      }
    }
    fclose(fp);
  }
}

TEST(Strcmp, IsAnEqualityTest) {
  EXPECT_EQ(Strcmp("", ""), 1);
  EXPECT_EQ(Strcmp("end", "end"), 1);
  EXPECT_EQ(Strcmp("end", "ending"), 0);
  EXPECT_EQ(Strcmp("ending", "end"), 0);
}

}  // namespace
