// The echo file "list": byte-exact echo of a LEF library and a DEF design that hold every
// statement kind the import echoes (golden files in data/), the echo of the real designs, and
// the echo's bookkeeping.
//
// FP_WRITE_GOLDEN=1 rewrites the golden files from the current output (review them before a
// commit).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "floorplan/clustering.h"
#include "lefdef/def_import.h"
#include "lefdef/fixtures.h"
#include "lefdef/lef_import.h"
#include "platform/lefdef/defr.h"

namespace {

std::string DataDir() { return std::string(FP_SOURCE_DIR) + "/tests/lefdef/data"; }

void ExpectGolden(const std::string& got, const std::string& golden) {
  const std::string path = DataDir() + "/" + golden;
  if (getenv("FP_WRITE_GOLDEN") != nullptr) fptest::WriteFile(path, got);
  ASSERT_TRUE(fptest::FileExists(path)) << path;
  const std::string want = fptest::ReadFile(path);
  if (got == want) return;
  // Name the first line that differs.
  std::istringstream a(got), b(want);
  std::string la, lb;
  int line = 1;
  while (std::getline(a, la) && std::getline(b, lb) && la == lb) line++;
  ADD_FAILURE() << golden << " differs at line " << line << ":\n  got:  " << la << "\n  want: " << lb;
}

// Reads `lef` (and `def` when given) from the data directory in a scratch directory and returns
// the echo file.
std::string Echo(const fptest::ScratchDir& dir, const char* lef, const char* def, std::string* out = nullptr) {
  fptest::InDir in(dir.path());
  ResetLefImport();
  ResetDefImport();
  fptest::CopyFile(DataDir() + "/" + lef, dir / "lib.lef");
  if (def != nullptr) fptest::CopyFile(DataDir() + "/" + def, dir / "design.def");
  char lefname[] = "lib.lef", defname[] = "design.def";
  BLOCKCLASS* lib = NewBlkc();
  BLOCK* design = NewBlk();
  design->p_blkc = lib;
  testing::internal::CaptureStdout();
  InputLef(lefname, lib);
  if (def != nullptr) InputDef(defname, design);
  std::string printed = testing::internal::GetCapturedStdout();
  if (out != nullptr) *out = printed;
  return fptest::ReadFile(dir / "list");
}

// What the callbacks wrote into the echo stream of a test (a temporary file); closes it and
// clears the import's design.
std::string TakeEcho() {
  rewind(fout);
  std::string got;
  char buf[256];
  size_t n;
  while ((n = fread(buf, 1, sizeof buf, fout)) > 0) got.append(buf, n);
  fclose(fout);
  fout = nullptr;
  p_design = nullptr;
  return got;
}

TEST(Echo, LefLibraryMatchesGolden) {
  fptest::ScratchDir dir;
  ExpectGolden(Echo(dir, "echo.lef", nullptr), "echo.lef.list");
}

TEST(Echo, DefDesignMatchesGolden) {
  fptest::ScratchDir dir;
  std::string out;
  std::string list = Echo(dir, "echo_lib.lef", "echo.def", &out);
  ExpectGolden(list, "echo.def.list");
  // The LEF echo is gone; the counts that disagree with their objects were reported.
  EXPECT_EQ(list.find("MACRO"), std::string::npos);
  EXPECT_NE(out.find("PINS declares 3 pins but lists 4"), std::string::npos) << out;
  EXPECT_NE(out.find("NETS declares 5 nets but lists 4"), std::string::npos) << out;
}

// "list" cannot be opened: the import and the run go on without echo, and the run ends with
// status 1 naming the lost file last.
TEST(Echo, WithoutAnEchoFileTheRunGoesOnAndEndsNamingIt) {
  fptest::ScratchDir dir;
  lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, lefdeftest::kPadDesign);
  fptest::MakeDir(dir / "list");  // a directory: "list" cannot be opened for writing
  const char* prm =
      "aspect_ratio 100\nopt_wire 1\nt_base 500\ngraphnum 1\nlayers 1\niterations 50\nend\n";
  fptest::PrepareRunDir(dir.path(), "", "", prm);
  fptest::RunResult r = fptest::RunFloorplanner(dir.path(), {"lib.lef", "design.def"});
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_NE(r.out.find("ERROR: could not open output file list (the echo of lib.lef): Is a directory\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("ERROR: could not open output file list (the echo of design.def): Is a directory\n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.out.find("Reading done."), std::string::npos) << r.out;
  const std::string tail = "Error: the run could not write list.\n";
  ASSERT_GE(r.out.size(), tail.size());
  EXPECT_EQ(r.out.substr(r.out.size() - tail.size()), tail) << r.out;
}

TEST(Echo, SectionEndsFollowTheAnnouncedCounts) {
  ResetDefImport();
  BLOCK design{};
  p_design = &design;
  fout = tmpfile();
  cs(defrViaStartCbkType, 2, &design);
  defiVia via;
  cls(defrViaCbkType, &via, &design);
  cls(defrViaCbkType, &via, &design);
  cls(defrViaCbkType, &via, &design);  // one more than announced: no second END line
  cs(defrRegionStartCbkType, 3, &design);
  defiRegion region;
  cls(defrRegionCbkType, &region, &design);  // fewer than announced: no END line
  constraintst(defrConstraintsStartCbkType, 1, &design);
  defiAssertion a;
  constraint(defrConstraintCbkType, &a, &design);
  constraintst(defrAssertionsStartCbkType, 0, &design);
  EXPECT_EQ(cs(defrDesignCbkType, 1, &design), 1);
  EXPECT_EQ(ext(defrDesignCbkType, "x", &design), 1);
  ext(defrNetConnectionExtCbkType, "data", &design);
  EXPECT_EQ(strcmp(address("same"), "same"), 0);
  myLogFunction("e");
  myWarningLogFunction("w");
  const std::string got = TakeEcho();
  EXPECT_EQ(got,
            "\nVIAS 2 ;\n-   ;\n-   ;\nEND VIAS\n-   ;\n"
            "\nREGIONS 3 ;\n-  ;\n"
            "\nCONSTRAINTS 1 ;\n\nERROR: when writing out SUM in Constraints.\n;\nEND CONSTRAINTS\n"
            "\nASSERTIONS 0 ;\n\n"
            "  net connection extension data\n"
            "ERROR: found error: e\nWARNING: found error: w\n");
}

// Every row of a section counts the objects left down, TIMING DISABLES included (the one section
// without an END line): after as many rows as announced none are left, and a section that
// follows starts from its own count.
TEST(Echo, EveryRowCountsItsSectionDown) {
  defiVia via;
  defiRegion region;
  defiScanchain chain;
  defiIOTiming timing;
  defiFPC fpc;
  defiTimingDisable disable;
  defiPartition partition;
  defiPinProp pin_prop;
  defiBlockage blockage;
  defiSlot slot;
  defiFill fill;
  const struct {
    const char* section;
    defrCallbackType_e start, row;
    void* object;
    const char* end_line;  // "" for a section without one
  } cases[] = {
      {"VIAS", defrViaStartCbkType, defrViaCbkType, &via, "END VIAS\n"},
      {"REGIONS", defrRegionStartCbkType, defrRegionCbkType, &region, "END REGIONS\n"},
      {"SCANCHAINS", defrScanchainsStartCbkType, defrScanchainCbkType, &chain, "END SCANCHAINS\n"},
      {"IOTIMINGS", defrIOTimingsStartCbkType, defrIOTimingCbkType, &timing, "END IOTIMINGS\n"},
      {"FLOORPLANCONSTRAINTS", defrFPCStartCbkType, defrFPCCbkType, &fpc, "END FLOORPLANCONSTRAINTS\n"},
      {"TIMINGDISABLES", defrTimingDisablesStartCbkType, defrTimingDisableCbkType, &disable, ""},
      {"PARTITIONS", defrPartitionsStartCbkType, defrPartitionCbkType, &partition, "END PARTITIONS\n"},
      {"PINPROPERTIES", defrPinPropStartCbkType, defrPinPropCbkType, &pin_prop, "END PINPROPERTIES\n"},
      {"BLOCKAGES", defrBlockageStartCbkType, defrBlockageCbkType, &blockage, "END BLOCKAGES\n"},
      {"SLOTS", defrSlotStartCbkType, defrSlotCbkType, &slot, "END SLOTS\n"},
      {"FILLS", defrFillStartCbkType, defrFillCbkType, &fill, "END FILLS\n"},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.section);
    ResetDefImport();
    BLOCK design{};
    p_design = &design;
    fout = tmpfile();
    cs(k.start, 2, &design);
    cls(k.row, k.object, &design);
    EXPECT_EQ(numObjs, 1);
    cls(k.row, k.object, &design);
    EXPECT_EQ(numObjs, 0);
    long at_second = ftell(fout);
    cs(defrViaStartCbkType, 1, &design);  // the next section ends after its one row
    cls(defrViaCbkType, &via, &design);
    const std::string got = TakeEcho();
    const std::string first = got.substr(0, static_cast<size_t>(at_second));
    EXPECT_EQ(first.size() - first.rfind(k.end_line), std::string(k.end_line).size()) << first;
    EXPECT_EQ(got.substr(got.size() - 9), "END VIAS\n") << got;
  }
}

