// The real LEF/DEF designs (../shared/data/lefdef; skipped when absent) and whole runs of the
// program on the LEF/DEF road: printed counts, clustering invariants, legal floorplans.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "floorplan/clustering.h"
#include "lefdef/def_import.h"
#include "lefdef/fixtures.h"
#include "lefdef/lef_import.h"
#include "lefdef/lefdef_input.h"

namespace {

// A directory under lefdef/ in the shared data, and the names of the library and the design in it.
struct Design {
  const char* dir;
  const char* lef;
  const char* def;
};
const Design kWbDmaTop = {"wb_dma_top", "contest.lef", "wb_dma_top.def"};
const Design kGcd = {"gcd", "NangateOpenCellLibrary.lef", "gcd.def"};

// Path of a file of a real design, or "" when the data is not there.
std::string DataFile(const Design& d, const char* file) {
  return fptest::DataFile(std::string("lefdef/") + d.dir + "/" + file);
}

// This is a macro because GTEST_SKIP returns from the function it stands in, which has to be the
// test itself. It also declares the two path variables in the test's scope, so it cannot be the
// single statement of an if. The closing semicolon comes from the caller, and the note names the
// library first when both files are absent.
#define REQUIRE_DESIGN(d, lef, def)                                                                   \
  std::string lef = DataFile(d, d.lef), def = DataFile(d, d.def);                                     \
  if (lef.empty() || def.empty())                                                                     \
  GTEST_SKIP() << fptest::MissingDataNote(std::string("lefdef/") + d.dir + "/" + (lef.empty() ? d.lef : d.def))

// What one import leaves behind: the filled records, and the text it printed, on which the count
// checks work.
struct Imported {
  lefdeftest::DesignRecords r;
  std::string out;
};

// Reads a LEF/DEF pair in this process. The importers and the clustering keep state between calls,
// so the three resets must come first or ids and tables of an earlier test would carry over. The
// fixed seed makes the clustering repeatable.
void Import(Imported* im, const std::string& lef, const std::string& def) {
  ResetLefImport();
  ResetDefImport();
  ResetClustering();
  setenv("FLOORPLANNER_SEED", "7", 1);
  // The import takes plain char pointers, so the paths are copied into writable buffers that need
  // their own terminating zero.
  std::vector<char> l(lef.begin(), lef.end()), d(def.begin(), def.end());
  l.push_back('\0');
  d.push_back('\0');
  testing::internal::CaptureStdout();
  // The pad cells and the original nets come back through the last two arguments; the clusters and
  // their merged nets hang on the design record.
  InputDataFromLefDef(l.data(), d.data(), nullptr, im->r.lib, im->r.design, im->r.normp, &im->r.padcells,
                      &im->r.extra_nets);
  im->out = testing::internal::GetCapturedStdout();
}

// Length of a net list; a null list gives 0.
int Count(const NET* n) {
  int k = 0;
  for (; n != nullptr; n = n->p_nxt) k++;
  return k;
}

// Counts the lines that begin with "Warning". The rfind with position 0 matches at the start only,
// so the word further along a line does not count.
int WarningLines(const std::string& out) {
  int k = 0;
  std::istringstream in(out);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind("Warning", 0) == 0) k++;
  return k;
}

