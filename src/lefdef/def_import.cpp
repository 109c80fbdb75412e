/*
 * Reads a DEF file through the DEF parser library and builds the component, chip pin and net lists
 * of the design, while echoing the constructs it meets as DEF-like text. InputDef registers the
 * callbacks, runs defrRead, then corrects the counts and checks the fixed placements; in between,
 * control belongs to the parser, which calls back once per construct. The callbacks share
 * file-level state: the design, two name tables, the declared and built counts, and a countdown
 * that decides when a section's END line is written. Order matters: the library cell table must be
 * filled before InputDef, UNITS must come before coordinates are scaled, and COMPONENTS and PINS
 * must come before the NETS that look them up by name.
 */
#include "lefdef/def_import.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>

#include "lefdef/lef_import.h"

// The design being filled. It belongs to the caller of InputDef; this code only points at it, and
// the pointer stays set after the read until ResetDefImport drops it.
BLOCK* p_design = nullptr;
// Component name to BLOCK, filled by compf and searched by the net callbacks. InputDef destroys it
// at the end of the read, so lookups by component name work only while the parser runs.
STR_TABLE p_celltable = nullptr;
// Chip pin name to PIN, filled by the PINS section. Unlike the component table it outlives the
// read and is freed by the next InputDef or by ResetDefImport.
STR_TABLE p_pintable = nullptr;
// Objects still to come in the current section. A section header sets it and CountDown lowers it,
// so it holds one section at a time and relies on sections not being nested.
int numObjs = 0;

namespace {

// Ids over the whole process, 1, 2, ... in file order.
int comp_id = 0, net_id = 0, pin_id = 0;

// What one read declared and built, for the count check after it.
struct SectionCounts {
  // Declared counts come from the section headers, built counts from the objects the callbacks
  // made. The two are kept apart from the design's own fields so that the header's number can
  // still be reported after the read.
  int comps_declared = 0, comps_built = 0;
  int pins_declared = 0, pins_built = 0;
  long long nets_declared = 0;  // sums over the NETS and SPECIALNETS sections
  int nets_built = 0;
  long long snets_declared = 0;
};
SectionCounts counts;

// The design being read, and its DIEAREA in microns as given (before its origin is dropped).
std::string def_name;
// Kept in the file's own coordinates because component positions are stored that way too, while
// the design's x and y are set to 0. With seen false there is no die to test against.
struct DieBox {
  bool seen = false;
  double xl = 0, yl = 0, xh = 0, yh = 0;
};
DieBox die;

// Components whose macro is not in the library, with that macro's name.
std::map<const BLOCK*, std::string> missing_macro;

// A FIXED component must lie on its die: one outside it (a wrong or wrapped position) would
// move the core box and the whole floorplan off the chip. Ends the run naming the component.
void CheckFixedOnDie(const BLOCK* design) {
  // Without a DIEAREA the box is all zeros and would reject nearly every position, so nothing is
  // checked.
  if (!die.seen || design == nullptr) return;
  for (const BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) {
    if (b->fixed == 0) continue;
    // Only the placement point is tested, not the component's extent, and the borders count as
    // inside. With a die from (-10, -10) to (10, 10), a component at (-5, 10) passes and one at
    // (-5, 10.5) ends the run.
    if (b->x_min >= die.xl && b->x_min <= die.xh && b->y_min >= die.yl && b->y_min <= die.yh) continue;
    printf("%s: component %s is FIXED at (%g, %g) microns, outside the die (%g, %g) (%g, %g)\n", def_name.c_str(),
           b->name != nullptr ? b->name : "?", b->x_min, b->y_min, die.xl, die.yl, die.xh, die.yh);
    fflush(stdout);
    exit(1);
  }
}

// The checks every callback makes first; the callback goes on either way.
void Guard(defrCallbackType_e c, defiUserData ud) {
  checkType(c);
  // InputDef hands p_design to defrRead as user data and dname sets it again, so the pointer
  // coming back should be the design itself; any other value is reported through dataError.
  if (ud != p_design) dataError();
}

const char* const kPinListFailure = "Failed to allocate memory for PINLIST!";

// Echo pieces defined with the echo callbacks below.
const char* SectionName(defrCallbackType_e c);
void CountDown(const char* end_line);
void EchoPin(const defiPin* pin);
void EchoObject(defrCallbackType_e c, void* cl);
void EchoComponentRest(const defiComponent* co);
void EchoConnection(const defiNet* net, int i, int* line);
void EchoNetRest(defiNet* net);

// Database units per micron, used as a divisor. It falls back to 1.0 when there is no design or
// the scale is still 0, which avoids a division by zero and leaves coordinates in file units.
double Scale() { return p_design != nullptr && p_design->scale != 0 ? p_design->scale : 1.0; }

// Makes a node for the net but does not link it: the caller sets p_nxt and puts the node at the
// head of a pin's or component's list.
NETLIST* NewNetListNode(NET* net, const char* failure) {
  NETLIST* node = CallocOrExit<NETLIST>(1, failure);
  node->p_net = net;
  return node;
}

// The design's net count, nets and special nets together, as an int: a sum beyond the int range
// (huge declared counts) ends the run naming the file, never wraps.
int NetCount(long long n) {
  // The sum arrives as long long so that it is still exact here: 2147483647 is returned,
  // 2147483648 ends the run. Callers must widen before adding, or the sum could overflow before
  // this test.
  if (n <= INT_MAX) return static_cast<int>(n);
  printf("%s: the NETS and SPECIALNETS sections count %lld nets, more than %d\n", def_name.c_str(), n, INT_MAX);
  fflush(stdout);
  exit(1);
}

// Keeps the built count where a section header declared another one.
void UseBuiltCount(const char* file, const char* section, const char* what, long long declared, int built,
                   int* field, long long extra) {
  // When the numbers agree the field already holds the right value from the section header.
  // Otherwise it is rewritten: NETS declaring 100 but listing 98, with 2 special nets declared,
  // gives 98 + 2 = 100, where the headers had given 102.
  if (declared == built) return;
  printf("Warning: %s: %s declares %lld %s but lists %d; the %d listed are used.\n", file, section, declared, what,
         built, built);
  *field = NetCount(built + extra);
}

}  // namespace

// Only writes a message into the echo when the type lies outside the enum's range; the caller is
// not told and carries on.
void checkType(defrCallbackType_e c) {
  if (c < 0 || c > defrDesignEndCbkType) EchoPrintf("ERROR: callback type is out of bounds!\n");
}

