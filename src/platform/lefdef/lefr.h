// LEF reader: callback registration and reading.
//
// Use: lefrInit(); lefrSet...Cbk(fn) for the statements wanted;
// lefrRead(file, fileName, userData). The reader calls the callbacks in file
// order with the current user data (the lefrRead argument, or a later
// lefrSetUserData made from inside a callback). A callback returns 0 to go on;
// any other value stops the read, and lefrRead returns that value.
//
// Reads LEF 5.5 to 5.8: VERSION, NAMESCASESENSITIVE, NOWIREEXTENSIONATPIN,
// BUSBITCHARS, DIVIDERCHAR, CLEARANCEMEASURE, UNITS, MANUFACTURINGGRID,
// USEMINSPACING, DIELECTRIC, EDGERATETHRESHOLD1/2, EDGERATESCALEFACTOR,
// MINFEATURE, the six library antenna statements, IRDROP, PROPERTYDEFINITIONS,
// SPACING, LAYER, VIA, VIARULE, NONDEFAULTRULE, SITE, MACRO (with PIN, PORT,
// OBS), END LIBRARY. NOISEMARGIN, NOISETABLE, CORRECTIONTABLE, ARRAY, macro
// TIMING and BEGINEXT blocks are skipped to their end and counted as unused;
// an unknown statement is skipped to its ';' with a warning. Inside a block,
// statements the reader does not keep (for example SPACINGTABLE or ENCLOSURE)
// are skipped to their ';'.
//
// Keywords are matched without case; names are passed exactly as written,
// whatever the case-sensitivity setting. Syntax errors are reported on
// standard error as one line "ERROR (LEF): file:line: expected ..., found ...";
// warnings go to "lefRWarning.log" in the working directory, which is created
// only when a read has a warning.
#ifndef PLATFORM_LEFDEF_LEFR_H
#define PLATFORM_LEFDEF_LEFR_H

#include <cstdio>

#include "lefi.h"

// Callback types. lefrLibraryEndCbkType is the largest value.
typedef enum {
  lefrUnspecifiedCbkType = 0,
  lefrVersionCbkType,             // double  VERSION number
  lefrVersionStrCbkType,          // string  VERSION that is not a plain number
  lefrCaseSensitiveCbkType,       // int     NAMESCASESENSITIVE ON (1) / OFF (0)
  lefrNoWireExtensionCbkType,     // string  NOWIREEXTENSIONATPIN ON|OFF
  lefrBusBitCharsCbkType,         // string  BUSBITCHARS (without quotes)
  lefrDividerCharCbkType,         // string  DIVIDERCHAR (without quotes)
  lefrClearanceMeasureCbkType,    // string  CLEARANCEMEASURE MAXXY|EUCLIDEAN
  lefrUnitsCbkType,               // lefiUnits*
  lefrManufacturingCbkType,       // double  MANUFACTURINGGRID
  lefrUseMinSpacingCbkType,       // lefiUseMinSpacing*
  lefrDielectricCbkType,          // double
  lefrEdgeRateThreshold1CbkType,  // double
  lefrEdgeRateThreshold2CbkType,  // double
  lefrEdgeRateScaleFactorCbkType, // double
  lefrMinFeatureCbkType,          // lefiMinFeature*
  lefrInputAntennaCbkType,        // double  INPUTPINANTENNASIZE
  lefrOutputAntennaCbkType,       // double  OUTPUTPINANTENNASIZE
  lefrInoutAntennaCbkType,        // double  INOUTPINANTENNASIZE
  lefrAntennaInputCbkType,        // double  ANTENNAINPUTGATEAREA
  lefrAntennaInoutCbkType,        // double  ANTENNAINOUTDIFFAREA
  lefrAntennaOutputCbkType,       // double  ANTENNAOUTPUTDIFFAREA
  lefrIRDropBeginCbkType,         // void    IRDROP
  lefrIRDropCbkType,              // lefiIRDrop*, one per TABLE
  lefrIRDropEndCbkType,           // void    END IRDROP
  lefrNoiseMarginCbkType,         // lefiNoiseMargin* (statement skipped)
  lefrNoiseTableCbkType,          // lefiNoiseTable* (statement skipped)
  lefrCorrectionTableCbkType,     // lefiCorrectionTable* (statement skipped)
  lefrPropBeginCbkType,           // void    PROPERTYDEFINITIONS
  lefrPropCbkType,                // lefiProp*, one per definition
  lefrPropEndCbkType,             // void    END PROPERTYDEFINITIONS
  lefrSpacingBeginCbkType,        // void    SPACING
  lefrSpacingCbkType,             // lefiSpacing*, one per SAMENET
  lefrSpacingEndCbkType,          // void    END SPACING
  lefrLayerCbkType,               // lefiLayer*, at END layer
  lefrViaCbkType,                 // lefiVia*, at END via
  lefrViaRuleCbkType,             // lefiViaRule*, at END rule
  lefrNonDefaultCbkType,          // lefiNonDefault*, at END rule
  lefrSiteCbkType,                // lefiSite*, at END site
  lefrArrayBeginCbkType,          // string (statement skipped)
  lefrArrayCbkType,               // lefiArray* (statement skipped)
  lefrArrayEndCbkType,            // string (statement skipped)
  lefrMacroBeginCbkType,          // string  MACRO name
  lefrMacroClassTypeCbkType,      // string  the macro's CLASS, as lefiMacro::macroClass()
  lefrPinCbkType,                 // lefiPin*, at END pin
  lefrObstructionCbkType,         // lefiObstruction*, at END of OBS
  lefrTimingCbkType,              // lefiTiming* (TIMING skipped)
  lefrMacroCbkType,               // lefiMacro*, at END macro
  lefrLibraryEndCbkType           // void    END LIBRARY
} lefrCallbackType_e;

