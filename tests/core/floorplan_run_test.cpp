// Whole floorplanning runs on real GSRC circuits with a short schedule: exit status, output,
// every file of the run and its form, the legality of the final floorplan read back from
// "cell.dat", the reported figures against a recomputation from the input files and the block
// boxes, the best solution against the initial one, and byte-identical repeats.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "common/run_files.h"
#include "core/parameters.h"
#include "core/run.h"
#include "floorplan/objective.h"

namespace {

using fptest::Block;
using fptest::Box;
using fptest::FileExists;
using fptest::Lines;
using fptest::ReadBlocks;
using fptest::ReadCells;
using fptest::ReadNets;
using fptest::ReadPads;
using fptest::ReadFile;
using fptest::RunFloorplanner;
using fptest::ScratchDir;

struct RunCase {
  const char* circuit;
  int tiers;
  int opt_method;
};

std::string CaseName(const testing::TestParamInfo<RunCase>& info) {
  return std::string(info.param.circuit) + "_tiers" + std::to_string(info.param.tiers) +
         (info.param.opt_method ? "_anneal" : "_insertion");
}

// A short schedule: five temperatures of n-1 moves, or 20n insertion moves with restarts.
std::string Prm(const RunCase& c) {
  std::ostringstream s;
  s << "* short schedule for tests\n"
    << "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\n"
    << "layers " << c.tiers << "\nopt_method " << c.opt_method << "\n"
    << "start_tempe 2000\nend_tempe 100\ncooling_ratio 50\niterations 100\nidle_g 50\nend\n";
  return s.str();
}

struct Figures {
  double W = 0, H = 0, len = 0;
  int vias = 0;
};

// The floorplan recomputed: legality (sizes kept up to orientation, tiers in range, no overlap
// within a tier), width and height, net length with block pins at block centres and pads at
// their fraction of the floorplan, and inter-tier vias (pads on tier 0).
Figures Recompute(const std::string& dir, int tiers, std::vector<Box>* boxes_out, std::vector<std::string>* errors) {
  std::map<std::string, bool> terminals;
  const std::vector<Block> blocks = ReadBlocks(dir + "/n100.blocks", &terminals);
  const auto pads = ReadPads(dir + "/n100.pl", terminals);
  const auto nets = ReadNets(dir + "/n100.nets");
  std::string err;
  const std::vector<Box> boxes = ReadCells(dir + "/n100-fp/cell.dat", &err);
  *boxes_out = boxes;
  Figures f;
  if (!err.empty()) {
    errors->push_back(err);
    return f;
  }
  const size_t n = blocks.size() - 1;
  if (boxes.size() != n) {
    errors->push_back("cell.dat holds " + std::to_string(boxes.size()) + " blocks, the design " + std::to_string(n));
    return f;
  }
  std::map<std::string, Box> at;
  for (size_t i = 1; i <= n; ++i) {
    const Box& b = boxes[i - 1];
    const Block& k = blocks[i];
    const double w = b.x2 - b.x1, h = b.y2 - b.y1;
    if (!((w == k.w && h == k.h) || (w == k.h && h == k.w)))
      errors->push_back("block " + k.name + " changed its size");
    if (b.tier < 0 || b.tier >= tiers) errors->push_back("block " + k.name + " lies on no tier");
    if (b.x1 < 0 || b.y1 < 0) errors->push_back("block " + k.name + " lies below the origin");
    f.W = std::max(f.W, b.x2);
    f.H = std::max(f.H, b.y2);
    at[k.name] = b;
  }
  for (size_t a = 0; a < n; ++a)
    for (size_t c = a + 1; c < n; ++c) {
      const Box& p = boxes[a];
      const Box& q = boxes[c];
      if (p.tier != q.tier) continue;
      if (std::min(p.x2, q.x2) > std::max(p.x1, q.x1) && std::min(p.y2, q.y2) > std::max(p.y1, q.y1))
        errors->push_back("blocks " + blocks[a + 1].name + " and " + blocks[c + 1].name + " overlap");
    }
  for (const auto& net : nets) {
    double lx = 1e300, hx = -1e300, ly = 1e300, hy = -1e300;
    int lt = 1 << 30, ht = -1;
    bool any = false;
    for (const std::string& pin : net) {
      double x, y;
      int t;
      if (at.count(pin)) {
        const Box& b = at[pin];
        x = (b.x1 + b.x2) / 2;
        y = (b.y1 + b.y2) / 2;
        t = b.tier;
      } else if (pads.count(pin)) {
        x = pads.at(pin).first * f.W;
        y = pads.at(pin).second * f.H;
        t = 0;
      } else {
        continue;
      }
      any = true;
      lx = std::min(lx, x);
      hx = std::max(hx, x);
      ly = std::min(ly, y);
      hy = std::max(hy, y);
      lt = std::min(lt, t);
      ht = std::max(ht, t);
    }
    if (!any) continue;
    f.len += hx - lx + hy - ly;
    f.vias += ht - lt;
  }
  return f;
}

// The first multi-tier row of the run in the result table (the optimised floorplan; via
// planning adds a second row after its white-space pass): width, height, net length, vias.
bool Reported(const std::string& table, Figures* f) {
  std::regex row(R"(\n\d+; \d+; \d+; +([\d.]+)x +([\d.]+); +[\d.]+; \( *[\d.]+\); \d+X *[\d.]+; [\d.]+; )"
                 R"([\d.]+x[\d.]+; *([\d.]+); \( *[\d.]+\); (\d+);)");
  bool found = false;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it) {
    f->W = std::stod((*it)[1]);
    f->H = std::stod((*it)[2]);
    f->len = std::stod((*it)[3]);
    f->vias = std::stoi((*it)[4]);
    found = true;
    break;
  }
  return found;
}

