// DEF reader: callback registration and reading.
//
// Use: defrInit(); defrSet...Cbk(fn) for the statements wanted;
// defrRead(file, fileName, userData, caseSensitive). The reader calls the
// callbacks in file order with the current user data (the defrRead argument,
// or a later defrSetUserData made from inside a callback). A callback returns
// 0 to go on; any other value stops the read, and defrRead returns that value.
//
// Reads DEF 5.5 to 5.8: VERSION, NAMESCASESENSITIVE, DIVIDERCHAR, BUSBITCHARS,
// DESIGN, TECHNOLOGY, UNITS, HISTORY, PROPERTYDEFINITIONS, DIEAREA, ARRAY,
// FLOORPLAN, SITE, CANPLACE, CANNOTOCCUPY, ROW, TRACKS, GCELLGRID, DEFAULTCAP,
// VIAS, REGIONS, COMPONENTS, PINS, PINPROPERTIES, BLOCKAGES, SLOTS, FILLS,
// SPECIALNETS (the special nets themselves only for an SNet callback; else
// they are skipped and counted as unused), NETS, GROUPS, END DESIGN. SCANCHAINS,
// IOTIMINGS, FLOORPLANCONSTRAINTS, TIMINGDISABLES, PARTITIONS, ASSERTIONS,
// CONSTRAINTS, NONDEFAULTRULES, STYLES and BEGINEXT are skipped to their end
// and counted as unused (none of their callbacks is called); an unknown
// statement is skipped to its ';' with a warning. Within an object, options
// the reader does not keep are skipped to the next '+' or ';'.
//
// A section: its start callback gets the declared count at "SECTION n ;",
// each object its callback at the object's ';', the end callback comes at
// "END SECTION". A count that differs from the objects found is a warning.
//
// Keywords are matched without case; names are passed exactly as written,
// whatever the case-sensitivity setting. Syntax errors (a file that ends
// before END DESIGN included) are reported on standard error as one line
// "ERROR (DEF): file:line: expected ..., found ..."; warnings go to
// "defRWarning.log" in the working directory, which is created only when a
// read has a warning.
#ifndef PLATFORM_LEFDEF_DEFR_H
#define PLATFORM_LEFDEF_DEFR_H

#include <cstdio>

#include "defi.h"

