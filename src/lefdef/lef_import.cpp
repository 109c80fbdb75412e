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
  BLOCKCLASS* cls = CurrentMacro();
  if (cls == nullptr) return 0;
  PINCLASS* pc = NewPinc();
  pc->name = CopyName(pin->name());
  pc->p_nxt = cls->p_pinc;
  cls->p_pinc = pc;
  return 0;
}

// ---------------------------------------------------------------- echo callbacks

int versionCB(lefrCallbackType_e c, double, lefiUserData ud) { Guard(c, ud); return 0; }
int versionStrCB(lefrCallbackType_e c, const char*, lefiUserData ud) { Guard(c, ud); return 0; }
int caseSensCB(lefrCallbackType_e c, int, lefiUserData ud) { Guard(c, ud); return 0; }
int noWireExtCB(lefrCallbackType_e c, const char*, lefiUserData ud) { Guard(c, ud); return 0; }
int busBitCharsCB(lefrCallbackType_e c, const char*, lefiUserData ud) { Guard(c, ud); return 0; }
int dividerCB(lefrCallbackType_e c, const char*, lefiUserData ud) { Guard(c, ud); return 0; }
int clearanceCB(lefrCallbackType_e c, const char*, lefiUserData ud) { Guard(c, ud); return 0; }
int unitsCB(lefrCallbackType_e c, lefiUnits*, lefiUserData ud) { Guard(c, ud); return 0; }
int manufacturingCB(lefrCallbackType_e c, double, lefiUserData ud) { Guard(c, ud); return 0; }
int useMinSpacingCB(lefrCallbackType_e c, lefiUseMinSpacing*, lefiUserData ud) { Guard(c, ud); return 0; }
int dielectricCB(lefrCallbackType_e c, double, lefiUserData ud) { Guard(c, ud); return 0; }
int edge1CB(lefrCallbackType_e c, double, lefiUserData ud) { Guard(c, ud); return 0; }
int edge2CB(lefrCallbackType_e c, double, lefiUserData ud) { Guard(c, ud); return 0; }
int edgeScaleCB(lefrCallbackType_e c, double, lefiUserData ud) { Guard(c, ud); return 0; }
int minFeatureCB(lefrCallbackType_e c, lefiMinFeature*, lefiUserData ud) { Guard(c, ud); return 0; }
int antennaCB(lefrCallbackType_e c, double, lefiUserData ud) { Guard(c, ud); return 0; }
int irdropBeginCB(lefrCallbackType_e c, void*, lefiUserData ud) { Guard(c, ud); return 0; }
int irdropCB(lefrCallbackType_e c, lefiIRDrop*, lefiUserData ud) { Guard(c, ud); return 0; }
int irdropEndCB(lefrCallbackType_e c, void*, lefiUserData ud) { Guard(c, ud); return 0; }
int noiseMarCB(lefrCallbackType_e c, lefiNoiseMargin*, lefiUserData ud) { Guard(c, ud); return 0; }
int noiseTableCB(lefrCallbackType_e c, lefiNoiseTable*, lefiUserData ud) { Guard(c, ud); return 0; }
int correctionCB(lefrCallbackType_e c, lefiCorrectionTable*, lefiUserData ud) { Guard(c, ud); return 0; }
int propDefBeginCB(lefrCallbackType_e c, void*, lefiUserData ud) { Guard(c, ud); return 0; }
int propDefCB(lefrCallbackType_e c, lefiProp*, lefiUserData ud) { Guard(c, ud); return 0; }
int propDefEndCB(lefrCallbackType_e c, void*, lefiUserData ud) { Guard(c, ud); return 0; }
int spacingBeginCB(lefrCallbackType_e c, void*, lefiUserData ud) { Guard(c, ud); return 0; }
int spacingCB(lefrCallbackType_e c, lefiSpacing*, lefiUserData ud) { Guard(c, ud); return 0; }
int spacingEndCB(lefrCallbackType_e c, void*, lefiUserData ud) { Guard(c, ud); return 0; }
int layerCB(lefrCallbackType_e c, lefiLayer*, lefiUserData ud) { Guard(c, ud); return 0; }
int viaCB(lefrCallbackType_e c, lefiVia*, lefiUserData ud) { Guard(c, ud); return 0; }
int viaRuleCB(lefrCallbackType_e c, lefiViaRule*, lefiUserData ud) { Guard(c, ud); return 0; }
int nonDefaultCB(lefrCallbackType_e c, lefiNonDefault*, lefiUserData ud) { Guard(c, ud); return 0; }
int siteCB(lefrCallbackType_e c, lefiSite*, lefiUserData ud) { Guard(c, ud); return 0; }
int arrayBeginCB(lefrCallbackType_e c, const char*, lefiUserData ud) { Guard(c, ud); return 0; }
int arrayCB(lefrCallbackType_e c, lefiArray*, lefiUserData ud) { Guard(c, ud); return 0; }
int arrayEndCB(lefrCallbackType_e c, const char*, lefiUserData ud) { Guard(c, ud); return 0; }
int obstructionCB(lefrCallbackType_e c, lefiObstruction*, lefiUserData ud) { Guard(c, ud); return 0; }
int timingCB(lefrCallbackType_e c, lefiTiming*, lefiUserData ud) { Guard(c, ud); return 0; }
int doneCB(lefrCallbackType_e c, void*, lefiUserData ud) { Guard(c, ud); return 0; }

void lefVia(lefiVia*) {}
void lefSpacing(lefiSpacing*) {}
void lefViaRuleLayer(lefiViaRuleLayer*) {}
void prtGeometry(lefiGeometries*) {}

void ResetLefImport() {
  macro_id = 0;
  defaultOut[0] = '\0';
  if (fout != nullptr && fout != stdout) fclose(fout);
  fout = nullptr;
  p_lib_design = nullptr;
  if (p_libcelltable != nullptr) STR_destroy_stringtab(p_libcelltable);
  p_libcelltable = nullptr;
}
