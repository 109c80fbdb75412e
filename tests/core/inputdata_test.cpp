// Older integer netlist reader and the MetaPost picture export.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/circuit.h"
#include "core/fileio.h"
#include "core/globals.h"
#include "core/inputdata.h"
#include "core/run.h"

namespace {

// A design read from the older format in a scratch directory.
struct OldDesign {
  fptest::ScratchDir dir;
  BLOCKCLASS* dc = nullptr;
  BLOCK* d = nullptr;
  NORMPARA* norm = nullptr;
  std::vector<BLOCK*> blocks = std::vector<BLOCK*>(3301, nullptr);
  std::vector<PIN*> pads = std::vector<PIN*>(3501, nullptr);
  FPPARAMETERS param{};
  std::string out;

  OldDesign() {
    ResetRunState();
    InitParameters(&param);
    dc = NewBlkc();
    d = NewBlk();
    d->p_blkc = dc;
    norm = static_cast<NORMPARA*>(calloc(1, sizeof(NORMPARA)));
  }
  ~OldDesign() {
    free_memory(d, dc, nullptr, norm);
    ResetRunState();
  }
  OldDesign(const OldDesign&) = delete;
  OldDesign& operator=(const OldDesign&) = delete;

  void Read(const std::string& text) {
    const std::string path = dir / "old.net";
    fptest::WriteFile(path, text);
    std::vector<char> name(path.begin(), path.end());
    name.push_back('\0');
    testing::internal::CaptureStdout();
    EXPECT_EQ(InputData(name.data(), dc, d, norm, blocks.data(), pads.data(), &param), 0);
    out = testing::internal::GetCapturedStdout();
  }
};

std::string Num(double v) {
  std::ostringstream s;
  s << v;
  return s.str();
}

// The records of a design, one line per block, pad and net, for golden comparison.
std::string Records(const OldDesign& g) {
  std::ostringstream s;
  const BLOCK* d = g.d;
  s << "design type " << d->type << " " << Num(d->w) << "x" << Num(d->h) << " blocks " << d->blk_no << " pads "
    << d->pin_no << " nets " << d->net_no << " ntmax0 " << ntmax0 << " ntmax " << ntmax << "\n";
  for (int id = 1; id <= d->blk_no; ++id) {
    const BLOCK* b = g.blocks[static_cast<size_t>(id)];
    s << "block " << b->id << " class " << b->p_blkc->id << " " << Num(b->p_blkc->w) << "x" << Num(b->p_blkc->h)
      << " area " << Num(b->area) << " fixed " << b->fixed << " dir " << b->dir << " range0 " << Num(b->x0_min)
      << "," << Num(b->y0_min) << ".." << Num(b->x0_max) << "," << Num(b->y0_max) << " range " << Num(b->x_min)
      << "," << Num(b->y_min) << ".." << Num(b->x_max) << "," << Num(b->y_max) << " d " << b->d << " nets";
    for (const NETLIST* nl = b->p_enet_list; nl != nullptr; nl = nl->p_nxt) s << " " << nl->p_net->id;
    s << "\n";
  }
  for (int k = 1; k <= d->pin_no; ++k) {
    const PIN* p = g.pads[static_cast<size_t>(k)];
    s << "pad " << p->id << " class " << p->p_pinc->id << " at " << Num(p->p_pinc->x) << "," << Num(p->p_pinc->y)
      << " d " << p->d << " nets";
    for (const NETLIST* nl = p->p_net_list; nl != nullptr; nl = nl->p_nxt) s << " " << nl->p_net->id;
    s << "\n";
  }
  for (const NET* n = d->p_inet; n != nullptr; n = n->p_nxt) {
    s << "net " << n->id << " weight " << Num(n->w) << " pins";
    for (const PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt)
      s << " " << (pl->p_pin->id == 0 ? pl->p_pin->p_blk->id : pl->p_pin->id);
    s << "\n";
  }
  return s.str();
}

const char* kFixture =
    "* an older netlist\n"
    "100 80\n"
    "5 10 20\n"
    "  * comment where a cell may start\n"
    "7 4 6 -1 30 40\n"
    "9\t8 8 2 10 10 50 60\r\n"
    "0 0 0\n"
    "11 0 40\n"
    "12 100 80\n"
    "13 99999999 8\n"
    "0 0 0\n"
    "1 5 5 7 0\n"
    "2 7 11\n  12 0\n"
    "3 5 99 13 0\n"
    "0\n"
    "9 9 0\n"
    "0\n";

// A cell of 10 x 20 becomes a 16 x 26 class (margin 3 on every side); a cell with a negative
// orientation and a position only is fixed at that point; a range cell gets its far corner
// plus the margins. Pads are fractions of the chip (1 at or beyond the far-edge threshold).
// A node repeated at once gets one pin; an undefined node is reported and dropped; group nets
// take wgt_group, repeat nodes and are not counted in net_no. The reader adds a net's weight
// to the degree of its blocks and pads, and the net-end lists add it once more.
TEST(OlderNetlist, ReadsTheRecordsOfASmallFixture) {
  OldDesign g;
  g.param.wgt_group = 7.0;
  g.Read(kFixture);
  EXPECT_EQ(g.out, "*** reading cell data ***********\n undefined node   99\n");
  const char* golden =
      "design type 1 100x80 blocks 3 pads 3 nets 3 ntmax0 3 ntmax 4\n"
      "block 1 class 5 16x26 area 416 fixed 0 dir 0 range0 0,0..100,80 range 0,0..0,0 d 8 nets 3 1\n"
      "block 2 class 7 10x12 area 120 fixed 3 dir -1 range0 30,40..30,40 range 30,40..30,40 d 6 nets 2 1\n"
      "block 3 class 9 14x14 area 196 fixed 2 dir 2 range0 10,10..56,66 range 10,10..56,66 d 14 nets 4 4\n"
      "pad 4 class 11 at 0,0.5 d 3 nets 2\n"
      "pad 5 class 12 at 1,1 d 3 nets 2\n"
      "pad 6 class 13 at 1,0.1 d 4 nets 3\n"
      "net 4 weight 7 pins 3 3\n"
      "net 3 weight 3 pins 6 1\n"
      "net 2 weight 2 pins 5 4 2\n"
      "net 1 weight 1 pins 2 1\n";
  EXPECT_EQ(Records(g), golden);
  EXPECT_EQ(g.norm->n_f, 1.0);
  EXPECT_EQ(g.norm->extid, 9999999 * 0.999999);
  EXPECT_EQ(size_expand, 3.0);
  // ednode: 1 1 2 | 2 4 5 | 1 6 | 3 3.
  const int want[] = {0, 1, 1, 2, 2, 4, 5, 1, 6, 3, 3};
  for (int i = 1; i <= 10; ++i) EXPECT_EQ(ednode[i], want[i]) << "entry " << i;
}

TEST(OlderNetlist, DuplicateNodeStandsForTheNewRecord) {
  OldDesign g;
  g.Read("50 50\n4 2 2\n4 3 3\n0\n0\n1 4 0\n0\n0\n");
  EXPECT_EQ(g.out, "*** reading cell data ***********\nduplicate node    4\n");
  EXPECT_EQ(g.d->blk_no, 2);
  ASSERT_NE(g.d->p_inet, nullptr);
  EXPECT_EQ(g.d->p_inet->p_pin_list->p_pin->p_blk->id, 2);
}

// The file may end wherever a record may start; the sections after it are empty.
TEST(OlderNetlist, EndOfFileBetweenRecords) {
  OldDesign g;
  g.Read("20 30\n3 1 1");
  EXPECT_EQ(g.d->blk_no, 1);
  EXPECT_EQ(g.d->pin_no, 0);
  EXPECT_EQ(g.d->net_no, 0);
  EXPECT_EQ(g.blocks[1]->fixed, 0);
}

TEST(OlderNetlist, DupNetComparesTwoRunsOfNodes) {
  ResetRunState();
  const int nodes[] = {0, 4, 7, 4, 7, 9};
  std::memcpy(ednode, nodes, sizeof nodes);
  const struct {
    int ed0, ed1, ed2, want;
  } kRows[] = {{0, 2, 4, 1}, {0, 2, 5, 0}, {1, 3, 5, 0}, {0, 0, 0, 0}, {2, 3, 4, 0},
               {0, 2, 4 + FP_OLD_MAX_PINS, 0}, {-1, 1, 3, 0}, {3, 2, 1, 0}};
  for (const auto& r : kRows)
    EXPECT_EQ(DupNet(r.ed0, r.ed1, r.ed2), r.want) << r.ed0 << " " << r.ed1 << " " << r.ed2;
  ResetRunState();
}

// Malformed or truncated input and capacities exceeded: one line naming the file, the line
// and what was expected; status 1.
TEST(OlderNetlist, MalformedInputIsRejectedWithFileAndLine) {
  std::string many = "1000 1000\n";
  for (int i = 1; i <= 3301; ++i) many += std::to_string(i) + " 1 1\n";
  const struct {
    const char* what;
    std::string text;
    const char* message;
  } kCases[] = {
      {"chip line cut short", "100", "line 1: unexpected end of file, expected the chip height"},
      {"chip of width 0", "0 10\n", "line 1: the chip width and height must be positive"},
      {"letter in a cell", "10 10\n5 10 x\n", "line 2: expected the cell height \\(an integer\\)"},
      {"cell cut short", "10 10\n5 10 20 -1 30", "line 2: unexpected end of file, expected the cell y"},
      {"node number 5001", "10 10\n1 1 1\n5001 2 2\n", "line 3: node number 5001 above the largest allowed, 5000"},
      {"orientation 9", "10 10\n1 1 1 9 0 0\n", "line 2: cell orientation outside -7..7"},
      {"3301 cells", many, "line 3302: more than 3300 cells"},
      {"negative node in a net", "10 10\n1 1 1\n0\n0\n1 1 -3 0\n", "line 5: negative node number in a net"},
      {"net without its 0", "10 10\n1 1 1\n0\n0\n1 1 1", "line 5: unexpected end of file, expected a node number or the 0"},
      {"pad without y", "10 10\n0\n3 4\n", "line 3: unexpected end of file, expected the pad y"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    OldDesign g;
    const std::string path = g.dir / "bad.net";
    fptest::WriteFile(path, c.text);
    EXPECT_EXIT(
        {
          fflush(stdout);
          dup2(2, 1);
          std::vector<char> name(path.begin(), path.end());
          name.push_back('\0');
          InputData(name.data(), g.dc, g.d, g.norm, g.blocks.data(), g.pads.data(), &g.param);
        },
        testing::ExitedWithCode(1), std::string("bad.net: ") + c.message);
  }
}

TEST(OlderNetlist, MissingFileEndsTheRun) {
  OldDesign g;
  EXPECT_EXIT(
      {
        fflush(stdout);
        dup2(2, 1);
        char name[] = "/nonexistent/old.net";
        InputData(name, g.dc, g.d, g.norm, g.blocks.data(), g.pads.data(), &g.param);
      },
      testing::ExitedWithCode(1), "cann't open /nonexistent/old.net");
}

// Two blocks, the second fixed: the file's bytes.
struct PictureDesign {
  BLOCK* d = NewBlk();
  BLOCK* a = NewBlk();
  BLOCK* b = NewBlk();
  PictureDesign() {
    a->x = 1.5;
    a->y = 2;
    a->w = 10;
    a->h = 4.3;
    b->x = 20;
    b->y = 0;
    b->w = 3.04;
    b->h = 12.5;
    b->fixed = 3;
    d->p_blk = a;
    a->p_nxt = b;
  }
  ~PictureDesign() {
    free(a);
    free(b);
    free(d);
  }
};

const char* kPicture =
    "verbatimtex\n"
    "%%&latex\n"
    "\\documentclass{article}\n"
    "\\begin{document}\n"
    "etex\n"
    "input boxes;\n"
    "u:=0.05cm;\n"
    "dist=1;\n"
    "beginfig(1);\n"
    "pair oo, p[], q[], r[], s[];\n"
    "pair m[], n[];\n"
    "oo=origin;\n"
    "p[0]=oo+(  1.5u,  2.0u);\n"
    "q[0]=oo+(  1.5u,  6.3u);\n"
    "r[0]=oo+( 11.5u,  6.3u);\n"
    "s[0]=oo+( 11.5u,  2.0u);\n"
    "fill p[0]--q[0]--r[0]--s[0]--cycle withcolor .6 white;\n"
    "draw p[0]--q[0]--r[0]--s[0]--cycle;\n"
    "p[1]=oo+( 20.0u,  0.0u);\n"
    "q[1]=oo+( 20.0u, 12.5u);\n"
    "r[1]=oo+( 23.0u, 12.5u);\n"
    "s[1]=oo+( 23.0u,  0.0u);\n"
    "fill p[1]--q[1]--r[1]--s[1]--cycle withcolor .6 red;\n"
    "draw p[1]--q[1]--r[1]--s[1]--cycle;\n"
    "endfig;\n"
    "verbatimtex\n"
    "\\end{document}\n"
    "etex\n"
    "end\n";

TEST(PictureExport, MetaPostFileBytes) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  PictureDesign p;
  EXPECT_EQ(OutputMPFile(p.d), 0);
  EXPECT_EQ(fptest::ReadFile("default.mp"), kPicture);
}

// The script "./fig.bat" of the working directory runs after the picture is written: with
// "#!" as a program, without it through /bin/sh; its exit status comes back as a wait status.
// No script: the status of a command that was not found. No picture: the script is not run.
TEST(PictureExport, RunsTheScriptOfTheWorkingDirectory) {
  PictureDesign p;
  const struct {
    const char* what;
    const char* script;  // null: no script
    int code;
    const char* ran;  // what the script wrote
  } kCases[] = {
      {"program", "#!/bin/sh\necho \"$0 $#\" > ran.txt\nexit 3\n", 3, "./fig.bat 0\n"},
      {"plain command file", "echo \"$0 $#\" > ran.txt\nexit 4\n", 4, "./fig.bat 0\n"},
      {"no script", nullptr, 127, nullptr},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    fptest::ScratchDir dir;
    fptest::InDir in(dir.path());
    if (c.script != nullptr) {
      fptest::WriteFile("fig.bat", c.script);
      ASSERT_EQ(chmod("fig.bat", 0755), 0);
    }
    const int status = OutputPDF(p.d);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), c.code);
    EXPECT_EQ(fptest::ReadFile("default.mp"), kPicture);
    if (c.ran != nullptr) EXPECT_EQ(fptest::ReadFile("ran.txt"), c.ran);
    else EXPECT_FALSE(fptest::FileExists("ran.txt"));
  }
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  fptest::WriteFile("fig.bat", "#!/bin/sh\ntouch ran.txt\n");
  ASSERT_EQ(chmod("fig.bat", 0755), 0);
  ASSERT_EQ(mkdir("default.mp", 0755), 0);  // the picture cannot be written
  testing::internal::CaptureStdout();
  EXPECT_EQ(OutputPDF(p.d), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "cann't open default.mp\n");
  EXPECT_FALSE(fptest::FileExists("ran.txt"));
}

}  // namespace
