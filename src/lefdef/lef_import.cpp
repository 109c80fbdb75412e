/*
 * Reads a LEF library with callbacks that build one BLOCKCLASS record per macro and write a text
 * echo of the statements as they arrive. InputLef sets the shared state (list head, name table,
 * echo stream), registers the callbacks and starts lefrRead, which then drives everything in file
 * order. macroBeginCB pushes a new class at the head of the list, and the class type, pin and
 * macro callbacks that follow fill in whatever class is at the head, so a macro's details must
 * arrive before the next macro begins. The other callbacks only echo, through EchoPrintf or the
 * lefw writer, both bound to the same stream. Losing the echo does not stop the records from being
 * built.
 */
#include "lefdef/lef_import.h"

#include <cerrno>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/lefdef/lefw.h"

// Name of the echo file, used both to open it and to report on it when it is closed. InputLef must
// fill it before OpenEchoFile runs. The array holds at most 127 characters plus the terminator, so
// a longer name than "list" has to respect that.
char defaultOut[128] = "";
// Null means that there is no echo, which is a normal state and not an error: EchoPrintf then does
// nothing and the callbacks that use the lefw writer test for it themselves. Code that closes the
// stream must also set this back to null, or later echo calls would write to a closed stream.
FILE* fout = nullptr;
// Head record of the library being filled. Its p_blkc points to the newest class, and Guard
// compares the user data of every callback with this pointer.
BLOCKCLASS* p_lib_design = nullptr;
// Macro name to BLOCKCLASS. The table stays in place after InputLef returns, because the DEF
// import looks up component classes in it, and it is only destroyed by the next InputLef or by
// ResetLefImport.
STR_TABLE p_libcelltable = nullptr;

// Callers need no null check for the stream, but their arguments are still evaluated when there is
// no echo, so the reader objects they dereference must be valid either way. Numbers go out mostly
// as %g, which keeps six significant digits: 1234.5678 appears in the echo as 1234.57, while the
// records take the value straight from the reader.
void EchoPrintf(const char* fmt, ...) {
  if (fout == nullptr) return;
  va_list ap;
  va_start(ap, fmt);
  vfprintf(fout, fmt, ap);
  va_end(ap);
}

// The words carry their own trailing blank and an unknown type gives an empty string, so callers
// can print the result with a plain %s and get no stray blank. Masking with 0xff keeps a negative
// char in the range 128..255, where it falls to the default.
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

namespace {

int macro_id = 0;  // ids of the macro classes, 1, 2, ... over the whole process

// The library being read, for the messages that name it.
std::string lef_name;

// A macro side the floorplanner takes, in microns: the int range of the bookshelf road's sizes.
const double kMaxMacroSide = 2147483647.0;

// The checks every callback makes first; the callback goes on either way.
void Guard(lefrCallbackType_e c, lefiUserData ud) {
  // Both checks report into the echo only, so a mismatch is silent when no echo stream is open.
  // The expected user data is the list head that InputLef passes to lefrRead.
  checkType(c);
  if (ud != p_lib_design) dataError();
}

// The echo of a macro's end statements and of a pin after its name.
void EchoMacroEnd(lefiMacro* macro);
void EchoPinBody(lefiPin* pin);

// The macro being read: the newest class on the list.
BLOCKCLASS* CurrentMacro() { return p_lib_design != nullptr ? p_lib_design->p_blkc : nullptr; }

}  // namespace

// The upper bound relies on lefrLibraryEndCbkType being the last kind in the enumeration. A
// callback kind added after it would be reported as out of bounds until this test is changed.
void checkType(lefrCallbackType_e c) {
  if (c < 0 || c > lefrLibraryEndCbkType) EchoPrintf("ERROR: callback type is out of bounds!\n");
}

void dataError() { EchoPrintf("ERROR: returned user data is not correct!\n"); }

// Maps 0..7 to the LEF orientation names and anything else to the last entry: 4 gives "FN", while
// -1 and 8 both give "BOGUS". The result points into a static table shared by all callers, so it
// must be neither freed nor written to. Each row has six bytes, just enough for "BOGUS" and its
// terminator.
char* orientStr(int orient) {
  static char names[9][6] = {"N", "W", "S", "E", "FN", "FW", "FS", "FE", "BOGUS"};
  return names[orient >= 0 && orient <= 7 ? orient : 8];
}

// Only the first word decides. "PAD INPUT" has a first word of length 3, matches "PAD" and gives
// 4. A null, unknown or lower-case word gives -1, which macroClassTypeCB takes as "leave the type
// alone".
int MacroClassCode(const char* macroClassType) {
  if (macroClassType == nullptr) return -1;
  // The reader gives the class in upper case, words separated by one blank ("PAD INPUT").
  size_t len = strcspn(macroClassType, " ");
  // The length test in the loop below is needed beside strncmp: with strncmp alone a first word
  // "CO" would match "COVER", since only two characters would be compared. Because whole words
  // must match, the order of the entries does not matter.
  static const struct {
    const char* name;
    int code;
  } kCodes[] = {{"PAD", 4}, {"COVER", 5}, {"RING", 6}, {"BLOCK", 8}, {"ENDCAP", 9}, {"CORE", 7}};
  for (const auto& k : kCodes)
    if (strlen(k.name) == len && strncmp(macroClassType, k.name, len) == 0) return k.code;
  return -1;
}

// The pointer belongs to lef_name and is only good until the next InputLef or ResetLefImport
// changes that string. It is an empty string before the first read.
const char* LefInputName() { return lef_name.c_str(); }

// Opens whatever defaultOut names, truncating an existing file; the input name is used in the
// message only. A failure is reported and null is returned, so callers must be ready to go on
// without an echo.
FILE* OpenEchoFile(const char* input) {
  // The C standard does not oblige fopen to set errno, so it is cleared first. If it is still 0
  // after a failure, the message says "cannot open" instead of quoting a stale error from an
  // earlier call.
  errno = 0;
  FILE* f = fopen(defaultOut, "w");
  if (f == nullptr) {
    fprintf(stderr, "ERROR: could not open output file %s (the echo of %s): %s\n", defaultOut, input,
            errno != 0 ? strerror(errno) : "cannot open");
    NoteOutputLost(defaultOut);
  }
  return f;
}

// Reports two independent outcomes of a read, and both may apply at once: a reader that stopped
// early, with the line where it stopped, and a warning log that could not be written. A null
// log_failure means that the log is in order, and the log name is then not used. The text is
// worded by `kind`, so the function is not tied to LEF.
void NoteReadEnd(const char* kind, const char* input, int status, int stop_line, const char* log,
                 const char* log_failure) {
  if (status != 0) {
    fprintf(stderr, "Reader returns bad status.\n");
    NoteInputReadInPart(input, stop_line);
  }
  if (log_failure != nullptr) {
    printf("Error: cannot write %s (the %s reader's warnings on %s): %s\n", log, kind, input, log_failure);
    NoteOutputLost(log);
  }
}