TEST(Echo, SpecialNetsAreBuiltOnlyWhenCalled) {
  ResetDefImport();
  BLOCK design{};
  p_design = &design;
  fout = tmpfile();
  numObjs = 1;
  defiNet net;
  snetf(defrSNetCbkType, &net, &design);
  netf(defrSNetCbkType, &net, &design);
  rewind(fout);
  char buf[256] = "";
  size_t n = fread(buf, 1, sizeof buf - 1, fout);
  buf[n] = '\0';
  fclose(fout);
  fout = nullptr;
  EXPECT_STREQ(buf, "-  ;\nEND SPECIALNETS\nBOGUS NET TYPE  -  ;\n");
  ASSERT_NE(design.p_inet, nullptr);
  EXPECT_EQ(design.p_inet->p_nxt->id, 1);  // the special net, from its own counter
  EXPECT_EQ(design.p_inet->p_nxt->w, 0.0);
  EXPECT_EQ(design.p_inet->p_nxt->p_pin_list, nullptr);
  EXPECT_EQ(design.p_inet->w, 1.0);
  p_design = nullptr;
}

// Special nets read with snetf registered (the import itself never registers it): a SHIELD
// wire writes the net it shields after its type, and a shield's items wrap before every fifth
// item written (its shapes and via arrays are not written and do not count).
std::string SpecialNetEcho(bool paths_in_wires) {
  static const char* kDef =
      "DESIGN d ;\nSPECIALNETS 2 ;\n"
      "- VDD ( * VDD ) ( u1 VDD )\n"
      "  + ROUTED metal1 200 + SHAPE STRIPE ( 0 0 ) ( 1000 0 ) via12 DO 2 BY 1 STEP 100 0\n"
      "  + SHIELD sig1 metal2 100 + SHAPE STRIPE ( 0 100 ) ( 500 100 ) ( 500 600 )\n"
      "    NEW metal3 100 ( 500 600 ) ( 700 600 )\n"
      "  + USE POWER ;\n"
      "- VSS + SHIELD sig2 metal1 50 + SHAPE RING ( 0 0 ) ( 10 0 ) via12 DO 2 BY 2 STEP 5 5 ( 10 10 ) ( 0 10 ) ;\n"
      "END SPECIALNETS\nEND DESIGN\n";
  ResetDefImport();
  BLOCK design{};
  p_design = &design;
  fout = tmpfile();
  defrInit();
  defrSetSNetStartCbk(cs);
  defrSetSNetCbk(snetf);
  defrSetSNetEndCbk(endfunc);
  if (paths_in_wires) defrSetAddPathToNet();
  std::string text = kDef;
  FILE* in = fmemopen(&text[0], text.size(), "r");
  EXPECT_EQ(defrRead(in, "snets.def", &design, 0), 0);
  fclose(in);
  return TakeEcho();
}