// The clustering's invariants: every component once, in a cluster or on the pad list; cluster
// areas are their members' areas; every net reaches two or more ends, each once, and no two nets
// reach the same ends. Returns the number of movable clusters.
int CheckClustering(const Imported& im, int components) {
  const BLOCK* d = im.r.design;
  std::set<std::string> seen;
  int members = 0, movable = 0, id = 0;
  for (const BLOCK* c = d->p_blk; c != nullptr; c = c->p_nxt) {
    // Ids must run 1, 2, 3 in list order; afterwards id holds the number of clusters, which is
    // compared with blk_no below.
    EXPECT_EQ(c->id, ++id);
    if (c->fixed == 0) movable++;
    double area = 0;
    int k = 0;
    for (const BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt, k++) {
      // A failed insert means that the name was met before, in this cluster or an earlier one.
      EXPECT_TRUE(seen.insert(m->name).second) << m->name << " in two clusters";
      EXPECT_EQ(m->p_parent, c);
      // A component without a class adds no area but still counts as a member.
      area += m->p_blkc != nullptr ? m->p_blkc->w * m->p_blkc->h : 0.0;
    }
    members += k;
    EXPECT_EQ(c->blk_no, k);
    // The tolerance is relative for large areas and absolute near 0: an area of 1000 may be off by
    // about 0.001, an empty one by 0.000001.
    EXPECT_NEAR(c->area, area, 1e-6 * (1 + area)) << c->name;
  }
  // Pad cells are in no cluster but are components all the same, so they go into the same name set
  // and the same total. Without them a design with a pad ring would come out short.
  for (const BLOCK* b = im.r.padcells; b != nullptr; b = b->p_nxt, members++)
    EXPECT_TRUE(seen.insert(b->name).second) << b->name;
  EXPECT_EQ(members, components);
  EXPECT_EQ(d->blk_no, id);

  std::set<std::vector<std::string>> ends_seen;
  int nets = 0;
  for (const NET* n = d->p_inet; n != nullptr; n = n->p_nxt, nets++) {
    // A pin with a nonzero id is a chip pin and is named by itself; one with id 0 stands for the
    // cluster that owns it. The "pad " prefix keeps a chip pin and a cluster of the same name
    // apart.
    std::vector<std::string> ends;
    for (const PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt)
      ends.push_back(pl->p_pin->id != 0 ? std::string("pad ") + pl->p_pin->name : pl->p_pin->p_blk->name);
    EXPECT_GE(ends.size(), 2u) << "net " << n->id;
    EXPECT_EQ(static_cast<int>(ends.size()), n->d);
    std::set<std::string> distinct(ends.begin(), ends.end());
    EXPECT_EQ(distinct.size(), ends.size()) << "net " << n->id << " reaches an end twice";
    // The set has sorted the names, so nets that list the same ends in a different order get the
    // same key and are caught as duplicates.
    std::vector<std::string> key(distinct.begin(), distinct.end());
    EXPECT_TRUE(ends_seen.insert(key).second) << "two nets reach the same ends";
  }
  // net_no counts the nets that remain after merging, not those read from the DEF.
  EXPECT_EQ(d->net_no, nets);
  return movable;
}

// The numbers belong to this one design: 2078 nets are announced and 2076 get a record. It has no
// fixed component, so the ten movable clusters are all there are.
TEST(LefDefDesigns, WbDmaTopCountsAndClusters) {
  REQUIRE_DESIGN(kWbDmaTop, lef, def);
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported im;
  Import(&im, lef, def);
  // The printed net count includes the two special nets, which get no record.
  EXPECT_NE(im.out.find("Number of Nets: 2078\nNumber of Components: 1858\nNumber of Pins:432\n"), std::string::npos)
      << im.out;
  EXPECT_EQ(WarningLines(im.out), 0) << im.out;
  EXPECT_EQ(Count(im.r.extra_nets), 2076);
  int pads = 0;
  // Chip pins belong to the design record itself, not to a cluster.
  for (const PIN* p = im.r.design->p_pin; p != nullptr; p = p->p_nxt, pads++) EXPECT_EQ(p->p_blk, im.r.design);
  EXPECT_EQ(pads, 432);
  EXPECT_EQ(im.r.design->pin_no, 432);
  EXPECT_EQ(CheckClustering(im, 1858), 10);
  EXPECT_EQ(im.r.design->blk_no, 10);
  EXPECT_EQ(im.r.padcells, nullptr);
  // Die 144.97 x 141.93 microns (no pad cells): the chip outline is the die scaled to 200.
  EXPECT_NEAR(im.r.design->w + im.r.design->h, 200.0, 1e-9);
  EXPECT_NEAR(im.r.design->w / im.r.design->h, 144.97 / 141.93, 1e-3);
  EXPECT_NEAR(im.r.normp->n_f, 1.0, 1e-12);
}

// The header's count of 294 falls short of the 549 listed by 255, exactly the number of fixed
// fillers found below. The import goes by the list.
TEST(LefDefDesigns, GcdReadsEveryListedComponent) {
  REQUIRE_DESIGN(kGcd, lef, def);
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported im;
  Import(&im, lef, def);
  EXPECT_NE(im.out.find("COMPONENTS declares 294 components but lists 549; the 549 listed are used.\n"),
            std::string::npos)
      << im.out;
  // The mismatch of the counts is the one warning allowed here.
  EXPECT_EQ(WarningLines(im.out), 1) << im.out;
  EXPECT_NE(im.out.find("Number of Nets: 364\nNumber of Components: 549\nNumber of Pins:54\n"), std::string::npos);
  // The printed count and the records agree here, unlike wb_dma_top with its two special nets.
  EXPECT_EQ(Count(im.r.extra_nets), 364);
  // 255 fixed fillers become clusters of their own after the ten part clusters.
  EXPECT_EQ(CheckClustering(im, 549), 10);
  // 10 part clusters and 255 single fillers make 265. CheckClustering returned 10 because it
  // counts movable clusters only.
  EXPECT_EQ(im.r.design->blk_no, 265);
  int fixed = 0;
  for (const BLOCK* c = im.r.design->p_blk; c != nullptr; c = c->p_nxt)
    if (c->fixed != 0) {
      fixed++;
      EXPECT_EQ(c->blk_no, 1);
      EXPECT_STREQ(c->p_blk->p_blkc->name, "FILLCELL_X1");
    }
  EXPECT_EQ(fixed, 255);
}