// Reads one DEF file into the caller's design and returns 0. Failures that end the run do so
// through exit, and the parser's status goes to NoteReadEnd rather than into the return value. The
// design's net_no must be 0 on entry, because the net sections add to it and nothing here clears
// it. Object ids are not restarted: after a file with 10 components, the first component of the
// next file gets id 11.
int InputDef(char* inf, BLOCK* p_blk_head) {
  def_name = inf != nullptr ? inf : "";
  // State of an earlier read must go first: an old die would be used to judge the new components,
  // and old missing-macro entries are keyed by blocks of another design.
  die = DieBox();
  missing_macro.clear();
  strcpy(defaultOut, "list");
  p_design = p_blk_head;
  // Tables can be left from an earlier call, the pin table in particular since it is kept after a
  // read. They are freed before the pointers are overwritten, otherwise they would leak.
  if (p_celltable != nullptr) STR_destroy_stringtab(p_celltable);
  if (p_pintable != nullptr) STR_destroy_stringtab(p_pintable);
  p_celltable = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&CELLS", TABLE_USE_CASE);
  p_pintable = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&CHIP PINS", TABLE_USE_CASE);
  counts = SectionCounts();

  // Opened before the parser starts, since the callbacks write to it from the first construct on.
  fout = OpenEchoFile(def_name.c_str());

  defrInit();
  defrSetUserData(reinterpret_cast<defiUserData>(static_cast<intptr_t>(3)));
  defrSetDesignCbk(dname);
  defrSetTechnologyCbk(tname);
  defrSetDesignEndCbk(done);
  defrSetPropDefStartCbk(propstart);
  defrSetPropCbk(prop);
  defrSetPropDefEndCbk(propend);
  defrSetNetCbk(netf);
  defrSetComponentCbk(compf);
  // Asks the parser to keep the routing paths inside the net object, so that the net callback
  // finds them through numWires and wire instead of receiving each path separately.
  defrSetAddPathToNet();
  defrSetHistoryCbk(hist);
  defrSetArrayNameCbk(an);
  defrSetFloorPlanNameCbk(fn);
  defrSetDividerCbk(dn);
  defrSetBusBitCbk(bbn);
  // Assertions and constraints share their callbacks, which tell the two apart by the callback
  // type.
  defrSetAssertionCbk(constraint);
  defrSetConstraintCbk(constraint);
  defrSetAssertionsStartCbk(constraintst);
  defrSetConstraintsStartCbk(constraintst);
  // One handler takes the section headers that carry a count; it picks the section by callback
  // type and starts the countdown.
  defrSetComponentStartCbk(cs);
  defrSetPinPropStartCbk(cs);
  defrSetNetStartCbk(cs);
  defrSetStartPinsCbk(cs);
  defrSetViaStartCbk(cs);
  defrSetRegionStartCbk(cs);
  defrSetSNetStartCbk(cs);
  defrSetGroupsStartCbk(cs);
  defrSetScanchainsStartCbk(cs);
  defrSetIOTimingsStartCbk(cs);
  defrSetFPCStartCbk(cs);
  defrSetTimingDisablesStartCbk(cs);
  defrSetPartitionsStartCbk(cs);
  defrSetBlockageStartCbk(cs);
  defrSetSlotStartCbk(cs);
  defrSetFillStartCbk(cs);
  defrSetNetExtCbk(ext);
  defrSetComponentExtCbk(ext);
  defrSetPinExtCbk(ext);
  defrSetViaExtCbk(ext);
  defrSetNetConnectionExtCbk(ext);
  defrSetGroupExtCbk(ext);
  defrSetScanChainExtCbk(ext);
  defrSetIoTimingsExtCbk(ext);
  defrSetPartitionsExtCbk(ext);
  defrSetUnitsCbk(units);
  defrSetVersionCbk(vers);
  defrSetVersionStrCbk(versStr);
  defrSetCaseSensitiveCbk(casesens);
  // One handler takes the constructs that arrive as an untyped pointer. A type registered here
  // also needs a case in cls, otherwise cls reports it as bogus and returns 1.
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
  // The section ends are accepted but write nothing; their END lines come from CountDown.
  defrSetAssertionsEndCbk(endfunc);
  defrSetComponentEndCbk(endfunc);
  defrSetConstraintsEndCbk(endfunc);
  defrSetNetEndCbk(endfunc);
  defrSetFPCEndCbk(endfunc);
  defrSetFPCEndCbk(endfunc);
  defrSetGroupsEndCbk(endfunc);
  defrSetIOTimingsEndCbk(endfunc);
  defrSetPartitionsEndCbk(endfunc);
  defrSetRegionEndCbk(endfunc);
  defrSetSNetEndCbk(endfunc);
  defrSetScanchainsEndCbk(endfunc);
  defrSetPinEndCbk(endfunc);
  defrSetTimingDisablesEndCbk(endfunc);
  defrSetViaEndCbk(endfunc);
  defrSetPinPropEndCbk(endfunc);
  defrSetBlockageEndCbk(endfunc);
  defrSetSlotEndCbk(endfunc);
  defrSetFillEndCbk(endfunc);
  defrSetNetEndCbk(endfunc);

  // The parser's allocation, growth and release are replaced together, so that a block obtained
  // from one of these functions is released by its counterpart.
  defrSetMallocFunction(mallocCB);
  defrSetReallocFunction(reallocCB);
  defrSetFreeFunction(freeCB);
  defrSetLineNumberFunction(lineNumberCB);
  // The parser calls lineNumberCB once per 50 lines read, which puts a progress line into the
  // echo.
  defrSetDeltaNumberLines(50);
  // Makes the parser count the constructs that have no callback; defrPrintUnusedCallbacks writes
  // that tally into the echo after the read.
  defrSetRegisterUnusedCallbacks();

  // A directory is refused by name (status 1), like a file that cannot be opened.
  FILE* f = inf != nullptr ? OpenInputFile(inf, 1) : nullptr;
  if (f == nullptr) {
    fprintf(stderr, "Couldn't open input file '%s'\n", inf != nullptr ? inf : "");
    exit(1);
  }
  // Control stays in the parser until the file ends or reading stops. Passing the design as user
  // data is what lets Guard compare it in the callbacks.
  int status = defrRead(f, inf, p_design, 0);
  NoteReadEnd("DEF", inf, status, defrReadStopLine(), "defRWarning.log", defrWarningLogFailure());
  fclose(f);
  // The echo may not have been opened. When it was, the tally of unused callbacks has to be
  // written before the file is closed, and fout is cleared so that later code does not use a
  // closed file.
  if (fout != nullptr) {
    defrPrintUnusedCallbacks(fout);
    CloseOutputFile(fout, defaultOut);  // a failed write of the echo ends the run with status 1
    fout = nullptr;
  }
  // The library cell table is consumed here: compf needs it up to the end of the read, and another
  // InputDef needs it filled again beforehand. The blocks stay reachable through the design's list
  // once the component table is gone.
  STR_destroy_stringtab(p_libcelltable);
  p_libcelltable = nullptr;
  STR_destroy_stringtab(p_celltable);
  p_celltable = nullptr;

  // The ids run over the objects built, so the counts must be theirs.
  if (p_design != nullptr) {
    UseBuiltCount(inf, "COMPONENTS", "components", counts.comps_declared, counts.comps_built, &p_design->blk_no, 0);
    UseBuiltCount(inf, "PINS", "pins", counts.pins_declared, counts.pins_built, &p_design->pin_no, 0);
    // The built count covers the NETS section only, so the special nets enter the total with their
    // declared number.
    UseBuiltCount(inf, "NETS", "nets", counts.nets_declared, counts.nets_built, &p_design->net_no,
                  counts.snets_declared);
  }
  // Done last because it needs the die and the whole component list. The echo is already closed,
  // so it is complete even when this check ends the run.
  CheckFixedOnDie(p_design);
  return 0;
}

// Gives the macro name a component asked for when the library did not have it, or null when the
// macro was found. The text belongs to the map, so the pointer is good only until the next
// InputDef or ResetDefImport.
const char* MissingMacroOf(const BLOCK* comp) {
  auto it = missing_macro.find(comp);
  return it != missing_macro.end() ? it->second.c_str() : nullptr;
}

int dname(defrCallbackType_e c, const char* string, defiUserData ud) {
  Guard(c, ud);
  // Sets the user data again, to the same pointer InputDef gave to defrRead, so the callbacks
  // after this one still pass the comparison in Guard.
  defrSetUserData(p_design);
  EchoPrintf("DESIGN %s ;\n", string);
  return 0;
}

// Stores the units per micron that Scale divides by. Die and component coordinates are converted
// as they arrive, so this has to run before them; positions converted earlier are not revised.
int units(defrCallbackType_e c, double d, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("UNITS DISTANCE MICRONS %g ;\n", d);
  if (p_design != nullptr) p_design->scale = d;
  return 0;
}

// Handles the header of a counted section: stores the declared number in the design where it has a
// field for it, echoes the header and starts the countdown for its END line.
int cs(defrCallbackType_e c, int num, defiUserData ud) {
  Guard(c, ud);
  switch (c) {
    case defrComponentStartCbkType:
      if (p_design != nullptr) p_design->blk_no = num;
      counts.comps_declared = num;
      break;
    case defrNetStartCbkType:
      // Adds instead of assigning, because NETS and SPECIALNETS both feed the same field: 100 nets
      // and 2 special nets give 102. The cast widens before the addition, so NetCount sees the
      // true sum.
      if (p_design != nullptr) p_design->net_no = NetCount(static_cast<long long>(p_design->net_no) + num);
      counts.nets_declared += num;
      break;
    case defrStartPinsCbkType:
      if (p_design != nullptr) p_design->pin_no = num;
      counts.pins_declared = num;
      break;
    case defrSNetStartCbkType:
      if (p_design != nullptr) p_design->net_no = NetCount(static_cast<long long>(p_design->net_no) + num);
      counts.snets_declared += num;
      break;
    // These sections are only echoed, so their counts go into the countdown and nowhere else.
    case defrViaStartCbkType:
    case defrRegionStartCbkType:
    case defrGroupsStartCbkType:
    case defrScanchainsStartCbkType:
    case defrIOTimingsStartCbkType:
    case defrFPCStartCbkType:
    case defrTimingDisablesStartCbkType:
    case defrPartitionsStartCbkType:
    case defrPinPropStartCbkType:
    case defrBlockageStartCbkType:
    case defrSlotStartCbkType:
    case defrFillStartCbkType:
      break;
    // Leaves before the echo and the countdown are touched. A nonzero return tells the parser that
    // the callback failed.
    default:
      return 1;
  }
  EchoPrintf("\n%s %d ;\n", SectionName(c), num);
  numObjs = num;
  return 0;
}

// Takes the constructs that come as void*. The real type of cl depends on c, so each case must
// cast to the class the parser uses for that callback type. The die area and the pins change the
// design; the others are only echoed.
int cls(defrCallbackType_e c, void* cl, defiUserData ud) {
  Guard(c, ud);
  switch (c) {
    case defrDieAreaCbkType: {
      const defiBox* box = static_cast<defiBox*>(cl);
      EchoPrintf("DIEAREA %d %d %d %d ;\n", box->xl(), box->yl(), box->xh(), box->yh());
      // Without a design there is nothing to size, and the die stays unseen, which also turns off
      // the check of fixed components.
      if (p_design == nullptr) break;
      double scale = Scale();
      die.seen = true;
      die.xl = box->xl() / scale;
      die.yl = box->yl() / scale;
      die.xh = box->xh() / scale;
      die.yh = box->yh() / scale;
      // The size is taken relative to the lower left corner, so the origin must be subtracted
      // before it is set to 0 below. At 1000 units per micron, DIEAREA (-1000, -1000) (19000,
      // 9000) gives x = -1, w = 19 - (-1) = 20 and h = 9 - (-1) = 10.
      p_design->x = box->xl() / scale;
      p_design->y = box->yl() / scale;
      p_design->w = box->xh() / scale - p_design->x;
      p_design->h = box->yh() / scale - p_design->y;
      p_design->x = p_design->y = 0;
      // When the design has a class of its own, that class takes the die's size too, so the two
      // stay equal.
      if (p_design->p_blkc != nullptr) {
        p_design->p_blkc->w = p_design->w;
        p_design->p_blkc->h = p_design->h;
      }
      break;
    }
    case defrPinCbkType: {
      const defiPin* pin = static_cast<defiPin*>(cl);
      // The echo comes first and is independent of the building below: it writes the pin as the
      // file gives it, in database units.
      EchoPin(pin);
      CountDown("END PINS\n");
      PIN* pad = NewPin();
      pad->name = CopyName(pin->pinName(), "Failed to allocate memory for PIN!");
      pad->id = ++pin_id;
      counts.pins_built++;
      // The table is what lets a later net find this pin by name, so pins have to be read before
      // the nets that use them.
      STR_add_to_stringtab(p_pintable, pad->name, pad);
      if (p_design != nullptr) {
        // New pins go to the front of the list, so it runs in reverse file order: after three pins
        // the ids read 3, 2, 1.
        pad->p_nxt = p_design->p_pin;
        p_design->p_pin = pad;
      }
      break;
    }
    case defrSiteCbkType:
    case defrCanplaceCbkType:
    case defrCannotOccupyCbkType:
    case defrPinCapCbkType:
    case defrPinPropCbkType:
    case defrDefaultCapCbkType:
    case defrRowCbkType:
    case defrTrackCbkType:
    case defrGcellGridCbkType:
    case defrViaCbkType:
    case defrRegionCbkType:
    case defrGroupNameCbkType:
    case defrGroupMemberCbkType:
    case defrGroupCbkType:
    case defrScanchainCbkType:
    case defrIOTimingCbkType:
    case defrFPCCbkType:
    case defrTimingDisableCbkType:
    case defrPartitionCbkType:
    case defrBlockageCbkType:
    case defrSlotCbkType:
    case defrFillCbkType:
      EchoObject(c, cl);
      break;
    default:
      EchoPrintf("BOGUS callback to cls.\n");
      return 1;
  }
  return 0;
}