// Callback shapes: int cb(lefrCallbackType_e type, <value or object>, lefiUserData ud).
typedef int (*lefrVoidCbkFnType)(lefrCallbackType_e, void*, lefiUserData);
typedef int (*lefrStringCbkFnType)(lefrCallbackType_e, const char*, lefiUserData);
typedef int (*lefrIntegerCbkFnType)(lefrCallbackType_e, int, lefiUserData);
typedef int (*lefrDoubleCbkFnType)(lefrCallbackType_e, double, lefiUserData);
typedef int (*lefrUnitsCbkFnType)(lefrCallbackType_e, lefiUnits*, lefiUserData);
typedef int (*lefrUseMinSpacingCbkFnType)(lefrCallbackType_e, lefiUseMinSpacing*, lefiUserData);
typedef int (*lefrMinFeatureCbkFnType)(lefrCallbackType_e, lefiMinFeature*, lefiUserData);
typedef int (*lefrIRDropCbkFnType)(lefrCallbackType_e, lefiIRDrop*, lefiUserData);
typedef int (*lefrNoiseMarginCbkFnType)(lefrCallbackType_e, lefiNoiseMargin*, lefiUserData);
typedef int (*lefrNoiseTableCbkFnType)(lefrCallbackType_e, lefiNoiseTable*, lefiUserData);
typedef int (*lefrCorrectionTableCbkFnType)(lefrCallbackType_e, lefiCorrectionTable*, lefiUserData);
typedef int (*lefrPropCbkFnType)(lefrCallbackType_e, lefiProp*, lefiUserData);
typedef int (*lefrSpacingCbkFnType)(lefrCallbackType_e, lefiSpacing*, lefiUserData);
typedef int (*lefrLayerCbkFnType)(lefrCallbackType_e, lefiLayer*, lefiUserData);
typedef int (*lefrViaCbkFnType)(lefrCallbackType_e, lefiVia*, lefiUserData);
typedef int (*lefrViaRuleCbkFnType)(lefrCallbackType_e, lefiViaRule*, lefiUserData);
typedef int (*lefrNonDefaultCbkFnType)(lefrCallbackType_e, lefiNonDefault*, lefiUserData);
typedef int (*lefrSiteCbkFnType)(lefrCallbackType_e, lefiSite*, lefiUserData);
typedef int (*lefrArrayCbkFnType)(lefrCallbackType_e, lefiArray*, lefiUserData);
typedef int (*lefrPinCbkFnType)(lefrCallbackType_e, lefiPin*, lefiUserData);
typedef int (*lefrObstructionCbkFnType)(lefrCallbackType_e, lefiObstruction*, lefiUserData);
typedef int (*lefrTimingCbkFnType)(lefrCallbackType_e, lefiTiming*, lefiUserData);
typedef int (*lefrMacroCbkFnType)(lefrCallbackType_e, lefiMacro*, lefiUserData);

