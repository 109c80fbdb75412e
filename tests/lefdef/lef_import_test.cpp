// LEF library import: the macro classes, their codes and pins, the name table, the guards and
// the failures.
#include "lefdef/lef_import.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "lefdef/fixtures.h"

namespace {

// Collects the library's macro classes in list order. The import puts a new class at the head, so
// index 0 is the macro read last, and the index-based checks in the tests below depend on that.
// The vector holds the list's own pointers, so a test can compare them with what the name table
// returns.
std::vector<BLOCKCLASS*> Classes(const BLOCKCLASS* lib) {
  std::vector<BLOCKCLASS*> v;
  for (BLOCKCLASS* k = lib->p_blkc; k != nullptr; k = k->p_nxt) v.push_back(k);
  return v;
}

// Returns the pin names in list order and checks on the way that position and id are 0. This holds
// even for pin A of INV, whose LEF text has a RECT from 0.1 to 0.5: the import does not turn pin
// shapes into positions.
std::vector<std::string> PinNames(const BLOCKCLASS* k) {
  std::vector<std::string> v;
  for (const PINCLASS* p = k->p_pinc; p != nullptr; p = p->p_nxt) {
    v.push_back(p->name);
    EXPECT_EQ(p->x, 0.0);
    EXPECT_EQ(p->y, 0.0);
    EXPECT_EQ(p->id, 0);
  }
  return v;
}

// The fixture declares INV, NAND, PADIO, PADIN, RAM. Ids count up in that order while the list
// grows at its head, so RAM has id 5 at index 0 and INV id 1 at index 4.
TEST(LefImport, MacrosBecomeClassesLastFirst) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  ResetLefImport();
  lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, "");
  BLOCKCLASS* lib = NewBlkc();
  char name[] = "lib.lef";
  EXPECT_EQ(InputLef(name, lib), 0);

  std::vector<BLOCKCLASS*> k = Classes(lib);
  ASSERT_EQ(k.size(), 5u);
  const char* names[] = {"RAM", "PADIN", "PADIO", "NAND", "INV"};
  const int ids[] = {5, 4, 3, 2, 1};
  // PADIN is CLASS PAD INPUT and still gets 4, the code of plain PAD, because the second word does
  // not count.
  const int types[] = {8, 4, 4, 7, 7};
  const double sizes[][2] = {{30, 20}, {10, 20}, {10, 20}, {3, 4}, {2, 4}};
  for (int i = 0; i < 5; i++) {
    EXPECT_STREQ(k[i]->name, names[i]);
    EXPECT_EQ(k[i]->id, ids[i]);
    EXPECT_EQ(k[i]->type, types[i]) << names[i];
    EXPECT_EQ(k[i]->w, sizes[i][0]);
    EXPECT_EQ(k[i]->h, sizes[i][1]);
    EXPECT_EQ(k[i]->p_blkc, nullptr);
    BLOCKCLASS* found = nullptr;
    // The table has to give back the very record in the list, not an equal one, hence the pointer
    // comparison.
    EXPECT_EQ(STR_present_in_stringtab(p_libcelltable, names[i], &found), 1);
    EXPECT_EQ(found, k[i]);
  }
  // The ORIGIN of RAM is kept as written, without a change of sign or unit.
  EXPECT_EQ(k[0]->x, 1.0);
  EXPECT_EQ(k[0]->y, 2.0);
  // Pins are put at the head like classes: NAND declares A, B, Y and reads back as Y, B, A.
  EXPECT_EQ(PinNames(k[3]), (std::vector<std::string>{"Y", "B", "A"}));
  EXPECT_EQ(PinNames(k[4]), (std::vector<std::string>{"Y", "A"}));
  // The echo file holds the record callbacks' lines; the LEF side closed it.
  std::string list = fptest::ReadFile(dir / "list");
  // ORIGIN and SIZE stand between CLASS and PIN A in the LEF, so this unbroken text also shows
  // that they are not echoed there.
  EXPECT_NE(list.find("MACRO INV\nMACRO CLASS CORE\n  PIN A\n"), std::string::npos) << list;
  EXPECT_EQ(fout, nullptr);
}