// Builds one component, ties it to its library macro by name and enters it in the component table
// for the nets. The echo line is opened here and finished by EchoComponentRest, so nothing else
// may be echoed in between.
int compf(defrCallbackType_e c, defiComponent* co, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("- %s %s ", co->id(), co->name());
  BLOCK* b = NewBlk();
  b->name = CopyName(co->id(), "Failed to allocate memory for BLOCK");
  b->id = ++comp_id;
  counts.comps_built++;
  BLOCKCLASS* k = nullptr;
  // The null test guards the next two lines, which read the class's size. A macro of 2 by 5 gives
  // an area of 10.
  if (STR_present_in_stringtab(p_libcelltable, co->name(), &k) && k != nullptr) {
    b->p_blkc = k;
    b->area = k->w * k->h;
  } else {
    // A missing macro does not stop the read. The component is still built, counted and entered in
    // the table, so its nets connect as usual; it just gets no class and no area here, and
    // MissingMacroOf can name the macro later.
    printf("Warning: No lib cell:%s or hash error! (component %s of %s; no such macro in %s)\n", co->name(), co->id(),
           def_name.c_str(), LefInputName());
    missing_macro[b] = co->name();
  }
  STR_add_to_stringtab(p_celltable, b->name, b);
  if (p_design != nullptr) {
    // Pushed at the front, so the list runs in reverse file order, as the chip pins do.
    b->p_nxt = p_design->p_blk;
    p_design->p_blk = b;
  }
  // Only a FIXED position is stored. PLACED and COVER positions are echoed but leave the block's
  // coordinates as NewBlk made them.
  if (co->isFixed()) {
    double scale = Scale();
    b->fixed = 3;
    // Both ends of the range get the placement point, so it is a point and not yet the component's
    // extent. At 2000 units per micron, a placement at (4000, 6000) is stored as x = 2 and y = 3,
    // still in the file's coordinates.
    b->x_min = b->x_max = co->placementX() / scale;
    b->y_min = b->y_max = co->placementY() / scale;
    int o = co->placementOrient();
    // The parser codes its eight orientations as 0 to 7; any other value is stored as 0, so dir
    // stays within that range.
    b->dir = o >= 0 && o <= 7 ? o : 0;
  }
  EchoComponentRest(co);
  CountDown("END COMPONENTS\n");
  return 0;
}

// Builds one net and connects it in both directions: the net gets a pin list, and the pins and
// components get pointers back to the net. Names are resolved through the two tables, so
// components and chip pins must have been read already. An unresolved connection is reported and
// skipped, and the net is kept.
int netf(defrCallbackType_e c, defiNet* net, defiUserData ud) {
  Guard(c, ud);
  if (c != defrNetCbkType) EchoPrintf("BOGUS NET TYPE  ");
  // A MUSTJOIN entry is written with that keyword in place of a name; the net built below takes
  // its name from the parser in either case.
  if (net->pinIsMustJoin(0))
    EchoPrintf("- MUSTJOIN ");
  else
    EchoPrintf("- %s ", net->name());
  NET* n = NewNet();
  n->name = CopyName(net->name(), "Failed to allocate memory for NET!");
  n->id = ++net_id;
  counts.nets_built++;
  // Set from the file's connection count before names are resolved, so a connection skipped below
  // still counts: with 4 listed and 1 unknown, d stays 4 while three pins are linked.
  n->d = net->numConnections();
  n->w = 1.0;
  if (p_design != nullptr) {
    n->p_nxt = p_design->p_inet;
    p_design->p_inet = n;
  }
  // A net without connections is taken to belong to the chip pin of the same name. d becomes 1
  // whether or not that pin exists; if it does not, the net stays without a pin and a warning is
  // printed.
  if (net->numConnections() == 0) {
    PIN* pad = nullptr;
    if (STR_present_in_stringtab(p_pintable, net->name(), &pad) && pad != nullptr) {
      pad->p_net = n;
      PushPinList(n, pad, kPinListFailure);
    } else {
      printf("Warning: No pin %s or hash error!\n", net->name());
    }
    n->d = 1;
  }
  int line = 0;
  for (int i = 0; i < net->numConnections(); i++) {
    EchoConnection(net, i, &line);
    const char* inst = net->instance(i);
    // In DEF, the word PIN in the instance place marks a connection to a chip pin, so the second
    // name is looked up among the chip pins instead of the components.
    if (strcmp(inst, "PIN") == 0) {
      PIN* pad = nullptr;
      if (!STR_present_in_stringtab(p_pintable, net->pin(i), &pad) || pad == nullptr) {
        printf("Warning: No cell:%s or hash error!\n", net->pin(i));
        continue;
      }
      // A chip pin is one shared object. If several nets name it, p_net points at the last one,
      // while p_net_list keeps a node for each such connection.
      pad->p_net = n;
      NETLIST* node = NewNetListNode(n, "Failed to malloc memory!");
      node->p_nxt = pad->p_net_list;
      pad->p_net_list = node;
      pad->d++;
      PushPinList(n, pad, kPinListFailure);
    } else {
      BLOCK* comp = nullptr;
      if (!STR_present_in_stringtab(p_celltable, inst, &comp) || comp == nullptr) {
        printf("Warning: No cell:%s or hash error!\n", inst);
        continue;
      }
      // A component's pin gets a new PIN object per connection, linked to its component through
      // p_blk. It is not entered in the pin table, which holds chip pins only.
      PIN* pin = NewPin();
      pin->name = CopyName(net->pin(i), "Failed to allocate memory for PIN!");
      pin->p_net = n;
      pin->p_blk = comp;
      NETLIST* node = NewNetListNode(n, "Failed to allocate memory!");
      // One node per connection, not per net: a net joined to pins A and B of the same component
      // puts two nodes in its list and raises d by 2.
      node->p_nxt = comp->p_enet_list;
      comp->p_enet_list = node;
      comp->d++;
      PushPinList(n, pin, kPinListFailure);
    }
  }
  EchoNetRest(net);
  CountDown("END NETS\n");
  return 0;
}

// ---------------------------------------------------------------- echo callbacks

