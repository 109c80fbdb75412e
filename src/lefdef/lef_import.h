// LEF library import: a LEF cell library becomes one block class per MACRO (size, origin,
// class code, pin names) on the design class's class list, found later by name when the DEF
// components are read. Every statement the reader delivers is echoed in LEF syntax to the echo
// file "list".
//
// The callbacks have the reader's form and act on the process-wide state below; each first
// checks its callback type and its user data (the design class), writing a line into the echo
// file when either is wrong, and then does its work. Nothing is written when the echo file
// could not be opened. The DEF import (def_import.h) shares the echo stream, dataError,
// orientStr and the macro-name table.
#ifndef FP_LEFDEF_LEF_IMPORT_H
#define FP_LEFDEF_LEF_IMPORT_H

#include <cstdio>

#include "core/circuit.h"
#include "platform/lefdef/lefr.h"
#include "platform/lefdef/strtab.h"

extern char defaultOut[128];         // the echo file name, "list"
extern FILE* fout;                   // the echo stream; null when there is no echo
extern BLOCKCLASS* p_lib_design;     // the class that receives the macros (the user data)
extern STR_TABLE p_libcelltable;     // macro name -> its BLOCKCLASS ("&LIBCELLS")

// Reads the LEF file `inf` into classes on p_blkc_head's class list (last macro first, ids
// continuing the process-wide macro count). Returns 0, or 1 when the LEF writer cannot be set
// up on the echo stream. A missing file or a directory ends the run with status 1; a reader failure is
// reported on standard error and the classes built so far stay. A macro SIZE outside
// 0..2147483647 microns ends the run with status 1 after one line naming the file and macro.
int InputLef(char* inf, BLOCKCLASS* p_blkc_head);

// The name of the LEF file read last ("" before any), for messages of the DEF import.
const char* LefInputName();

// Opens the echo file "list" for writing the echo of `input`. When it cannot be opened:
// "ERROR: could not open output file list (the echo of <input>): <reason>" on standard error,
// the file counts as lost (the run ends with status 1) and the import goes on without echo.
FILE* OpenEchoFile(const char* input);
// What a read of `input` by the LEF or DEF reader (`kind`) leaves for the run's end: a read
// that failed ("Reader returns bad status." on standard error) was a read in part up to
// `stop_line`; a warning log `log` that could not be opened or written (`log_failure` not null)
// is named on standard output and counts as lost.
void NoteReadEnd(const char* kind, const char* input, int status, int stop_line, const char* log,
                 const char* log_failure);

// Class code of a LEF CLASS text: its first word PAD 4, COVER 5, RING 6, BLOCK 8, ENDCAP 9,
// CORE 7; -1 for anything else (the code is then left unchanged).
int MacroClassCode(const char* macroClassType);

// "ERROR: callback type is out of bounds!" into the echo when c is outside 0..lefrLibraryEndCbkType.
void checkType(lefrCallbackType_e c);
// "ERROR: returned user data is not correct!" into the echo.
void dataError();
// N W S E FN FW FS FE for 0..7, "BOGUS" otherwise.
char* orientStr(int orient);
// printf into the echo file; nothing without one.
void EchoPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// The word written after a property's value, by the low byte of its type: 'I' "INTEGER ",
// 'N' "NUMBER ", 'Q' "QUOTESTRING ", 'R' "REAL ", 'S' "STRING ", anything else "".
const char* PropTypeWord(char type);

// Record-building callbacks.
int macroBeginCB(lefrCallbackType_e c, const char* macroName, lefiUserData ud);
int macroClassTypeCB(lefrCallbackType_e c, const char* macroClassType, lefiUserData ud);
int macroCB(lefrCallbackType_e c, lefiMacro* macro, lefiUserData ud);
int pinCB(lefrCallbackType_e c, lefiPin* pin, lefiUserData ud);

