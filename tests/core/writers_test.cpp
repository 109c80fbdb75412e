/*
 * Runs the floorplan writers on one small hand-built floorplan and compares the files and the
 * printed summary with numbers derived from its geometry. WriterWorld fills both the records and
 * the globals the writers read, and each test then works in its own scratch directory. The writers
 * need a directory named after the circuit with "-fp" added; the tests create it before the first
 * call, and the last test leaves it out to see the run end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/fileio.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "floorplan/seq_fixture.h"

namespace {

using fptest::InDir;
using fptest::ReadFile;
using fptest::ScratchDir;

// Three blocks: 1 (30 x 40, lower bound (10, 20)) below 2 (20 x 10) on tier 0, and 3 (50 x 20)
// alone on tier 1. A two-pin net joins blocks 1 and 2 at their centres.
struct WriterWorld {
  seqtest::World w{3, 2};
  NORMPARA normp{1.0, 1.0, 1.0, 9999999 * 0.999999};
  FPPARAMETERS prm;
  std::vector<NET*> nets;
  char infile[5] = "n100";

  WriterWorld() {
    memset(&prm, 0, sizeof prm);
    InitParameters(&prm);
    prm.aspect_ratio = 1.0;
    w.SetBlock(1, 30, 40, 10, 20);
    w.SetBlock(2, 20, 10);
    w.SetBlock(3, 50, 20);
    // The last list gives the tier by block id; entry 0 is a filler.
    seqtest::SetPair(w.q, {1, 2, 3}, {1, 2, 3}, {0, 0, 0, 1});
    BLOCK* d = blka[0];
    d->name = strdup("n100");
    d->w = 250;
    d->h = 250;
    d->x0_max = 250;
    d->y0_max = 250;
    d->net_no = 1;
    d->pin_no = 0;
    for (int i = 1; i <= 3; i++) {
      blka[i]->p_blkc = NewBlkc();
      blka[i]->p_blkc->w = blka[i]->w;
      blka[i]->p_blkc->h = blka[i]->h;
    }
    NET* net = NewNet();
    net->id = 1;
    net->w = 1.0;
    for (int i : {1, 2}) {
      PIN* pin = NewPin();
      pin->p_blk = blka[i];
      pin->p_net = net;
      pin->p_pinc = NewPinc();
      // Pin offsets count from the block's lower left corner: block 1's (15, 20) becomes (25, 40)
      // on the chip.
      pin->p_pinc->x = blka[i]->w / 2;
      pin->p_pinc->y = blka[i]->h / 2;
      PINLIST* pl = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
      pl->p_pin = pin;
      // Pushed at the head, so the list holds block 2's pin before block 1's.
      pl->p_nxt = net->p_pin_list;
      net->p_pin_list = pl;
      net->d++;
    }
    d->p_inet = net;
    // The global neta keeps a pointer into this vector, so nets must not be resized or destroyed
    // while the writers run. Index 0 stays null because the net's id, 1, is its index.
    nets = {nullptr, net};
    neta = nets.data();
    ntmax0 = ntmax = 1;
    // 1200 + 200 + 1000 = 2400, the total from which the area usage is computed.
    zarea_all = 30 * 40 + 20 * 10 + 50 * 20;
    shape_h = shape_v = 100;
  }
};

// Splits at line feeds only, so a carriage return stays at the end of its line; a final line feed
// adds no empty entry.
std::vector<std::string> Lines(const std::string& s) {
  std::vector<std::string> v;
  std::stringstream ss(s);
  std::string line;
  while (std::getline(ss, line)) v.push_back(line);
  return v;
}

TEST(Writers, GnuplotScriptsDrawEveryBlockOnceInItsTier) {
  WriterWorld ww;
  ScratchDir dir;
  fptest::MakeDir(dir / "n100-fp");
  InDir in(dir.path());
  testing::internal::CaptureStdout();
  OutputCellsForMultiTiers(ww.infile, 0, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 0);
  std::string out = testing::internal::GetCapturedStdout();
  // Tier 0 is 40 wide (x from 10) and 70 high (40 from y 20, then 10); tier 1 is 50 x 20.
  EXPECT_NE(out.find(" Cell Area=    50.00 x    70.00 (0.0035 mm2)\n"), std::string::npos) << out;
  // Total block area 2400 over two tiers of 50 x 70 = 3500 each. The width 50 comes from tier 1
  // and the height 70 from tier 0.
  EXPECT_NE(out.find("Area usage:2400.000000/2/3500.000000=0.342857\n"), std::string::npos) << out;
  std::string t0 = ReadFile(dir / "n100-fp/n100_layer_0.plt");
  std::string t1 = ReadFile(dir / "n100-fp/n100_layer_1.plt");
  // Outline: the floorplan 50 x 70 lies inside the chip's 250 x 250.
  std::string head0 = "set nokey\n\n\nplot '-' w l\n0 0 0\n0 250 0\n250 250 0\n250 0 0\n0 0 0\n\n\n";
  EXPECT_EQ(t0.substr(0, head0.size()), head0);
  // Block 1 at (10, 20), 30 x 40, drawn 3 inside its edges and 1 more inside for the plot.
  EXPECT_NE(t0.find("14 24 0\n14 56 0\n36 56 0\n36 24 0\n14 24 0\n\n\n"), std::string::npos) << t0;
  // Block 2 on top of block 1: (0, 60), 20 x 10.
  EXPECT_NE(t0.find("4 64 0\n4 66 0\n16 66 0\n16 64 0\n4 64 0\n\n\n"), std::string::npos) << t0;
  // Block 3 at (0, 0), 50 x 20, with the same total inset of 4; the third coordinate is the tier.
  EXPECT_NE(t1.find("4 4 1\n4 16 1\n46 16 1\n46 4 1\n4 4 1\n\n\n"), std::string::npos) << t1;
  EXPECT_EQ(t0.find(" 1\n4 4 1"), std::string::npos);
  std::string tail = "EOF\n\npause -1 'Press any key'\n\r\n";
  EXPECT_EQ(t1.substr(t1.size() - tail.size()), tail);
  EXPECT_FALSE(fptest::FileExists("n100_1.00.txt"));  // no result row before optimisation
}

TEST(Writers, CellDataHoldsClosedRectanglesAtTierHeight) {
  WriterWorld ww;
  ScratchDir dir;
  fptest::MakeDir(dir / "n100-fp");
  InDir in(dir.path());
  testing::internal::CaptureStdout();
  OutputCellsData(ww.infile, 1, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 60);
  testing::internal::GetCapturedStdout();
  // These are the real edges, without the inset of the plots. Five points close each rectangle,
  // and the height is 500 per tier, so block 3 lies at 500.
  std::string expect =
      "\n\n     10       20       0\n     10       60       0\n     40       60       0\n     40       20       0\n"
      "     10       20       0\n"
      "\n\n      0       60       0\n      0       70       0\n     20       70       0\n     20       60       0\n"
      "      0       60       0\n"
      "\n\n      0        0     500\n      0       20     500\n     50       20     500\n     50        0     500\n"
      "      0        0     500\n";
  EXPECT_EQ(ReadFile(dir / "n100-fp/cell.dat"), expect);
}

TEST(Writers, MultiTierResultRowIsAppended) {
  WriterWorld ww;
  ScratchDir dir;
  fptest::MakeDir(dir / "n100-fp");
  InDir in(dir.path());
  inter_layer_vias = 7;
  // sa_flag picks the parameter list printed in the row: the first call, with the flag set, gives
  // the longer one checked in lines[3], and the second, with it clear, the shorter one in
  // lines[6].
  sa_flag = 1;
  testing::internal::CaptureStdout();
  OutputCellsForMultiTiers(ww.infile, 1, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 60);
  sa_flag = 0;
  OutputCellsForMultiTiers(ww.infile, 1, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 60);
  testing::internal::GetCapturedStdout();
  std::string table = ReadFile("n100_1.00.txt");
  std::vector<std::string> lines = Lines(table);
  ASSERT_EQ(lines.size(), 7u) << table;
  EXPECT_EQ(lines[0], "");
  EXPECT_EQ(lines[1], "Circuit:n100");
  EXPECT_EQ(lines[2].substr(0, 40), " BlockNo.; NetNo.; Pins; Width vs. Heigh");
  // The row: counts, size, area, tiers, usage, adjust, wire, vias, weights, schedule.
  // Wire: the pins at (25, 40) and (10, 65) are 15 + 25 apart.
  const std::string row_head =
      "3; 1; 0;    50.00x   70.00;   3500.0; (3500.00); 2X1200.0000; 0.3429; 5.000000x3.571429;   40.00; "
            "(   40.00); 7;(    100,    100,(5,60)300)";
  // 2X1200 is the block area 2400 split over two tiers; 5.000000x3.571429 is the chip's 250
  // divided by the width 50 and by the height 70. The 7 is inter_layer_vias.
  EXPECT_EQ(lines[3].substr(0, row_head.size()), row_head);
  EXPECT_NE(lines[3].find("(50000,100,90,0.85,0.20,5,5,1.00,1,1.00);"), std::string::npos) << lines[3];
  EXPECT_NE(lines[6].find("(5,60,0.20,5,5,1.00,1,1.00);"), std::string::npos) << lines[6];
  std::string end = "; 3; 10000; 10000; 10000; ";
  EXPECT_EQ(lines[6].substr(lines[6].size() - end.size()), end);
}

TEST(Writers, SingleTierPictureDataAndFiles) {
  WriterWorld ww;
  // The fixture is built for two tiers, so the tier count and block 3's tier are changed together
  // before the single-tier writer runs.
  tier_no = 1;
  ww.w.q->tier[3] = 0;
  seqtest::SetPair(ww.w.q, {1, 2, 3}, {1, 2, 3}, {0, 0, 0, 0});
  ScratchDir dir;
  fptest::MakeDir(dir / "n100-fp");
  InDir in(dir.path());
  testing::internal::CaptureStdout();
  Output(ww.infile, 0, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 0);
  Output(ww.infile, 0, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 0);
  Output(ww.infile, 1, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 60);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(fptest::FileExists("n100-fp/n100_wznet_0.v"));
  EXPECT_TRUE(fptest::FileExists("n100-fp/n100_wznet_1.v"));
  EXPECT_TRUE(fptest::FileExists("n100-fp/n100_area_s.v"));
  EXPECT_TRUE(fptest::FileExists("n100-fp/n100_area_l.v"));
  EXPECT_EQ(ReadFile("celpos"), "");
  std::string pic = ReadFile("n100-fp/n100_wznet.v");
  std::vector<std::string> lines = Lines(pic);
  ASSERT_GE(lines.size(), 6u) << pic;
  EXPECT_EQ(lines[0], "0  0       250      250 \r");
  // Block 1, from (10, 20) to (40, 60), drawn 3 inside its edges.
  EXPECT_EQ(lines[1], "      13       23        37       57 0\r");
  // Three block lines follow the chip's line, then this row of -1 separates them from the nets.
  EXPECT_EQ(lines[4], " -1 -1 -1 -1 -1\r");
  // Net 1: from the pin of block 1 (centre (25, 40)) to the pin of block 2 (centre (10, 65)).
  EXPECT_EQ(lines[5], "      25       40        10       65 1\r");
  std::string table = ReadFile("n100_1.00.txt");
  EXPECT_NE(table.find("CellGap; Grp.div; (all_fix,mov_fix,(wgt_movarea_b,itr_lmt),qp_itrmax) time\n"),
            std::string::npos);
  EXPECT_NE(table.find("Start:50000; End:100; Iteration:3000; Ratio:0.85 \n"), std::string::npos) << table;
  EXPECT_TRUE(fptest::FileExists("n100.fixed"));
}

TEST(WritersDeathTest, MissingFpDirectoryEndsTheRun) {
  WriterWorld ww;
  ScratchDir dir;
  InDir in(dir.path());
  // Each EXPECT_EXIT runs its call in a child process, so the exit leaves this test running and
  // the same fixture serves the second writer.
  EXPECT_EXIT(OutputCellsData(ww.infile, 1, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 0),
              testing::ExitedWithCode(1), "");
  tier_no = 1;
  EXPECT_EXIT(Output(ww.infile, 0, blka, neta, pada, nullptr, ww.w.q, ww.w.L, &ww.normp, &ww.prm, 0),
              testing::ExitedWithCode(1), "");
}

}  // namespace