namespace {

// Set by propstart and cleared by propend, so that the END line is written only when a start line
// was.
int isProp = 0;      // inside PROPERTYDEFINITIONS
int isSumSet = 0;    // the operand writer is inside a SUM
// While 1, operand still owes the leading dash of the entry. constraint sets it before each entry,
// and a SUM clears it because its own opening text contains the dash.
int begOperand = 0;  // the operand list has not started
int snet_id = 0;     // ids of special nets built by snetf

// "<lead>PROPERTY name value TYPE " per property; nothing else.
void Props(const lefdef_detail::PropHolder& h, const char* lead) {
  // Adds no line end or semicolon, since callers place these differently.
  for (int i = 0; i < h.numProps(); i++)
    EchoPrintf("%sPROPERTY %s %s %s", lead, h.propName(i), h.propValue(i), PropTypeWord(h.propType(i)));
}

// Maps a section's start callback to its DEF keyword for the echo. A type that cs accepts needs a
// name here as well, or its header line would come out without a keyword.
const char* SectionName(defrCallbackType_e c) {
  switch (c) {
    case defrComponentStartCbkType:
      return "COMPONENTS";
    case defrNetStartCbkType:
      return "NETS";
    case defrStartPinsCbkType:
      return "PINS";
    case defrViaStartCbkType:
      return "VIAS";
    case defrRegionStartCbkType:
      return "REGIONS";
    case defrSNetStartCbkType:
      return "SPECIALNETS";
    case defrGroupsStartCbkType:
      return "GROUPS";
    case defrScanchainsStartCbkType:
      return "SCANCHAINS";
    case defrIOTimingsStartCbkType:
      return "IOTIMINGS";
    case defrFPCStartCbkType:
      return "FLOORPLANCONSTRAINTS";
    case defrTimingDisablesStartCbkType:
      return "TIMING DISABLES";
    case defrPartitionsStartCbkType:
      return "PARTITIONS";
    case defrPinPropStartCbkType:
      return "PINPROPERTIES";
    case defrBlockageStartCbkType:
      return "BLOCKAGES";
    case defrSlotStartCbkType:
      return "SLOTS";
    case defrFillStartCbkType:
      return "FILLS";
    default:
      return "";
  }
}

// One object of the section written: the END line when it was the last one announced.
void CountDown(const char* end_line) {
  // The decrement is evaluated first, so a call with a null end line still counts the object. A
  // section declaring 3 gets its END after the third object; one listing fewer never reaches 0 and
  // gets none, and with more the END appears after the third and the count goes negative.
  if (--numObjs == 0 && end_line != nullptr) EchoPrintf("%s", end_line);
}

// A line end before every fifth item of a list (the 5th, 10th, ...).
void Wrap(int* line) {
  // The first line holds four items and later ones five: items 1 to 4 raise the counter to 4, item
  // 5 makes it 5, which breaks the line and resets it to 0, and items 6 to 9 count up to 4 again
  // before item 10 breaks.
  if (++*line > 4) {
    EchoPrintf("\n");
    *line = 0;
  }
}

// Writes one line per value of an antenna property. The value and layer getters are passed as
// member function pointers and read with the same index, so both must belong to the list whose
// length is n.
void EchoAntenna(const char* keyword, int n, int (defiPin::*val)(int) const,
                 const char* (defiPin::*lay)(int) const, const defiPin* pin) {
  for (int i = 0; i < n; i++) {
    EchoPrintf("%s %d", keyword, (pin->*val)(i));
    const char* layer = (pin->*lay)(i);
    // The layer is optional in DEF; null or an empty name leaves the LAYER part out.
    if (layer != nullptr && layer[0] != '\0') EchoPrintf(" LAYER %s", layer);
    EchoPrintf("\n");
  }
}

// The same layout as EchoAntenna for values held by an antenna model. It is a separate function
// because a member function pointer is tied to its class.
void EchoModelAntenna(const char* keyword, int n, int (defiPinAntennaModel::*val)(int) const,
                      const char* (defiPinAntennaModel::*lay)(int) const, const defiPinAntennaModel* m) {
  for (int i = 0; i < n; i++) {
    EchoPrintf("%s %d", keyword, (m->*val)(i));
    const char* layer = (m->*lay)(i);
    if (layer != nullptr && layer[0] != '\0') EchoPrintf(" LAYER %s", layer);
    EchoPrintf("\n");
  }
}

// Writes a chip pin as one entry ending in a semicolon, with the optional parts only where the
// parser reports them. Coordinates are not scaled.
void EchoPin(const defiPin* pin) {
  EchoPrintf("- %s + NET %s ", pin->pinName(), pin->netName());
  if (pin->hasDirection()) EchoPrintf("+ DIRECTION %s ", pin->direction());
  if (pin->hasUse()) EchoPrintf("+ USE %s ", pin->use());
  if (pin->hasLayer()) {
    int xl, yl, xh, yh;
    pin->bounds(&xl, &yl, &xh, &yh);
    EchoPrintf("+ LAYER %s ", pin->layer());
    EchoPrintf("%d %d %d %d ", xl, yl, xh, yh);
  }
  if (pin->hasPlacement()) {
    if (pin->isPlaced()) EchoPrintf("+ PLACED ");
    if (pin->isCover()) EchoPrintf("+ COVER ");
    if (pin->isFixed()) EchoPrintf("+ FIXED ");
    // An unplaced pin has no position to give, so the point and orientation are written only for
    // the other states.
    if (pin->isUnplaced())
      EchoPrintf("+ UNPLACED ");
    else
      EchoPrintf("( %d %d ) %s ", pin->placementX(), pin->placementY(), orientStr(pin->orient()));
  }
  if (pin->hasSpecial()) EchoPrintf("+ SPECIAL ");
  EchoAntenna("ANTENNAPINPARTIALMETALAREA", pin->numAPinPartialMetalArea(), &defiPin::APinPartialMetalArea,
              &defiPin::APinPartialMetalAreaLayer, pin);
  EchoAntenna("ANTENNAPINPARTIALMETALSIDEAREA", pin->numAPinPartialMetalSideArea(),
              &defiPin::APinPartialMetalSideArea, &defiPin::APinPartialMetalSideAreaLayer, pin);
  EchoAntenna("ANTENNAPINDIFFAREA", pin->numAPinDiffArea(), &defiPin::APinDiffArea, &defiPin::APinDiffAreaLayer,
              pin);
  EchoAntenna("ANTENNAPINPARTIALCUTAREA", pin->numAPinPartialCutArea(), &defiPin::APinPartialCutArea,
              &defiPin::APinPartialCutAreaLayer, pin);
  // The oxide line has to come before its values, because the gate area and ratio lines that
  // follow belong to the model named last.
  for (int j = 0; j < pin->numAntennaModel(); j++) {
    const defiPinAntennaModel* m = pin->antennaModel(j);
    EchoPrintf("ANTENNAMODEL %s\n", m->oxide());
    EchoModelAntenna("ANTENNAPINGATEAREA", m->numAPinGateArea(), &defiPinAntennaModel::APinGateArea,
                     &defiPinAntennaModel::APinGateAreaLayer, m);
    EchoModelAntenna("ANTENNAPINMAXAREACAR", m->numAPinMaxAreaCar(), &defiPinAntennaModel::APinMaxAreaCar,
                     &defiPinAntennaModel::APinMaxAreaCarLayer, m);
    EchoModelAntenna("ANTENNAPINMAXSIDEAREACAR", m->numAPinMaxSideAreaCar(),
                     &defiPinAntennaModel::APinMaxSideAreaCar, &defiPinAntennaModel::APinMaxSideAreaCarLayer, m);
    EchoModelAntenna("ANTENNAPINMAXCUTCAR", m->numAPinMaxCutCar(), &defiPinAntennaModel::APinMaxCutCar,
                     &defiPinAntennaModel::APinMaxCutCarLayer, m);
  }
  EchoPrintf(";\n");
}

// Finishes the line compf began with the component's id and macro name. Coordinates are written in
// database units, whatever scaling the built block received.
void EchoComponentRest(const defiComponent* co) {
  for (int i = 0; i < co->numNets(); i++) EchoPrintf("%s ", co->net(i));
  if (co->isFixed())
    EchoPrintf("+ FIXED %d %d %s ", co->placementX(), co->placementY(), orientStr(co->placementOrient()));
  if (co->isCover())
    EchoPrintf("+ COVER %d %d %s ", co->placementX(), co->placementY(), orientStr(co->placementOrient()));
  if (co->isPlaced())
    EchoPrintf("+ PLACED %d %d %s ", co->placementX(), co->placementY(), orientStr(co->placementOrient()));
  if (co->isUnplaced()) EchoPrintf("+ UNPLACED ");
  if (co->hasSource()) EchoPrintf("+ SOURCE %s ", co->source());
  if (co->hasGenerate()) {
    EchoPrintf("+ GENERATE %s ", co->generateName());
    // The macro name after GENERATE is optional; an empty one is left out to avoid a stray blank.
    if (co->macroName()[0] != '\0') EchoPrintf("%s ", co->macroName());
  }
  if (co->hasWeight()) EchoPrintf("+ WEIGHT %d ", co->weight());
  if (co->hasEEQ()) EchoPrintf("+ EEQMASTER %s ", co->EEQ());
  if (co->hasRegionName()) EchoPrintf("+ REGION %s ", co->regionName());
  for (int i = 0; i < co->numRegionRects(); i++) {
    const defiBox* r = co->regionRect(i);
    EchoPrintf("+ REGION %d %d %d %d \n", r->xl(), r->yl(), r->xh(), r->yh());
  }
  if (co->hasForeignName())
    EchoPrintf("+ FOREIGN %s %d %d %s ", co->foreignName(), co->foreignX(), co->foreignY(), orientStr(co->foreignOri()));
  Props(*co, "+ ");
  EchoPrintf(";\n");
}

// The line counter belongs to the caller and must start at 0 for each net, so that the wrapping
// follows one net's connections.
void EchoConnection(const defiNet* net, int i, int* line) {
  Wrap(line);
  EchoPrintf("( %s %s ) ", net->instance(i), net->pin(i));
  if (net->pinIsSynthesized(i)) EchoPrintf("+ SYNTHESIZED ");
}

// The items of a wire's paths. `rotation`: via rotations are written; `taper_rule`: the format
// of a taper rule; `special`: shapes and via arrays are written, flush points and taper rules not.
void PathItems(defiWire* wire, bool rotation, const char* taper_rule, bool special) {
  int line = 0;
  // Covers the whole wire, not one path: the first layer is written plain and each later one with
  // NEW, so a wire with paths on M1 and M2 reads M1 ... NEW M2 ....
  bool first_layer = true;
  for (int p = 0; p < wire->numPaths(); p++) {
    defiPath* path = wire->path(p);
    // The path carries its own read position. It must be set back to the start before next is
    // called, or a path walked earlier would yield nothing.
    path->initTraverse();
    for (int type = path->next(); type != DEFIPATH_DONE; type = path->next()) {
      switch (type) {
        case DEFIPATH_LAYER:
          Wrap(&line);
          EchoPrintf(first_layer ? "%s " : "NEW %s ", path->getLayer());
          first_layer = false;
          break;
        case DEFIPATH_VIA:
          Wrap(&line);
          EchoPrintf("%s ", path->getVia());
          break;
        case DEFIPATH_VIAROTATION:
          // This break leaves the switch only, so the walk goes on with the next item. It stands
          // before Wrap so that an item which is not written does not count towards the line
          // length.
          if (!rotation) break;
          Wrap(&line);
          EchoPrintf("%s ", orientStr(path->getViaRotation()));
          break;
        case DEFIPATH_WIDTH:
          Wrap(&line);
          EchoPrintf("%d ", path->getWidth());
          break;
        case DEFIPATH_POINT: {
          int x, y;
          path->getPoint(&x, &y);
          Wrap(&line);
          EchoPrintf("( %d %d ) ", x, y);
          break;
        }
        case DEFIPATH_FLUSHPOINT: {
          if (special) break;
          int x, y, ext;
          path->getFlushPoint(&x, &y, &ext);
          Wrap(&line);
          EchoPrintf("( %d %d %d ) ", x, y, ext);
          break;
        }
        case DEFIPATH_TAPER:
          Wrap(&line);
          EchoPrintf("TAPER ");
          break;
        case DEFIPATH_TAPERRULE:
          if (special) break;
          Wrap(&line);
          // The caller's text is used as the format itself, so it must contain exactly one %s.
          EchoPrintf(taper_rule, path->getTaperRule());
          break;
        case DEFIPATH_SHAPE:
          if (!special) break;
          Wrap(&line);
          EchoPrintf("+ SHAPE %s ", path->getShape());
          break;
        case DEFIPATH_VIADATA: {
          if (!special) break;
          int nx, ny, sx, sy;
          path->getViaData(&nx, &ny, &sx, &sy);
          Wrap(&line);
          EchoPrintf("DO %d BY %d STEP %d %d ", nx, ny, sx, sy);
          break;
        }
        default:
          break;
      }
    }
  }
}

// Writes what follows a net's connections and closes the entry with the semicolon. netf calls it
// after its connection loop so that the parts appear in DEF order.
void EchoNetRest(defiNet* net) {
  if (net->hasNonDefaultRule()) EchoPrintf("+ NONDEFAULTRULE %s\n", net->nonDefaultRule());
  for (int i = 0; i < net->numVpins(); i++) {
    const defiVpin* v = net->vpin(i);
    EchoPrintf("  + %s", v->name());
    if (v->layer() != nullptr) EchoPrintf(" %s", v->layer());
    EchoPrintf(" %d %d %d %d", v->xl(), v->yl(), v->xh(), v->yh());
    // A blank status stands for a virtual pin without placement. Location and orientation are
    // written only with a status, and -1 means that no orientation was given.
    if (v->status() != ' ') {
      EchoPrintf(" %c", v->status());
      EchoPrintf(" %d %d", v->xLoc(), v->yLoc());
      if (v->orient() != -1) EchoPrintf(" %s", orientStr(v->orient()));
    }
    EchoPrintf("\n");
  }
  for (int i = 0; i < net->numWires(); i++) {
    defiWire* wire = net->wire(i);
    EchoPrintf("\n  + %s ", wire->wireType());
    PathItems(wire, true, "TAPERRULE %s ", false);
    EchoPrintf("\n");
  }
  for (int i = 0; i < net->numShieldNets(); i++) EchoPrintf("\n  + SHIELDNET %s", net->shieldNet(i));
  for (int i = 0; i < net->numSubnets(); i++) {
    defiSubnet* sub = net->subnet(i);
    EchoPrintf("\n");
    // The subnet's name and pins are written only when it has connections; its wires are written
    // in either case.
    if (sub->numConnections() > 0) {
      if (sub->pinIsMustJoin(0))
        EchoPrintf("- MUSTJOIN ");
      else
        EchoPrintf("  + SUBNET %s ", sub->name());
      for (int j = 0; j < sub->numConnections(); j++) EchoPrintf(" ( %s %s )\n", sub->instance(j), sub->pin(j));
    }
    for (int j = 0; j < sub->numWires(); j++) {
      defiWire* wire = sub->wire(j);
      EchoPrintf("  %s ", wire->wireType());
      // Unlike the net's own wires, a subnet's wires are written without via rotations.
      PathItems(wire, false, "TAPERRULE  %s ", false);
    }
  }
  for (int i = 0; i < net->numProps(); i++) {
    EchoPrintf("  + PROPERTY %s ", net->propName(i));
    // The type letter decides which getter holds the value: I, N and R are read as numbers, Q and
    // S as text. An unknown letter leaves the property with its name only.
    switch (net->propType(i) & 0xff) {
      case 'I':
        EchoPrintf("%g INTEGER ", net->propNumber(i));
        break;
      case 'N':
        EchoPrintf("%g NUMBER ", net->propNumber(i));
        break;
      case 'Q':
        EchoPrintf("%s QUOTESTRING ", net->propValue(i));
        break;
      case 'R':
        EchoPrintf("%g REAL ", net->propNumber(i));
        break;
      case 'S':
        EchoPrintf("%s STRING ", net->propValue(i));
        break;
      default:
        break;
    }
    EchoPrintf("\n");
  }
  if (net->hasWeight()) EchoPrintf("+ WEIGHT %d ", net->weight());
  if (net->hasCap()) EchoPrintf("+ ESTCAP %g ", net->cap());
  if (net->hasSource()) EchoPrintf("+ SOURCE %s ", net->source());
  if (net->hasFixedbump()) EchoPrintf("+ FIXEDBUMP ");
  if (net->hasFrequency()) EchoPrintf("+ FREQUENCY %g ", net->frequency());
  if (net->hasPattern()) EchoPrintf("+ PATTERN %s ", net->pattern());
  if (net->hasOriginal()) EchoPrintf("+ ORIGINAL %s ", net->original());
  if (net->hasUse()) EchoPrintf("+ USE %s ", net->use());
  EchoPrintf(";\n");
}

// SITE, CANPLACE and CANNOTOCCUPY have the same fields, so only the keyword differs.
void EchoSite(const char* keyword, const defiSite* site) {
  EchoPrintf("%s %s %g %g %s ", keyword, site->name(), site->x_orig(), site->y_orig(), orientStr(site->orient()));
  EchoPrintf("DO %g BY %g STEP %g %g ;\n", site->x_num(), site->y_num(), site->x_step(), site->y_step());
}

// The caller's format is used for each rectangle and must take exactly four ints, in the order xl,
// yl, xh, yh.
void EchoRects(const defiRectList* r, const char* format) {
  for (int i = 0; i < r->numRectangles(); i++) EchoPrintf(format, r->xl(i), r->yl(i), r->xh(i), r->yh(i));
}

// Scan-chain items: "    inst ( IN pin ) ( OUT pin ) ( BITS n ) ".
void ScanItem(const char* inst, const char* in, const char* out, int bits) {
  EchoPrintf("    %s ", inst);
  // Null pin names and a bit count of -1 mean that the file did not give the part, and it is left
  // out. A count of 0 is written.
  if (in != nullptr) EchoPrintf("( IN %s ) ", in);
  if (out != nullptr) EchoPrintf("( OUT %s ) ", out);
  if (bits != -1) EchoPrintf("( BITS %d ) ", bits);
  EchoPrintf("\n");
}

// Echoes the constructs that cls does not store. The casts follow c as they do in cls. A case for
// a counted section ends with CountDown exactly once per object; an extra or missing call would
// shift the END line.
void EchoObject(defrCallbackType_e c, void* cl) {
  switch (c) {
    case defrSiteCbkType:
      EchoSite("SITE", static_cast<defiSite*>(cl));
      break;
    case defrCanplaceCbkType:
      EchoSite("CANPLACE", static_cast<defiSite*>(cl));
      break;
    case defrCannotOccupyCbkType:
      EchoSite("CANNOTOCCUPY", static_cast<defiSite*>(cl));
      break;
    case defrPinCapCbkType: {
      const defiPinCap* pc = static_cast<defiPinCap*>(cl);
      EchoPrintf("MINPINS %d WIRECAP %g ;\n", pc->pin(), pc->cap());
      CountDown("END DEFAULTCAP\n");
      break;
    }
    case defrDefaultCapCbkType: {
      // Here the pointer argument is not an address: the parser passes the number of entries in
      // it, so it is converted back and must not be dereferenced.
      int count = static_cast<int>(reinterpret_cast<intptr_t>(cl));
      EchoPrintf("DEFAULTCAP %d\n", count);
      // DEFAULTCAP has no header callback through cs, so its countdown starts here. The MINPINS
      // rows that follow lower it and write the END line after the last one.
      numObjs = count;
      break;
    }
    case defrPinPropCbkType: {
      const defiPinProp* pp = static_cast<defiPinProp*>(cl);
      if (pp->isPin())
        EchoPrintf("- PIN %s ", pp->pinName());
      else
        EchoPrintf("- %s %s ", pp->instName(), pp->pinName());
      EchoPrintf(";\n");
      // The entry is already closed by its own semicolon; the properties follow as a second
      // statement, so they are left out entirely when there are none.
      if (pp->numProps() > 0) {
        Props(*pp, "  + ");
        EchoPrintf(";\n");
      }
      CountDown("END PINPROPERTIES\n");
      break;
    }
    case defrRowCbkType: {
      const defiRow* row = static_cast<defiRow*>(cl);
      EchoPrintf("ROW %s %s %g %g %s ", row->name(), row->macro(), row->x(), row->y(), orientStr(row->orient()));
      EchoPrintf("DO %g BY %g STEP %g %g ;\n", row->xNum(), row->yNum(), row->xStep(), row->yStep());
      if (row->numProps() > 0) {
        Props(*row, "  + ");
        EchoPrintf(";\n");
      }
      break;
    }
    case defrTrackCbkType: {
      const defiTrack* t = static_cast<defiTrack*>(cl);
      EchoPrintf("TRACKS %s %g DO %g STEP %g LAYER ", t->macro(), t->x(), t->xNum(), t->xStep());
      for (int i = 0; i < t->numLayers(); i++) EchoPrintf("%s ", t->layer(i));
      EchoPrintf(";\n");
      break;
    }
    case defrGcellGridCbkType: {
      const defiGcellGrid* g = static_cast<defiGcellGrid*>(cl);
      EchoPrintf("GCELLGRID %s %d DO %d STEP %g ;\n", g->macro(), g->x(), g->xNum(), g->xStep());
      break;
    }
    case defrViaCbkType: {
      const defiVia* v = static_cast<defiVia*>(cl);
      EchoPrintf("- %s ", v->name());
      if (v->hasPattern()) EchoPrintf("+ PATTERNNAME %s ", v->pattern());
      for (int i = 0; i < v->numLayers(); i++) {
        const defiBox* r = v->layerRect(i);
        EchoPrintf("+ RECT %s %d %d %d %d \n", v->layerName(i), r->xl(), r->yl(), r->xh(), r->yh());
      }
      EchoPrintf(" ;\n");
      CountDown("END VIAS\n");
      break;
    }
    case defrRegionCbkType: {
      const defiRegion* r = static_cast<defiRegion*>(cl);
      EchoPrintf("- %s ", r->name());
      EchoRects(r, "%d %d %d %d \n");
      if (r->hasType()) EchoPrintf("+ TYPE %s\n", r->type());
      Props(*r, "+ ");
      EchoPrintf(";\n");
      CountDown("END REGIONS\n");
      break;
    }
    // One group arrives in several callbacks: its name, its members one by one, then the group
    // object. The first two only extend the open line, and the last one closes it and counts the
    // group, so a group with three members still counts once.
    case defrGroupNameCbkType:
      EchoPrintf("- %s", static_cast<const char*>(cl));
      break;
    case defrGroupMemberCbkType:
      EchoPrintf(" %s", static_cast<const char*>(cl));
      break;
    case defrGroupCbkType: {
      const defiGroup* g = static_cast<defiGroup*>(cl);
      if (g->hasPerim() || g->hasMaxX() || g->hasMaxY()) {
        EchoPrintf("\n  + SOFT ");
        if (g->hasPerim()) EchoPrintf("MAXHALFPERIMETER %d ", g->perim());
        if (g->hasMaxX()) EchoPrintf("MAXX %d ", g->maxX());
        if (g->hasMaxY()) EchoPrintf("MAXY %d ", g->maxY());
      }
      if (g->hasRegionName()) EchoPrintf("\n  + REGION %s ", g->regionName());
      for (int i = 0; i < g->numRegionRects(); i++) {
        const defiBox* r = g->regionRect(i);
        EchoPrintf("REGION %d %d %d %d ", r->xl(), r->yl(), r->xh(), r->yh());
      }
      Props(*g, "\n  + ");
      EchoPrintf(" ;\n");
      CountDown("END GROUPS\n");
      break;
    }
    case defrScanchainCbkType: {
      const defiScanchain* sc = static_cast<defiScanchain*>(cl);
      // Both getters below fill the pair anew, so the values of START are not carried over to
      // STOP.
      const char* a;
      const char* b;
      EchoPrintf("- %s\n", sc->name());
      if (sc->hasStart()) {
        sc->start(&a, &b);
        EchoPrintf("  + START %s %s\n", a, b);
      }
      if (sc->hasStop()) {
        sc->stop(&a, &b);
        EchoPrintf("  + STOP %s %s\n", a, b);
      }
      if (sc->hasCommonInPin() || sc->hasCommonOutPin()) {
        EchoPrintf("  + COMMONSCANPINS ");
        if (sc->hasCommonInPin()) EchoPrintf(" ( IN %s ) ", sc->commonInPin());
        if (sc->hasCommonOutPin()) EchoPrintf(" ( OUT %s ) ", sc->commonOutPin());
        EchoPrintf("\n");
      }
      if (sc->numFloating() > 0) {
        EchoPrintf("  + FLOATING\n");
        for (int i = 0; i < sc->numFloating(); i++)
          ScanItem(sc->floatingInst(i), sc->floatingIn(i), sc->floatingOut(i), sc->floatingBits(i));
      }
      for (int l = 0; l < sc->numOrderedLists(); l++) {
        // An empty list would leave an ORDERED heading without items. Each list that has items
        // gets a heading of its own, since order holds only within one list.
        if (sc->numOrdered(l) == 0) continue;
        EchoPrintf("  + ORDERED\n");
        for (int i = 0; i < sc->numOrdered(l); i++)
          ScanItem(sc->orderedInst(l, i), sc->orderedIn(l, i), sc->orderedOut(l, i), sc->orderedBits(l, i));
      }
      if (sc->hasPartition()) {
        EchoPrintf("  + PARTITION %s ", sc->partitionName());
        if (sc->hasPartitionMaxBits()) EchoPrintf("MAXBITS %d ", sc->partitionMaxBits());
      }
      EchoPrintf(";\n");
      CountDown("END SCANCHAINS\n");
      break;
    }
    case defrIOTimingCbkType: {
      const defiIOTiming* t = static_cast<defiIOTiming*>(cl);
      EchoPrintf("- ( %s %s )\n", t->inst(), t->pin());
      if (t->hasSlewRise()) EchoPrintf("  + RISE SLEWRATE %g %g\n", t->slewRiseMin(), t->slewRiseMax());
      if (t->hasSlewFall()) EchoPrintf("  + FALL SLEWRATE %g %g\n", t->slewFallMin(), t->slewFallMax());
      if (t->hasVariableRise()) EchoPrintf("  + RISE VARIABLE %g %g\n", t->variableRiseMin(), t->variableRiseMax());
      if (t->hasVariableFall()) EchoPrintf("  + FALL VARIABLE %g %g\n", t->variableFallMin(), t->variableFallMax());
      if (t->hasCapacitance()) EchoPrintf("  + CAPACITANCE %g\n", t->capacitance());
      // FROMPIN, TOPIN and PARALLEL describe the driving cell, so they are written only together
      // with it.
      if (t->hasDriveCell()) {
        EchoPrintf("  + DRIVECELL %s ", t->driveCell());
        if (t->hasFrom()) EchoPrintf("  FROMPIN %s ", t->from());
        if (t->hasTo()) EchoPrintf("  TOPIN %s ", t->to());
        if (t->hasParallel()) EchoPrintf("PARALLEL %g", t->parallel());
        EchoPrintf("\n");
      }
      EchoPrintf(";\n");
      CountDown("END IOTIMINGS\n");
      break;
    }
    case defrFPCCbkType: {
      const defiFPC* f = static_cast<defiFPC*>(cl);
      EchoPrintf("- %s ", f->name());
      if (f->isVertical()) EchoPrintf("VERTICAL ");
      if (f->isHorizontal()) EchoPrintf("HORIZONTAL ");
      if (f->isAlign()) EchoPrintf("ALIGN ");
      if (f->hasMax()) EchoPrintf("%g ", f->maxLength());
      if (f->hasMin()) EchoPrintf("%g ", f->minLength());
      if (f->hasEqual()) EchoPrintf("%g ", f->equal());
      for (int i = 0; i < f->numParts(); i++) {
        // Two letters are tested and the rest falls to the other choice: any corner but B is
        // written as TOPRIGHT, and any part type but R as COMPS.
        EchoPrintf(f->partCorner(i) == 'B' ? "BOTTOMLEFT " : "TOPRIGHT ");
        EchoPrintf(f->partType(i) == 'R' ? "ROWS %s " : "COMPS %s ", f->partName(i));
      }
      EchoPrintf(";\n");
      CountDown("END FLOORPLANCONSTRAINTS\n");
      break;
    }
    case defrTimingDisableCbkType: {
      const defiTimingDisable* t = static_cast<defiTimingDisable*>(cl);
      if (t->hasFromTo()) EchoPrintf("- FROMPIN %s %s ", t->fromInst(), t->fromPin());
      if (t->hasThru()) EchoPrintf("- THRUPIN %s %s ", t->thruInst(), t->thruPin());
      if (t->hasMacroFromTo()) EchoPrintf("- MACRO %s FROMPIN %s %s ", t->macroName(), t->fromPin(), t->toPin());
      // The macro-through line has a third place that no value fills: it is left empty.
      if (t->hasMacroThru()) EchoPrintf("- MACRO %s THRUPIN %s %s ", t->macroName(), t->fromPin(), "");
      EchoPrintf(";\n");
      CountDown(nullptr);  // counted like every row; the section has no END line
      break;
    }
    case defrPartitionCbkType: {
      const defiPartition* p = static_cast<defiPartition*>(cl);
      EchoPrintf("- %s ", p->name());
      if (p->hasSetupRise() || p->hasSetupFall() || p->hasHoldRise() || p->hasHoldFall()) {
        EchoPrintf("TURNOFF ");
        if (p->hasSetupRise()) EchoPrintf("SETUPRISE ");
        if (p->hasSetupFall()) EchoPrintf("SETUPFALL ");
        if (p->hasHoldRise()) EchoPrintf("HOLDRISE ");
        if (p->hasHoldFall()) EchoPrintf("HOLDFALL ");
      }
      // T selects the TO keywords; any other direction is written with the FROM keywords.
      const bool to = p->direction() == 'T';
      // The item type picks the keyword, and only a clock pin carries the MIN, MAX and PINS parts.
      // A type that matches none of the three adds nothing to the entry.
      if (strcmp(p->itemType(), "CLOCK") == 0) {
        EchoPrintf(to ? "+ TOCLOCKPIN %s %s " : "+ FROMCLOCKPIN %s %s ", p->instName(), p->pinName());
        if (p->hasMin()) EchoPrintf("MIN %g %g ", p->minRise(), p->minFall());
        if (p->hasMax()) EchoPrintf("MAX %g %g ", p->maxRise(), p->maxFall());
        if (p->numPins() > 0) {
          EchoPrintf("PINS ");
          for (int i = 0; i < p->numPins(); i++) EchoPrintf("%s ", p->pin(i));
        }
      } else if (strcmp(p->itemType(), "IO") == 0) {
        EchoPrintf(to ? "+ TOIOPIN %s %s " : "+ FROMIOPIN %s %s ", p->instName(), p->pinName());
      } else if (strcmp(p->itemType(), "COMP") == 0) {
        EchoPrintf(to ? "+ TOCOMPPIN %s %s " : "+ FROMCOMPPIN %s %s ", p->instName(), p->pinName());
      }
      EchoPrintf(";\n");
      CountDown("END PARTITIONS\n");
      break;
    }
    case defrBlockageCbkType: {
      const defiBlockage* b = static_cast<defiBlockage*>(cl);
      // A blockage is written either for a layer or for placement, with the layer taking
      // precedence. SLOTS and FILLS are written only for the layer kind; the rectangles below are
      // common to both.
      if (b->hasLayer()) {
        EchoPrintf("- LAYER %s\n", b->layerName());
        if (b->hasComponent()) EchoPrintf("   + COMPONENT %s\n", b->layerComponentName());
        if (b->hasSlots()) EchoPrintf("   + SLOTS\n");
        if (b->hasFills()) EchoPrintf("   + FILLS\n");
        if (b->hasPushdown()) EchoPrintf("   + PUSHDOWN\n");
      } else if (b->hasPlacement()) {
        EchoPrintf("- PLACEMENT\n");
        if (b->hasComponent()) EchoPrintf("   + COMPONENT %s\n", b->placementComponentName());
        if (b->hasPushdown()) EchoPrintf("   + PUSHDOWN\n");
      }
      EchoRects(b, "   RECT %d %d %d %d\n");
      EchoPrintf(";\n");
      CountDown("END BLOCKAGES\n");
      break;
    }
    case defrSlotCbkType: {
      const defiSlot* sl = static_cast<defiSlot*>(cl);
      if (sl->hasLayer()) EchoPrintf("- LAYER %s\n", sl->layerName());
      EchoRects(sl, "   RECT %d %d %d %d\n");
      EchoPrintf(";\n");
      CountDown("END SLOTS\n");
      break;
    }
    case defrFillCbkType: {
      const defiFill* f = static_cast<defiFill*>(cl);
      if (f->hasLayer()) EchoPrintf("- LAYER %s\n", f->layerName());
      EchoRects(f, "   RECT %d %d %d %d\n");
      EchoPrintf(";\n");
      CountDown("END FILLS\n");
      break;
    }
    default:
      break;
  }
}

}  // namespace