// Callback types. defrDesignEndCbkType is the largest value.
typedef enum {
  defrUnspecifiedCbkType = 0,
  defrDesignCbkType,            // string  DESIGN name
  defrTechnologyCbkType,        // string  TECHNOLOGY name
  defrPropDefStartCbkType,      // void    PROPERTYDEFINITIONS
  defrPropCbkType,              // defiProp*, one per definition
  defrPropDefEndCbkType,        // void    END PROPERTYDEFINITIONS
  defrComponentCbkType,         // defiComponent*
  defrNetCbkType,               // defiNet*
  defrSNetCbkType,              // defiNet* of a special net (read only when its callback is set)
  defrPathCbkType,              // defiPath* (paths stay in the nets; no setter)
  defrHistoryCbkType,           // string  HISTORY text
  defrArrayNameCbkType,         // string  ARRAY name
  defrFloorPlanNameCbkType,     // string  FLOORPLAN name
  defrDividerCbkType,           // string  DIVIDERCHAR (without quotes)
  defrBusBitCbkType,            // string  BUSBITCHARS (without quotes)
  defrAssertionCbkType,         // defiAssertion* (section skipped)
  defrConstraintCbkType,        // defiAssertion* (section skipped)
  defrAssertionsStartCbkType,   // int (section skipped)
  defrConstraintsStartCbkType,  // int (section skipped)
  defrComponentStartCbkType,    // int     COMPONENTS n
  defrPinPropStartCbkType,      // int     PINPROPERTIES n
  defrNetStartCbkType,          // int     NETS n
  defrStartPinsCbkType,         // int     PINS n
  defrViaStartCbkType,          // int     VIAS n
  defrRegionStartCbkType,       // int     REGIONS n
  defrSNetStartCbkType,         // int     SPECIALNETS n
  defrGroupsStartCbkType,       // int     GROUPS n
  defrScanchainsStartCbkType,   // int (section skipped)
  defrIOTimingsStartCbkType,    // int (section skipped)
  defrFPCStartCbkType,          // int (section skipped)
  defrTimingDisablesStartCbkType,  // int (section skipped)
  defrPartitionsStartCbkType,   // int (section skipped)
  defrBlockageStartCbkType,     // int     BLOCKAGES n
  defrSlotStartCbkType,         // int     SLOTS n
  defrFillStartCbkType,         // int     FILLS n
  defrNetExtCbkType,            // string (extensions skipped)
  defrComponentExtCbkType,      // string (extensions skipped)
  defrPinExtCbkType,            // string (extensions skipped)
  defrViaExtCbkType,            // string (extensions skipped)
  defrNetConnectionExtCbkType,  // string (extensions skipped)
  defrGroupExtCbkType,          // string (extensions skipped)
  defrScanChainExtCbkType,      // string (extensions skipped)
  defrIoTimingsExtCbkType,      // string (extensions skipped)
  defrPartitionsExtCbkType,     // string (extensions skipped)
  defrUnitsCbkType,             // double  UNITS DISTANCE MICRONS value
  defrVersionCbkType,           // double  VERSION number
  defrVersionStrCbkType,        // string  VERSION that is not a plain number
  defrCaseSensitiveCbkType,     // int     NAMESCASESENSITIVE ON (1) / OFF (0)
  defrSiteCbkType,              // defiSite*  SITE
  defrCanplaceCbkType,          // defiSite*  CANPLACE
  defrCannotOccupyCbkType,      // defiSite*  CANNOTOCCUPY
  defrDieAreaCbkType,           // defiBox*   DIEAREA
  defrPinCapCbkType,            // defiPinCap*, one per MINPINS of DEFAULTCAP
  defrPinCbkType,               // defiPin*
  defrPinPropCbkType,           // defiPinProp*
  defrDefaultCapCbkType,        // int     DEFAULTCAP n
  defrRowCbkType,               // defiRow*
  defrTrackCbkType,             // defiTrack*
  defrGcellGridCbkType,         // defiGcellGrid*
  defrViaCbkType,               // defiVia*
  defrRegionCbkType,            // defiRegion*
  defrGroupNameCbkType,         // string  the group name at "- name"
  defrGroupMemberCbkType,       // string  each member of the group
  defrGroupCbkType,             // defiGroup*, at the group's ';'
  defrScanchainCbkType,         // defiScanchain* (section skipped)
  defrIOTimingCbkType,          // defiIOTiming* (section skipped)
  defrFPCCbkType,               // defiFPC* (section skipped)
  defrTimingDisableCbkType,     // defiTimingDisable* (section skipped)
  defrPartitionCbkType,         // defiPartition* (section skipped)
  defrBlockageCbkType,          // defiBlockage*
  defrSlotCbkType,              // defiSlot*
  defrFillCbkType,              // defiFill*
  defrAssertionsEndCbkType,     // void (section skipped)
  defrComponentEndCbkType,      // void    END COMPONENTS
  defrConstraintsEndCbkType,    // void (section skipped)
  defrNetEndCbkType,            // void    END NETS
  defrFPCEndCbkType,            // void (section skipped)
  defrGroupsEndCbkType,         // void    END GROUPS
  defrIOTimingsEndCbkType,      // void (section skipped)
  defrPartitionsEndCbkType,     // void (section skipped)
  defrRegionEndCbkType,         // void    END REGIONS
  defrSNetEndCbkType,           // void    END SPECIALNETS
  defrScanchainsEndCbkType,     // void (section skipped)
  defrPinEndCbkType,            // void    END PINS
  defrTimingDisablesEndCbkType, // void (section skipped)
  defrViaEndCbkType,            // void    END VIAS
  defrPinPropEndCbkType,        // void    END PINPROPERTIES
  defrBlockageEndCbkType,       // void    END BLOCKAGES
  defrSlotEndCbkType,           // void    END SLOTS
  defrFillEndCbkType,           // void    END FILLS
  defrDesignEndCbkType          // void    END DESIGN
} defrCallbackType_e;