// The head and the name table have to be in place before lefrRead, because the callbacks fill them
// during that call. A return of 1 means only that the echo writer could not be started, in which
// case nothing was read. A read that stopped early still returns 0, with the classes built so far
// left on the list, and is made known through NoteReadEnd.
int InputLef(char* inf, BLOCKCLASS* p_blkc_head) {
  lef_name = inf != nullptr ? inf : "";
  strcpy(defaultOut, "list");
  p_lib_design = p_blkc_head;
  // A second call drops the names of the first library, so lookups afterwards see only the library
  // read last. The class records themselves are not touched here; they stay on the list of the
  // head they were built under. The id counter is not reset either: after a library of 3 macros
  // the next one starts at id 4.
  if (p_libcelltable != nullptr) STR_destroy_stringtab(p_libcelltable);
  p_libcelltable = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&LIBCELLS", TABLE_USE_CASE);

  // The echo is opened before the input file is tried, so an earlier "list" is already emptied
  // when the input turns out to be missing.
  fout = OpenEchoFile(inf != nullptr ? inf : "");

  lefrInit();
  // One function serves six antenna statements and tells them apart by the callback type it
  // receives. Registering it for a further kind also needs a new case in antennaCB, otherwise that
  // statement is echoed as a bogus type.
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
  // Pairs with lefrPrintUnusedCallbacks after the read, which lists in the echo what the reader
  // met without a callback for it. It comes after all the setters, so that the registered
  // callbacks are known by then.
  lefrSetRegisterUnusedCallbacks();

  // A directory is refused by name (status 1), like a file that cannot be opened.
  FILE* f = inf != nullptr ? OpenInputFile(inf, 1) : nullptr;
  // Both a null name and a file that cannot be opened end the whole process here; the caller gets
  // no return value to test.
  if (f == nullptr) {
    fprintf(stderr, "Couldn't open input file '%s'\n", inf != nullptr ? inf : "");
    exit(1);
  }
  // Without an echo stream the writer is not needed: the library is read all the same.
  if (fout != nullptr && lefwInit(fout) != 0) {
    // Both streams are open at this point, so both are closed. Clearing fout matters because it is
    // a global that EchoPrintf and ResetLefImport would otherwise use after the close.
    fclose(f);
    fclose(fout);
    fout = nullptr;
    return 1;
  }
  int status = lefrRead(f, inf, p_lib_design);
  // The stop line and the log failure are asked for right after the read they belong to, before
  // anything else uses the reader.
  NoteReadEnd("LEF", inf, status, lefrReadStopLine(), "lefRWarning.log", lefrWarningLogFailure());
  fclose(f);
  if (fout != nullptr) {
    // The list of unused callbacks is the last text of the echo, so it must be written before the
    // stream is closed. After a normal run fout is null again.
    lefrPrintUnusedCallbacks(fout);
    CloseOutputFile(fout, defaultOut);  // a failed write of the echo ends the run with status 1
    fout = nullptr;
  }
  return 0;
}

// Classes are pushed at the front, so macros A, B, C end up as C, B, A on the list while their ids
// stay 1, 2, 3 in file order. This push is also what makes the new class the "current" one for the
// callbacks that follow.
int macroBeginCB(lefrCallbackType_e c, const char* macroName, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("MACRO %s\n", macroName);
  // Without a library head there is nothing to hang a class on. The statement has been echoed by
  // then, and CurrentMacro returns null for the later callbacks, which skip their records in the
  // same way.
  if (p_lib_design == nullptr) return 0;
  BLOCKCLASS* cls = NewBlkc();
  cls->name = CopyName(macroName, "Failed to allocate memory for BLOCKCLASS!");
  cls->id = ++macro_id;
  cls->p_nxt = p_lib_design->p_blkc;
  p_lib_design->p_blkc = cls;
  // The key handed over is the class's own copy of the name, not the reader's string. A macro name
  // that appears twice still makes two classes with different ids on the list.
  STR_add_to_stringtab(p_libcelltable, cls->name, cls);
  return 0;
}

// A class word that MacroClassCode does not know leaves the type at the value NewBlkc gave it. For
// "CORE" the type becomes 7, for "BLOCK" it becomes 8.
int macroClassTypeCB(lefrCallbackType_e c, const char* macroClassType, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("MACRO CLASS %s\n", macroClassType);
  BLOCKCLASS* cls = CurrentMacro();
  int code = MacroClassCode(macroClassType);
  if (cls != nullptr && code >= 0) cls->type = code;
  return 0;
}

int macroCB(lefrCallbackType_e c, lefiMacro* macro, lefiUserData ud) {
  Guard(c, ud);
  // Echoing first means that the macro's statements have already been sent to the echo when its
  // size is refused below. The echo also needs no current class, so it works even when there is no
  // library head.
  EchoMacroEnd(macro);
  BLOCKCLASS* cls = CurrentMacro();
  if (cls == nullptr) return 0;
  if (macro->hasSize()) {
    // A side that is negative or beyond what a floorplan can hold is refused, not floorplanned
    // (a negative area has no shape, a huge one swamps every coordinate).
    const double sx = macro->sizeX(), sy = macro->sizeY();
    // The test is written as "not inside the range" so that a NaN, for which every comparison is
    // false, is refused too. Zero is accepted: SIZE 0 BY 10 passes, SIZE -1 BY 10 and SIZE 3e9 BY
    // 10 do not. The exit happens inside lefrRead, so the closing steps of InputLef are not
    // reached.
    if (!(sx >= 0 && sx <= kMaxMacroSide && sy >= 0 && sy <= kMaxMacroSide)) {
      printf("%s: macro %s: SIZE %g BY %g is outside 0..%.0f microns\n", lef_name.c_str(), macro->name(), sx, sy,
             kMaxMacroSide);
      fflush(stdout);
      exit(1);
    }
    // Sizes and the origin below are stored in microns as read; no database scale is applied. A
    // macro without SIZE or ORIGIN keeps the values that NewBlkc set.
    cls->w = sx;
    cls->h = sy;
  }
  if (macro->hasOrigin()) {
    cls->x = macro->originX();
    cls->y = macro->originY();
  }
  return 0;
}

// Of all the pin data only the name goes into the record; direction, use, ports and the rest are
// echoed and then dropped. Pins are pushed at the front like macros, so pins A, B, Y are listed as
// Y, B, A.
int pinCB(lefrCallbackType_e c, lefiPin* pin, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("  PIN %s\n", pin->name());
  EchoPinBody(pin);
  BLOCKCLASS* cls = CurrentMacro();
  if (cls == nullptr) return 0;
  PINCLASS* pc = NewPinc();
  pc->name = CopyName(pin->name(), "Failed to allocate memory for BLOCKCLASS!");
  pc->p_nxt = cls->p_pinc;
  cls->p_pinc = pc;
  return 0;
}

// ---------------------------------------------------------------- echo callbacks