int tname(defrCallbackType_e c, const char* string, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("TECHNOLOGY %s ;\n", string);
  return 0;
}

int done(defrCallbackType_e c, void*, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("END DESIGN\n");
  return 0;
}

// Serves the section ends and writes nothing, because CountDown has already written the END line
// after the last announced object. Writing it here too would double it.
int endfunc(defrCallbackType_e c, void*, defiUserData ud) {
  Guard(c, ud);
  return 0;
}

// Checks the callback type only and does not compare the user data, as propend does too; the other
// callbacks go through Guard.
int propstart(defrCallbackType_e c, void*, defiUserData) {
  checkType(c);
  EchoPrintf("\nPROPERTYDEFINITIONS\n");
  isProp = 1;
  return 0;
}

// Writes one property definition: the kind of object with the property's name, the data type, then
// the optional range and default value.
int prop(defrCallbackType_e c, defiProp* p, defiUserData ud) {
  Guard(c, ud);
  static const struct {
    const char* kind;
    const char* echo;
  } kKinds[] = {{"design", "DESIGN %s "},       {"net", "NET %s "},       {"component", "COMPONENT %s "},
                {"specialnet", "SPECIALNET %s "}, {"group", "GROUP %s "}, {"row", "ROW %s "},
                {"componentpin", "COMPONENTPIN %s "}, {"region", "REGION %s "}};
  // The kind is compared with the parser's lower-case words. A kind missing from the table is
  // written without keyword and name, so a new one needs a row here whose format takes the name.
  for (const auto& k : kKinds)
    if (strcmp(p->propType(), k.kind) == 0) EchoPrintf(k.echo, p->propName());
  switch (p->dataType()) {
    case 'I':
      EchoPrintf("INTEGER ");
      break;
    case 'R':
      EchoPrintf("REAL ");
      break;
    // Both text types are written as STRING, the keyword DEF uses in a definition.
    case 'S':
    case 'Q':
      EchoPrintf("STRING ");
      break;
    default:
      break;
  }
  if (p->hasRange()) EchoPrintf("RANGE %g %g ", p->left(), p->right());
  if (p->hasNumber()) EchoPrintf("%g ", p->number());
  if (p->hasString()) EchoPrintf("\"%s\" ", p->string());
  EchoPrintf(";\n");
  return 0;
}

