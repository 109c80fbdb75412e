// DEF design import: scale and die, components with class and fixed placement, chip pins and
// net connections, section counts (built counts over declared ones), warnings and failures.
#include "lefdef/def_import.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "lefdef/fixtures.h"
#include "lefdef/lef_import.h"

namespace {

struct Imported {
  lefdeftest::DesignRecords r;
  std::string out, err;
  std::map<std::string, BLOCK*> comp;
  std::map<std::string, PIN*> pad;
  std::map<std::string, NET*> net;
};

// Reads lib.lef and design.def from the current directory into fresh records.
void Import(Imported* im, const std::string& dir, const char* lef, const char* def) {
  ResetLefImport();
  ResetDefImport();
  lefdeftest::WriteFixture(dir, lef, def);
  char lefname[] = "lib.lef", defname[] = "design.def";
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  InputLef(lefname, im->r.lib);
  im->r.design->p_blkc = im->r.lib;
  EXPECT_EQ(InputDef(defname, im->r.design), 0);
  im->err = testing::internal::GetCapturedStderr();
  im->out = testing::internal::GetCapturedStdout();
  for (BLOCK* b = im->r.design->p_blk; b != nullptr; b = b->p_nxt) im->comp[b->name] = b;
  for (PIN* p = im->r.design->p_pin; p != nullptr; p = p->p_nxt) im->pad[p->name] = p;
  for (NET* n = im->r.design->p_inet; n != nullptr; n = n->p_nxt) im->net[n->name] = n;
}

// Reads lib.lef and design.def as Import does, with the output left on standard output (for
// death tests of the import's refusals).
void ImportUncaptured() {
  ResetLefImport();
  ResetDefImport();
  lefdeftest::DesignRecords r;
  char lefname[] = "lib.lef", defname[] = "design.def";
  InputLef(lefname, r.lib);
  r.design->p_blkc = r.lib;
  InputDef(defname, r.design);
}

// A net's pin list as "comp.pin" and "PIN:pad", head first.
std::vector<std::string> Pins(const NET* n) {
  std::vector<std::string> v;
  for (const PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
    const PIN* p = pl->p_pin;
    v.push_back(p->id != 0 ? std::string("PIN:") + p->name : std::string(p->p_blk->name) + "." + p->name);
  }
  return v;
}

std::vector<std::string> Nets(const NETLIST* nl) {
  std::vector<std::string> v;
  for (; nl != nullptr; nl = nl->p_nxt) v.push_back(nl->p_net->name);
  return v;
}

TEST(DefImport, ScaleDieComponentsAndPlacement) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported im;
  Import(&im, dir.path(), lefdeftest::kPadLibrary, lefdeftest::kPadDesign);
  BLOCK* d = im.r.design;
  EXPECT_EQ(d->scale, 1000.0);
  EXPECT_EQ(d->w, 200.0);
  EXPECT_EQ(d->h, 160.0);
  EXPECT_EQ(d->x, 0.0);
  EXPECT_EQ(d->y, 0.0);
  EXPECT_EQ(im.r.lib->w, 200.0);
  EXPECT_EQ(im.r.lib->h, 160.0);
  EXPECT_STREQ(d->name, "n100");  // DESIGN is only echoed
  EXPECT_EQ(d->blk_no, 17);
  EXPECT_EQ(d->pin_no, 5);
  EXPECT_EQ(d->net_no, 12);
  EXPECT_EQ(im.out, "");
  EXPECT_EQ(im.err, "");

