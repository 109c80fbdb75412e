/*
 * Turns what the LEF reader delivers into lines of text and compares whole logs with expected
 * ones. Most callbacks format their object and return the result of add, which also lets g_stopAt
 * end a read early. registerAll installs these callbacks after lefrInit, and readLef then clears
 * the log, reads a text from memory and returns the status, so a log has to be inspected or copied
 * before the next readLef. The last part uses a second set of callbacks that fill a Collected
 * object passed as user data, and compares it with a regex scan of the same library.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "lefr.h"
#include "support.h"

namespace {

// ---------------------------------------------------------------- recorder

std::string props(const lefiPropHolder* h) {
  // A property prints as name=value/number/type/isNumber, so PROPERTY weight 3, defined as INTEGER
  // for macros, gives "prop weight=3/3/I/1".
  std::string s;
  for (int i = 0; i < h->numProps(); ++i)
    s += fmt(" prop %s=%s/%g/%c/%d", h->propName(i), h->propValue(i), h->propNumber(i),
             h->propType(i), h->propIsNumber(i));
  return s;
}

// Flattens a geometry list in its stored order, which keeps a LAYER line ahead of the shapes drawn
// on it. The item type decides which getter may be used for index i.
std::string geoms(const lefiGeometries* g) {
  std::string s;
  for (int i = 0; i < g->numItems(); ++i) {
    switch (g->itemType(i)) {
      case lefiGeomLayerE: s += fmt(" LAYER %s", g->getLayer(i)); break;
      case lefiGeomLayerMinSpacingE: s += fmt(" SPACING %g", g->getLayerMinSpacing(i)); break;
      case lefiGeomLayerRuleWidthE: s += fmt(" DRW %g", g->getLayerRuleWidth(i)); break;
      case lefiGeomWidthE: s += fmt(" WIDTH %g", g->getWidth(i)); break;
      case lefiGeomClassE: s += fmt(" CLASS %s", g->getClass(i)); break;
      case lefiGeomRectE: {
        const lefiGeomRect* r = g->getRect(i);
        s += fmt(" RECT %g %g %g %g", r->xl, r->yl, r->xh, r->yh);
        break;
      }
      case lefiGeomRectIterE: {
        const lefiGeomRectIter* r = g->getRectIter(i);
        // For an iterated rectangle, xStart and yStart hold the two repeat counts: "DO 2 BY 3 STEP
        // 5 6" prints as "DO 2 3 5 6".
        s += fmt(" RECTIT %g %g %g %g DO %g %g %g %g", r->xl, r->yl, r->xh, r->yh, r->xStart,
                 r->yStart, r->xStep, r->yStep);
        break;
      }
      // Paths and polygons have the same point fields but come from different getters, so the flag
      // picks the getter and a single loop prints the points.
      case lefiGeomPathE:
      case lefiGeomPolygonE: {
        bool path = g->itemType(i) == lefiGeomPathE;
        int n = path ? g->getPath(i)->numPoints : g->getPolygon(i)->numPoints;
        const double* x = path ? g->getPath(i)->x : g->getPolygon(i)->x;
        const double* y = path ? g->getPath(i)->y : g->getPolygon(i)->y;
        s += path ? " PATH" : " POLY";
        for (int k = 0; k < n; ++k) s += fmt(" (%g,%g)", x[k], y[k]);
        break;
      }
      case lefiGeomViaE: {
        const lefiGeomVia* v = g->getVia(i);
        s += fmt(" VIA %g %g %s", v->x, v->y, v->name);
        break;
      }
      // A geometry kind without a case still leaves its number in the log, so it causes a visible
      // mismatch instead of disappearing.
      default: s += fmt(" item%d", static_cast<int>(g->itemType(i)));
    }
  }
  return s;
}

// The enum value is used directly as an index, so the table has to follow the order of
// lefrCallbackType_e. A type inserted into the enum needs its name at the same place here, or the
// names after it shift by one.
const char* typeName(lefrCallbackType_e t) {
  static const char* const names[] = {
      "?", "Version", "VersionStr", "CaseSensitive", "NoWireExtension", "BusBitChars",
      "DividerChar", "ClearanceMeasure", "Units", "Manufacturing", "UseMinSpacing", "Dielectric",
      "EdgeRate1", "EdgeRate2", "EdgeRateScale", "MinFeature", "InputAntenna", "OutputAntenna",
      "InoutAntenna", "AntennaInput", "AntennaInout", "AntennaOutput", "IRDropBegin", "IRDrop",
      "IRDropEnd", "NoiseMargin", "NoiseTable", "CorrectionTable", "PropBegin", "Prop", "PropEnd",
      "SpacingBegin", "Spacing", "SpacingEnd", "Layer", "Via", "ViaRule", "NonDefault", "Site",
      "ArrayBegin", "Array", "ArrayEnd", "MacroBegin", "MacroClassType", "Pin", "Obstruction",
      "Timing", "Macro", "LibraryEnd"};
  return names[t];
}

// The user data pointer that readLef passed to the current read. The callbacks that use CHECK_UD
// compare their own argument with it.
void* g_expectUd = nullptr;
// Mismatches are counted here and checked after the read, so a wrong pointer does not alter the
// log or stop the reader.
int g_badUd = 0;

// Expands to a bare if without braces or a final semicolon, so it belongs on a line of its own and
// not directly under another if that has an else.
#define CHECK_UD(ud) \
  if (ud != g_expectUd) ++g_badUd

// The type name at the start of the line is what lets one function serve many statements: the same
// code logs "DividerChar /" and "MacroBegin PADCELL".
int onStr(lefrCallbackType_e t, const char* s, lefiUserData ud) {
  CHECK_UD(ud);
  return add(fmt("%s %s", typeName(t), s));
}
// %g drops trailing zeros and keeps six significant digits, so expected texts have to be written
// in that form, for example 7.7e-05.
int onDbl(lefrCallbackType_e t, double d, lefiUserData ud) {
  CHECK_UD(ud);
  return add(fmt("%s %g", typeName(t), d));
}
int onInt(lefrCallbackType_e t, int v, lefiUserData ud) {
  CHECK_UD(ud);
  return add(fmt("%s %d", typeName(t), v));
}
// Used for begin and end markers, where the type is all that matters. The object pointer is left
// alone.
int onVoid(lefrCallbackType_e t, void*, lefiUserData ud) {
  CHECK_UD(ud);
  return add(typeName(t));
}
// Flag and value are printed side by side, so that a unit that is absent shows too: the sample has
// no RESISTANCE or VOLTAGE line and gives "res=0 volt=0".
int onUnits(lefrCallbackType_e, lefiUnits* u, lefiUserData) {
  return add(fmt("Units db=%d:%s:%g cap=%d:%g res=%d volt=%d", u->hasDatabase(), u->databaseName(),
                 u->databaseNumber(), u->hasCapacitance(), u->capacitance(), u->hasResistance(),
                 u->hasVoltage()));
}
int onUseMin(lefrCallbackType_e, lefiUseMinSpacing* u, lefiUserData) {
  return add(fmt("UseMinSpacing %s %d", u->name(), u->value()));
}
int onMinFeature(lefrCallbackType_e, lefiMinFeature* m, lefiUserData) {
  return add(fmt("MinFeature %g %g", m->one(), m->two()));
}
int onIRDrop(lefrCallbackType_e, lefiIRDrop* d, lefiUserData) {
  std::string s = fmt("IRDrop %s", d->name());
  for (int i = 0; i < d->numValues(); ++i) s += fmt(" %g/%g", d->value1(i), d->value2(i));
  return add(s);
}
// Values are printed even where their flag is 0, which also pins what the getters return for
// absent parts: zero for numbers and an empty text for the string. "RANGE 1 10" gives
// "range=1:1:10".
int onProp(lefrCallbackType_e, lefiProp* p, lefiUserData) {
  return add(fmt("Prop %s %s %c num=%d:%g range=%d:%g:%g str=%d:%s", p->propType(), p->propName(),
                 p->dataType(), p->hasNumber(), p->number(), p->hasRange(), p->left(), p->right(),
                 p->hasString(), p->string()));
}
int onSpacing(lefrCallbackType_e, lefiSpacing* s, lefiUserData) {
  return add(fmt("Spacing %s %s %g stack=%d", s->name1(), s->name2(), s->distance(), s->hasStack()));
}
// Builds one long line from all that the layer holds: the plain values with their flags, the
// spacings, the antenna data, the current densities and last the properties. The order is fixed
// here and does not follow the order of statements inside the layer.
int onLayer(lefrCallbackType_e, lefiLayer* l, lefiUserData) {
  std::string s = fmt("Layer %s type=%s dir=%s pitch=%d:%g width=%d:%g res=%d:%g cap=%d:%g",
                      l->name(), l->type(), l->direction(), l->hasPitch(), l->pitch(),
                      l->hasWidth(), l->width(), l->hasResistance(), l->resistance(),
                      l->hasCapacitance(), l->capacitance());
  // Each SPACING statement is one index, and its qualifiers are read by that index. "0.1 RANGE 0.2
  // 0.3 INFLUENCE 0.4 RANGE 0.5 0.6" sets R, INF and IR, while "0.5 RANGE 0.1 0.2 RANGE 0.3 0.4"
  // sets R and RR. For RR and LTR the presence is logged, not the numbers. Flags that stay 0 show
  // that a qualifier did not leak in from a neighbouring spacing.
  for (int i = 0; i < l->numSpacing(); ++i)
    s += fmt(" sp%g[L=%s R=%d:%g:%g ULT=%d INF=%d:%g IR=%d:%g:%g RR=%d LT=%d:%g LTR=%d]",
             l->spacing(i), l->spacingName(i), l->hasSpacingRange(i), l->spacingRangeMin(i),
             l->spacingRangeMax(i), l->hasSpacingRangeUseLengthThreshold(i),
             l->hasSpacingRangeInfluence(i), l->spacingRangeInfluence(i),
             l->hasSpacingRangeInfluenceRange(i), l->spacingRangeInfluenceMin(i),
             l->spacingRangeInfluenceMax(i), l->hasSpacingRangeRange(i),
             l->hasSpacingLengthThreshold(i), l->spacingLengthThreshold(i),
             l->hasSpacingLengthThresholdRange(i));
  // The pointer is fetched under its flag, and the points print as diffusion:ratio, so "( 0 1 ) (
  // 0.5 2 )" becomes "0:1 0.5:2".
  if (l->hasAntennaDiffAreaRatioPWL()) {
    const lefiAntennaPWL* p = l->antennaDiffAreaRatioPWL();
    s += " diffPWL";
    for (int i = 0; i < p->numPWL(); ++i) s += fmt(" %g:%g", p->PWLdiffusion(i), p->PWLratio(i));
  }
  if (l->hasAntennaAreaFactor())
    s += fmt(" areaFactor=%g duo=%d", l->antennaAreaFactor(), l->hasAntennaAreaFactorDUO());
  for (int i = 0; i < l->numAccurrentDensity(); ++i) {
    const lefiLayerDensity* d = l->accurrent(i);
    // The last entry stands for the whole table. With two frequencies and two widths there are 2 *
    // 2 = 4 entries, so index 3 is read, which is 4 in the sample. This needs a table with at
    // least one entry.
    s += fmt(" AC %s f=%d w=%d t=%d last=%g", d->type(), d->numFrequency(), d->numWidths(),
             d->numTableEntries(), d->tableEntry(d->numTableEntries() - 1));
  }
  // A DC density may be given as one number instead of a table. "AVERAGE 5" is that form and
  // prints "one=1:5".
  for (int i = 0; i < l->numDccurrentDensity(); ++i)
    s += fmt(" DC %s one=%d:%g", l->dccurrent(i)->type(), l->dccurrent(i)->hasOneEntry(),
             l->dccurrent(i)->oneEntry());
  return add(s + props(l));
}
// Shared by onVia and onNonDefault, so a via inside a nondefault rule is checked in as much detail
// as one at the top level.
std::string viaText(const lefiVia* v) {
  std::string s = fmt("%s def=%d res=%d:%g", v->name(), v->hasDefault(), v->hasResistance(),
                      v->resistance());
  // The orientation is a number here: FS shows as 6, and a FOREIGN without one shows as -1. The
  // point has its own flag, because its coordinates read 0,0 both when absent and when given as 0
  // 0.
  if (v->hasForeign())
    s += fmt(" foreign=%s:%d:%g,%g:%d", v->foreignName(), v->hasForeignPnt(), v->foreignX(), v->foreignY(),
             v->foreignOrient());
  // Rectangles are addressed by layer and then by position within that layer, so the inner count
  // has to be asked for again for each layer.
  for (int i = 0; i < v->numLayers(); ++i) {
    s += fmt(" %s", v->layerName(i));
    for (int j = 0; j < v->numRects(i); ++j)
      s += fmt(" [%g %g %g %g]", v->xl(i, j), v->yl(i, j), v->xh(i, j), v->yh(i, j));
  }
  return s;
}
int onVia(lefrCallbackType_e, lefiVia* v, lefiUserData) { return add("Via " + viaText(v)); }
// H and V are separate flags, so a layer without DIRECTION shows as "H=0 V=0". W holds the two
// ends of "WIDTH 0.1 TO 10" and S the two steps of "SPACING 0.2 BY 0.2". ENCLOSURE is present in
// the sample but has no field in this line.
int onViaRule(lefrCallbackType_e, lefiViaRule* r, lefiUserData) {
  std::string s = fmt("ViaRule %s gen=%d", r->name(), r->hasGenerate());
  for (int i = 0; i < r->numLayers(); ++i) {
    const lefiViaRuleLayer* L = r->layer(i);
    s += fmt(" %s[H=%d V=%d W=%d:%g:%g S=%d:%g:%g R=%d:%g:%g:%g:%g]", L->name(), L->isHorizontal(),
             L->isVertical(), L->hasWidth(), L->widthMin(), L->widthMax(), L->hasSpacing(),
             L->spacingStepX(), L->spacingStepY(), L->hasRect(), L->xl(), L->yl(), L->xh(), L->yh());
  }
  for (int i = 0; i < r->numVias(); ++i) s += fmt(" via %s", r->viaName(i));
  return add(s);
}
// Layers, vias and same-net spacings are three lists with counts of their own, printed in that
// order whatever their order in the rule.
int onNonDefault(lefrCallbackType_e, lefiNonDefault* n, lefiUserData) {
  std::string s = fmt("NonDefault %s", n->name());
  for (int i = 0; i < n->numLayers(); ++i)
    s += fmt(" %s[w=%d:%g s=%d:%g]", n->layerName(i), n->hasLayerWidth(i), n->layerWidth(i),
             n->hasLayerSpacing(i), n->layerSpacing(i));
  for (int i = 0; i < n->numVias(); ++i) s += " via " + viaText(n->viaRule(i));
  for (int i = 0; i < n->numSpacingRules(); ++i)
    s += fmt(" samenet %s %s %g", n->spacingRule(i)->name1(), n->spacingRule(i)->name2(),
             n->spacingRule(i)->distance());
  return add(s);
}
// The three digits after sym are X, Y and R90, so "SYMMETRY y" gives 010.
int onSite(lefrCallbackType_e, lefiSite* s, lefiUserData) {
  return add(fmt("Site %s class=%s sym=%d%d%d size=%g,%g", s->name(), s->siteClass(),
                 s->hasXSymmetry(), s->hasYSymmetry(), s->has90Symmetry(), s->sizeX(), s->sizeY()));
}
int onPin(lefrCallbackType_e, lefiPin* p, lefiUserData) {
  std::string s = fmt("Pin %s dir=%s use=%s shape=%s", p->name(), p->direction(), p->use(), p->shape());
  // The layer is optional and its getter returns null without one. Passing null to %s is
  // undefined, so "-" is printed instead: "ANTENNAGATEAREA 0.03 ;" gives "ga=0.03/-".
  for (int i = 0; i < p->numAntennaPartialMetalArea(); ++i)
    s += fmt(" pma=%g/%s", p->antennaPartialMetalArea(i),
             p->antennaPartialMetalAreaLayer(i) ? p->antennaPartialMetalAreaLayer(i) : "-");
  for (int i = 0; i < p->numAntennaGateArea(); ++i)
    s += fmt(" ga=%g/%s", p->antennaGateArea(i),
             p->antennaGateAreaLayer(i) ? p->antennaGateAreaLayer(i) : "-");
  // Ports get a prefix each, so two ports of one shape do not look like one port of two shapes.
  for (int i = 0; i < p->numPorts(); ++i) s += " PORT" + geoms(p->port(i));
  return add(s + props(p));
}
int onObs(lefrCallbackType_e, lefiObstruction* o, lefiUserData) {
  return add("Obstruction" + geoms(o->geometries()));
}
// Runs once the body has been read, so its line follows those of the macro's pins and obstruction.
// It gathers what belongs to the macro as a whole.
int onMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData) {
  std::string s = fmt("Macro %s class=%s size=%d:%g,%g origin=%d:%g,%g sym=%d%d%d site=%s",
                      m->name(), m->macroClass(), m->hasSize(), m->sizeX(), m->sizeY(),
                      m->hasOrigin(), m->originX(), m->originY(), m->hasXSymmetry(),
                      m->hasYSymmetry(), m->has90Symmetry(), m->siteName());
  // Unlike in viaText, the orientation is printed as text here, and it is empty when the statement
  // has none.
  if (m->hasForeign())
    s += fmt(" foreign=%s:%d:%g,%g:%s", m->foreignName(), m->hasForeignPoint(), m->foreignX(),
             m->foreignY(), m->foreignOrientStr());
  // A plain "SITE core" sets siteName, while a SITE with a placement becomes a pattern entry. As
  // with iterated rectangles, xStart and yStart hold the DO counts, so "DO 3 BY 1 STEP 0.19 0"
  // prints "3 1 0.19 0".
  for (int i = 0; i < m->numSitePattern(); ++i) {
    const lefiSitePattern* p = m->sitePattern(i);
    s += fmt(" pattern %s %g %g %s %g %g %g %g", p->name(), p->x(), p->y(), p->orientStr(),
             p->xStart(), p->yStart(), p->xStep(), p->yStep());
  }
  return add(s + props(m));
}
int onArray(lefrCallbackType_e, lefiArray* a, lefiUserData) { return add(fmt("Array %s", a->name())); }
// Would add a line if the reader delivered a timing object. The full library contains a TIMING
// block, yet its expected log has no such line, so a delivery would show up as a difference. The
// same holds for NOISEMARGIN and ARRAY.
int onTiming(lefrCallbackType_e, lefiTiming*, lefiUserData) { return add("Timing"); }
int onNoiseMargin(lefrCallbackType_e, lefiNoiseMargin*, lefiUserData) { return add("NoiseMargin"); }
int onNoiseTable(lefrCallbackType_e, lefiNoiseTable*, lefiUserData) { return add("NoiseTable"); }
int onCorrection(lefrCallbackType_e, lefiCorrectionTable*, lefiUserData) { return add("Correction"); }

// lefrInit comes first because it drops earlier registrations. Tests that want fewer callbacks
// rely on this: they call lefrInit again after SetUp and then set their own few.
void registerAll() {
  lefrInit();
  // VERSION has two callbacks. The number one gets a version that reads as a number, and the
  // string one gets it otherwise.
  lefrSetVersionCbk(onDbl);
  lefrSetVersionStrCbk(onStr);
  lefrSetCaseSensitiveCbk(onInt);
  lefrSetNoWireExtensionCbk(onStr);
  lefrSetBusBitCharsCbk(onStr);
  lefrSetDividerCharCbk(onStr);
  lefrSetClearanceMeasureCbk(onStr);
  lefrSetUnitsCbk(onUnits);
  lefrSetManufacturingCbk(onDbl);
  lefrSetUseMinSpacingCbk(onUseMin);
  lefrSetDielectricCbk(onDbl);
  lefrSetEdgeRateThreshold1Cbk(onDbl);
  lefrSetEdgeRateThreshold2Cbk(onDbl);
  lefrSetEdgeRateScaleFactorCbk(onDbl);
  lefrSetMinFeatureCbk(onMinFeature);
  lefrSetInputAntennaCbk(onDbl);
  lefrSetOutputAntennaCbk(onDbl);
  lefrSetInoutAntennaCbk(onDbl);
  lefrSetAntennaInputCbk(onDbl);
  lefrSetAntennaInoutCbk(onDbl);
  lefrSetAntennaOutputCbk(onDbl);
  // Sections that come as begin, items and end use onVoid for the two ends, so the log shows that
  // the items lie between them.
  lefrSetIRDropBeginCbk(onVoid);
  lefrSetIRDropCbk(onIRDrop);
  lefrSetIRDropEndCbk(onVoid);
  lefrSetNoiseMarginCbk(onNoiseMargin);
  lefrSetNoiseTableCbk(onNoiseTable);
  lefrSetCorrectionTableCbk(onCorrection);
  lefrSetPropBeginCbk(onVoid);
  lefrSetPropCbk(onProp);
  lefrSetPropEndCbk(onVoid);
  lefrSetSpacingBeginCbk(onVoid);
  lefrSetSpacingCbk(onSpacing);
  lefrSetSpacingEndCbk(onVoid);
  lefrSetLayerCbk(onLayer);
  lefrSetViaCbk(onVia);
  lefrSetViaRuleCbk(onViaRule);
  lefrSetNonDefaultCbk(onNonDefault);
  lefrSetSiteCbk(onSite);
  lefrSetArrayBeginCbk(onStr);
  lefrSetArrayCbk(onArray);
  lefrSetArrayEndCbk(onStr);
  lefrSetMacroBeginCbk(onStr);
  lefrSetMacroClassTypeCbk(onStr);
  lefrSetPinCbk(onPin);
  lefrSetObstructionCbk(onObs);
  lefrSetTimingCbk(onTiming);
  lefrSetMacroCbk(onMacro);
  lefrSetLibraryEndCbk(onVoid);
}

// Reads `text` as file `name` with every callback registered.
int readLef(const std::string& text, const std::string& name = "t.lef", void* ud = nullptr) {
  // The log and the counter start afresh here, so several reads in one test do not add up.
  g_log.clear();
  g_expectUd = ud;
  g_badUd = 0;
  // The cast is there because fmemopen takes a non-const buffer. In mode "rb" nothing is written
  // to it.
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  // fmemopen may refuse a buffer of size zero and return null, so empty input comes from
  // /dev/null, which reports end of file at once.
  if (text.empty()) f = fopen("/dev/null", "rb");
  int st = lefrRead(f, name.c_str(), ud);
  fclose(f);
  return st;
}

// Every statement family the reader keeps, once.
const char* const kFullLef = R"(# a library with one of each statement
VERSION 5.5 ;
NAMESCASESENSITIVE ON ;
NOWIREEXTENSIONATPIN OFF ;
BUSBITCHARS "[]" ;
DIVIDERCHAR "/" ;
CLEARANCEMEASURE euclidean ;
USEMINSPACING OBS OFF ;
UNITS
  DATABASE MICRONS 1000 ;
  CAPACITANCE PICOFARADS 1 ;
  TIME NANOSECONDS 1 ;
END UNITS
MANUFACTURINGGRID 0.005 ;
DIELECTRIC 3.9 ;
EDGERATETHRESHOLD1 0.1 ;
EDGERATETHRESHOLD2 0.9 ;
EDGERATESCALEFACTOR 1.5 ;
MINFEATURE 0.1 0.2 ;
INPUTPINANTENNASIZE 1 ;
OUTPUTPINANTENNASIZE 2 ;
INOUTPINANTENNASIZE 3 ;
ANTENNAINPUTGATEAREA 4 ;
ANTENNAINOUTDIFFAREA 5 ;
ANTENNAOUTPUTDIFFAREA 6 ;
PROPERTYDEFINITIONS
  LAYER contactResistance REAL ;
  MACRO weight INTEGER RANGE 1 10 ;
  LIBRARY vendor STRING "acme" ;
END PROPERTYDEFINITIONS
IRDROP
  TABLE drop1 0.1 0.2 0.3 0.4 ;
END IRDROP
NOISEMARGIN 0.1 0.2 ;
LAYER metal1
  TYPE ROUTING ;
  DIRECTION horizontal ;
  PITCH 0.19 ;
  WIDTH 0.065 ;
  SPACING 0.065 ;
  SPACING 0.1 RANGE 0.2 0.3 INFLUENCE 0.4 RANGE 0.5 0.6 ;
  SPACING 0.2 LENGTHTHRESHOLD 0.9 RANGE 1 2 ;
  SPACING 0.3 LAYER via1 ;
  SPACING 0.4 RANGE 0.1 0.2 USELENGTHTHRESHOLD ;
  SPACING 0.5 RANGE 0.1 0.2 RANGE 0.3 0.4 ;
  SPACINGTABLE PARALLELRUNLENGTH 0 WIDTH 0 0.065 ;
  RESISTANCE RPERSQ 0.38 ;
  CAPACITANCE CPERSQDIST 7.7e-05 ;
  ANTENNADIFFAREARATIO PWL ( ( 0 1 ) ( 0.5 2 ) ) ;
  ANTENNAAREAFACTOR 2 DIFFUSEONLY ;
  ACCURRENTDENSITY AVERAGE
    FREQUENCY 1 10 ;
    WIDTH 0.1 1 ;
    TABLEENTRIES 1 2 3 4 ;
  DCCURRENTDENSITY AVERAGE 5 ;
  PROPERTY contactResistance 10.5 ;
END metal1
LAYER via1
  TYPE CUT ;
  SPACING 0.075 ;
  RESISTANCE 5 ;
END via1
VIA via12 DEFAULT
  RESISTANCE 2 ;
  LAYER metal1 ;
    RECT -0.1 -0.1 0.1 0.1 ;
  LAYER via1 ;
    RECT ( -0.05 -0.05 ) ( 0.05 0.05 ) ;
END via12
VIARULE gen12 GENERATE
  LAYER metal1 ;
    DIRECTION VERTICAL ;
    WIDTH 0.1 TO 10 ;
    ENCLOSURE 0 0.035 ;
  LAYER via1 ;
    RECT -0.05 -0.05 0.05 0.05 ;
    SPACING 0.2 BY 0.2 ;
  VIA via12 ;
END gen12
SPACING
  SAMENET metal1 metal1 0.065 ;
  SAMENET via1 via1 0 STACK ;
END SPACING
NONDEFAULTRULE wide
  LAYER metal1
    WIDTH 0.2 ;
    SPACING 0.3 ;
  END metal1
  VIA wvia DEFAULT
    LAYER via1 ;
      RECT -0.1 -0.1 0.1 0.1 ;
  END wvia
  SPACING
    SAMENET metal1 metal1 0.3 ;
  END SPACING
END wide
SITE core
  CLASS core ;
  SYMMETRY y ;
  SIZE 0.19 BY 1.4 ;
END core
ARRAY arr
  SITE core 0 0 N DO 1 BY 1 STEP 0 0 ;
  FLOORPLAN fp
    CANPLACE core 0 0 N DO 1 BY 1 STEP 0 0 ;
  END fp
END arr
MACRO PADCELL
  CLASS PAD INPUT ;
  FOREIGN padcell 0 0 FS ;
  ORIGIN 0 0 ;
  SIZE 60 BY 120.5 ;
  SYMMETRY X Y R90 ;
  SITE core ;
  SITE core 0 1.4 FS DO 3 BY 1 STEP 0.19 0 ;
  PROPERTY weight 3 ;
  PIN PAD
    DIRECTION OUTPUT TRISTATE ;
    USE signal ;
    SHAPE ABUTMENT ;
    ANTENNAPARTIALMETALAREA 0.02 LAYER metal1 ;
    ANTENNAGATEAREA 0.03 ;
    PORT
      CLASS CORE ;
      LAYER metal1 ;
        RECT 0 0 1 1 ;
        PATH 0 0 1 0 1 1 ;
        POLYGON ( 0 0 ) ( 2 0 ) ( 2 2 ) ;
        VIA 0.5 0.5 via12 ;
        RECT ITERATE 0 0 1 1 DO 2 BY 3 STEP 5 6 ;
    END
    PORT
      LAYER via1 DESIGNRULEWIDTH 0.2 ;
        WIDTH 0.1 ;
    END
  END PAD
  OBS
    LAYER metal1 SPACING 0.1 ;
      RECT 2 2 3 3 ;
  END
  TIMING
    FROMPIN PAD ;
    RISE INTRINSIC 0.1 0.2 ;
  END TIMING
END PADCELL
END LIBRARY
)";

class LefRead : public InTempDir {
 protected:
  // The base class has to set up its directory first. After that each test starts with the full
  // recorder installed.
  void SetUp() override {
    InTempDir::SetUp();
    registerAll();
  }
};

// Compares one complete text, so a missing, extra, repeated or misplaced event fails as surely as
// a wrong value.
TEST_F(LefRead, EveryStatementFamilyReachesItsCallbackInFileOrder) {
  ASSERT_EQ(readLef(kFullLef), 0);
  EXPECT_EQ(joined(),
            "Version 5.5\n"
            "CaseSensitive 1\n"
            "NoWireExtension OFF\n"
            "BusBitChars []\n"
            "DividerChar /\n"
            "ClearanceMeasure EUCLIDEAN\n"
            "UseMinSpacing OBS 0\n"
            "Units db=1:MICRONS:1000 cap=1:1 res=0 volt=0\n"
            "Manufacturing 0.005\n"
            "Dielectric 3.9\n"
            "EdgeRate1 0.1\n"
            "EdgeRate2 0.9\n"
            "EdgeRateScale 1.5\n"
            "MinFeature 0.1 0.2\n"
            "InputAntenna 1\n"
            "OutputAntenna 2\n"
            "InoutAntenna 3\n"
            "AntennaInput 4\n"
            "AntennaInout 5\n"
            "AntennaOutput 6\n"
            "PropBegin\n"
            "Prop LAYER contactResistance R num=0:0 range=0:0:0 str=0:\n"
            "Prop MACRO weight I num=0:0 range=1:1:10 str=0:\n"
            "Prop LIBRARY vendor S num=0:0 range=0:0:0 str=1:acme\n"
            "PropEnd\n"
            "IRDropBegin\n"
            "IRDrop drop1 0.1/0.2 0.3/0.4\n"
            "IRDropEnd\n"
            "Layer metal1 type=ROUTING dir=HORIZONTAL pitch=1:0.19 width=1:0.065 res=1:0.38 "
            "cap=1:7.7e-05"
            " sp0.065[L= R=0:0:0 ULT=0 INF=0:0 IR=0:0:0 RR=0 LT=0:0 LTR=0]"
            " sp0.1[L= R=1:0.2:0.3 ULT=0 INF=1:0.4 IR=1:0.5:0.6 RR=0 LT=0:0 LTR=0]"
            " sp0.2[L= R=0:0:0 ULT=0 INF=0:0 IR=0:0:0 RR=0 LT=1:0.9 LTR=1]"
            " sp0.3[L=via1 R=0:0:0 ULT=0 INF=0:0 IR=0:0:0 RR=0 LT=0:0 LTR=0]"
            " sp0.4[L= R=1:0.1:0.2 ULT=1 INF=0:0 IR=0:0:0 RR=0 LT=0:0 LTR=0]"
            " sp0.5[L= R=1:0.1:0.2 ULT=0 INF=0:0 IR=0:0:0 RR=1 LT=0:0 LTR=0]"
            " diffPWL 0:1 0.5:2 areaFactor=2 duo=1 AC AVERAGE f=2 w=2 t=4 last=4"
            " DC AVERAGE one=1:5 prop contactResistance=10.5/10.5/R/1\n"
            "Layer via1 type=CUT dir= pitch=0:0 width=0:0 res=1:5 cap=0:0"
            " sp0.075[L= R=0:0:0 ULT=0 INF=0:0 IR=0:0:0 RR=0 LT=0:0 LTR=0]\n"
            "Via via12 def=1 res=1:2 metal1 [-0.1 -0.1 0.1 0.1] via1 [-0.05 -0.05 0.05 0.05]\n"
            "ViaRule gen12 gen=1 metal1[H=0 V=1 W=1:0.1:10 S=0:0:0 R=0:0:0:0:0]"
            " via1[H=0 V=0 W=0:0:0 S=1:0.2:0.2 R=1:-0.05:-0.05:0.05:0.05] via via12\n"
            "SpacingBegin\n"
            "Spacing metal1 metal1 0.065 stack=0\n"
            "Spacing via1 via1 0 stack=1\n"
            "SpacingEnd\n"
            "NonDefault wide metal1[w=1:0.2 s=1:0.3] via wvia def=1 res=0:0 via1 [-0.1 -0.1 0.1 0.1]"
            " samenet metal1 metal1 0.3\n"
            "Site core class=CORE sym=010 size=0.19,1.4\n"
            "MacroBegin PADCELL\n"
            "MacroClassType PAD INPUT\n"
            "Pin PAD dir=OUTPUT TRISTATE use=SIGNAL shape=ABUTMENT pma=0.02/metal1 ga=0.03/-"
            " PORT CLASS CORE LAYER metal1 RECT 0 0 1 1 PATH (0,0) (1,0) (1,1) POLY (0,0) (2,0)"
            " (2,2) VIA 0.5 0.5 via12 RECTIT 0 0 1 1 DO 2 3 5 6 PORT LAYER via1 DRW 0.2 WIDTH 0.1\n"
            "Obstruction LAYER metal1 SPACING 0.1 RECT 2 2 3 3\n"
            "Macro PADCELL class=PAD INPUT size=1:60,120.5 origin=1:0,0 sym=111 site=core"
            " foreign=padcell:1:0,0:FS pattern core 0 1.4 FS 3 1 0.19 0 prop weight=3/3/I/1\n"
            "LibraryEnd\n");
  // The read was given no user data, so this says that the callbacks which check their argument
  // received null.
  EXPECT_EQ(g_badUd, 0);
  EXPECT_FALSE(fileExists("lefRWarning.log")) << "a clean read writes no warning log";
}

TEST_F(LefRead, LineEndsTabsCommentsAndKeywordCaseDoNotChangeWhatIsRead) {
  ASSERT_EQ(readLef(kFullLef), 0);
  // Copied before the next readLef, which clears the log.
  const std::string reference = joined();
  // Rewrites the library so that each line ends in a comment and CR LF and each space is a tab.
  // This leaves the meaning alone because no quoted string in kFullLef contains a space; one that
  // did would be changed by the loop.
  std::string crlf;
  for (char ch : std::string(kFullLef)) {
    if (ch == '\n') crlf += " # trailing comment\r\n";
    else if (ch == ' ') crlf += "\t";
    else crlf += ch;
  }
  ASSERT_EQ(readLef(crlf), 0);
  EXPECT_EQ(joined(), reference);

  // Lower-case keywords, names kept verbatim, ';' glued to the last token,
  // no final line end.
  ASSERT_EQ(readLef("version 5.8;\nmacro Ab_c\n class core;\n size 1 by 2;\n"
                    " pin Zn\n  direction input;\n end Zn\nend Ab_c\nend library"),
            0);
  // Keywords and keyword values come out in upper case ("core" as CORE, "input" as INPUT), while
  // the names Ab_c and Zn keep their case. USE and SHAPE were not given and print as empty.
  EXPECT_EQ(joined(),
            "Version 5.8\nMacroBegin Ab_c\nMacroClassType CORE\n"
            "Pin Zn dir=INPUT use= shape=\n"
            "Macro Ab_c class=CORE size=1:1,2 origin=0:0,0 sym=000 site=\nLibraryEnd\n");
}

// "5.7.1" has a second dot and so is not a number as a whole; it must not be cut down to 5.7.
TEST_F(LefRead, VersionThatIsNoNumberGoesToTheStringCallback) {
  ASSERT_EQ(readLef("VERSION 5.7.1 ;\n"), 0);
  EXPECT_EQ(joined(), "VersionStr 5.7.1\n");
  // Clears the number callback alone and leaves the string one from SetUp in place. The cast names
  // the callback type that the null stands for.
  lefrSetVersionCbk(static_cast<lefrDoubleCbkFnType>(nullptr));
  ASSERT_EQ(readLef("VERSION 5.6 ;\n"), 0);
  EXPECT_EQ(joined(), "VersionStr 5.6\n") << "without a number callback the string one gets it";
}

TEST_F(LefRead, MalformedInputIsRejectedWithFileAndLine) {
  const std::vector<BadCase> cases = {
      {"truncated macro", "MACRO a\n  SIZE 1 BY 2 ;\n  PIN x\n", 4,
       "expected a PIN statement or 'END x', found end of file"},
      {"missing semicolon", "MACRO a\n  SIZE 1 BY 2\n  ORIGIN 0 0 ;\nEND a\n", 3,
       "expected ';', found 'ORIGIN'"},
      {"word where a number belongs", "MACRO a\n  SIZE wide BY 2 ;\nEND a\n", 2,
       "expected a width, found 'wide'"},
      {"mismatched END", "LAYER m1\n  TYPE CUT ;\nEND m2\n", 3, "expected 'm1' after END, found 'm2'"},
      {"binary bytes", "VERSION 5.8 ;\nMACRO \x01\x02\x03\n", 2, "binary byte 0x01"},
      {"NUL byte in a comment", std::string("VERSION 5.8 ;\n\n# a \0 b\nEND LIBRARY\n", 35), 3,
       "binary byte 0x00 (not a text file)"},
      {"unterminated string", "BUSBITCHARS \"[] ;\n", 1, "unterminated string"},
      {"stray semicolon", "VERSION 5.8 ;\n;\n", 2, "expected a LEF statement, found ';'"},
      {"odd coordinate count", "MACRO a\n OBS\n LAYER m ;\n POLYGON 0 0 1 1 2 ;\n END\nEND a\n", 4,
       "expected x y coordinate pairs"},
      {"rect before layer", "VIA v\n  RECT 0 0 1 1 ;\nEND v\n", 2, "expected LAYER before RECT"},
      {"huge number", "MANUFACTURINGGRID 1e999 ;\n", 1, "expected a grid value, found '1e999'"},
      {"bad orientation of a pin's FOREIGN", "MACRO a\n PIN p\n  FOREIGN x STRUCTURE 0 0 Q ;\n END p\nEND a\n", 3,
       "expected an orientation, found 'Q'"},
      {"bad orientation of a via's FOREIGN", "VIA v\n  FOREIGN x 0 0 R45 ;\nEND v\n", 2,
       "expected an orientation, found 'R45'"},
  };
  // The lambda reduces readLef to two parameters, since default arguments are lost when a function
  // is passed as a value.
  expectRejected([](const std::string& text, const std::string& name) { return readLef(text, name); },
                 "lef", cases);
}

// An endless binary stream (a device given as the library) is read only up to its first NUL
// byte, not to the reader's size limit.
TEST_F(LefRead, EndlessBinaryStreamStopsAtItsFirstNulByte) {
  // Opened directly, not through readLef, because the stream must have no end. A reader that
  // looked for binary bytes after loading everything would first have to reach its size limit.
  FILE* f = fopen("/dev/zero", "rb");
  ASSERT_NE(f, nullptr);
  testing::internal::CaptureStderr();
  int st = lefrRead(f, "zero.lef", nullptr);
  std::string err = testing::internal::GetCapturedStderr();
  fclose(f);
  EXPECT_EQ(st, 1);
  // The whole of stderr is compared, so a second message would fail as well. The line is 1 because
  // no line end comes before the first byte.
  EXPECT_EQ(err, "ERROR (LEF): zero.lef:1: binary byte 0x00 (not a text file)\n");
}

// The second via shows that a later FOREIGN does not fill gaps either: "c" has no point and no
// orientation, and these stay 0:0,0:-1 although "d 3 4 N" follows.
TEST_F(LefRead, ViaKeepsItsFirstForeignAsMacrosAndPinsDo) {
  ASSERT_EQ(readLef("VIA v\n  FOREIGN a 1 2 FS ;\n  FOREIGN b ;\n  LAYER m ;\n  RECT 0 0 1 1 ;\nEND v\n"
                    "VIA w\n  FOREIGN c ;\n  FOREIGN d 3 4 N ;\nEND w\n"),
            0);
  EXPECT_EQ(joined(), "Via v def=0 res=0:0 foreign=a:1:1,2:6 m [0 0 1 1]\nVia w def=0 res=0:0 foreign=c:0:0,0:-1\n");
}

TEST_F(LefRead, UnknownStatementIsSkippedWithAWarningAndCountedUnused) {
  // Drops the recorder from SetUp, so that statements without a callback exist to be counted.
  lefrInit();
  lefrSetRegisterUnusedCallbacks();
  lefrSetMacroBeginCbk(onStr);
  g_log.clear();
  writeFile("u.lef", "VERSION 5.8 ;\nFOOBAR 1 2 ( x ) ;\nMACRO m\nEND m\nNOISETABLE 1 ;\n"
                     "  EDGERATE 0.1 ;\nEND NOISETABLE\n");
  FILE* f = fopen("u.lef", "rb");
  EXPECT_EQ(lefrRead(f, "u.lef", nullptr), 0);
  fclose(f);
  EXPECT_EQ(joined(), "MacroBegin m\n");
  ASSERT_TRUE(fileExists("lefRWarning.log"));
  std::string log = readFile("lefRWarning.log");
  EXPECT_NE(log.find("u.lef:2: unknown statement 'FOOBAR' skipped"), std::string::npos) << log;

  // Unused items are listed in the order they were met, and an unknown statement is listed under
  // its own keyword. Macro is counted because only the macro begin callback is set. EDGERATE lies
  // inside NOISETABLE and gets no entry of its own.
  EXPECT_EQ(printedBy(lefrPrintUnusedCallbacks),
            "LEF items that were present but ignored because of no callback:\n"
            "  Version 1\n  FOOBAR 1\n  Macro 1\n  NOISETABLE 1\n");
}

TEST_F(LefRead, StopLineAndLostWarningLog) {
  // Captured to keep the expected error message out of the test output.
  testing::internal::CaptureStderr();
  EXPECT_NE(readLef("MACRO a\n SIZE 1 BY 2 ;\nEND a\nMACRO b\n SIZE x BY 2 ;\n"), 0);
  testing::internal::GetCapturedStderr();
  // The bad SIZE is on the fifth line of the text. The read after it succeeds and sets the stop
  // line back to 0.
  EXPECT_EQ(lefrReadStopLine(), 5);
  EXPECT_EQ(readLef("MACRO a\nEND a\nEND LIBRARY\n"), 0);
  EXPECT_EQ(lefrReadStopLine(), 0);
  // Opening /dev/full works but writing to it fails with "no space left", so the warning log can
  // be opened and its text is still lost. symlink fails if the name exists, so this depends on the
  // two reads above having written no warnings.
  ASSERT_EQ(symlink("/dev/full", "lefRWarning.log"), 0);
  // The unknown statement is what causes a warning to be written. Losing the log does not fail the
  // read; the loss is reported through lefrWarningLogFailure alone.
  EXPECT_EQ(readLef("FOOBAR 1 ;\nEND LIBRARY\n"), 0);
  ASSERT_NE(lefrWarningLogFailure(), nullptr);
  EXPECT_STREQ(lefrWarningLogFailure(), "No space left on device");
}

// Besides the two cases in the name, this covers a comment without a line end and text after END
// LIBRARY, which would be an unknown statement if it were read.
TEST_F(LefRead, EmptyFileAndMissingEndLibraryAreAccepted) {
  EXPECT_EQ(readLef(""), 0);
  EXPECT_TRUE(g_log.empty());
  EXPECT_EQ(readLef("# only a comment"), 0);
  EXPECT_EQ(readLef("VERSION 5.7 ;\nSITE s\n SIZE 1 BY 2 ;\nEND s\n"), 0);
  EXPECT_EQ(joined(), "Version 5.7\nSite s class= sym=000 size=1,2\n");
  EXPECT_EQ(readLef("END LIBRARY\nanything after the end is not read\n"), 0);
  EXPECT_EQ(joined(), "LibraryEnd\n");
}

// A failed fopen can be passed on unchecked: the read returns 1 and names the file on stderr.
TEST_F(LefRead, NullStreamIsAnError) {
  testing::internal::CaptureStderr();
  EXPECT_EQ(lefrRead(nullptr, "none.lef", nullptr), 1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("none.lef"), std::string::npos);
}

TEST_F(LefRead, NonZeroCallbackStopsTheRead) {
  registerAll();
  // The index counts from 0. Version and CaseSensitive pass, and NoWireExtension is still logged
  // before its callback returns the stop status, which makes three lines.
  g_stopAt = 2;  // the third event (MacroBegin PADCELL is later; stop at NoWireExtension)
  int st = readLef(kFullLef);
  // Reset before the checks because it is global: left at 2, it would stop the reads of later
  // tests too. No event has index -1.
  g_stopAt = -1;
  EXPECT_EQ(st, kStopStatus);
  EXPECT_EQ(g_log.size(), 3u) << "no callback after the one that stopped the read";
}

// Logs which pointer it received and then switches to another, so the first macro sees the
// argument of the read and the second sees the new value. The static variable is there for its
// address alone.
int setUdThenRecord(lefrCallbackType_e t, const char* s, lefiUserData ud) {
  static int other;
  add(fmt("%s %s ud=%s", typeName(t), s, ud == &other ? "other" : "first"));
  lefrSetUserData(&other);
  return 0;
}

TEST_F(LefRead, UserDataIsTheReadArgumentUntilChangedDuringTheRead) {
  lefrInit();
  // This value is set before the read and must not be seen by the callbacks: the argument of
  // lefrRead replaces it.
  lefrSetUserData(reinterpret_cast<void*>(3));
  lefrSetMacroBeginCbk(setUdThenRecord);
  int first;
  g_log.clear();
  writeFile("ud.lef", "MACRO a\nEND a\nMACRO b\nEND b\n");
  FILE* f = fopen("ud.lef", "rb");
  EXPECT_EQ(lefrRead(f, "ud.lef", &first), 0);
  fclose(f);
  EXPECT_EQ(joined(), "MacroBegin a ud=first\nMacroBegin b ud=other\n");
}

// What obj is depends on the type: a macro object, an integer carried in the pointer's bits, or a
// string. The integer case must not be dereferenced, as OFF arrives as a null pointer.
int voidMacro(lefrCallbackType_e t, void* obj, lefiUserData) {
  if (t == lefrMacroCbkType) return add(fmt("void Macro %s", static_cast<lefiMacro*>(obj)->name()));
  if (t == lefrCaseSensitiveCbkType) return add(fmt("void CaseSensitive %d", static_cast<int>(reinterpret_cast<intptr_t>(obj))));
  return add(fmt("void %s %s", typeName(t), static_cast<const char*>(obj)));
}

TEST_F(LefRead, VoidCallbacksReceiveObjectsStringsAndIntegers) {
  lefrInit();
  lefrSetMacroCbk(voidMacro);
  lefrSetMacroBeginCbk(voidMacro);
  lefrSetCaseSensitiveCbk(voidMacro);
  g_log.clear();
  writeFile("v.lef", "NAMESCASESENSITIVE OFF ;\nMACRO a\nEND a\n");
  FILE* f = fopen("v.lef", "rb");
  EXPECT_EQ(lefrRead(f, "v.lef", nullptr), 0);
  fclose(f);
  EXPECT_EQ(joined(), "void CaseSensitive 0\nvoid MacroBegin a\nvoid Macro a\n");
}

// Truncating and corrupting a valid file never crashes or hangs the reader;
// a truncation inside a statement is an error.
TEST_F(LefRead, TruncatedAndCorruptedInputNeverCrashes) {
  const std::string full(kFullLef);
  // Returns how many of the reads failed. The bound below is loose because a cut between two
  // statements is accepted, END LIBRARY being optional.
  int errors = readTruncatedAndMutated(
      [](const std::string& text, const std::string& name) { return readLef(text, name); }, full, 11,
      " ;()\"#-+\n0");
  EXPECT_GT(errors, static_cast<int>(full.size()) / 2) << "most truncations cut a statement";
}

// ---------------------------------------------------------------- real libraries

struct MacroFacts {
  // Filled by both the scan and the reader's callbacks, so the two can be compared field by field.
  std::string cls;
  // -1 marks a macro without SIZE. Both sides start from it, so they agree where neither finds
  // one, and it cannot be mistaken for a size of 0.
  double w = -1, h = -1;
  std::vector<std::string> pins;
};

// An independent line-based scan of a LEF library: MACRO name, CLASS, SIZE and
// PIN lines of each macro.
std::map<std::string, MacroFacts> scanLef(const std::string& path, std::vector<std::string>& order) {
  // Keeps the current macro in cur and files each matching line under it. The names go to order as
  // well, because a map sorts its keys and would lose the file order.
  std::map<std::string, MacroFacts> m;
  std::ifstream in(path);
  std::string line, cur;
  // The patterns rely on how these libraries are laid out: upper-case keywords, one statement to a
  // line, MACRO and its END at the start of a line and the contents indented. An indented END of a
  // pin therefore does not match endRe.
  std::regex macroRe(R"(^MACRO\s+(\S+))"), classRe(R"(^\s+CLASS\s+([^;]*?)\s*;)"),
      sizeRe(R"(^\s+SIZE\s+(\S+)\s+BY\s+(\S+)\s*;)"), pinRe(R"(^\s+PIN\s+(\S+))"),
      endRe(R"(^END\s+(\S+))");
  std::smatch mt;
  while (std::getline(in, line)) {
    if (std::regex_search(line, mt, macroRe)) {
      cur = mt[1];
      order.push_back(cur);
      // Creates the entry even if nothing else is found, so an empty macro still takes part in the
      // comparison.
      m[cur];
    } else if (cur.empty()) {
      // Outside a macro nothing is recorded, which keeps the CLASS and SIZE of a SITE out of the
      // results.
      continue;
    } else if (std::regex_search(line, mt, classRe)) {
      std::string c = mt[1];
      // The reader delivers classes in upper case, so the scan has to do the same before the two
      // are compared. toupper is undefined for negative values, hence the unsigned char.
      for (char& ch : c) ch = static_cast<char>(toupper(static_cast<unsigned char>(ch)));
      m[cur].cls = c;
    } else if (std::regex_search(line, mt, sizeRe)) {
      m[cur].w = std::stod(mt[1]);
      m[cur].h = std::stod(mt[2]);
    } else if (std::regex_search(line, mt, pinRe)) {
      m[cur].pins.push_back(mt[1]);
    } else if (std::regex_search(line, mt, endRe) && mt[1] == cur) {
      // The name is compared as well, so the END of something else does not close the macro.
      cur.clear();
    }
  }
  return m;
}

// Passed as user data, so the callbacks need no globals and each library starts from an empty
// object.
struct Collected {
  std::vector<std::string> order;
  std::map<std::string, MacroFacts> macros;
  std::vector<std::string> classEvents;
  // Set when a macro begins and used by colPin, because the pin callback does not say which macro
  // the pin belongs to.
  std::string current;
  int obs = 0, layers = 0, sites = 0;
};
int colBegin(lefrCallbackType_e, const char* n, lefiUserData ud) {
  auto* c = static_cast<Collected*>(ud);
  c->current = n;
  c->order.push_back(n);
  return 0;
}
int colClass(lefrCallbackType_e, const char* s, lefiUserData ud) {
  static_cast<Collected*>(ud)->classEvents.push_back(s);
  return 0;
}
int colPin(lefrCallbackType_e, lefiPin* p, lefiUserData ud) {
  auto* c = static_cast<Collected*>(ud);
  c->macros[c->current].pins.push_back(p->name());
  return 0;
}
// Completes the entry that colPin has been filling, so the pins must be kept: class and size are
// set on the existing record instead of assigning a new one.
int colMacro(lefrCallbackType_e, lefiMacro* m, lefiUserData ud) {
  auto* c = static_cast<Collected*>(ud);
  MacroFacts& f = c->macros[m->name()];
  f.cls = m->macroClass();
  if (m->hasSize()) {
    f.w = m->sizeX();
    f.h = m->sizeY();
  }
  return 0;
}
int colObs(lefrCallbackType_e, lefiObstruction*, lefiUserData ud) {
  ++static_cast<Collected*>(ud)->obs;
  return 0;
}
int colLayer(lefrCallbackType_e, lefiLayer*, lefiUserData ud) {
  ++static_cast<Collected*>(ud)->layers;
  return 0;
}

// Checks the reader in two ways: against the scan, macro by macro, and against fixed totals. The
// totals catch what the scan could miss in the same way as the reader, such as a file that is cut
// short.
void checkLibrary(const std::string& path, size_t macros, size_t pins, int obs) {
  std::vector<std::string> refOrder;
  auto ref = scanLef(path, refOrder);
  Collected col;
  lefrInit();
  lefrSetMacroBeginCbk(colBegin);
  lefrSetMacroClassTypeCbk(colClass);
  lefrSetPinCbk(colPin);
  lefrSetMacroCbk(colMacro);
  lefrSetObstructionCbk(colObs);
  lefrSetLayerCbk(colLayer);
  FILE* f = fopen(path.c_str(), "rb");
  ASSERT_NE(f, nullptr);
  ASSERT_EQ(lefrRead(f, path.c_str(), &col), 0);
  fclose(f);
  // Compares names, order and repeats at once, which the loop over the map below could not do.
  EXPECT_EQ(col.order, refOrder);
  EXPECT_EQ(col.order.size(), macros);
  EXPECT_EQ(col.classEvents.size(), macros);
  size_t pinCount = 0;
  for (const auto& [name, facts] : ref) {
    // A macro the reader missed gets an empty entry here, so it fails the comparisons under its
    // name.
    const MacroFacts& got = col.macros[name];
    EXPECT_EQ(got.cls, facts.cls) << name;
    EXPECT_DOUBLE_EQ(got.w, facts.w) << name;
    EXPECT_DOUBLE_EQ(got.h, facts.h) << name;
    EXPECT_EQ(got.pins, facts.pins) << name;
    // Counts the pins the reader delivered, not those of the scan, so the total below tests the
    // reader.
    pinCount += got.pins.size();
  }
  EXPECT_EQ(pinCount, pins);
  EXPECT_EQ(col.obs, obs);
  // The layer count is written here and not passed in because both libraries have the same number.
  EXPECT_EQ(col.layers, 22);
}

TEST_F(LefRead, RealLibraryContestLefMatchesAnIndependentScan) {
  REQUIRE_DATA(path, "lefdef/wb_dma_top/contest.lef");
  checkLibrary(path, 331, 1323, 0);
  EXPECT_FALSE(fileExists("lefRWarning.log"));
}

// Has 107 obstructions for 134 macros, so this library also covers the obstruction count, which is
// 0 for the other one.
TEST_F(LefRead, RealLibraryNangateMatchesAnIndependentScan) {
  REQUIRE_DATA(path, "lefdef/gcd/NangateOpenCellLibrary.lef");
  checkLibrary(path, 134, 801, 107);
  EXPECT_FALSE(fileExists("lefRWarning.log"));
}

TEST_F(LefRead, RealLibraryNamedMacrosHaveTheirFileValues) {
  REQUIRE_DATA(path, "lefdef/gcd/NangateOpenCellLibrary.lef");
  registerAll();
  ASSERT_EQ(readLef(readFile(path), "nangate.lef"), 0);
  // Looks for a complete line, so a match pins all fields of the object, including the empty ones.
  // The order of events is not checked here.
  auto has = [&](const std::string& line) {
    return std::find(g_log.begin(), g_log.end(), line) != g_log.end();
  };
  EXPECT_TRUE(has("Site FreePDK45_38x28_10R_NP_162NW_34O class=CORE sym=010 size=0.19,1.4"));
  // The expected text ends in a colon because this FOREIGN has a point but no orientation.
  EXPECT_TRUE(has("Macro AND2_X1 class=CORE size=1:0.76,1.4 origin=1:0,0 sym=110 "
                  "site=FreePDK45_38x28_10R_NP_162NW_34O foreign=AND2_X1:1:0,0:"));
  EXPECT_TRUE(has("Pin A1 dir=INPUT use= shape= pma=0.021875/metal1 ga=0.02625/- PORT LAYER metal1"
                  " POLY (0.06,0.525) (0.185,0.525) (0.185,0.7) (0.06,0.7)"));
  EXPECT_TRUE(has("Version 5.6"));
  EXPECT_TRUE(has("LibraryEnd"));
}

}  // namespace