int propend(defrCallbackType_e c, void*, defiUserData) {
  checkType(c);
  if (isProp) {
    EchoPrintf("END PROPERTYDEFINITIONS\n\n");
    isProp = 0;
  }
  // Switches the parser to case-sensitive names for the sections that follow the definitions, and
  // does so even when no start was seen.
  defrSetCaseSensitivity(1);
  return 0;
}

int hist(defrCallbackType_e c, const char* h, defiUserData ud) {
  Guard(c, ud);
  // Case sensitivity is off only while the text is echoed and is on again on return, whatever it
  // was before the call.
  defrSetCaseSensitivity(0);
  EchoPrintf("HISTORY %s ;\n", h);
  defrSetCaseSensitivity(1);
  return 0;
}

int an(defrCallbackType_e c, const char* h, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("ARRAY %s ;\n", h);
  return 0;
}

int fn(defrCallbackType_e c, const char* h, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("FLOORPLAN %s ;\n", h);
  return 0;
}

int dn(defrCallbackType_e c, const char* h, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("DIVIDERCHAR \"%s\" ;\n", h);
  return 0;
}

int bbn(defrCallbackType_e c, const char* h, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("BUSBITCHARS \"%s\" ;\n", h);
  return 0;
}

int vers(defrCallbackType_e c, double d, defiUserData ud) {
  Guard(c, ud);
  // The two aliases are added before the walk below, so they appear in the echo with any others
  // the parser holds. The iterator starts before the first entry, which is why Next comes before
  // the getters.
  defrAddAlias("alias1", "aliasValue1", 1);
  defrAddAlias("alias2", "aliasValue2", 0);
  EchoPrintf("VERSION %g ;\n", d);
  defiAlias_itr it;
  while (it.Next()) EchoPrintf("ALIAS %s %s %d ;\n", it.Key(), it.Data(), it.Marked());
  return 0;
}