// The block count of the last row of the result table: the blocks with the white-space blocks
// that via planning inserted.
int LastRowBlocks(const std::string& table) {
  static const std::regex row(R"(\n(\d+); \d+; \d+; )");
  int blocks = -1;
  for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it)
    blocks = std::stoi((*it)[1]);
  return blocks;
}

// The floorplan before optimisation, from the first report of the run's output.
bool Initial(const std::string& out, Figures* f) {
  const size_t a = out.find(" Cell Area= ");
  const size_t l = out.find("Netlength = ");
  if (a == std::string::npos || l == std::string::npos) return false;
  if (sscanf(out.c_str() + a, " Cell Area= %lf x %lf", &f->W, &f->H) != 2) return false;
  if (sscanf(out.c_str() + l, "Netlength = %lf", &f->len) != 1) return false;
  const size_t v = out.find("Initial Inter Layer Via Number: ");
  f->vias = v == std::string::npos ? 0 : std::stoi(out.substr(v + 32));
  return true;
}

// Every script: the header, the outline at tier t, one closed box per block of tier t, the end.
// *boxes: the boxes after the outline.
void CheckPlotScript(const std::string& text, int t, int* boxes) {
  const std::string head = "set nokey\n\n\nplot '-' w l\n";
  const std::string tail = "EOF\n\npause -1 'Press any key'\n\r\n";
  ASSERT_EQ(text.substr(0, head.size()), head);
  ASSERT_GE(text.size(), head.size() + tail.size());
  ASSERT_EQ(text.substr(text.size() - tail.size()), tail);
  std::istringstream in(text.substr(head.size(), text.size() - head.size() - tail.size()));
  std::string line;
  int groups = 0;
  for (;;) {
    int pts[5][3];
    int k = 0;
    for (; k < 5 && std::getline(in, line); ++k)
      ASSERT_EQ(sscanf(line.c_str(), "%d %d %d", &pts[k][0], &pts[k][1], &pts[k][2]), 3) << line;
    if (k == 0) break;
    ASSERT_EQ(k, 5);
    for (k = 0; k < 5; ++k) EXPECT_EQ(pts[k][2], t);
    EXPECT_EQ(pts[4][0], pts[0][0]);
    EXPECT_EQ(pts[4][1], pts[0][1]);
    ASSERT_TRUE(std::getline(in, line) && line.empty());
    ASSERT_TRUE(std::getline(in, line) && line.empty());
    ++groups;
  }
  EXPECT_GE(groups, 1) << "outline of tier " << t;
  *boxes = groups - 1;
}