  // Components: list newest first, ids in file order, class by macro name, FIXED in microns.
  std::vector<std::string> order;
  for (BLOCK* b = d->p_blk; b != nullptr; b = b->p_nxt) order.push_back(b->name);
  EXPECT_EQ(order.front(), "u12");
  EXPECT_EQ(order.back(), "padW");
  EXPECT_EQ(im.comp["padW"]->id, 1);
  EXPECT_EQ(im.comp["u12"]->id, 17);
  const struct {
    const char* name;
    const char* macro;
    int fixed, dir;
    double x, y, area;
  } cases[] = {{"padW", "PADIO", 3, 3, 0, 70, 200},  {"padE", "PADIO", 3, 1, 180, 70, 200},
               {"padS", "PADIN", 3, 0, 95, 0, 200},  {"padN", "PADIO", 3, 2, 95, 140, 200},
               {"ram1", "RAM", 3, 0, 60, 50, 600},   {"u1", "INV", 0, 0, 0, 0, 8},
               {"u3", "NAND", 0, 0, 0, 0, 12},      {"u5", "NAND", 0, 0, 0, 0, 12}};
  for (const auto& c : cases) {
    BLOCK* b = im.comp[c.name];
    ASSERT_NE(b, nullptr) << c.name;
    ASSERT_NE(b->p_blkc, nullptr);
    EXPECT_STREQ(b->p_blkc->name, c.macro);
    EXPECT_EQ(b->fixed, c.fixed) << c.name;
    EXPECT_EQ(b->dir, c.dir) << c.name;
    EXPECT_EQ(b->x_min, c.x) << c.name;
    EXPECT_EQ(b->x_max, c.x) << c.name;
    EXPECT_EQ(b->y_min, c.y) << c.name;
    EXPECT_EQ(b->y_max, c.y) << c.name;
    EXPECT_EQ(b->area, c.area) << c.name;
    EXPECT_EQ(b->w, 0.0);
  }
}

TEST(DefImport, ConnectionsPadsAndNetLists) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported im;
  Import(&im, dir.path(), lefdeftest::kPadLibrary, lefdeftest::kPadDesign);
  // Last connection first; chip pins use the pad's own record.
  EXPECT_EQ(Pins(im.net["a4"]), (std::vector<std::string>{"u6.A", "u5.A", "u4.A", "u3.B", "u2.Y"}));
  EXPECT_EQ(Pins(im.net["inW"]), (std::vector<std::string>{"padW.PAD", "PIN:inW"}));
  EXPECT_EQ(im.net["a4"]->d, 5);
  EXPECT_EQ(im.net["a4"]->w, 1.0);
  EXPECT_EQ(im.net["inW"]->p_pin_list->p_nxt->p_pin, im.pad["inW"]);
  EXPECT_EQ(im.net["a1"]->id, 6);
  // Pads: ids in file order, the net that names them, one entry per connection.
  EXPECT_EQ(im.pad["inW"]->id, 1);
  EXPECT_EQ(im.pad["lone"]->id, 5);
  EXPECT_EQ(im.pad["lone"]->p_net, im.net["lone"]);
  EXPECT_EQ(im.pad["lone"]->d, 1);
  EXPECT_EQ(im.pad["lone"]->p_blk, nullptr);
  // Components: one entry per connection, newest first; the block pin knows net and block.
  EXPECT_EQ(Nets(im.comp["u1"]->p_enet_list), (std::vector<std::string>{"a2", "a1"}));
  EXPECT_EQ(im.comp["u1"]->d, 2);
  EXPECT_EQ(Nets(im.comp["ram1"]->p_enet_list), (std::vector<std::string>{"a6", "a3"}));
  PIN* pin = im.net["a2"]->p_pin_list->p_pin;
  EXPECT_EQ(pin->id, 0);
  EXPECT_EQ(pin->p_net, im.net["a2"]);
  EXPECT_EQ(pin->p_blk, im.comp["u7"]);
  EXPECT_EQ(pin->p_pinc, nullptr);
}

