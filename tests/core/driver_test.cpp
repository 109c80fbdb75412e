#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <regex>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/circuit.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "core/run.h"

namespace {

using fptest::RunFloorplanner;
using fptest::ScratchDir;
using fptest::WriteFile;

TEST(SearchDefaults, FollowTheBlockCount) {
  struct Case {
    int n, depthmax;
  } cases[] = {{30, 30}, {100, 50}, {1000, 88}, {3300, 217}};
  for (const Case& c : cases) {
    FPPARAMETERS p;
    memset(&p, 0, sizeof p);
    SetSearchDefaults(&p, c.n);
    EXPECT_EQ(p.depthmax, c.depthmax) << c.n;
    EXPECT_EQ(p.giveup, 5 * c.n);
    EXPECT_EQ(p.movenode_lmt, c.n);
  }
}

TEST(OptimisationOverrides, ReplaceFileValues) {
  struct Case {
    int n, srchlvl;
  } cases[] = {{10, 25}, {100, 100}, {2000, 1000}};
  for (const Case& c : cases) {
    FPPARAMETERS p;
    memset(&p, 0, sizeof p);
    InitParameters(&p);
    p.d_mult = 7;
    p.srchlvl_a = p.srchlvl_b = 3;
    ApplyOptimisationOverrides(&p, c.n);
    EXPECT_EQ(p.srchlvl_a, c.srchlvl);
    EXPECT_EQ(p.srchlvl_b, c.srchlvl);
    EXPECT_NEAR(p.d_mult, 1.6817928, 1e-7);
    EXPECT_DOUBLE_EQ(p.wgt_movarea, 500);
    EXPECT_DOUBLE_EQ(p.wgt_allarea, 10000);
    EXPECT_DOUBLE_EQ(p.wgt_movnet, 25);
  }
}

TEST(IndexArrays, PadsAreRenumberedAfterTheBlocks) {
  ResetGlobals();
  BLOCK* design = NewBlk();
  design->blk_no = 2;
  design->pin_no = 3;
  design->net_no = 1;
  for (int id = 1; id <= 2; id++) {
    BLOCK* b = NewBlk();
    b->id = id;
    b->p_nxt = design->p_blk;
    design->p_blk = b;
  }
  PIN* pads[4];
  for (int k = 1; k <= 3; k++) {
    pads[k] = NewPin();
    pads[k]->id = k;
    pads[k]->p_nxt = design->p_pin;
    design->p_pin = pads[k];
  }
  NET* net = NewNet();
  net->id = 1;
  design->p_inet = net;
  BuildIndexArrays(design);
  EXPECT_EQ(blka[0], design);
  for (int k = 1; k <= 3; k++) {
    EXPECT_EQ(pada[k], pads[k]);
    EXPECT_EQ(pads[k]->id, 2 + k);
  }
  EXPECT_EQ(blka[1]->id, 1);
  EXPECT_EQ(blka[2]->id, 2);
  for (int i = 3; i <= 2 + 10000; i++) ASSERT_EQ(blka[i], nullptr);
  EXPECT_EQ(neta[1], net);
  EXPECT_EQ(ntmax0, 1);
  EXPECT_EQ(ntmax, 1);
}

// No annealing steps: these tests are about input and start-up.
const char* kPrm = "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 1\nstart_tempe 100\nend_tempe 100\nend\n";

TEST(Driver, ReadsTheCircuitWhateverTheArgument) {
  const std::string data = fptest::TestData();
  struct Case {
    const char* circuit;
    std::vector<std::string> args;
    const char* counts;
  } cases[] = {
      {"n100", {}, " Cell = 100, ExtCells = 334, Nets = 885\n\n"},
      {"n10", {"whatever.blocks"}, " Cell = 10, ExtCells = 69, Nets = 118\n\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.circuit);
    ScratchDir dir;
    fptest::PrepareRunDir(dir.path(), data, c.circuit, kPrm);
    fptest::RunResult r = RunFloorplanner(dir.path(), c.args);
    EXPECT_EQ(r.status, 0) << r.out;
    EXPECT_NE(r.out.find(c.counts), std::string::npos) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 26), " *** normally terminated.\n");
  }
}