std::string MaskTimes(const std::string& s) {
  static const std::regex time_line(R"(Time consumed: [0-9.]+ seconds\.)");
  static const std::regex row_time(R"(\);? *[0-9]+\.[0-9]{2}; )");
  static const std::regex via_times(R"((\[TOTAL\]\[Time:|Inter-layer Via Planning Time:)[0-9.]+)");
  return std::regex_replace(
      std::regex_replace(std::regex_replace(s, time_line, "Time consumed: T"), row_time, ");T; "), via_times, "$1T");
}

// Every file of a run directory except the inputs.
std::map<std::string, std::string> OutputFiles(const std::string& dir, int tiers) {
  std::vector<std::string> names = {"n100-fp/cell.dat", "n100_1.00.txt"};
  for (int t = 0; t < tiers; ++t) names.push_back("n100-fp/n100_layer_" + std::to_string(t) + ".plt");
  if (tiers == 1) {
    for (const char* f : {"celpos", "n100.fixed", "n100-fp/n100_area_s.v", "n100-fp/n100_area_l.v",
                          "n100-fp/n100_wznet_0.v", "n100-fp/n100_wznet.v"})
      names.push_back(f);
  } else {
    names.push_back("layer_partition.txt");
    names.push_back("n100.hg");
  }
  std::map<std::string, std::string> files;
  for (const std::string& f : names) {
    EXPECT_TRUE(FileExists(dir + "/" + f)) << f;
    files[f] = ReadFile(dir + "/" + f);
  }
  return files;
}

class FloorplanRun : public testing::TestWithParam<RunCase> {};

