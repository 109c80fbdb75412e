// Whole runs through via planning and fault tolerance, the program run as a separate process:
// the record files and their form, the via counts against a recount from "cell.dat" and the
// netlist, appending over two runs, golden records of the bundled example, one tier, a via
// layer short of slots, a missing or malformed repair graph, and the defect parameters' checks.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "common/run_files.h"

namespace {

using fptest::FileExists;
using fptest::ReadFile;
using fptest::RunFloorplanner;
using fptest::ScratchDir;

const std::string kSource = FP_SOURCE_DIR;
const std::string kExampleGraph = kSource + "/examples/data/G_2/G_1.txt";

// A short annealing with the example's gain weights, a grid of `grid` x `grid` cells.
std::string Prm(int tiers, int grid, const std::string& extra = "") {
  std::ostringstream s;
  s << "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers " << tiers
    << "\nsparearea 15\ninit_rand 0\ndeltac_wgt 1000000000\ndeltnt_wgt 10000000\ndeltvia_wgt 7000000\n"
    << "start_tempe 500\nend_tempe 100\ncooling_ratio 50\niterations 100\n"
    << "signalvia_gridx " << grid << "\nsignalvia_gridy " << grid << "\n"
    << extra << "end\n";
  return s.str();
}

// A run directory with a GSRC circuit (or the bundled example when circuit is empty), the
// parameters and, when wanted, the example's repair graph at data/G_2/G_1.txt.
void Prepare(const std::string& dir, const std::string& circuit, const std::string& prm, bool graph) {
  if (circuit.empty()) {
    for (const char* f : {"n100.blocks", "n100.pl", "n100.nets"}) fptest::CopyFile(kSource + "/examples/" + f, dir + "/" + f);
    fptest::PrepareRunDir(dir, "", "", prm.c_str());
  } else {
    fptest::PrepareRunDir(dir, fptest::TestData(), circuit, prm.c_str());
  }
  if (graph) {
    fptest::MakeDir(dir + "/data/G_2");
    fptest::CopyFile(kExampleGraph, dir + "/data/G_2/G_1.txt");
  }
}

int Count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
  return n;
}

// The vias recounted from the final floorplan: per net its highest minus its lowest tier, block
// pins on their block's tier in "cell.dat", pads on tier 0.
struct ViaCount {
  int nets = 0;                // nets that need vias
  std::vector<int> per_layer;  // [la], la = 1 .. tiers-1
  int total = 0;
};

ViaCount Recount(const std::string& dir, int tiers) {
  std::map<std::string, bool> terminals;
  const std::vector<fptest::Block> blocks = fptest::ReadBlocks(dir + "/n100.blocks", &terminals);
  std::string err;
  const std::vector<fptest::Box> boxes = fptest::ReadCells(dir + "/n100-fp/cell.dat", &err);
  EXPECT_TRUE(err.empty()) << err;
  EXPECT_EQ(boxes.size() + 1, blocks.size());
  std::map<std::string, int> tier;
  for (size_t i = 1; i < blocks.size() && i <= boxes.size(); ++i) tier[blocks[i].name] = boxes[i - 1].tier;
  ViaCount c;
  c.per_layer.assign(static_cast<size_t>(tiers), 0);
  for (const auto& net : fptest::ReadNets(dir + "/n100.nets")) {
    int lo = tiers, hi = -1;
    for (const std::string& pin : net) {
      int t;
      if (tier.count(pin)) t = tier[pin];
      else if (terminals.count(pin)) t = 0;
      else continue;
      lo = std::min(lo, t);
      hi = std::max(hi, t);
    }
    if (hi <= lo) continue;
    ++c.nets;
    for (int la = lo + 1; la <= hi; ++la) c.per_layer[static_cast<size_t>(la)]++;
    c.total += hi - lo;
  }
  return c;
}

// Every "%d" value of a pattern with one capture group, in order.
std::vector<int> All(const std::string& text, const std::string& pattern) {
  std::vector<int> v;
  const std::regex re(pattern);
  for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator(); ++it)
    v.push_back(std::stoi((*it)[1]));
  return v;
}

