/*
 * Feeds DEF texts and design files to the defr reader and checks what its callbacks deliver. For
 * inline texts, registerAll ties formatting callbacks to the reader, readDef plays a string
 * through a memory stream, and each callback appends text to g_log, which the tests compare as a
 * whole. For design files, readReal collects components, nets and pins into a Got passed as user
 * data, and checkAgainstScan compares them with a separate regex scan of the same file. Callbacks
 * and options are global state in the reader, so a test that wants a smaller set calls defrInit,
 * then registers, then reads.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <regex>
#include <string>
#include <vector>

#include "defr.h"
#include "support.h"

namespace {

// ---------------------------------------------------------------- recorder

const char* typeName(defrCallbackType_e t) {
  // The table is indexed directly by the enum value, with no range check, so its order must follow
  // defrCallbackType_e entry for entry. A name inserted or left out in the middle would shift the
  // label of each later type in the expected logs.
  static const char* const names[] = {
      "?", "Design", "Technology", "PropDefStart", "Prop", "PropDefEnd", "Component", "Net",
      "SNet", "Path", "History", "ArrayName", "FloorPlanName", "Divider", "BusBit", "Assertion",
      "Constraint", "AssertionsStart", "ConstraintsStart", "ComponentStart", "PinPropStart",
      "NetStart", "StartPins", "ViaStart", "RegionStart", "SNetStart", "GroupsStart",
      "ScanchainsStart", "IOTimingsStart", "FPCStart", "TimingDisablesStart", "PartitionsStart",
      "BlockageStart", "SlotStart", "FillStart", "NetExt", "ComponentExt", "PinExt", "ViaExt",
      "NetConnectionExt", "GroupExt", "ScanChainExt", "IoTimingsExt", "PartitionsExt", "Units",
      "Version", "VersionStr", "CaseSensitive", "Site", "Canplace", "CannotOccupy", "DieArea",
      "PinCap", "Pin", "PinProp", "DefaultCap", "Row", "Track", "GcellGrid", "Via", "Region",
      "GroupName", "GroupMember", "Group", "Scanchain", "IOTiming", "FPC", "TimingDisable",
      "Partition", "Blockage", "Slot", "Fill", "AssertionsEnd", "ComponentEnd", "ConstraintsEnd",
      "NetEnd", "FPCEnd", "GroupsEnd", "IOTimingsEnd", "PartitionsEnd", "RegionEnd", "SNetEnd",
      "ScanchainsEnd", "PinEnd", "TimingDisablesEnd", "ViaEnd", "PinPropEnd", "BlockageEnd",
      "SlotEnd", "FillEnd", "DesignEnd"};
  return names[t];
}

// Works on the property base that rows, regions, components, nets and pin properties share, so
// their callbacks can append the same text. Each property prints as name=value/type/isNumber: the
// row property rowprop with value xyz becomes " prop rowprop=xyz/S/0". With no properties the
// result is empty and the caller's line is unchanged.
std::string props(const defiPropHolder* h) {
  std::string s;
  for (int i = 0; i < h->numProps(); ++i)
    s += fmt(" prop %s=%s/%c/%d", h->propName(i), h->propValue(i), h->propType(i), h->propIsNumber(i));
  return s;
}

// Serves the types that hold a rectangle list: regions, blockages, slots and fills. Corners print
// as xl yl xh yh, so "( 0 0 ) ( 1000 1000 )" becomes " [0 0 1000 1000]". The leading blank lets
// callers append it straight to their own text.
std::string rects(const defiRectList* r) {
  std::string s;
  for (int i = 0; i < r->numRectangles(); ++i)
    s += fmt(" [%d %d %d %d]", r->xl(i), r->yl(i), r->xh(i), r->yh(i));
  return s;
}

// Walks the path as a stream of elements. next() returns the kind of the current element, and only
// the getter for that kind is then called. The path "metal1 TAPER ( 1 2 ) ( 3 * )" gives "
// L:metal1 TAPER (1,2) (3,2)", the star having already been replaced by the last y.
std::string pathText(defiPath* p) {
  std::string s;
  // The traversal position lives inside the path object, so it is reset first; otherwise a path
  // that had been walked before would continue from where that walk ended.
  p->initTraverse();
  int x, y, e, a, b;
  for (int t = p->next(); t != DEFIPATH_DONE; t = p->next()) {
    switch (t) {
      case DEFIPATH_LAYER: s += fmt(" L:%s", p->getLayer()); break;
      case DEFIPATH_VIA: s += fmt(" V:%s", p->getVia()); break;
      case DEFIPATH_VIAROTATION: s += fmt(" R:%s", p->getViaRotationStr()); break;
      case DEFIPATH_WIDTH: s += fmt(" W:%d", p->getWidth()); break;
      case DEFIPATH_POINT: p->getPoint(&x, &y); s += fmt(" (%d,%d)", x, y); break;
      case DEFIPATH_FLUSHPOINT: p->getFlushPoint(&x, &y, &e); s += fmt(" (%d,%d,%d)", x, y, e); break;
      case DEFIPATH_TAPER: s += " TAPER"; break;
      case DEFIPATH_TAPERRULE: s += fmt(" TR:%s", p->getTaperRule()); break;
      case DEFIPATH_STYLE: s += fmt(" S:%d", p->getStyle()); break;
      case DEFIPATH_SHAPE: s += fmt(" SH:%s", p->getShape()); break;
      case DEFIPATH_VIADATA: p->getViaData(&x, &y, &a, &b); s += fmt(" DO:%d,%d,%d,%d", x, y, a, b); break;
      // An element kind without a case of its own still leaves a mark with its number, so it makes
      // a comparison fail instead of vanishing from the text.
      default: s += fmt(" ?%d", t);
    }
  }
  return s;
}

// Nets and subnets are different types that both offer wire(int), so the caller passes the
// accessor as a function and the formatting is written once. Each wire prints its type, then the
// shielded net if it has one, then each path in braces. A wire without paths prints its type
// alone.
std::string wires(int n, std::function<defiWire*(int)> get) {
  std::string s;
  for (int i = 0; i < n; ++i) {
    defiWire* w = get(i);
    s += fmt(" wire %s", w->wireType());
    if (w->wireShieldNetName()[0] != '\0') s += fmt(" shielding %s", w->wireShieldNetName());
    for (int k = 0; k < w->numPaths(); ++k) s += " {" + pathText(w->path(k)) + " }";
  }
  return s;
}

// readDef stores here the pointer it hands to defrRead, and CHECK_UD counts the callbacks that
// received a different one. Counting rather than asserting keeps the callbacks free of test
// macros; a test checks g_badUd once after the read.
void* g_expectUd;
int g_badUd;
#define CHECK_UD(ud) \
  if ((ud) != g_expectUd) ++g_badUd

// Returns what add returns, as the other recording callbacks do. That value goes back to the
// reader, and a nonzero one ends the read, which is how g_stopAt can stop a read at a chosen log
// entry.
int onStr(defrCallbackType_e t, const char* s, defiUserData ud) {
  CHECK_UD(ud);
  return add(fmt("%s %s", typeName(t), s));
}
int onDbl(defrCallbackType_e t, double d, defiUserData ud) {
  CHECK_UD(ud);
  return add(fmt("%s %g", typeName(t), d));
}
int onInt(defrCallbackType_e t, int v, defiUserData ud) {
  CHECK_UD(ud);
  return add(fmt("%s %d", typeName(t), v));
}
// The object pointer is ignored, so this fits the section start and end events that carry nothing
// worth printing. Only the type name is logged.
int onVoid(defrCallbackType_e t, void*, defiUserData ud) {
  CHECK_UD(ud);
  return add(typeName(t));
}
// Each has-flag is printed before the values it governs, so a real zero can be told from an absent
// one. "RANGE 1 100" gives range=1:1:100, a property without a range gives range=0:0:0, and the
// default 0.000 gives num=1:0.
int onProp(defrCallbackType_e, defiProp* p, defiUserData) {
  return add(fmt("Prop %s %s %c range=%d:%g:%g num=%d:%g str=%d:%s", p->propType(), p->propName(),
                 p->dataType(), p->hasRange(), p->left(), p->right(), p->hasNumber(), p->number(),
                 p->hasString(), p->string()));
}
int onSite(defrCallbackType_e t, defiSite* s, defiUserData) {
  return add(fmt("%s %s %g %g %s DO %g BY %g STEP %g %g", typeName(t), s->name(), s->x_orig(),
                 s->y_orig(), s->orientStr(), s->x_num(), s->y_num(), s->x_step(), s->y_step()));
}
int onBox(defrCallbackType_e, defiBox* b, defiUserData) {
  return add(fmt("DieArea %d %d %d %d", b->xl(), b->yl(), b->xh(), b->yh()));
}
// hasDo and hasDoStep precede their numbers for the same reason as in onProp: a row without a DO
// clause prints do=0:0:0 step=0:0:0, while a given "STEP 380 0" prints step=1:380:0.
int onRow(defrCallbackType_e, defiRow* r, defiUserData) {
  return add(fmt("Row %s %s %g %g %s do=%d:%g:%g step=%d:%g:%g", r->name(), r->macro(), r->x(),
                 r->y(), r->orientStr(), r->hasDo(), r->xNum(), r->yNum(), r->hasDoStep(),
                 r->xStep(), r->yStep()) + props(r));
}
int onTrack(defrCallbackType_e, defiTrack* t, defiUserData) {
  std::string s = fmt("Track %s %g %g %g", t->macro(), t->x(), t->xNum(), t->xStep());
  for (int i = 0; i < t->numLayers(); ++i) s += fmt(" %s", t->layer(i));
  return add(s);
}
int onGcell(defrCallbackType_e, defiGcellGrid* g, defiUserData) {
  return add(fmt("GcellGrid %s %d %d %g", g->macro(), g->x(), g->xNum(), g->xStep()));
}
int onPinCap(defrCallbackType_e, defiPinCap* p, defiUserData) {
  return add(fmt("PinCap %d %g", p->pin(), p->cap()));
}
// Prints one name and box per layer. The expected log relies on ordered corners: the via1
// rectangle written as ( 35 35 ) ( -35 -35 ) must come out as [-35 -35 35 35].
int onVia(defrCallbackType_e, defiVia* v, defiUserData) {
  std::string s = fmt("Via %s pattern=%s", v->name(), v->pattern());
  for (int i = 0; i < v->numLayers(); ++i) {
    const defiBox* b = v->layerRect(i);
    s += fmt(" %s[%d %d %d %d]", v->layerName(i), b->xl(), b->yl(), b->xh(), b->yh());
  }
  return add(s);
}
int onRegion(defrCallbackType_e, defiRegion* r, defiUserData) {
  return add(fmt("Region %s type=%s", r->name(), r->type()) + rects(r) + props(r));
}
// The status code is printed together with the four predicates so that a disagreement between them
// shows. The orientation is printed as its number: N is 0, E is 3, FS is 6, and -1 stands for a
// component without a placement. Optional clauses appear only when their has-function says so,
// which keeps lines for plain components short.
int onComponent(defrCallbackType_e, defiComponent* c, defiUserData) {
  std::string s = fmt("Component %s %s status=%d fixed=%d placed=%d cover=%d unplaced=%d at %d %d %d",
                      c->id(), c->name(), c->placementStatus(), c->isFixed(), c->isPlaced(),
                      c->isCover(), c->isUnplaced(), c->placementX(), c->placementY(),
                      c->placementOrient());
  for (int i = 0; i < c->numNets(); ++i) s += fmt(" net %s", c->net(i));
  if (c->hasSource()) s += fmt(" source=%s", c->source());
  if (c->hasWeight()) s += fmt(" weight=%d", c->weight());
  if (c->hasEEQ()) s += fmt(" eeq=%s", c->EEQ());
  if (c->hasRegionName()) s += fmt(" region=%s", c->regionName());
  for (int i = 0; i < c->numRegionRects(); ++i)
    s += fmt(" rregion[%d %d %d %d]", c->regionRect(i)->xl(), c->regionRect(i)->yl(),
             c->regionRect(i)->xh(), c->regionRect(i)->yh());
  return add(s + props(c));
}
// Fields that the pin does not state print as empty text, as in "use= " for the pin named out, so
// the has-functions are not needed here except for SPECIAL. The antenna gate areas are nested
// under their oxide model because the reader stores them per model.
int onPin(defrCallbackType_e, defiPin* p, defiUserData) {
  int xl, yl, xh, yh;
  p->bounds(&xl, &yl, &xh, &yh);
  std::string s = fmt("Pin %s net=%s dir=%s use=%s layer=%s[%d %d %d %d] placed=%d fixed=%d at %d %d %s special=%d",
                      p->pinName(), p->netName(), p->direction(), p->use(), p->layer(), xl, yl, xh,
                      yh, p->isPlaced(), p->isFixed(), p->placementX(), p->placementY(),
                      p->orientStr(), p->hasSpecial());
  for (int i = 0; i < p->numAPinPartialMetalArea(); ++i)
    s += fmt(" pma=%d/%s", p->APinPartialMetalArea(i), p->APinPartialMetalAreaLayer(i));
  for (int i = 0; i < p->numAntennaModel(); ++i) {
    const defiPinAntennaModel* m = p->antennaModel(i);
    s += fmt(" model %s", m->oxide());
    for (int k = 0; k < m->numAPinGateArea(); ++k) s += fmt(" gate=%d", m->APinGateArea(k));
  }
  return add(s);
}
int onPinProp(defrCallbackType_e, defiPinProp* p, defiUserData) {
  return add(fmt("PinProp %s %s isPin=%d", p->instName(), p->pinName(), p->isPin()) + props(p));
}
int onBlockage(defrCallbackType_e, defiBlockage* b, defiUserData) {
  return add(fmt("Blockage layer=%s placement=%d comp=%s pushdown=%d", b->layerName(),
                 b->hasPlacement(), b->componentName(), b->hasPushdown()) + rects(b));
}
int onSlot(defrCallbackType_e, defiSlot* s, defiUserData) {
  return add(fmt("Slot %s", s->layerName()) + rects(s));
}
int onFill(defrCallbackType_e, defiFill* f, defiUserData) {
  return add(fmt("Fill %s", f->layerName()) + rects(f));
}
// Serves ordinary nets and, where a test registers it for them, special nets too; the line starts
// with "Net" either way. The quotes make an empty name visible: a MUSTJOIN entry prints as Net ''.
int onNet(defrCallbackType_e, defiNet* n, defiUserData) {
  std::string s = fmt("Net '%s'", n->name());
  for (int i = 0; i < n->numConnections(); ++i)
    s += fmt(" (%s %s%s%s)", n->instance(i), n->pin(i), n->pinIsMustJoin(i) ? " MJ" : "",
             n->pinIsSynthesized(i) ? " SYN" : "");
  // The lambda captures the net pointer, which is sound because wires calls it only before
  // returning, while the callback still has the net.
  s += wires(n->numWires(), [n](int i) { return n->wire(i); });
  for (int i = 0; i < n->numVpins(); ++i) {
    const defiVpin* v = n->vpin(i);
    // A virtual pin may have no layer, in which case layer() is null; the dash stands in because a
    // null must not reach a %s conversion.
    s += fmt(" vpin %s %s [%d %d %d %d] %c %d %d %s", v->name(), v->layer() ? v->layer() : "-",
             v->xl(), v->yl(), v->xh(), v->yh(), v->status(), v->xLoc(), v->yLoc(), v->orientStr());
  }
  for (int i = 0; i < n->numSubnets(); ++i) {
    defiSubnet* sn = n->subnet(i);
    s += fmt(" subnet %s", sn->name());
    for (int k = 0; k < sn->numConnections(); ++k) s += fmt(" (%s %s)", sn->instance(k), sn->pin(k));
    s += wires(sn->numWires(), [sn](int k) { return sn->wire(k); });
  }
  if (n->hasSource()) s += fmt(" source=%s", n->source());
  if (n->hasUse()) s += fmt(" use=%s", n->use());
  if (n->hasWeight()) s += fmt(" weight=%d", n->weight());
  return add(s + props(n));
}
int onGroup(defrCallbackType_e, defiGroup* g, defiUserData) {
  return add(fmt("Group %s perim=%d maxx=%d:%d maxy=%d:%d region=%s", g->name(), g->hasPerim(),
                 g->hasMaxX(), g->maxX(), g->hasMaxY(), g->maxY(), g->regionName()));
}
int onAssertion(defrCallbackType_e t, defiAssertion*, defiUserData) { return add(typeName(t)); }
int onScan(defrCallbackType_e t, defiScanchain*, defiUserData) { return add(typeName(t)); }
int onIOT(defrCallbackType_e t, defiIOTiming*, defiUserData) { return add(typeName(t)); }
int onFPC(defrCallbackType_e t, defiFPC*, defiUserData) { return add(typeName(t)); }
int onTD(defrCallbackType_e t, defiTimingDisable*, defiUserData) { return add(typeName(t)); }
int onPart(defrCallbackType_e t, defiPartition*, defiUserData) { return add(typeName(t)); }

// Starts with defrInit, so callbacks and options left by an earlier test are dropped before the
// full set is installed. No callback is set for special net objects or for single paths: a special
// net section therefore shows only its start and end, and paths are kept inside the wires through
// the last call.
void registerAll() {
  defrInit();
  defrSetDesignCbk(onStr);
  defrSetTechnologyCbk(onStr);
  defrSetPropDefStartCbk(onVoid);
  defrSetPropCbk(onProp);
  defrSetPropDefEndCbk(onVoid);
  defrSetComponentCbk(onComponent);
  defrSetNetCbk(onNet);
  defrSetHistoryCbk(onStr);
  defrSetArrayNameCbk(onStr);
  defrSetFloorPlanNameCbk(onStr);
  defrSetDividerCbk(onStr);
  defrSetBusBitCbk(onStr);
  defrSetAssertionCbk(onAssertion);
  defrSetConstraintCbk(onAssertion);
  defrSetAssertionsStartCbk(onInt);
  defrSetConstraintsStartCbk(onInt);
  defrSetComponentStartCbk(onInt);
  defrSetPinPropStartCbk(onInt);
  defrSetNetStartCbk(onInt);
  defrSetStartPinsCbk(onInt);
  defrSetViaStartCbk(onInt);
  defrSetRegionStartCbk(onInt);
  defrSetSNetStartCbk(onInt);
  defrSetGroupsStartCbk(onInt);
  defrSetScanchainsStartCbk(onInt);
  defrSetIOTimingsStartCbk(onInt);
  defrSetFPCStartCbk(onInt);
  defrSetTimingDisablesStartCbk(onInt);
  defrSetPartitionsStartCbk(onInt);
  defrSetBlockageStartCbk(onInt);
  defrSetSlotStartCbk(onInt);
  defrSetFillStartCbk(onInt);
  defrSetNetExtCbk(onStr);
  defrSetComponentExtCbk(onStr);
  defrSetPinExtCbk(onStr);
  defrSetViaExtCbk(onStr);
  defrSetNetConnectionExtCbk(onStr);
  defrSetGroupExtCbk(onStr);
  defrSetScanChainExtCbk(onStr);
  defrSetIoTimingsExtCbk(onStr);
  defrSetPartitionsExtCbk(onStr);
  defrSetUnitsCbk(onDbl);
  // Both the numeric and the string version callbacks are registered, yet the expected logs hold
  // just the numeric entry, "Version 5.8".
  defrSetVersionCbk(onDbl);
  defrSetVersionStrCbk(onStr);
  defrSetCaseSensitiveCbk(onInt);
  defrSetSiteCbk(onSite);
  defrSetCanplaceCbk(onSite);
  defrSetCannotOccupyCbk(onSite);
  defrSetDieAreaCbk(onBox);
  defrSetPinCapCbk(onPinCap);
  defrSetPinCbk(onPin);
  defrSetPinPropCbk(onPinProp);
  defrSetDefaultCapCbk(onInt);
  defrSetRowCbk(onRow);
  defrSetTrackCbk(onTrack);
  defrSetGcellGridCbk(onGcell);
  defrSetViaCbk(onVia);
  defrSetRegionCbk(onRegion);
  defrSetGroupNameCbk(onStr);
  defrSetGroupMemberCbk(onStr);
  defrSetGroupCbk(onGroup);
  defrSetScanchainCbk(onScan);
  defrSetIOTimingCbk(onIOT);
  defrSetFPCCbk(onFPC);
  defrSetTimingDisableCbk(onTD);
  defrSetPartitionCbk(onPart);
  defrSetBlockageCbk(onBlockage);
  defrSetSlotCbk(onSlot);
  defrSetFillCbk(onFill);
  defrSetAssertionsEndCbk(onVoid);
  defrSetComponentEndCbk(onVoid);
  defrSetConstraintsEndCbk(onVoid);
  defrSetNetEndCbk(onVoid);
  defrSetFPCEndCbk(onVoid);
  defrSetGroupsEndCbk(onVoid);
  defrSetIOTimingsEndCbk(onVoid);
  defrSetPartitionsEndCbk(onVoid);
  defrSetRegionEndCbk(onVoid);
  defrSetSNetEndCbk(onVoid);
  defrSetScanchainsEndCbk(onVoid);
  defrSetPinEndCbk(onVoid);
  defrSetTimingDisablesEndCbk(onVoid);
  defrSetViaEndCbk(onVoid);
  defrSetPinPropEndCbk(onVoid);
  defrSetBlockageEndCbk(onVoid);
  defrSetSlotEndCbk(onVoid);
  defrSetFillEndCbk(onVoid);
  defrSetDesignEndCbk(onVoid);
  defrSetAddPathToNet();
}

// Resets the log and the user data check before each read, so a test that reads several texts must
// copy any log it wants to keep. The name is used only in messages; no file of that name is
// opened. Returns the status of defrRead: 0 for a complete read, 1 in the failing cases here, or
// the nonzero value of a callback.
int readDef(const std::string& text, const std::string& name = "t.def", void* ud = nullptr) {
  g_log.clear();
  g_expectUd = ud;
  g_badUd = 0;
  // fmemopen may refuse a buffer of size zero, so empty text is read from /dev/null instead.
  // Passing text.size() rather than relying on a terminator lets inputs hold NUL bytes. The
  // const_cast is acceptable because the stream is opened for reading only.
  FILE* f = text.empty() ? fopen("/dev/null", "rb")
                         : fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  int st = defrRead(f, name.c_str(), ud, 0);
  fclose(f);
  return st;
}

// Several tests share this text and depend on its details: the expected log, the unused-callback
// totals, the first four entries seen by the stopping test, and the truncation count, which needs
// a single newline after END DESIGN. It also mixes in forms the reader must normalise, such as
// reversed corners, stars in points, and lower-case keywords like fence and timing.
const char* const kFullDef = R"(# a design with one of each statement
VERSION 5.8 ;
NAMESCASESENSITIVE ON ;
DIVIDERCHAR "/" ;
BUSBITCHARS "[]" ;
DESIGN top ;
TECHNOLOGY tech45 ;
UNITS DISTANCE MICRONS 1000 ;
HISTORY created   by hand, 2024 ;
PROPERTYDEFINITIONS
  DESIGN FE_CORE_BOX_LL_X REAL 0.000 ;
  COMPONENT weight INTEGER RANGE 1 100 ;
  NET kind STRING ;
  ROW rowprop STRING "abc" ;
END PROPERTYDEFINITIONS
DIEAREA ( 0 0 ) ( 100000 80000 ) ;
ARRAY arr1 ;
FLOORPLAN fp1 ;
SITE core 0 0 N DO 10 BY 1 STEP 380 0 ;
CANPLACE core 0 0 FS DO 2 BY 1 STEP 380 0 ;
CANNOTOCCUPY core 760 0 N DO 1 BY 1 STEP 0 0 ;
ROW ROW_0 core 0 0 FS DO 100 BY 1 STEP 380 0 + PROPERTY rowprop xyz ;
ROW ROW_1 core 0 1710 N ;
TRACKS X 190 DO 263 STEP 380 LAYER metal1 metal3 ;
GCELLGRID Y -5 DO 2 STEP 5895 ;
DEFAULTCAP 2 ;
  MINPINS 2 WIRECAP 0.5 ;
  MINPINS 4 WIRECAP 1.5 ;
END DEFAULTCAP
VIAS 1 ;
- via1_2 + RECT metal1 ( -70 -70 ) ( 70 70 ) + RECT via1 ( 35 35 ) ( -35 -35 ) ;
END VIAS
REGIONS 1 ;
- reg1 ( 0 0 ) ( 1000 1000 ) ( 2000 0 ) ( 3000 500 ) + TYPE fence + PROPERTY area 2 ;
END REGIONS
COMPONENTS 4 ;
- u1 AND2 + PLACED ( 100 200 ) N ;
- u2 INV + FIXED ( 300 400 ) FS + SOURCE timing + WEIGHT 3 ;
- u3 INV n1 n2 + COVER ( 1 2 ) E + REGION reg1 + PROPERTY weight 7 ;
- u4 BUF + UNPLACED + EEQMASTER INV + HALO 1 2 3 4 + REGION ( 0 0 ) ( 5 5 ) ;
END COMPONENTS
PINS 2 ;
- clk + NET clk + DIRECTION INPUT + USE SIGNAL
  + LAYER metal2 ( -70 0 ) ( 70 140 )
  + PLACED ( 5000 0 ) N ;
- out + NET o1 + DIRECTION OUTPUT + SPECIAL + FIXED ( 0 300 ) E + LAYER metal3 ( -1 -2 ) ( 3 4 )
  + ANTENNAPINPARTIALMETALAREA 10 LAYER metal3 + ANTENNAMODEL OXIDE2 + ANTENNAPINGATEAREA 20 ;
END PINS
PINPROPERTIES 1 ;
- PIN clk + PROPERTY cap 1.5 ;
END PINPROPERTIES
BLOCKAGES 2 ;
- LAYER metal1 + COMPONENT u1 + PUSHDOWN RECT ( 0 0 ) ( 10 10 ) RECT ( 20 20 ) ( 30 30 ) ;
- PLACEMENT + SOFT RECT ( 40 40 ) ( 50 50 ) ;
END BLOCKAGES
SLOTS 1 ;
- LAYER metal1 + MASK 2 RECT ( 0 0 ) ( 5 5 ) ;
END SLOTS
FILLS 1 ;
- LAYER metal2 + OPC RECT ( 1 1 ) ( 6 6 ) ;
END FILLS
SPECIALNETS 1 ;
- VDD ( * VDD ) + USE POWER + ROUTED metal1 200 + SHAPE STRIPE ( 0 0 ) ( 100 * ) ;
END SPECIALNETS
SCANCHAINS 1 ;
- chain1 + START u1 q + STOP u2 d ;
END SCANCHAINS
NETS 3 ;
- clk ( PIN clk ) ( u1 A ) ( u2 A + SYNTHESIZED )
  + ROUTED metal2 ( 5000 0 ) ( * 200 ) via1_2 N ( 100 * 50 ) NEW metal1 TAPER ( 1 2 ) ( 3 * )
  + SOURCE TEST + PROPERTY kind clock ;
- MUSTJOIN ( u3 A ) ;
- o1 ( PIN out ) ( u4 Y ) + USE signal + WEIGHT 2 + VPIN vp1 LAYER metal1 ( 0 0 ) ( 10 10 ) PLACED ( 5 5 ) N
  + SUBNET s1 ( u4 Y ) ROUTED metal1 ( 0 0 ) ( 10 0 ) ;
END NETS
GROUPS 1 ;
- grp1 u1 u2 + SOFT MAXX 100 MAXY 200 + REGION reg1 ;
END GROUPS
BEGINEXT "tag"
  anything ;
ENDEXT
END DESIGN
)";

// The temporary directory comes first because the reader writes defRWarning.log under a relative
// name, so tests must neither see nor leave one elsewhere. Every test then starts with the full
// registration.
class DefRead : public InTempDir {
 protected:
  void SetUp() override {
    InTempDir::SetUp();
    registerAll();
  }
};

// One comparison of the joined log checks content, order and number of calls together. The
// SCANCHAINS section and the BEGINEXT block leave no entry, even though scan chain callbacks are
// registered. SNetStart is followed directly by SNetEnd because no callback takes the special net
// itself.
TEST_F(DefRead, EveryStatementFamilyReachesItsCallbackInFileOrder) {
  ASSERT_EQ(readDef(kFullDef), 0);
  EXPECT_EQ(joined(),
            "Version 5.8\n"
            "CaseSensitive 1\n"
            "Divider /\n"
            "BusBit []\n"
            "Design top\n"
            "Technology tech45\n"
            "Units 1000\n"
            "History created   by hand, 2024\n"
            "PropDefStart\n"
            "Prop design FE_CORE_BOX_LL_X R range=0:0:0 num=1:0 str=0:\n"
            "Prop component weight I range=1:1:100 num=0:0 str=0:\n"
            "Prop net kind S range=0:0:0 num=0:0 str=0:\n"
            "Prop row rowprop S range=0:0:0 num=0:0 str=1:abc\n"
            "PropDefEnd\n"
            "DieArea 0 0 100000 80000\n"
            "ArrayName arr1\n"
            "FloorPlanName fp1\n"
            "Site core 0 0 N DO 10 BY 1 STEP 380 0\n"
            "Canplace core 0 0 FS DO 2 BY 1 STEP 380 0\n"
            "CannotOccupy core 760 0 N DO 1 BY 1 STEP 0 0\n"
            "Row ROW_0 core 0 0 FS do=1:100:1 step=1:380:0 prop rowprop=xyz/S/0\n"
            "Row ROW_1 core 0 1710 N do=0:0:0 step=0:0:0\n"
            "Track X 190 263 380 metal1 metal3\n"
            "GcellGrid Y -5 2 5895\n"
            "DefaultCap 2\n"
            "PinCap 2 0.5\n"
            "PinCap 4 1.5\n"
            "ViaStart 1\n"
            "Via via1_2 pattern= metal1[-70 -70 70 70] via1[-35 -35 35 35]\n"
            "ViaEnd\n"
            "RegionStart 1\n"
            "Region reg1 type=FENCE [0 0 1000 1000] [2000 0 3000 500] prop area=2/N/1\n"
            "RegionEnd\n"
            "ComponentStart 4\n"
            "Component u1 AND2 status=2 fixed=0 placed=1 cover=0 unplaced=0 at 100 200 0\n"
            "Component u2 INV status=3 fixed=1 placed=0 cover=0 unplaced=0 at 300 400 6 source=TIMING weight=3\n"
            "Component u3 INV status=4 fixed=0 placed=0 cover=1 unplaced=0 at 1 2 3 net n1 net n2"
            " region=reg1 prop weight=7/I/1\n"
            "Component u4 BUF status=1 fixed=0 placed=0 cover=0 unplaced=1 at 0 0 -1 eeq=INV"
            " rregion[0 0 5 5]\n"
            "ComponentEnd\n"
            "StartPins 2\n"
            "Pin clk net=clk dir=INPUT use=SIGNAL layer=metal2[-70 0 70 140] placed=1 fixed=0 at 5000 0 N special=0\n"
            "Pin out net=o1 dir=OUTPUT use= layer=metal3[-1 -2 3 4] placed=0 fixed=1 at 0 300 E special=1"
            " pma=10/metal3 model OXIDE2 gate=20\n"
            "PinEnd\n"
            "PinPropStart 1\n"
            "PinProp PIN clk isPin=1 prop cap=1.5/N/1\n"
            "PinPropEnd\n"
            "BlockageStart 2\n"
            "Blockage layer=metal1 placement=0 comp=u1 pushdown=1 [0 0 10 10] [20 20 30 30]\n"
            "Blockage layer= placement=1 comp= pushdown=0 [40 40 50 50]\n"
            "BlockageEnd\n"
            "SlotStart 1\n"
            "Slot metal1 [0 0 5 5]\n"
            "SlotEnd\n"
            "FillStart 1\n"
            "Fill metal2 [1 1 6 6]\n"
            "FillEnd\n"
            "SNetStart 1\n"
            "SNetEnd\n"
            "NetStart 3\n"
            "Net 'clk' (PIN clk) (u1 A) (u2 A SYN) wire ROUTED { L:metal2 (5000,0) (5000,200) V:via1_2"
            " R:N (100,200,50) } { L:metal1 TAPER (1,2) (3,2) } source=TEST prop kind=clock/S/0\n"
            "Net '' (u3 A MJ)\n"
            "Net 'o1' (PIN out) (u4 Y) vpin vp1 metal1 [0 0 10 10] P 5 5 N subnet s1 (u4 Y)"
            " wire ROUTED { L:metal1 (0,0) (10,0) } use=SIGNAL weight=2\n"
            "NetEnd\n"
            "GroupsStart 1\n"
            "GroupName grp1\n"
            "GroupMember u1\n"
            "GroupMember u2\n"
            "Group grp1 perim=0 maxx=1:100 maxy=1:200 region=reg1\n"
            "GroupsEnd\n"
            "DesignEnd\n");
  EXPECT_EQ(g_badUd, 0);
  EXPECT_FALSE(fileExists("defRWarning.log")) << "a clean read writes no warning log";
}

TEST_F(DefRead, LineEndsTabsCommentsAndKeywordCaseDoNotChangeWhatIsRead) {
  // HISTORY text is passed as written, blanks included: leave it out here.
  auto withoutHistory = [] {
    std::string s;
    for (const auto& l : g_log)
      if (l.rfind("History", 0) != 0) s += l + "\n";
    return s;
  };
  ASSERT_EQ(readDef(kFullDef), 0);
  // Copied before the next readDef, which clears g_log.
  const std::string reference = withoutHistory();
  std::string crlf;
  // Each line end gains a comment and a carriage return, and each blank becomes a blank and a tab.
  // HISTORY would legitimately change under this, which is why its entry is left out of both
  // sides.
  for (char ch : std::string(kFullDef)) {
    if (ch == '\n') crlf += " # comment\r\n";
    else if (ch == ' ') crlf += " \t";
    else crlf += ch;
  }
  ASSERT_EQ(readDef(crlf), 0);
  EXPECT_EQ(withoutHistory(), reference);

  // Keywords are in lower case, semicolons touch the word before them, and the text ends without a
  // newline. Names must keep their case, and so must the word pin in a connection, which is logged
  // as "(pin P)", while fs is still understood as orientation 6.
  ASSERT_EQ(readDef("version 5.6;\ndesign Top_A;\ncomponents 1;\n- U_1 Nand + fixed ( 1 2 ) fs;\n"
                    "end components\nnets 1;\n- N_1 ( pin P ) ( U_1 a );\nend nets\nend design"),
            0);
  EXPECT_EQ(joined(),
            "Version 5.6\nDesign Top_A\nComponentStart 1\n"
            "Component U_1 Nand status=3 fixed=1 placed=0 cover=0 unplaced=0 at 1 2 6\n"
            "ComponentEnd\nNetStart 1\nNet 'N_1' (pin P) (U_1 a)\nNetEnd\nDesignEnd\n");
}

TEST_F(DefRead, MalformedInputIsRejectedWithFileAndLine) {
  const std::vector<BadCase> cases = {
      {"empty file", "", 1, "expected 'END DESIGN', found end of file"},
      {"truncated section", "DESIGN d ;\nCOMPONENTS 2 ;\n- a X ;\n", 4,
       "expected '-' or 'END COMPONENTS', found end of file"},
      {"truncated object", "COMPONENTS 1 ;\n- a X + PLACED ( 1", 2, "expected a y coordinate"},
      {"missing semicolon", "DESIGN d\nUNITS DISTANCE MICRONS 100 ;\n", 2, "expected ';', found 'UNITS'"},
      {"word where a number belongs", "DIEAREA ( 0 0 ) ( 10 ten ) ;\n", 1,
       "expected a y coordinate, found 'ten'"},
      {"bad orientation", "COMPONENTS 1 ;\n- a X + FIXED ( 1 2 ) UP ;\nEND COMPONENTS\n", 2,
       "expected an orientation (N, W, S, E, FN, FW, FS or FE), found 'UP'"},
      {"negative count", "NETS -3 ;\n", 1, "a negative NETS count"},
      {"count out of int range", "NETS 99999999999 ;\n", 1, "expected an object count"},
      {"pin without net", "PINS 1 ;\n- p + DIRECTION INPUT ;\nEND PINS\n", 2, "pin 'p' has no + NET"},
      {"star without a point", "NETS 1 ;\n- n ( a b ) + ROUTED m1 ( * 5 ) ;\nEND NETS\n", 2,
       "'*' needs an earlier point"},
      {"binary bytes", std::string("DESIGN d ;\n\0\x7fgarbage", 19), 2, "binary byte 0x00"},
      {"NUL byte in a quoted string", std::string("DESIGN d ;\nHISTORY \"a\0b\" ;\nEND DESIGN\n", 38), 2,
       "binary byte 0x00 (not a text file)"},
      {"wrong section end", "NETS 0 ;\nEND COMPONENTS\n", 2, "expected 'NETS', found 'COMPONENTS'"},
      {"non-positive units", "UNITS DISTANCE MICRONS 0 ;\n", 1, "must be positive"},
  };
  // The lambda hides the third parameter of readDef, because default arguments are not part of a
  // function's type and the helper calls with two arguments.
  expectRejected([](const std::string& text, const std::string& name) { return readDef(text, name); },
                 "def", cases);
}

// An endless binary stream (a device given as the design) is read only up to its first NUL
// byte, not to the reader's size limit.
TEST_F(DefRead, EndlessBinaryStreamStopsAtItsFirstNulByte) {
  FILE* f = fopen("/dev/zero", "rb");
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStderr();
  int st = defrRead(f, "zero.def", nullptr, 0);
  std::string err = testing::internal::GetCapturedStderr();
  fclose(f);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(err, "ERROR (DEF): zero.def:1: binary byte 0x00 (not a text file)\n");
}

TEST_F(DefRead, CountThatDisagreesWithItsObjectsIsAWarningNotAnError) {
  defrSetRegisterUnusedCallbacks();
  ASSERT_EQ(readDef("DESIGN d ;\nCOMPONENTS 3 ;\n- a X ;\n- b Y ;\nEND COMPONENTS\n"
                    "NETS 1 ;\n- n1 ( a z ) ;\n- n2 ( b z ) ;\nEND NETS\nFOO 1 2 ;\nEND DESIGN\n",
                    "count.def"),
            0);
  EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "ComponentEnd"), 1);
  EXPECT_EQ(g_log.back(), "DesignEnd");
  ASSERT_TRUE(fileExists("defRWarning.log"));
  EXPECT_EQ(readFile("defRWarning.log"),
            "WARNING (DEF): count.def:2: COMPONENTS declares 3 objects but holds 2\n"
            "WARNING (DEF): count.def:6: NETS declares 1 objects but holds 2\n"
            "WARNING (DEF): count.def:10: unknown statement 'FOO' skipped\n");
}

// What a read leaves for its caller: the line where it stopped (0 for a complete read and for a
// file that could not be loaded), and why its warning log was lost.
TEST_F(DefRead, StopLineAndLostWarningLog) {
  const struct {
    const char* name;
    std::string text;
    int stop_line;
  } cases[] = {
      {"complete", "DESIGN d ;\nCOMPONENTS 1 ;\n- a X ;\nEND COMPONENTS\nEND DESIGN\n", 0},
      {"cut in a component", "DESIGN d ;\nCOMPONENTS 1 ;\n\n- a X + FIXED ( 1", 4},
      {"a bad token", "DESIGN d ;\nCOMPONENTS 1 ;\n- a X + FIXED ( 1 y ) N ;\n", 3},
      {"binary data", std::string("DESIGN d ;\n\0\n", 13), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::internal::CaptureStderr();
    readDef(c.text);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(defrReadStopLine(), c.stop_line);
    EXPECT_EQ(defrWarningLogFailure(), nullptr);
  }
  // The log cannot be opened (a directory), or its writes fail (a full device).
  ASSERT_EQ(mkdir("defRWarning.log", 0755), 0);
  // A lost log does not fail the read: the status stays 0 and the reason is available only through
  // defrWarningLogFailure. The unknown FOO statement is there to cause a warning, since without
  // one there is nothing to write.
  ASSERT_EQ(readDef("DESIGN d ;\nFOO 1 ;\nEND DESIGN\n"), 0);
  ASSERT_NE(defrWarningLogFailure(), nullptr);
  EXPECT_STREQ(defrWarningLogFailure(), "Is a directory");
  // The directory has to go before the link can take its name. /dev/full can be opened but refuses
  // every write with ENOSPC, so this reaches the write failure rather than the open failure.
  ASSERT_EQ(rmdir("defRWarning.log"), 0);
  ASSERT_EQ(symlink("/dev/full", "defRWarning.log"), 0);
  ASSERT_EQ(readDef("DESIGN d ;\nFOO 1 ;\nEND DESIGN\n"), 0);
  ASSERT_NE(defrWarningLogFailure(), nullptr);
  EXPECT_STREQ(defrWarningLogFailure(), "No space left on device");
  // The link to the full device is still in place, so this also shows that the reason kept from
  // the previous read is cleared.
  ASSERT_EQ(readDef("DESIGN d ;\nEND DESIGN\n"), 0);  // no warning: nothing lost
  EXPECT_EQ(defrWarningLogFailure(), nullptr);
}

// Special nets are read only for an SNet callback: a SHIELD route is a wire naming the net it
// shields when paths go into the wires, else a shield of the net; SHAPE and STYLE stay with
// their path, VOLTAGE and WIDTH rules are skipped.
TEST_F(DefRead, SpecialNetsForAnSNetCallback) {
  const std::string def =
      "SPECIALNETS 1 ;\n- VDD ( * VDD ) ( u1 VDD ) + VOLTAGE 1.2\n"
      "  + ROUTED M1 200 + SHAPE STRIPE + STYLE 1 ( 0 0 ) ( 10 0 ) V12 DO 2 BY 1 STEP 5 0\n"
      "  + SHIELD sig M2 100 ( 0 5 ) ( 10 5 ) NEW M3 100 ( 1 1 ) + WIDTH M1 300 + USE POWER ;\n"
      "END SPECIALNETS\nEND DESIGN\n";
  // Drops the full registration from SetUp so that the log holds nothing but the special net. With
  // paths added to nets, the SHIELD route becomes a second wire of type SHIELD, and its NEW part
  // becomes a second path of that same wire.
  defrInit();
  defrSetAddPathToNet();
  defrSetSNetCbk(onNet);
  ASSERT_EQ(readDef(def), 0);
  EXPECT_EQ(joined(),
            "Net 'VDD' (* VDD) (u1 VDD) wire ROUTED { L:M1 W:200 SH:STRIPE S:1 (0,0) (10,0) V:V12 DO:2,1,5,0 } "
            "wire SHIELD shielding sig { L:M2 W:100 (0,5) (10,5) } { L:M3 W:100 (1,1) } use=POWER\n");
  // This second defrInit also switches off adding paths to nets, which is the one difference that
  // matters here: the same text now yields one wire and one shield, and the shield carries the two
  // paths.
  defrInit();
  defrSetSNetCbk([](defrCallbackType_e, defiNet* n, defiUserData) {
    std::string s = fmt("%s wires=%d shields=%d", n->name(), n->numWires(), n->numShields());
    for (int i = 0; i < n->numShields(); ++i) {
      s += fmt(" shield %s", n->shield(i)->shieldName());
      for (int k = 0; k < n->shield(i)->numPaths(); ++k) s += " {" + pathText(n->shield(i)->path(k)) + " }";
    }
    return add(s);
  });
  ASSERT_EQ(readDef(def), 0);
  EXPECT_EQ(joined(), "VDD wires=1 shields=1 shield sig { L:M2 W:100 (0,5) (10,5) } { L:M3 W:100 (1,1) }\n");
}

// 2147483647 is the largest int, so the header is accepted and passed to the start callback
// unchanged, unlike 99999999999, which is rejected as out of range. Storage must grow with the
// objects really present; reserving by the declared count would ask for billions of entries. The
// mismatch ends up as a warning.
TEST_F(DefRead, HugeDeclaredCountsAreNotTrusted) {
  ASSERT_EQ(readDef("COMPONENTS 2147483647 ;\n- a X ;\nEND COMPONENTS\n"
                    "NETS 2147483647 ;\nEND NETS\nEND DESIGN\n", "huge.def"),
            0);
  EXPECT_EQ(joined(),
            "ComponentStart 2147483647\n"
            "Component a X status=0 fixed=0 placed=0 cover=0 unplaced=0 at 0 0 -1\n"
            "ComponentEnd\nNetStart 2147483647\nNetEnd\nDesignEnd\n");
  EXPECT_NE(readFile("defRWarning.log").find("huge.def:1: COMPONENTS declares 2147483647 objects but holds 1"),
            std::string::npos);
}

// Registers callbacks for nets and for the special net start only, so nearly everything else in
// the text must be counted. The numbers are occurrences: four components, one group with two
// members. Skipped statements such as SCANCHAINS are listed under their DEF keyword.
TEST_F(DefRead, SkippedStatementsAndSpecialNetsAreCountedAsUnused) {
  defrInit();
  defrSetRegisterUnusedCallbacks();
  defrSetAddPathToNet();
  defrSetNetCbk(onNet);
  defrSetSNetStartCbk(onInt);
  ASSERT_EQ(readDef(kFullDef), 0);
  const std::string printed = printedBy(defrPrintUnusedCallbacks);
  for (const char* item : {"  SNet 1\n", "  SCANCHAINS 1\n", "  BEGINEXT 1\n", "  Component 4\n",
                           "  Group 1\n", "  GroupMember 2\n", "  DesignEnd 1\n"})
    EXPECT_NE(printed.find(item), std::string::npos) << item << " in\n" << printed;
  EXPECT_EQ(printed.rfind("DEF items that were present but ignored because of no callback:\n", 0), 0u);
  // The trailing blank in the pattern keeps longer names such as NetStart from matching.
  EXPECT_EQ(printed.find("  Net "), std::string::npos) << "nets have a callback";
  EXPECT_EQ(printed.find("Path"), std::string::npos) << "paths stay in the nets";
}

// defrInit turned off adding paths to nets, and no path callback is set, so the wire arrives bare
// and its paths count as unused. There are two of them: the m1 route and the m2 route that begins
// at NEW.
TEST_F(DefRead, WithoutAddPathToNetWiresComeWithoutPaths) {
  defrInit();
  defrSetRegisterUnusedCallbacks();
  defrSetNetCbk(onNet);
  ASSERT_EQ(readDef("NETS 1 ;\n- n ( a b ) + ROUTED m1 ( 0 0 ) ( 5 0 ) NEW m2 ( 5 0 ) ( 5 5 ) ;\n"
                    "END NETS\nEND DESIGN\n"),
            0);
  EXPECT_EQ(joined(), "Net 'n' (a b) wire ROUTED\n");
  const std::string printed = printedBy(defrPrintUnusedCallbacks);
  EXPECT_NE(printed.find("  Path 2\n"), std::string::npos) << printed;
}

// Log entries are numbered from 0, so stopping at 3 leaves four of them: Version, CaseSensitive,
// Divider and BusBit. The status that defrRead returns is the callback's own value. g_stopAt is a
// global, so it is set back to -1 before the checks to keep it from stopping later reads.
TEST_F(DefRead, NonZeroCallbackStopsTheRead) {
  g_stopAt = 3;
  int st = readDef(kFullDef);
  g_stopAt = -1;
  EXPECT_EQ(st, kStopStatus);
  EXPECT_EQ(g_log.size(), 4u);
}

// Only the address of this variable matters; it is a marker that the callbacks compare with the
// user data they receive.
int g_design;
// Replaces the user data while the read is running. The current call still holds the old pointer
// in ud, so the change can first be seen in the next callback.
int designSetsUserData(defrCallbackType_e t, const char* s, defiUserData ud) {
  add(fmt("%s %s ud=%s", typeName(t), s, ud == &g_design ? "design" : "other"));
  defrSetUserData(&g_design);
  // Changing the case setting from a callback changes no name.
  defrSetCaseSensitivity(0);
  return 0;
}
int recordUd(defrCallbackType_e t, defiComponent* c, defiUserData ud) {
  return add(fmt("%s %s ud=%s", typeName(t), c->id(), ud == &g_design ? "design" : "other"));
}

// Only the address of g_design prints as "design"; the value 3 and the address of first both print
// as "other". The variable first is never read, so it needs no value. The names MixedCase and AbC
// also show that the case setting changed inside the callback altered nothing.
TEST_F(DefRead, UserDataSetDuringTheReadReachesLaterCallbacks) {
  defrInit();
  defrSetUserData(reinterpret_cast<void*>(3));
  defrSetDesignCbk(designSetsUserData);
  defrSetComponentCbk(recordUd);
  int first;
  ASSERT_EQ(readDef("DESIGN MixedCase ;\nCOMPONENTS 1 ;\n- AbC m ;\nEND COMPONENTS\nEND DESIGN\n",
                    "ud.def", &first),
            0);
  EXPECT_EQ(joined(), "Design MixedCase ud=other\nComponent AbC ud=design\n");
}

// Adding alias1 a second time replaces its value and its mark, from 1 to 0, but adds no second
// entry. The walk therefore gives two aliases, with alias1 still first.
int addAliasesAtVersion(defrCallbackType_e, double, defiUserData) {
  defrAddAlias("alias1", "aliasValue1", 1);
  defrAddAlias("alias2", "aliasValue2", 0);
  defrAddAlias("alias1", "replaced", 0);
  defiAlias_itr it;
  while (it.Next()) add(fmt("ALIAS %s %s %d", it.Key(), it.Data(), it.Marked()));
  EXPECT_FALSE(it.Next()) << "an exhausted iterator stays exhausted";
  return 0;
}

// The aliases are added from the version callback, that is, in the middle of a read, and the
// iterator is used there as well. After defrInit a fresh iterator finds nothing.
TEST_F(DefRead, AliasesAreStoredInOrderAndWalkedByTheIterator) {
  defrInit();
  defrSetVersionCbk(addAliasesAtVersion);
  ASSERT_EQ(readDef("VERSION 5.5 ;\nEND DESIGN\n"), 0);
  EXPECT_EQ(joined(), "ALIAS alias1 replaced 0\nALIAS alias2 aliasValue2 0\n");
  defrInit();
  defiAlias_itr it;
  EXPECT_FALSE(it.Next()) << "defrInit clears the aliases";
}

std::vector<int> g_lines;
void lineHook(int n) { g_lines.push_back(n); }

// The text has 2 header lines, 200 components and 2 closing lines, 204 in all. With a step of 50
// the hook must run at 50, 100, 150 and 200, and not once more at the end of the file.
TEST_F(DefRead, LineNumberFunctionIsCalledEveryDeltaLines) {
  defrInit();
  defrSetLineNumberFunction(lineHook);
  defrSetDeltaNumberLines(50);
  std::string text = "DESIGN d ;\nCOMPONENTS 200 ;\n";
  for (int i = 0; i < 200; ++i) text += "- c" + std::to_string(i) + " M ;\n";
  text += "END COMPONENTS\nEND DESIGN\n";  // 204 lines
  g_lines.clear();
  ASSERT_EQ(readDef(text), 0);
  EXPECT_EQ(g_lines, (std::vector<int>{50, 100, 150, 200}));
}

// Set to zero just before the read that is measured, so calls made earlier do not count.
int g_mallocs, g_reallocs, g_frees;
void* countMalloc(int n) {
  ++g_mallocs;
  return malloc(static_cast<size_t>(n));
}
void* countRealloc(void* p, int n) {
  ++g_reallocs;
  return realloc(p, static_cast<size_t>(n));
}
void countFree(void* p) {
  ++g_frees;
  free(p);
}
void* failingMalloc(int) { return nullptr; }

// The long HISTORY text forces the input buffer to grow. The buffer is allocated once, grown
// through the realloc hook, and freed once, so one malloc must pair with one free. The number of
// growth steps is checked only as a minimum.
TEST_F(DefRead, AllocationFunctionsServeTheInputBuffer) {
  defrInit();
  defrSetMallocFunction(countMalloc);
  defrSetReallocFunction(countRealloc);
  defrSetFreeFunction(countFree);
  std::string big = "DESIGN d ;\nHISTORY " + std::string(200000, 'x') + " ;\nEND DESIGN\n";
  g_mallocs = g_reallocs = g_frees = 0;
  ASSERT_EQ(readDef(big), 0);
  EXPECT_EQ(g_mallocs, 1);
  EXPECT_GE(g_reallocs, 2) << "a 200 KB file outgrows the first 64 KB buffer";
  EXPECT_EQ(g_frees, 1);

  // Replaces only the malloc hook; the other two stay in force. A null from it must end the read
  // with status 1 and a message carrying the file name, not a crash.
  defrSetMallocFunction(failingMalloc);
  testing::internal::CaptureStderr();
  EXPECT_EQ(readDef("END DESIGN\n", "nomem.def"), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("nomem.def: out of memory"),
            std::string::npos);
}

// One callback for several types, where t decides what p means. For DefaultCap the integer itself
// is stored in the pointer, so it is converted through intptr_t and must never be dereferenced.
// Group names and members are C strings, and the die area is a defiBox. For other types p is left
// untouched.
int voidCls(defrCallbackType_e t, void* p, defiUserData) {
  switch (t) {
    case defrDefaultCapCbkType:
      return add(fmt("DefaultCap %d", static_cast<int>(reinterpret_cast<intptr_t>(p))));
    case defrGroupNameCbkType:
    case defrGroupMemberCbkType: return add(fmt("%s %s", typeName(t), static_cast<const char*>(p)));
    case defrDieAreaCbkType: return add(fmt("DieArea %d", static_cast<defiBox*>(p)->xh()));
    default: return add(typeName(t));
  }
}

// The setters accept a callback taking void* as well as the typed ones used in registerAll.
// Printing 7, the high x of the box, proves that the die area pointer really leads to the box. No
// callback is set for the group itself or the design end, so neither appears.
TEST_F(DefRead, VoidCallbacksReceiveObjectsStringsAndIntegers) {
  defrInit();
  defrSetDefaultCapCbk(voidCls);
  defrSetGroupNameCbk(voidCls);
  defrSetGroupMemberCbk(voidCls);
  defrSetDieAreaCbk(voidCls);
  defrSetPinCapCbk(voidCls);
  ASSERT_EQ(readDef("DIEAREA ( 0 0 ) ( 7 8 ) ;\nDEFAULTCAP 1 ;\nMINPINS 1 WIRECAP 2 ;\n"
                    "END DEFAULTCAP\nGROUPS 1 ;\n- g a b ;\nEND GROUPS\nEND DESIGN\n"),
            0);
  EXPECT_EQ(joined(), "DieArea 7\nDefaultCap 1\nPinCap\nGroupName g\nGroupMember a\nGroupMember b\n");
}

// Row k of the table holds the two spellings whose code must be k, and k is also used as the x
// position. The log has 19 entries: the section start, 16 components, the section end and the
// design end.
TEST_F(DefRead, OrientationsAndTheirAliasesMapToCodesZeroToSeven) {
  const char* const names[8][2] = {{"N", "R0"},  {"W", "R90"},  {"S", "R180"}, {"E", "R270"},
                                   {"FN", "MY"}, {"FW", "MX90"}, {"FS", "MX"},  {"FE", "MY90"}};
  std::string text = "COMPONENTS 16 ;\n";
  for (int k = 0; k < 8; ++k)
    for (int a = 0; a < 2; ++a)
      text += fmt("- c%d_%d M + FIXED ( %d 0 ) %s ;\n", k, a, k, names[k][a]);
  text += "END COMPONENTS\nEND DESIGN\n";
  ASSERT_EQ(readDef(text), 0);
  ASSERT_EQ(g_log.size(), 19u);
  for (int k = 0; k < 8; ++k)
    for (int a = 0; a < 2; ++a)
      EXPECT_EQ(g_log[1 + 2 * k + a],
                fmt("Component c%d_%d M status=3 fixed=1 placed=0 cover=0 unplaced=0 at %d 0 %d", k, a, k, k));
}

// The outline is L-shaped, and its first and last points alone would give a box of zero height.
// The box has to come from the extremes over all points: x from 0 to 300 and y from 0 to 200.
TEST_F(DefRead, DieAreaPolygonGivesItsBoundingBox) {
  ASSERT_EQ(readDef("DIEAREA ( 0 0 ) ( 0 100 ) ( 50 100 ) ( 50 200 ) ( 300 200 ) ( 300 0 ) ;\nEND DESIGN\n"), 0);
  EXPECT_EQ(joined(), "DieArea 0 0 300 200\nDesignEnd\n");
}

TEST_F(DefRead, TruncatedAndCorruptedInputNeverCrashes) {
  // The minus one in the final check stands for the cut that removes only the last newline: END
  // DESIGN is then still whole and the read succeeds. Any blank or comment after END DESIGN in
  // kFullDef would add more such harmless cuts and break the count.
  const std::string full(kFullDef);
  int errors = readTruncatedAndMutated(
      [](const std::string& text, const std::string& name) { return readDef(text, name); }, full, 5,
      " ;()\"#-+*\n9");
  // Every truncation before the last line end cuts END DESIGN or what precedes it.
  EXPECT_EQ(errors, static_cast<int>(full.size()) - 1);
}

// ---------------------------------------------------------------- real designs

// An independent scan of a DEF section: the text between "NAME n ;" and
// "END NAME", split into objects at ';'.
std::vector<std::string> sectionObjects(const std::string& text, const std::string& name) {
  // The section name must stand at the start of a line, since otherwise a search for NETS would
  // also match inside "SPECIALNETS 1 ;". The name goes into the pattern unescaped, so it must be a
  // plain word.
  std::regex start("(^|\\n)" + name + "\\s+\\d+\\s*;");
  std::smatch m;
  std::vector<std::string> out;
  if (!std::regex_search(text, m, start)) return out;
  // Starts after the whole header match, so the semicolon of the header does not produce an object
  // of its own.
  size_t from = m.position(0) + m.length(0);
  size_t to = text.find("END " + name, from);
  std::string body = text.substr(from, to - from);
  size_t p = 0;
  // Each piece runs up to the next semicolon, and p then moves just past it. Text after the last
  // semicolon is dropped, and pieces made only of white space are skipped.
  for (size_t q; (q = body.find(';', p)) != std::string::npos; p = q + 1) {
    std::string obj = body.substr(p, q - p);
    if (obj.find_first_not_of(" \t\r\n") != std::string::npos) out.push_back(obj);
  }
  return out;
}

// A component as read, reduced to the parts that the regex scan can also find. Status 0 with an
// empty orientation means that the file gives no placement.
struct CompRef {
  std::string macro;
  int status = 0, x = 0, y = 0;
  std::string orient;
};

// Filled through the user data pointer during one read. The maps serve lookup by name, where a
// repeated name takes one entry; the order vectors keep each call in file order, so repeats and
// reordering show up when they are compared. Header counts are stored by callback type.
struct Got {
  std::map<std::string, CompRef> comps;
  std::vector<std::string> compOrder;
  std::map<std::string, std::vector<std::pair<std::string, std::string>>> nets;
  std::vector<std::string> netOrder;
  std::map<std::string, std::string> pins;  // pin -> "net dir x y orient layer box"
  std::map<int, int> starts;
  int snetStart = -1;
  defiBox die;
  double units = 0;
};

// Copies the texts into strings of its own, so the record does not depend on the component object
// after the callback returns. The orientation text is requested only for a code of 0 or more,
// because unplaced components have -1. Returning 0 lets the read go on.
int gComp(defrCallbackType_e, defiComponent* c, defiUserData ud) {
  Got* g = static_cast<Got*>(ud);
  CompRef& r = g->comps[c->id()];
  r.macro = c->name();
  r.status = c->placementStatus();
  r.x = c->placementX();
  r.y = c->placementY();
  r.orient = c->placementOrient() >= 0 ? c->placementOrientStr() : "";
  g->compOrder.push_back(c->id());
  return 0;
}
// The lookup creates the entry even for a net without connections, so such nets still count.
// Connections keep their file order, which the later comparison relies on.
int gNet(defrCallbackType_e, defiNet* n, defiUserData ud) {
  Got* g = static_cast<Got*>(ud);
  auto& v = g->nets[n->name()];
  for (int i = 0; i < n->numConnections(); ++i) v.emplace_back(n->instance(i), n->pin(i));
  g->netOrder.push_back(n->name());
  return 0;
}
// Packs the pin into one line so that a test can check it with a single comparison, for example
// "clk INPUT 133950 0 N metal2 -70 0 70 140".
int gPin(defrCallbackType_e, defiPin* p, defiUserData ud) {
  int xl, yl, xh, yh;
  p->bounds(&xl, &yl, &xh, &yh);
  static_cast<Got*>(ud)->pins[p->pinName()] =
      fmt("%s %s %d %d %s %s %d %d %d %d", p->netName(), p->direction(), p->placementX(),
          p->placementY(), p->orientStr(), p->layer(), xl, yl, xh, yh);
  return 0;
}
// Shared by the component, pin, net and special net headers; the callback type serves as the key
// that tells them apart.
int gStart(defrCallbackType_e t, int n, defiUserData ud) {
  static_cast<Got*>(ud)->starts[t] = n;
  return 0;
}
int gDie(defrCallbackType_e, defiBox* b, defiUserData ud) {
  static_cast<Got*>(ud)->die = *b;
  return 0;
}
int gUnits(defrCallbackType_e, double d, defiUserData ud) {
  static_cast<Got*>(ud)->units = d;
  return 0;
}

// Registers its own small set, so it does not need the DefRead fixture. The address of g goes in
// as user data, and each callback casts it back to Got. EXPECT is used because the ASSERT macros
// need a function returning void; a file that cannot be opened is reported and yields an empty
// Got.
Got readReal(const std::string& path) {
  Got g;
  defrInit();
  defrSetComponentCbk(gComp);
  defrSetNetCbk(gNet);
  defrSetPinCbk(gPin);
  defrSetComponentStartCbk(gStart);
  defrSetNetStartCbk(gStart);
  defrSetStartPinsCbk(gStart);
  defrSetSNetStartCbk(gStart);
  defrSetDieAreaCbk(gDie);
  defrSetUnitsCbk(gUnits);
  defrSetAddPathToNet();
  FILE* f = fopen(path.c_str(), "rb");
  EXPECT_NE(f, nullptr);
  if (!f) return g;
  EXPECT_EQ(defrRead(f, path.c_str(), &g, 0), 0);
  fclose(f);
  return g;
}

// Compares the components and nets read with an independent regex scan.
void checkAgainstScan(const std::string& path, const Got& g) {
  std::string text = readFile(path);
  // The connection pattern takes any parenthesised pair of words, so it fits only nets without
  // routing points, which have the same shape. The component pattern takes the first two words
  // after the leading dash as instance and macro.
  std::regex compRe(R"(-\s+(\S+)\s+(\S+))"),
      placeRe(R"(\+\s*(PLACED|FIXED|COVER)\s+\(\s*(-?\d+)\s+(-?\d+)\s*\)\s+(\S+))"),
      connRe(R"(\(\s*(\S+)\s+(\S+)\s*\))"), netRe(R"(-\s+(\S+))");
  std::vector<std::string> order;
  for (const std::string& obj : sectionObjects(text, "COMPONENTS")) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(obj, m, compRe)) << obj;
    std::string name = m[1];
    order.push_back(name);
    auto it = g.comps.find(name);
    ASSERT_NE(it, g.comps.end()) << name;
    EXPECT_EQ(it->second.macro, m[2].str()) << name;
    // The search reuses m, so the groups now mean status, x, y and orientation; the component name
    // was copied out beforehand.
    if (std::regex_search(obj, m, placeRe)) {
      int status = m[1] == "PLACED" ? DEFI_COMPONENT_PLACED
                   : m[1] == "FIXED" ? DEFI_COMPONENT_FIXED : DEFI_COMPONENT_COVER;
      EXPECT_EQ(it->second.status, status) << name;
      EXPECT_EQ(it->second.x, std::stoi(m[2])) << name;
      EXPECT_EQ(it->second.y, std::stoi(m[3])) << name;
      EXPECT_EQ(it->second.orient, m[4].str()) << name;
    } else {
      // A component marked UNPLACED would be read with status 1 and would not match the placement
      // pattern either, so this branch expects files that simply leave the placement out.
      EXPECT_EQ(it->second.status, 0) << name;
    }
  }
  // Comparing whole sequences catches what the lookups above cannot: components that were
  // delivered but are not in the file text, repeated calls, and a wrong order.
  EXPECT_EQ(g.compOrder, order);
  std::vector<std::string> netOrder;
  for (const std::string& obj : sectionObjects(text, "NETS")) {
    std::smatch m;
    ASSERT_TRUE(std::regex_search(obj, m, netRe)) << obj;
    std::string name = m[1];
    netOrder.push_back(name);
    std::vector<std::pair<std::string, std::string>> conns;
    for (auto i = std::sregex_iterator(obj.begin(), obj.end(), connRe); i != std::sregex_iterator(); ++i)
      conns.emplace_back((*i)[1], (*i)[2]);
    auto it = g.nets.find(name);
    ASSERT_NE(it, g.nets.end()) << name;
    EXPECT_EQ(it->second, conns) << name;
  }
  EXPECT_EQ(g.netOrder, netOrder);
}

// Needs only the temporary directory, which receives the warning log; readReal does the
// registration.
class DefRealData : public InTempDir {};

// The totals are facts about this particular file and change only if the data does. They are
// checked before the scan so that an error shared by the reader and the regex patterns would still
// be noticed.
TEST_F(DefRealData, WbDmaTopMatchesItsFileAndAnIndependentScan) {
  REQUIRE_DATA(path, "lefdef/wb_dma_top/wb_dma_top.def");
  Got g = readReal(path);
  EXPECT_EQ(g.starts[defrComponentStartCbkType], 1858);
  EXPECT_EQ(g.starts[defrStartPinsCbkType], 432);
  EXPECT_EQ(g.starts[defrNetStartCbkType], 2076);
  EXPECT_EQ(g.starts[defrSNetStartCbkType], 2);
  EXPECT_EQ(g.comps.size(), 1858u);
  EXPECT_EQ(g.pins.size(), 432u);
  EXPECT_EQ(g.nets.size(), 2076u);
  EXPECT_DOUBLE_EQ(g.units, 2000);
  EXPECT_EQ(g.die.xh(), 289945);
  EXPECT_EQ(g.die.yh(), 283860);
  // The two orientation counts, 910 and 948, add up to the 1858 components, so no other
  // orientation occurs.
  int n = 0, fs = 0;
  for (const auto& [name, c] : g.comps) {
    EXPECT_EQ(c.status, DEFI_COMPONENT_PLACED) << name;
    n += c.orient == "N";
    fs += c.orient == "FS";
  }
  EXPECT_EQ(n, 910);
  EXPECT_EQ(fs, 948);
  const CompRef& c = g.comps.at("FE_OCPC676_n1580");
  EXPECT_EQ(c.macro, "in01f20");
  EXPECT_EQ(c.x, 120840);
  EXPECT_EQ(c.y, 133380);
  EXPECT_EQ(g.pins.at("clk"), "clk INPUT 133950 0 N metal2 -70 0 70 140");
  EXPECT_EQ(g.pins.at("wb0s_data_i[31]"), "wb0s_data_i[31] INPUT 214130 0 N metal2 -70 0 70 140");
  // Counts connections, those going to design pins, and nets with a single connection. The 432 pin
  // connections equal the number of pins.
  size_t conns = 0, toPins = 0, single = 0;
  for (const auto& [name, v] : g.nets) {
    conns += v.size();
    single += v.size() == 1;
    for (const auto& cp : v) toPins += cp.first == "PIN";
  }
  EXPECT_EQ(conns, 5977u);
  EXPECT_EQ(toPins, 432u);
  EXPECT_EQ(single, 3u);
  EXPECT_EQ(g.nets.at("clk").size(), 278u);
  EXPECT_EQ(g.nets.at("clk")[0], std::make_pair(std::string("PIN"), std::string("clk")));
  checkAgainstScan(path, g);
  EXPECT_FALSE(fileExists("defRWarning.log"));
}

// The header declares 294 components while the section lists 549. The difference is the 255 fixed
// ones, such as the filler cell PHY_1, and the remaining 294 have no placement. All 549 must be
// delivered, with the disagreement reported only in the warning log.
TEST_F(DefRealData, GcdDeclaresFewerComponentsThanItListsAndWarns) {
  REQUIRE_DATA(path, "lefdef/gcd/gcd.def");
  Got g = readReal(path);
  EXPECT_EQ(g.starts[defrComponentStartCbkType], 294);
  EXPECT_EQ(g.comps.size(), 549u);
  int fixed = 0, none = 0;
  for (const auto& [name, c] : g.comps) {
    fixed += c.status == DEFI_COMPONENT_FIXED;
    none += c.status == 0;
  }
  EXPECT_EQ(fixed, 255);
  EXPECT_EQ(none, 294);
  EXPECT_EQ(g.comps.at("PHY_1").macro, "FILLCELL_X1");
  EXPECT_EQ(g.comps.at("PHY_1").x, 148080);
  EXPECT_EQ(g.comps.at("PHY_1").y, 28000);
  EXPECT_EQ(g.comps.at("PHY_1").orient, "FS");
  EXPECT_EQ(g.comps.at("_276_").macro, "NOR2_X2");
  EXPECT_EQ(g.pins.size(), 54u);
  EXPECT_EQ(g.nets.size(), 364u);
  ASSERT_EQ(g.pins.count("req_msg\\[0\\]"), 1u) << "escaped names are kept verbatim";
  // The backslashes are part of the name, which makes it 12 characters long; with the blank after
  // it that is the 13 compared, so the net name is checked to its end.
  EXPECT_EQ(g.pins.at("req_msg\\[0\\]").substr(0, 13), "req_msg\\[0\\] ");
  checkAgainstScan(path, g);
  ASSERT_TRUE(fileExists("defRWarning.log"));
  EXPECT_NE(readFile("defRWarning.log").find("COMPONENTS declares 294 objects but holds 549"),
            std::string::npos);
}

TEST_F(DefRealData, Incremental01MatchesItsFileAndAnIndependentScan) {
  REQUIRE_DATA(path, "lefdef/gcd/incremental01.def");
  Got g = readReal(path);
  EXPECT_EQ(g.comps.size(), 294u);
  EXPECT_EQ(g.pins.size(), 54u);
  EXPECT_EQ(g.nets.size(), 364u);
  // In this file the pin name has plain brackets while its net name has escaped ones. The two are
  // expected exactly as written, so the pin is looked up without backslashes and the net with
  // them.
  EXPECT_EQ(g.pins.at("resp_msg[9]"), "resp_msg\\[9\\] OUTPUT 61800 28430 N metal5 -140 -140 140 140");
  EXPECT_EQ(g.nets.at("resp_msg\\[9\\]")[0], std::make_pair(std::string("PIN"), std::string("resp_msg[9]")));
  checkAgainstScan(path, g);
  EXPECT_FALSE(fileExists("defRWarning.log"));
}

}  // namespace
