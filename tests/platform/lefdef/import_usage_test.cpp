// The layer used the way the LEF/DEF import uses it: callbacks declared with
// `void* ud`, one `void*` callback serving many DEF object types, integer and
// string types registered with `void*` callbacks, helpers that take non-const
// sub-objects, and the string table keyed by the names the reader delivers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "defr.h"
#include "lefr.h"
#include "lefw.h"
#include "strtab.h"
#include "support.h"

namespace {

// Shared by the callbacks of both tests. All tests of a program run in one process, so each test
// clears it before its read, or the lines of an earlier test would show up in the comparison.
std::vector<std::string> g_seen;

// ---------------------------------------------------------------- LEF side

int viaLayers(lefiVia* via) { return via->numLayers(); }
double spacingOf(lefiSpacing* s) { return s->distance(); }
int ruleLayerHasRect(lefiViaRuleLayer* l) { return l->hasRect(); }
int geometryItems(lefiGeometries* g) { return g->numItems(); }

// Sums two things over the whole rule: the layers of the vias defined inside it and the distances
// of its SAMENET lines. One via with two layers and one distance of 0.5 log as "nondefault 2
// 0.500000", since std::to_string prints a double with six decimals.
int nonDefaultCB(lefrCallbackType_e, lefiNonDefault* nd, void*) {
  int layers = 0;
  double spacing = 0;
  for (int i = 0; i < nd->numVias(); ++i) layers += viaLayers(nd->viaRule(i));
  for (int i = 0; i < nd->numSpacingRules(); ++i) spacing += spacingOf(nd->spacingRule(i));
  g_seen.push_back("nondefault " + std::to_string(layers) + " " + std::to_string(spacing));
  return 0;
}
// hasRect is added up as a number, so the result is the count of layers that carry a RECT. In the
// sample, m1 has one and m2 has none, which gives 1.
int viaRuleCB(lefrCallbackType_e, lefiViaRule* r, void*) {
  int rects = 0;
  for (int i = 0; i < r->numLayers(); ++i) rects += ruleLayerHasRect(r->layer(i));
  g_seen.push_back("viarule rects " + std::to_string(rects));
  return 0;
}
// A LAYER line is an item of its own beside the shapes drawn on it, so a port with one layer and
// one rectangle counts 2.
int pinCB(lefrCallbackType_e, lefiPin* p, void*) {
  int items = 0;
  for (int i = 0; i < p->numPorts(); ++i) items += geometryItems(p->port(i));
  g_seen.push_back(std::string("pin ") + p->name() + " items " + std::to_string(items));
  return 0;
}
int obstructionCB(lefrCallbackType_e, lefiObstruction* o, void*) {
  g_seen.push_back("obs items " + std::to_string(geometryItems(o->geometries())));
  return 0;
}

// Macro classes the way the import keeps them: a name table of records.
struct MacroRec {
  std::string name, cls;
  double w = 0, h = 0;
};
// Owns the records. They are held by pointer so that their addresses, which the table stores, stay
// valid when the vector grows. The last element is the macro being read.
std::vector<MacroRec*> g_macros;
STR_TABLE g_libcells;

// Has to run before the other two macro callbacks, because both of them write to g_macros.back().
int macroBeginCB(lefrCallbackType_e, const char* name, void*) {
  g_macros.push_back(new MacroRec{name, "", 0, 0});
  // The key is taken from the record's own string, not from the argument, so it lives as long as
  // the record does.
  STR_add_to_stringtab(g_libcells, g_macros.back()->name.c_str(), g_macros.back());
  return 0;
}
int macroClassTypeCB(lefrCallbackType_e, const char* cls, void*) {
  g_macros.back()->cls = cls;
  return 0;
}
// Delivered after the macro's body has been read. A macro without SIZE, such as core1 in the
// sample, keeps the 0 by 0 it was created with.
int macroCB(lefrCallbackType_e, lefiMacro* m, void*) {
  if (m->hasSize()) {
    g_macros.back()->w = m->sizeX();
    g_macros.back()->h = m->sizeY();
  }
  return 0;
}
// Hands the writer's status straight back as the callback's result. The library text of this test
// has no ARRAY, so what is exercised is that a function of this shape can be registered.
int arrayBeginCB(lefrCallbackType_e, const char* name, void*) { return lefwStartArray(name); }

TEST(ImportUsage, LefCallbacksAndHelpersWithTheImportsShapes) {
  lefrInit();
  lefrSetMacroBeginCbk(macroBeginCB);
  lefrSetMacroClassTypeCbk(macroClassTypeCB);
  lefrSetMacroCbk(macroCB);
  lefrSetPinCbk(pinCB);
  lefrSetObstructionCbk(obstructionCB);
  lefrSetNonDefaultCbk(nonDefaultCB);
  lefrSetViaRuleCbk(viaRuleCB);
  lefrSetArrayBeginCbk(arrayBeginCB);
  lefrSetUserData(reinterpret_cast<void*>(3));
  lefrSetRegisterUnusedCallbacks();
  // Must exist before the read, since macroBeginCB adds to it. With TABLE_USE_CASE keys differ by
  // case: "PADX" is found further down and "padx" is not.
  g_libcells = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&LIBCELLS", TABLE_USE_CASE);
  g_seen.clear();
  std::string lef =
      "VIARULE r GENERATE\n LAYER m1 ;\n  RECT -1 -1 1 1 ;\n LAYER m2 ;\nEND r\n"
      "NONDEFAULTRULE nd\n VIA v\n  LAYER m1 ;\n  LAYER cut ;\n END v\n"
      " SPACING\n  SAMENET m1 m1 0.5 ;\n END SPACING\nEND nd\n"
      "MACRO PADX\n CLASS pad input ;\n SIZE 60 BY 120 ;\n PIN P\n  PORT\n   LAYER m1 ;\n"
      "   RECT 0 0 1 1 ;\n  END\n END P\n OBS\n  LAYER m1 ;\n  RECT 0 0 2 2 ;\n END\nEND PADX\n"
      "MACRO core1\n CLASS CORE ;\nEND core1\nMACRO padlike\n CLASS PADDING ;\nEND padlike\n";
  // The stream works on the string's own buffer, so lef has to stay alive and unchanged until
  // fclose.
  FILE* f = fmemopen(lef.data(), lef.size(), "rb");
  ASSERT_EQ(lefrRead(f, "lib.lef", nullptr), 0);
  fclose(f);
  // The macro callbacks write to g_macros instead of g_seen, which is why none of the three macros
  // has a line here.
  EXPECT_EQ(g_seen, (std::vector<std::string>{"viarule rects 1", "nondefault 2 0.500000",
                                              "pin P items 2", "obs items 2"}));
  MacroRec* r = nullptr;
  ASSERT_EQ(STR_present_in_stringtab(g_libcells, "PADX", &r), 1);
  EXPECT_EQ(r->cls, "PAD INPUT") << "the class string is whole, in upper case";
  EXPECT_EQ(r->w, 60);
  EXPECT_EQ(r->h, 120);
  ASSERT_EQ(STR_present_in_stringtab(g_libcells, "core1", &r), 1);
  EXPECT_EQ(r->cls, "CORE");
  ASSERT_EQ(STR_present_in_stringtab(g_libcells, "padlike", &r), 1);
  EXPECT_EQ(r->cls, "PADDING") << "a class that only begins with PAD stays itself";
  EXPECT_EQ(STR_present_in_stringtab(g_libcells, "padx", &r), 0);
  // The table goes first and the records after it, because its keys and values were given as
  // pointers into those records.
  STR_destroy_stringtab(g_libcells);
  for (MacroRec* m : g_macros) delete m;
  g_macros.clear();
}

// ---------------------------------------------------------------- DEF side

int cls(defrCallbackType_e c, void* cl, void*) {
  // The type argument alone tells what cl points to. Each cast has to match the object delivered
  // for that type, and the compiler cannot check it.
  switch (c) {
    case defrDieAreaCbkType: {
      defiBox* b = static_cast<defiBox*>(cl);
      g_seen.push_back("die " + std::to_string(b->xh()) + " " + std::to_string(b->yh()));
      break;
    }
    case defrPinCbkType:
      g_seen.push_back(std::string("pin ") + static_cast<defiPin*>(cl)->pinName() + " net " +
                       static_cast<defiPin*>(cl)->netName());
      break;
    case defrDefaultCapCbkType:
      // Here the pointer is not an address: the integer travels in its bits, so it is converted
      // and never dereferenced. DEFAULTCAP 1 arrives as 1.
      g_seen.push_back("defaultcap " + std::to_string(static_cast<int>(reinterpret_cast<intptr_t>(cl))));
      break;
    case defrPinCapCbkType: g_seen.push_back("pincap"); break;
    case defrRowCbkType: g_seen.push_back(std::string("row ") + static_cast<defiRow*>(cl)->name()); break;
    // For a track, macro() yields the axis letter, so "TRACKS Y 5 ..." logs "track Y".
    case defrTrackCbkType: g_seen.push_back(std::string("track ") + static_cast<defiTrack*>(cl)->macro()); break;
    case defrGcellGridCbkType: g_seen.push_back("gcell"); break;
    case defrViaCbkType: g_seen.push_back(std::string("via ") + static_cast<defiVia*>(cl)->name()); break;
    case defrRegionCbkType: g_seen.push_back("region"); break;
    // Both types deliver a plain string. The group "- g1 u1" therefore logs "group g1" and then
    // "group u1", and the group object follows as "group end".
    case defrGroupNameCbkType:
    case defrGroupMemberCbkType: g_seen.push_back(std::string("group ") + static_cast<const char*>(cl)); break;
    case defrGroupCbkType: g_seen.push_back("group end"); break;
    case defrBlockageCbkType: g_seen.push_back("blockage"); break;
    case defrSiteCbkType:
    case defrCanplaceCbkType:
    case defrCannotOccupyCbkType: g_seen.push_back(std::string("site ") + static_cast<defiSite*>(cl)->name()); break;
    // Several types registered with this function, such as slots and fills, have no case. The
    // sample holds none of them; one that did arrive would leave an extra line and a nonzero
    // status.
    default: g_seen.push_back("other " + std::to_string(c)); return 1;
  }
  return 0;
}
// Component counts are negated to tell them apart from the other sections that share this
// callback: COMPONENTS 2 logs "start -2" and NETS 2 logs "start 2".
int cs(defrCallbackType_e c, int num, void*) {
  g_seen.push_back("start " + std::to_string(c == defrComponentStartCbkType ? -num : num));
  return 0;
}
int endfunc(defrCallbackType_e, void*, void*) {
  g_seen.push_back("end");
  return 0;
}
int units(defrCallbackType_e, double d, void*) {
  g_seen.push_back("units " + std::to_string(static_cast<int>(d)));
  return 0;
}
// The orientation is logged as the reader's number: E shows as 3 and N as 0.
int compf(defrCallbackType_e, defiComponent* co, void*) {
  g_seen.push_back(std::string("comp ") + co->id() + " " + co->name() + " fixed " +
                   std::to_string(co->isFixed()) + " " + std::to_string(co->placementX()) + " " +
                   std::to_string(co->placementY()) + " " + std::to_string(co->placementOrient()));
  return 0;
}
// Connections are joined as instance.pin. A connection to a chip pin has the word PIN as its
// instance, so "( PIN IO0 )" becomes "PIN.IO0". A net without connections logs its name alone.
int netf(defrCallbackType_e, defiNet* net, void*) {
  std::string s = std::string("net ") + net->name();
  for (int i = 0; i < net->numConnections(); ++i) s += std::string(" ") + net->instance(i) + "." + net->pin(i);
  g_seen.push_back(s);
  return 0;
}

class ImportUsageDef : public InTempDir {};

TEST_F(ImportUsageDef, OneVoidCallbackServesTheObjectStringAndIntegerTypes) {
  defrInit();
  defrSetUserData(reinterpret_cast<void*>(3));
  defrSetSiteCbk(cls);
  defrSetCanplaceCbk(cls);
  defrSetCannotOccupyCbk(cls);
  defrSetDieAreaCbk(cls);
  defrSetPinCapCbk(cls);
  defrSetPinCbk(cls);
  defrSetPinPropCbk(cls);
  defrSetDefaultCapCbk(cls);
  defrSetRowCbk(cls);
  defrSetTrackCbk(cls);
  defrSetGcellGridCbk(cls);
  defrSetViaCbk(cls);
  defrSetRegionCbk(cls);
  defrSetGroupNameCbk(cls);
  defrSetGroupMemberCbk(cls);
  defrSetGroupCbk(cls);
  defrSetScanchainCbk(cls);
  defrSetIOTimingCbk(cls);
  defrSetFPCCbk(cls);
  defrSetTimingDisableCbk(cls);
  defrSetPartitionCbk(cls);
  defrSetBlockageCbk(cls);
  defrSetSlotCbk(cls);
  defrSetFillCbk(cls);
  defrSetComponentStartCbk(cs);
  defrSetNetStartCbk(cs);
  defrSetStartPinsCbk(cs);
  defrSetSNetStartCbk(cs);
  defrSetGroupsStartCbk(cs);
  defrSetViaStartCbk(cs);
  defrSetComponentEndCbk(endfunc);
  defrSetNetEndCbk(endfunc);
  defrSetPinEndCbk(endfunc);
  defrSetSNetEndCbk(endfunc);
  defrSetGroupsEndCbk(endfunc);
  defrSetViaEndCbk(endfunc);
  defrSetDesignEndCbk(endfunc);
  defrSetUnitsCbk(units);
  defrSetComponentCbk(compf);
  defrSetAddPathToNet();
  defrSetNetCbk(netf);
  // The three hooks have to belong to one allocator, since blocks from the first are passed to the
  // other two. They take int sizes, hence the casts, and capture nothing, so they convert to plain
  // function pointers.
  defrSetMallocFunction([](int n) { return malloc(static_cast<size_t>(n)); });
  defrSetReallocFunction([](void* p, int n) { return realloc(p, static_cast<size_t>(n)); });
  defrSetFreeFunction([](void* p) { free(p); });
  defrSetDeltaNumberLines(50);
  defrSetRegisterUnusedCallbacks();
  g_seen.clear();
  std::string def =
      "VERSION 5.5 ;\nDESIGN chip ;\nUNITS DISTANCE MICRONS 100 ;\n"
      "DIEAREA ( 0 0 ) ( 20000 10000 ) ;\nSITE core 0 0 N DO 1 BY 1 STEP 0 0 ;\n"
      "ROW r0 core 0 0 N DO 10 BY 1 STEP 100 0 ;\nTRACKS Y 5 DO 3 STEP 10 LAYER m1 ;\n"
      "GCELLGRID X 0 DO 2 STEP 100 ;\nDEFAULTCAP 1 ;\n MINPINS 1 WIRECAP 1 ;\nEND DEFAULTCAP\n"
      "VIAS 1 ;\n- v1 + RECT m1 ( 0 0 ) ( 1 1 ) ;\nEND VIAS\n"
      "COMPONENTS 2 ;\n- pad0 PADX + FIXED ( 0 5000 ) E ;\n- u1 core1 + PLACED ( 100 100 ) N ;\n"
      "END COMPONENTS\nPINS 1 ;\n- IO0 + NET n0 + DIRECTION INPUT ;\nEND PINS\n"
      "SPECIALNETS 1 ;\n- VDD ( * VDD ) ;\nEND SPECIALNETS\n"
      "NETS 2 ;\n- n0 ( PIN IO0 ) ( pad0 P ) ( u1 A ) ;\n- IO0 ;\nEND NETS\n"
      "GROUPS 1 ;\n- g1 u1 ;\nEND GROUPS\nEND DESIGN\n";
  FILE* f = fmemopen(def.data(), def.size(), "rb");
  ASSERT_EQ(defrRead(f, "chip.def", nullptr, 0), 0);
  fclose(f);
  // No callback is set for a special net itself, so that section shows as "start 1" directly
  // followed by "end". The last two "end" lines come from the groups section and from the design.
  EXPECT_EQ(g_seen, (std::vector<std::string>{
                        "units 100", "die 20000 10000", "site core", "row r0", "track Y", "gcell",
                        "defaultcap 1", "pincap", "start 1", "via v1", "end", "start -2",
                        "comp pad0 PADX fixed 1 0 5000 3", "comp u1 core1 fixed 0 100 100 0", "end",
                        "start 1", "pin IO0 net n0", "end", "start 1", "end", "start 2",
                        "net n0 PIN.IO0 pad0.P u1.A", "net IO0", "end", "start 1", "group g1",
                        "group u1", "group end", "end", "end"}));
}

}  // namespace