TEST_P(FloorplanRun, EndToEnd) {
  const std::string data = fptest::TestData();
  const RunCase c = GetParam();
  ScratchDir dirs[2];
  fptest::RunResult runs[2];
  for (int k = 0; k < 2; ++k) {
    const std::string d = dirs[k].path();
    fptest::PrepareRunDir(d, data, c.circuit, Prm(c).c_str());
    runs[k] = RunFloorplanner(d, {}, "FLOORPLANNER_SEED=4242");
  }
  const std::string& out = runs[0].out;
  const std::string dir = dirs[0].path();
  ASSERT_EQ(runs[0].status, 0) << out;
  ASSERT_GE(out.size(), 26u);
  EXPECT_EQ(out.substr(out.size() - 26), " *** normally terminated.\n");
  EXPECT_NE(out.find("Time consumed: "), std::string::npos);
  EXPECT_NE(out.find("\nBegin inter-layer via planning......\n"), std::string::npos);
  EXPECT_EQ(out.find("Initial Inter Layer Via Number: ") != std::string::npos, c.tiers > 1);
  if (c.opt_method) {
    EXPECT_NE(out.find("Temperature: 2000\n"), std::string::npos);
    EXPECT_NE(out.find("Temperature: 125\n"), std::string::npos);
    EXPECT_EQ(out.find("Temperature: 62\n"), std::string::npos);
    EXPECT_NE(out.find("\nOptimal Area: "), std::string::npos);
  } else {
    EXPECT_NE(out.find("Solution Restored: New Wgts"), std::string::npos) << out;
  }

  // Files and their form.
  const auto files = OutputFiles(dir, c.tiers);
  std::vector<Box> boxes;
  std::vector<std::string> errors;
  const Figures got = Recompute(dir, c.tiers, &boxes, &errors);
  for (const std::string& e : errors) ADD_FAILURE() << e;
  // The scripts, rewritten after the white-space pass, also draw the white-space blocks: at most
  // one per tier, as many as the last result row counts beyond the blocks.
  int white_space = 0;
  for (int t = 0; t < c.tiers; ++t) {
    SCOPED_TRACE("tier " + std::to_string(t));
    const int on_tier = static_cast<int>(std::count_if(boxes.begin(), boxes.end(), [t](const Box& b) { return b.tier == t; }));
    int drawn = 0;
    CheckPlotScript(files.at("n100-fp/n100_layer_" + std::to_string(t) + ".plt"), t, &drawn);
    EXPECT_TRUE(drawn == on_tier || drawn == on_tier + 1) << drawn << " boxes for " << on_tier << " blocks";
    white_space += drawn - on_tier;
  }
  EXPECT_EQ(LastRowBlocks(files.at("n100_1.00.txt")), static_cast<int>(boxes.size()) + white_space);
  if (c.tiers == 1) {
    EXPECT_TRUE(files.at("celpos").empty());
    EXPECT_TRUE(files.at("n100-fp/n100_area_s.v").empty());
    EXPECT_TRUE(files.at("n100-fp/n100_area_l.v").empty());
    for (const char* pic : {"n100-fp/n100_wznet_0.v", "n100-fp/n100_wznet.v"}) {
      const std::string& text = files.at(pic);
      EXPECT_EQ(text.substr(0, 5), "0  0 ") << pic;
      EXPECT_NE(text.find("\r\n -1 -1 -1 -1 -1\r\n"), std::string::npos) << pic;
      EXPECT_EQ(text.substr(text.size() - 2), "\r\n") << pic;
    }
    const bool start = files.at("n100_1.00.txt").find("Start:2000; End:100; Iteration:100; Ratio:0.50 \n") !=
                       std::string::npos;
    EXPECT_EQ(start, c.opt_method != 0);
  } else {
    const auto lines = Lines(files.at("layer_partition.txt"));
    EXPECT_EQ(lines.size(), boxes.size());
    for (const std::string& l : lines) {
      int id, t;
      ASSERT_EQ(sscanf(l.c_str(), "%d %d", &id, &t), 2) << l;
      EXPECT_TRUE(t >= 0 && t < c.tiers) << l;
    }
  }

  // The reported figures equal the recomputation from the files.
  Figures rep;
  ASSERT_TRUE(Reported(files.at("n100_1.00.txt"), &rep)) << files.at("n100_1.00.txt");
  EXPECT_NEAR(rep.W, got.W, 0.006);
  EXPECT_NEAR(rep.H, got.H, 0.006);
  EXPECT_NEAR(rep.len, got.len, 0.006 + 1e-9 * got.len);
  EXPECT_EQ(rep.vias, got.vias);
  char area[80];
  snprintf(area, sizeof area, " Cell Area= %8.2f x %8.2f", got.W, got.H);
  EXPECT_NE(out.rfind(area), std::string::npos) << area;

  // The best solution is not worse than the initial one by the optimiser's own measure.
  Figures init;
  ASSERT_TRUE(Initial(out, &init)) << out;
  FPPARAMETERS p{};
  InitParameters(&p);
  p.aspect_ratio = 1.0;
  p.opt_wire = 1;
  ApplyOptimisationOverrides(&p, static_cast<int>(boxes.size()));
  double block_area = 0;
  {
    std::map<std::string, bool> terminals;
    for (const Block& b : ReadBlocks(dir + "/n100.blocks", &terminals)) block_area += b.w * b.h;
  }
  const double side = std::sqrt(1.2 * block_area / c.tiers);
  auto excess = [side](double s) { return std::max(0.0, s - side); };
  if (c.opt_method) {
    const double a0 = ObjValueM(excess(init.H), excess(init.W), init.H, init.W, &p);
    const double a1 = ObjValueM(excess(got.H), excess(got.W), got.H, got.W, &p);
    EXPECT_GE(improvement(a0, a1, init.len, got.len, init.vias, got.vias, &p), 0.0)
        << "initial " << init.W << "x" << init.H << " " << init.len << " " << init.vias << "; best " << got.W << "x"
        << got.H << " " << got.len << " " << got.vias;
  } else {
    const double o0 = ObjValueT(excess(init.H), excess(init.W), init.H, init.W, init.len, 0.0, &p);
    const double o1 = ObjValueT(excess(got.H), excess(got.W), got.H, got.W, got.len, 0.0, &p);
    EXPECT_LE(o1, o0);
  }

  // The same seed gives the same files (the elapsed time aside).
  ASSERT_EQ(runs[1].status, 0);
  EXPECT_EQ(MaskTimes(runs[1].out), MaskTimes(out));
  const auto again = OutputFiles(dirs[1].path(), c.tiers);
  for (const auto& f : files) {
    const std::string a = f.first == "n100_1.00.txt" ? MaskTimes(f.second) : f.second;
    const std::string b = f.first == "n100_1.00.txt" ? MaskTimes(again.at(f.first)) : again.at(f.first);
    EXPECT_TRUE(a == b) << f.first << " differs between two runs with the same seed";
  }
}