// ---- whole runs ----

struct Box {
  // x1, y1 is the lower left corner and x2, y2 the upper right one; Overlaps depends on that
  // order.
  double x1, y1, x2, y2;
  // Counted from 0: a height of 500 in the file is tier 1.
  int tier;
};

// "cell.dat": two empty lines, then the closed rectangle as five corners at height 500 x tier.
std::vector<Box> ReadCells(const std::string& path) {
  std::vector<Box> boxes;
  std::istringstream in(fptest::ReadFile(path));
  std::string line;
  std::vector<std::vector<double>> pts;
  while (std::getline(in, line)) {
    double x, y, z;
    // A line that does not give three numbers is passed over, which takes care of the empty lines
    // between rectangles.
    if (sscanf(line.c_str(), "%lf %lf %lf", &x, &y, &z) != 3) continue;
    pts.push_back({x, y, z});
    if (pts.size() == 5) {
      // Points 0 and 2 are opposite corners of the rectangle, and point 4 only closes it. Clearing
      // the list afterwards starts the next box.
      boxes.push_back(Box{pts[0][0], pts[0][1], pts[2][0], pts[2][1], static_cast<int>(pts[0][2] / 500)});
      pts.clear();
    }
  }
  return boxes;
}

// Boxes of one tier overlap by more than the rounding of the file (one unit each way).
std::vector<std::string> Overlaps(const std::vector<Box>& boxes) {
  std::vector<std::string> bad;
  for (size_t a = 0; a < boxes.size(); a++)
    for (size_t b = a + 1; b < boxes.size(); b++) {
      const Box& p = boxes[a];
      const Box& q = boxes[b];
      if (p.tier != q.tier) continue;
      // The overlap along an axis is the smaller right edge minus the larger left edge, and is
      // negative when the boxes are apart. The ranges 0..10 and 9..20 overlap by 1, which is
      // tolerated; 0..10 and 8..20 overlap by 2. Both axes must exceed 1 to report a pair, by its
      // places in the file counted from 1.
      if (std::min(p.x2, q.x2) - std::max(p.x1, q.x1) > 1 && std::min(p.y2, q.y2) - std::max(p.y1, q.y1) > 1)
        bad.push_back(std::to_string(a + 1) + "/" + std::to_string(b + 1));
    }
  return bad;
}

// A short annealing schedule with the given tiers, white space and moves per temperature.
std::string QuickPrm(int layers, int sparearea, int iterations) {
  // The file holds one name and value per line and closes with "end". Only the three parameters
  // vary; the rest is the same for the runs in this file.
  return "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers " + std::to_string(layers) +
         "\nsparearea " + std::to_string(sparearea) +
         "\ninit_rand 0\ndeltac_wgt 1000000000\ndeltnt_wgt 10000000\ndeltvia_wgt 7000000\n"
         "start_tempe 500\nend_tempe 0\ncooling_ratio 80\niterations " +
         std::to_string(iterations) + "\nend\n";
}

// Writes the parameter file into dir and then runs the program there, so lef and def may be
// absolute paths or names relative to dir.
fptest::RunResult RunDesign(const fptest::ScratchDir& dir, const std::string& lef, const std::string& def,
                            int layers, int iterations, int sparearea = 15) {
  fptest::PrepareRunDir(dir.path(), "", "", QuickPrm(layers, sparearea, iterations).c_str());
  return fptest::RunFloorplanner(dir.path(), {lef, def});
}

