#include "lefdef/lef_import.h"

#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/lefdef/lefw.h"

char defaultOut[128] = "";
FILE* fout = nullptr;
BLOCKCLASS* p_lib_design = nullptr;
STR_TABLE p_libcelltable = nullptr;

namespace {

int macro_id = 0;  // ids of the macro classes, 1, 2, ... over the whole process

// Writes into the echo file, when there is one.
void Echo(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void Echo(const char* fmt, ...) {
  if (fout == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(fout, fmt, ap);
  va_end(ap);
}

// The checks every callback makes first; the callback goes on either way.
void Guard(lefrCallbackType_e c, lefiUserData ud) {
  checkType(c);
  if (ud != p_lib_design) dataError();
}

char* CopyName(const char* s) {
  char* c = CallocOrExit<char>(static_cast<size_t>(CountStr(s)), "Failed to allocate memory for BLOCKCLASS!");
  strcpy(c, s);
  return c;
}

// The echo of a macro's end statements and of a pin after its name.
void EchoMacroEnd(lefiMacro* macro);
void EchoPinBody(lefiPin* pin);

// The macro being read: the newest class on the list.
BLOCKCLASS* CurrentMacro() { return p_lib_design != nullptr ? p_lib_design->p_blkc : nullptr; }

}  // namespace

void checkType(lefrCallbackType_e c) {
  if (c < 0 || c > lefrLibraryEndCbkType) Echo("ERROR: callback type is out of bounds!\n");
}

void dataError() { Echo("ERROR: returned user data is not correct!\n"); }

char* orientStr(int orient) {
  static char names[9][6] = {"N", "W", "S", "E", "FN", "FW", "FS", "FE", "BOGUS"};
  return names[orient >= 0 && orient <= 7 ? orient : 8];
}

int MacroClassCode(const char* macroClassType) {
  if (macroClassType == nullptr) return -1;
  // The reader gives the class in upper case, words separated by one blank ("PAD INPUT").
  size_t len = strcspn(macroClassType, " ");
  static const struct {
    const char* name;
    int code;
  } kCodes[] = {{"PAD", 4}, {"COVER", 5}, {"RING", 6}, {"BLOCK", 8}, {"ENDCAP", 9}, {"CORE", 7}};
  for (const auto& k : kCodes)
    if (strlen(k.name) == len && strncmp(macroClassType, k.name, len) == 0) return k.code;
  return -1;
}

int InputLef(char* inf, BLOCKCLASS* p_blkc_head) {
  strcpy(defaultOut, "list");
  fout = stdout;
  p_lib_design = p_blkc_head;
  if (p_libcelltable != nullptr) STR_destroy_stringtab(p_libcelltable);
  p_libcelltable = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&LIBCELLS", TABLE_USE_CASE);

  fout = fopen(defaultOut, "w");
  if (fout == nullptr) fprintf(stderr, "ERROR: could not open output file\n");

  lefrInit();
  lefrSetAntennaInputCbk(antennaCB);
  lefrSetAntennaInoutCbk(antennaCB);
  lefrSetAntennaOutputCbk(antennaCB);
  lefrSetInputAntennaCbk(antennaCB);
  lefrSetOutputAntennaCbk(antennaCB);
  lefrSetInoutAntennaCbk(antennaCB);
  lefrSetArrayBeginCbk(arrayBeginCB);
  lefrSetArrayCbk(arrayCB);
  lefrSetArrayEndCbk(arrayEndCB);
  lefrSetBusBitCharsCbk(busBitCharsCB);
  lefrSetCaseSensitiveCbk(caseSensCB);
  lefrSetClearanceMeasureCbk(clearanceCB);
  lefrSetDividerCharCbk(dividerCB);
  lefrSetNoWireExtensionCbk(noWireExtCB);
  lefrSetNoiseMarginCbk(noiseMarCB);
  lefrSetNoiseTableCbk(noiseTableCB);
  lefrSetCorrectionTableCbk(correctionCB);
  lefrSetEdgeRateThreshold1Cbk(edge1CB);
  lefrSetEdgeRateThreshold2Cbk(edge2CB);
  lefrSetEdgeRateScaleFactorCbk(edgeScaleCB);
  lefrSetDielectricCbk(dielectricCB);
  lefrSetIRDropBeginCbk(irdropBeginCB);
  lefrSetIRDropCbk(irdropCB);
  lefrSetIRDropEndCbk(irdropEndCB);
  lefrSetLayerCbk(layerCB);
  lefrSetLibraryEndCbk(doneCB);
  lefrSetMacroBeginCbk(macroBeginCB);
  lefrSetMacroCbk(macroCB);
  lefrSetMacroClassTypeCbk(macroClassTypeCB);
  lefrSetPinCbk(pinCB);
  lefrSetObstructionCbk(obstructionCB);
  lefrSetTimingCbk(timingCB);
  lefrSetManufacturingCbk(manufacturingCB);
  lefrSetMinFeatureCbk(minFeatureCB);
  lefrSetNonDefaultCbk(nonDefaultCB);
  lefrSetSiteCbk(siteCB);
  lefrSetUseMinSpacingCbk(useMinSpacingCB);
  lefrSetUserData(reinterpret_cast<lefiUserData>(static_cast<intptr_t>(3)));
  lefrSetUnitsCbk(unitsCB);
  lefrSetPropBeginCbk(propDefBeginCB);
  lefrSetPropCbk(propDefCB);
  lefrSetPropEndCbk(propDefEndCB);
  lefrSetSpacingBeginCbk(spacingBeginCB);
  lefrSetSpacingCbk(spacingCB);
  lefrSetSpacingEndCbk(spacingEndCB);
  lefrSetVersionCbk(versionCB);
  lefrSetVersionStrCbk(versionStrCB);
  lefrSetViaCbk(viaCB);
  lefrSetViaRuleCbk(viaRuleCB);
  lefrSetRegisterUnusedCallbacks();

  FILE* f = inf != nullptr ? fopen(inf, "r") : nullptr;
  if (f == nullptr) {
    fprintf(stderr, "Couldn't open input file '%s'\n", inf != nullptr ? inf : "");
    exit(1);
  }
  // Without an echo stream the writer is not needed: the library is read all the same.
  if (fout != nullptr && lefwInit(fout) != 0) {
    fclose(f);
    fclose(fout);
    fout = nullptr;
    return 1;
  }
  if (lefrRead(f, inf, p_lib_design) != 0) fprintf(stderr, "Reader returns bad status.\n");
  fclose(f);
  if (fout != nullptr) {
    lefrPrintUnusedCallbacks(fout);
    fclose(fout);
    fout = nullptr;
  }
  return 0;
}

int macroBeginCB(lefrCallbackType_e c, const char* macroName, lefiUserData ud) {
  Guard(c, ud);
  Echo("MACRO %s\n", macroName);
  if (p_lib_design == nullptr) return 0;
  BLOCKCLASS* cls = NewBlkc();
  cls->name = CopyName(macroName);
  cls->id = ++macro_id;
  cls->p_nxt = p_lib_design->p_blkc;
  p_lib_design->p_blkc = cls;
  STR_add_to_stringtab(p_libcelltable, cls->name, cls);
  return 0;
}

int macroClassTypeCB(lefrCallbackType_e c, const char* macroClassType, lefiUserData ud) {
  Guard(c, ud);
  Echo("MACRO CLASS %s\n", macroClassType);
  BLOCKCLASS* cls = CurrentMacro();
  int code = MacroClassCode(macroClassType);
  if (cls != nullptr && code >= 0) cls->type = code;
  return 0;
}

int macroCB(lefrCallbackType_e c, lefiMacro* macro, lefiUserData ud) {
  Guard(c, ud);
  EchoMacroEnd(macro);
  BLOCKCLASS* cls = CurrentMacro();
  if (cls == nullptr) return 0;
  if (macro->hasSize()) {
    cls->w = macro->sizeX();
    cls->h = macro->sizeY();
  }
  if (macro->hasOrigin()) {
    cls->x = macro->originX();
    cls->y = macro->originY();
  }
  return 0;
}

int pinCB(lefrCallbackType_e c, lefiPin* pin, lefiUserData ud) {
  Guard(c, ud);
  Echo("  PIN %s\n", pin->name());
  EchoPinBody(pin);
  BLOCKCLASS* cls = CurrentMacro();
  if (cls == nullptr) return 0;
  PINCLASS* pc = NewPinc();
  pc->name = CopyName(pin->name());
  pc->p_nxt = cls->p_pinc;
  cls->p_pinc = pc;
  return 0;
}

// ---------------------------------------------------------------- echo callbacks

namespace {

// The type word of a property, by the low byte of its type.
const char* PropTypeWord(char type) {
  switch (type & 0xff) {
    case 'I':
      return "INTEGER ";
    case 'N':
      return "NUMBER ";
    case 'Q':
      return "QUOTESTRING ";
    case 'R':
      return "REAL ";
    case 'S':
      return "STRING ";
    default:
      return "";
  }
}

// PROPERTY name value type ... ; of a macro, pin or layer (`lead` before the keyword).
void PropList(const lefdef_detail::PropHolder& h, const char* lead) {
  if (h.numProps() == 0) return;
  Echo("%sPROPERTY ", lead);
  for (int i = 0; i < h.numProps(); i++) {
    if (h.propIsNumber(i))
      Echo("%s %g ", h.propName(i), h.propNumber(i));
    else
      Echo("%s %s ", h.propName(i), h.propValue(i));
    Echo("%s", PropTypeWord(h.propType(i)));
  }
  Echo(";\n");
}

void Symmetry(bool x, bool y, bool r90) {
  bool open = false;
  if (x) {
    Echo("  SYMMETRY X ");
    open = true;
  }
  if (y) {
    Echo(open ? "Y " : "  SYMMETRY Y ");
    open = true;
  }
  if (r90) {
    Echo(open ? "R90 " : "  SYMMETRY R90 ");
    open = true;
  }
  if (open) Echo(";\n");
}

// ANTENNA... PWL ( ( d r ) ... ) ;
void Pwl(const char* keyword, const lefiAntennaPWL* pwl) {
  if (pwl == nullptr) return;
  Echo("  %s PWL ( ", keyword);
  for (int i = 0; i < pwl->numPWL(); i++) Echo("( %g %g ) ", pwl->PWLdiffusion(i), pwl->PWLratio(i));
  Echo(") ;\n");
}

void LayerSpacing(const lefiLayer* layer, int i) {
  Echo("  SPACING %g ", layer->spacing(i));
  if (layer->hasSpacingName(i)) Echo("LAYER %s ", layer->spacingName(i));
  if (layer->hasSpacingRange(i)) {
    Echo("RANGE %g %g ", layer->spacingRangeMin(i), layer->spacingRangeMax(i));
    if (layer->hasSpacingRangeUseLengthThreshold(i)) {
      Echo("USELENGTHTHRESHOLD ");
    } else if (layer->hasSpacingRangeInfluence(i)) {
      Echo("INFLUENCE %g ", layer->spacingRangeInfluence(i));
      if (layer->hasSpacingRangeInfluenceRange(i))
        Echo("RANGE %g %g ", layer->spacingRangeInfluenceMin(i), layer->spacingRangeInfluenceMax(i));
    } else if (layer->hasSpacingRangeRange(i)) {
      Echo("RANGE %g %g ", layer->spacingRangeRangeMin(i), layer->spacingRangeRangeMax(i));
    }
  } else if (layer->hasSpacingLengthThreshold(i)) {
    Echo("LENGTHTHRESHOLD %g ", layer->spacingLengthThreshold(i));
    if (layer->hasSpacingLengthThresholdRange(i))
      Echo("RANGE %g %g", layer->spacingLengthThresholdRangeMin(i), layer->spacingLengthThresholdRangeMax(i));
  }
  Echo(";\n");
}

// A list " %g" per value, then " ;\n"; nothing for an empty list.
template <class Get>
void ValueList(const char* keyword, int n, Get get) {
  if (n <= 0) return;
  Echo("    %s", keyword);
  for (int i = 0; i < n; i++) Echo(" %g", get(i));
  Echo(" ;\n");
}

void CurrentDensity(const char* keyword, const lefiLayerDensity* d, bool ac) {
  Echo("  %s %s", keyword, d->type());
  if (d->hasOneEntry()) {
    Echo(" %g ;\n", d->oneEntry());
    return;
  }
  Echo("\n");
  if (ac) ValueList("FREQUENCY", d->numFrequency(), [d](int i) { return d->frequency(i); });
  ValueList("CUTAREA", d->numCutareas(), [d](int i) { return d->cutArea(i); });
  ValueList("WIDTH", d->numWidths(), [d](int i) { return d->width(i); });
  if (d->numTableEntries() <= 0) return;
  Echo("    TABLEENTRIES");
  for (int i = 0; i < d->numTableEntries(); i++) {
    if (ac && i % 5 == 0)
      Echo("\n     %g", d->tableEntry(i));
    else
      Echo(" %g", d->tableEntry(i));
  }
  Echo(" ;\n");
}

void Points(int n, const double* x, const double* y, bool last_semi) {
  for (int i = 0; i < n; i++) Echo(last_semi && i == n - 1 ? "      ( %g %g ) ;\n" : "      ( %g %g )\n", x[i], y[i]);
}

void DoStep(double xStart, double yStart, double xStep, double yStep) {
  Echo("      DO %g BY %g STEP %g %g ;\n", xStart, yStart, xStep, yStep);
}

// The writer is set up only on an echo stream; without one its calls are skipped.
int Writer(int status) {
  if (status != 0) dataError();
  return status;
}

}  // namespace

namespace {

void EchoMacroEnd(lefiMacro* macro) {
  if (macro->hasClass()) Echo("  CLASS %s ;\n", macro->macroClass());
  if (macro->hasEEQ()) Echo("  EEQ %s ;\n", macro->EEQ());
  if (macro->hasLEQ()) Echo("  LEQ %s ;\n", macro->LEQ());
  if (macro->hasSource()) Echo("  SOURCE %s ;\n", macro->source());
  Symmetry(macro->hasXSymmetry(), macro->hasYSymmetry(), macro->has90Symmetry());
  if (macro->hasSiteName()) Echo("  SITE %s ;\n", macro->siteName());
  for (int i = 0; i < macro->numSitePattern(); i++) {
    const lefiSitePattern* p = macro->sitePattern(i);
    Echo("  SITE %s %g %g %s DO %g BY %g STEP %g %g ;\n", p->name(), p->x(), p->y(), orientStr(p->orient()),
         p->xStart(), p->yStart(), p->xStep(), p->yStep());
  }
  if (macro->hasSize()) Echo("  SIZE %g BY %g ;\n", macro->sizeX(), macro->sizeY());
  if (macro->hasForeign()) {
    Echo("  FOREIGN %s ", macro->foreignName());
    if (macro->hasForeignPoint()) {
      Echo("( %g %g ) ", macro->foreignX(), macro->foreignY());
      if (macro->hasForeignOrient()) Echo("%s ", macro->foreignOrientStr());
    }
    Echo(";\n");
  }
  if (macro->hasOrigin()) Echo("  ORIGIN ( %g %g ) ;\n", macro->originX(), macro->originY());
  if (macro->hasPower()) Echo("  POWER %g ;\n", macro->power());
  PropList(*macro, "  ");
  Echo("END %s\n", macro->name());
}

// One antenna list of a pin: value [LAYER name] ; per entry.
template <class Num, class Val, class Lay>
void PinAntenna(const lefiPin* pin, const char* keyword, Num num, Val val, Lay lay) {
  for (int i = 0; i < (pin->*num)(); i++) {
    Echo("    %s %g ", keyword, (pin->*val)(i));
    const char* layer = (pin->*lay)(i);
    if (layer != nullptr) Echo("LAYER %s ", layer);
    Echo(";\n");
  }
}

void EchoPinBody(lefiPin* pin) {
  if (pin->hasForeign()) {
    if (pin->hasForeignOrient())
      Echo("    FOREIGN %s STRUCTURE ( %g %g ) %s ;\n", pin->foreignName(), pin->foreignX(), pin->foreignY(),
           orientStr(pin->foreignOrient()));
    else if (pin->hasForeignPoint())
      Echo("    FOREIGN %s STRUCTURE ( %g %g ) ;\n", pin->foreignName(), pin->foreignX(), pin->foreignY());
    else
      Echo("    FOREIGN %s ;\n", pin->foreignName());
  }
  if (pin->hasLEQ()) Echo("    LEQ %s ;\n", pin->LEQ());
  if (pin->hasDirection()) Echo("    DIRECTION %s ;\n", pin->direction());
  if (pin->hasUse()) Echo("    USE %s ;\n", pin->use());
  if (pin->hasShape()) Echo("    SHAPE %s ;\n", pin->shape());
  if (pin->hasMustjoin()) Echo("    MUSTJOIN %s ;\n", pin->mustjoin());
  if (pin->hasOutMargin()) Echo("    OUTPUTNOISEMARGIN %g %g ;\n", pin->outMarginHigh(), pin->outMarginLow());
  if (pin->hasOutResistance())
    Echo("    OUTPUTRESISTANCE %g %g ;\n", pin->outResistanceHigh(), pin->outResistanceLow());
  if (pin->hasInMargin()) Echo("    INPUTNOISEMARGIN %g %g ;\n", pin->inMarginHigh(), pin->inMarginLow());
  if (pin->hasPower()) Echo("    POWER %g ;\n", pin->power());
  if (pin->hasLeakage()) Echo("    LEAKAGE %g ;\n", pin->leakage());
  if (pin->hasMaxload()) Echo("    MAXLOAD %g ;\n", pin->maxload());
  if (pin->hasCapacitance()) Echo("    CAPACITANCE %g ;\n", pin->capacitance());
  if (pin->hasResistance()) Echo("    RESISTANCE %g ;\n", pin->resistance());
  if (pin->hasPulldownres()) Echo("    PULLDOWNRES %g ;\n", pin->pulldownres());
  if (pin->hasTieoffr()) Echo("    TIEOFFR %g ;\n", pin->tieoffr());
  if (pin->hasVHI()) Echo("    VHI %g ;\n", pin->VHI());
  if (pin->hasVLO()) Echo("    VLO %g ;\n", pin->VLO());
  if (pin->hasRiseVoltage()) Echo("    RISEVOLTAGETHRESHOLD %g ;\n", pin->riseVoltage());
  if (pin->hasFallVoltage()) Echo("    FALLVOLTAGETHRESHOLD %g ;\n", pin->fallVoltage());
  if (pin->hasRiseThresh()) Echo("    RISETHRESH %g ;\n", pin->riseThresh());
  if (pin->hasFallThresh()) Echo("    FALLTHRESH %g ;\n", pin->fallThresh());
  if (pin->hasRiseSatcur()) Echo("    RISESATCUR %g ;\n", pin->riseSatcur());
  if (pin->hasFallSatcur()) Echo("    FALLSATCUR %g ;\n", pin->fallSatcur());
  if (pin->hasRiseSlewLimit()) Echo("    RISESLEWLIMIT %g ;\n", pin->riseSlewLimit());
  if (pin->hasFallSlewLimit()) Echo("    FALLSLEWLIMIT %g ;\n", pin->fallSlewLimit());
  if (pin->hasCurrentSource()) Echo("    CURRENTSOURCE %s ;\n", pin->currentSource());
  if (pin->hasTables()) Echo("    IV_TABLES %s %s ;\n", pin->tableHighName(), pin->tableLowName());
  PinAntenna(pin, "ANTENNASIZE", &lefiPin::numAntennaSize, &lefiPin::antennaSize, &lefiPin::antennaSizeLayer);
  PinAntenna(pin, "ANTENNAMETALAREA", &lefiPin::numAntennaMetalArea, &lefiPin::antennaMetalArea,
             &lefiPin::antennaMetalAreaLayer);
  PinAntenna(pin, "ANTENNAMETALLENGTH", &lefiPin::numAntennaMetalLength, &lefiPin::antennaMetalLength,
             &lefiPin::antennaMetalLengthLayer);
  PinAntenna(pin, "ANTENNAPARTIALMETALAREA", &lefiPin::numAntennaPartialMetalArea, &lefiPin::antennaPartialMetalArea,
             &lefiPin::antennaPartialMetalAreaLayer);
  PinAntenna(pin, "ANTENNAPARTIALMETALSIDEAREA", &lefiPin::numAntennaPartialMetalSideArea,
             &lefiPin::antennaPartialMetalSideArea, &lefiPin::antennaPartialMetalSideAreaLayer);
  PinAntenna(pin, "ANTENNAGATEAREA", &lefiPin::numAntennaGateArea, &lefiPin::antennaGateArea,
             &lefiPin::antennaGateAreaLayer);
  PinAntenna(pin, "ANTENNADIFFAREA", &lefiPin::numAntennaDiffArea, &lefiPin::antennaDiffArea,
             &lefiPin::antennaDiffAreaLayer);
  PinAntenna(pin, "ANTENNAMAXAREACAR", &lefiPin::numAntennaMaxAreaCar, &lefiPin::antennaMaxAreaCar,
             &lefiPin::antennaMaxAreaCarLayer);
  PinAntenna(pin, "ANTENNAMAXSIDEAREACAR", &lefiPin::numAntennaMaxSideAreaCar, &lefiPin::antennaMaxSideAreaCar,
             &lefiPin::antennaMaxSideAreaCarLayer);
  PinAntenna(pin, "ANTENNAPARTIALCUTAREA", &lefiPin::numAntennaPartialCutArea, &lefiPin::antennaPartialCutArea,
             &lefiPin::antennaPartialCutAreaLayer);
  PinAntenna(pin, "ANTENNAMAXCUTCAR", &lefiPin::numAntennaMaxCutCar, &lefiPin::antennaMaxCutCar,
             &lefiPin::antennaMaxCutCarLayer);
  PropList(*pin, "    ");
  for (int i = 0; i < pin->numPorts(); i++) {
    Echo("    PORT\n");
    prtGeometry(pin->port(i));
    Echo("    END\n");
  }
  Echo("  END %s\n", pin->name());
}

}  // namespace

int versionCB(lefrCallbackType_e c, double num, lefiUserData ud) {
  Guard(c, ud);
  Echo("VERSION %g ;\n", num);
  return 0;
}

int versionStrCB(lefrCallbackType_e c, const char* versionName, lefiUserData ud) {
  Guard(c, ud);
  Echo("VERSION %s ;\n", versionName);
  return 0;
}

int caseSensCB(lefrCallbackType_e c, int caseSense, lefiUserData ud) {
  Guard(c, ud);
  Echo(caseSense == 1 ? "NAMESCASESENSITIVE ON ;\n" : "NAMESCASESENSITIVE OFF ;\n");
  return 0;
}

int noWireExtCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  Echo("NOWIREEXTENSION %s ;\n", name);
  return 0;
}

int busBitCharsCB(lefrCallbackType_e c, const char* busBit, lefiUserData ud) {
  Guard(c, ud);
  if (fout != nullptr) Writer(lefwBusBitChars(busBit));
  return 0;
}

int dividerCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  Echo("DIVIDER %s ;\n", name);
  return 0;
}

int clearanceCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  Echo("CLEARANCEMEASURE %s ;\n", name);
  return 0;
}

int unitsCB(lefrCallbackType_e c, lefiUnits* unit, lefiUserData ud) {
  Guard(c, ud);
  Echo("UNITS\n");
  if (unit->hasDatabase()) Echo("  DATABASE %s %g ;\n", unit->databaseName(), unit->databaseNumber());
  if (unit->hasCapacitance()) Echo("  CAPACITANCE PICOFARADS %g ;\n", unit->capacitance());
  if (unit->hasResistance()) Echo("  RESISTANCE OHMS %g ;\n", unit->resistance());
  if (unit->hasPower()) Echo("  POWER MILLIWATTS %g ;\n", unit->power());
  if (unit->hasCurrent()) Echo("  CURRENT MILLIAMPS %g ;\n", unit->current());
  if (unit->hasVoltage()) Echo("  VOLTAGE VOLTS %g ;\n", unit->voltage());
  if (unit->hasFrequency()) Echo("  FREQUENCY MEGAHERTZ %g ;\n", unit->frequency());
  Echo("END UNITS\n");
  return 0;
}

int manufacturingCB(lefrCallbackType_e c, double num, lefiUserData ud) {
  Guard(c, ud);
  Echo("MANUFACTURINGGRID %g ;\n", num);
  return 0;
}