TEST(DefImport, UnknownNamesAreReportedAndLeftOut) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported im;
  Import(&im, dir.path(), lefdeftest::kPadLibrary,
         "DESIGN t ;\nCOMPONENTS 3 ;\n- c1 INV + FIXED ( 5 7 ) FS ;\n- c2 NOPE ;\n- c3 INV + COVER ( 1 1 ) N ;\n"
         "END COMPONENTS\nPINS 2 ;\n- p1 + NET n1 ;\n- p2 + NET n2 ;\nEND PINS\n"
         "SPECIALNETS 2 ;\n- VDD ( * VDD ) ;\n- VSS ( * VSS ) ;\nEND SPECIALNETS\n"
         "NETS 4 ;\n- n1 ( PIN p1 ) ( c1 A ) ( cX A ) ( PIN pX ) ;\n- p2 ;\n- nopin ;\n- n4 ( PIN p1 ) ( c1 Y ) ;\n"
         "END NETS\nEND DESIGN\n");
  EXPECT_EQ(im.out,
            "Warning: No lib cell:NOPE or hash error! (component c2 of design.def; no such macro in lib.lef)\n"
            "Warning: No cell:cX or hash error!\n"
            "Warning: No cell:pX or hash error!\n"
            "Warning: No pin nopin or hash error!\n");
  // Without UNITS the coordinates are microns; COVER stays movable.
  EXPECT_EQ(im.r.design->scale, 1.0);
  EXPECT_EQ(im.comp["c1"]->x_min, 5.0);
  EXPECT_EQ(im.comp["c1"]->dir, 6);
  EXPECT_EQ(im.comp["c3"]->fixed, 0);
  EXPECT_EQ(im.comp["c2"]->p_blkc, nullptr);
  EXPECT_EQ(im.comp["c2"]->area, 0.0);
  // The net's degree still counts the connections that were not recorded.
  EXPECT_EQ(im.net["n1"]->d, 4);
  EXPECT_EQ(Pins(im.net["n1"]), (std::vector<std::string>{"c1.A", "PIN:p1"}));
  // A net without connections named like a chip pin holds that pad.
  EXPECT_EQ(im.net["p2"]->d, 1);
  EXPECT_EQ(Pins(im.net["p2"]), (std::vector<std::string>{"PIN:p2"}));
  EXPECT_EQ(im.pad["p2"]->p_net, im.net["p2"]);
  EXPECT_EQ(im.pad["p2"]->d, 0);
  EXPECT_EQ(im.net["nopin"]->d, 1);
  EXPECT_EQ(im.net["nopin"]->p_pin_list, nullptr);
  // A pad named by two nets: the later one, both listed newest first.
  EXPECT_EQ(im.pad["p1"]->p_net, im.net["n4"]);
  EXPECT_EQ(Nets(im.pad["p1"]->p_net_list), (std::vector<std::string>{"n4", "n1"}));
  EXPECT_EQ(im.pad["p1"]->d, 2);
  EXPECT_EQ(Nets(im.comp["c1"]->p_enet_list), (std::vector<std::string>{"n4", "n1"}));
  // Counts: special nets count, no record; the special nets are not read.
  EXPECT_EQ(im.r.design->blk_no, 3);
  EXPECT_EQ(im.r.design->pin_no, 2);
  EXPECT_EQ(im.r.design->net_no, 6);
  EXPECT_EQ(im.net.size(), 4u);
}

TEST(DefImport, BuiltCountsReplaceDeclaredOnes) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported im;
  Import(&im, dir.path(), lefdeftest::kPadLibrary,
         "DESIGN t ;\nDIEAREA ( -100 -200 ) ( 900 800 ) ;\n"
         "COMPONENTS 1 ;\n- c1 INV ;\n- c2 INV + FIXED ( 300 400 ) N ;\n- c3 INV ;\nEND COMPONENTS\n"
         "PINS 3 ;\n- p1 + NET n1 ;\nEND PINS\n"
         "SPECIALNETS 1 ;\n- VDD ( * VDD ) ;\nEND SPECIALNETS\n"
         "NETS 5 ;\n- n1 ( PIN p1 ) ( c1 A ) ( c3 A ) ;\n- n2 ( c2 A ) ( c3 Y ) ;\nEND NETS\nEND DESIGN\n");
  EXPECT_EQ(im.out,
            "Warning: design.def: COMPONENTS declares 1 components but lists 3; the 3 listed are used.\n"
            "Warning: design.def: PINS declares 3 pins but lists 1; the 1 listed are used.\n"
            "Warning: design.def: NETS declares 5 nets but lists 2; the 2 listed are used.\n");
  EXPECT_EQ(im.r.design->blk_no, 3);
  EXPECT_EQ(im.r.design->pin_no, 1);
  EXPECT_EQ(im.r.design->net_no, 3);  // two nets and one special net
  // A die away from the origin keeps its size; FIXED positions stay absolute.
  EXPECT_EQ(im.r.design->w, 1000.0);
  EXPECT_EQ(im.r.design->h, 1000.0);
  EXPECT_EQ(im.r.design->x, 0.0);
  EXPECT_EQ(im.comp["c2"]->x_min, 300.0);
  EXPECT_EQ(im.comp["c2"]->y_min, 400.0);
}