// Checks a finished run from its output and files. The expected block count is that of the
// clusters, not of the components in the DEF.
void ExpectNormalEnd(const fptest::ScratchDir& dir, const fptest::RunResult& r, size_t blocks, int tiers) {
  EXPECT_EQ(r.status, 0) << r.out;
  const std::string tail = " *** normally terminated.\n";
  // Without this the subtraction in the next line would wrap around for an output shorter than the
  // tail. A failure leaves this helper only; the calling test goes on.
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail);
  EXPECT_NE(r.out.find("\nBegin inter-layer via planning......\n"), std::string::npos);
  std::vector<Box> boxes = ReadCells(dir / "n100-fp/cell.dat");
  EXPECT_EQ(boxes.size(), blocks);
  for (const Box& b : boxes) {
    EXPECT_TRUE(b.tier >= 0 && b.tier < tiers);
    EXPECT_GE(b.x1, 0);
    EXPECT_GE(b.y1, 0);
  }
  std::vector<std::string> bad = Overlaps(boxes);
  // bad.front() is evaluated only when the expectation fails, that is when the list has an entry.
  EXPECT_TRUE(bad.empty()) << "overlapping blocks " << bad.front();
  // Files the run leaves beside the inputs, outside the n100-fp directory.
  for (const char* f : {"n100.hg", "n100.part.10", "default.blk", "list"})
    EXPECT_TRUE(fptest::FileExists(dir / f)) << f;
}

TEST(LefDefRun, WbDmaTopOnOneAndTwoTiers) {
  REQUIRE_DESIGN(kWbDmaTop, lef, def);
  // Two tiers need white space for the vias: the outline's 15% leaves fewer via positions than
  // vias, 100% leaves room (measured over seeds 1-5; the via area stays 25 square microns).
  for (int layers : {1, 2}) {
    // A new directory for each tier count, so that files of the first run cannot satisfy the
    // checks on the second.
    fptest::ScratchDir dir;
    fptest::RunResult r = RunDesign(dir, lef, def, layers, 700, layers == 1 ? 15 : 100);
    EXPECT_NE(r.out.find(" Cell = 10, ExtCells = 432, Nets = "), std::string::npos) << r.out;
    ExpectNormalEnd(dir, r, 10, layers);
    // The two runs leave different files: the picture with one tier, the tier assignment with two.
    const char* tier_file = layers == 1 ? "n100-fp/n100_wznet.v" : "layer_partition.txt";
    EXPECT_TRUE(fptest::FileExists(dir / tier_file)) << tier_file;
    EXPECT_TRUE(fptest::FileExists(dir / "via_assignment.txt"));
  }
}

// The counterpart of the two-tier run above: the design, tiers and moves are the same, and only
// the white space drops from 100 to 15.
TEST(LefDefRun, WbDmaTopWithoutRoomForItsViasStopsAtTheCapacityTest) {
  REQUIRE_DESIGN(kWbDmaTop, lef, def);
  fptest::ScratchDir dir;
  fptest::RunResult r = RunDesign(dir, lef, def, 2, 700, 15);
  EXPECT_EQ(r.status, 255) << r.out;
  EXPECT_NE(r.out.find("Warning: via positions on layer 1 is not enough\n"), std::string::npos) << r.out;
  EXPECT_EQ(r.out.find(" *** normally terminated."), std::string::npos);
}

TEST(LefDefRun, GcdWithItsFixedFillers) {
  REQUIRE_DESIGN(kGcd, lef, def);
  fptest::ScratchDir dir;
  fptest::RunResult r = RunDesign(dir, lef, def, 2, 30);
  // 265 cells are the 10 part clusters and the 255 fillers. The white space of 15 is enough for
  // two tiers here.
  EXPECT_NE(r.out.find(" Cell = 265, ExtCells = 54, Nets = "), std::string::npos) << r.out;
  ExpectNormalEnd(dir, r, 265, 2);
}