// Callback shapes: int cb(defrCallbackType_e type, <value or object>, defiUserData ud).
typedef int (*defrVoidCbkFnType)(defrCallbackType_e, void*, defiUserData);
typedef int (*defrStringCbkFnType)(defrCallbackType_e, const char*, defiUserData);
typedef int (*defrIntegerCbkFnType)(defrCallbackType_e, int, defiUserData);
typedef int (*defrDoubleCbkFnType)(defrCallbackType_e, double, defiUserData);
typedef int (*defrPropCbkFnType)(defrCallbackType_e, defiProp*, defiUserData);
typedef int (*defrComponentCbkFnType)(defrCallbackType_e, defiComponent*, defiUserData);
typedef int (*defrNetCbkFnType)(defrCallbackType_e, defiNet*, defiUserData);
typedef int (*defrAssertionCbkFnType)(defrCallbackType_e, defiAssertion*, defiUserData);
typedef int (*defrSiteCbkFnType)(defrCallbackType_e, defiSite*, defiUserData);
typedef int (*defrBoxCbkFnType)(defrCallbackType_e, defiBox*, defiUserData);
typedef int (*defrPinCapCbkFnType)(defrCallbackType_e, defiPinCap*, defiUserData);
typedef int (*defrPinCbkFnType)(defrCallbackType_e, defiPin*, defiUserData);
typedef int (*defrPinPropCbkFnType)(defrCallbackType_e, defiPinProp*, defiUserData);
typedef int (*defrRowCbkFnType)(defrCallbackType_e, defiRow*, defiUserData);
typedef int (*defrTrackCbkFnType)(defrCallbackType_e, defiTrack*, defiUserData);
typedef int (*defrGcellGridCbkFnType)(defrCallbackType_e, defiGcellGrid*, defiUserData);
typedef int (*defrViaCbkFnType)(defrCallbackType_e, defiVia*, defiUserData);
typedef int (*defrRegionCbkFnType)(defrCallbackType_e, defiRegion*, defiUserData);
typedef int (*defrGroupCbkFnType)(defrCallbackType_e, defiGroup*, defiUserData);
typedef int (*defrScanchainCbkFnType)(defrCallbackType_e, defiScanchain*, defiUserData);
typedef int (*defrIOTimingCbkFnType)(defrCallbackType_e, defiIOTiming*, defiUserData);
typedef int (*defrFPCCbkFnType)(defrCallbackType_e, defiFPC*, defiUserData);
typedef int (*defrTimingDisableCbkFnType)(defrCallbackType_e, defiTimingDisable*, defiUserData);
typedef int (*defrPartitionCbkFnType)(defrCallbackType_e, defiPartition*, defiUserData);
typedef int (*defrBlockageCbkFnType)(defrCallbackType_e, defiBlockage*, defiUserData);
typedef int (*defrSlotCbkFnType)(defrCallbackType_e, defiSlot*, defiUserData);
typedef int (*defrFillCbkFnType)(defrCallbackType_e, defiFill*, defiUserData);

// Services the reader calls: the allocation functions serve the buffer that
// holds the file being read (sizes in bytes; a file over INT_MAX bytes is
// refused); the line-number function is called with the number of lines read
// each time it reaches a multiple of the delta.
typedef void* (*defrMallocFunction)(int size);
typedef void* (*defrReallocFunction)(void* ptr, int size);
typedef void (*defrFreeFunction)(void* ptr);
typedef void (*defrLineNumberFunction)(int lineNumber);

// Resets the reader: no callbacks, null user data, no aliases, no allocation
// or line-number functions, routing paths not kept, unused counts cleared,
// unused counting off, names case-insensitive. Returns 0.
int defrInit();

void defrSetUserData(defiUserData data);

// Keeps the routing paths of NETS inside the net's wires (defiNet::wire).
// Without it the wires come without paths and each path counts as unused.
void defrSetAddPathToNet();

void defrSetMallocFunction(defrMallocFunction f);
void defrSetReallocFunction(defrReallocFunction f);
void defrSetFreeFunction(defrFreeFunction f);
void defrSetLineNumberFunction(defrLineNumberFunction f);
void defrSetDeltaNumberLines(int delta);

// Names are always passed verbatim; the setting is kept (and may be changed
// from inside a callback) but changes no name.
void defrSetCaseSensitivity(int caseSense);

