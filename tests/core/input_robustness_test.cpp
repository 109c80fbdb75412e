// Faults found by fuzzing the readers and the run, one reproducer each: every case must end in
// time with the status and the message that name what went wrong, never with a wrapped number,
// an endless loop or a lost file reported as success. (The run at exactly the block capacity is
// FullCapacity in floorplan_run_test.cpp; the fuzz harness is bench/robustness.)
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <sstream>
#include <algorithm>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/circuit.h"

namespace {

using fptest::ReadFile;
using fptest::ScratchDir;
using fptest::WriteFile;

// A short two-tier schedule on n10.
const char* kBasePrm = "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 2\n"
                       "start_tempe 1000\nend_tempe 100\niterations 30\n";

void Replace(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = ReadFile(path);
  const size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from << " not in " << path;
  WriteFile(path, text.replace(at, from.size(), to));
}

void Link(const std::string& target, const std::string& path) {
  unlink(path.c_str());
  ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0) << path;
}

struct Fault {
  const char* what;
  const char* circuit;
  std::function<void(const std::string& dir)> setup;  // after the run directory is prepared
  const char* prm;                                    // further fl.prm lines
  const char* redirect;                               // of standard output
  int status;
  const char* message;
};

void Nothing(const std::string&) {}

TEST(InputRobustness, EveryFaultEndsInTimeWithItsStatusAndMessage) {
  const std::string data = fptest::TestData();
  const Fault cases[] = {
      // An end temperature below 0: the temperature stops falling at 0 and the schedule ends.
      {"negative end_tempe", "n10", Nothing, "end_tempe -1\n", "", 0, "the temperature 0 no longer falls"},
      // Numbers and sizes that do not fit in an int are refused, naming file and line.
      {"block corners near both ends of int", "n10",
       [](const std::string& d) {
         Replace(d + "/n100.blocks", "(0, 0) (0, 82) (199, 82) (199, 0)",
                 "(-10, 0) (-10, 82) (2147483647, 82) (2147483647, 0)");
       },
       "", "", 1, "n100.blocks: line 7: the block's width or height does not fit in an int"},
      {"a coordinate beyond int", "n10",
       [](const std::string& d) { Replace(d + "/n100.blocks", "(199, 82)", "(2147483648, 82)"); }, "", "", 1,
       "n100.blocks: line 7: a vertex coordinate does not fit in an int"},
      {"a count beyond int", "n10",
       [](const std::string& d) { Replace(d + "/n100.blocks", "NumTerminals : 69", "NumTerminals : 4294967365"); },
       "", "", 1, "n100.blocks: line 5: the count does not fit in an int"},
      {"a terminal position beyond int", "n10",
       [](const std::string& d) { Replace(d + "/n100.pl", "p2\t27\t0", "p2\t27\t99999999999"); }, "", "", 1,
       "n100.pl: line 15: a terminal coordinate does not fit in an int"},
      {"a pin offset that is not a number", "n10",
       [](const std::string& d) { Replace(d + "/n100.nets", "sb6 B", "sb6 B : %nan %0"); }, "", "", 1,
       "n100.nets: line 7: a pin offset is not a finite number"},
      {"a parameter beyond int", "n10", Nothing, "layers 99999999999\n", "", 1,
       "fl.prm: the value of layers does not fit in an int"},
      // A value that is not a whole integer is refused, never read as its prefix or as 0.
      {"a parameter value with a letter O for a zero", "n10", Nothing, "signalvia_gridx 2O\n", "", 1,
       "fl.prm: the value of signalvia_gridx is \"2O\", not a whole integer"},
      {"a parameter value with a letter inside", "n10", Nothing, "iterations 7x00\n", "", 1,
       "fl.prm: the value of iterations is \"7x00\", not a whole integer"},
      {"a parameter value that is a word", "n10", Nothing, "sparearea abc\n", "", 1,
       "fl.prm: the value of sparearea is \"abc\", not a whole integer"},
      // The via grid's cells per tier are limited before any cell is allocated, in both sizings.
      {"a via grid of 10^10 cells", "n10", Nothing, "signalvia_gridx 100000\nsignalvia_gridy 100000\n", "", 1,
       "Error: signalvia_gridx 100000 x signalvia_gridy 100000 = 10000000000 via grid cells per tier; at most "
       "250000 are allowed"},
      {"a via grid of 501 x 500 cells", "n10", Nothing, "signalvia_gridx 501\nsignalvia_gridy 500\n", "", 1,
       "Error: signalvia_gridx 501 x signalvia_gridy 500 = 250500 via grid cells per tier"},
      {"a via grid of 1 x 1 cells on ami33", "ami33", Nothing, "setSizeOrDim 1\nsignalvia_sizex 1\nsignalvia_sizey 1\n",
       "", 1, "Error: signalvia_sizex 1 x signalvia_sizey 1 (setSizeOrDim 1) give "},
      {"a percentage of the block count beyond int", "n200", Nothing, "giveup 2147483647\n", "", 1,
       "fl.prm: giveup 2147483647% of 200 blocks does not fit in an int"},
      // The optimisation overrides scale the area weights; a product beyond int is refused.
      {"movarea x 100 beyond int", "n10", Nothing, "movarea 21474837\n", "", 1, "fl.prm: movarea 21474837 is out of range"},
      {"allarea x movarea x 100 beyond int", "n10", Nothing, "allarea 2147483647\n", "", 1,
       "fl.prm: allarea 2147483647 is out of range"},
      {"movarea 1073742 with the default allarea", "n10", Nothing, "movarea 1073742\n", "", 1,
       "fl.prm: allarea 20 is out of range with movarea 1073742"},
      // Ngs sizes two arrays per functional TSV.
      {"Ngs beyond its limit", "n10", Nothing, "Ngs 2147483647\n", "", 1,
       "fl.prm: Ngs 2147483647 exceeds the limit of 100000 spare TSVs per group"},
      // A negative cooling ratio is refused like a ratio of 1 or more.
      {"negative cooling ratio", "n10", Nothing, "cooling_ratio -2147483648\n", "", 0,
       "does not lower the temperature; no move is made"},
      // A result file that cannot be written ends the run with status 1, after the other files.
      {"cell.dat on a full device", "n10", [](const std::string& d) { Link("/dev/full", d + "/n100-fp/cell.dat"); }, "", "",
       1, "Error: cannot write n100-fp/cell.dat: No space left on device"},
      {"a tier script on a full device", "n10",
       [](const std::string& d) { Link("/dev/full", d + "/n100-fp/n100_layer_1.plt"); }, "", "", 1,
       "Error: cannot write n100-fp/n100_layer_1.plt"},
      {"the result table on a full device", "n10", [](const std::string& d) { Link("/dev/full", d + "/n100_1.00.txt"); },
       "", "", 1, "Error: the run could not write n100_1.00.txt."},
      {"layer_partition.txt on a full device", "n10",
       [](const std::string& d) { Link("/dev/full", d + "/layer_partition.txt"); }, "", "", 1,
       "Error: cannot write layer_partition.txt"},
      // The one message of two floorplan files names the file it is about.
      {"a directory in place of cell.dat", "n10", [](const std::string& d) { fptest::MakeDir(d + "/n100-fp/cell.dat"); },
       "", "", 1, "cann't open area_full (n100-fp/cell.dat: Is a directory)"},
      {"a via-planning record on a full device", "n10",
       [](const std::string& d) { Link("/dev/full", d + "/via_assignment.txt"); }, "", "", 1,
       "Error: cannot write via_assignment.txt"},
      {"a repair record on a full device", "n10",
       [](const std::string& d) {
         fptest::MakeDir(d + "/data/G_2");
         fptest::CopyFile(std::string(FP_SOURCE_DIR) + "/examples/data/G_2/G_1.txt", d + "/data/G_2/G_1.txt");
         Link("/dev/full", d + "/data/ILP_data.txt");
       },
       "", "", 1, "Error: cannot write data/ILP_data.txt"},
      // The repair graph's counts size its matrices: a count near 2^31 is refused, not allocated
      // (and the run, which could not repair, ends with status 1).
      {"a repair graph of 2^31 functional TSVs", "n10",
       [](const std::string& d) {
         fptest::MakeDir(d + "/data/G_2");
         fptest::WriteFile(d + "/data/G_2/G_1.txt", "Layer:1, GroupId:0, EdgeNum:0, FtsvNum:2147483647, StsvNum:2\n");
       },
       "", "", 1, "data/G_2/G_1.txt: line 1: FtsvNum 2147483647 and StsvNum 2 give a split graph above"},
      {"standard output on a full device", "n10", Nothing, "", ">/dev/full", 1,
       "cannot write standard output: No space left on device"},
      // With standard output lost as well, the lost files are named on standard error.
      {"standard output and a record file on a full device", "n10",
       [](const std::string& d) { Link("/dev/full", d + "/via_rt.txt"); }, "", ">/dev/full", 1,
       "\nError: the run could not write via_rt.txt.\n"},
      {"standard output closed", "n10", Nothing, "", ">&-", 1, "standard output is closed"},
      // Endless or binary input stops at the first NUL byte or at the line length limit.
      {"/dev/zero as n100.blocks", "n10", [](const std::string& d) { Link("/dev/zero", d + "/n100.blocks"); }, "", "", 1,
       "n100.blocks: line 1: NUL byte; not a text file"},
      {"/dev/zero as n100.nets", "n10", [](const std::string& d) { Link("/dev/zero", d + "/n100.nets"); }, "", "", 1,
       "n100.nets: line 1: NUL byte; not a text file"},
      {"/dev/zero as fl.prm", "n10", [](const std::string& d) { Link("/dev/zero", d + "/fl.prm"); }, "", "", 1,
       "fl.prm: line 1: NUL byte; not a text file"},
      {"an endless line in n100.pl", "n10",
       [](const std::string& d) { WriteFile(d + "/n100.pl", "UCLA pl 1.0\n\n" + std::string(5000, 'x')); }, "", "",
       1, "n100.pl: line 3: line longer than 1023 characters"},
      // A directory where a file is expected.
      {"fl.prm is a directory", "n10",
       [](const std::string& d) {
         unlink((d + "/fl.prm").c_str());
         fptest::MakeDir(d + "/fl.prm");
       },
       "", "", 1, "fl.prm: not a regular file (a directory)"},
      {"n100.blocks is a directory", "n10",
       [](const std::string& d) {
         unlink((d + "/n100.blocks").c_str());
         fptest::MakeDir(d + "/n100.blocks");
       },
       "", "", 255, "n100.blocks: not a regular file (a directory)"},
  };
  for (const Fault& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    fptest::PrepareRunDir(dir.path(), data, c.circuit, (std::string(kBasePrm) + c.prm + "end\n").c_str());
    c.setup(dir.path());
    const fptest::RunResult r = fptest::RunFloorplannerLimited(dir.path(), 20, c.redirect);
    const std::string tail = r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_EQ(r.status, c.status) << tail;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << tail;
    EXPECT_LT(r.out.size(), 1000000u) << "endless output";
    if (c.status == 0) EXPECT_EQ(r.out.substr(r.out.size() - 26), " *** normally terminated.\n");
    else EXPECT_EQ(r.out.find(" *** normally terminated."), std::string::npos);
  }
}

