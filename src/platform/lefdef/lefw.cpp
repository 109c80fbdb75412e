/*
 * Writes the bus bit characters and ARRAY blocks of a LEF file as text to a stdio stream. One
 * file-wide state holds the stream, the open blocks and their names, so all calls share a single
 * output and lefwInit has to come first. A statement call checks the state, then any arguments it
 * restricts, and only then prints and updates the state, so a refused call changes nothing.
 * FLOORPLAN and DEFAULTCAP blocks open directly in an ARRAY body, and an open one has to end
 * before another starts or the ARRAY ends.
 */
#include "lefw.h"

#include <cstring>
#include <string>

#include "reader_core.h"

namespace {

// The flags nest: inFloorplan and inDefaultCap are set only while inArray is true, and never both
// at once. The names are kept to check the matching END call.
struct WriterState {
  FILE* out = nullptr;
  bool inArray = false;
  bool inFloorplan = false;
  bool inDefaultCap = false;
  std::string arrayName;
  std::string floorplanName;
};

WriterState w;

// Checks that the writer is initialised and inside an ARRAY body (not inside a
// FLOORPLAN or DEFAULTCAP block).
int inArrayBody() {
  if (!w.out) return LEFW_UNINITIALIZED;
  if (!w.inArray || w.inFloorplan || w.inDefaultCap) return LEFW_BAD_ORDER;
  return LEFW_OK;
}

// <indent><keyword> <name> <x> <y> <orient> DO <numX> BY <numY> STEP <stepX> <stepY> ;
int writeSite(const char* indent, const char* keyword, const char* name, double origX,
              double origY, int orient, double numX, double numY, double stepX, double stepY) {
  const char* o = lefdef_detail::orientName(orient);  // "" for a bad code
  if (!name || !*name || !*o) return LEFW_BAD_DATA;
  // With %g whole values print without decimals: SITE, core, origin 0 0, code 0, counts 10 and 5
  // and steps 0.2 and 1.4 give "SITE core 0 0 N DO 10 BY 5 STEP 0.2 1.4 ;" after the indent.
  fprintf(w.out, "%s%s %s %g %g %s DO %g BY %g STEP %g %g ;\n", indent, keyword, name, origX, origY,
          o, numX, numY, stepX, stepY);
  return LEFW_OK;
}

int sitePattern(const char* keyword, const char* name, double origX, double origY, int orient,
                double numX, double numY, double stepX, double stepY) {
  int st = inArrayBody();
  if (st != LEFW_OK) return st;
  return writeSite("  ", keyword, name, origX, origY, orient, numX, numY, stepX, stepY);
}

}  // namespace

int lefwInit(FILE* file) {
  // Blocks left open on an earlier stream are forgotten; that stream gets no END lines and is not
  // closed.
  w = WriterState();
  w.out = file;
  return file ? LEFW_OK : LEFW_UNINITIALIZED;
}

int lefwBusBitChars(const char* busBitChars) {
  if (!w.out) return LEFW_UNINITIALIZED;
  if (w.inArray) return LEFW_BAD_ORDER;
  if (!busBitChars || !*busBitChars) return LEFW_BAD_DATA;
  fprintf(w.out, "BUSBITCHARS \"%s\" ;\n", busBitChars);
  return LEFW_OK;
}

int lefwStartArray(const char* name) {
  if (!w.out) return LEFW_UNINITIALIZED;
  if (w.inArray) return LEFW_BAD_ORDER;
  if (!name || !*name) return LEFW_BAD_DATA;
  fprintf(w.out, "ARRAY %s\n", name);
  w.inArray = true;
  w.arrayName = name;
  return LEFW_OK;
}

int lefwEndArray(const char* name) {
  int st = inArrayBody();
  if (st != LEFW_OK) return st;
  // The null test comes first because comparing a std::string with a null pointer is undefined. On
  // a mismatch the array stays open.
  if (!name || w.arrayName != name) return LEFW_BAD_DATA;
  fprintf(w.out, "END %s\n\n", name);
  w.inArray = false;
  w.arrayName.clear();
  return LEFW_OK;
}

int lefwArraySite(const char* name, double origX, double origY, int orient, double numX,
                  double numY, double stepX, double stepY) {
  return sitePattern("SITE", name, origX, origY, orient, numX, numY, stepX, stepY);
}

int lefwArrayCanplace(const char* name, double origX, double origY, int orient, double numX,
                      double numY, double stepX, double stepY) {
  return sitePattern("CANPLACE", name, origX, origY, orient, numX, numY, stepX, stepY);
}

int lefwArrayCannotoccupy(const char* name, double origX, double origY, int orient, double numX,
                          double numY, double stepX, double stepY) {
  return sitePattern("CANNOTOCCUPY", name, origX, origY, orient, numX, numY, stepX, stepY);
}

int lefwStartArrayFloorplan(const char* name) {
  int st = inArrayBody();
  if (st != LEFW_OK) return st;
  if (!name || !*name) return LEFW_BAD_DATA;
  fprintf(w.out, "  FLOORPLAN %s\n", name);
  w.inFloorplan = true;
  w.floorplanName = name;
  return LEFW_OK;
}

int lefwArrayFloorplan(const char* siteType, const char* name, double origX, double origY,
                       int orient, double numX, double numY, double stepX, double stepY) {
  if (!w.out) return LEFW_UNINITIALIZED;
  // This flag alone is enough: a FLOORPLAN opens only in an ARRAY body, and lefwEndArray refuses
  // while the flag is set.
  if (!w.inFloorplan) return LEFW_BAD_ORDER;
  // The accepted type is printed as the statement keyword, so the match is exact and
  // case-sensitive.
  if (!siteType || (strcmp(siteType, "CANPLACE") != 0 && strcmp(siteType, "CANNOTOCCUPY") != 0))
    return LEFW_BAD_DATA;
  return writeSite("    ", siteType, name, origX, origY, orient, numX, numY, stepX, stepY);
}

int lefwEndArrayFloorplan(const char* name) {
  if (!w.out) return LEFW_UNINITIALIZED;
  if (!w.inFloorplan) return LEFW_BAD_ORDER;
  if (!name || w.floorplanName != name) return LEFW_BAD_DATA;
  fprintf(w.out, "  END %s\n", name);
  w.inFloorplan = false;
  w.floorplanName.clear();
  return LEFW_OK;
}

int lefwStartArrayDefaultCap(int count) {
  int st = inArrayBody();
  if (st != LEFW_OK) return st;
  if (count < 0) return LEFW_BAD_DATA;
  fprintf(w.out, "  DEFAULTCAP %d\n", count);
  w.inDefaultCap = true;
  return LEFW_OK;
}

int lefwArrayDefaultCap(double numPins, double cap) {
  if (!w.out) return LEFW_UNINITIALIZED;
  if (!w.inDefaultCap) return LEFW_BAD_ORDER;
  fprintf(w.out, "    MINPINS %g WIRECAP %g ;\n", numPins, cap);
  return LEFW_OK;
}

int lefwEndArrayDefaultCap() {
  if (!w.out) return LEFW_UNINITIALIZED;
  if (!w.inDefaultCap) return LEFW_BAD_ORDER;
  fprintf(w.out, "  END DEFAULTCAP\n");
  w.inDefaultCap = false;
  return LEFW_OK;
}
