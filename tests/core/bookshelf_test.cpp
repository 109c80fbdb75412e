/*
 * Checks the bookshelf reader on a small three-block design, on damaged copies of it and on real
 * GSRC circuits. Most tests go through Load, which writes the texts to a scratch directory, reads
 * them in-process and returns the linked records together with the captured output. The real
 * circuits are copied in under the base name "n100" and read the same way. Input that must end the
 * run goes to the floorplanner program in a process of its own, so its exit status can be compared
 * while the test carries on.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>

#include "common/fp_test_util.h"
#include "core/bookshelf.h"
#include "core/circuit.h"

namespace {

using fptest::InDir;
using fptest::ScratchDir;
using fptest::WriteFile;

// The tests cut and patch this text by searching for exact pieces such as "C hard", "P2 terminal",
// "Blocks : 3" and "(30, 20)", so a change of wording or spacing here has to be carried into those
// searches. The sides all differ between A (30 x 20) and B (40 x 10), which shows up a swap of
// width and height.
const char* kBlocks =
    "UCSC blocks 1.0\n"
    "# Created : today\n"
    "\n"
    "NumSoftRectangularBlocks : 0\n"
    "NumHardRectilinearBlocks : 3\n"
    "NumTerminals : 2\n"
    "\n"
    "A hardrectilinear 4 (0, 0) (0, 20) (30, 20) (30, 0)\n"
    "# a comment between block lines\n"
    "B hardrectilinear 4 (0, 0) (0, 10) (40, 10) (40, 0)\n"
    "C hardrectilinear 4 (0, 0) (0, 5) (5, 5) (5, 0)\n"
    "\n"
    "P1 terminal\n"
    "P2 terminal\n";

// The largest terminal coordinates, 100 in x and 80 in y, become the chip size the tests expect.
// They differ on purpose of the checks: a mix-up of x and y would change the results.
const char* kPl =
    "UCLA pl 1.0\n"
    "\n"
    "A\t0\t0\n"
    "B\t0\t0\n"
    "C\t0\t0\n"
    "\n"
    "P1\t50\t0\n"
    "P2\t100\t80\n"
    "\n";

// Five pins on two nets. Only the pin of B carries an offset, and the last line is a pin line, so
// cutting the text at "P2 B" leaves the second net one pin short of its degree.
const char* kNets =
    "UCLA nets 1.0\n"
    "\n"
    "NumNets : 2\n"
    "NumPins : 5\n"
    "NetDegree : 3\n"
    "P1 B\n"
    "A B\n"
    "B B\t: %-25.0 %50.0\n"
    "NetDegree : 2\n"
    "C B\n"
    "P2 B\n";

// What one read leaves behind; the records live in memory and stay usable after the scratch
// directory is gone.
struct Loaded {
  BLOCKCLASS* lib = nullptr;
  BLOCK* design = nullptr;
  NORMPARA* normp = nullptr;
  std::string out;
};

// Loads the bookshelf files written into a scratch directory under the name "n100".
Loaded Load(const std::string& blocks, const std::string& pl, const std::string& nets) {
  ScratchDir dir;
  // An empty text means the file is not created at all, which is how the tests ask for a missing
  // file.
  if (!blocks.empty()) WriteFile(dir / "n100.blocks", blocks);
  if (!pl.empty()) WriteFile(dir / "n100.pl", pl);
  if (!nets.empty()) WriteFile(dir / "n100.nets", nets);
  // Declared after dir, so it is destroyed first: the old working directory is restored before the
  // scratch directory is removed.
  InDir in(dir.path());
  Loaded l;
  l.lib = NewBlkc();
  l.design = NewBlk();
  l.normp = static_cast<NORMPARA*>(calloc(1, sizeof(NORMPARA)));
  char name[] = "n100";
  testing::internal::CaptureStdout();
  InputGSRCFiles(name, l.lib, l.design, l.normp, nullptr);
  l.out = testing::internal::GetCapturedStdout();
  return l;
}

// Looks a block up by name in the design's list. The name is copied into a 64-byte buffer without
// a length check, so it has to stay below 64 characters.
BLOCK* Block(BLOCK* design, const char* name) {
  char buf[64];
  strcpy(buf, name);
  return find_blk(design->p_blk, buf);
}

// With three blocks, A is read first and gets id 3, B gets 2 and C gets 1. Each goes in at the
// head, so the list runs C, B, A in rising id order.
TEST(Bookshelf, BlocksAreNumberedDownwardAndPushedAtTheHead) {
  Loaded l = Load(kBlocks, kPl, kNets);
  EXPECT_EQ(l.design->blk_no, 3);
  EXPECT_EQ(l.design->pin_no, 2);
  EXPECT_EQ(l.design->net_no, 2);
  EXPECT_STREQ(l.design->p_blk->name, "C");
  EXPECT_EQ(Block(l.design, "C")->id, 1);
  EXPECT_EQ(Block(l.design, "B")->id, 2);
  EXPECT_EQ(Block(l.design, "A")->id, 3);
  BLOCK* a = Block(l.design, "A");
  EXPECT_DOUBLE_EQ(a->p_blkc->w, 30);
  EXPECT_DOUBLE_EQ(a->p_blkc->h, 20);
  EXPECT_DOUBLE_EQ(a->area, 600);
  EXPECT_EQ(a->type, 2);
  EXPECT_EQ(a->p_parent, l.design);
  EXPECT_EQ(l.design->type, 1);
  EXPECT_EQ(l.design->p_blkc, l.lib);
  // The record was zeroed before the read, so these values can only come from the reader.
  EXPECT_DOUBLE_EQ(l.normp->n_f, 1.0);
  EXPECT_DOUBLE_EQ(l.normp->n_frr, 1.0);
  EXPECT_DOUBLE_EQ(l.normp->extid, 9999999 * 0.999999);
}

// P1 lies at (50, 0) on the 100 x 80 chip, which gives 50/100 = 0.5 and 0/80 = 0.
TEST(Bookshelf, PadsBecomeFractionsOfTheChip) {
  Loaded l = Load(kBlocks, kPl, kNets);
  EXPECT_DOUBLE_EQ(l.design->w, 100);
  EXPECT_DOUBLE_EQ(l.design->h, 80);
  EXPECT_DOUBLE_EQ(l.lib->w, 100);
  char p1[] = "P1";
  PIN* pad = find_term(l.design->p_pin, p1, 3);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->id, 2);  // the first terminal read gets the terminal count
  EXPECT_DOUBLE_EQ(pad->p_pinc->x, 0.5);
  EXPECT_DOUBLE_EQ(pad->p_pinc->y, 0.0);
  // The chip size is also expected in each block's own upper bounds.
  for (BLOCK* b = l.design->p_blk; b != nullptr; b = b->p_nxt) {
    EXPECT_DOUBLE_EQ(b->x0_max, 100);
    EXPECT_DOUBLE_EQ(b->y0_max, 80);
  }
}

TEST(Bookshelf, NetsLinkPinsPadsAndOffsets) {
  Loaded l = Load(kBlocks, kPl, kNets);
  NET* first = l.design->p_inet;  // the last net read is at the head, with id 1
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(first->id, 1);
  EXPECT_EQ(first->d, 2);
  NET* second = first->p_nxt;
  EXPECT_EQ(second->id, 2);
  EXPECT_EQ(second->d, 3);
  EXPECT_DOUBLE_EQ(second->w, 1.0);
  int pads = 0, blocks = 0;
  PIN* b_pin = nullptr;
  for (PINLIST* pl = second->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
    // Block pins keep id 0 while pads have a number, so the id alone tells the two apart in a net.
    if (pl->p_pin->id != 0) {
      pads++;
    } else {
      blocks++;
      if (strcmp(pl->p_pin->p_blk->name, "B") == 0) b_pin = pl->p_pin;
    }
  }
  EXPECT_EQ(pads, 1);
  EXPECT_EQ(blocks, 2);
  ASSERT_NE(b_pin, nullptr);
  ASSERT_NE(b_pin->p_pinc, nullptr);
  // -25% and +50% of the half size from the centre of a 40 x 10 block.
  EXPECT_DOUBLE_EQ(b_pin->p_pinc->x, 10);
  // Both offsets come to 10 because the percentages act on the full sides: 20 - 0.25 * 40 in x and
  // 5 + 0.5 * 10 in y.
  EXPECT_DOUBLE_EQ(b_pin->p_pinc->y, 10);
  EXPECT_EQ(b_pin->p_net, second);
  // A pin line without ':' has no class yet.
  for (PINLIST* pl = first->p_pin_list; pl != nullptr; pl = pl->p_nxt)
    if (pl->p_pin->id == 0) {
      // Code that follows p_pinc straight after reading must therefore allow for null.
      EXPECT_EQ(pl->p_pin->p_pinc, nullptr);
    }
  // Net-end lists: block A is on net 2 only, pad P1 on net 2.
  BLOCK* a = Block(l.design, "A");
  ASSERT_NE(a->p_enet_list, nullptr);
  EXPECT_EQ(a->p_enet_list->p_net, second);
  EXPECT_EQ(a->p_enet_list->p_nxt, nullptr);
  EXPECT_EQ(a->d, 2);  // one pin plus the integer weight of its net
}

TEST(Bookshelf, AcceptsCrlfTabsAndMissingFinalLineEnd) {
  // Puts a carriage return before each line feed, then strips the line ends at the tail, so the
  // last pin line stops right at the end of the file.
  auto crlf = [](std::string s) {
    std::string r;
    for (char c : s) {
      if (c == '\n') r += '\r';
      r += c;
    }
    while (!r.empty() && (r.back() == '\n' || r.back() == '\r')) r.pop_back();
    return r;
  };
  Loaded l = Load(crlf(kBlocks), crlf(kPl), crlf(kNets));
  EXPECT_EQ(l.design->blk_no, 3);
  EXPECT_DOUBLE_EQ(l.design->w, 100);
  int nets = 0, pins = 0;
  for (NET* n = l.design->p_inet; n != nullptr; n = n->p_nxt, nets++)
    for (PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt) pins++;
  EXPECT_EQ(nets, 2);
  // Dropping the unterminated last line would lose pad P2 and give 4.
  EXPECT_EQ(pins, 5);
}

// Neither missing file ends the run: the reader prints a line and keeps the blocks. Without the
// .pl file the net list stays empty too, although the .nets file is there.
TEST(Bookshelf, MissingPlOrNetsLeavesTheDesignWithoutNets) {
  Loaded no_nets = Load(kBlocks, kPl, "");
  EXPECT_EQ(no_nets.design->net_no, 0);
  EXPECT_EQ(no_nets.design->p_inet, nullptr);
  EXPECT_NE(no_nets.out.find("Cannot open .nets file n100.nets"), std::string::npos);

  Loaded no_pl = Load(kBlocks, "", kNets);
  EXPECT_EQ(no_pl.design->p_inet, nullptr);
  EXPECT_EQ(no_pl.design->blk_no, 3);
  EXPECT_NE(no_pl.out.find("Cannot open .pl file n100.pl for read!"), std::string::npos);
}

TEST(Bookshelf, UnknownNamesAreReportedAndSkipped) {
  std::string nets = kNets;
  nets.replace(nets.find("C B\n"), 4, "Q B\n");
  Loaded l = Load(kBlocks, kPl, nets);
  EXPECT_NE(l.out.find("warning: illegal terminal name or block name"), std::string::npos);
  EXPECT_NE(l.out.find("Q"), std::string::npos);
  int pins = 0;
  for (PINLIST* pl = l.design->p_inet->p_pin_list; pl != nullptr; pl = pl->p_nxt) pins++;
  // The net still declares degree 2, but the unknown Q is left out and only pad P2 remains. This
  // net was read last, so it is the head of the list.
  EXPECT_EQ(pins, 1);

  std::string pl = kPl;
  pl.replace(pl.find("P2\t"), 3, "PX\t");
  Loaded l2 = Load(kBlocks, pl, kNets);
  EXPECT_NE(l2.out.find("Warning: Cannot find terminal PX"), std::string::npos);
}

// One damaged input set with the exit status and a piece of the output it must produce; what
// labels the case in failure messages.
struct BadInput {
  const char* what;
  std::string blocks, pl, nets;
  int status;
  const char* message;
};

TEST(BookshelfDeathTest, BadInputEndsTheRunWithOneLine) {
  std::string blocks = kBlocks;
  // Leaves two block lines where the header announces three.
  std::string cut_blocks = blocks.substr(0, blocks.find("C hard"));
  std::string cut_terms = blocks.substr(0, blocks.find("P2 terminal"));
  std::string no_header = "UCSC blocks 1.0\n\nNumSoftRectangularBlocks : 0\n";
  std::string big = blocks;
  // One above the limit. Only the announced count changes, so the limit has to be reported before
  // the reader runs out of block lines.
  big.replace(big.find("Blocks : 3"), 10, "Blocks : 3301");
  std::string many_pads = blocks;
  // With the three blocks this makes 3502, one above 3501; the pads alone would stay below it.
  many_pads.replace(many_pads.find("Terminals : 2"), 13, "Terminals : 3499");
  std::string long_name = blocks;
  long_name.replace(long_name.find("A hard"), 1, std::string(200, 'A'));
  std::string bad_line = blocks;
  // Drops the comma inside one corner of block A.
  bad_line.replace(bad_line.find("(30, 20)"), 8, "(30 20)");
  std::string nets = kNets;
  std::string cut_nets = nets.substr(0, nets.find("P2 B"));
  std::string pl = kPl;
  std::string cut_pl = pl.substr(0, pl.find("P2"));
  const BadInput cases[] = {
      {"missing .blocks", "", kPl, kNets, 255, "Cannot open .blocks  file n100.blocks"},
      {"blocks end early", cut_blocks, kPl, kNets, 255, "Error: Unexpected end of file."},
      {"terminals end early", cut_terms, kPl, kNets, 255, "Error: Unexpected end of file!"},
      {"header ends early", no_header, kPl, kNets, 255, "NumHardRectilinearBlocks"},
      {"too many blocks", big, kPl, kNets, 1, "limit of 3300 blocks"},
      {"too many pads", many_pads, kPl, kNets, 1, "limit of 3501"},
      {"name too long", long_name, kPl, kNets, 255, "longer than 127 characters"},
      {"malformed block line", bad_line, kPl, kNets, 255, "expected a block line"},
      {".nets ends early", kBlocks, kPl, cut_nets, 1, "n100.nets: line"},
      {".pl ends early", kBlocks, cut_pl, kNets, 1, "n100.pl: line"},
  };
  for (const BadInput& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    // Only the .blocks file can be missing here; the other two are written in each case.
    if (!c.blocks.empty()) WriteFile(dir / "n100.blocks", c.blocks);
    WriteFile(dir / "n100.pl", c.pl);
    WriteFile(dir / "n100.nets", c.nets);
    WriteFile(dir / "fl.prm", "aspect_ratio 100 opt_wire 1 t_base 500 graphnum 1 layers 1\n");
    fptest::RunResult r = fptest::RunFloorplanner(dir.path());
    EXPECT_EQ(r.status, c.status) << r.out;
    // The output holds standard output and standard error together, so the message may come on
    // either.
    EXPECT_NE(r.out.find(c.message), std::string::npos) << r.out;
  }
}

// Expected counts of one circuit; name is also the base name of its files in the test data.
struct RealCircuit {
  const char* name;
  int blocks, terminals, nets, pins;
};

TEST(Bookshelf, ReadsEveryRealGsrcCircuit) {
  const std::string data = fptest::TestData();
  const RealCircuit circuits[] = {
      {"n10", 10, 69, 118, 248},      {"n30", 30, 212, 349, 723},     {"n50", 50, 209, 485, 1050},
      {"n100", 100, 334, 885, 1873},  {"n200", 200, 564, 1585, 3599}, {"n300", 300, 569, 1893, 4358},
      {"ami33", 33, 42, 123, 520},    {"ami49", 49, 22, 408, 953},
  };
  for (const RealCircuit& c : circuits) {
    SCOPED_TRACE(c.name);
    ScratchDir dir;
    fptest::CopyCircuitAsN100(data, c.name, dir.path());
    InDir in(dir.path());
    BLOCKCLASS* lib = NewBlkc();
    BLOCK* design = NewBlk();
    NORMPARA* normp = static_cast<NORMPARA*>(calloc(1, sizeof(NORMPARA)));
    char name[] = "n100";
    testing::internal::CaptureStdout();
    InputGSRCFiles(name, lib, design, normp, nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "");  // no warnings on the real files
    EXPECT_EQ(design->blk_no, c.blocks);
    EXPECT_EQ(design->pin_no, c.terminals);
    EXPECT_EQ(design->net_no, c.nets);
    int nets = 0, pins = 0, blocks = 0, pads = 0;
    for (NET* n = design->p_inet; n != nullptr; n = n->p_nxt) {
      nets++;
      int d = 0;
      for (PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt) d++;
      // The stored degree must match the pins really linked, so a pin skipped by the reader would
      // show here as well as in the total.
      EXPECT_EQ(d, n->d);
      pins += d;
    }
    for (BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) blocks++;
    for (PIN* p = design->p_pin; p != nullptr; p = p->p_nxt) {
      pads++;
      EXPECT_GE(p->p_pinc->x, 0.0);
      EXPECT_LE(p->p_pinc->x, 1.0);
    }
    EXPECT_EQ(nets, c.nets);
    EXPECT_EQ(pins, c.pins);
    EXPECT_EQ(blocks, c.blocks);
    EXPECT_EQ(pads, c.terminals);
    EXPECT_DOUBLE_EQ(design->w, design->h);  // the real pads span a square
  }
}

TEST(Bookshelf, Ami49PinOffsetsAreRead) {
  const std::string data = fptest::TestData();
  ScratchDir dir;
  fptest::CopyCircuitAsN100(data, "ami49", dir.path());
  InDir in(dir.path());
  BLOCKCLASS* lib = NewBlkc();
  BLOCK* design = NewBlk();
  NORMPARA* normp = static_cast<NORMPARA*>(calloc(1, sizeof(NORMPARA)));
  char name[] = "n100";
  InputGSRCFiles(name, lib, design, normp, nullptr);
  int with_offset = 0;
  for (NET* n = design->p_inet; n != nullptr; n = n->p_nxt)
    for (PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      PIN* p = pl->p_pin;
      // Pads are skipped because their p_pinc holds fractions of the chip, not offsets inside a
      // block; block pins without an offset have no class to look at.
      if (p->id != 0 || p->p_pinc == nullptr) continue;
      with_offset++;
      EXPECT_GE(p->p_pinc->x, 0.0);
      EXPECT_LE(p->p_pinc->x, p->p_blk->p_blkc->w);
      EXPECT_GE(p->p_pinc->y, 0.0);
      EXPECT_LE(p->p_pinc->y, p->p_blk->p_blkc->h);
    }
  // The circuit has 953 pins in the table above, and 953 - 931 = 22 equals its number of
  // terminals.
  EXPECT_EQ(with_offset, 931);
}

}  // namespace