// A bookshelf .nets or .pl that cannot be opened keeps the reader's message and return (without
// the .pl the nets are not read either), and the run, on any tier count, ends with status 1 and a
// last line naming the file, below the stop that its absence may bring; with standard output
// lost, standard error ends with that line.
TEST(InputRobustness, AMissingNetsOrPlEndsTheRunNamingItOnEveryTierCount) {
  const std::string data = fptest::TestData();
  const struct {
    const char* file;
    const char* message;
  } files[] = {{"n100.nets", "Cannot open .nets file n100.nets\n"}, {"n100.pl", "Cannot open .pl file n100.pl for read!\n"}};
  for (int tiers : {1, 2})
    for (const auto& f : files)
      for (bool stdout_lost : {false, true}) {
        SCOPED_TRACE(std::string(f.file) + " on " + std::to_string(tiers) + " tiers" +
                     (stdout_lost ? ", standard output lost" : ""));
        ScratchDir dir;
        const std::string prm = "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers " +
                                std::to_string(tiers) + "\nstart_tempe 1000\nend_tempe 100\niterations 30\nend\n";
        fptest::PrepareRunDir(dir.path(), data, "n10", prm.c_str());
        ASSERT_EQ(unlink((dir / f.file).c_str()), 0);
        const fptest::RunResult r = fptest::RunFloorplannerLimited(dir.path(), 20, stdout_lost ? ">/dev/full" : "");
        EXPECT_EQ(r.status, 1) << r.out;
        const std::string last = "Error: " + std::string(f.file) + " could not be read; the run went on without it.\n";
        ASSERT_GE(r.out.size(), last.size()) << r.out;
        EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
        EXPECT_EQ(r.out.find(" *** normally terminated."), std::string::npos);
        if (stdout_lost) {
          EXPECT_NE(r.out.find("cannot write standard output"), std::string::npos) << r.out;
          continue;
        }
        EXPECT_EQ(r.out.find(f.message), r.out.rfind(f.message)) << r.out;
        EXPECT_NE(r.out.find(f.message), std::string::npos) << r.out;
        // Two tiers need the nets: their stop comes first, the file's line after it.
        if (tiers == 2)
          EXPECT_NE(r.out.find("Tier assignment into 2 tiers needs the nets of the design, and the design has none.\n" +
                               last),
                    std::string::npos)
              << r.out;
        else
          EXPECT_NE(r.out.find("Inter-layer Via Numbers:0\n" + last), std::string::npos) << r.out;
      }
}