TEST(Echo, SpecialNetsWithShieldWiresAndShields) {
  // The paths in the wires: the SHIELD wires name sig1 and sig2.
  EXPECT_EQ(SpecialNetEcho(true),
            "\nSPECIALNETS 2 ;\n"
            "- VDD ( * VDD ) ( u1 VDD ) \n"
            "  + ROUTED metal1 200 + SHAPE STRIPE ( 0 0 ) \n( 1000 0 ) via12 DO 2 BY 1 STEP 100 0 \n"
            "  + SHIELD sig1 metal2 100 + SHAPE STRIPE ( 0 100 ) \n( 500 100 ) ( 500 600 ) NEW metal3 100 "
            "( 500 600 ) \n( 700 600 ) \n"
            "  + USE POWER ;\n"
            "- VSS \n"
            "  + SHIELD sig2 metal1 50 + SHAPE RING ( 0 0 ) \n( 10 0 ) via12 DO 2 BY 2 STEP 5 5 ( 10 10 ) ( 0 10 ) ;\n"
            "END SPECIALNETS\n");
  // Without paths in the wires the SHIELD routes are the nets' shields: only layers, widths,
  // points and vias are written, only they count towards a line end, and each path counts anew.
  EXPECT_EQ(SpecialNetEcho(false),
            "\nSPECIALNETS 2 ;\n"
            "- VDD ( * VDD ) ( u1 VDD ) \n"
            "  + ROUTED \n"
            "  + SHIELD sig1 metal2 100 ( 0 100 ) ( 500 100 ) \n( 500 600 ) metal3 100 ( 500 600 ) ( 700 600 ) \n"
            "  + USE POWER ;\n"
            "- VSS \n"
            "  + SHIELD sig2 metal1 50 ( 0 0 ) ( 10 0 ) \nvia12 ( 10 10 ) ( 0 10 ) ;\n"
            "END SPECIALNETS\n");
}

// ---- the real designs ----

struct RealDesign {
  const char* dir;
  const char* lef;
  const char* def;
};

std::string RealFile(const RealDesign& d, const char* f) {
  return fptest::DataFile(std::string("lefdef/") + d.dir + "/" + f);
}