int useMinSpacingCB(lefrCallbackType_e c, lefiUseMinSpacing* spacing, lefiUserData ud) {
  Guard(c, ud);
  Echo("USEMINSPACING %s ", spacing->name());
  Echo(spacing->value() != 0 ? "ON ;\n" : "OFF ;\n");
  return 0;
}

int dielectricCB(lefrCallbackType_e c, double dielectric, lefiUserData ud) {
  Guard(c, ud);
  Echo("DIELECTRIC %g ;\n", dielectric);
  return 0;
}

int edge1CB(lefrCallbackType_e c, double name, lefiUserData ud) {
  Guard(c, ud);
  Echo("EDGERATETHRESHOLD1 %g ;\n", name);
  return 0;
}

int edge2CB(lefrCallbackType_e c, double name, lefiUserData ud) {
  Guard(c, ud);
  Echo("EDGERATETHRESHOLD2 %g ;\n", name);
  return 0;
}

int edgeScaleCB(lefrCallbackType_e c, double name, lefiUserData ud) {
  Guard(c, ud);
  Echo("EDGERATESCALEFACTORE %g ;\n", name);
  return 0;
}

int minFeatureCB(lefrCallbackType_e c, lefiMinFeature* min, lefiUserData ud) {
  Guard(c, ud);
  Echo("MINFEATURE %g %g ;\n", min->one(), min->two());
  return 0;
}