namespace {


// PROPERTY name value type ... ; of a macro, pin or layer (`lead` before the keyword).
void PropList(const lefdef_detail::PropHolder& h, const char* lead) {
  // Without this return an empty list would still print the keyword and a semicolon. One real
  // property named weight with value 2.5 and a lead of two blanks gives "  PROPERTY weight 2.5
  // REAL ;", where the blank before the semicolon comes from the type word.
  if (h.numProps() == 0) return;
  EchoPrintf("%sPROPERTY ", lead);
  for (int i = 0; i < h.numProps(); i++) {
    if (h.propIsNumber(i))
      EchoPrintf("%s %g ", h.propName(i), h.propNumber(i));
    else
      EchoPrintf("%s %s ", h.propName(i), h.propValue(i));
    EchoPrintf("%s", PropTypeWord(h.propType(i)));
  }
  EchoPrintf(";\n");
}

// `open` records whether the keyword has been written, so the first axis that applies brings it
// along and later ones add only their letter. For y and r90 without x the line is "  SYMMETRY Y
// R90 ;". With no symmetry at all nothing is printed, not even the semicolon.
void Symmetry(bool x, bool y, bool r90) {
  bool open = false;
  if (x) {
    EchoPrintf("  SYMMETRY X ");
    open = true;
  }
  if (y) {
    EchoPrintf(open ? "Y " : "  SYMMETRY Y ");
    open = true;
  }
  if (r90) {
    EchoPrintf(open ? "R90 " : "  SYMMETRY R90 ");
    open = true;
  }
  if (open) EchoPrintf(";\n");
}

// ANTENNA... PWL ( ( d r ) ... ) ;
void Pwl(const char* keyword, const lefiAntennaPWL* pwl) {
  // A null table prints nothing. The points (0, 100) and (1, 400) under ANTENNADIFFAREARATIO give
  // "  ANTENNADIFFAREARATIO PWL ( ( 0 100 ) ( 1 400 ) ) ;". The indent is added here, so callers
  // pass the bare keyword.
  if (pwl == nullptr) return;
  EchoPrintf("  %s PWL ( ", keyword);
  for (int i = 0; i < pwl->numPWL(); i++) EchoPrintf("( %g %g ) ", pwl->PWLdiffusion(i), pwl->PWLratio(i));
  EchoPrintf(") ;\n");
}

// The qualifiers are alternatives and the order of the tests sets their precedence: a length
// threshold is looked at only when there is no range, and within a range USELENGTHTHRESHOLD comes
// before INFLUENCE and INFLUENCE before a second RANGE. Spacing 0.5 with range 1 to 5 and
// influence 2 gives "  SPACING 0.5 RANGE 1 5 INFLUENCE 2 ;".
void LayerSpacing(const lefiLayer* layer, int i) {
  EchoPrintf("  SPACING %g ", layer->spacing(i));
  if (layer->hasSpacingName(i)) EchoPrintf("LAYER %s ", layer->spacingName(i));
  if (layer->hasSpacingRange(i)) {
    EchoPrintf("RANGE %g %g ", layer->spacingRangeMin(i), layer->spacingRangeMax(i));
    if (layer->hasSpacingRangeUseLengthThreshold(i)) {
      EchoPrintf("USELENGTHTHRESHOLD ");
    } else if (layer->hasSpacingRangeInfluence(i)) {
      EchoPrintf("INFLUENCE %g ", layer->spacingRangeInfluence(i));
      if (layer->hasSpacingRangeInfluenceRange(i))
        EchoPrintf("RANGE %g %g ", layer->spacingRangeInfluenceMin(i), layer->spacingRangeInfluenceMax(i));
    } else if (layer->hasSpacingRangeRange(i)) {
      EchoPrintf("RANGE %g %g ", layer->spacingRangeRangeMin(i), layer->spacingRangeRangeMax(i));
    }
  } else if (layer->hasSpacingLengthThreshold(i)) {
    EchoPrintf("LENGTHTHRESHOLD %g ", layer->spacingLengthThreshold(i));
    if (layer->hasSpacingLengthThresholdRange(i))
      EchoPrintf("RANGE %g %g", layer->spacingLengthThresholdRangeMin(i), layer->spacingLengthThresholdRangeMax(i));
  }
  EchoPrintf(";\n");
}

// A list " %g" per value, then " ;\n"; nothing for an empty list.
template <class Get>
void ValueList(const char* keyword, int n, Get get) {
  // `get` is called with 0..n-1 only, so the caller has to pass the count that belongs to the same
  // list. Widths 0.4 and 0.8 come out as "    WIDTH 0.4 0.8 ;".
  if (n <= 0) return;
  EchoPrintf("    %s", keyword);
  for (int i = 0; i < n; i++) EchoPrintf(" %g", get(i));
  EchoPrintf(" ;\n");
}

// A density is either a single value, which completes the statement on one line, or a table spread
// over several lines. The `ac` flag adds the frequency list, which is left out for direct current,
// and changes how the table is wrapped.
void CurrentDensity(const char* keyword, const lefiLayerDensity* d, bool ac) {
  EchoPrintf("  %s %s", keyword, d->type());
  if (d->hasOneEntry()) {
    EchoPrintf(" %g ;\n", d->oneEntry());
    return;
  }
  EchoPrintf("\n");
  if (ac) ValueList("FREQUENCY", d->numFrequency(), [d](int i) { return d->frequency(i); });
  ValueList("CUTAREA", d->numCutareas(), [d](int i) { return d->cutArea(i); });
  ValueList("WIDTH", d->numWidths(), [d](int i) { return d->width(i); });
  if (d->numTableEntries() <= 0) return;
  EchoPrintf("    TABLEENTRIES");
  for (int i = 0; i < d->numTableEntries(); i++) {
    // AC tables start a new line at every fifth entry: with 7 entries, numbers 0 to 4 stand on one
    // line and 5 and 6 on the next. A DC table stays on the line of its keyword.
    if (ac && i % 5 == 0)
      EchoPrintf("\n     %g", d->tableEntry(i));
    else
      EchoPrintf(" %g", d->tableEntry(i));
  }
  EchoPrintf(" ;\n");
}

// With last_semi the final point also ends the statement. Iterated shapes pass false, because
// DoStep follows with the rest of the statement and its semicolon. Both format strings take the
// same two numbers, so they can be swapped in place.
void Points(int n, const double* x, const double* y, bool last_semi) {
  for (int i = 0; i < n; i++) EchoPrintf(last_semi && i == n - 1 ? "      ( %g %g ) ;\n" : "      ( %g %g )\n", x[i], y[i]);
}

// In spite of their names, xStart and yStart are written as the repeat counts of the LEF step
// pattern, and xStep and yStep as the distances between copies. The values 10, 2, 0.5 and 4 give "
// DO 10 BY 2 STEP 0.5 4 ;".
void DoStep(double xStart, double yStart, double xStep, double yStep) {
  EchoPrintf("      DO %g BY %g STEP %g %g ;\n", xStart, yStart, xStep, yStep);
}

// The writer is set up only on an echo stream; without one its calls are skipped.
int Writer(int status) {
  // A failed writer call becomes one line in the echo and nothing more; the callers here ignore
  // the status that is returned and go on with the next item.
  if (status != 0) dataError();
  return status;
}

}  // namespace