// Macro and component names, as the echo writes them at the start of a line.
std::set<std::string> Words(const std::string& text, const std::string& lead) {
  std::set<std::string> s;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(lead, 0) == 0) {
      std::istringstream w(line.substr(lead.size()));
      std::string name;
      w >> name;
      s.insert(name);
    }
  return s;
}

// The MACRO ... END blocks of a LEF echo without their "MACRO CLASS" lines.
std::string MacroBlocks(const std::string& echo) {
  std::istringstream in(echo);
  std::string line, out, open;
  while (std::getline(in, line)) {
    if (open.empty()) {
      if (line.rfind("MACRO ", 0) == 0) {
        open = line.substr(6);
        out += line + "\n";
      }
      continue;
    }
    if (line.rfind("MACRO CLASS ", 0) == 0) continue;
    out += line + "\n";
    if (line == "END " + open) open.clear();
  }
  return out + "END LIBRARY\n";
}

struct MacroRec {
  std::string name;
  double w, h;
  std::vector<std::string> pins;
  bool operator==(const MacroRec& o) const { return name == o.name && w == o.w && h == o.h && pins == o.pins; }
};

std::vector<MacroRec> Macros(const BLOCKCLASS* lib) {
  std::vector<MacroRec> v;
  for (const BLOCKCLASS* k = lib->p_blkc; k != nullptr; k = k->p_nxt) {
    MacroRec m{k->name, k->w, k->h, {}};
    for (const PINCLASS* p = k->p_pinc; p != nullptr; p = p->p_nxt) m.pins.push_back(p->name);
    v.push_back(m);
  }
  return v;
}

class RealEcho : public ::testing::TestWithParam<RealDesign> {};

TEST_P(RealEcho, EchoNamesEveryMacroAndComponentAndReadsBackTheSame) {
  const RealDesign& d = GetParam();
  std::string lef = RealFile(d, d.lef), def = RealFile(d, d.def);
  if (lef.empty() || def.empty())
    GTEST_SKIP() << fptest::MissingDataNote(std::string("lefdef/") + d.dir + "/" + (lef.empty() ? d.lef : d.def));
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  ResetLefImport();
  ResetDefImport();
  std::vector<char> l(lef.begin(), lef.end()), f(def.begin(), def.end());
  l.push_back('\0');
  f.push_back('\0');
  BLOCKCLASS* lib = NewBlkc();
  testing::internal::CaptureStdout();
  InputLef(l.data(), lib);
  const std::string lef_echo = fptest::ReadFile(dir / "list");
  BLOCK* design = NewBlk();
  design->p_blkc = lib;
  InputDef(f.data(), design);
  testing::internal::GetCapturedStdout();
  const std::string def_echo = fptest::ReadFile(dir / "list");

  std::set<std::string> macros, comps;
  for (const BLOCKCLASS* k = lib->p_blkc; k != nullptr; k = k->p_nxt) macros.insert(k->name);
  for (const BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) comps.insert(b->name);
  std::set<std::string> begun = Words(lef_echo, "MACRO ");
  begun.erase("CLASS");  // the "MACRO CLASS" lines
  EXPECT_EQ(begun, macros);
  const std::set<std::string> ends = Words(lef_echo, "END ");
  for (const std::string& m : macros) EXPECT_TRUE(ends.count(m)) << "no END line for " << m;
  std::set<std::string> echoed;
  for (const std::string& c : Words(def_echo, "- ")) echoed.insert(c);
  for (const std::string& c : comps) EXPECT_TRUE(echoed.count(c)) << "component " << c << " not echoed";
  EXPECT_NE(def_echo.find("\nEND DESIGN\n"), std::string::npos);

  // The macros of the LEF echo, read again, give the same macros, sizes and pins. Only the macro
  // blocks are LEF as the echo writes them (its VIA layers and property definitions have no ';'),
  // and the "MACRO CLASS" line written at a macro's CLASS statement is left out.
  fptest::WriteFile(dir / "again.lef", MacroBlocks(lef_echo));
  BLOCKCLASS* lib2 = NewBlkc();
  char again[] = "again.lef";
  ResetLefImport();
  testing::internal::CaptureStdout();
  testing::internal::CaptureStderr();
  InputLef(again, lib2);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
  EXPECT_EQ(Macros(lib2), Macros(lib));
}

INSTANTIATE_TEST_SUITE_P(Designs, RealEcho,
                         ::testing::Values(RealDesign{"wb_dma_top", "contest.lef", "wb_dma_top.def"},
                                           RealDesign{"gcd", "NangateOpenCellLibrary.lef", "gcd.def"}),
                         [](const ::testing::TestParamInfo<RealDesign>& i) {
                           return std::string(i.param.dir) == "gcd" ? "Gcd" : "WbDmaTop";
                         });

}  // namespace