const char kVpHeader[] =
    "net; via; grid_size; MLlowerbound; MLLR; time; netbynet; time; layerbylayer; time; lowerbound; LR; time;\n";

// The record files of one run and their form; the counts checked against the recount.
void CheckRecords(const std::string& dir, const std::string& out, int tiers, int grid, const ViaCount& c) {
  const std::string d = "\\d+", f = "-?\\d+\\.\\d\\d";
  const std::string nets = "\\n\\[NETS\\]\\[net_num:" + d + ";via_num:" + d + ";wire:" + f + ";\\]\\n";
  const std::string g = std::to_string(grid);
  const std::string setup = "\\[SETUP\\]\\[grid:" + g + "x" + g +
                            ";viasize:25\\.00;sv_sizex:4\\.00;sv_sizey 4\\.00;size_expand:3\\.00;Grid Size:16\\.00;\\]\\n";
  const std::string va = ReadFile(dir + "/via_assignment.txt");
  const bool rebuilt = Count(va, "[NETS]") == 2;
  EXPECT_TRUE(std::regex_match(va, std::regex("n100;nets:" + d + ";area:" + f + "; wire0:" + f + ";\\n" + nets + setup +
                                                (rebuilt ? nets : std::string()))))
      << va;
  EXPECT_EQ(rebuilt, out.find("\n\n1\nBegin min-cost max-flow") != std::string::npos);
  if (tiers == 1) {
    EXPECT_FALSE(rebuilt);
  }
  for (int v : All(va, R"(\[NETS\]\[net_num:(\d+);)")) EXPECT_EQ(v, c.nets);
  for (int v : All(va, R"(;via_num:(\d+);)")) EXPECT_EQ(v, c.total);

  EXPECT_EQ(ReadFile(dir + "/via_rt.txt"), "n100:");
  const std::string vp = ReadFile(dir + "/vp_table1.txt");
  const std::string counts = std::to_string(c.nets) + "; " + std::to_string(c.total) + "; ";
  EXPECT_EQ(vp, kVpHeader + counts + g + "x" + g + "; " + (rebuilt ? counts : std::string()));

  // Standard output: one capacity line per via layer, every via placed.
  EXPECT_EQ(Count(out, " positions for "), tiers - 1);
  for (int la = 1; la < tiers; ++la) {
    SCOPED_TRACE("layer " + std::to_string(la));
    const int n = c.per_layer[static_cast<size_t>(la)];
    EXPECT_EQ(All(out, "\\nLayer " + std::to_string(la) + ": -?\\d+ positions for (\\d+) vias\\n"), std::vector<int>{n});
    const std::string layer = "\\[LAYER_" + std::to_string(la) + "\\] \\[Via inserted: ";
    if (n > 0) {
      EXPECT_EQ(All(out, layer + "(\\d+) \\("), std::vector<int>{n});
      EXPECT_EQ(All(out, layer + "\\d+ \\(Total:(\\d+),"), std::vector<int>{n});
    } else {
      EXPECT_EQ(Count(out, "[LAYER_" + std::to_string(la) + "]"), 0);
    }
  }
  EXPECT_EQ(All(out, "\\nFtsv Num:(\\d+)\\n"), std::vector<int>{c.total});
  EXPECT_EQ(All(out, "\\nInter-layer Via Numbers:(\\d+)\\n"), std::vector<int>{c.total});
  EXPECT_EQ(out.find("Warning: "), std::string::npos) << out;

  // The fault-tolerance log.
  const std::string log = ReadFile(dir + "/n100-fp/n100_0.0001_1.txt");
  const std::string layer_lines = tiers >= 2 ? "Layer: 1, PartMergeTime:\\d+\\.\\d\\d\\nLayer: 1, DetailInsertTime:\\d+\\.\\d{6}\\n"
                                               "Layer: 1; Group Num: 0; Insert Stsv Num: 0\\n"
                                             : "";
  EXPECT_TRUE(std::regex_match(log, std::regex("Ftsv Num:" + std::to_string(c.total) + "\\n" + layer_lines +
                                               "Yield: 1\\.000000, Target Yield: 0\\.999900\\nViaed Net Wire length: " +
                                               f + "\\n")))
      << log;
  EXPECT_EQ(ReadFile(dir + "/n100-fp/n100_ILP_data.txt"), "\n\n");
  EXPECT_EQ(ReadFile(dir + "/n100-fp/n100_Heu_data.txt"), "\n\n");

  // The repair records: both solvers with two or more tiers, each record completed by its time.
  for (const char* solver : {"ILP", "Heu"}) {
    SCOPED_TRACE(solver);
    const std::string data = dir + "/data/" + solver + "_data.txt";
    const std::string flow = dir + "/data/" + solver + "_Flow.txt";
    EXPECT_EQ(FileExists(data), tiers >= 2);
    EXPECT_EQ(FileExists(flow), tiers >= 2);
    if (tiers < 2) continue;
    EXPECT_TRUE(std::regex_match(ReadFile(data), std::regex("Layer:1, GroupId:0, FtsvNum:6, StvsNum:2, EdgeNum:22, "
                                                            "Degree:[1-9]\\d*, Time:\\d+\\.\\d{6}\\n")))
        << ReadFile(data);
    const std::string sep = std::string(solver) == "ILP" ? ", " : ",";
    EXPECT_TRUE(std::regex_match(ReadFile(flow), std::regex("\\n\\n\\n(FtsvId:\\d" + sep + "SplitStsvId:1[45]" + sep +
                                                            "EdgeId:\\d+\\n)+")))
        << ReadFile(flow);
  }
}