namespace {

// Defined here rather than next to its declaration because it uses the helpers above. Both blocks
// are the same unnamed namespace, so the early declaration and this body are one function. The
// matching MACRO line was written by macroBeginCB, and the pins and obstructions reported in
// between stand before these statements.
void EchoMacroEnd(lefiMacro* macro) {
  if (macro->hasClass()) EchoPrintf("  CLASS %s ;\n", macro->macroClass());
  if (macro->hasEEQ()) EchoPrintf("  EEQ %s ;\n", macro->EEQ());
  if (macro->hasLEQ()) EchoPrintf("  LEQ %s ;\n", macro->LEQ());
  if (macro->hasSource()) EchoPrintf("  SOURCE %s ;\n", macro->source());
  Symmetry(macro->hasXSymmetry(), macro->hasYSymmetry(), macro->has90Symmetry());
  if (macro->hasSiteName()) EchoPrintf("  SITE %s ;\n", macro->siteName());
  for (int i = 0; i < macro->numSitePattern(); i++) {
    const lefiSitePattern* p = macro->sitePattern(i);
    EchoPrintf("  SITE %s %g %g %s DO %g BY %g STEP %g %g ;\n", p->name(), p->x(), p->y(), orientStr(p->orient()),
         p->xStart(), p->yStart(), p->xStep(), p->yStep());
  }
  if (macro->hasSize()) EchoPrintf("  SIZE %g BY %g ;\n", macro->sizeX(), macro->sizeY());
  if (macro->hasForeign()) {
    EchoPrintf("  FOREIGN %s ", macro->foreignName());
    // The orientation is printed only together with a point, so the nesting keeps it from standing
    // alone. A foreign name without a point gives just "  FOREIGN name ;".
    if (macro->hasForeignPoint()) {
      EchoPrintf("( %g %g ) ", macro->foreignX(), macro->foreignY());
      if (macro->hasForeignOrient()) EchoPrintf("%s ", macro->foreignOrientStr());
    }
    EchoPrintf(";\n");
  }
  if (macro->hasOrigin()) EchoPrintf("  ORIGIN ( %g %g ) ;\n", macro->originX(), macro->originY());
  if (macro->hasPower()) EchoPrintf("  POWER %g ;\n", macro->power());
  PropList(*macro, "  ");
  EchoPrintf("END %s\n", macro->name());
}

// One antenna list of a pin: value [LAYER name] ; per entry.
template <class Num, class Val, class Lay>
void PinAntenna(const lefiPin* pin, const char* keyword, Num num, Val val, Lay lay) {
  // The three member pointers are the count, value and layer accessors of one list, and the index
  // runs over that list's count. A null layer simply omits the clause: area 0.3 on layer M1 gives
  // "    ANTENNAGATEAREA 0.3 LAYER M1 ;", without a layer it is "    ANTENNAGATEAREA 0.3 ;".
  for (int i = 0; i < (pin->*num)(); i++) {
    EchoPrintf("    %s %g ", keyword, (pin->*val)(i));
    const char* layer = (pin->*lay)(i);
    if (layer != nullptr) EchoPrintf("LAYER %s ", layer);
    EchoPrintf(";\n");
  }
}

// pinCB has already written the PIN line, so this adds the body and the closing END. The tests for
// a foreign cell go from the most detailed form to the plainest; asking for the point first would
// hide the orientation.
void EchoPinBody(lefiPin* pin) {
  if (pin->hasForeign()) {
    if (pin->hasForeignOrient())
      EchoPrintf("    FOREIGN %s STRUCTURE ( %g %g ) %s ;\n", pin->foreignName(), pin->foreignX(), pin->foreignY(),
           orientStr(pin->foreignOrient()));
    else if (pin->hasForeignPoint())
      EchoPrintf("    FOREIGN %s STRUCTURE ( %g %g ) ;\n", pin->foreignName(), pin->foreignX(), pin->foreignY());
    else
      EchoPrintf("    FOREIGN %s ;\n", pin->foreignName());
  }
  if (pin->hasLEQ()) EchoPrintf("    LEQ %s ;\n", pin->LEQ());
  if (pin->hasDirection()) EchoPrintf("    DIRECTION %s ;\n", pin->direction());
  if (pin->hasUse()) EchoPrintf("    USE %s ;\n", pin->use());
  if (pin->hasShape()) EchoPrintf("    SHAPE %s ;\n", pin->shape());
  if (pin->hasMustjoin()) EchoPrintf("    MUSTJOIN %s ;\n", pin->mustjoin());
  if (pin->hasOutMargin()) EchoPrintf("    OUTPUTNOISEMARGIN %g %g ;\n", pin->outMarginHigh(), pin->outMarginLow());
  if (pin->hasOutResistance())
    EchoPrintf("    OUTPUTRESISTANCE %g %g ;\n", pin->outResistanceHigh(), pin->outResistanceLow());
  if (pin->hasInMargin()) EchoPrintf("    INPUTNOISEMARGIN %g %g ;\n", pin->inMarginHigh(), pin->inMarginLow());
  if (pin->hasPower()) EchoPrintf("    POWER %g ;\n", pin->power());
  if (pin->hasLeakage()) EchoPrintf("    LEAKAGE %g ;\n", pin->leakage());
  if (pin->hasMaxload()) EchoPrintf("    MAXLOAD %g ;\n", pin->maxload());
  if (pin->hasCapacitance()) EchoPrintf("    CAPACITANCE %g ;\n", pin->capacitance());
  if (pin->hasResistance()) EchoPrintf("    RESISTANCE %g ;\n", pin->resistance());
  if (pin->hasPulldownres()) EchoPrintf("    PULLDOWNRES %g ;\n", pin->pulldownres());
  if (pin->hasTieoffr()) EchoPrintf("    TIEOFFR %g ;\n", pin->tieoffr());
  if (pin->hasVHI()) EchoPrintf("    VHI %g ;\n", pin->VHI());
  if (pin->hasVLO()) EchoPrintf("    VLO %g ;\n", pin->VLO());
  if (pin->hasRiseVoltage()) EchoPrintf("    RISEVOLTAGETHRESHOLD %g ;\n", pin->riseVoltage());
  if (pin->hasFallVoltage()) EchoPrintf("    FALLVOLTAGETHRESHOLD %g ;\n", pin->fallVoltage());
  if (pin->hasRiseThresh()) EchoPrintf("    RISETHRESH %g ;\n", pin->riseThresh());
  if (pin->hasFallThresh()) EchoPrintf("    FALLTHRESH %g ;\n", pin->fallThresh());
  if (pin->hasRiseSatcur()) EchoPrintf("    RISESATCUR %g ;\n", pin->riseSatcur());
  if (pin->hasFallSatcur()) EchoPrintf("    FALLSATCUR %g ;\n", pin->fallSatcur());
  if (pin->hasRiseSlewLimit()) EchoPrintf("    RISESLEWLIMIT %g ;\n", pin->riseSlewLimit());
  if (pin->hasFallSlewLimit()) EchoPrintf("    FALLSLEWLIMIT %g ;\n", pin->fallSlewLimit());
  if (pin->hasCurrentSource()) EchoPrintf("    CURRENTSOURCE %s ;\n", pin->currentSource());
  if (pin->hasTables()) EchoPrintf("    IV_TABLES %s %s ;\n", pin->tableHighName(), pin->tableLowName());
  // In each of these calls the count, value and layer accessors must come from the same list. The
  // template does not tie them together, so a mixed-up call could index one list with the count of
  // another.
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
    EchoPrintf("    PORT\n");
    prtGeometry(pin->port(i));
    EchoPrintf("    END\n");
  }
  EchoPrintf("  END %s\n", pin->name());
}

}  // namespace

int versionCB(lefrCallbackType_e c, double num, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("VERSION %g ;\n", num);
  return 0;
}

// Echoes the version as the reader's text. versionCB gets it as a number and prints it with %g,
// which would turn 5.10 into 5.1.
int versionStrCB(lefrCallbackType_e c, const char* versionName, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("VERSION %s ;\n", versionName);
  return 0;
}

// Only the value 1 counts as ON; any other number is echoed as OFF. The setting is echoed and does
// not change how the macro name table compares names.
int caseSensCB(lefrCallbackType_e c, int caseSense, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf(caseSense == 1 ? "NAMESCASESENSITIVE ON ;\n" : "NAMESCASESENSITIVE OFF ;\n");
  return 0;
}

int noWireExtCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("NOWIREEXTENSION %s ;\n", name);
  return 0;
}

int busBitCharsCB(lefrCallbackType_e c, const char* busBit, lefiUserData ud) {
  Guard(c, ud);
  // The writer was initialised on fout in InputLef, so its output lands in order between the lines
  // of EchoPrintf. It must not be called without a stream, since lefwInit was skipped in that
  // case.
  if (fout != nullptr) Writer(lefwBusBitChars(busBit));
  return 0;
}

int dividerCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("DIVIDER %s ;\n", name);
  return 0;
}

int clearanceCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("CLEARANCEMEASURE %s ;\n", name);
  return 0;
}

// Units are echoed and not kept, so nothing here scales the macro sizes. The unit words such as
// PICOFARADS are fixed text, while the database unit name comes from the reader.
int unitsCB(lefrCallbackType_e c, lefiUnits* unit, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("UNITS\n");
  if (unit->hasDatabase()) EchoPrintf("  DATABASE %s %g ;\n", unit->databaseName(), unit->databaseNumber());
  if (unit->hasCapacitance()) EchoPrintf("  CAPACITANCE PICOFARADS %g ;\n", unit->capacitance());
  if (unit->hasResistance()) EchoPrintf("  RESISTANCE OHMS %g ;\n", unit->resistance());
  if (unit->hasPower()) EchoPrintf("  POWER MILLIWATTS %g ;\n", unit->power());
  if (unit->hasCurrent()) EchoPrintf("  CURRENT MILLIAMPS %g ;\n", unit->current());
  if (unit->hasVoltage()) EchoPrintf("  VOLTAGE VOLTS %g ;\n", unit->voltage());
  if (unit->hasFrequency()) EchoPrintf("  FREQUENCY MEGAHERTZ %g ;\n", unit->frequency());
  EchoPrintf("END UNITS\n");
  return 0;
}

