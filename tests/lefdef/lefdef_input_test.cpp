// The LEF/DEF input driver: progress lines, pad cells, the core box inside the pad ring, pad
// positions, the two scalings and what they leave in the records.
#include "lefdef/lefdef_input.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "floorplan/clustering.h"
#include "lefdef/def_import.h"
#include "lefdef/fixtures.h"
#include "lefdef/lef_import.h"

namespace {

using lefdeftest::DesignRecords;

struct Imported {
  DesignRecords r;
  std::string out;
};

// The import's id counters and tables back at their start, for a test's own import.
void ResetImport() {
  ResetLefImport();
  ResetDefImport();
  ResetClustering();
}

// Imports lib.lef and design.def of dir, with the partition file parts.txt when `parts`.
void RunImport(Imported* run, const std::string& dir, const char* lef, const char* def, const char* parts) {
  ResetImport();
  setenv("FLOORPLANNER_SEED", "3", 1);
  lefdeftest::WriteFixture(dir, lef, def);
  char lefname[] = "lib.lef", defname[] = "design.def", parname[] = "parts.txt";
  if (parts != nullptr) fptest::WriteFile(dir + "/parts.txt", parts);
  testing::internal::CaptureStdout();
  EXPECT_EQ(InputDataFromLefDef(lefname, defname, parts != nullptr ? parname : nullptr, run->r.lib, run->r.design,
                                run->r.normp, &run->r.padcells, &run->r.extra_nets),
            0);
  run->out = testing::internal::GetCapturedStdout();
}

const double kNf1 = 200.0 / 280.0;  // the core box of kPadDesign is 160 x 120

TEST(LefDefInput, PadRingGivesTheCoreBoxAndEverythingIsNormalised) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported run;
  RunImport(&run, dir.path(), lefdeftest::kPadLibrary, lefdeftest::kPadDesign, lefdeftest::kPadParts);
  EXPECT_EQ(run.out,
            "LEF/DEF reading ...\nReading done.(Time consumed:0 s)\nNumber of Nets: 12\n"
            "Number of Components: 17\nNumber of Pins:5\nReading partition ......\nNumber of Fixed Pads:4\n"
            "Reading partition done.\n");
  BLOCK* d = run.r.design;
  BLOCKCLASS* dc = run.r.lib;
  EXPECT_EQ(d->p_blkc, dc);

  // Core box between the inner pad edges: x 20..180, y 20..140 in microns, scaled by 200/280.
  EXPECT_NEAR(d->x0_min, 20 * kNf1, 1e-9);
  EXPECT_NEAR(d->y0_min, 20 * kNf1, 1e-9);
  EXPECT_NEAR(d->x0_max, 200 * kNf1, 1e-9);
  EXPECT_NEAR(d->y0_max, 160 * kNf1, 1e-9);
  EXPECT_NEAR(d->w, 160 * kNf1, 1e-9);
  EXPECT_NEAR(d->h, 120 * kNf1, 1e-9);
  EXPECT_NEAR(dc->w + dc->h, 200.0, 1e-9);
  EXPECT_NEAR(run.r.normp->n_f, 1.0, 1e-12);
  EXPECT_NEAR(run.r.normp->n_fr, 1.0, 1e-12);
  EXPECT_NEAR(run.r.normp->n_frr, 1.0, 1e-12);
  EXPECT_NEAR(run.r.normp->extid, 9999999 * 0.999999, 1e-3);

  // Pad cells are on the pad list, not on the block list; clusters are: part 1, part 0, ram1.
  std::vector<std::string> cells;
  for (BLOCK* b = run.r.padcells; b != nullptr; b = b->p_nxt) cells.push_back(b->name);
  EXPECT_EQ(cells, (std::vector<std::string>{"padW", "padE", "padS", "padN"}));
  ASSERT_EQ(d->blk_no, 3);
  BLOCK* c1 = d->p_blk;
  BLOCK* c2 = c1->p_nxt;
  BLOCK* ram = c2->p_nxt;
  EXPECT_EQ(c1->blk_no, 6);
  EXPECT_EQ(c2->blk_no, 6);
  EXPECT_DOUBLE_EQ(d->area, c1->area + c2->area + ram->area);
  EXPECT_DOUBLE_EQ(ram->area, 600);
  // Classes in microns; the movable clusters' ranges are the normalised chip.
  EXPECT_DOUBLE_EQ(ram->p_blkc->w, 30);
  EXPECT_DOUBLE_EQ(ram->p_blkc->h, 20);
  EXPECT_DOUBLE_EQ(c1->p_blkc->w * c1->p_blkc->h, c1->area);
  EXPECT_DOUBLE_EQ(c1->w_min, 3);
  EXPECT_DOUBLE_EQ(c1->h_min, 4);
  EXPECT_NEAR(c1->x0_max, d->w, 1e-9);
  EXPECT_NEAR(c1->y0_max, d->h, 1e-9);
  // The fixed cluster sits at its DEF position in microns minus the scaled core corner.
  EXPECT_NEAR(ram->x_min, 60 - 20 * kNf1, 1e-9);
  EXPECT_NEAR(ram->x_max, 60 - 20 * kNf1, 1e-9);
  EXPECT_NEAR(ram->y_min, 50 - 20 * kNf1, 1e-9);
  EXPECT_NEAR(ram->x0_min, ram->x_min, 1e-12);
  EXPECT_NEAR(ram->y0_max, ram->y_max, 1e-12);
  EXPECT_EQ(ram->fixed, 3);