// Stores an alias; adding a key again replaces its value and mark.
// defiAlias_itr walks the aliases.
void defrAddAlias(const char* key, const char* value, int marked);

// From now on statements met without a registered callback (and statements the
// reader skips, special nets among them) are counted; defrPrintUnusedCallbacks
// lists the counts since defrInit.
void defrSetRegisterUnusedCallbacks();
// Writes "DEF items that were present but ignored because of no callback:"
// and one line "  <item> <count>" per item; nothing when there are none or
// counting is off. A null stream is ignored.
void defrPrintUnusedCallbacks(FILE* f);

// Reads a DEF file from `file` (`fileName` is used in messages). Returns 0, 1
// on an error of the file (syntax, truncation, binary data, unreadable
// stream), or the non-zero value a callback returned.
int defrRead(FILE* file, const char* fileName, defiUserData userData, int caseSensitive);

// After a read that failed: the line where it stopped (the line of its error,
// or where a callback stopped it); 0 when the file could not be loaded at all
// (unreadable stream, binary data) or after a complete read.
int defrReadStopLine();
// Why the last read could not open or write its warning log "defRWarning.log"
// (the system's reason, e.g. "No space left on device"), or null when the log
// was written or not needed.
const char* defrWarningLogFailure();

// Registration, one per callback type (Path has none). Every setter
// of an object, string or integer callback also accepts a void callback, which
// receives the object pointer, the string, or the integer cast to
// (void*)(intptr_t), as its second argument.
void defrSetDesignCbk(defrStringCbkFnType f);
void defrSetDesignCbk(defrVoidCbkFnType f);
void defrSetTechnologyCbk(defrStringCbkFnType f);
void defrSetTechnologyCbk(defrVoidCbkFnType f);
void defrSetPropDefStartCbk(defrVoidCbkFnType f);
void defrSetPropCbk(defrPropCbkFnType f);
void defrSetPropCbk(defrVoidCbkFnType f);
void defrSetPropDefEndCbk(defrVoidCbkFnType f);
void defrSetComponentCbk(defrComponentCbkFnType f);
void defrSetComponentCbk(defrVoidCbkFnType f);
void defrSetNetCbk(defrNetCbkFnType f);
void defrSetNetCbk(defrVoidCbkFnType f);
// Special nets: "- name ( comp pin )... [+ ROUTED|FIXED|COVER|SHIELD net
// special wiring] [+ options] ;" (SHIELD wires see defiWire, defiShield).
// Without this callback special nets are skipped and counted as unused.
void defrSetSNetCbk(defrNetCbkFnType f);
void defrSetSNetCbk(defrVoidCbkFnType f);
void defrSetHistoryCbk(defrStringCbkFnType f);
void defrSetHistoryCbk(defrVoidCbkFnType f);
void defrSetArrayNameCbk(defrStringCbkFnType f);
void defrSetArrayNameCbk(defrVoidCbkFnType f);
void defrSetFloorPlanNameCbk(defrStringCbkFnType f);
void defrSetFloorPlanNameCbk(defrVoidCbkFnType f);
void defrSetDividerCbk(defrStringCbkFnType f);
void defrSetDividerCbk(defrVoidCbkFnType f);
void defrSetBusBitCbk(defrStringCbkFnType f);
void defrSetBusBitCbk(defrVoidCbkFnType f);
void defrSetAssertionCbk(defrAssertionCbkFnType f);
void defrSetAssertionCbk(defrVoidCbkFnType f);
void defrSetConstraintCbk(defrAssertionCbkFnType f);
void defrSetConstraintCbk(defrVoidCbkFnType f);
void defrSetAssertionsStartCbk(defrIntegerCbkFnType f);
void defrSetAssertionsStartCbk(defrVoidCbkFnType f);
void defrSetConstraintsStartCbk(defrIntegerCbkFnType f);
void defrSetConstraintsStartCbk(defrVoidCbkFnType f);
void defrSetComponentStartCbk(defrIntegerCbkFnType f);
void defrSetComponentStartCbk(defrVoidCbkFnType f);
void defrSetPinPropStartCbk(defrIntegerCbkFnType f);
void defrSetPinPropStartCbk(defrVoidCbkFnType f);
void defrSetNetStartCbk(defrIntegerCbkFnType f);
void defrSetNetStartCbk(defrVoidCbkFnType f);
void defrSetStartPinsCbk(defrIntegerCbkFnType f);
void defrSetStartPinsCbk(defrVoidCbkFnType f);
void defrSetViaStartCbk(defrIntegerCbkFnType f);
void defrSetViaStartCbk(defrVoidCbkFnType f);
void defrSetRegionStartCbk(defrIntegerCbkFnType f);
void defrSetRegionStartCbk(defrVoidCbkFnType f);
void defrSetSNetStartCbk(defrIntegerCbkFnType f);
void defrSetSNetStartCbk(defrVoidCbkFnType f);
void defrSetGroupsStartCbk(defrIntegerCbkFnType f);
void defrSetGroupsStartCbk(defrVoidCbkFnType f);
void defrSetScanchainsStartCbk(defrIntegerCbkFnType f);
void defrSetScanchainsStartCbk(defrVoidCbkFnType f);
void defrSetIOTimingsStartCbk(defrIntegerCbkFnType f);
void defrSetIOTimingsStartCbk(defrVoidCbkFnType f);
void defrSetFPCStartCbk(defrIntegerCbkFnType f);
void defrSetFPCStartCbk(defrVoidCbkFnType f);
void defrSetTimingDisablesStartCbk(defrIntegerCbkFnType f);
void defrSetTimingDisablesStartCbk(defrVoidCbkFnType f);
void defrSetPartitionsStartCbk(defrIntegerCbkFnType f);
void defrSetPartitionsStartCbk(defrVoidCbkFnType f);
void defrSetBlockageStartCbk(defrIntegerCbkFnType f);
void defrSetBlockageStartCbk(defrVoidCbkFnType f);
void defrSetSlotStartCbk(defrIntegerCbkFnType f);
void defrSetSlotStartCbk(defrVoidCbkFnType f);
void defrSetFillStartCbk(defrIntegerCbkFnType f);
void defrSetFillStartCbk(defrVoidCbkFnType f);
void defrSetNetExtCbk(defrStringCbkFnType f);
void defrSetNetExtCbk(defrVoidCbkFnType f);
void defrSetComponentExtCbk(defrStringCbkFnType f);
void defrSetComponentExtCbk(defrVoidCbkFnType f);
void defrSetPinExtCbk(defrStringCbkFnType f);
void defrSetPinExtCbk(defrVoidCbkFnType f);
void defrSetViaExtCbk(defrStringCbkFnType f);
void defrSetViaExtCbk(defrVoidCbkFnType f);
void defrSetNetConnectionExtCbk(defrStringCbkFnType f);
void defrSetNetConnectionExtCbk(defrVoidCbkFnType f);
void defrSetGroupExtCbk(defrStringCbkFnType f);
void defrSetGroupExtCbk(defrVoidCbkFnType f);
void defrSetScanChainExtCbk(defrStringCbkFnType f);
void defrSetScanChainExtCbk(defrVoidCbkFnType f);
void defrSetIoTimingsExtCbk(defrStringCbkFnType f);
void defrSetIoTimingsExtCbk(defrVoidCbkFnType f);
void defrSetPartitionsExtCbk(defrStringCbkFnType f);
void defrSetPartitionsExtCbk(defrVoidCbkFnType f);
void defrSetUnitsCbk(defrDoubleCbkFnType f);
void defrSetVersionCbk(defrDoubleCbkFnType f);
void defrSetVersionStrCbk(defrStringCbkFnType f);
void defrSetVersionStrCbk(defrVoidCbkFnType f);
void defrSetCaseSensitiveCbk(defrIntegerCbkFnType f);
void defrSetCaseSensitiveCbk(defrVoidCbkFnType f);
void defrSetSiteCbk(defrSiteCbkFnType f);
void defrSetSiteCbk(defrVoidCbkFnType f);
void defrSetCanplaceCbk(defrSiteCbkFnType f);
void defrSetCanplaceCbk(defrVoidCbkFnType f);
void defrSetCannotOccupyCbk(defrSiteCbkFnType f);
void defrSetCannotOccupyCbk(defrVoidCbkFnType f);
void defrSetDieAreaCbk(defrBoxCbkFnType f);
void defrSetDieAreaCbk(defrVoidCbkFnType f);
void defrSetPinCapCbk(defrPinCapCbkFnType f);
void defrSetPinCapCbk(defrVoidCbkFnType f);
void defrSetPinCbk(defrPinCbkFnType f);
void defrSetPinCbk(defrVoidCbkFnType f);
void defrSetPinPropCbk(defrPinPropCbkFnType f);
void defrSetPinPropCbk(defrVoidCbkFnType f);
void defrSetDefaultCapCbk(defrIntegerCbkFnType f);
void defrSetDefaultCapCbk(defrVoidCbkFnType f);
void defrSetRowCbk(defrRowCbkFnType f);
void defrSetRowCbk(defrVoidCbkFnType f);
void defrSetTrackCbk(defrTrackCbkFnType f);
void defrSetTrackCbk(defrVoidCbkFnType f);
void defrSetGcellGridCbk(defrGcellGridCbkFnType f);
void defrSetGcellGridCbk(defrVoidCbkFnType f);
void defrSetViaCbk(defrViaCbkFnType f);
void defrSetViaCbk(defrVoidCbkFnType f);
void defrSetRegionCbk(defrRegionCbkFnType f);
void defrSetRegionCbk(defrVoidCbkFnType f);
void defrSetGroupNameCbk(defrStringCbkFnType f);
void defrSetGroupNameCbk(defrVoidCbkFnType f);
void defrSetGroupMemberCbk(defrStringCbkFnType f);
void defrSetGroupMemberCbk(defrVoidCbkFnType f);
void defrSetGroupCbk(defrGroupCbkFnType f);
void defrSetGroupCbk(defrVoidCbkFnType f);
void defrSetScanchainCbk(defrScanchainCbkFnType f);
void defrSetScanchainCbk(defrVoidCbkFnType f);
void defrSetIOTimingCbk(defrIOTimingCbkFnType f);
void defrSetIOTimingCbk(defrVoidCbkFnType f);
void defrSetFPCCbk(defrFPCCbkFnType f);
void defrSetFPCCbk(defrVoidCbkFnType f);
void defrSetTimingDisableCbk(defrTimingDisableCbkFnType f);
void defrSetTimingDisableCbk(defrVoidCbkFnType f);
void defrSetPartitionCbk(defrPartitionCbkFnType f);
void defrSetPartitionCbk(defrVoidCbkFnType f);
void defrSetBlockageCbk(defrBlockageCbkFnType f);
void defrSetBlockageCbk(defrVoidCbkFnType f);
void defrSetSlotCbk(defrSlotCbkFnType f);
void defrSetSlotCbk(defrVoidCbkFnType f);
void defrSetFillCbk(defrFillCbkFnType f);
void defrSetFillCbk(defrVoidCbkFnType f);
void defrSetAssertionsEndCbk(defrVoidCbkFnType f);
void defrSetComponentEndCbk(defrVoidCbkFnType f);
void defrSetConstraintsEndCbk(defrVoidCbkFnType f);
void defrSetNetEndCbk(defrVoidCbkFnType f);
void defrSetFPCEndCbk(defrVoidCbkFnType f);
void defrSetGroupsEndCbk(defrVoidCbkFnType f);
void defrSetIOTimingsEndCbk(defrVoidCbkFnType f);
void defrSetPartitionsEndCbk(defrVoidCbkFnType f);
void defrSetRegionEndCbk(defrVoidCbkFnType f);
void defrSetSNetEndCbk(defrVoidCbkFnType f);
void defrSetScanchainsEndCbk(defrVoidCbkFnType f);
void defrSetPinEndCbk(defrVoidCbkFnType f);
void defrSetTimingDisablesEndCbk(defrVoidCbkFnType f);
void defrSetViaEndCbk(defrVoidCbkFnType f);
void defrSetPinPropEndCbk(defrVoidCbkFnType f);
void defrSetBlockageEndCbk(defrVoidCbkFnType f);
void defrSetSlotEndCbk(defrVoidCbkFnType f);
void defrSetFillEndCbk(defrVoidCbkFnType f);
void defrSetDesignEndCbk(defrVoidCbkFnType f);

#endif