int manufacturingCB(lefrCallbackType_e c, double num, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("MANUFACTURINGGRID %g ;\n", num);
  return 0;
}

int useMinSpacingCB(lefrCallbackType_e c, lefiUseMinSpacing* spacing, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("USEMINSPACING %s ", spacing->name());
  EchoPrintf(spacing->value() != 0 ? "ON ;\n" : "OFF ;\n");
  return 0;
}

int dielectricCB(lefrCallbackType_e c, double dielectric, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("DIELECTRIC %g ;\n", dielectric);
  return 0;
}

int edge1CB(lefrCallbackType_e c, double name, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("EDGERATETHRESHOLD1 %g ;\n", name);
  return 0;
}

int edge2CB(lefrCallbackType_e c, double name, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("EDGERATETHRESHOLD2 %g ;\n", name);
  return 0;
}

int edgeScaleCB(lefrCallbackType_e c, double name, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("EDGERATESCALEFACTORE %g ;\n", name);
  return 0;
}

int minFeatureCB(lefrCallbackType_e c, lefiMinFeature* min, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("MINFEATURE %g %g ;\n", min->one(), min->two());
  return 0;
}

// The six cases match the six registrations in InputLef. The callback type is the only thing that
// says which statement the value belongs to.
int antennaCB(lefrCallbackType_e c, double value, lefiUserData ud) {
  Guard(c, ud);
  switch (c) {
    case lefrInputAntennaCbkType:
      EchoPrintf("INPUTPINANTENNASIZE %g ;\n", value);
      break;
    case lefrOutputAntennaCbkType:
      EchoPrintf("OUTPUTPINANTENNASIZE %g ;\n", value);
      break;
    case lefrInoutAntennaCbkType:
      EchoPrintf("INOUTPINANTENNASIZE %g ;\n", value);
      break;
    case lefrAntennaInputCbkType:
      EchoPrintf("ANTENNAINPUTGATEAREA %g ;\n", value);
      break;
    case lefrAntennaInoutCbkType:
      EchoPrintf("ANTENNAINOUTDIFFAREA %g ;\n", value);
      break;
    case lefrAntennaOutputCbkType:
      EchoPrintf("ANTENNAOUTPUTDIFFAREA %g ;\n", value);
      break;
    default:
      EchoPrintf("BOGUS antenna type.\n");
      break;
  }
  return 0;
}

int irdropBeginCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("IRDROP\n");
  return 0;
}

int irdropCB(lefrCallbackType_e c, lefiIRDrop* irdrop, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("  TABLE %s ", irdrop->name());
  // Values come in pairs, so numValues counts pairs and not single numbers. The enclosing IRDROP
  // and END IRDROP lines come from the begin and end callbacks.
  for (int i = 0; i < irdrop->numValues(); i++) EchoPrintf("%g %g ", irdrop->value1(i), irdrop->value2(i));
  EchoPrintf(";\n");
  return 0;
}

int irdropEndCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("END IRDROP\n");
  return 0;
}

// This callback and the next two run only the checks of Guard: noise margins, noise tables and
// correction tables leave neither text in the echo nor anything in the records.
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
  EchoPrintf("PROPERTYDEFINITIONS\n");
  return 0;
}

int propDefCB(lefrCallbackType_e c, lefiProp* prop, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf(" %s %s", prop->propType(), prop->propName());
  // A data type other than these three prints no type word, and the name is then followed directly
  // by the number, range or string, if there is one.
  switch (prop->dataType()) {
    case 'R':
      EchoPrintf(" REAL");
      break;
    case 'S':
      EchoPrintf(" STRING");
      break;
    case 'I':
      EchoPrintf(" INTEGER");
      break;
    default:
      break;
  }
  if (prop->hasNumber()) EchoPrintf(" %g", prop->number());
  if (prop->hasRange()) EchoPrintf(" RANGE %g %g", prop->left(), prop->right());
  if (prop->hasString()) EchoPrintf(" %s", prop->string());
  EchoPrintf("\n");
  return 0;
}

int propDefEndCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("END PROPERTYDEFINITIONS\n");
  return 0;
}

int spacingBeginCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("SPACING\n");
  return 0;
}

int spacingCB(lefrCallbackType_e c, lefiSpacing* spacing, lefiUserData ud) {
  Guard(c, ud);
  lefSpacing(spacing);
  return 0;
}

int spacingEndCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("END SPACING\n");
  return 0;
}