  // Pads: all owned by the design; a pad with a cell at the cell's centre relative to the core
  // corner, as a fraction of the die (200 x 160) that the record had when the pads were placed;
  // the one without a cell on the chip sides. Pads are listed last first: lone, inN, inS, inE, inW.
  struct Want {
    const char* name;
    double x, y;
  } want[] = {
      {"inW", 0 + 10 - 20, 70 + 5 - 20},     // padW turned (E): 20 wide, 10 high
      {"inE", 180 + 10 - 20, 70 + 5 - 20},   // padE turned (W)
      {"inS", 95 + 5 - 20, 0 + 10 - 20},     // padS (N)
      {"inN", 95 + 5 - 20, 140 + 10 - 20},   // padN (S)
      {"lone", 0, 1 * 160.0 / 3},            // first of two slots on the left side (k = 2)
  };
  std::map<std::string, PIN*> pads;
  for (PIN* p = d->p_pin; p != nullptr; p = p->p_nxt) pads[p->name] = p;
  for (const Want& w : want) {
    PIN* p = pads[w.name];
    ASSERT_NE(p, nullptr) << w.name;
    EXPECT_EQ(p->p_blk, d) << w.name;
    ASSERT_NE(p->p_pinc, nullptr);
    EXPECT_NEAR(p->p_pinc->x, w.x / 200, 1e-12) << w.name;
    EXPECT_NEAR(p->p_pinc->y, w.y / 160, 1e-12) << w.name;
    EXPECT_EQ(p->x, p->p_pinc->x);
    EXPECT_EQ(p->y, p->p_pinc->y);
  }
  // The component-level nets came back; the design holds the cluster-level ones.
  int old_nets = 0;
  for (NET* n = run.r.extra_nets; n != nullptr; n = n->p_nxt) old_nets++;
  EXPECT_EQ(old_nets, 12);
  EXPECT_EQ(d->net_no, 6);
}

TEST(LefDefInput, WithoutPadCellsTheDieIsTheChip) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported run;
  RunImport(&run, dir.path(), lefdeftest::kPadLibrary,
            "DESIGN t ;\nUNITS DISTANCE MICRONS 100 ;\nDIEAREA ( 0 0 ) ( 30000 10000 ) ;\n"
            "COMPONENTS 4 ;\n- a INV ;\n- b INV ;\n- c NAND ;\n- d NAND ;\nEND COMPONENTS\n"
            "PINS 1 ;\n- p + NET n1 ;\nEND PINS\n"
            "NETS 3 ;\n- n1 ( PIN p ) ( a A ) ;\n- n2 ( a Y ) ( b A ) ( c A ) ;\n- n3 ( c Y ) ( d A ) ;\n"
            "END NETS\nEND DESIGN\n",
            nullptr);
  EXPECT_NE(run.out.find("Partitioning ......\nNumber of Fixed Pads:0\nPartitioning done.(Time consumed:0 s)\n"),
            std::string::npos)
      << run.out;
  BLOCK* d = run.r.design;
  // n_f of the first scaling is 200 / (300 + 100); the ranges stay 0.
  EXPECT_NEAR(d->w, 150, 1e-9);
  EXPECT_NEAR(d->h, 50, 1e-9);
  EXPECT_EQ(d->x0_min, 0.0);
  EXPECT_EQ(d->y0_min, 0.0);
  EXPECT_EQ(d->x0_max, 0.0);
  EXPECT_EQ(d->y0_max, 0.0);
  EXPECT_EQ(run.r.padcells, nullptr);
  EXPECT_EQ(d->p_pin->p_blk, d);
  EXPECT_TRUE(fptest::FileExists(dir / "n100.part.10"));
  EXPECT_TRUE(fptest::FileExists(dir / "n100.hg"));
  EXPECT_TRUE(fptest::FileExists(dir / "default.blk"));
  // Ten parts at most; every cluster shaped from its area.
  int members = 0;
  for (BLOCK* c = d->p_blk; c != nullptr; c = c->p_nxt) {
    members += c->blk_no;
    EXPECT_NEAR(c->p_blkc->w * c->p_blkc->h, c->area, 1e-9);
  }
  EXPECT_EQ(members, 4);
  EXPECT_LE(d->blk_no, 10);
}

