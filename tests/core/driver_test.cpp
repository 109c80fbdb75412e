#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/circuit.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "core/run.h"
#include "platform/partition/hmetis.h"
#include "platform/partition/seed.h"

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

// CPU times in standard output and in the record files.
std::string MaskCpuTimes(const std::string& s) {
  static const std::regex consumed(R"(Time consumed: [0-9.]+ seconds\.)");
  static const std::regex row_time(R"(\);? *[0-9]+\.[0-9]{2}; )");
  static const std::regex times(R"((Time:|time:|PartMergeTime:|DetailInsertTime:|Planning Time:)[0-9.]+)");
  return std::regex_replace(
      std::regex_replace(std::regex_replace(s, consumed, "Time consumed: T"), row_time, ");T; "), times, "$1T");
}

// Every file under dir, by its path relative to dir.
std::map<std::string, std::string> FilesUnder(const std::string& dir) {
  std::map<std::string, std::string> files;
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
    if (e.is_regular_file()) files[std::filesystem::relative(e.path(), dir).string()] = fptest::ReadFile(e.path());
  return files;
}

// A run seeded by the clock tells its seed on standard error alone, and that seed repeats it:
// standard output and every file equal (CPU times aside), also the tier partition and, on the
// LEF/DEF road, the clustering, both drawn by the hypergraph partitioner.
TEST(Driver, ClockSeededRunTellsTheSeedThatRepeatsIt) {
  const std::string data = fptest::TestData();
  const std::string lef = data + "/lefdef/wb_dma_top/contest.lef", def = data + "/lefdef/wb_dma_top/wb_dma_top.def";
  const std::string quick = "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 2\ninit_rand 0\n";
  const struct {
    const char* what;
    const char* circuit;  // "": LEF/DEF input
    std::string prm;
    std::vector<std::string> args;
    const char* partitioned;  // a file the partitioner's result is written to
  } cases[] = {
      {"GSRC n30", "n30",
       quick + "start_tempe 100\nend_tempe 10\ncooling_ratio 50\niterations 100\nsignalvia_gridx 20\n"
               "signalvia_gridy 20\nend\n",
       {}, "layer_partition.txt"},
      {"LEF/DEF wb_dma_top", "", quick + "sparearea 100\nstart_tempe 500\nend_tempe 0\ncooling_ratio 80\n"
                                         "iterations 100\nend\n",
       {lef, def}, "n100.part.10"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir clock, repeat, logs;
    fptest::PrepareRunDir(clock.path(), data, c.circuit, c.prm.c_str());
    fptest::PrepareRunDir(repeat.path(), data, c.circuit, c.prm.c_str());
    std::string args;
    for (const std::string& a : c.args) args += " '" + a + "'";
    const std::string run = "' && env -u FLOORPLANNER_SEED '" FP_FLOORPLANNER_BIN "'" + args;
    const fptest::RunResult r =
        fptest::RunCommand("cd '" + clock.path() + run + " >'" + (logs / "out") + "' 2>'" + (logs / "err") + "'");
    const std::string out = fptest::ReadFile(logs / "out");
    const std::string err = fptest::ReadFile(logs / "err");
    ASSERT_EQ(r.status, 0) << out;
    std::smatch m;
    ASSERT_TRUE(std::regex_match(err, m, std::regex("seed (\\d+); FLOORPLANNER_SEED=(\\d+) repeats this run\n")))
        << err;
    EXPECT_EQ(m[1].str(), m[2].str());
    EXPECT_LT(std::stol(m[1].str()), 86400);
    EXPECT_EQ(out.find("FLOORPLANNER_SEED"), std::string::npos);

    const fptest::RunResult again = RunFloorplanner(repeat.path(), c.args, "FLOORPLANNER_SEED=" + m[1].str());
    ASSERT_EQ(again.status, 0) << again.out;
    EXPECT_EQ(MaskCpuTimes(again.out), MaskCpuTimes(out)) << "a seed from the environment is not told";
    const auto first = FilesUnder(clock.path()), second = FilesUnder(repeat.path());
    ASSERT_EQ(first.count(c.partitioned), 1u);
    EXPECT_FALSE(first.at(c.partitioned).empty());
    ASSERT_EQ(first.size(), second.size());
    for (const auto& f : first) {
      ASSERT_EQ(second.count(f.first), 1u) << f.first;
      EXPECT_TRUE(MaskCpuTimes(second.at(f.first)) == MaskCpuTimes(f.second)) << f.first << " differs";
    }
  }
}

// The run's seed reaches the partitioner through its default seed, which ResetRunState forgets:
// afterwards FLOORPLANNER_SEED counts again.
TEST(Driver, ResetRunStateForgetsThePartitionerSeed) {
  // Two triangles joined by one edge; any seed finds that cut, the seed decides the part names.
  int eptr[] = {0, 2, 4, 6, 8, 10, 12, 14}, eind[] = {0, 1, 1, 2, 2, 0, 3, 4, 4, 5, 5, 3, 2, 3};
  int hewgts[] = {1, 1, 1, 1, 1, 1, 1};
  auto parts = [&]() {
    int options[9] = {1, 1, 5, 1, 3, 0, 0, -1, 24}, part[6] = {}, cut = -1;
    HMETIS_PartRecursive(6, 7, nullptr, eptr, eind, hewgts, 2, 10, options, part, &cut);
    return std::vector<int>(part, part + 6);
  };
  setenv("FLOORPLANNER_SEED", "1", 1);
  const std::vector<int> env_seed = parts();
  std::vector<int> other;
  int seed = 2;
  for (; seed < 100 && (other.empty() || other == env_seed); ++seed) {
    SetPartitionDefaultSeed(seed);
    other = parts();
  }
  ASSERT_NE(other, env_seed) << "no seed below 100 names the parts the other way";
  ResetRunState();
  EXPECT_EQ(parts(), env_seed);
  unsetenv("FLOORPLANNER_SEED");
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

// The commands "make -n" prints for the source directory's Makefile (it runs none), without the
// settings of a make that runs the tests (make test), which the inner make would read.
fptest::RunResult MakeDryRun(const std::string& args) {
  return fptest::RunCommand("env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL make -n --no-print-directory -C '" FP_SOURCE_DIR
                            "' " + args + " 2>&1");
}

// "make run" starts the program of the build directory BUILD, given relative to the source
// directory or absolute (make -n prints the commands without running them).
TEST(Driver, MakeRunStartsTheProgramOfARelativeOrAbsoluteBuildDirectory) {
  const fptest::RunResult src = fptest::RunCommand("cd '" FP_SOURCE_DIR "' && pwd -P");
  ASSERT_EQ(src.status, 0);
  const std::string here = src.out.substr(0, src.out.find('\n'));
  const std::string parent = here.substr(0, here.rfind('/'));
  struct Case {
    std::string build, program;
  } cases[] = {{"build-x", here + "/build-x/floorplanner"},
               {"../elsewhere", parent + "/elsewhere/floorplanner"},
               {"/tmp/fp-elsewhere/b", "/tmp/fp-elsewhere/b/floorplanner"}};
  for (const Case& c : cases) {
    const fptest::RunResult r = MakeDryRun("run RUNDIR=/tmp/fp-run 'BUILD=" + c.build + "'");
    ASSERT_EQ(r.status, 0) << c.build << "\n" << r.out;
    EXPECT_NE(r.out.find("\ncd /tmp/fp-run && " + c.program + "\n"), std::string::npos) << c.build << "\n" << r.out;
  }
}

// scripts/skip_reasons (run by "make test" after CTest's summary) prints every skipped test of a
// CTest log with the message GoogleTest gave with the skip, in name order; nothing when none was
// skipped or there is no log.
TEST(Driver, SkipReasonsNameEverySkippedTestWithItsMessage) {
  auto block = [](int k, const std::string& name, const std::string& body) {
    const std::string k3 = std::to_string(k) + "/3 ";
    return k3 + "Testing: " + name + "\n" + k3 + "Test: " + name + "\nCommand: \"t\" \"--gtest_filter=" + name +
           "\"\nOutput:\n-----\n[ RUN      ] " + name + "\n" + body +
           "<end of output>\nTest time =   0.01 sec\n-----\n\n";
  };
  const std::string passed = block(1, "A.Runs", "[       OK ] A.Runs (0 ms)\n");
  const std::string with_message = block(
      2, "Data/B.NeedsGcd/Gcd",
      "/src/b_test.cpp:10: Skipped\ngcd.def is missing;\npoint FP_SHARED_DATA_DIR at it\n"
      "[  SKIPPED ] Data/B.NeedsGcd/Gcd (0 ms)\n[  SKIPPED ] 1 test, listed below:\n"
      "[  SKIPPED ] Data/B.NeedsGcd/Gcd\n");
  const std::string without_message =
      block(3, "A.Bare", "/src/a_test.cpp:7: Skipped\n\n[  SKIPPED ] A.Bare (0 ms)\n");
  struct Case {
    const char* what;
    std::string log;  // "-": no log file
    std::string out;
  } cases[] = {
      {"two skipped", passed + with_message + without_message,
       "\nWhy the skipped tests did not run:\n  A.Bare: (no reason given)\n"
       "  Data/B.NeedsGcd/Gcd: gcd.def is missing; point FP_SHARED_DATA_DIR at it\n"},
      {"none skipped", passed, ""},
      {"no log", "-", ""},
  };
  for (const Case& c : cases) {
    ScratchDir dir;
    if (c.log != "-") WriteFile(dir / "LastTest.log", c.log);
    const fptest::RunResult r =
        fptest::RunCommand("'" FP_SOURCE_DIR "/scripts/skip_reasons' '" + (dir / "LastTest.log") + "' 2>&1");
    EXPECT_EQ(r.status, 0) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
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