// The net count adds the NETS and SPECIALNETS counts: a sum beyond int is refused naming the
// file, also where the listed nets replace a declared count; a sum at the end of int is taken.
TEST(DefImport, NetCountBeyondIntEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  auto design = [](const char* nets, const char* snets) {
    return std::string("DESIGN t ;\nCOMPONENTS 2 ;\n- a INV ;\n- b INV ;\nEND COMPONENTS\nSPECIALNETS ") + snets +
           " ;\n- VDD ( * VDD ) ;\nEND SPECIALNETS\nNETS " + nets + " ;\n- n ( a A ) ( b A ) ;\nEND NETS\nEND DESIGN\n";
  };
  const struct {
    const char* nets;
    const char* snets;
    const char* message;
  } refused[] = {
      {"1", "2147483647", "design.def: the NETS and SPECIALNETS sections count 2147483648 nets, more than 2147483647"},
      {"0", "2147483647",
       "design.def: NETS declares 0 nets but lists 1(.|\n)*the NETS and SPECIALNETS sections count 2147483648 nets"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.message);
    lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, design(c.nets, c.snets).c_str());
    EXPECT_EXIT_STDOUT(ImportUncaptured(), 1, c.message);
  }
  Imported im;
  Import(&im, dir.path(), lefdeftest::kPadLibrary, design("1", "2147483646").c_str());
  EXPECT_EQ(im.r.design->net_no, 2147483647);
}

TEST(DefImport, EchoFileIsRewrittenWithProgressLines) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  std::string def = "DESIGN t ;\nCOMPONENTS 1 ;\n- c1 INV ;\nEND COMPONENTS\n";
  for (int i = 0; i < 110; i++) def += "# comment line\n";
  def += "END DESIGN\n";
  Imported im;
  Import(&im, dir.path(), lefdeftest::kPadLibrary, def.c_str());
  std::string list = fptest::ReadFile(dir / "list");
  EXPECT_EQ(list.find("MACRO"), std::string::npos) << "the LEF echo is gone";
  EXPECT_NE(list.find("Parsed 50 number of lines!!\nParsed 100 number of lines!!\n"), std::string::npos) << list;
  EXPECT_EQ(fout, nullptr);
  EXPECT_EQ(p_libcelltable, nullptr) << "the macro table is destroyed after the DEF import";
  PIN* none = nullptr;
  EXPECT_EQ(STR_present_in_stringtab(p_pintable, "x", &none), 0) << "the chip-pin table stays";
}

TEST(DefImport, MissingDesignEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  BLOCK* d = NewBlk();
  char name[] = "nofile.def";
  EXPECT_EXIT(InputDef(name, d), ::testing::ExitedWithCode(1), "Couldn't open input file 'nofile.def'");
}

TEST(DefImport, DirectoryAsTheDesignEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  fptest::MakeDir(dir / "design.def");
  BLOCK* d = NewBlk();
  char name[] = "design.def";
  EXPECT_EXIT_STDOUT(InputDef(name, d), 1, "design.def: not a regular file \\(a directory\\)");
}