// Resets the reader: no callbacks, null user data, unused counts cleared,
// unused counting off, names case-insensitive. Returns 0.
int lefrInit();

void lefrSetUserData(lefiUserData data);

// From now on statements met without a registered callback (and statements the
// reader skips) are counted; lefrPrintUnusedCallbacks lists the counts since
// lefrInit.
void lefrSetRegisterUnusedCallbacks();
// Writes "LEF items that were present but ignored because of no callback:"
// and one line "  <item> <count>" per item; nothing when there are none or
// counting is off. A null stream is ignored.
void lefrPrintUnusedCallbacks(FILE* f);

// Names are always passed verbatim; the setting is kept (and may be changed
// from inside a callback) but changes no name.
void lefrSetCaseSensitivity(int caseSense);

// Reads a LEF file from `file` (`fileName` is used in messages). Returns 0, 1
// on an error of the file (syntax, truncation, binary data, unreadable
// stream), or the non-zero value a callback returned.
int lefrRead(FILE* file, const char* fileName, lefiUserData userData);

// After a read that failed: the line where it stopped (the line of its error,
// or where a callback stopped it); 0 when the file could not be loaded at all
// (unreadable stream, binary data) or after a complete read.
int lefrReadStopLine();
// Why the last read could not open or write its warning log "lefRWarning.log"
// (the system's reason, e.g. "No space left on device"), or null when the log
// was written or not needed.
const char* lefrWarningLogFailure();