int layerCB(lefrCallbackType_e c, lefiLayer* layer, lefiUserData ud) {
  Guard(c, ud);
  // The reader's case switch is 0 while the layer is echoed and is set to 1 at the end. An early
  // return added between the two calls would have to set it to 1 as well, or the rest of the file
  // would be read with the switch at 0.
  lefrSetCaseSensitivity(0);
  EchoPrintf("LAYER %s\n", layer->name());
  if (layer->hasType()) EchoPrintf("  TYPE %s ;\n", layer->type());
  if (layer->hasPitch()) EchoPrintf("  PITCH %g ;\n", layer->pitch());
  if (layer->hasOffset()) EchoPrintf("  OFFSET %g ;\n", layer->offset());
  if (layer->hasWidth()) EchoPrintf("  WIDTH %g ;\n", layer->width());
  if (layer->hasArea()) EchoPrintf("  AREA %g ;\n", layer->area());
  if (layer->hasSlotWireWidth()) EchoPrintf("  SLOTWIREWIDTH %g ;\n", layer->slotWireWidth());
  if (layer->hasSlotWireLength()) EchoPrintf("  SLOTWIRELENGTH %g ;\n", layer->slotWireLength());
  if (layer->hasSlotWidth()) EchoPrintf("  SLOTWIDTH %g ;\n", layer->slotWidth());
  if (layer->hasSlotLength()) EchoPrintf("  SLOTLENGTH %g ;\n", layer->slotLength());
  if (layer->hasMaxAdjacentSlotSpacing()) EchoPrintf("  MAXADJACENTSLOTSPACING %g ;\n", layer->maxAdjacentSlotSpacing());
  if (layer->hasMaxCoaxialSlotSpacing()) EchoPrintf("  MAXCOAXIALSLOTSPACING %g ;\n", layer->maxCoaxialSlotSpacing());
  if (layer->hasMaxEdgeSlotSpacing()) EchoPrintf("  MAXEDGESLOTSPACING %g ;\n", layer->maxEdgeSlotSpacing());
  if (layer->hasSplitWireWidth()) EchoPrintf("  SPLITWIREWIDTH %g ;\n", layer->splitWireWidth());
  if (layer->hasMinimumDensity()) EchoPrintf("  MINIMUMDENSITY %g ;\n", layer->minimumDensity());
  if (layer->hasMaximumDensity()) EchoPrintf("  MAXIMUMDENSITY %g ;\n", layer->maximumDensity());
  if (layer->hasDensityCheckWindow())
    EchoPrintf("  DENSITYCHECKWINDOW %g %g ;\n", layer->densityCheckWindowLength(), layer->densityCheckWindowWidth());
  if (layer->hasDensityCheckStep()) EchoPrintf("  DENSITYCHECKSTEP %g ;\n", layer->densityCheckStep());
  if (layer->hasFillActiveSpacing()) EchoPrintf("  FILLACTIVESPACING %g ;\n", layer->fillActiveSpacing());
  // The cast is there for the %g: a variadic call does not convert an integer argument to double,
  // and printing one with %g is undefined behaviour.
  if (layer->hasMinimumcut())
    EchoPrintf("  MINIMUMCUT %g WIDTH %g ;\n", static_cast<double>(layer->minimumcut()), layer->minimumcutWidth());
  for (int i = 0; i < layer->numSpacing(); i++) LayerSpacing(layer, i);
  if (layer->hasCurrentDensityPoint()) EchoPrintf("  CURRENTDEN %g ;\n", layer->currentDensityPoint());
  if (layer->hasCurrentDensityArray())
    for (int i = 0; i < layer->numCurrentDensity(); i++)
      EchoPrintf("  CURRENTDEN ( %g %g ) ;\n", layer->currentDensityWidth(i), layer->currentDensityValue(i));
  if (layer->hasDirection()) EchoPrintf("  DIRECTION %s ;\n", layer->direction());
  if (layer->hasResistance()) EchoPrintf("  RESISTANCE RPERSQ %g ;\n", layer->resistance());
  if (layer->hasCapacitance()) EchoPrintf("  CAPACITANCE CPERSQDIST %g ;\n", layer->capacitance());
  if (layer->hasEdgeCap()) EchoPrintf("  EDGECAPACITANCE %g ;\n", layer->edgeCap());
  if (layer->hasHeight()) EchoPrintf("  HEIGHT %g ;\n", layer->height());
  if (layer->hasThickness()) EchoPrintf("  THICKNESS %g ;\n", layer->thickness());
  if (layer->hasWireExtension()) EchoPrintf("  WIREEXTENSION %g ;\n", layer->wireExtension());
  if (layer->hasShrinkage()) EchoPrintf("  SHRINKAGE %g ;\n", layer->shrinkage());
  if (layer->hasCapMultiplier()) EchoPrintf("  CAPMULTIPLIER %g ;\n", layer->capMultiplier());
  if (layer->hasAntennaArea()) EchoPrintf("  ANTENNAAREAFACTOR %g ;\n", layer->antennaArea());
  if (layer->hasAntennaLength()) EchoPrintf("  ANTENNALENGTHFACTOR %g ;\n", layer->antennaLength());
  if (layer->hasAntennaAreaRatio()) EchoPrintf("  ANTENNAAREARATIO %g ;\n", layer->antennaAreaRatio());
  if (layer->hasAntennaDiffAreaRatio()) EchoPrintf("  ANTENNADIFFAREARATIO %g ;\n", layer->antennaDiffAreaRatio());
  if (layer->hasAntennaDiffAreaRatioPWL()) Pwl("ANTENNADIFFAREARATIO", layer->antennaDiffAreaRatioPWL());
  if (layer->hasAntennaCumAreaRatio()) EchoPrintf("  ANTENNACUMAREARATIO %g ;\n", layer->antennaCumAreaRatio());
  if (layer->hasAntennaCumDiffAreaRatio()) EchoPrintf("  ANTENNACUMDIFFAREARATIO %g\n", layer->antennaCumDiffAreaRatio());
  if (layer->hasAntennaCumDiffAreaRatioPWL()) Pwl("ANTENNACUMDIFFAREARATIO", layer->antennaCumDiffAreaRatioPWL());
  if (layer->hasAntennaAreaFactor()) {
    EchoPrintf("  ANTENNAAREAFACTOR %g ", layer->antennaAreaFactor());
    if (layer->hasAntennaAreaFactorDUO()) EchoPrintf("  DIFFUSEONLY ");
    EchoPrintf(";\n");
  }
  if (layer->hasAntennaSideAreaRatio()) EchoPrintf("  ANTENNASIDEAREARATIO %g ;\n", layer->antennaSideAreaRatio());
  if (layer->hasAntennaDiffSideAreaRatio())
    EchoPrintf("  ANTENNADIFFSIDEAREARATIO %g\n", layer->antennaDiffSideAreaRatio());
  if (layer->hasAntennaDiffSideAreaRatioPWL())
    Pwl("ANTENNADIFFSIDEAREARATIO", layer->antennaDiffSideAreaRatioPWL());
  if (layer->hasAntennaCumSideAreaRatio()) EchoPrintf("  ANTENNACUMSIDEAREARATIO %g ;\n", layer->antennaCumSideAreaRatio());
  if (layer->hasAntennaCumDiffSideAreaRatio())
    EchoPrintf("  ANTENNACUMDIFFSIDEAREARATIO %g\n", layer->antennaCumDiffSideAreaRatio());
  if (layer->hasAntennaCumDiffSideAreaRatioPWL())
    Pwl("ANTENNACUMDIFFSIDEAREARATIO", layer->antennaCumDiffSideAreaRatioPWL());
  if (layer->hasAntennaSideAreaFactor()) {
    EchoPrintf("  ANTENNASIDEAREAFACTOR %g ", layer->antennaSideAreaFactor());
    if (layer->hasAntennaSideAreaFactorDUO()) EchoPrintf("  DIFFUSEONLY ");
    EchoPrintf(";\n");
  }
  // The last argument selects the AC layout, with a frequency list and wrapped table rows; the DC
  // loop below passes false for the same printer.
  for (int i = 0; i < layer->numAccurrentDensity(); i++) CurrentDensity("ACCURRENTDENSITY", layer->accurrent(i), true);
  for (int i = 0; i < layer->numDccurrentDensity(); i++)
    CurrentDensity("DCCURRENTDENSITY", layer->dccurrent(i), false);
  PropList(*layer, "  ");
  EchoPrintf("END %s\n", layer->name());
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
  EchoPrintf("VIARULE %s", viaRule->name());
  EchoPrintf(viaRule->hasGenerate() ? " GENERATE\n" : "\n");
  for (int i = 0; i < viaRule->numLayers(); i++) lefViaRuleLayer(viaRule->layer(i));
  // Via names are echoed only for a rule with exactly two layers. For two layers without a via the
  // echo gets a remark in place of the names; any other layer count skips both the remark and the
  // names.
  if (viaRule->numLayers() == 2) {
    if (viaRule->numVias() == 0) EchoPrintf("Should have via names in VIARULE.\n");
    for (int i = 0; i < viaRule->numVias(); i++) EchoPrintf("  VIA %s ;\n", viaRule->viaName(i));
  }
  if (viaRule->numProps() > 0) {
    EchoPrintf("  PROPERTY ");
    for (int i = 0; i < viaRule->numProps(); i++) {
      EchoPrintf("%s ", viaRule->propName(i));
      // An empty value is left out so that no double blank appears. The test reads the first
      // character, so the value must not be null here.
      if (viaRule->propValue(i)[0] != '\0') EchoPrintf("%s ", viaRule->propValue(i));
      EchoPrintf("%s", PropTypeWord(viaRule->propType(i)));
    }
    EchoPrintf(";\n");
  }
  EchoPrintf("END %s\n", viaRule->name());
  return 0;
}

int nonDefaultCB(lefrCallbackType_e c, lefiNonDefault* def, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("NONDEFAULTRULE %s\n", def->name());
  for (int i = 0; i < def->numLayers(); i++) {
    EchoPrintf("  LAYER %s\n", def->layerName(i));
    if (def->hasLayerWidth(i)) EchoPrintf("    WIDTH %g ;\n", def->layerWidth(i));
    if (def->hasLayerSpacing(i)) EchoPrintf("    SPACING %g ;\n", def->layerSpacing(i));
    if (def->hasLayerWireExtension(i)) EchoPrintf("    WIREEXTENSION %g ;\n", def->layerWireExtension(i));
    if (def->hasLayerResistance(i)) EchoPrintf("    RESISTANCE RPERSQ %g ;\n", def->layerResistance(i));
    if (def->hasLayerCapacitance(i)) EchoPrintf("    CAPACITANCE CPERSQDIST %g ;\n", def->layerCapacitance(i));
    if (def->hasLayerEdgeCap(i)) EchoPrintf("    EDGECAPACITANCE %g ;\n", def->layerEdgeCap(i));
    EchoPrintf("  END %s\n", def->layerName(i));
  }
  // Vias and spacing rules inside a nondefault rule go through the same printers as the
  // library-level ones, so a change to lefVia or lefSpacing alters both places.
  for (int i = 0; i < def->numVias(); i++) lefVia(def->viaRule(i));
  for (int i = 0; i < def->numSpacingRules(); i++) lefSpacing(def->spacingRule(i));
  return 0;
}