// A FIXED component off its die (a wrong or wrapped position) would move the core box and the
// floorplan off the chip: it is refused naming the component. On the die's edge, on a die away
// from the origin, and without a DIEAREA a FIXED position is taken.
TEST(DefImport, FixedComponentOffItsDieEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  auto design = [](const char* die, const char* at) {
    return std::string("DESIGN t ;\nUNITS DISTANCE MICRONS 1000 ;\n") + die +
           "COMPONENTS 2 ;\n- a INV ;\n- f INV + FIXED ( " + at + " ) N ;\nEND COMPONENTS\nEND DESIGN\n";
  };
  const char* kDie = "DIEAREA ( 0 0 ) ( 200000 160000 ) ;\n";
  const struct {
    const char* at;
    const char* message;
  } refused[] = {
      {"-2147483648 70000",
       "design.def: component f is FIXED at \\(-2.14748e\\+06, 70\\) microns, outside the die \\(0, 0\\) \\(200, 160\\)"},
      {"200001 0", "design.def: component f is FIXED at \\(200.001, 0\\) microns, outside the die"},
      {"0 -1", "design.def: component f is FIXED at \\(0, -0.001\\) microns, outside the die"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.at);
    lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, design(kDie, c.at).c_str());
    EXPECT_EXIT_STDOUT(ImportUncaptured(), 1, c.message);
  }
  const struct {
    const char* die;
    const char* at;
  } taken[] = {{kDie, "200000 160000"}, {"DIEAREA ( 100000 100000 ) ( 300000 260000 ) ;\n", "300000 100000"},
               {"", "-2147483648 70000"}};
  for (const auto& c : taken) {
    SCOPED_TRACE(c.at);
    Imported im;
    Import(&im, dir.path(), lefdeftest::kPadLibrary, design(c.die, c.at).c_str());
    EXPECT_EQ(im.comp["f"]->fixed, 3);
    EXPECT_EQ(im.out, "");
  }
}

TEST(DefImport, ReaderFailureKeepsWhatWasBuilt) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  Imported im;
  ResetRunFailures();
  Import(&im, dir.path(), lefdeftest::kPadLibrary,
         "DESIGN t ;\nCOMPONENTS 2 ;\n- c1 INV ;\n- c2 INV + FIXED ( 1 ) N ;\nEND COMPONENTS\nEND DESIGN\n");
  EXPECT_NE(im.err.find("Reader returns bad status.\n"), std::string::npos) << im.err;
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ReportRunFailures(false));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: design.def was read only up to line 4, where its reader stopped; the run used what was read "
            "before.\n");
  ResetRunFailures();
  EXPECT_EQ(im.comp.size(), 1u);
  EXPECT_EQ(im.r.design->blk_no, 1);
}

TEST(DefImport, GuardsAndServices) {
  ResetDefImport();
  BLOCK design{};
  p_design = &design;
  fout = tmpfile();
  cs(defrComponentStartCbkType, 4, reinterpret_cast<defiUserData>(3));
  EXPECT_EQ(design.blk_no, 4);
  EXPECT_EQ(numObjs, 4);
  EXPECT_EQ(cs(defrDesignCbkType, 2, &design), 1);
  EXPECT_EQ(cls(defrDesignCbkType, nullptr, &design), 1);
  checkType(static_cast<defrCallbackType_e>(defrDesignEndCbkType + 1));
  lineNumberCB(150);
  rewind(fout);
  char buf[400] = "";
  size_t got = fread(buf, 1, sizeof buf - 1, fout);
  buf[got] = '\0';
  EXPECT_STREQ(buf,
               "ERROR: returned user data is not correct!\n"
               "\nCOMPONENTS 4 ;\n"
               "BOGUS callback to cls.\n"
               "ERROR: callback type is out of bounds!\n"
               "Parsed 150 number of lines!!\n");
  fclose(fout);
  fout = nullptr;
  lineNumberCB(200);  // no echo: nothing written
  void* p = mallocCB(16);
  p = reallocCB(p, 64);
  ASSERT_NE(p, nullptr);
  freeCB(p);
  freeCB(nullptr);
  p_design = nullptr;
}

}  // namespace