// A run seeded by the clock tells its seed on standard error alone, and that seed repeats it:
// the same tier partition (drawn by the hypergraph partitioner) and the same floorplan.
TEST(Driver, ClockSeededRunTellsTheSeedThatRepeatsIt) {
  const std::string data = fptest::TestData();
  const char* prm =
      "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 2\ninit_rand 0\n"
      "start_tempe 100\nend_tempe 10\ncooling_ratio 50\niterations 100\n"
      "signalvia_gridx 20\nsignalvia_gridy 20\nend\n";
  ScratchDir clock, repeat;
  fptest::PrepareRunDir(clock.path(), data, "n30", prm);
  fptest::PrepareRunDir(repeat.path(), data, "n30", prm);
  const fptest::RunResult r = fptest::RunCommand("cd '" + clock.path() + "' && env -u FLOORPLANNER_SEED '" +
                                                 FP_FLOORPLANNER_BIN "' >stdout.txt 2>stderr.txt");
  ASSERT_EQ(r.status, 0) << fptest::ReadFile(clock / "stdout.txt");
  const std::string err = fptest::ReadFile(clock / "stderr.txt");
  std::smatch m;
  ASSERT_TRUE(std::regex_match(err, m, std::regex("seed (\\d+); FLOORPLANNER_SEED=(\\d+) repeats this run\n"))) << err;
  EXPECT_EQ(m[1].str(), m[2].str());
  EXPECT_LT(std::stol(m[1].str()), 86400);
  EXPECT_EQ(fptest::ReadFile(clock / "stdout.txt").find("FLOORPLANNER_SEED"), std::string::npos);

  const fptest::RunResult again = RunFloorplanner(repeat.path(), {}, "FLOORPLANNER_SEED=" + m[1].str());
  ASSERT_EQ(again.status, 0) << again.out;
  EXPECT_EQ(again.out.find("repeats this run"), std::string::npos) << "a seed from the environment is not told";
  for (const char* f : {"layer_partition.txt", "n100-fp/cell.dat", "n100-fp/n100_layer_0.plt"}) {
    const std::string first = fptest::ReadFile(clock / f);
    EXPECT_FALSE(first.empty()) << f;
    EXPECT_EQ(fptest::ReadFile(repeat / f), first) << f;
  }
}

// scripts/plot_png (the end of "make run") draws every tier's plot script as a PNG next to it,
// leaves the scripts as the program wrote them and does not wait at their closing "pause".
TEST(Driver, PlotScriptsAreDrawnAsPngWithoutWaiting) {
  if (fptest::RunCommand("command -v gnuplot").status != 0) GTEST_SKIP() << "gnuplot is not installed";
  const std::string data = fptest::TestData();
  const char* prm = "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 2\nstart_tempe 100\n"
                    "end_tempe 100\nsignalvia_gridx 20\nsignalvia_gridy 20\nend\n";
  ScratchDir dir;
  fptest::PrepareRunDir(dir.path(), data, "n10", prm);
  ASSERT_EQ(RunFloorplanner(dir.path()).status, 0);
  const std::string scripts[] = {fptest::ReadFile(dir / "n100-fp/n100_layer_0.plt"),
                                 fptest::ReadFile(dir / "n100-fp/n100_layer_1.plt")};
  const fptest::RunResult r = fptest::RunCommand("cd '" + dir.path() + "' && timeout 60 '" FP_SOURCE_DIR
                                                 "/scripts/plot_png' n100-fp/n100_layer_*.plt 2>&1");
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "  n100-fp/n100_layer_0.png\n  n100-fp/n100_layer_1.png\n");
  for (int t = 0; t < 2; ++t) {
    const std::string base = dir / ("n100-fp/n100_layer_" + std::to_string(t));
    EXPECT_EQ(fptest::ReadFile(base + ".png").substr(0, 8), "\x89PNG\r\n\x1a\n") << t;
    EXPECT_EQ(fptest::ReadFile(base + ".plt"), scripts[t]) << t;
  }
}

struct Failure {
  const char* what;
  const char* prm;  // nullptr: no "fl.prm"
  const char* env;
  int status;
  const char* message;
};

TEST(Driver, FailuresEndWithAMessageAndNonZeroStatus) {
  const std::string data = fptest::TestData();
  const Failure cases[] = {
      {"missing fl.prm", nullptr, "FLOORPLANNER_SEED=1", 1, "cann't open fl.prm"},
      {"too many tiers", "aspect_ratio 100 layers 10", "FLOORPLANNER_SEED=1", 1, "outside 1..9"},
      {"no tiers", "aspect_ratio 100 layers 0", "FLOORPLANNER_SEED=1", 1, "outside 1..9"},
      {"bad seed", kPrm, "FLOORPLANNER_SEED=x1", 1, "FLOORPLANNER_SEED"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    fptest::PrepareRunDir(dir.path(), data, "n10", c.prm);
    fptest::RunResult r = RunFloorplanner(dir.path(), {}, c.env);
    EXPECT_EQ(r.status, c.status) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

}  // namespace