int siteCB(lefrCallbackType_e c, lefiSite* site, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("SITE %s\n", site->name());
  if (site->hasClass()) EchoPrintf("  CLASS %s ;\n", site->siteClass());
  Symmetry(site->hasXSymmetry(), site->hasYSymmetry(), site->has90Symmetry());
  if (site->hasSize()) EchoPrintf("  SIZE %g BY %g ;\n", site->sizeX(), site->sizeY());
  EchoPrintf("END %s\n", site->name());
  return 0;
}

int arrayBeginCB(lefrCallbackType_e c, const char* name, lefiUserData ud) {
  Guard(c, ud);
  // The writer's status is handed back to the reader as the result of the callback, as in
  // arrayEndCB, whereas arrayCB only notes failures in the echo. Without a stream the result is 0.
  return fout != nullptr ? lefwStartArray(name) : 0;
}

int arrayCB(lefrCallbackType_e c, lefiArray* a, lefiUserData ud) {
  Guard(c, ud);
  if (fout == nullptr) return 0;
  // The three site writers share this signature, which lets one lambda serve the site, canplace
  // and cannotoccupy lists. Each call pairs a writer with the count and the accessor of its own
  // list, and a failed entry does not stop the rest.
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
    EchoPrintf("  TRACKS %s, %g DO %d STEP %g\n", t->name(), t->start(), t->numTracks(), t->space());
    if (t->numLayers() > 0) {
      EchoPrintf("  LAYER ");
      for (int j = 0; j < t->numLayers(); j++) EchoPrintf("%s ", t->layerName(j));
      EchoPrintf(";\n");
    }
  }
  for (int i = 0; i < a->numGcell(); i++) {
    const lefiGcellPattern* g = a->gcell(i);
    EchoPrintf("  GCELLGRID %s, %g DO %d STEP %g\n", g->name(), g->start(), g->numCRs(), g->space());
  }
  for (int i = 0; i < a->numFloorPlans(); i++) {
    // Floorplan sites are valid for the writer only between the start and end calls with the same
    // floorplan name, so the inner loop must stay enclosed by them.
    Writer(lefwStartArrayFloorplan(a->floorPlanName(i)));
    for (int j = 0; j < a->numSites(i); j++) {
      const lefiSitePattern* p = a->site(i, j);
      Writer(lefwArrayFloorplan(a->siteType(i, j), p->name(), p->x(), p->y(), p->orient(), p->xStart(), p->yStart(),
                                p->xStep(), p->yStep()));
    }
    Writer(lefwEndArrayFloorplan(a->floorPlanName(i)));
  }
  if (a->numDefaultCaps() > 0) {
    // The number of entries is announced to the writer first, and the loop must then write exactly
    // that many before the end call, which is why both use the same count.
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
  EchoPrintf("  OBS\n");
  prtGeometry(obs->geometries());
  EchoPrintf("  END\n");
  return 0;
}

int timingCB(lefrCallbackType_e c, lefiTiming* t, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("TIMING\n");
  for (int i = 0; i < t->numFromPins(); i++) EchoPrintf(" FROMPIN %s ;\n", t->fromPin(i));
  for (int i = 0; i < t->numToPins(); i++) EchoPrintf(" TOPIN %s ;\n", t->toPin(i));
  EchoPrintf(" RISE SLEW1 %g %g %g %g ;\n", t->riseSlewOne(), t->riseSlewTwo(), t->riseSlewThree(), t->riseSlewFour());
  if (t->hasRiseSlew2()) EchoPrintf(" RISE SLEW2 %g %g %g ;\n", t->riseSlewFive(), t->riseSlewSix(), t->riseSlewSeven());
  if (t->hasFallSlew())
    EchoPrintf(" FALL SLEW1 %g %g %g %g ;\n", t->fallSlewOne(), t->fallSlewTwo(), t->fallSlewThree(), t->fallSlewFour());
  if (t->hasFallSlew2()) EchoPrintf(" FALL SLEW2 %g %g %g ;\n", t->fallSlewFive(), t->fallSlewSix(), t->fallSlewSeven());
  // One intrinsic record carries four numbers: the first two go to the INTRINSIC line and the last
  // two to the VARIABLE line. The fall side below is laid out in the same way.
  if (t->hasRiseIntrinsic()) {
    EchoPrintf("TIMING RISE INTRINSIC %g %g ;\n", t->riseIntrinsicOne(), t->riseIntrinsicTwo());
    EchoPrintf("TIMING RISE VARIABLE %g %g ;\n", t->riseIntrinsicThree(), t->riseIntrinsicFour());
  }
  if (t->hasFallIntrinsic()) {
    EchoPrintf("TIMING FALL INTRINSIC %g %g ;\n", t->fallIntrinsicOne(), t->fallIntrinsicTwo());
    EchoPrintf("TIMING FALL VARIABLE %g %g ;\n", t->fallIntrinsicThree(), t->fallIntrinsicFour());
  }
  if (t->hasRiseRS()) EchoPrintf("TIMING RISERS %g %g ;\n", t->riseRSOne(), t->riseRSTwo());
  if (t->hasRiseCS()) EchoPrintf("TIMING RISECS %g %g ;\n", t->riseCSOne(), t->riseCSTwo());
  if (t->hasFallRS()) EchoPrintf("TIMING FALLRS %g %g ;\n", t->fallRSOne(), t->fallRSTwo());
  if (t->hasFallCS()) EchoPrintf("TIMING FALLCS %g %g ;\n", t->fallCSOne(), t->fallCSTwo());
  if (t->hasUnateness()) EchoPrintf("TIMING UNATENESS %s ;\n", t->unateness());
  if (t->hasRiseAtt1()) EchoPrintf("TIMING RISESATT1 %g %g ;\n", t->riseAtt1One(), t->riseAtt1Two());
  if (t->hasFallAtt1()) EchoPrintf("TIMING FALLSATT1 %g %g ;\n", t->fallAtt1One(), t->fallAtt1Two());
  if (t->hasRiseTo()) EchoPrintf("TIMING RISET0 %g %g ;\n", t->riseToOne(), t->riseToTwo());
  if (t->hasFallTo()) EchoPrintf("TIMING FALLT0 %g %g ;\n", t->fallToOne(), t->fallToTwo());
  // The one-pin and two-pin trigger forms print the same three table dimensions; they differ only
  // in the words before TABLEDIMENSION.
  if (t->hasSDFonePinTrigger())
    EchoPrintf(" %s TABLEDIMENSION %g %g %g ;\n", t->SDFonePinTriggerType(), t->SDFtriggerOne(), t->SDFtriggerTwo(),
         t->SDFtriggerThree());
  if (t->hasSDFtwoPinTrigger())
    EchoPrintf(" %s %s %s TABLEDIMENSION %g %g %g ;\n", t->SDFtwoPinTriggerType(), t->SDFfromTrigger(), t->SDFtoTrigger(),
         t->SDFtriggerOne(), t->SDFtriggerTwo(), t->SDFtriggerThree());
  EchoPrintf("END TIMING\n");
  return 0;
}

int doneCB(lefrCallbackType_e c, void*, lefiUserData ud) {
  Guard(c, ud);
  EchoPrintf("END LIBRARY\n");
  return 0;
}