int versStr(defrCallbackType_e c, const char* versionName, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf("VERSION %s ;\n", versionName);
  return 0;
}

int casesens(defrCallbackType_e c, int d, defiUserData ud) {
  Guard(c, ud);
  // Only the value 1 counts as ON.
  EchoPrintf(d == 1 ? "NAMESCASESENSITIVE ON ;\n" : "NAMESCASESENSITIVE OFF ;\n");
  return 0;
}

// Starts the countdown for both sections. constraint lowers it and picks the END line by the same
// distinction of callback type.
int constraintst(defrCallbackType_e c, int num, defiUserData ud) {
  Guard(c, ud);
  EchoPrintf(c == defrConstraintsStartCbkType ? "\nCONSTRAINTS %d ;\n\n" : "\nASSERTIONS %d ;\n\n", num);
  numObjs = num;
  return 0;
}

int constraint(defrCallbackType_e c, defiAssertion* a, defiUserData ud) {
  Guard(c, ud);
  // A wired-logic entry is a complete statement with its distance, read from fallMax, and has no
  // operand list or delay limits.
  if (a->isWiredlogic()) {
    EchoPrintf("- WIREDLOGIC %s + MAXDIST %g ;\n", a->netName(), a->fallMax());
  } else {
    // The operand writer keeps its state in file-level variables, so both must be set anew for
    // each entry; a SUM in the previous one would otherwise leave its mark on this one.
    isSumSet = 0;
    begOperand = 1;
    operand(c, a, 0);
    if (a->hasRiseMax()) EchoPrintf("+ RISEMAX %g ", a->riseMax());
    if (a->hasFallMax()) EchoPrintf("+ FALLMAX %g ", a->fallMax());
    if (a->hasRiseMin()) EchoPrintf("+ RISEMIN %g ", a->riseMin());
    if (a->hasFallMin()) EchoPrintf("+ FALLMIN %g ", a->fallMin());
    EchoPrintf(";\n");
  }
  CountDown(c == defrConstraintCbkType ? "END CONSTRAINTS\n" : "END ASSERTIONS\n");
  return 0;
}

// Echoes vendor extensions with the kind of object they belong to. They are not part of the
// countdown, and a type without a case returns 1 before anything is written.
int ext(defrCallbackType_e c, const char* extStr, defiUserData ud) {
  Guard(c, ud);
  const char* kind;
  switch (c) {
    case defrComponentExtCbkType:
      kind = "component";
      break;
    case defrPinExtCbkType:
      kind = "pin";
      break;
    case defrViaExtCbkType:
      kind = "via";
      break;
    case defrNetConnectionExtCbkType:
      kind = "net connection";
      break;
    case defrNetExtCbkType:
      kind = "net";
      break;
    case defrGroupExtCbkType:
      kind = "group";
      break;
    case defrScanChainExtCbkType:
      kind = "scanchain";
      break;
    case defrIoTimingsExtCbkType:
      kind = "io timing";
      break;
    case defrPartitionsExtCbkType:
      kind = "partition";
      break;
    default:
      return 1;
  }
  EchoPrintf("  %s extension %s\n", kind, extStr);
  return 0;
}