// Covers pad cells from the import to the drawing, using the small fixture, so it runs without the
// shared data.
TEST(LefDefRun, PadCellsReachThePictureOfOneTier) {
  fptest::ScratchDir dir;
  lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, lefdeftest::kPadDesign);
  fptest::RunResult r = RunDesign(dir, dir / "lib.lef", dir / "design.def", 1, 700);
  EXPECT_NE(r.out.find("Number of Fixed Pads:4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find(" Cell = "), std::string::npos) << r.out;
  // The block count is taken from the program's own line, since this test fixes no number of
  // clusters. " Cell = " has 8 characters, so atoi starts at the digits and stops after them.
  ExpectNormalEnd(dir, r, static_cast<size_t>(atoi(r.out.substr(r.out.find(" Cell = ") + 8).c_str())), 1);
  // Each pad cell drawn at its DEF position, turned on the left and right ("fixed" 3).
  std::string pic = fptest::ReadFile(dir / "n100-fp/n100_wznet.v");
  // PADIO is 10 x 20. padW lies at (0, 70) with orientation E, so its sides swap and it covers
  // 0..20 by 70..80. padS at (95, 0) is upright and covers 95..105 by 0..20.
  for (const char* line : {"       0       70        20       80 3\r\n", "     180       70       200       80 3\r\n",
                           "      95        0       105       20 3\r\n", "      95      140       105      160 3\r\n"})
    EXPECT_NE(pic.find(line), std::string::npos) << line;
}

// A design without components is refused before anything is derived from its block count (the
// search defaults divide by a root of it) and before the parameter file is read.
TEST(LefDefRun, DesignWithoutComponentsIsRefusedFirst) {
  const char* def = R"(VERSION 5.5 ;
DESIGN empty ;
UNITS DISTANCE MICRONS 1000 ;
DIEAREA ( 0 0 ) ( 200000 160000 ) ;
PINS 1 ;
- inW + NET inW + DIRECTION INPUT + FIXED ( 0 75000 ) N ;
END PINS
NETS 1 ;
- inW ( PIN inW ) ;
END NETS
END DESIGN
)";
  fptest::ScratchDir dir;
  lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, def);
  fptest::RunResult r = RunDesign(dir, dir / "lib.lef", dir / "design.def", 2, 50);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("Number of Components: 0\n"), std::string::npos) << r.out;
  // The refusal must be the last thing printed, so the end of the output is compared and not just
  // searched.
  const std::string refusal = "The design has no blocks: " + (dir / "design.def") + " gives none.\n";
  ASSERT_GE(r.out.size(), refusal.size()) << r.out;
  EXPECT_EQ(r.out.substr(r.out.size() - refusal.size()), refusal) << r.out;
  // "( layers" stands for the output that follows reading fl.prm, so its absence shows that the
  // refusal came first.
  EXPECT_EQ(r.out.find("( layers"), std::string::npos) << "fl.prm read before the refusal: " << r.out;
}

TEST(LefDefRun, OneArgumentMoreIsIgnoredAndAMissingFileEndsTheRun) {
  fptest::ScratchDir dir;
  lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, lefdeftest::kPadDesign);
  fptest::PrepareRunDir(dir.path(), "", "", QuickPrm(1, 15, 50).c_str());
  fptest::RunResult r = fptest::RunFloorplanner(dir.path(), {"lib.lef", "design.def", "extra"});
  EXPECT_EQ(r.status, 0) << r.out;
  // The same directory serves again: the parameter file and library are still good, so the missing
  // DEF alone ends this run.
  r = fptest::RunFloorplanner(dir.path(), {"lib.lef", "none.def"});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Couldn't open input file 'none.def'"), std::string::npos) << r.out;
}