// The bundled example floorplans on two tiers with its own parameter files; both fit the
// 15% white-space outline.
TEST(BundledExample, FloorplansOnTwoTiers) {
  struct Case {
    const char* prm;
    bool must_fit;
  } cases[] = {{"fl.prm", true}, {"fl.prm.fast", true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.prm);
    ScratchDir dir;
    for (const char* f : {"n100.blocks", "n100.pl", "n100.nets"})
      fptest::CopyFile(std::string(FP_SOURCE_DIR) + "/examples/" + f, dir / f);
    fptest::PrepareRunDir(dir.path(), "", "", fptest::ReadFile(std::string(FP_SOURCE_DIR) + "/examples/" + c.prm).c_str());
    const fptest::RunResult r = RunFloorplanner(dir.path());
    ASSERT_EQ(r.status, 0) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - 26), " *** normally terminated.\n");
    EXPECT_NE(r.out.find("Initial Inter Layer Via Number: "), std::string::npos);
    std::vector<Box> boxes;
    std::vector<std::string> errors;
    const Figures got = Recompute(dir.path(), 2, &boxes, &errors);
    for (const std::string& e : errors) ADD_FAILURE() << e;
    ASSERT_EQ(boxes.size(), 30u);
    double outline_w = 0, outline_h = 0;
    const size_t at = r.out.find("Fixed-outline: ");
    ASSERT_NE(at, std::string::npos);
    ASSERT_EQ(sscanf(r.out.c_str() + at, "Fixed-outline: %lf X %lf", &outline_w, &outline_h), 2);
    if (c.must_fit) {
      EXPECT_LE(got.W, outline_w) << r.out;
      EXPECT_LE(got.H, outline_h) << r.out;
    }
  }
}

// A design of exactly the block capacity (3300 blocks, no nets, one tier) runs its moves and ends
// with a legal floorplan: the search's sentinel lies beyond the last real level.
TEST(FullCapacity, ThreeThousandThreeHundredBlocksFloorplan) {
  const int n = 3300;
  ScratchDir dir;
  std::ostringstream blocks, pl;
  blocks << "UCSC blocks 1.0\n\nNumSoftRectangularBlocks : 0\nNumHardRectilinearBlocks : " << n
         << "\nNumTerminals : 0\n\n";
  pl << "UCLA pl 1.0\n\n";
  for (int i = 0; i < n; ++i) {
    const int w = 10 + i % 37, h = 10 + i % 23;
    blocks << "b" << i << " hardrectilinear 4 (0, 0) (0, " << h << ") (" << w << ", " << h << ") (" << w << ", 0)\n";
    pl << "b" << i << " 0 0\n";
  }
  fptest::WriteFile(dir / "n100.blocks", blocks.str());
  fptest::WriteFile(dir / "n100.pl", pl.str() + "\n");
  fptest::WriteFile(dir / "n100.nets", "UCLA nets 1.0\n\nNumNets : 0\nNumPins : 0\n");
  // Two temperatures of 33 moves each; the second status line counts the first 32 moves.
  fptest::PrepareRunDir(dir.path(), "", "",
                        "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 1\n"
                        "iterations 1\nstart_tempe 100\nend_tempe 98\ncooling_ratio 99\nend\n");
  const fptest::RunResult r = RunFloorplanner(dir.path());
  ASSERT_EQ(r.status, 0) << r.out.substr(r.out.size() > 2000 ? r.out.size() - 2000 : 0);
  EXPECT_EQ(r.out.substr(r.out.size() - 26), " *** normally terminated.\n");
  EXPECT_NE(r.out.find("   32|"), std::string::npos) << "the moves of the temperature were not all made";
  std::vector<Box> boxes;
  std::vector<std::string> errors;
  Recompute(dir.path(), 1, &boxes, &errors);
  EXPECT_EQ(boxes.size(), static_cast<size_t>(n));
  for (size_t k = 0; k < errors.size() && k < 10; ++k) ADD_FAILURE() << errors[k];
}

std::vector<RunCase> Cases() {
  std::vector<RunCase> v;
  for (const char* circuit : {"n10", "n100", "ami33"})
    for (int tiers : {1, 2, 4})
      for (int method : {1, 0}) v.push_back({circuit, tiers, method});
  return v;
}

INSTANTIATE_TEST_SUITE_P(Gsrc, FloorplanRun, testing::ValuesIn(Cases()), CaseName);

}  // namespace
