/*
 * Drives the LEF writer through its call sequence and checks both the status codes and the exact
 * text produced. The lefw functions take no handle, so the output file and the current nesting
 * carry over from one call to the next, starting at lefwInit. One test writes a complete array
 * into a temporary file and compares it whole; the other makes calls that must be refused and then
 * confirms that they left no text behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "lefw.h"

namespace {

// Collects what the writer writes.
struct Capture {
  Capture() : f(tmpfile()) {}
  ~Capture() { fclose(f); }
  std::string text() {
    fflush(f);
    rewind(f);
    std::string s;
    // Kept as int so that EOF stays distinct from a 0xFF byte.
    int ch;
    while ((ch = fgetc(f)) != EOF) s += static_cast<char>(ch);
    return s;
  }
  FILE* f;
};

TEST(LefWriter, WritesAnArrayInLefSyntax) {
  Capture out;
  ASSERT_EQ(lefwInit(out.f), LEFW_OK);
  EXPECT_EQ(lefwBusBitChars("[]"), LEFW_OK);
  EXPECT_EQ(lefwStartArray("core_array"), LEFW_OK);
  // The fourth argument is the orientation code, ahead of the counts and steps: 0 prints as N
  // here, and 6 as FS in the next call.
  EXPECT_EQ(lefwArraySite("CORE", 0, 0, 0, 10, 1, 0.38, 0), LEFW_OK);
  EXPECT_EQ(lefwArrayCanplace("CORE", 0, 1.71, 6, 10, 1, 0.38, 0), LEFW_OK);
  EXPECT_EQ(lefwArrayCannotoccupy("PAD", 5, 5, 1, 1, 1, 0, 0), LEFW_OK);
  EXPECT_EQ(lefwStartArrayFloorplan("fp1"), LEFW_OK);
  EXPECT_EQ(lefwArrayFloorplan("CANPLACE", "CORE", 0, 0, 4, 2, 3, 1.5, 2.5), LEFW_OK);
  EXPECT_EQ(lefwArrayFloorplan("CANNOTOCCUPY", "CORE", 1, 1, 7, 1, 1, 0, 0), LEFW_OK);
  EXPECT_EQ(lefwEndArrayFloorplan("fp1"), LEFW_OK);
  EXPECT_EQ(lefwStartArrayDefaultCap(2), LEFW_OK);
  EXPECT_EQ(lefwArrayDefaultCap(1, 0.5), LEFW_OK);
  EXPECT_EQ(lefwArrayDefaultCap(4, 1.25), LEFW_OK);
  EXPECT_EQ(lefwEndArrayDefaultCap(), LEFW_OK);
  EXPECT_EQ(lefwEndArray("core_array"), LEFW_OK);
  EXPECT_EQ(out.text(),
            "BUSBITCHARS \"[]\" ;\n"
            "ARRAY core_array\n"
            "  SITE CORE 0 0 N DO 10 BY 1 STEP 0.38 0 ;\n"
            "  CANPLACE CORE 0 1.71 FS DO 10 BY 1 STEP 0.38 0 ;\n"
            "  CANNOTOCCUPY PAD 5 5 W DO 1 BY 1 STEP 0 0 ;\n"
            "  FLOORPLAN fp1\n"
            "    CANPLACE CORE 0 0 FN DO 2 BY 3 STEP 1.5 2.5 ;\n"
            "    CANNOTOCCUPY CORE 1 1 FE DO 1 BY 1 STEP 0 0 ;\n"
            "  END fp1\n"
            "  DEFAULTCAP 2\n"
            "    MINPINS 1 WIRECAP 0.5 ;\n"
            "    MINPINS 4 WIRECAP 1.25 ;\n"
            "  END DEFAULTCAP\n"
            "END core_array\n\n");
}

TEST(LefWriter, RejectsCallsOutOfOrderOrWithBadData) {
  // A null file leaves the writer uninitialized, so the two calls after it fail the same way.
  ASSERT_EQ(lefwInit(nullptr), LEFW_UNINITIALIZED);
  EXPECT_EQ(lefwBusBitChars("[]"), LEFW_UNINITIALIZED);
  EXPECT_EQ(lefwStartArray("a"), LEFW_UNINITIALIZED);

  Capture out;
  ASSERT_EQ(lefwInit(out.f), LEFW_OK);
  EXPECT_EQ(lefwArraySite("CORE", 0, 0, 0, 1, 1, 0, 0), LEFW_BAD_ORDER);
  EXPECT_EQ(lefwEndArray("a"), LEFW_BAD_ORDER);
  EXPECT_EQ(lefwArrayDefaultCap(1, 1), LEFW_BAD_ORDER);
  EXPECT_EQ(lefwArrayFloorplan("CANPLACE", "CORE", 0, 0, 0, 1, 1, 0, 0), LEFW_BAD_ORDER);
  EXPECT_EQ(lefwBusBitChars(nullptr), LEFW_BAD_DATA);
  ASSERT_EQ(lefwStartArray("a"), LEFW_OK);
  EXPECT_EQ(lefwStartArray("b"), LEFW_BAD_ORDER);
  EXPECT_EQ(lefwBusBitChars("[]"), LEFW_BAD_ORDER);
  // Orientations run from 0 to 7, so 8 and -1 sit just outside each end.
  EXPECT_EQ(lefwArraySite("CORE", 0, 0, 8, 1, 1, 0, 0), LEFW_BAD_DATA);
  EXPECT_EQ(lefwArraySite("CORE", 0, 0, -1, 1, 1, 0, 0), LEFW_BAD_DATA);
  ASSERT_EQ(lefwStartArrayFloorplan("fp"), LEFW_OK);
  EXPECT_EQ(lefwArraySite("CORE", 0, 0, 0, 1, 1, 0, 0), LEFW_BAD_ORDER);
  EXPECT_EQ(lefwArrayFloorplan("SITE", "CORE", 0, 0, 0, 1, 1, 0, 0), LEFW_BAD_DATA);
  EXPECT_EQ(lefwEndArray("a"), LEFW_BAD_ORDER);
  // A wrong name is refused without closing the block, which is why the matching call that follows
  // still succeeds.
  EXPECT_EQ(lefwEndArrayFloorplan("other"), LEFW_BAD_DATA);
  EXPECT_EQ(lefwEndArrayFloorplan("fp"), LEFW_OK);
  EXPECT_EQ(lefwEndArray("b"), LEFW_BAD_DATA);
  EXPECT_EQ(lefwEndArray("a"), LEFW_OK);
  // Only the accepted calls show up.
  EXPECT_EQ(out.text(), "ARRAY a\n  FLOORPLAN fp\n  END fp\nEND a\n\n");
}

}  // namespace