// Inputs that cannot be read, values the import refuses and import files that cannot be
// written end the run with status 1 and a line naming the file.
TEST(LefDefRun, UnusableInputsAndLostImportFilesEndTheRunNamingTheFile) {
  // Changes the first occurrence only: "SIZE 2 BY 4" is found in INV. The assertion stops a case
  // whose text is no longer in the fixture, which would otherwise run on an unchanged file. It
  // leaves the lambda, not the test.
  auto replace = [](const std::string& path, const std::string& from, const std::string& to) {
    std::string text = fptest::ReadFile(path);
    size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    fptest::WriteFile(path, text.replace(at, from.size(), to));
  };
  // symlink fails when the name exists, so an input is removed first; for an output that is not
  // there yet the failed remove does no harm. A link to /dev/full can be opened, but writing to it
  // fails for lack of space.
  auto link = [](const char* target, const std::string& path) {
    std::remove(path.c_str());
    ASSERT_EQ(symlink(target, path.c_str()), 0) << path;
  };
  // Cuts the file after the first `keep`; returns the line on which it then ends.
  auto cut = [](const std::string& path, const std::string& keep) {
    // Rewrites the file without a final newline, so the reader meets the end of input on the line
    // where `keep` ends.
    std::string text = fptest::ReadFile(path);
    size_t at = text.find(keep);
    EXPECT_NE(at, std::string::npos) << keep;
    text.resize(at + keep.size());
    fptest::WriteFile(path, text);
  };
  // The line number on which `keep` ends, counted from 1. For def_cut it is 46, in the middle of
  // net a4; for lef_cut it is 64, where END has lost its LIBRARY.
  auto line_after = [](const std::string& text, const std::string& keep) {
    std::string head = text.substr(0, text.find(keep) + keep.size());
    return std::to_string(1 + std::count(head.begin(), head.end(), '\n'));
  };
  const std::string def_cut = "- a4 ( u2 Y ) ( u3 B )";
  const std::string lef_cut = "END RAM\n\nEND";
  const std::string def_stopped = "Error: design.def was read only up to line " +
                                  line_after(lefdeftest::kPadDesign, def_cut) +
                                  ", where its reader stopped; the run used what was read before.";
  const std::string lef_stopped = "Error: lib.lef was read only up to line " +
                                  line_after(lefdeftest::kPadLibrary, lef_cut) +
                                  ", where its reader stopped; the run used what was read before.";
  // An unknown statement: the reader writes a warning into its log.
  auto unknown_statement = [&](const std::string& path, const char* before) {
    // The new statement goes on a line of its own before the first occurrence of `before`, and the
    // rest of the file stays valid. Without such a warning there would be nothing to write into
    // the log the case is about.
    replace(path, before, std::string("NOSUCHSTATEMENT 1 ;\n") + before);
  };
  const struct {
    const char* name;
    // Spoils one thing in a directory that already holds good inputs and a good parameter file.
    std::function<void(const std::string&)> set_up;
    std::string message;
    // Empty means that the last line is not checked; the default lets most cases leave it out.
    std::string last = "";  // the run's last line, when it is checked
  } cases[] = {
      {"the library a directory",
       [](const std::string& d) {
         std::remove((d + "/lib.lef").c_str());
         fptest::MakeDir(d + "/lib.lef");
       },
       "lib.lef: not a regular file (a directory)"},
      {"the design a directory",
       [](const std::string& d) {
         std::remove((d + "/design.def").c_str());
         fptest::MakeDir(d + "/design.def");
       },
       "design.def: not a regular file (a directory)"},
      {"/dev/zero as the library", [&](const std::string& d) { link("/dev/zero", d + "/lib.lef"); },
       "ERROR (LEF): lib.lef:1: binary byte 0x00 (not a text file)"},
      {"/dev/urandom as the design", [&](const std::string& d) { link("/dev/urandom", d + "/design.def"); },
       "ERROR (DEF): design.def:"},
      {"a macro SIZE beyond int",
       [&](const std::string& d) { replace(d + "/lib.lef", "SIZE 2 BY 4", "SIZE 99999999999999999999 BY 4"); },
       "lib.lef: macro INV: SIZE 1e+20 BY 4 is outside 0..2147483647 microns"},
      {"a pad cell off the die",
       [&](const std::string& d) { replace(d + "/design.def", "FIXED ( 0 70000 )", "FIXED ( -2147483648 70000 )"); },
       "design.def: component padW is FIXED at (-2.14748e+06, 70) microns, outside the die (0, 0) (200, 160)"},
      {"the echo on a full device", [&](const std::string& d) { link("/dev/full", d + "/list"); },
       "Error: cannot write list: No space left on device"},
      {"the partition file on a full device", [&](const std::string& d) { link("/dev/full", d + "/n100.part.10"); },
       "Error: cannot write n100.part.10: No space left on device"},
      {"the groups on a full device", [&](const std::string& d) { link("/dev/full", d + "/default.blk"); },
       "Error: cannot write default.blk: No space left on device", "Error: the run could not write default.blk."},
      {"the echo a directory", [](const std::string& d) { fptest::MakeDir(d + "/list"); },
       "ERROR: could not open output file list (the echo of lib.lef): Is a directory",
       "Error: the run could not write list."},
      {"the groups a directory", [](const std::string& d) { fptest::MakeDir(d + "/default.blk"); },
       "Cannot open default.blk for writing (Is a directory); the groups are not recorded.",
       "Error: the run could not write default.blk."},
      {"the partition file a directory", [](const std::string& d) { fptest::MakeDir(d + "/n100.part.10"); },
       "Warning: Cannot open partition out file! (n100.part.10, the parts of design n100 read from design.def: Is "
       "a directory)"},
      {"the LEF warning log on a full device",
       [&](const std::string& d) {
         unknown_statement(d + "/lib.lef", "MACRO INV");
         link("/dev/full", d + "/lefRWarning.log");
       },
       "Error: cannot write lefRWarning.log (the LEF reader's warnings on lib.lef): No space left on device",
       "Error: the run could not write lefRWarning.log."},
      {"the DEF warning log a directory",
       [&](const std::string& d) {
         unknown_statement(d + "/design.def", "COMPONENTS 17");
         fptest::MakeDir(d + "/defRWarning.log");
       },
       "Error: cannot write defRWarning.log (the DEF reader's warnings on design.def): Is a directory",
       "Error: the run could not write defRWarning.log."},
      {"a design without nets",
       [&](const std::string& d) {
         std::string text = fptest::ReadFile(d + "/design.def");
         // The 9 added below is the length of "END NETS\n", so the section goes completely, from
         // its header to its closing line.
         size_t from = text.find("NETS 12 ;"), to = text.find("END NETS\n");
         fptest::WriteFile(d + "/design.def", text.erase(from, to + 9 - from));
       },
       "Null pointer: no net information! (design n100 read from design.def has no nets)"},
      {"the design cut short", [&](const std::string& d) { cut(d + "/design.def", def_cut); },
       "ERROR (DEF): design.def:", def_stopped},
      {"the library cut short", [&](const std::string& d) { cut(d + "/lib.lef", lef_cut); },
       "ERROR (LEF): lib.lef:", lef_stopped},
      // Both: the input read in part is named first, the lost results last.
      {"the design cut short and the groups on a full device",
       [&](const std::string& d) {
         // Two independent failures in one run, which fixes their order in the final report.
         cut(d + "/design.def", def_cut);
         link("/dev/full", d + "/default.blk");
       },
       def_stopped + "\nError: the run could not write default.blk.", "Error: the run could not write default.blk."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fptest::ScratchDir dir;
    lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, lefdeftest::kPadDesign);
    fptest::PrepareRunDir(dir.path(), "", "", QuickPrm(1, 15, 50).c_str());
    // This must follow the two calls above, which would otherwise write over the spoiled files or
    // through the links.
    c.set_up(dir.path());
    fptest::RunResult r = fptest::RunFloorplanner(dir.path(), {"lib.lef", "design.def"});
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find(" *** normally terminated."), std::string::npos);
    if (!c.last.empty()) {
      ASSERT_FALSE(r.out.empty());
      // Without the final newline, rfind finds the break before the last line. For a single line
      // it returns npos, and adding 1 gives 0, the start of the text.
      const std::string body = r.out.substr(0, r.out.size() - 1);
      EXPECT_EQ(body.substr(body.rfind('\n') + 1), c.last) << r.out;
    }
  }
}