struct RunCase {
  const char* circuit;
  int tiers;
};

class ViaPlanningRun : public testing::TestWithParam<RunCase> {};

TEST_P(ViaPlanningRun, PlacesEveryViaAndWritesEveryRecord) {
  const RunCase rc = GetParam();
  ScratchDir dir;
  Prepare(dir.path(), rc.circuit, Prm(rc.tiers, 20), true);
  const fptest::RunResult r = RunFloorplanner(dir.path(), {}, "FLOORPLANNER_SEED=31");
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_GE(r.out.size(), 26u);
  EXPECT_EQ(r.out.substr(r.out.size() - 26), " *** normally terminated.\n");
  const ViaCount c = Recount(dir.path(), rc.tiers);
  if (rc.tiers > 1) {
    EXPECT_GT(c.total, 0);
  }
  CheckRecords(dir.path(), r.out, rc.tiers, 20, c);
  if (rc.tiers == 1) {
    EXPECT_EQ(r.out.find("repair graph"), std::string::npos);
  }
}

std::string CaseName(const testing::TestParamInfo<RunCase>& info) {
  return std::string(info.param.circuit) + "_tiers" + std::to_string(info.param.tiers);
}

INSTANTIATE_TEST_SUITE_P(Gsrc, ViaPlanningRun,
                         testing::Values(RunCase{"n100", 1}, RunCase{"n100", 2}, RunCase{"n100", 4},
                                         RunCase{"ami49", 1}, RunCase{"ami49", 2}, RunCase{"ami49", 4},
                                         RunCase{"n300", 2}),
                         CaseName);

// CPU times in the record files.
std::string MaskTimes(const std::string& s) {
  static const std::regex times(R"((Time:|PartMergeTime:|DetailInsertTime:)[0-9.]+)");
  static const std::regex row_time(R"(\);? *[0-9]+\.[0-9]{2}; )");
  return std::regex_replace(std::regex_replace(s, times, "$1<t>"), row_time, ");<t>; ");
}

// The record files of a run; appended ones first.
const std::vector<std::string> kAppended = {
    "via_assignment.txt",  "via_rt.txt",        "vp_table1.txt",     "n100-fp/n100_0.0001_1.txt",
    "n100-fp/n100_ILP_data.txt", "n100-fp/n100_Heu_data.txt", "data/ILP_data.txt", "data/ILP_Flow.txt",
    "data/Heu_data.txt",   "data/Heu_Flow.txt", "n100_1.00.txt"};