// A chip outline without a positive width and height is refused naming the DEF file: no die
// and no pad cells, a die of no height, and one pad cell alone (its core box runs
// from the cell's far corner (50, 20) back to its lower-left corner (40, 0): -10 x -20).
TEST(LefDefInput, ChipOutlineWithoutPositiveSidesEndsTheRun) {
  const char* kTwoCells = "COMPONENTS 2 ;\n- a INV ;\n- b INV ;\nEND COMPONENTS\nNETS 1 ;\n- n ( a A ) ( b A ) ;\nEND NETS\n";
  const struct {
    const char* name;
    std::string def;
    const char* parts;
    const char* message;
  } cases[] = {
      {"no die", std::string("DESIGN t ;\n") + kTwoCells + "END DESIGN\n", "2\n0\n1\n",
       "design.def: the chip outline, the die \\(DIEAREA\\), is 0 x 0 microns; it needs a positive width and height"},
      {"die of no height", std::string("DESIGN t ;\nDIEAREA ( 0 0 ) ( 100 0 ) ;\n") + kTwoCells + "END DESIGN\n",
       "2\n0\n1\n", "design.def: the chip outline, the die \\(DIEAREA\\), is 100 x 0 microns"},
      {"one pad cell",
       "DESIGN t ;\nDIEAREA ( 0 0 ) ( 100 100 ) ;\n"
       "COMPONENTS 3 ;\n- pc PADIO + FIXED ( 40 0 ) N ;\n- a INV ;\n- b INV ;\nEND COMPONENTS\n"
       "PINS 1 ;\n- p + NET n1 ;\nEND PINS\n"
       "NETS 2 ;\n- n1 ( PIN p ) ( pc PAD ) ;\n- n2 ( pc Y ) ( a A ) ( b A ) ;\nEND NETS\nEND DESIGN\n",
       "3\n0\n0\n0\n", "design.def: the chip outline, the core box inside the 1 pad cells, is -10 x -20 microns"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fptest::ScratchDir dir;
    fptest::InDir in(dir.path());
    lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, c.def.c_str());
    fptest::WriteFile(dir / "parts.txt", c.parts);
    ResetImport();
    DesignRecords r;
    char lefname[] = "lib.lef", defname[] = "design.def", parname[] = "parts.txt";
    EXPECT_EXIT_STDOUT(InputDataFromLefDef(lefname, defname, parname, r.lib, r.design, r.normp, &r.padcells,
                                           &r.extra_nets),
                       1, c.message);
  }
}

TEST(LefDefInput, FixedComponentWithoutMacroEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary,
                           "DESIGN t ;\nDIEAREA ( 0 0 ) ( 100 100 ) ;\n"
                           "COMPONENTS 2 ;\n- a INV ;\n- f GONE + FIXED ( 1 1 ) N ;\nEND COMPONENTS\n"
                           "NETS 1 ;\n- n ( a A ) ( f A ) ;\nEND NETS\nEND DESIGN\n");
  fptest::WriteFile(dir / "parts.txt", "2\n0\n0\n");
  ResetImport();
  DesignRecords r;
  char lefname[] = "lib.lef", defname[] = "design.def", parname[] = "parts.txt";
  EXPECT_EXIT_STDOUT(InputDataFromLefDef(lefname, defname, parname, r.lib, r.design, r.normp, &r.padcells,
                                         &r.extra_nets),
                     1,
                     "No lib cell:GONE or hash error!(.|\n)*Fixed block has no block class! \\(component f of "
                     "design.def: its macro GONE is not in lib.lef\\)");
}