// A file of the LEF/DEF designs kept in the repository (tests/data/lefdef).
std::string RepositoryFile(const std::string& name) {
  // Unlike DataFile, this leads to no skip: the tests assert that the text is not empty, so an
  // absent file fails them.
  return fptest::ReadFile(std::string(FP_SOURCE_DIR) + "/tests/data/lefdef/" + name);
}

// A LEF or DEF read in part, whatever stop its consequence brings (no nets, a fixed block without
// a class, no block area, no nets between the tiers, too few via positions with status 255, or
// none): the consequence's message stays, and the run ends with status 1 on the line naming the
// file and the line where reading stopped, on standard error too when standard output is lost.
TEST(LefDefRun, EveryStopAfterAPartialReadEndsNamingWhereReadingStopped) {
  const std::string wb_lef = RepositoryFile("wb_dma_top/contest.lef");
  const std::string wb_def = RepositoryFile("wb_dma_top/wb_dma_top.def");
  ASSERT_FALSE(wb_lef.empty());
  ASSERT_FALSE(wb_def.empty());
  const std::string pad_lef = lefdeftest::kPadLibrary, pad_def = lefdeftest::kPadDesign;
  // The text up to the end of `keep`, found from `from` on.
  auto upto = [](const std::string& text, const std::string& keep, const std::string& from = "") {
    const size_t at = text.find(keep, text.find(from));
    EXPECT_NE(at, std::string::npos) << keep;
    return text.substr(0, at + keep.size());
  };
  const struct {
    const char* what;
    std::string lef, def;
    // Also decides which file name and which reader's error the output has to show.
    bool lef_cut;       // which of the two is cut
    int sparearea;
    const char* consequence;
  } cases[] = {
      {"the design cut inside PINS", pad_lef, upto(pad_def, "- inE"), false, 15,
       "Null pointer: no net information! (design n100 read from design.def has no nets)"},
      {"the library cut inside the first macro", upto(pad_lef, "MACRO INV"), pad_def, true, 15,
       "Warning: Fixed block has no block class! (component padW of design.def: its macro PADIO is not in lib.lef)"},
      {"the design cut after the nets of the pad cells", pad_lef, upto(pad_def, "- inE", "NETS 12"), false, 15,
       "Tier assignment into 2 tiers needs the nets of the design, and the design has none."},
      {"wb_dma_top's library cut before its macros", upto(wb_lef, "MACRO in01s01"), wb_def, true, 100,
       "Total block area 0 with sparearea 100 gives no outline."},
      {"wb_dma_top's library cut at byte 12551", wb_lef.substr(0, 12551), wb_def, true, 100,
       "Warning: via positions on layer 1 is not enough\n"},
      {"the design cut inside NETS", pad_lef, upto(pad_def, "- a4 ( u2 Y ) ( u3 B )"), false, 15,
       "Inter-layer Via Numbers:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fptest::ScratchDir dir;
    lefdeftest::WriteFixture(dir.path(), c.lef.c_str(), c.def.c_str());
    const fptest::RunResult r = RunDesign(dir, "lib.lef", "design.def", 2, 50, c.sparearea);
    const std::string& cut = c.lef_cut ? c.lef : c.def;
    const std::string last = std::string("Error: ") + (c.lef_cut ? "lib.lef" : "design.def") +
                             " was read only up to line " +
                             std::to_string(1 + std::count(cut.begin(), cut.end(), '\n')) +
                             ", where its reader stopped; the run used what was read before.\n";
    // The status is 1 for each case, also for the one whose consequence would by itself end with
    // 255.
    EXPECT_EQ(r.status, 1) << r.out;
    ASSERT_GT(r.out.size(), last.size()) << r.out;
    EXPECT_EQ(r.out.substr(r.out.size() - last.size()), last) << r.out;
    // The message has to begin a line of its own and not continue an unfinished one.
    EXPECT_EQ(r.out[r.out.size() - last.size() - 1], '\n');
    // A missing consequence fails here too, because npos is larger than any position in the
    // output.
    EXPECT_LT(r.out.find(c.consequence), r.out.size() - last.size()) << r.out;
    EXPECT_NE(r.out.find(std::string("ERROR (") + (c.lef_cut ? "LEF): lib.lef:" : "DEF): design.def:")),
              std::string::npos)
        << r.out;
    EXPECT_EQ(r.out.find("normally terminated"), std::string::npos);
    // With standard output lost, standard error names the file and the line, last.
    const fptest::RunResult lost =
        fptest::RunCommand("cd '" + dir.path() + "' && FLOORPLANNER_SEED=1 timeout -s KILL 60 '" FP_FLOORPLANNER_BIN
                           "' lib.lef design.def 2>&1 >/dev/full");
    // In the command above, standard error is joined to the captured stream before standard output
    // is sent to /dev/full, so lost.out holds standard error alone. With the order reversed both
    // would be lost. The timeout kills a run that hangs after 60 seconds.
    EXPECT_EQ(lost.status, 1) << lost.out;
    EXPECT_NE(lost.out.find("cannot write standard output"), std::string::npos) << lost.out;
    ASSERT_GT(lost.out.size(), last.size()) << lost.out;
    EXPECT_EQ(lost.out.substr(lost.out.size() - last.size()), last) << lost.out;
  }
}

// The capacity stop names the status the run ends with: 255, or 1 when the library was read only
// in part (the run then ends with 1 whatever stops it). No line names another status.
TEST(LefDefRun, TheCapacityStopNamesTheStatusTheRunEndsWith) {
  const std::string wb_lef = RepositoryFile("wb_dma_top/contest.lef");
  const std::string wb_def = RepositoryFile("wb_dma_top/wb_dma_top.def");
  ASSERT_FALSE(wb_lef.empty());
  ASSERT_FALSE(wb_def.empty());
  // Both cases stop for too few via positions. The whole library gets there with white space 15;
  // the one cut at byte 12551 does so even with 100, and its partial read turns the status into 1.
  const struct {
    const char* what;
    std::string lef;
    int iterations, sparearea, status;
  } cases[] = {
      {"the whole library", wb_lef, 700, 15, 255},
      {"the library cut at byte 12551", wb_lef.substr(0, 12551), 50, 100, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fptest::ScratchDir dir;
    lefdeftest::WriteFixture(dir.path(), c.lef.c_str(), wb_def.c_str());
    const fptest::RunResult r = RunDesign(dir, "lib.lef", "design.def", 2, c.iterations, c.sparearea);
    EXPECT_EQ(r.status, c.status) << r.out;
    // The leading newline requires the stop message to begin a line.
    const std::string stop = "\nThe run stops here (status " + std::to_string(c.status) + "): ";
    EXPECT_NE(r.out.find(stop), std::string::npos) << r.out;
    // The parentheses are matched literally and group 1 holds the digits, so any mention of a
    // status in this form is found wherever it stands.
    const std::regex named("\\(status (\\d+)\\)");
    int lines = 0;
    for (std::sregex_iterator it(r.out.begin(), r.out.end(), named), end; it != end; ++it, ++lines)
      EXPECT_EQ(std::stoi((*it)[1]), r.status) << (*it)[0];
    // Exactly one mention is allowed: the stop line just found. None at all would pass the loop
    // unnoticed, so the count is checked as well.
    EXPECT_EQ(lines, 1) << r.out;
  }
}

}  // namespace