// PADX gives -1, so the first word must match in full and not merely begin with a known one.
// Unknown and empty text give -1 as well, which differs from the 0 of a macro that has no CLASS
// statement.
TEST(LefImport, ClassCodeFromTheFirstWord) {
  const struct {
    const char* text;
    int code;
  } cases[] = {{"PAD", 4},           {"COVER", 5},  {"RING", 6},       {"BLOCK", 8},       {"ENDCAP", 9},
               {"CORE", 7},          {"PAD INPUT", 4}, {"CORE TIEHIGH", 7}, {"BLOCK BLACKBOX", 8}, {"PADX", -1},
               {"ENDCAP PRE", 9},    {"", -1},      {"SPACER", -1}};
  for (const auto& c : cases) EXPECT_EQ(MacroClassCode(c.text), c.code) << c.text;

  // Through the reader: lower-case keywords, a macro without CLASS or SIZE keeps 0.
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  ResetLefImport();
  fptest::WriteFile(dir / "lib.lef",
                    "MACRO a\n  CLASS core ;\n  SIZE 1 BY 2 ;\nEND a\n"
                    "MACRO b\nEND b\n"
                    "MACRO c\n  CLASS pad inout ;\nEND c\nEND LIBRARY\n");
  BLOCKCLASS* lib = NewBlkc();
  char name[] = "lib.lef";
  InputLef(name, lib);
  std::vector<BLOCKCLASS*> k = Classes(lib);
  ASSERT_EQ(k.size(), 3u);
  // Newest first again: index 0 is macro c, index 1 is b and index 2 is a.
  EXPECT_EQ(k[0]->type, 4);
  EXPECT_EQ(k[1]->type, 0);
  EXPECT_EQ(k[1]->w, 0.0);
  EXPECT_EQ(k[1]->h, 0.0);
  EXPECT_EQ(k[2]->type, 7);
}

// Two macros of one name both stay in the class list; a lookup by name finds the later one.
TEST(LefImport, IdsContinueOverTheProcessAndTheNewestNameWins) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  ResetLefImport();
  fptest::WriteFile(dir / "a.lef", "MACRO m\n SIZE 1 BY 1 ;\nEND m\nMACRO m\n SIZE 2 BY 2 ;\nEND m\nEND LIBRARY\n");
  BLOCKCLASS* lib = NewBlkc();
  char name[] = "a.lef";
  InputLef(name, lib);
  BLOCKCLASS* found = nullptr;
  ASSERT_EQ(STR_present_in_stringtab(p_libcelltable, "m", &found), 1);
  EXPECT_EQ(found->id, 2);
  EXPECT_EQ(found->w, 2.0);
  BLOCKCLASS* lib2 = NewBlkc();
  // ResetLefImport is deliberately not called between the two reads. The first read used ids 1 and
  // 2, so the second hands out 3 and 4, although lib2 starts with an empty list of its own.
  InputLef(name, lib2);
  EXPECT_EQ(lib2->p_blkc->id, 4);
  EXPECT_EQ(lib2->p_blkc->p_nxt->id, 3);
}

TEST(LefImport, MissingLibraryEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  BLOCKCLASS* lib = NewBlkc();
  char name[] = "nofile.lef";
  // The death test runs the call in a child process, so the exit with status 1 does not end the
  // test program, and the message is looked for on the child's standard error.
  EXPECT_EXIT(InputLef(name, lib), ::testing::ExitedWithCode(1), "Couldn't open input file 'nofile.lef'");
}

TEST(LefImport, DirectoryAsTheLibraryEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  fptest::MakeDir(dir / "lib.lef");
  BLOCKCLASS* lib = NewBlkc();
  char name[] = "lib.lef";
  EXPECT_EXIT_STDOUT(InputLef(name, lib), 1, "lib.lef: not a regular file \\(a directory\\)");
}

// A macro side that is negative (an area without a shape) or beyond the int range of the
// bookshelf road's sizes (which swamps every coordinate of the floorplan) is refused naming the
// library and the macro; the ends of the range are taken.
TEST(LefImport, MacroSizeOutsideItsRangeEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  // The message prints sizes shortened to six digits, so 2147483648, one above the largest int,
  // appears as 2.14748e+09. Dots and plus signs are escaped because the expected text is a regular
  // expression.
  const struct {
    const char* size;
    const char* message;
  } refused[] = {
      {"-1 BY 4", "big.lef: macro m: SIZE -1 BY 4 is outside 0\\.\\.2147483647 microns"},
      {"2 BY -0.5", "big.lef: macro m: SIZE 2 BY -0.5 is outside"},
      {"2147483648 BY 1", "big.lef: macro m: SIZE 2.14748e\\+09 BY 1 is outside"},
      {"1 BY 1e308", "big.lef: macro m: SIZE 1 BY 1e\\+308 is outside"},
  };
  char name[] = "big.lef";
  for (const auto& c : refused) {
    SCOPED_TRACE(c.size);
    fptest::WriteFile(dir / "big.lef", std::string("MACRO m\n  SIZE ") + c.size + " ;\nEND m\nEND LIBRARY\n");
    ResetLefImport();
    BLOCKCLASS* lib = NewBlkc();
    EXPECT_EXIT_STDOUT(InputLef(name, lib), 1, c.message);
  }
  // Both limits are inclusive. 2147483647 is exact in a double, so the height can be compared with
  // EXPECT_EQ.
  fptest::WriteFile(dir / "big.lef", "MACRO m\n  SIZE 0 BY 2147483647 ;\nEND m\nEND LIBRARY\n");
  ResetLefImport();
  BLOCKCLASS* lib = NewBlkc();
  EXPECT_EQ(InputLef(name, lib), 0);
  ASSERT_EQ(Classes(lib).size(), 1u);
  EXPECT_EQ(lib->p_blkc->w, 0.0);
  EXPECT_EQ(lib->p_blkc->h, 2147483647.0);
}