// Result and record files that cannot be opened (a read-only working directory or data/, a
// read-only record file, a directory in a file's place) count as lost like files that cannot be
// written: the run names each, writes the others, and ends with status 1 and a last line naming
// every lost file. Permissions bind the run only when it is not root: as root it runs as nobody.
TEST(InputRobustness, ResultFilesThatCannotBeOpenedEndTheRunWithStatus1) {
  const bool root = geteuid() == 0;
  const bool can_drop = access("/usr/bin/setpriv", X_OK) == 0;
  auto read_only = [](const std::string& path) {
    WriteFile(path, "");
    chmod(path.c_str(), 0444);
  };
  const struct {
    const char* what;
    bool by_permission;  // needs a run that file permissions bind
    std::function<void(const std::string& dir)> setup;
    const char* lost;  // the names of the last line
    std::vector<const char*> kept;  // written all the same
  } cases[] = {
      {"a read-only working directory", true, [](const std::string& d) { chmod(d.c_str(), 0555); },
       "n100.hg, layer_partition.txt, n100_1.00.txt, via_assignment.txt, via_rt.txt, vp_table1.txt",
       {"n100-fp/cell.dat", "n100-fp/n100_layer_1.plt", "data/ILP_data.txt", "data/Heu_Flow.txt"}},
      {"a read-only data/", true, [](const std::string& d) { chmod((d + "/data").c_str(), 0555); },
       "data/ILP_Flow.txt, data/ILP_data.txt, data/Heu_Flow.txt, data/Heu_data.txt",
       {"n100_1.00.txt", "via_rt.txt", "n100-fp/cell.dat"}},
      {"a read-only via_rt.txt", true, [&](const std::string& d) { read_only(d + "/via_rt.txt"); }, "via_rt.txt",
       {"via_assignment.txt", "data/Heu_data.txt"}},
      {"a read-only data/Heu_data.txt", true, [&](const std::string& d) { read_only(d + "/data/Heu_data.txt"); },
       "data/Heu_data.txt", {"data/ILP_data.txt", "data/Heu_Flow.txt"}},
      {"a read-only result table", true, [&](const std::string& d) { read_only(d + "/n100_1.00.txt"); },
       "n100_1.00.txt", {"via_rt.txt"}},
      {"a directory in place of layer_partition.txt", false,
       [](const std::string& d) { fptest::MakeDir(d + "/layer_partition.txt"); }, "layer_partition.txt",
       {"n100_1.00.txt", "data/ILP_data.txt"}},
      {"a directory in place of the fault-tolerance log", false,
       [](const std::string& d) { fptest::MakeDir(d + "/n100-fp/n100_0.0001_1.txt"); }, "n100-fp/n100_0.0001_1.txt",
       {"data/Heu_data.txt", "via_assignment.txt"}},
  };
  const std::string data = fptest::TestData();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.by_permission && root && !can_drop) {
      ADD_FAILURE() << "setpriv is needed to run as nobody";
      continue;
    }
    ScratchDir dir;
    fptest::PrepareRunDir(dir.path(), data, "n10", (std::string(kBasePrm) + "end\n").c_str());
    fptest::MakeDir(dir / "data/G_2");
    fptest::CopyFile(std::string(FP_SOURCE_DIR) + "/examples/data/G_2/G_1.txt", dir / "data/G_2/G_1.txt");
    // Everything open to the run's user, then the case's restriction.
    for (const std::string& d : {dir.path(), dir / "n100-fp", dir / "data", dir / "data/G_2"}) chmod(d.c_str(), 0777);
    c.setup(dir.path());
    const std::string as = root && c.by_permission ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    const fptest::RunResult r =
        fptest::RunCommand("cd '" + dir.path() + "' && FLOORPLANNER_SEED=1 timeout -s KILL 20 " + as +
                           "'" FP_FLOORPLANNER_BIN "' 2>&1");
    // Back to writable for the clean-up.
    for (const std::string& d : {dir.path(), dir / "data"}) chmod(d.c_str(), 0777);
    const std::string tail = r.out.substr(r.out.size() > 3000 ? r.out.size() - 3000 : 0);
    EXPECT_EQ(r.status, 1) << tail;
    const std::string last = "Error: the run could not write " + std::string(c.lost) + ".\n";
    ASSERT_GE(r.out.size(), last.size()) << tail;
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << tail;
    EXPECT_EQ(r.out.find(" *** normally terminated."), std::string::npos);
    // Each lost file is named where it was met, before the last line.
    std::istringstream names(c.lost);
    for (std::string name; std::getline(names >> std::ws, name, ',');)
      EXPECT_LT(r.out.find(name), r.out.size() - last.size()) << name << ": " << tail;
    for (const char* f : c.kept) EXPECT_FALSE(ReadFile(dir / f).empty()) << f;
  }
}