int snetf(defrCallbackType_e c, defiNet* net, defiUserData ud) {
  Guard(c, ud);
  if (c != defrSNetCbkType) EchoPrintf("BOGUS NET TYPE  ");
  EchoPrintf("- %s ", net->name());
  // A special net: weight 0, its pins get no net, no pad for a net without connections.
  NET* n = NewNet();
  n->name = CopyName(net->name(), "Failed to allocate memory for NET!");
  // These ids run apart from those of netf, so a special net and an ordinary net in the same list
  // can carry the same id; an id alone does not identify a net there.
  n->id = ++snet_id;
  n->d = net->numConnections();
  if (p_design != nullptr) {
    n->p_nxt = p_design->p_inet;
    p_design->p_inet = n;
  }
  int line = 0;
  for (int i = 0; i < net->numConnections(); i++) {
    EchoConnection(net, i, &line);
    const char* inst = net->instance(i);
    if (strcmp(inst, "PIN") == 0) {
      PIN* pad = nullptr;
      if (STR_present_in_stringtab(p_pintable, net->pin(i), &pad) && pad != nullptr) PushPinList(n, pad, kPinListFailure);
    } else {
      BLOCK* comp = nullptr;
      // An unknown component is skipped silently here, whereas netf prints a warning. The
      // connection has already been echoed at this point.
      if (!STR_present_in_stringtab(p_celltable, inst, &comp) || comp == nullptr) continue;
      PIN* pin = NewPin();
      pin->name = CopyName(net->pin(i), "Failed to allocate memory for PIN!");
      pin->p_blk = comp;
      PushPinList(n, pin, kPinListFailure);
    }
  }
  for (int i = 0; i < net->numWires(); i++) {
    defiWire* wire = net->wire(i);
    EchoPrintf("\n  + %s ", wire->wireType());
    // A shield wire names the net it shields, and that name has to stand between the keyword and
    // the path.
    if (strcmp(wire->wireType(), "SHIELD") == 0) EchoPrintf("%s ", wire->wireShieldNetName());
    PathItems(wire, true, "", true);
  }
  for (int i = 0; i < net->numSubnets(); i++) {
    defiSubnet* sub = net->subnet(i);
    if (sub->numConnections() > 0) {
      if (sub->pinIsMustJoin(0))
        EchoPrintf("- MUSTJOIN ");
      else
        EchoPrintf("- %s ", sub->name());
      for (int j = 0; j < sub->numConnections(); j++) EchoPrintf(" ( %s %s )\n", sub->instance(j), sub->pin(j));
    }
    for (int j = 0; j < sub->numWires(); j++) {
      defiWire* wire = sub->wire(j);
      EchoPrintf("  + %s ", wire->wireType());
      // The path writes straight to the FILE and not through EchoPrintf, so the test for an open
      // echo is made here.
      for (int k = 0; k < wire->numPaths(); k++)
        if (fout != nullptr) wire->path(k)->print(fout);
    }
  }
  for (int i = 0; i < net->numProps(); i++) {
    if (net->propIsNumber(i))
      EchoPrintf("  + PROPERTY %s %g ", net->propName(i), net->propNumber(i));
    else
      EchoPrintf("  + PROPERTY %s %s ", net->propName(i), net->propValue(i));
    EchoPrintf("%s\n", PropTypeWord(net->propType(i)));
  }
  for (int i = 0; i < net->numShields(); i++) {
    defiShield* sh = net->shield(i);
    EchoPrintf("\n  + SHIELD %s ", sh->shieldName());
    for (int k = 0; k < sh->numPaths(); k++) {
      defiPath* path = sh->path(k);
      // The counter starts again with each path, so line breaks in a shield follow the single path
      // and not the whole shield.
      int line2 = 0;
      path->initTraverse();
      for (int type = path->next(); type != DEFIPATH_DONE; type = path->next()) {
        // Only the items written count towards the line end before every fifth.
        switch (type) {
          case DEFIPATH_LAYER:
            Wrap(&line2);
            EchoPrintf("%s ", path->getLayer());
            break;
          case DEFIPATH_VIA:
            Wrap(&line2);
            EchoPrintf("%s ", path->getVia());
            break;
          case DEFIPATH_WIDTH:
            Wrap(&line2);
            EchoPrintf("%d ", path->getWidth());
            break;
          case DEFIPATH_POINT: {
            int x, y;
            path->getPoint(&x, &y);
            Wrap(&line2);
            EchoPrintf("( %d %d ) ", x, y);
            break;
          }
          case DEFIPATH_TAPER:
            Wrap(&line2);
            EchoPrintf("TAPER ");
            break;
          default:
            break;
        }
      }
    }
  }
  for (int i = 0; i < net->numWidthRules(); i++) {
    const char* layer;
    double dist;
    net->widthRule(i, &layer, &dist);
    EchoPrintf("\n  + WIDTH %s %g ", layer, dist);
  }
  for (int i = 0; i < net->numSpacingRules(); i++) {
    const char* layer;
    double dist, left, right;
    net->spacingRule(i, &layer, &dist, &left, &right);
    // Equal bounds are taken as no range given, and the rule is written without the RANGE part.
    if (left != right)
      EchoPrintf("\n  + SPACING %s %g RANGE %g %g ", layer, dist, left, right);
    else
      EchoPrintf("\n  + SPACING %s %g ", layer, dist);
  }
  if (net->hasFixedbump()) EchoPrintf("\n  + FIXEDBUMP ");
  if (net->hasFrequency()) EchoPrintf("\n  + FREQUENCY %g ", net->frequency());
  if (net->hasVoltage()) EchoPrintf("\n  + VOLTAGE %g ", net->voltage());
  if (net->hasWeight()) EchoPrintf("\n  + WEIGHT %d ", net->weight());
  if (net->hasCap()) EchoPrintf("\n  + ESTCAP %g ", net->cap());
  if (net->hasSource()) EchoPrintf("\n  + SOURCE %s ", net->source());
  if (net->hasPattern()) EchoPrintf("\n  + PATTERN %s ", net->pattern());
  if (net->hasOriginal()) EchoPrintf("\n  + ORIGINAL %s ", net->original());
  if (net->hasUse()) EchoPrintf("\n  + USE %s ", net->use());
  EchoPrintf(";\n");
  CountDown("END SPECIALNETS\n");
  return 0;
}

const char* address(const char* in) { return in; }

// Writes the operands from index ind on. A SUM is handled by clearing its flag and calling again
// for the items inside: nets n1 and n2 come out as "- SUM ( NET n1 , NET n2 ) ", while a single
// net without SUM gives "- NET n1 ".
void operand(defrCallbackType_e c, defiAssertion* a, int ind) {
  if (a->isSum()) {
    EchoPrintf("- SUM ( ");
    // The flag must be cleared before the call below, which would otherwise take this same branch
    // again and never reach the items.
    a->unsetSum();
    isSumSet = 1;
    begOperand = 0;
    operand(c, a, ind);
    EchoPrintf(") ");
    return;
  }
  // Also catches an entry without any items: the message goes into the echo in place of the
  // operands, and the caller still writes the rest of the entry.
  if (ind >= a->numItems()) {
    EchoPrintf("ERROR: when writing out SUM in Constraints.\n");
    return;
  }
  if (begOperand) {
    EchoPrintf("- ");
    begOperand = 0;
  }
  for (int i = ind; i < a->numItems(); i++) {
    if (a->isNet(i)) {
      const char* name;
      a->net(i, &name);
      // The separator depends on the start index, not on 0, so the first item this call writes
      // gets no comma.
      EchoPrintf(i == ind ? "NET %s " : ", NET %s ", name);
    } else if (a->isPath(i)) {
      const char *fi, *fp, *ti, *tp;
      a->path(i, &fi, &fp, &ti, &tp);
      EchoPrintf(i == ind ? "PATH %s %s %s %s " : ", PATH %s %s %s %s ", fi, fp, ti, tp);
    } else if (isSumSet == 1) {
      a->setSum();
      operand(c, a, i);
      return;
    }
  }
}

void myLogFunction(const char* errMsg) { EchoPrintf("ERROR: found error: %s\n", errMsg); }
void myWarningLogFunction(const char* errMsg) { EchoPrintf("WARNING: found error: %s\n", errMsg); }

void* mallocCB(int size) {
  // A size of 0 or less becomes 1, because malloc(0) may return null, which the test below would
  // take for a failure, and a negative int would turn into a huge size_t.
  void* p = malloc(static_cast<size_t>(size > 0 ? size : 1));
  if (p == nullptr) {
    printf("Failed to allocate memory!(void)\n");
    exit(1);
  }
  return p;
}

// The size is raised to at least 1, since realloc with size 0 may free the block instead of
// keeping one.
void* reallocCB(void* name, int size) { return realloc(name, static_cast<size_t>(size > 0 ? size : 1)); }

void freeCB(void* name) {
  if (name != nullptr) free(name);
}

void lineNumberCB(int lineNo) { EchoPrintf("Parsed %d number of lines!!\n", lineNo); }

// Puts the module back to its starting state, including the ids, which InputDef lets run on from
// file to file. The design is only let go, not freed, since it belongs to the caller; the two name
// tables are owned here and are destroyed. The library cell table is left alone.
void ResetDefImport() {
  comp_id = net_id = pin_id = 0;
  snet_id = 0;
  isProp = isSumSet = begOperand = 0;
  numObjs = 0;
  counts = SectionCounts();
  def_name.clear();
  die = DieBox();
  missing_macro.clear();
  p_design = nullptr;
  if (p_celltable != nullptr) STR_destroy_stringtab(p_celltable);
  p_celltable = nullptr;
  if (p_pintable != nullptr) STR_destroy_stringtab(p_pintable);
  p_pintable = nullptr;
}