// Echo callbacks.
int versionCB(lefrCallbackType_e c, double num, lefiUserData ud);
int versionStrCB(lefrCallbackType_e c, const char* versionName, lefiUserData ud);
int caseSensCB(lefrCallbackType_e c, int caseSense, lefiUserData ud);
int noWireExtCB(lefrCallbackType_e c, const char* name, lefiUserData ud);
int busBitCharsCB(lefrCallbackType_e c, const char* busBit, lefiUserData ud);
int dividerCB(lefrCallbackType_e c, const char* name, lefiUserData ud);
int clearanceCB(lefrCallbackType_e c, const char* name, lefiUserData ud);
int unitsCB(lefrCallbackType_e c, lefiUnits* unit, lefiUserData ud);
int manufacturingCB(lefrCallbackType_e c, double num, lefiUserData ud);
int useMinSpacingCB(lefrCallbackType_e c, lefiUseMinSpacing* spacing, lefiUserData ud);
int dielectricCB(lefrCallbackType_e c, double dielectric, lefiUserData ud);
int edge1CB(lefrCallbackType_e c, double name, lefiUserData ud);
int edge2CB(lefrCallbackType_e c, double name, lefiUserData ud);
int edgeScaleCB(lefrCallbackType_e c, double name, lefiUserData ud);
int minFeatureCB(lefrCallbackType_e c, lefiMinFeature* min, lefiUserData ud);
int antennaCB(lefrCallbackType_e c, double value, lefiUserData ud);
int irdropBeginCB(lefrCallbackType_e c, void* ptr, lefiUserData ud);
int irdropCB(lefrCallbackType_e c, lefiIRDrop* irdrop, lefiUserData ud);
int irdropEndCB(lefrCallbackType_e c, void* ptr, lefiUserData ud);
int noiseMarCB(lefrCallbackType_e c, lefiNoiseMargin* noise, lefiUserData ud);
int noiseTableCB(lefrCallbackType_e c, lefiNoiseTable* noise, lefiUserData ud);
int correctionCB(lefrCallbackType_e c, lefiCorrectionTable* corr, lefiUserData ud);
int propDefBeginCB(lefrCallbackType_e c, void* ptr, lefiUserData ud);
int propDefCB(lefrCallbackType_e c, lefiProp* prop, lefiUserData ud);
int propDefEndCB(lefrCallbackType_e c, void* ptr, lefiUserData ud);
int spacingBeginCB(lefrCallbackType_e c, void* ptr, lefiUserData ud);
int spacingCB(lefrCallbackType_e c, lefiSpacing* spacing, lefiUserData ud);
int spacingEndCB(lefrCallbackType_e c, void* ptr, lefiUserData ud);
int layerCB(lefrCallbackType_e c, lefiLayer* layer, lefiUserData ud);
int viaCB(lefrCallbackType_e c, lefiVia* via, lefiUserData ud);
int viaRuleCB(lefrCallbackType_e c, lefiViaRule* viaRule, lefiUserData ud);
int nonDefaultCB(lefrCallbackType_e c, lefiNonDefault* def, lefiUserData ud);
int siteCB(lefrCallbackType_e c, lefiSite* site, lefiUserData ud);
int arrayBeginCB(lefrCallbackType_e c, const char* name, lefiUserData ud);
int arrayCB(lefrCallbackType_e c, lefiArray* a, lefiUserData ud);
int arrayEndCB(lefrCallbackType_e c, const char* name, lefiUserData ud);
int obstructionCB(lefrCallbackType_e c, lefiObstruction* obs, lefiUserData ud);
int timingCB(lefrCallbackType_e c, lefiTiming* timing, lefiUserData ud);
int doneCB(lefrCallbackType_e c, void* ptr, lefiUserData ud);

// Echo helpers.
void lefVia(lefiVia* via);
void lefSpacing(lefiSpacing* spacing);
void lefViaRuleLayer(lefiViaRuleLayer* vLayer);
void prtGeometry(lefiGeometries* geometry);

// Puts the LEF side's state back to its start-of-process values (macro count 0, no table, no
// echo stream); for tests that import several libraries in one process.
void ResetLefImport();

#endif