TEST(LefImport, WithoutAnEchoFileTheLibraryIsStillRead) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  ResetLefImport();
  lefdeftest::WriteFixture(dir.path(), lefdeftest::kPadLibrary, "");
  // A directory of that name stops the open even for root, which withdrawn write permission would
  // not.
  ASSERT_EQ(mkdir((dir / "list").c_str(), 0755), 0);  // "list" cannot be opened for writing
  BLOCKCLASS* lib = NewBlkc();
  char name[] = "lib.lef";
  ResetRunFailures();
  testing::internal::CaptureStderr();
  EXPECT_EQ(InputLef(name, lib), 0);
  // The whole of standard error is compared, so a second message would fail the test too.
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "ERROR: could not open output file list (the echo of lib.lef): Is a directory\n");
  EXPECT_EQ(Classes(lib).size(), 5u);
  EXPECT_EQ(fout, nullptr);
  EXPECT_STREQ(LostOutputFiles(), "list");  // the run will end with status 1
  // The record of lost files outlives the call, so it is cleared here to keep "list" out of later
  // tests in the same process.
  ResetRunFailures();
}

TEST(LefImport, ReaderFailureKeepsWhatWasBuilt) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  ResetLefImport();
  fptest::WriteFile(dir / "bad.lef", "MACRO a\n SIZE 1 BY 2 ;\nEND a\nMACRO b\n SIZE x BY 2 ;\nEND b\n");
  BLOCKCLASS* lib = NewBlkc();
  char name[] = "bad.lef";
  ResetRunFailures();
  testing::internal::CaptureStderr();
  EXPECT_EQ(InputLef(name, lib), 0);
  std::string err = testing::internal::GetCapturedStderr();
  EXPECT_NE(err.find("Reader returns bad status.\n"), std::string::npos) << err;
  // The read in part is named at the run's end with the line where the reader stopped.
  testing::internal::CaptureStdout();
  EXPECT_FALSE(ReportRunFailures(false));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Error: bad.lef was read only up to line 5, where its reader stopped; the run used what was read "
            "before.\n");
  ResetRunFailures();
  std::vector<BLOCKCLASS*> k = Classes(lib);
  // Macro b is counted too: its record is made at the MACRO line, before its SIZE fails. It is at
  // index 0, so the complete macro a is at index 1.
  ASSERT_EQ(k.size(), 2u);
  EXPECT_STREQ(k[1]->name, "a");
  EXPECT_EQ(k[1]->h, 2.0);
}

TEST(LefImport, GuardsWriteIntoTheEchoAndTheCallbackGoesOn) {
  ResetLefImport();
  fout = tmpfile();
  BLOCKCLASS lib{};
  p_lib_design = &lib;
  p_libcelltable = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&LIBCELLS", TABLE_USE_CASE);
  // The user data 3 is no usable address, so the callback may compare it but not follow it. The
  // class still arrives in lib, which it can reach only through p_lib_design.
  macroBeginCB(lefrMacroBeginCbkType, "X", reinterpret_cast<lefiUserData>(3));
  macroClassTypeCB(static_cast<lefrCallbackType_e>(lefrLibraryEndCbkType + 1), "PAD", &lib);
  checkType(static_cast<lefrCallbackType_e>(-1));
  // The last callback type is itself within bounds and writes nothing. The three errors expected
  // below come from the three calls before this one.
  checkType(lefrLibraryEndCbkType);
  rewind(fout);
  char buf[400] = "";
  size_t got = fread(buf, 1, sizeof buf - 1, fout);
  buf[got] = '\0';
  EXPECT_STREQ(buf,
               "ERROR: returned user data is not correct!\nMACRO X\n"
               "ERROR: callback type is out of bounds!\nMACRO CLASS PAD\n"
               "ERROR: callback type is out of bounds!\n");
  ASSERT_NE(lib.p_blkc, nullptr);
  EXPECT_STREQ(lib.p_blkc->name, "X");
  EXPECT_EQ(lib.p_blkc->type, 4);
  fclose(fout);
  fout = nullptr;
  // Without an echo stream the guards write nothing and do not fail.
  dataError();
  checkType(static_cast<lefrCallbackType_e>(99));
  // lib is a local of this test, so the global pointer to it must be cleared before the test
  // returns.
  p_lib_design = nullptr;
}

TEST(LefImport, OrientationNames) {
  const char* want[] = {"N", "W", "S", "E", "FN", "FW", "FS", "FE", "BOGUS", "BOGUS"};
  const int orient[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, -1};
  for (int i = 0; i < 10; i++) EXPECT_STREQ(orientStr(orient[i]), want[i]);
}

}  // namespace
