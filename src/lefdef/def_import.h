// DEF design import: a DEF design becomes the contents of the design record: the database
// scale, the die size, the section counts, the chip pins (pads), the components with their LEF
// classes (FIXED ones with position and orientation) and the nets with their connections. The
// LEF library must have been read before (lef_import.h): components find their classes in its
// macro-name table. Every statement is echoed in DEF syntax to the echo file "list", which the
// DEF import opens anew.
//
// Records: components are pushed at the head of the design's block list, chip pins at the head
// of its pad list, nets at the head of its net list, with ids from process-wide counters
// (1, 2, ... in file order). After the read the counts that the design record carries are those
// of the objects built: where a COMPONENTS, PINS or NETS header declares another count, one
// warning line names both and the built count is kept (special nets are counted, not built).
#ifndef FP_LEFDEF_DEF_IMPORT_H
#define FP_LEFDEF_DEF_IMPORT_H

#include "core/circuit.h"
#include "platform/lefdef/defr.h"
#include "platform/lefdef/strtab.h"

extern BLOCK* p_design;        // the design record being filled (the user data)
extern STR_TABLE p_celltable;  // component name -> its BLOCK ("&CELLS")
extern STR_TABLE p_pintable;   // chip pin name -> its PIN ("&CHIP PINS")
extern int numObjs;            // objects left in the section being read (echo bookkeeping)

// Reads the DEF file `inf` into p_blk_head. Returns 0. A missing file or a directory ends the run
// with status 1; a reader failure is reported on standard error, the records built so far stay
// and the run ends with status 1 naming the line where reading stopped (NoteInputReadInPart). A FIXED component outside the DIEAREA (when the design has one) ends the run with status
// 1 after one line naming the file, the component and its position.
int InputDef(char* inf, BLOCK* p_blk_head);

// The macro name a component of the last DEF read names when that macro is not in the library
// (the component has no class); null for any other block.
const char* MissingMacroOf(const BLOCK* comp);

// "ERROR: callback type is out of bounds!" into the echo when c is outside 0..defrDesignEndCbkType.
void checkType(defrCallbackType_e c);

// Record-building callbacks.
int units(defrCallbackType_e c, double d, defiUserData ud);
int cs(defrCallbackType_e c, int num, defiUserData ud);
int cls(defrCallbackType_e c, void* cl, defiUserData ud);
int compf(defrCallbackType_e c, defiComponent* co, defiUserData ud);
int netf(defrCallbackType_e c, defiNet* net, defiUserData ud);
int dname(defrCallbackType_e c, const char* string, defiUserData ud);

// Echo callbacks.
int tname(defrCallbackType_e c, const char* string, defiUserData ud);
int done(defrCallbackType_e c, void* dummy, defiUserData ud);
int endfunc(defrCallbackType_e c, void* dummy, defiUserData ud);
int propstart(defrCallbackType_e c, void* dummy, defiUserData ud);
int prop(defrCallbackType_e c, defiProp* p, defiUserData ud);
int propend(defrCallbackType_e c, void* dummy, defiUserData ud);
int hist(defrCallbackType_e c, const char* h, defiUserData ud);
int an(defrCallbackType_e c, const char* h, defiUserData ud);
int fn(defrCallbackType_e c, const char* h, defiUserData ud);
int dn(defrCallbackType_e c, const char* h, defiUserData ud);
int bbn(defrCallbackType_e c, const char* h, defiUserData ud);
int vers(defrCallbackType_e c, double d, defiUserData ud);
int versStr(defrCallbackType_e c, const char* versionName, defiUserData ud);
int casesens(defrCallbackType_e c, int d, defiUserData ud);
int constraintst(defrCallbackType_e c, int num, defiUserData ud);
int constraint(defrCallbackType_e c, defiAssertion* a, defiUserData ud);
int ext(defrCallbackType_e c, const char* extStr, defiUserData ud);
// Special nets: built like nets, never registered (special nets are only counted).
int snetf(defrCallbackType_e c, defiNet* net, defiUserData ud);

// Echo helpers: address returns its argument; operand writes the operand list of an assertion
// or constraint from item ind on.
const char* address(const char* in);
void operand(defrCallbackType_e c, defiAssertion* a, int ind);
// Log functions that are not given to the reader.
void myLogFunction(const char* errMsg);
void myWarningLogFunction(const char* errMsg);

// Services given to the reader: allocation (a failure ends the run) and the progress line
// "Parsed %d number of lines!!" written into the echo every 50 lines.
void* mallocCB(int size);
void* reallocCB(void* name, int size);
void freeCB(void* name);
void lineNumberCB(int lineNo);

// Puts the DEF side's state back to its start-of-process values (id counters 0, no tables);
// for tests that import several designs in one process.
void ResetDefImport();

#endif