// The bundled example with its own parameters: the record files equal the golden ones (times
// masked). FP_UPDATE_GOLDEN=1 writes the golden files from this run instead.
TEST(BundledExample, RecordFilesMatchTheGoldenOnes) {
  ScratchDir dir;
  Prepare(dir.path(), "", ReadFile(kSource + "/examples/fl.prm"), true);
  const fptest::RunResult r = RunFloorplanner(dir.path(), {}, "FLOORPLANNER_SEED=7");
  ASSERT_EQ(r.status, 0) << r.out;
  const std::string golden = kSource + "/tests/via/golden/";
  const bool update = getenv("FP_UPDATE_GOLDEN") != nullptr;
  for (const std::string& f : kAppended) {
    if (f == "n100_1.00.txt") continue;  // the floorplan's own record
    std::string name = f;
    for (char& ch : name)
      if (ch == '/') ch = '_';
    const std::string got = MaskTimes(ReadFile(dir / f));
    if (update) fptest::WriteFile(golden + name, got);
    EXPECT_EQ(got, ReadFile(golden + name)) << f;
  }
  CheckRecords(dir.path(), r.out, 2, 20, Recount(dir.path(), 2));
}

// Two runs in one directory append their records; the second run's records equal the first's.
TEST(BundledExample, TwoRunsAppendTheirRecords) {
  ScratchDir once, twice;
  const std::string prm = Prm(2, 20);
  Prepare(once.path(), "", prm, true);
  Prepare(twice.path(), "", prm, true);
  ASSERT_EQ(RunFloorplanner(once.path(), {}, "FLOORPLANNER_SEED=5").status, 0);
  ASSERT_EQ(RunFloorplanner(twice.path(), {}, "FLOORPLANNER_SEED=5").status, 0);
  ASSERT_EQ(RunFloorplanner(twice.path(), {}, "FLOORPLANNER_SEED=5").status, 0);
  for (const std::string& f : kAppended) {
    const std::string one = MaskTimes(ReadFile(once / f));
    EXPECT_FALSE(one.empty()) << f;
    EXPECT_EQ(MaskTimes(ReadFile(twice / f)), one + one) << f;
  }
  for (const char* f : {"n100-fp/n100_layer_0.plt", "n100-fp/n100_layer_1.plt", "n100-fp/cell.dat"})
    EXPECT_EQ(ReadFile(twice / f), ReadFile(once / f)) << f;
}

TEST(BundledExample, MissingRepairGraphIsOneLineAndNoRecord) {
  ScratchDir dir;
  Prepare(dir.path(), "", Prm(2, 20), false);
  const fptest::RunResult r = RunFloorplanner(dir.path());
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(Count(r.out, "repair graph"), 1);
  EXPECT_NE(r.out.find("\nCannot open the repair graph file data/G_2/G_1.txt; the repair solvers are not run\n"),
            std::string::npos);
  for (const char* f : {"data/ILP_data.txt", "data/ILP_Flow.txt", "data/Heu_data.txt", "data/Heu_Flow.txt"})
    EXPECT_FALSE(FileExists(dir / f)) << f;
  EXPECT_EQ(ReadFile(dir / "n100-fp/n100_ILP_data.txt"), "\n\n");
  EXPECT_EQ(r.out.substr(r.out.size() - 26), " *** normally terminated.\n");
}