int antennaCB(lefrCallbackType_e c, double value, lefiUserData ud) {
  Guard(c, ud);
  switch (c) {
    case lefrInputAntennaCbkType:
      Echo("INPUTPINANTENNASIZE %g ;\n", value);
      break;
    case lefrOutputAntennaCbkType:
      Echo("OUTPUTPINANTENNASIZE %g ;\n", value);
      break;
    case lefrInoutAntennaCbkType:
      Echo("INOUTPINANTENNASIZE %g ;\n", value);
      break;
    case lefrAntennaInputCbkType:
      Echo("ANTENNAINPUTGATEAREA %g ;\n", value);
      break;
    case lefrAntennaInoutCbkType:
      Echo("ANTENNAINOUTDIFFAREA %g ;\n", value);
      break;
    case lefrAntennaOutputCbkType:
      Echo("ANTENNAOUTPUTDIFFAREA %g ;\n", value);
      break;
    default:
      Echo("BOGUS antenna type.\n");
      break;
  }
  return 0;
}

int irdropBeginCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  Echo("IRDROP\n");
  return 0;
}

int irdropCB(lefrCallbackType_e c, lefiIRDrop* irdrop, lefiUserData ud) {
  Guard(c, ud);
  Echo("  TABLE %s ", irdrop->name());
  for (int i = 0; i < irdrop->numValues(); i++) Echo("%g %g ", irdrop->value1(i), irdrop->value2(i));
  Echo(";\n");
  return 0;
}

int irdropEndCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  Echo("END IRDROP\n");
  return 0;
}

int noiseMarCB(lefrCallbackType_e c, lefiNoiseMargin*, lefiUserData ud) {
  Guard(c, ud);
  return 0;
}

int noiseTableCB(lefrCallbackType_e c, lefiNoiseTable*, lefiUserData ud) {
  Guard(c, ud);
  return 0;
}

int correctionCB(lefrCallbackType_e c, lefiCorrectionTable*, lefiUserData ud) {
  Guard(c, ud);
  return 0;
}

int propDefBeginCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  Echo("PROPERTYDEFINITIONS\n");
  return 0;
}

int propDefCB(lefrCallbackType_e c, lefiProp* prop, lefiUserData ud) {
  Guard(c, ud);
  Echo(" %s %s", prop->propType(), prop->propName());
  switch (prop->dataType()) {
    case 'R':
      Echo(" REAL");
      break;
    case 'S':
      Echo(" STRING");
      break;
    case 'I':
      Echo(" INTEGER");
      break;
    default:
      break;
  }
  if (prop->hasNumber()) Echo(" %g", prop->number());
  if (prop->hasRange()) Echo(" RANGE %g %g", prop->left(), prop->right());
  if (prop->hasString()) Echo(" %s", prop->string());
  Echo("\n");
  return 0;
}

int propDefEndCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  Echo("END PROPERTYDEFINITIONS\n");
  return 0;
}

int spacingBeginCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  Echo("SPACING\n");
  return 0;
}

int spacingCB(lefrCallbackType_e c, lefiSpacing* spacing, lefiUserData ud) {
  Guard(c, ud);
  lefSpacing(spacing);
  return 0;
}

int spacingEndCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  Echo("END SPACING\n");
  return 0;
}

int layerCB(lefrCallbackType_e c, lefiLayer* layer, lefiUserData ud) {
  Guard(c, ud);
  lefrSetCaseSensitivity(0);
  Echo("LAYER %s\n", layer->name());
  if (layer->hasType()) Echo("  TYPE %s ;\n", layer->type());
  if (layer->hasPitch()) Echo("  PITCH %g ;\n", layer->pitch());
  if (layer->hasOffset()) Echo("  OFFSET %g ;\n", layer->offset());
  if (layer->hasWidth()) Echo("  WIDTH %g ;\n", layer->width());
  if (layer->hasArea()) Echo("  AREA %g ;\n", layer->area());
  if (layer->hasSlotWireWidth()) Echo("  SLOTWIREWIDTH %g ;\n", layer->slotWireWidth());
  if (layer->hasSlotWireLength()) Echo("  SLOTWIRELENGTH %g ;\n", layer->slotWireLength());
  if (layer->hasSlotWidth()) Echo("  SLOTWIDTH %g ;\n", layer->slotWidth());
  if (layer->hasSlotLength()) Echo("  SLOTLENGTH %g ;\n", layer->slotLength());
  if (layer->hasMaxAdjacentSlotSpacing()) Echo("  MAXADJACENTSLOTSPACING %g ;\n", layer->maxAdjacentSlotSpacing());
  if (layer->hasMaxCoaxialSlotSpacing()) Echo("  MAXCOAXIALSLOTSPACING %g ;\n", layer->maxCoaxialSlotSpacing());
  if (layer->hasMaxEdgeSlotSpacing()) Echo("  MAXEDGESLOTSPACING %g ;\n", layer->maxEdgeSlotSpacing());
  if (layer->hasSplitWireWidth()) Echo("  SPLITWIREWIDTH %g ;\n", layer->splitWireWidth());
  if (layer->hasMinimumDensity()) Echo("  MINIMUMDENSITY %g ;\n", layer->minimumDensity());
  if (layer->hasMaximumDensity()) Echo("  MAXIMUMDENSITY %g ;\n", layer->maximumDensity());
  if (layer->hasDensityCheckWindow())
    Echo("  DENSITYCHECKWINDOW %g %g ;\n", layer->densityCheckWindowLength(), layer->densityCheckWindowWidth());
  if (layer->hasDensityCheckStep()) Echo("  DENSITYCHECKSTEP %g ;\n", layer->densityCheckStep());
  if (layer->hasFillActiveSpacing()) Echo("  FILLACTIVESPACING %g ;\n", layer->fillActiveSpacing());
  if (layer->hasMinimumcut())
    Echo("  MINIMUMCUT %g WIDTH %g ;\n", static_cast<double>(layer->minimumcut()), layer->minimumcutWidth());
  for (int i = 0; i < layer->numSpacing(); i++) LayerSpacing(layer, i);
  if (layer->hasCurrentDensityPoint()) Echo("  CURRENTDEN %g ;\n", layer->currentDensityPoint());
  if (layer->hasCurrentDensityArray())
    for (int i = 0; i < layer->numCurrentDensity(); i++)
      Echo("  CURRENTDEN ( %g %g ) ;\n", layer->currentDensityWidth(i), layer->currentDensityValue(i));
  if (layer->hasDirection()) Echo("  DIRECTION %s ;\n", layer->direction());
  if (layer->hasResistance()) Echo("  RESISTANCE RPERSQ %g ;\n", layer->resistance());
  if (layer->hasCapacitance()) Echo("  CAPACITANCE CPERSQDIST %g ;\n", layer->capacitance());
  if (layer->hasEdgeCap()) Echo("  EDGECAPACITANCE %g ;\n", layer->edgeCap());
  if (layer->hasHeight()) Echo("  HEIGHT %g ;\n", layer->height());
  if (layer->hasThickness()) Echo("  THICKNESS %g ;\n", layer->thickness());
  if (layer->hasWireExtension()) Echo("  WIREEXTENSION %g ;\n", layer->wireExtension());
  if (layer->hasShrinkage()) Echo("  SHRINKAGE %g ;\n", layer->shrinkage());
  if (layer->hasCapMultiplier()) Echo("  CAPMULTIPLIER %g ;\n", layer->capMultiplier());
  if (layer->hasAntennaArea()) Echo("  ANTENNAAREAFACTOR %g ;\n", layer->antennaArea());
  if (layer->hasAntennaLength()) Echo("  ANTENNALENGTHFACTOR %g ;\n", layer->antennaLength());
  if (layer->hasAntennaAreaRatio()) Echo("  ANTENNAAREARATIO %g ;\n", layer->antennaAreaRatio());
  if (layer->hasAntennaDiffAreaRatio()) Echo("  ANTENNADIFFAREARATIO %g ;\n", layer->antennaDiffAreaRatio());
  if (layer->hasAntennaDiffAreaRatioPWL()) Pwl("ANTENNADIFFAREARATIO", layer->antennaDiffAreaRatioPWL());
  if (layer->hasAntennaCumAreaRatio()) Echo("  ANTENNACUMAREARATIO %g ;\n", layer->antennaCumAreaRatio());
  if (layer->hasAntennaCumDiffAreaRatio()) Echo("  ANTENNACUMDIFFAREARATIO %g\n", layer->antennaCumDiffAreaRatio());
  if (layer->hasAntennaCumDiffAreaRatioPWL()) Pwl("ANTENNACUMDIFFAREARATIO", layer->antennaCumDiffAreaRatioPWL());
  if (layer->hasAntennaAreaFactor()) {
    Echo("  ANTENNAAREAFACTOR %g ", layer->antennaAreaFactor());
    if (layer->hasAntennaAreaFactorDUO()) Echo("  DIFFUSEONLY ");
    Echo(";\n");
  }
  if (layer->hasAntennaSideAreaRatio()) Echo("  ANTENNASIDEAREARATIO %g ;\n", layer->antennaSideAreaRatio());
  if (layer->hasAntennaDiffSideAreaRatio())
    Echo("  ANTENNADIFFSIDEAREARATIO %g\n", layer->antennaDiffSideAreaRatio());
  if (layer->hasAntennaDiffSideAreaRatioPWL())
    Pwl("ANTENNADIFFSIDEAREARATIO", layer->antennaDiffSideAreaRatioPWL());
  if (layer->hasAntennaCumSideAreaRatio()) Echo("  ANTENNACUMSIDEAREARATIO %g ;\n", layer->antennaCumSideAreaRatio());
  if (layer->hasAntennaCumDiffSideAreaRatio())
    Echo("  ANTENNACUMDIFFSIDEAREARATIO %g\n", layer->antennaCumDiffSideAreaRatio());
  if (layer->hasAntennaCumDiffSideAreaRatioPWL())
    Pwl("ANTENNACUMDIFFSIDEAREARATIO", layer->antennaCumDiffSideAreaRatioPWL());
  if (layer->hasAntennaSideAreaFactor()) {
    Echo("  ANTENNASIDEAREAFACTOR %g ", layer->antennaSideAreaFactor());
    if (layer->hasAntennaSideAreaFactorDUO()) Echo("  DIFFUSEONLY ");
    Echo(";\n");
  }
  for (int i = 0; i < layer->numAccurrentDensity(); i++) CurrentDensity("ACCURRENTDENSITY", layer->accurrent(i), true);
  for (int i = 0; i < layer->numDccurrentDensity(); i++)
    CurrentDensity("DCCURRENTDENSITY", layer->dccurrent(i), false);
  PropList(*layer, "  ");
  Echo("END %s\n", layer->name());
  lefrSetCaseSensitivity(1);
  return 0;
}