// Registration, one per callback type. Every setter of an object, string or
// integer callback also accepts a void callback, which receives the object
// pointer, the string, or the integer cast to (void*)(intptr_t), as its second
// argument.
void lefrSetVersionCbk(lefrDoubleCbkFnType f);
void lefrSetVersionStrCbk(lefrStringCbkFnType f);
void lefrSetVersionStrCbk(lefrVoidCbkFnType f);
void lefrSetCaseSensitiveCbk(lefrIntegerCbkFnType f);
void lefrSetCaseSensitiveCbk(lefrVoidCbkFnType f);
void lefrSetNoWireExtensionCbk(lefrStringCbkFnType f);
void lefrSetNoWireExtensionCbk(lefrVoidCbkFnType f);
void lefrSetBusBitCharsCbk(lefrStringCbkFnType f);
void lefrSetBusBitCharsCbk(lefrVoidCbkFnType f);
void lefrSetDividerCharCbk(lefrStringCbkFnType f);
void lefrSetDividerCharCbk(lefrVoidCbkFnType f);
void lefrSetClearanceMeasureCbk(lefrStringCbkFnType f);
void lefrSetClearanceMeasureCbk(lefrVoidCbkFnType f);
void lefrSetUnitsCbk(lefrUnitsCbkFnType f);
void lefrSetUnitsCbk(lefrVoidCbkFnType f);
void lefrSetManufacturingCbk(lefrDoubleCbkFnType f);
void lefrSetUseMinSpacingCbk(lefrUseMinSpacingCbkFnType f);
void lefrSetUseMinSpacingCbk(lefrVoidCbkFnType f);
void lefrSetDielectricCbk(lefrDoubleCbkFnType f);
void lefrSetEdgeRateThreshold1Cbk(lefrDoubleCbkFnType f);
void lefrSetEdgeRateThreshold2Cbk(lefrDoubleCbkFnType f);
void lefrSetEdgeRateScaleFactorCbk(lefrDoubleCbkFnType f);
void lefrSetMinFeatureCbk(lefrMinFeatureCbkFnType f);
void lefrSetMinFeatureCbk(lefrVoidCbkFnType f);
void lefrSetInputAntennaCbk(lefrDoubleCbkFnType f);
void lefrSetOutputAntennaCbk(lefrDoubleCbkFnType f);
void lefrSetInoutAntennaCbk(lefrDoubleCbkFnType f);
void lefrSetAntennaInputCbk(lefrDoubleCbkFnType f);
void lefrSetAntennaInoutCbk(lefrDoubleCbkFnType f);
void lefrSetAntennaOutputCbk(lefrDoubleCbkFnType f);
void lefrSetIRDropBeginCbk(lefrVoidCbkFnType f);
void lefrSetIRDropCbk(lefrIRDropCbkFnType f);
void lefrSetIRDropCbk(lefrVoidCbkFnType f);
void lefrSetIRDropEndCbk(lefrVoidCbkFnType f);
void lefrSetNoiseMarginCbk(lefrNoiseMarginCbkFnType f);
void lefrSetNoiseMarginCbk(lefrVoidCbkFnType f);
void lefrSetNoiseTableCbk(lefrNoiseTableCbkFnType f);
void lefrSetNoiseTableCbk(lefrVoidCbkFnType f);
void lefrSetCorrectionTableCbk(lefrCorrectionTableCbkFnType f);
void lefrSetCorrectionTableCbk(lefrVoidCbkFnType f);
void lefrSetPropBeginCbk(lefrVoidCbkFnType f);
void lefrSetPropCbk(lefrPropCbkFnType f);
void lefrSetPropCbk(lefrVoidCbkFnType f);
void lefrSetPropEndCbk(lefrVoidCbkFnType f);
void lefrSetSpacingBeginCbk(lefrVoidCbkFnType f);
void lefrSetSpacingCbk(lefrSpacingCbkFnType f);
void lefrSetSpacingCbk(lefrVoidCbkFnType f);
void lefrSetSpacingEndCbk(lefrVoidCbkFnType f);
void lefrSetLayerCbk(lefrLayerCbkFnType f);
void lefrSetLayerCbk(lefrVoidCbkFnType f);
void lefrSetViaCbk(lefrViaCbkFnType f);
void lefrSetViaCbk(lefrVoidCbkFnType f);
void lefrSetViaRuleCbk(lefrViaRuleCbkFnType f);
void lefrSetViaRuleCbk(lefrVoidCbkFnType f);
void lefrSetNonDefaultCbk(lefrNonDefaultCbkFnType f);
void lefrSetNonDefaultCbk(lefrVoidCbkFnType f);
void lefrSetSiteCbk(lefrSiteCbkFnType f);
void lefrSetSiteCbk(lefrVoidCbkFnType f);
void lefrSetArrayBeginCbk(lefrStringCbkFnType f);
void lefrSetArrayBeginCbk(lefrVoidCbkFnType f);
void lefrSetArrayCbk(lefrArrayCbkFnType f);
void lefrSetArrayCbk(lefrVoidCbkFnType f);
void lefrSetArrayEndCbk(lefrStringCbkFnType f);
void lefrSetArrayEndCbk(lefrVoidCbkFnType f);
void lefrSetMacroBeginCbk(lefrStringCbkFnType f);
void lefrSetMacroBeginCbk(lefrVoidCbkFnType f);
void lefrSetMacroClassTypeCbk(lefrStringCbkFnType f);
void lefrSetMacroClassTypeCbk(lefrVoidCbkFnType f);
void lefrSetPinCbk(lefrPinCbkFnType f);
void lefrSetPinCbk(lefrVoidCbkFnType f);
void lefrSetObstructionCbk(lefrObstructionCbkFnType f);
void lefrSetObstructionCbk(lefrVoidCbkFnType f);
void lefrSetTimingCbk(lefrTimingCbkFnType f);
void lefrSetTimingCbk(lefrVoidCbkFnType f);
void lefrSetMacroCbk(lefrMacroCbkFnType f);
void lefrSetMacroCbk(lefrVoidCbkFnType f);
void lefrSetLibraryEndCbk(lefrVoidCbkFnType f);

#endif