// A repair graph that exists but that its reader rejects: the reader's line once, neither solver
// runs, every other file is written as without a graph, and the run ends with status 1 on a line
// naming the file and the line (before the line naming lost files, when there are any), on
// standard error too when standard output is lost.
TEST(BundledExample, AMalformedRepairGraphIsReportedOnceAndEndsWithStatus1) {
  const std::string example = ReadFile(kExampleGraph);
  const std::string header = example.substr(0, example.find('\n') + 1);
  const std::string second = example.substr(header.size(), example.find('\n', header.size()) + 1 - header.size());
  const struct {
    const char* what;
    std::string graph;
    const char* reader_line;
    int line;
    bool lost_record;  // via_rt.txt on a full device as well
  } cases[] = {
      {"a Source beyond the functional TSVs", header + "EdgeId:0, Source:6, End:1\n" + example.substr(header.size() + second.size()),
       "data/G_2/G_1.txt: line 2: Source 6 outside 0..5", 2, false},
      {"the records cut short", example.substr(0, example.size() - 12), "data/G_2/G_1.txt: line 23: expected record 22 of 22",
       23, false},
      {"a split graph beyond the size guard", "Layer:1, GroupId:0, EdgeNum:0, FtsvNum:2147483647, StsvNum:2\n",
       "data/G_2/G_1.txt: line 1: FtsvNum 2147483647 and StsvNum 2 give a split graph above", 1, false},
      {"an empty file", "", "data/G_2/G_1.txt: line 1: expected the header", 1, false},
      {"a malformed header and a lost record", "Layer:1, GroupId:x\n", "data/G_2/G_1.txt: line 1: expected the header", 1,
       true},
  };
  ScratchDir without;
  Prepare(without.path(), "", Prm(2, 20), false);
  ASSERT_EQ(RunFloorplanner(without.path()).status, 0);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    Prepare(dir.path(), "", Prm(2, 20), false);
    fptest::MakeDir(dir / "data/G_2");
    fptest::WriteFile(dir / "data/G_2/G_1.txt", c.graph);
    if (c.lost_record) {
      ASSERT_EQ(symlink("/dev/full", (dir / "via_rt.txt").c_str()), 0);
    }
    const fptest::RunResult r = RunFloorplanner(dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(Count(r.out, c.reader_line), 1) << r.out;
    EXPECT_EQ(Count(r.out, "data/G_2/G_1.txt"), 2) << r.out;  // the reader's line and the last one
    EXPECT_EQ(r.out.find("normally terminated"), std::string::npos);
    for (const std::string& f : kAppended) {
      if (c.lost_record && f == "via_rt.txt") continue;
      EXPECT_EQ(FileExists(dir / f), FileExists(without / f)) << f;
      EXPECT_EQ(MaskTimes(ReadFile(dir / f)), MaskTimes(ReadFile(without / f))) << f;
    }
    std::string end = "Error: data/G_2/G_1.txt was rejected at line " + std::to_string(c.line) +
                      "; the repair solvers were not run.\n";
    if (c.lost_record) end += "Error: the run could not write via_rt.txt.\n";
    ASSERT_GE(r.out.size(), end.size());
    EXPECT_EQ(r.out.substr(r.out.size() - end.size()), end);
    EXPECT_EQ(r.out[r.out.size() - end.size() - 1], '\n');
    // With standard output lost, standard error ends with the same lines.
    const fptest::RunResult lost = fptest::RunFloorplannerLimited(dir.path(), 60, ">/dev/full");
    EXPECT_EQ(lost.status, 1) << lost.out;
    ASSERT_GE(lost.out.size(), end.size()) << lost.out;
    EXPECT_EQ(lost.out.substr(lost.out.size() - end.size()), end) << lost.out;
  }
}

