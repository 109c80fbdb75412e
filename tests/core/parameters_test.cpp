#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "common/fp_test_util.h"
#include "core/parameters.h"

namespace {

using fptest::ScratchDir;
using fptest::WriteFile;

// Reads the given "fl.prm" content with n blocks; returns the echo on standard output.
std::string ReadPrm(const std::string& content, FPPARAMETERS* p, int n = 100) {
  ScratchDir dir;
  std::string path = dir / "fl.prm";
  WriteFile(path, content);
  std::vector<char> name(path.begin(), path.end());
  name.push_back('\0');
  testing::internal::CaptureStdout();
  InputPrm(name.data(), p, n);
  return testing::internal::GetCapturedStdout();
}

FPPARAMETERS Defaults() {
  FPPARAMETERS p;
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

TEST(InputPrm, EmptyOrCommentOnlyFileKeepsDefaults) {
  for (std::string content : {"", "* a comment\n*another\n   * third\n"}) {
    FPPARAMETERS p = Defaults();
    FPPARAMETERS before = p;
    EXPECT_EQ(ReadPrm(content, &p), "\n");
    EXPECT_EQ(memcmp(&p, &before, sizeof p), 0);
  }
}

TEST(InputPrm, EchoesPairsFourToALine) {
  FPPARAMETERS p = Defaults();
  std::string out = ReadPrm("layers 3\nend\n", &p);
  EXPECT_EQ(out, "( layers    :    3)\n");
  EXPECT_EQ(p.tier_no, 3);

  out = ReadPrm("rotate 0 trace 1\nipcand 5\nwgt_via 2 Ngs 4", &p);
  EXPECT_EQ(out,
            "( rotate    :    0)( trace     :    1)( ipcand    :    5)( wgt_via   :    2)\n"
            "( Ngs       :    4)\n");
}

struct Scaled {
  const char* text;
  int n;
  double FPPARAMETERS::*dfield;
  int FPPARAMETERS::*ifield;
  double expect;
};

TEST(InputPrm, ScalesEachKeyword) {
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

TEST(InputPrm, UnknownWordsAreReportedAndKeywordsAreCaseSensitive) {
  FPPARAMETERS p = Defaults();
  std::string out = ReadPrm("Layers 3 layers 4", &p);
  EXPECT_EQ(out, " Layers ?( Layers    :    3)( layers    :    4)\n");
  EXPECT_EQ(p.tier_no, 4);
}

TEST(InputPrm, CommentsEndLinesAndEndStopsReading) {
  FPPARAMETERS p = Defaults();
  std::string out = ReadPrm("layers 3 * rotate 0\r\nipcand 7\r\nend 0\r\nipcand 9\r\n", &p);
  EXPECT_EQ(p.tier_no, 3);
  EXPECT_EQ(p.rotate, 1);
  EXPECT_EQ(p.ipcand_lmt, 7);
  EXPECT_EQ(out, "( layers    :    3)( ipcand    :    7)\n");
}

TEST(InputPrm, LastValueWinsAndMissingNumberGivesZero) {
  FPPARAMETERS p = Defaults();
  ReadPrm("ipcand 4 ipcand 6 rotate\nlayers 3", &p);
  EXPECT_EQ(p.ipcand_lmt, 6);
  EXPECT_EQ(p.rotate, 0);
  EXPECT_EQ(p.tier_no, 3);
}

TEST(InputPrm, EndAsTheLastWordStops) {
  FPPARAMETERS p = Defaults();
  EXPECT_EQ(ReadPrm("layers 5 end", &p), "( layers    :    5)\n");
  EXPECT_EQ(p.tier_no, 5);
}

TEST(InputPrm, OverlongWordIsIgnored) {
  FPPARAMETERS p = Defaults();
  std::string out = ReadPrm(std::string(150, 'k') + " 3 layers 4", &p);
  EXPECT_NE(out.find("longer than 99 characters"), std::string::npos);
  EXPECT_EQ(p.tier_no, 4);
}

TEST(InputPrmDeathTest, MissingFileEndsTheRunWithStatus1) {
  char name[] = "/nonexistent/dir/fl.prm";
  FPPARAMETERS p = Defaults();
  EXPECT_EXIT(InputPrm(name, &p, 10), testing::ExitedWithCode(1), "");
}

TEST(InputPrmDeathTest, TooManyInsertionCandidatesAreRejected) {
  FPPARAMETERS p = Defaults();
  EXPECT_EXIT(ReadPrm("ipcand 2999", &p), testing::ExitedWithCode(1), "");
  ReadPrm("ipcand 2998", &p);
  EXPECT_EQ(p.ipcand_lmt, 2998);
}

}  // namespace
