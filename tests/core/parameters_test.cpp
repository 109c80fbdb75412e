/*
 * Checks how a parameter record gets its values: InitParameters fills in defaults, then InputPrm
 * overwrites fields from keyword and integer pairs in a text file. The tests that read a file
 * start from a zeroed record with defaults applied, and the ones expecting success go through a
 * helper that writes the text to a scratch file and returns the captured echo. Tables pair input
 * text with pointers to members, so one loop can check fields of different names. Inputs that must
 * end the process run inside exit assertions, which execute them in a child process and leave the
 * test's own record unchanged.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "common/fp_test_util.h"
#include "core/parameters.h"

namespace {

using fptest::ScratchDir;
using fptest::WriteFile;

// Reads the given "fl.prm" content with n blocks; returns the echo on standard output.
std::string ReadPrm(const std::string& content, FPPARAMETERS* p, int n = 100) {
  // Declared first so that the directory outlives the InputPrm call that reads from it.
  ScratchDir dir;
  std::string path = dir / "fl.prm";
  WriteFile(path, content);
  // InputPrm takes a writable C string; the iterator range leaves out the terminator, so it is
  // appended by hand.
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  // GoogleTest allows one stdout capture at a time, so a caller must not have its own capture open
  // around this helper.
  testing::internal::CaptureStdout();
  InputPrm(name.data(), p, n);
  return testing::internal::GetCapturedStdout();
}

FPPARAMETERS Defaults() {
  FPPARAMETERS p;
  // InitParameters does not set every field, so without the zero fill the fields it skips would be
  // indeterminate and the zero checks below would mean nothing.
  memset(&p, 0, sizeof p);
  InitParameters(&p);
  return p;
}

TEST(InitParameters, SetsTheDefaults) {
  FPPARAMETERS p = Defaults();
  EXPECT_EQ(p.ipcand_lmt, 3);
  EXPECT_EQ(p.wgt_movarea_b, 5);
  EXPECT_EQ(p.wgt_allarea_b, 20);
  EXPECT_DOUBLE_EQ(p.sparearea, 20.0);
  EXPECT_EQ(p.rotate, 1);
  EXPECT_EQ(p.opt_method, 1);
  EXPECT_DOUBLE_EQ(p.ntshift, 1.0);
  EXPECT_EQ(p.start_t, 50000);
  EXPECT_EQ(p.end_t, 100);
  EXPECT_EQ(p.iteration, 3000);
  EXPECT_DOUBLE_EQ(p.sa_cool_r, 0.85);
  EXPECT_EQ(p.tier_no, 2);
  EXPECT_EQ(p.pin_at_center, 1);
  EXPECT_EQ(p.init_rand, 1);
  EXPECT_DOUBLE_EQ(p.defect_pro, 0.0001);
  EXPECT_DOUBLE_EQ(p.Target_Yield, 0.9999);
  EXPECT_EQ(p.sv_gridx, 10);
  EXPECT_DOUBLE_EQ(p.sv_sizex, 4.0);
  // No default: left as the allocation gave them.
  EXPECT_EQ(p.opt_wire, 0);
  EXPECT_DOUBLE_EQ(p.aspect_ratio, 0.0);
  EXPECT_EQ(p.graphnum, 0);
}

TEST(InitParameters, NullRecordIsReported) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(InitParameters(nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Null pointer!\n");
}

// What one "fl.prm" gives: its echo (exactly, or a piece of it, or not checked) and the integer
// fields it sets; `keeps_defaults` checks that the whole record stays as InitParameters left it.
struct PrmCase {
  const char* what;
  std::string content;
  enum { kExact, kContains, kUnchecked } echo_check;
  std::string echo;
  // Pointers to int members with their expected values; a row lists just the fields it cares
  // about.
  std::vector<std::pair<int FPPARAMETERS::*, int>> ints;
  bool keeps_defaults = false;
};

TEST(InputPrm, ReadsKeywordPairsUpToEnd) {
  int FPPARAMETERS::*const layers = &FPPARAMETERS::tier_no;
  // The exact echoes fix the layout: keyword padded to 10 characters, value right-aligned in 5,
  // and a line break after the fourth pair. An unknown word is reported but still consumes its
  // value, so "Layers 3 layers 4" goes on to read layers as 4.
  const PrmCase cases[] = {
      {"empty file", "", PrmCase::kExact, "\n", {}, true},
      {"comments only", "* a comment\n*another\n   * third\n", PrmCase::kExact, "\n", {}, true},
      {"one pair", "layers 3\nend\n", PrmCase::kExact, "( layers    :    3)\n", {{layers, 3}}},
      {"four pairs to a line", "rotate 0 trace 1\nipcand 5\nwgt_via 2 Ngs 4", PrmCase::kExact,
       "( rotate    :    0)( trace     :    1)( ipcand    :    5)( wgt_via   :    2)\n( Ngs       :    4)\n",
       {{&FPPARAMETERS::rotate, 0}, {&FPPARAMETERS::ipcand_lmt, 5}}},
      {"unknown word reported, keywords case-sensitive", "Layers 3 layers 4", PrmCase::kExact,
       " Layers ?( Layers    :    3)( layers    :    4)\n", {{layers, 4}}},
      {"comment ends a line, CRLF, end stops", "layers 3 * rotate 0\r\nipcand 7\r\nend 0\r\nipcand 9\r\n",
       PrmCase::kExact, "( layers    :    3)( ipcand    :    7)\n",
       {{layers, 3}, {&FPPARAMETERS::rotate, 1}, {&FPPARAMETERS::ipcand_lmt, 7}}},
      {"last value wins, a value on the next line, signs", "ipcand 4 ipcand 6 rotate\n+0\nlayers 3 trace -2",
       PrmCase::kUnchecked, "",
       {{&FPPARAMETERS::ipcand_lmt, 6}, {&FPPARAMETERS::rotate, 0}, {layers, 3}, {&FPPARAMETERS::trace, -2}}},
      {"end stops whatever follows it", "layers 3 end abc", PrmCase::kExact, "( layers    :    3)\n", {{layers, 3}}},
      {"end as the last word", "layers 5 end", PrmCase::kExact, "( layers    :    5)\n", {{layers, 5}}},
      {"overlong word ignored", std::string(150, 'k') + " 3 layers 4", PrmCase::kContains,
       "longer than 99 characters", {{layers, 4}}},
  };
  for (const PrmCase& c : cases) {
    SCOPED_TRACE(c.what);
    FPPARAMETERS p = Defaults();
    // Taken after the defaults are applied, so the byte comparison below also catches a change to
    // a field that no row names.
    const FPPARAMETERS before = p;
    const std::string out = ReadPrm(c.content, &p);
    if (c.echo_check == PrmCase::kExact) {
      EXPECT_EQ(out, c.echo);
    } else if (c.echo_check == PrmCase::kContains) {
      EXPECT_NE(out.find(c.echo), std::string::npos) << out;
    }
    for (const auto& [field, value] : c.ints) EXPECT_EQ(p.*field, value);
    if (c.keeps_defaults) {
      EXPECT_EQ(memcmp(&p, &before, sizeof p), 0);
    }
  }
}

// Exactly one of dfield and ifield is set in a row; expect holds the wanted value for both kinds
// and is cast to int for an ifield row.
struct Scaled {
  const char* text;
  int n;
  double FPPARAMETERS::*dfield;
  int FPPARAMETERS::*ifield;
  double expect;
};

TEST(InputPrm, ScalesEachKeyword) {
  // The divisor depends on the keyword: aspect_ratio 150 gives 1.5, while t_base 500 gives 0.5.
  // giveup and movenode are percentages of n with the fraction dropped: 50% of 200 is 100, 1% of
  // 150 is 1.5 and becomes 1, 33% of 10 becomes 3.
  const Scaled cases[] = {
      {"aspect_ratio 150", 100, &FPPARAMETERS::aspect_ratio, nullptr, 1.5},
      {"defect_pro 1", 100, &FPPARAMETERS::defect_pro, nullptr, 0.01},
      {"Target_Yield 99990", 100, &FPPARAMETERS::Target_Yield, nullptr, 0.9999},
      {"t_base 500", 100, &FPPARAMETERS::t_base, nullptr, 0.5},
      {"cooling_ratio 90", 100, &FPPARAMETERS::sa_cool_r, nullptr, 0.9},
      {"deltvia_wgt 20000", 100, &FPPARAMETERS::deltvia_wgt, nullptr, 2.0},
      {"frc 15", 100, &FPPARAMETERS::frc_prm_fld, nullptr, 1.5},
      {"gs_max_dev 5", 100, &FPPARAMETERS::gs_max_dev_prm, nullptr, 0.000005},
      {"sparearea 15", 100, &FPPARAMETERS::sparearea, nullptr, 15.0},
      {"giveup 50", 200, nullptr, &FPPARAMETERS::giveup, 100},
      {"giveup 1", 150, nullptr, &FPPARAMETERS::giveup, 1},
      {"movenode 33", 10, nullptr, &FPPARAMETERS::movenode_lmt, 3},
      {"layers 4", 100, nullptr, &FPPARAMETERS::tier_no, 4},
      {"opt_method 0", 100, nullptr, &FPPARAMETERS::opt_method, 0},
      {"signalvia_gridx -3", 100, nullptr, &FPPARAMETERS::sv_gridx, -3},
  };
  for (const Scaled& c : cases) {
    FPPARAMETERS p = Defaults();
    ReadPrm(c.text, &p, c.n);
    if (c.dfield != nullptr)
      EXPECT_DOUBLE_EQ(p.*(c.dfield), c.expect) << c.text;
    else
      EXPECT_EQ(p.*(c.ifield), static_cast<int>(c.expect)) << c.text;
  }
}

// A value that is not a whole integer (optional sign, digits) ends the run naming the keyword
// and the text; it is never read as its numeric prefix or as 0.
TEST(InputPrmDeathTest, ValueThatIsNotAWholeIntegerIsRefused) {
  // The messages are regular expressions, hence the escaped plus and star. The word after a
  // keyword is taken as its value even when it is itself a keyword, as in the rotate row.
  const struct {
    const char* content;
    const char* message;
  } cases[] = {
      {"signalvia_gridx 2O", "the value of signalvia_gridx is \"2O\", not a whole integer"},
      {"layers 2\niterations 7x00\nend", "the value of iterations is \"7x00\", not a whole integer"},
      {"sparearea abc", "the value of sparearea is \"abc\", not a whole integer"},
      {"rotate\nlayers 3", "the value of rotate is \"layers\", not a whole integer"},
      {"trace 1.5", "the value of trace is \"1.5\", not a whole integer"},
      {"Ngs -", "the value of Ngs is \"-\", not a whole integer"},
      {"layers +-2", "the value of layers is \"\\+-2\", not a whole integer"},
      {"layers 2*comment", "the value of layers is \"2\\*comment\", not a whole integer"},
      {"unknown_word 3e2", "the value of unknown_word is \"3e2\", not a whole integer"},
      {"layers 2 ipcand", "ipcand has no value; a whole integer must follow it"},
      {"layers 2147483648", "the value of layers does not fit in an int"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.content);
    ScratchDir dir;
    std::string path = dir / "fl.prm";
    WriteFile(path, c.content);
    FPPARAMETERS p = Defaults();
    EXPECT_EXIT_STDOUT(InputPrm(&path[0], &p, 100), 1, c.message);
  }
  FPPARAMETERS p = Defaults();
  // The int range is accepted down to its lowest value, and leading zeros do not switch to octal:
  // 0002998 reads as 2998.
  ReadPrm("layers -2147483648 ipcand 0002998", &p);
  EXPECT_EQ(p.tier_no, INT_MIN);
  EXPECT_EQ(p.ipcand_lmt, 2998);
}

TEST(InputPrmDeathTest, MissingFileEndsTheRunWithStatus1) {
  char name[] = "/nonexistent/dir/fl.prm";
  FPPARAMETERS p = Defaults();
  // The empty pattern matches any error output, so just the exit status is checked.
  EXPECT_EXIT(InputPrm(name, &p, 10), testing::ExitedWithCode(1), "");
}

TEST(InputPrmDeathTest, TooManyInsertionCandidatesAreRejected) {
  FPPARAMETERS p = Defaults();
  // 2999 is the first refused value and 2998 the last accepted. ReadPrm opens its capture in the
  // child process here, so the call below can open one in the parent.
  EXPECT_EXIT(ReadPrm("ipcand 2999", &p), testing::ExitedWithCode(1), "");
  ReadPrm("ipcand 2998", &p);
  EXPECT_EQ(p.ipcand_lmt, 2998);
}

}  // namespace