TEST(ViaCapacity, ALayerShortOfSlotsReportsEveryLayerAndEndsWith255) {
  ScratchDir dir;
  Prepare(dir.path(), "n100", Prm(3, 2), true);
  const fptest::RunResult r = RunFloorplanner(dir.path());
  EXPECT_EQ(r.status, 255) << r.out;
  const std::vector<int> vias = All(r.out, R"(\nLayer \d: -?\d+ positions for (\d+) vias\n)");
  ASSERT_EQ(vias.size(), 2u) << r.out;
  const std::vector<int> slots = All(r.out, R"(\nLayer \d: (-?\d+) positions for)");
  int short_layers = 0;
  for (int la = 1; la <= 2; ++la) {
    const bool short_of = slots[static_cast<size_t>(la - 1)] < vias[static_cast<size_t>(la - 1)];
    short_layers += short_of;
    EXPECT_EQ(Count(r.out, "Warning: via positions on layer " + std::to_string(la) + " is not enough\n"), short_of);
  }
  EXPECT_GE(short_layers, 1);
  // Ends after the last layer's lines with one line of advice: the status and the keywords that
  // give more via positions.
  const size_t last = r.out.rfind("Layer 2: ");
  ASSERT_NE(last, std::string::npos);
  const std::string tail = r.out.substr(r.out.find('\n', last) + 1);
  EXPECT_TRUE(std::regex_match(tail, std::regex("(Warning: via positions on layer 2 is not enough\n)?"
                                                "The run stops here \\(status 255\\)[^\n]*\n")))
      << tail;
  const std::string advice = tail.substr(tail.find("The run stops"));
  for (const char* keyword : {"signalvia_gridx", "signalvia_gridy", "sparearea"})
    EXPECT_NE(advice.find(keyword), std::string::npos) << keyword;
  EXPECT_EQ(r.out.find("[SETUP]"), std::string::npos);
  EXPECT_EQ(r.out.find("normally terminated"), std::string::npos);
}