// Used for library vias and for those inside nondefault rules. Rectangles are indexed by layer and
// then by position within that layer, so each LAYER line is followed by its own rectangles.
void lefVia(lefiVia* via) {
  EchoPrintf("VIA %s ", via->name());
  EchoPrintf(via->hasDefault() ? "DEFAULT\n" : "\n");
  if (via->hasTopOfStack()) EchoPrintf("  TOPOFSTACKONLY\n");
  if (via->hasForeign()) {
    EchoPrintf("  FOREIGN %s ", via->foreignName());
    if (via->hasForeignPnt()) {
      EchoPrintf("( %g %g ) ", via->foreignX(), via->foreignY());
      if (via->hasForeignOrient()) EchoPrintf("%s ", orientStr(via->foreignOrient()));
    }
    EchoPrintf(";\n");
  }
  if (via->numProps() > 0) {
    EchoPrintf("  PROPERTY ");
    for (int i = 0; i < via->numProps(); i++) {
      EchoPrintf("%s ", via->propName(i));
      // Number and string are tested separately, so a value that is neither prints only the
      // property name and its type word.
      if (via->propIsNumber(i)) EchoPrintf("%g ", via->propNumber(i));
      if (via->propIsString(i)) EchoPrintf("%s ", via->propValue(i));
      EchoPrintf("%s", PropTypeWord(via->propType(i)));
    }
    EchoPrintf(";\n");
  }
  if (via->hasResistance()) EchoPrintf("  RESISTANCE %g ;\n", via->resistance());
  for (int i = 0; i < via->numLayers(); i++) {
    EchoPrintf("  LAYER %s\n", via->layerName(i));
    for (int j = 0; j < via->numRects(i); j++)
      EchoPrintf("    RECT ( %g %g ) ( %g %g ) ;\n", via->xl(i, j), via->yl(i, j), via->xh(i, j), via->yh(i, j));
  }
  EchoPrintf("END %s\n", via->name());
}

void lefSpacing(lefiSpacing* spacing) {
  EchoPrintf("  SAMENET %s %s %g ", spacing->name1(), spacing->name2(), spacing->distance());
  if (spacing->hasStack()) EchoPrintf("STACK ");
  EchoPrintf(";\n");
}

void lefViaRuleLayer(lefiViaRuleLayer* vLayer) {
  EchoPrintf("  LAYER %s ;\n", vLayer->name());
  // The direction flag only says that one was given; which of the two words is written depends on
  // the tests inside.
  if (vLayer->hasDirection()) {
    if (vLayer->isHorizontal()) EchoPrintf("    DIRECTION HORIZONTAL ;\n");
    if (vLayer->isVertical()) EchoPrintf("    DIRECTION VERTICAL ;\n");
  }
  if (vLayer->hasWidth()) EchoPrintf("    WIDTH %g TO %g ;\n", vLayer->widthMin(), vLayer->widthMax());
  if (vLayer->hasResistance()) EchoPrintf("    RESISTANCE %g ;\n", vLayer->resistance());
  if (vLayer->hasOverhang()) EchoPrintf("    OVERHANG %g ;\n", vLayer->overhang());
  if (vLayer->hasMetalOverhang()) EchoPrintf("    METALOVERHANG %g ;\n", vLayer->metalOverhang());
  if (vLayer->hasSpacing()) EchoPrintf("    SPACING %g BY %g ;\n", vLayer->spacingStepX(), vLayer->spacingStepY());
  if (vLayer->hasRect()) EchoPrintf("    RECT ( %g %g ) ( %g %g ) ;\n", vLayer->xl(), vLayer->yl(), vLayer->xh(), vLayer->yh());
}

// Shared by pin ports and obstructions. The items are printed strictly in list order, because a
// LAYER or WIDTH item applies to the shapes after it. The item type decides which getter may be
// called for index i, so a new case must use the getter that matches its type.
void prtGeometry(lefiGeometries* geometry) {
  for (int i = 0; i < geometry->numItems(); i++) {
    switch (geometry->itemType(i)) {
      case lefiGeomLayerE:
        EchoPrintf("      LAYER %s ;\n", geometry->getLayer(i));
        break;
      case lefiGeomLayerMinSpacingE:
        EchoPrintf("      SPACING %g ;\n", geometry->getLayerMinSpacing(i));
        break;
      case lefiGeomLayerRuleWidthE:
        EchoPrintf("      DESIGNRULEWIDTH %g ;\n", geometry->getLayerRuleWidth(i));
        break;
      case lefiGeomWidthE:
        EchoPrintf("      WIDTH %g ;\n", geometry->getWidth(i));
        break;
      case lefiGeomPathE: {
        const lefiGeomPath* p = geometry->getPath(i);
        EchoPrintf("      PATH ");
        Points(p->numPoints, p->x, p->y, true);
        break;
      }
      case lefiGeomPathIterE: {
        const lefiGeomPathIter* p = geometry->getPathIter(i);
        EchoPrintf("      PATH ITERATED ");
        // Passing false leaves the statement open after the last point, and DoStep then completes
        // it with the repeat pattern and the semicolon. The iterated polygon follows the same
        // rule, while the plain path and polygon pass true and end by themselves.
        Points(p->numPoints, p->x, p->y, false);
        DoStep(p->xStart, p->yStart, p->xStep, p->yStep);
        break;
      }
      case lefiGeomRectE: {
        const lefiGeomRect* r = geometry->getRect(i);
        EchoPrintf("      RECT ( %g %g ) ( %g %g ) ;\n", r->xl, r->yl, r->xh, r->yh);
        break;
      }
      case lefiGeomRectIterE: {
        const lefiGeomRectIter* r = geometry->getRectIter(i);
        EchoPrintf("      RECT ITERATE ( %g %g ) ( %g %g )\n", r->xl, r->yl, r->xh, r->yh);
        DoStep(r->xStart, r->yStart, r->xStep, r->yStep);
        break;
      }
      case lefiGeomPolygonE: {
        const lefiGeomPolygon* p = geometry->getPolygon(i);
        EchoPrintf("      POLYGON ");
        Points(p->numPoints, p->x, p->y, true);
        break;
      }
      case lefiGeomPolygonIterE: {
        const lefiGeomPolygonIter* p = geometry->getPolygonIter(i);
        EchoPrintf("      POLYGON ITERATE");
        Points(p->numPoints, p->x, p->y, false);
        DoStep(p->xStart, p->yStart, p->xStep, p->yStep);
        break;
      }
      case lefiGeomViaE: {
        const lefiGeomVia* v = geometry->getVia(i);
        EchoPrintf("      VIA ( %g %g ) %s ;\n", v->x, v->y, v->name);
        break;
      }
      case lefiGeomViaIterE: {
        const lefiGeomViaIter* v = geometry->getViaIter(i);
        EchoPrintf("      VIA ITERATE ( %g %g ) %s\n", v->x, v->y, v->name);
        DoStep(v->xStart, v->yStart, v->xStep, v->yStep);
        break;
      }
      case lefiGeomClassE:
        EchoPrintf("CLASS %s ", geometry->getClass(i));
        break;
      default:
        EchoPrintf("BOGUS geometries type.\n");
        break;
    }
  }
}

// Puts ids, names and pointers back to their start values, so the next import numbers its macros
// from 1 again. The class records are not freed here; only the pointer to their head is forgotten,
// so the caller has to keep its own.
void ResetLefImport() {
  macro_id = 0;
  lef_name.clear();
  defaultOut[0] = '\0';
  // fout is a global that other code can set, so standard output is spared from the close. After a
  // completed InputLef the pointer is already null and nothing is closed.
  if (fout != nullptr && fout != stdout) fclose(fout);
  fout = nullptr;
  p_lib_design = nullptr;
  if (p_libcelltable != nullptr) STR_destroy_stringtab(p_libcelltable);
  // Clearing the pointer after the destroy keeps the next InputLef from destroying the same table
  // a second time.
  p_libcelltable = nullptr;
}