// Three blocks of a width near 2^31 make a chip wider than the range of int: the plot scripts
// hold the true extent, never a wrapped (negative) number.
TEST(InputRobustness, PlotScriptsHoldAChipWiderThanAnInt) {
  ScratchDir dir;
  std::string blocks = "UCSC blocks 1.0\n\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : 3\nNumTerminals : 0\n\n";
  for (int i = 0; i < 3; ++i)
    blocks += "b" + std::to_string(i) + " hardrectilinear 4 (0, 0) (0, 10) (2147483000, 10) (2147483000, 0)\n";
  WriteFile(dir / "n100.blocks", blocks);
  WriteFile(dir / "n100.pl", "UCLA pl 1.0\n\nb0 0 0\nb1 0 0\nb2 0 0\n\n");
  WriteFile(dir / "n100.nets", "UCLA nets 1.0\n\nNumNets : 0\nNumPins : 0\n");
  fptest::PrepareRunDir(dir.path(), "", "",
                        "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 1\nrotate 0\n"
                        "start_tempe 100\nend_tempe 100\nend\n");
  const fptest::RunResult r = fptest::RunFloorplannerLimited(dir.path(), 20);
  ASSERT_EQ(r.status, 0) << r.out;
  // The floorplan's extent from the block boxes of cell.dat.
  double W = 0;
  const std::string cells = ReadFile(dir / "n100-fp/cell.dat");
  std::istringstream in(cells);
  double x, y, z;
  while (in >> x >> y >> z) W = std::max(W, x);
  // With this seed two blocks lie side by side.
  ASSERT_GT(W, 2147483647.0) << cells;
  const std::string plt = ReadFile(dir / "n100-fp/n100_layer_0.plt");
  // The outline's far corner and the far edge of the right block (drawn 4 units inside).
  const long long w = static_cast<long long>(W);
  EXPECT_NE(plt.find("\n" + std::to_string(w) + " "), std::string::npos) << plt;
  EXPECT_NE(plt.find("\n" + std::to_string(w - 4) + " "), std::string::npos) << plt;
  const std::regex number("-?[0-9]+");
  for (auto it = std::sregex_iterator(plt.begin(), plt.end(), number); it != std::sregex_iterator(); ++it)
    EXPECT_GE(std::stoll(it->str()), -10) << "a wrapped number in the plot script";
}

// A file whose writes fail is reported by its close, with its name, and remembered.
TEST(InputRobustness, CloseOutputFileReportsAFullDevice) {
  ResetRunFailures();
  // Captured first: the capture flushes every stream, and the close must meet the failure itself.
  testing::internal::CaptureStdout();
  FILE* fp = fopen("/dev/full", "w");
  ASSERT_NE(fp, nullptr);
  fprintf(fp, "lost\n");
  EXPECT_EQ(CloseOutputFile(fp, "full.txt"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: cannot write full.txt: No space left on device\n");
  EXPECT_TRUE(OutputLost());
  ResetRunFailures();
  ScratchDir dir;
  fp = fopen((dir / "kept.txt").c_str(), "w");
  ASSERT_NE(fp, nullptr);
  fprintf(fp, "kept\n");
  EXPECT_EQ(CloseOutputFile(fp, "kept.txt"), 0);
  EXPECT_FALSE(OutputLost());
  EXPECT_EQ(ReadFile(dir / "kept.txt"), "kept\n");
}

}  // namespace