// The SPECIALNETS count is added to the net count and sizes nothing: two billion declared special
// nets are imported and partitioned within 1 GB of address space (the hypergraph once took
// arrays for every counted net).
TEST(LefDefInput, SpecialNetsAreCountedWithoutRoomForThem) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves more address space than the limit";
#else
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  std::string def = lefdeftest::kPadDesign;
  def.replace(def.find("END DESIGN"), 10, "SPECIALNETS 2000000000 ;\nEND SPECIALNETS\nEND DESIGN");
  auto import_in_1gb = [&] {
    struct rlimit limit;
    limit.rlim_cur = limit.rlim_max = 1L << 30;
    setrlimit(RLIMIT_AS, &limit);
    Imported run;
    RunImport(&run, dir.path(), lefdeftest::kPadLibrary, def.c_str(), nullptr);
    printf("%s", run.out.c_str());
    fflush(stdout);
    exit(0);
  };
  EXPECT_EXIT_STDOUT(import_in_1gb(), 0, "Number of Nets: 2000000012\n(.|\n)*Partitioning done");
#endif
}

TEST(LefDefInput, NormalizeScalesAWholeDesign) {
  DesignRecords r;
  EXPECT_EQ(Normalize(nullptr, r.normp), 0);
  EXPECT_EQ(Normalize(r.design, nullptr), 0);
  r.design->p_blkc = r.lib;
  r.lib->w = 300;
  r.lib->h = 100;  // n_f = 0.5
  r.design->x0_min = 10;
  r.design->y0_min = 20;
  BLOCKCLASS* k = NewBlkc();
  k->w = 8;
  k->h = 6;
  k->p_pinc = NewPinc();
  k->p_pinc->x = 2;
  k->p_pinc->y = 4;
  r.lib->p_blkc = k;
  BLOCK* fixed = NewBlk();
  fixed->fixed = 3;
  fixed->x_min = fixed->x_max = 100;
  fixed->y_min = fixed->y_max = 60;
  fixed->area = 48;
  BLOCK* mov = NewBlk();
  mov->area = 16;
  mov->w_min = 4;
  mov->h_min = 2;
  mov->w = 7;
  fixed->p_nxt = mov;
  r.design->p_blk = fixed;
  PIN* pad = NewPin();
  pad->p_pinc = NewPinc();
  pad->p_pinc->x = 0.25;
  pad->p_pinc->y = 0.75;
  r.design->p_pin = pad;
  EXPECT_EQ(Normalize(r.design, r.normp), 1);
  EXPECT_DOUBLE_EQ(r.normp->n_f, 0.5);
  EXPECT_DOUBLE_EQ(r.normp->n_fr, 2);
  EXPECT_DOUBLE_EQ(r.normp->n_frr, 4);
  EXPECT_DOUBLE_EQ(r.normp->extid, 0.5 * 9999999 * 0.999999);
  EXPECT_DOUBLE_EQ(r.design->w, 150);
  EXPECT_DOUBLE_EQ(r.design->h, 50);
  EXPECT_DOUBLE_EQ(r.lib->w, 150);
  EXPECT_DOUBLE_EQ(r.design->x0_min, 5);
  EXPECT_DOUBLE_EQ(r.design->y0_min, 10);
  EXPECT_DOUBLE_EQ(k->w, 4);
  EXPECT_DOUBLE_EQ(k->h, 3);
  EXPECT_DOUBLE_EQ(k->p_pinc->x, 1);
  EXPECT_DOUBLE_EQ(k->p_pinc->y, 2);
  EXPECT_DOUBLE_EQ(fixed->area, 12);
  EXPECT_DOUBLE_EQ(fixed->x_min, 50 - 5);
  EXPECT_DOUBLE_EQ(fixed->y_max, 30 - 10);
  EXPECT_DOUBLE_EQ(fixed->x0_min, 45);
  EXPECT_DOUBLE_EQ(fixed->y0_max, 20);
  EXPECT_DOUBLE_EQ(mov->area, 4);
  EXPECT_DOUBLE_EQ(mov->w_min, 2);
  EXPECT_DOUBLE_EQ(mov->h_min, 1);
  EXPECT_DOUBLE_EQ(mov->w, 7) << "block sizes are not touched";
  EXPECT_DOUBLE_EQ(mov->x0_max, 150);
  EXPECT_DOUBLE_EQ(mov->y0_max, 50);
  EXPECT_DOUBLE_EQ(pad->x, 0.25);
  EXPECT_DOUBLE_EQ(pad->y, 0.75);
}

}  // namespace