int viaCB(lefrCallbackType_e c, lefiVia* via, lefiUserData ud) {
  Guard(c, ud);
  lefrSetCaseSensitivity(1);
  lefVia(via);
  return 0;
}

int viaRuleCB(lefrCallbackType_e c, lefiViaRule* viaRule, lefiUserData ud) {
  Guard(c, ud);
  Echo("VIARULE %s", viaRule->name());
  Echo(viaRule->hasGenerate() ? " GENERATE\n" : "\n");
  for (int i = 0; i < viaRule->numLayers(); i++) lefViaRuleLayer(viaRule->layer(i));
  if (viaRule->numLayers() == 2) {
    if (viaRule->numVias() == 0) Echo("Should have via names in VIARULE.\n");
    for (int i = 0; i < viaRule->numVias(); i++) Echo("  VIA %s ;\n", viaRule->viaName(i));
  }
  if (viaRule->numProps() > 0) {
    Echo("  PROPERTY ");
    for (int i = 0; i < viaRule->numProps(); i++) {
      Echo("%s ", viaRule->propName(i));
      if (viaRule->propValue(i)[0] != '\0') Echo("%s ", viaRule->propValue(i));
      Echo("%s", PropTypeWord(viaRule->propType(i)));
    }
    Echo(";\n");
  }
  Echo("END %s\n", viaRule->name());
  return 0;
}

int nonDefaultCB(lefrCallbackType_e c, lefiNonDefault* def, lefiUserData ud) {
  Guard(c, ud);
  Echo("NONDEFAULTRULE %s\n", def->name());
  for (int i = 0; i < def->numLayers(); i++) {
    Echo("  LAYER %s\n", def->layerName(i));
    if (def->hasLayerWidth(i)) Echo("    WIDTH %g ;\n", def->layerWidth(i));
    if (def->hasLayerSpacing(i)) Echo("    SPACING %g ;\n", def->layerSpacing(i));
    if (def->hasLayerWireExtension(i)) Echo("    WIREEXTENSION %g ;\n", def->layerWireExtension(i));
    if (def->hasLayerResistance(i)) Echo("    RESISTANCE RPERSQ %g ;\n", def->layerResistance(i));
    if (def->hasLayerCapacitance(i)) Echo("    CAPACITANCE CPERSQDIST %g ;\n", def->layerCapacitance(i));
    if (def->hasLayerEdgeCap(i)) Echo("    EDGECAPACITANCE %g ;\n", def->layerEdgeCap(i));
    Echo("  END %s\n", def->layerName(i));
  }
  for (int i = 0; i < def->numVias(); i++) lefVia(def->viaRule(i));
  for (int i = 0; i < def->numSpacingRules(); i++) lefSpacing(def->spacingRule(i));
  return 0;
}

int siteCB(lefrCallbackType_e c, lefiSite* site, lefiUserData ud) {
  Guard(c, ud);
  Echo("SITE %s\n", site->name());
  if (site->hasClass()) Echo("  CLASS %s ;\n", site->siteClass());
  Symmetry(site->hasXSymmetry(), site->hasYSymmetry(), site->has90Symmetry());
  if (site->hasSize()) Echo("  SIZE %g BY %g ;\n", site->sizeX(), site->sizeY());
  Echo("END %s\n", site->name());
  return 0;
}

int arrayBeginCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  return fout != nullptr ? lefwStartArray(name) : 0;
}

int arrayCB(lefrCallbackType_e c, lefiArray* a, lefiUserData ud) {
  Guard(c, ud);
  if (fout == nullptr) return 0;
  typedef int (*SiteWriter)(const char*, double, double, int, double, double, double, double);
  auto sites = [](SiteWriter w, int n, const lefiSitePattern* (lefiArray::*get)(int) const, const lefiArray* arr) {
    for (int i = 0; i < n; i++) {
      const lefiSitePattern* p = (arr->*get)(i);
      Writer(w(p->name(), p->x(), p->y(), p->orient(), p->xStart(), p->yStart(), p->xStep(), p->yStep()));
    }
  };
  sites(lefwArraySite, a->numSitePattern(), &lefiArray::sitePattern, a);
  sites(lefwArrayCanplace, a->numCanPlace(), &lefiArray::canPlace, a);
  sites(lefwArrayCannotoccupy, a->numCannotOccupy(), &lefiArray::cannotOccupy, a);
  for (int i = 0; i < a->numTracks(); i++) {
    const lefiTrackPattern* t = a->track(i);
    Echo("  TRACKS %s, %g DO %d STEP %g\n", t->name(), t->start(), t->numTracks(), t->space());
    if (t->numLayers() > 0) {
      Echo("  LAYER ");
      for (int j = 0; j < t->numLayers(); j++) Echo("%s ", t->layerName(j));
      Echo(";\n");
    }
  }
  for (int i = 0; i < a->numGcell(); i++) {
    const lefiGcellPattern* g = a->gcell(i);
    Echo("  GCELLGRID %s, %g DO %d STEP %g\n", g->name(), g->start(), g->numCRs(), g->space());
  }
  for (int i = 0; i < a->numFloorPlans(); i++) {
    Writer(lefwStartArrayFloorplan(a->floorPlanName(i)));
    for (int j = 0; j < a->numSites(i); j++) {
      const lefiSitePattern* p = a->site(i, j);
      Writer(lefwArrayFloorplan(a->siteType(i, j), p->name(), p->x(), p->y(), p->orient(), p->xStart(), p->yStart(),
                                p->xStep(), p->yStep()));
    }
    Writer(lefwEndArrayFloorplan(a->floorPlanName(i)));
  }
  if (a->numDefaultCaps() > 0) {
    Writer(lefwStartArrayDefaultCap(a->numDefaultCaps()));
    for (int i = 0; i < a->numDefaultCaps(); i++) Writer(lefwArrayDefaultCap(a->defaultCapMinPins(i), a->defaultCap(i)));
    Writer(lefwEndArrayDefaultCap());
  }
  return 0;
}

int arrayEndCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  return fout != nullptr ? lefwEndArray(name) : 0;
}

int obstructionCB(lefrCallbackType_e c, lefiObstruction* obs, lefiUserData ud) {
  Guard(c, ud);
  Echo("  OBS\n");
  prtGeometry(obs->geometries());
  Echo("  END\n");
  return 0;
}

int timingCB(lefrCallbackType_e c, lefiTiming* t, lefiUserData ud) {
  Guard(c, ud);
  Echo("TIMING\n");
  for (int i = 0; i < t->numFromPins(); i++) Echo(" FROMPIN %s ;\n", t->fromPin(i));
  for (int i = 0; i < t->numToPins(); i++) Echo(" TOPIN %s ;\n", t->toPin(i));
  Echo(" RISE SLEW1 %g %g %g %g ;\n", t->riseSlewOne(), t->riseSlewTwo(), t->riseSlewThree(), t->riseSlewFour());
  if (t->hasRiseSlew2()) Echo(" RISE SLEW2 %g %g %g ;\n", t->riseSlewFive(), t->riseSlewSix(), t->riseSlewSeven());
  if (t->hasFallSlew())
    Echo(" FALL SLEW1 %g %g %g %g ;\n", t->fallSlewOne(), t->fallSlewTwo(), t->fallSlewThree(), t->fallSlewFour());
  if (t->hasFallSlew2()) Echo(" FALL SLEW2 %g %g %g ;\n", t->fallSlewFive(), t->fallSlewSix(), t->fallSlewSeven());
  if (t->hasRiseIntrinsic()) {
    Echo("TIMING RISE INTRINSIC %g %g ;\n", t->riseIntrinsicOne(), t->riseIntrinsicTwo());
    Echo("TIMING RISE VARIABLE %g %g ;\n", t->riseIntrinsicThree(), t->riseIntrinsicFour());
  }
  if (t->hasFallIntrinsic()) {
    Echo("TIMING FALL INTRINSIC %g %g ;\n", t->fallIntrinsicOne(), t->fallIntrinsicTwo());
    Echo("TIMING FALL VARIABLE %g %g ;\n", t->fallIntrinsicThree(), t->fallIntrinsicFour());
  }
  if (t->hasRiseRS()) Echo("TIMING RISERS %g %g ;\n", t->riseRSOne(), t->riseRSTwo());
  if (t->hasRiseCS()) Echo("TIMING RISECS %g %g ;\n", t->riseCSOne(), t->riseCSTwo());
  if (t->hasFallRS()) Echo("TIMING FALLRS %g %g ;\n", t->fallRSOne(), t->fallRSTwo());
  if (t->hasFallCS()) Echo("TIMING FALLCS %g %g ;\n", t->fallCSOne(), t->fallCSTwo());
  if (t->hasUnateness()) Echo("TIMING UNATENESS %s ;\n", t->unateness());
  if (t->hasRiseAtt1()) Echo("TIMING RISESATT1 %g %g ;\n", t->riseAtt1One(), t->riseAtt1Two());
  if (t->hasFallAtt1()) Echo("TIMING FALLSATT1 %g %g ;\n", t->fallAtt1One(), t->fallAtt1Two());
  if (t->hasRiseTo()) Echo("TIMING RISET0 %g %g ;\n", t->riseToOne(), t->riseToTwo());
  if (t->hasFallTo()) Echo("TIMING FALLT0 %g %g ;\n", t->fallToOne(), t->fallToTwo());
  if (t->hasSDFonePinTrigger())
    Echo(" %s TABLEDIMENSION %g %g %g ;\n", t->SDFonePinTriggerType(), t->SDFtriggerOne(), t->SDFtriggerTwo(),
         t->SDFtriggerThree());
  if (t->hasSDFtwoPinTrigger())
    Echo(" %s %s %s TABLEDIMENSION %g %g %g ;\n", t->SDFtwoPinTriggerType(), t->SDFfromTrigger(), t->SDFtoTrigger(),
         t->SDFtriggerOne(), t->SDFtriggerTwo(), t->SDFtriggerThree());
  Echo("END TIMING\n");
  return 0;
}

int doneCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  Echo("END LIBRARY\n");
  return 0;
}

void lefVia(lefiVia* via) {
  Echo("VIA %s ", via->name());
  Echo(via->hasDefault() ? "DEFAULT\n" : "\n");
  if (via->hasTopOfStack()) Echo("  TOPOFSTACKONLY\n");
  if (via->hasForeign()) {
    Echo("  FOREIGN %s ", via->foreignName());
    if (via->hasForeignPnt()) {
      Echo("( %g %g ) ", via->foreignX(), via->foreignY());
      if (via->hasForeignOrient()) Echo("%s ", orientStr(via->foreignOrient()));
    }
    Echo(";\n");
  }
  if (via->numProps() > 0) {
    Echo("  PROPERTY ");
    for (int i = 0; i < via->numProps(); i++) {
      Echo("%s ", via->propName(i));
      if (via->propIsNumber(i)) Echo("%g ", via->propNumber(i));
      if (via->propIsString(i)) Echo("%s ", via->propValue(i));
      Echo("%s", PropTypeWord(via->propType(i)));
    }
    Echo(";\n");
  }
  if (via->hasResistance()) Echo("  RESISTANCE %g ;\n", via->resistance());
  for (int i = 0; i < via->numLayers(); i++) {
    Echo("  LAYER %s\n", via->layerName(i));
    for (int j = 0; j < via->numRects(i); j++)
      Echo("    RECT ( %g %g ) ( %g %g ) ;\n", via->xl(i, j), via->yl(i, j), via->xh(i, j), via->yh(i, j));
  }
  Echo("END %s\n", via->name());
}

void lefSpacing(lefiSpacing* spacing) {
  Echo("  SAMENET %s %s %g ", spacing->name1(), spacing->name2(), spacing->distance());
  if (spacing->hasStack()) Echo("STACK ");
  Echo(";\n");
}

void lefViaRuleLayer(lefiViaRuleLayer* vLayer) {
  Echo("  LAYER %s ;\n", vLayer->name());
  if (vLayer->hasDirection()) {
    if (vLayer->isHorizontal()) Echo("    DIRECTION HORIZONTAL ;\n");
    if (vLayer->isVertical()) Echo("    DIRECTION VERTICAL ;\n");
  }
  if (vLayer->hasWidth()) Echo("    WIDTH %g TO %g ;\n", vLayer->widthMin(), vLayer->widthMax());
  if (vLayer->hasResistance()) Echo("    RESISTANCE %g ;\n", vLayer->resistance());
  if (vLayer->hasOverhang()) Echo("    OVERHANG %g ;\n", vLayer->overhang());
  if (vLayer->hasMetalOverhang()) Echo("    METALOVERHANG %g ;\n", vLayer->metalOverhang());
  if (vLayer->hasSpacing()) Echo("    SPACING %g BY %g ;\n", vLayer->spacingStepX(), vLayer->spacingStepY());
  if (vLayer->hasRect()) Echo("    RECT ( %g %g ) ( %g %g ) ;\n", vLayer->xl(), vLayer->yl(), vLayer->xh(), vLayer->yh());
}

void prtGeometry(lefiGeometries* geometry) {
  for (int i = 0; i < geometry->numItems(); i++) {
    switch (geometry->itemType(i)) {
      case lefiGeomLayerE:
        Echo("      LAYER %s ;\n", geometry->getLayer(i));
        break;
      case lefiGeomLayerMinSpacingE:
        Echo("      SPACING %g ;\n", geometry->getLayerMinSpacing(i));
        break;
      case lefiGeomLayerRuleWidthE:
        Echo("      DESIGNRULEWIDTH %g ;\n", geometry->getLayerRuleWidth(i));
        break;
      case lefiGeomWidthE:
        Echo("      WIDTH %g ;\n", geometry->getWidth(i));
        break;
      case lefiGeomPathE: {
        const lefiGeomPath* p = geometry->getPath(i);
        Echo("      PATH ");
        Points(p->numPoints, p->x, p->y, true);
        break;
      }
      case lefiGeomPathIterE: {
        const lefiGeomPathIter* p = geometry->getPathIter(i);
        Echo("      PATH ITERATED ");
        Points(p->numPoints, p->x, p->y, false);
        DoStep(p->xStart, p->yStart, p->xStep, p->yStep);
        break;
      }
      case lefiGeomRectE: {
        const lefiGeomRect* r = geometry->getRect(i);
        Echo("      RECT ( %g %g ) ( %g %g ) ;\n", r->xl, r->yl, r->xh, r->yh);
        break;
      }
      case lefiGeomRectIterE: {
        const lefiGeomRectIter* r = geometry->getRectIter(i);
        Echo("      RECT ITERATE ( %g %g ) ( %g %g )\n", r->xl, r->yl, r->xh, r->yh);
        DoStep(r->xStart, r->yStart, r->xStep, r->yStep);
        break;
      }
      case lefiGeomPolygonE: {
        const lefiGeomPolygon* p = geometry->getPolygon(i);
        Echo("      POLYGON ");
        Points(p->numPoints, p->x, p->y, true);
        break;
      }
      case lefiGeomPolygonIterE: {
        const lefiGeomPolygonIter* p = geometry->getPolygonIter(i);
        Echo("      POLYGON ITERATE");
        Points(p->numPoints, p->x, p->y, false);
        DoStep(p->xStart, p->yStart, p->xStep, p->yStep);
        break;
      }
      case lefiGeomViaE: {
        const lefiGeomVia* v = geometry->getVia(i);
        Echo("      VIA ( %g %g ) %s ;\n", v->x, v->y, v->name);
        break;
      }
      case lefiGeomViaIterE: {
        const lefiGeomViaIter* v = geometry->getViaIter(i);
        Echo("      VIA ITERATE ( %g %g ) %s\n", v->x, v->y, v->name);
        DoStep(v->xStart, v->yStart, v->xStep, v->yStep);
        break;
      }
      case lefiGeomClassE:
        Echo("CLASS %s ", geometry->getClass(i));
        break;
      default:
        Echo("BOGUS geometries type.\n");
        break;
    }
  }
}

void ResetLefImport() {
  macro_id = 0;
  defaultOut[0] = '\0';
  if (fout != nullptr && fout != stdout) fclose(fout);
  fout = nullptr;
  p_lib_design = nullptr;
  if (p_libcelltable != nullptr) STR_destroy_stringtab(p_libcelltable);
  p_libcelltable = nullptr;
}