// The advice names values for fl.prm and what the run finds with them: run again with those
// values written into fl.prm (same seed, same floorplan), the capacity test reports exactly the
// positions named on each layer, and passes when the line says the grid holds every via. On the
// bundled example with a 50 x 50 grid (cells below one via area) and with 90 x 90 cells (too few
// cells), and on wb_dma_top with fl.prm.fast, whose vias no grid holds (skipped without the data).
TEST(ViaCapacity, AdviceNamesValuesThatGiveWhatItSays) {
  const std::string lef = fptest::DataFile("lefdef/wb_dma_top/contest.lef");
  const std::string def = fptest::DataFile("lefdef/wb_dma_top/wb_dma_top.def");
  const std::string example = ReadFile(kSource + "/examples/fl.prm");
  const std::string fast = ReadFile(kSource + "/examples/fl.prm.fast");
  ASSERT_FALSE(example.empty());
  ASSERT_FALSE(fast.empty());
  // fl.prm with the grid keywords' lines replaced by `grid`.
  auto with = [](const std::string& prm, const std::string& grid) {
    const std::string stripped =
        std::regex_replace(prm, std::regex("\nsignalvia_(gridx|gridy|sizex|sizey) [^\n]*|\nsetSizeOrDim [^\n]*"), "");
    return std::regex_replace(stripped, std::regex("\nend\n"), "\n" + grid + "end\n");
  };
  const struct {
    const char* name;
    std::string prm;
    bool lefdef;
    bool holds;      // the line names a grid that holds every via
    const char* kx;  // the keywords it names
    const char* ky;
  } cases[] = {
      {"the example at 50 x 50", with(example, "signalvia_gridx 50\nsignalvia_gridy 50\n"), false, true,
       "signalvia_gridx", "signalvia_gridy"},
      {"the example at cell size 90", with(example, "setSizeOrDim 1\nsignalvia_sizex 90\nsignalvia_sizey 90\n"), false,
       true, "signalvia_sizex", "signalvia_sizey"},
      {"wb_dma_top with fl.prm.fast", fast, true, false, "signalvia_gridx", "signalvia_gridy"},
  };
  const std::regex layer_line("\nLayer (\\d+): (-?\\d+) positions for (\\d+) vias\n");
  auto layers = [&layer_line](const std::string& out) {
    std::map<int, std::pair<int, int>> got;  // layer: positions, vias
    for (std::sregex_iterator it(out.begin(), out.end(), layer_line), end; it != end; ++it)
      got[std::stoi((*it)[1])] = {std::stoi((*it)[2]), std::stoi((*it)[3])};
    return got;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.lefdef && (lef.empty() || def.empty())) {
      std::cout << "skipped: " << fptest::MissingDataNote("lefdef/wb_dma_top") << "\n";
      continue;
    }
    const std::vector<std::string> args = c.lefdef ? std::vector<std::string>{lef, def} : std::vector<std::string>{};
    auto run = [&](const ScratchDir& dir, const std::string& prm) {
      Prepare(dir.path(), "", prm, true);
      return RunFloorplanner(dir.path(), args);
    };
    ScratchDir dir;
    const fptest::RunResult r = run(dir, c.prm);
    ASSERT_EQ(r.status, 255) << r.out;
    const std::string last = r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1);
    const std::string keywords = std::string(c.kx) + " (\\d+), " + c.ky + " (\\d+)";
    // The grids named, each with the positions per layer it gives.
    std::vector<std::pair<std::string, std::map<int, std::pair<int, int>>>> named;
    std::smatch m;
    if (c.holds) {
      ASSERT_TRUE(std::regex_match(last, m,
                                   std::regex("The run stops here \\(status 255\\): the nearest via grid that holds "
                                              "every via of this floorplan is " +
                                              keywords +
                                              ": ((\\d+) positions for (\\d+) vias on layer (\\d+)(, )?)+; more white "
                                              "space \\(sparearea\\) in fl.prm may also give room.\n")))
          << last;
      std::map<int, std::pair<int, int>> per_layer;
      const std::regex each("(\\d+) positions for (\\d+) vias on layer (\\d+)");
      for (std::sregex_iterator it(last.begin(), last.end(), each), end; it != end; ++it)
        per_layer[std::stoi((*it)[3])] = {std::stoi((*it)[1]), std::stoi((*it)[2])};
      named.push_back({std::string(c.kx) + " " + m[1].str() + "\n" + c.ky + " " + m[2].str() + "\n", per_layer});
    } else {
      ASSERT_TRUE(std::regex_search(last, m, std::regex("^The run stops here \\(status 255\\): No via grid holds")))
          << last;
      EXPECT_NE(last.find("; more white space (sparearea) in fl.prm is needed.\n"), std::string::npos) << last;
      const std::regex each("holds all (\\d+) vias of layer (\\d+) \\(at most (\\d+) positions, with " + keywords +
                            "\\)");
      for (std::sregex_iterator it(last.begin(), last.end(), each), end; it != end; ++it)
        named.push_back({std::string(c.kx) + " " + (*it)[4].str() + "\n" + c.ky + " " + (*it)[5].str() + "\n",
                         {{std::stoi((*it)[2]), {std::stoi((*it)[3]), std::stoi((*it)[1])}}}});
      ASSERT_FALSE(named.empty()) << last;
    }
    const auto before = layers(r.out);
    for (const auto& grid : named) {
      SCOPED_TRACE(grid.first);
      ScratchDir again;
      const std::string mode = c.kx == std::string("signalvia_sizex") ? "setSizeOrDim 1\n" : "";
      const fptest::RunResult rerun = run(again, with(c.prm, mode + grid.first));
      const auto after = layers(rerun.out);
      EXPECT_EQ(after.size(), before.size()) << rerun.out;
      for (const auto& l : grid.second) {
        ASSERT_EQ(after.count(l.first), 1u) << rerun.out;
        EXPECT_EQ(after.at(l.first), l.second) << "layer " << l.first;
      }
      if (c.holds) {
        EXPECT_EQ(rerun.status, 0) << rerun.out;
        EXPECT_EQ(rerun.out.find("Warning: via positions"), std::string::npos) << rerun.out;
        EXPECT_NE(rerun.out.find("[SETUP]"), std::string::npos);
      } else {
        EXPECT_EQ(rerun.status, 255) << rerun.out;
      }
    }
  }
}

TEST(DefectParameters, AreCheckedWhenCopied) {
  const struct {
    const char* setting;
    const char* keyword;
  } cases[] = {{"Ngs 0\n", "Ngs"}, {"defect_pro 150\n", "defect_pro"}, {"defect_pro -1\n", "defect_pro"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.setting);
    ScratchDir dir;
    Prepare(dir.path(), "", Prm(2, 20, c.setting), true);
    const fptest::RunResult r = RunFloorplanner(dir.path());
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(std::string("\nfl.prm: ") + c.keyword + " "), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("[SETUP]"), std::string::npos);
  }
}

}  // namespace
