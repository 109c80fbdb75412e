/*
 * Reads a DEF file token by token and hands what it parses to registered callbacks. The setters
 * near the end fill one settings object shared by the whole process; defrRead() builds a
 * ReaderCore and a DefParser on top of it, and run() picks a method by the leading keyword of a
 * statement. Objects such as nets, pins and components are built in a local variable and fired
 * once their ';' has been read, so a half-read one does not reach the client. Register callbacks
 * after defrInit(), which clears them, and before defrRead().
 */
#include "defr.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <string>
#include <utility>
#include <vector>

#include "reader_core.h"

namespace lefdef_detail {

namespace {

// Indexed by the numeric value of the callback type, so the order must match defrCallbackType_e;
// fire() looks the name up here. A name left out in the middle would shift the later ones by one
// and leave the last entry null, which the compiler accepts.
const char* const kDefTypeNames[defrDesignEndCbkType + 1] = {
    "Unspecified", "Design", "Technology", "PropDefStart", "Prop", "PropDefEnd", "Component",
    "Net", "SNet", "Path", "History", "ArrayName", "FloorPlanName", "Divider", "BusBit",
    "Assertion", "Constraint", "AssertionsStart", "ConstraintsStart", "ComponentStart",
    "PinPropStart", "NetStart", "StartPins", "ViaStart", "RegionStart", "SNetStart",
    "GroupsStart", "ScanchainsStart", "IOTimingsStart", "FPCStart", "TimingDisablesStart",
    "PartitionsStart", "BlockageStart", "SlotStart", "FillStart", "NetExt", "ComponentExt",
    "PinExt", "ViaExt", "NetConnectionExt", "GroupExt", "ScanChainExt", "IoTimingsExt",
    "PartitionsExt", "Units", "Version", "VersionStr", "CaseSensitive", "Site", "Canplace",
    "CannotOccupy", "DieArea", "PinCap", "Pin", "PinProp", "DefaultCap", "Row", "Track",
    "GcellGrid", "Via", "Region", "GroupName", "GroupMember", "Group", "Scanchain", "IOTiming",
    "FPC", "TimingDisable", "Partition", "Blockage", "Slot", "Fill", "AssertionsEnd",
    "ComponentEnd", "ConstraintsEnd", "NetEnd", "FPCEnd", "GroupsEnd", "IOTimingsEnd",
    "PartitionsEnd", "RegionEnd", "SNetEnd", "ScanchainsEnd", "PinEnd", "TimingDisablesEnd",
    "ViaEnd", "PinPropEnd", "BlockageEnd", "SlotEnd", "FillEnd", "DesignEnd"};
// Fixes the value of the last enumerator and with it the size of the two arrays indexed by type. A
// type added to the enum needs a name above and a new number here.
static_assert(defrDesignEndCbkType == 90, "DEF callback types 1..90");

// Lower-case object kind of a PROPERTYDEFINITIONS entry.
std::string propKind(const std::string& objType) {
  // Makes the kinds of the definitions agree with the lower-case kinds the parser passes to
  // props(): an entry for COMPONENTPIN becomes "componentpin", the kind pinProp() uses.
  std::string k = objType;
  // The cast to unsigned char is needed because tolower() is undefined for negative values, which
  // a plain char above 127 can be.
  for (char& ch : k) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
  return k;
}

}  // namespace

// Registration state of the DEF reader, kept from defrInit to defrInit.
struct DefSettings : ReaderSettings {
  // One slot per callback type, indexed directly by the enum value; entry 0 belongs to the
  // unspecified type. A null fn means that nothing is registered.
  Slot slots[defrDesignEndCbkType + 1];
  // Decides whether wires keep their paths. wiring() and specialWiring() read it for every path,
  // otherwise counting the path as unused or, for a SHIELD route, storing it in a defiShield.
  bool addPathToNet = false;
  // Allocation functions of the client, handed to the ReaderCore that defrRead() creates.
  AllocHooks hooks;
  // Given to the lexer together with delta at the start of a read.
  defrLineNumberFunction lineFn = nullptr;
  int delta = 0;
  // Kept in the order of first insertion, with at most one entry per key; defrAddAlias() maintains
  // both rules.
  std::vector<DefAlias> aliases;
};

// The object is constructed on the first call, so a setter works even when defrInit() was not
// called before. All readers in the process share it, which means that two reads at the same time
// would also share callbacks, user data and results.
DefSettings& defSettings() {
  static DefSettings s;
  return s;
}

// Returns the live list, not a copy. Adding an alias can move its elements and defrInit() empties
// it, so hold an index rather than a pointer across such calls.
const std::vector<DefAlias>& defAliases() { return defSettings().aliases; }

// Recursive-descent parser for a single read. It borrows the core and the settings, which must
// outlive it. Methods returning bool give false when parsing has to stop; the void statement
// methods simply return early, and run() and section() find out by testing c.ok().
class DefParser {
 public:
  DefParser(ReaderCore& core, DefSettings& s) : c(core), s_(s), propReader_(core) {}
  void run();

 private:
  // Passes on the result of fireCallback(); callers leave their statement on false. The slot and
  // the user data are looked up at the time of the call, so a callback that changes either through
  // a setter affects the callbacks after it.
  template <class A>
  bool fire(defrCallbackType_e type, A arg) {
    return fireCallback(c, s_.slots[type], kDefTypeNames[type], type, arg, s_.userData);
  }
  // For events without data: the callback gets a null pointer as its argument.
  bool fireVoid(defrCallbackType_e type) { return fire(type, static_cast<void*>(nullptr)); }
  // Lets version() choose between its two callbacks and specialNet() avoid parsing nets nobody
  // asked for.
  bool registered(defrCallbackType_e type) const { return s_.slots[type].fn != nullptr; }

  // Grammar pieces.
  bool ipoint(int& x, int& y);
  bool box(defiBox& b);
  // Rectangles (pt pt) while a '(' comes next.
  bool boxes(std::vector<defiBox>& into);
  // RECT pt pt (kept in `rects`) or POLYGON pt... (read, not kept); false
  // when neither comes next.
  bool shape(std::vector<defiBox>& rects);
  // The rest of + REGION: a region name or its rectangles.
  bool regionOption(std::string& name, std::vector<defiBox>& rects) {
    return c.isKw("(") ? boxes(rects) : c.expectName(name, "a region name");
  }
  bool orient(int& o);
  bool placement(int& status, int& x, int& y, int& o, const std::string& kw);
  // Only looks at the next token; use acceptKw("+") to consume it.
  bool isPlus() { return c.isKw("+"); }
  // True in front of the '+' of the next option or the ';' of the statement, neither of which is
  // consumed. Used to see whether an optional trailing value is present.
  bool atOptionEnd() { return c.isKw("+") || c.isSemi(); }
  // Skips the rest of an option: tokens up to the next '+' or ';' (with at_shape, also up to a
  // RECT or POLYGON, which follow options in blockages, slots and fills).
  void skipOption(bool at_shape = false);
  // + PROPERTY name value ...
  void props(PropHolder& h, const char* kind) { propReader_.list(h, kind, true); }
  bool antennaValue(defiAntennaList& l);

  // Statements and sections.
  void version();
  void propertyDefinitions();
  void dieArea();
  void siteLike(defrCallbackType_e type);
  void row();
  void tracks();
  void gcellGrid();
  void defaultCap();
  // A section "NAME n ; - obj ... ; ... END NAME" whose objects are read by
  // `object` (called after the '-').
  template <class F>
  void section(const char* name, defrCallbackType_e start, defrCallbackType_e end, F object);
  void skipSection(const std::string& name);
  void via();
  void region();
  void component();
  void pin();
  void pinProp();
  void blockage();
  template <class T>
  void slotOrFill(defrCallbackType_e type);
  void specialNet();
  void net();
  void group();
  bool connection(std::vector<std::string>& inst, std::vector<std::string>& pin,
                  std::vector<char>& must, std::vector<char>& synth, bool mustJoin);
  bool wiring(std::vector<defiWire>& wires, const std::string& type);
  // Special wiring after "+ ROUTED" (FIXED, COVER, or SHIELD with its shield
  // net name): paths with "+ SHAPE s" and "+ STYLE n" after a layer and width.
  // A '+' that starts the net's next option ends it, its keyword in `next`.
  bool specialWiring(defiNet& n, const std::string& wireType, const std::string& shieldNet, std::string& next);
  bool path(defiPath& p);
  bool pathRest(defiPath& p);
  // The options a net and a special net share (SOURCE, FIXEDBUMP, FREQUENCY,
  // ORIGINAL, USE, PATTERN, ESTCAP, WEIGHT, PROPERTY of `propKind`) after
  // their keyword; any other option is skipped. False on an error.
  bool netOption(defiNet& n, const std::string& kw, const char* propKind);
  bool vpin(defiVpin& v);

  ReaderCore& c;
  DefSettings& s_;
  PropReader propReader_;
  // Set at END; stops run() although the file may hold more text.
  bool ended_ = false;
};

// Reads "( x y )". The outputs are written as the tokens arrive, so after a failure x may already
// hold a new value.
bool DefParser::ipoint(int& x, int& y) {
  return c.expectKw("(") && c.expectInt(x, "an x coordinate") &&
         c.expectInt(y, "a y coordinate") && c.expectKw(")");
}

// Accepts two opposite corners in any order: ( 10 20 ) ( 0 5 ) gives xl 0, yl 5, xh 10, yh 20. The
// box is changed only after both points have been read.
bool DefParser::box(defiBox& b) {
  int x1, y1, x2, y2;
  if (!ipoint(x1, y1) || !ipoint(x2, y2)) return false;
  b.xl_ = std::min(x1, x2);
  b.yl_ = std::min(y1, y2);
  b.xh_ = std::max(x1, x2);
  b.yh_ = std::max(y1, y2);
  return true;
}

// Reading no rectangle at all is a success, so a caller that needs one must check for an empty
// list, as region() does. On failure the last element is an unfilled box, and the callers drop the
// whole object.
bool DefParser::boxes(std::vector<defiBox>& into) {
  while (c.isKw("(")) {
    into.emplace_back();
    if (!box(into.back())) return false;
  }
  return true;
}

// The result tells whether RECT or POLYGON was consumed, not whether the coordinates were good.
// The loops in blockage() and slotOrFill() therefore test c.ok() before they go round again.
bool DefParser::shape(std::vector<defiBox>& rects) {
  if (c.acceptKw("RECT")) {
    rects.emplace_back();
    box(rects.back());
  } else if (c.acceptKw("POLYGON")) {
    int x, y;
    // The points are read only to get past them; the loop ends at the first token that is not '('
    // or at a bad point.
    while (c.isKw("(") && ipoint(x, y)) {}
  } else {
    return false;
  }
  return true;
}

// The token is taken only if it is an orientation, so the error message still refers to the
// offending token. A word that is not one leaves a negative code in o, and the callers then
// abandon the object.
bool DefParser::orient(int& o) {
  if (!c.ok()) return false;
  const Token& t = c.lex.peek();
  if (t.kind == Token::Word && (o = orientCode(t.text)) >= 0) {
    c.lex.take();
    return true;
  }
  return c.expected("an orientation (N, W, S, E, FN, FW, FS or FE)");
}

// FIXED|COVER|PLACED pt orient, or UNPLACED (kw already read).
bool DefParser::placement(int& status, int& x, int& y, int& o, const std::string& kw) {
  // Position and orientation are both optional here. "+ UNPLACED ( 10 20 ) ;" stores the point and
  // leaves the orientation as it was, -1 in a fresh object.
  if (kw == "UNPLACED") {
    status = DEFI_COMPONENT_UNPLACED;
    // UNPLACED may still give a position.
    if (c.isKw("(")) {
      if (!ipoint(x, y)) return false;
      if (!atOptionEnd() && !orient(o)) return false;
    }
    return true;
  }
  // PLACED is the fallback, so callers must pass one of the four placement keywords and nothing
  // else.
  status = kw == "FIXED" ? DEFI_COMPONENT_FIXED
           : kw == "COVER" ? DEFI_COMPONENT_COVER : DEFI_COMPONENT_PLACED;
  return ipoint(x, y) && orient(o);
}

// Stops in front of the terminator so that the caller's loop sees the '+' or ';' itself. When the
// option has no values nothing is consumed.
void DefParser::skipOption(bool at_shape) {
  while (c.ok() && !atOptionEnd() && !(at_shape && (c.isKw("RECT") || c.isKw("POLYGON")))) {
    Token t = c.lex.take();
    // Without this test a file that ends inside an option would keep the loop waiting for a '+' or
    // ';' that cannot come.
    if (t.kind == Token::End) {
      c.expected("';'");
      return;
    }
    if (t.kind == Token::Bad) {
      c.error("binary data in the file", t.line);
      return;
    }
  }
}

// Both vectors grow together and only after the whole value was read, which keeps index i valid in
// each. "120 LAYER M1" followed by "80" gives values 120, 80 and layers "M1", ""; the empty string
// is what hasLayer() reports as absent.
bool DefParser::antennaValue(defiAntennaList& l) {
  int v;
  std::string layer;
  if (!c.expectInt(v, "an antenna value")) return false;
  if (c.acceptKw("LAYER") && !c.expectName(layer, "a layer name")) return false;
  l.v_.push_back(v);
  l.l_.push_back(layer);
  return true;
}

// ---------------------------------------------------------------- top level

void DefParser::run() {
  while (c.ok() && !ended_) {
    const Token& t = c.lex.peek();
    if (t.kind == Token::End) {
      c.expected("'END DESIGN'");
      break;
    }
    if (t.kind != Token::Word || t.text == ";") {
      c.expected("a DEF statement");
      break;
    }
    // Line and keyword are copied out of the peeked token before take() moves the lexer on. The
    // line is needed later, when the lexer has already passed the end of the statement.
    const int line = t.line;
    const std::string kw = upper(t.text);
    c.lex.take();
    std::string str;
    int v;
    double d;
    if (kw == "VERSION") version();
    else if (kw == "NAMESCASESENSITIVE") {
      if (c.expectOnOff(v) && c.expectSemi()) {
        // Replaces the value given to defrRead(), and does so before the callback runs.
        s_.caseSensitive = v;
        fire(defrCaseSensitiveCbkType, v);
      }
    } else if (kw == "DIVIDERCHAR" || kw == "BUSBITCHARS" || kw == "DESIGN" ||
               kw == "TECHNOLOGY" || kw == "ARRAY" || kw == "FLOORPLAN") {
      // These six statements share one form, a keyword, one name and ';', and differ only in the
      // callback they reach.
      defrCallbackType_e type = kw == "DIVIDERCHAR"   ? defrDividerCbkType
                                : kw == "BUSBITCHARS" ? defrBusBitCbkType
                                : kw == "DESIGN"      ? defrDesignCbkType
                                : kw == "TECHNOLOGY"  ? defrTechnologyCbkType
                                : kw == "ARRAY"       ? defrArrayNameCbkType
                                                      : defrFloorPlanNameCbkType;
      if (c.expectName(str, "a name") && c.expectSemi()) fire(type, str.c_str());
    } else if (kw == "UNITS") {
      if (c.expectKw("DISTANCE") && c.expectKw("MICRONS") &&
          c.expectNumber(d, "database units per micron") && c.expectSemi()) {
        // A scale of zero or below is an error, so UNITS DISTANCE MICRONS 0 ; does not reach the
        // callback. The saved line points at the statement itself.
        if (d <= 0) c.error("UNITS DISTANCE MICRONS must be positive", line);
        else fire(defrUnitsCbkType, d);
      }
    } else if (kw == "HISTORY") {
      // HISTORY is free text, so it is taken raw up to the semicolon instead of as tokens.
      if (!c.lex.rawUntilSemicolon(str)) c.expected("';' ending HISTORY");
      else fire(defrHistoryCbkType, str.c_str());
    } else if (kw == "PROPERTYDEFINITIONS") propertyDefinitions();
    else if (kw == "DIEAREA") dieArea();
    else if (kw == "SITE") siteLike(defrSiteCbkType);
    else if (kw == "CANPLACE") siteLike(defrCanplaceCbkType);
    else if (kw == "CANNOTOCCUPY") siteLike(defrCannotOccupyCbkType);
    else if (kw == "ROW") row();
    else if (kw == "TRACKS") tracks();
    else if (kw == "GCELLGRID") gcellGrid();
    else if (kw == "DEFAULTCAP") defaultCap();
    else if (kw == "VIAS") section("VIAS", defrViaStartCbkType, defrViaEndCbkType, [this] { via(); });
    else if (kw == "REGIONS")
      section("REGIONS", defrRegionStartCbkType, defrRegionEndCbkType, [this] { region(); });
    else if (kw == "COMPONENTS")
      section("COMPONENTS", defrComponentStartCbkType, defrComponentEndCbkType, [this] { component(); });
    else if (kw == "PINS") section("PINS", defrStartPinsCbkType, defrPinEndCbkType, [this] { pin(); });
    else if (kw == "PINPROPERTIES")
      section("PINPROPERTIES", defrPinPropStartCbkType, defrPinPropEndCbkType, [this] { pinProp(); });
    else if (kw == "BLOCKAGES")
      section("BLOCKAGES", defrBlockageStartCbkType, defrBlockageEndCbkType, [this] { blockage(); });
    else if (kw == "SLOTS")
      section("SLOTS", defrSlotStartCbkType, defrSlotEndCbkType, [this] { slotOrFill<defiSlot>(defrSlotCbkType); });
    else if (kw == "FILLS")
      section("FILLS", defrFillStartCbkType, defrFillEndCbkType, [this] { slotOrFill<defiFill>(defrFillCbkType); });
    else if (kw == "SPECIALNETS")
      section("SPECIALNETS", defrSNetStartCbkType, defrSNetEndCbkType, [this] { specialNet(); });
    else if (kw == "NETS") section("NETS", defrNetStartCbkType, defrNetEndCbkType, [this] { net(); });
    else if (kw == "GROUPS") section("GROUPS", defrGroupsStartCbkType, defrGroupsEndCbkType, [this] { group(); });
    else if (kw == "SCANCHAINS" || kw == "IOTIMINGS" || kw == "FLOORPLANCONSTRAINTS" ||
             kw == "TIMINGDISABLES" || kw == "PARTITIONS" || kw == "ASSERTIONS" ||
             kw == "CONSTRAINTS" || kw == "NONDEFAULTRULES" || kw == "STYLES")
      skipSection(kw);
    else if (kw == "BEGINEXT") {
      // An extension block may contain ';', so it is skipped by its closing keyword. atEnd() stops
      // the loop when ENDEXT is absent, and expectKw() then fails.
      c.countUnused(kw);
      while (!c.atEnd() && !c.isKw("ENDEXT")) c.lex.take();
      c.expectKw("ENDEXT");
    } else if (kw == "COMPONENTMASKSHIFT") {
      c.countUnused(kw);
      c.skipToSemi();
    } else if (kw == "END") {
      if (c.expectKw("DESIGN")) fireVoid(defrDesignEndCbkType);
      ended_ = true;  // nothing after END DESIGN is read
    } else {
      // A statement this reader does not know gives a warning, not an error, and reading continues
      // after the next ';'.
      c.warning("unknown statement '" + kw + "' skipped", line);
      c.countUnused(kw);
      c.skipToSemi();
    }
  }
}

// Fires exactly one of the two version callbacks. A numeric version goes to the double callback,
// unless only the string callback is registered; text that parseDouble() refuses goes to the
// string callback. With both registered, "5.8" reaches only the double one.
void DefParser::version() {
  std::string v;
  if (!c.expectName(v, "a version number") || !c.expectSemi()) return;
  double d;
  if (parseDouble(v, d) && (registered(defrVersionCbkType) || !registered(defrVersionStrCbkType)))
    fire(defrVersionCbkType, d);
  else
    fire(defrVersionStrCbkType, v.c_str());
}

// The section has no count and no '-' before its entries, so it cannot use section(). The loop
// ends at END, at a malformed entry or when a callback makes fire() return false.
void DefParser::propertyDefinitions() {
  if (!fireVoid(defrPropDefStartCbkType)) return;
  for (;;) {
    if (c.acceptKw("END")) {
      if (c.expectKw("PROPERTYDEFINITIONS")) fireVoid(defrPropDefEndCbkType);
      return;
    }
    // A new object for each entry, so values of one definition cannot carry over into the next.
    defiProp p;
    std::string obj;
    if (!c.expectKeyword(obj, "an object type or 'END PROPERTYDEFINITIONS'") ||
        !propReader_.definition(p, propKind(obj)) || !fire(defrPropCbkType, &p))
      return;
  }
}

void DefParser::dieArea() {
  // Two corners, or (DEF 5.6) the points of a polygon: the box bounds them.
  int x, y;
  if (!ipoint(x, y)) return;
  defiBox b;
  // The box starts at the first point rather than at zero. With points ( 100 100 ) and ( 200 300 )
  // a start at zero would give a lower left corner of 0 0 instead of 100 100.
  b.xl_ = b.xh_ = x;
  b.yl_ = b.yh_ = y;
  // Counts points, because a single one passes the loop below without an error but bounds no area.
  int n = 1;
  while (c.isKw("(")) {
    if (!ipoint(x, y)) return;
    // Every point widens the box, so the corners of an L shape 60 wide and 50 high from the origin
    // give 0 0 60 50; the notch is lost.
    b.xl_ = std::min(b.xl_, x);
    b.xh_ = std::max(b.xh_, x);
    b.yl_ = std::min(b.yl_, y);
    b.yh_ = std::max(b.yh_, y);
    ++n;
  }
  if (n < 2) {
    c.expected("a second DIEAREA point");
    return;
  }
  if (c.expectSemi()) fire(defrDieAreaCbkType, &b);
}

// SITE, CANPLACE and CANNOTOCCUPY have the same syntax, and `type` selects the callback. Unlike in
// a ROW, the DO ... STEP part is required.
void DefParser::siteLike(defrCallbackType_e type) {
  defiSite st;
  double f[4];
  if (!c.expectName(st.name_, "a site name") || !c.expectNumber(st.x_, "an x origin") ||
      !c.expectNumber(st.y_, "a y origin") || !orient(st.orient_) || !c.expectDoStep(f) || !c.expectSemi())
    return;
  // expectDoStep() delivers the counts first and then the steps: DO 10 BY 1 STEP 400 0 gives 10,
  // 1, 400, 0.
  st.xNum_ = f[0];
  st.yNum_ = f[1];
  st.xStep_ = f[2];
  st.yStep_ = f[3];
  fire(type, &st);
}

void DefParser::row() {
  defiRow r;
  if (!c.expectName(r.name_, "a row name") || !c.expectName(r.site_, "a site name") ||
      !c.expectNumber(r.x_, "an x origin") || !c.expectNumber(r.y_, "a y origin") ||
      !orient(r.orient_))
    return;
  // DO is optional, and so is STEP inside it. Each flag is set only after all its numbers were
  // read, so hasDo() or hasDoStep() returning 1 means that the values come from the file.
  if (c.acceptKw("DO")) {
    if (!c.expectNumber(r.xNum_, "a DO count") || !c.expectKw("BY") ||
        !c.expectNumber(r.yNum_, "a BY count"))
      return;
    r.hasDo_ = true;
    if (c.acceptKw("STEP")) {
      if (!c.expectNumber(r.xStep_, "an x step") || !c.expectNumber(r.yStep_, "a y step")) return;
      r.hasDoStep_ = true;
    }
  }
  while (c.acceptKw("+")) {
    std::string kw;
    if (!c.expectKeyword(kw, "a ROW option")) return;
    if (kw == "PROPERTY") props(r, "row");
    else skipOption();
  }
  if (c.expectSemi()) fire(defrRowCbkType, &r);
}

void DefParser::tracks() {
  defiTrack t;
  if (!c.expectName(t.dir_, "X or Y")) return;
  // Upper case first, so that "x" is accepted and the client still sees only "X" or "Y".
  t.dir_ = upper(t.dir_);
  if (t.dir_ != "X" && t.dir_ != "Y") {
    c.error("expected X or Y, found '" + t.dir_ + "'", c.lex.line());
    return;
  }
  if (!c.expectNumber(t.start_, "a track start") || !c.expectKw("DO") ||
      !c.expectNumber(t.num_, "a track count") || !c.expectKw("STEP") ||
      !c.expectNumber(t.step_, "a track step"))
    return;
  // Mask number and SAMEMASK are checked for syntax and dropped; defiTrack has no place for them.
  if (c.acceptKw("MASK")) {
    int m;
    if (!c.expectInt(m, "a mask number")) return;
    c.acceptKw("SAMEMASK");
  }
  if (c.acceptKw("LAYER")) {
    // The names have no separator or count, so the list runs to the ';'. LAYER without names gives
    // an empty list.
    while (c.ok() && !c.isSemi()) {
      std::string l;
      if (!c.expectName(l, "a layer name")) return;
      t.layers_.push_back(l);
    }
  }
  if (c.expectSemi()) fire(defrTrackCbkType, &t);
}

void DefParser::gcellGrid() {
  defiGcellGrid g;
  if (!c.expectName(g.dir_, "X or Y")) return;
  g.dir_ = upper(g.dir_);
  if (g.dir_ != "X" && g.dir_ != "Y") {
    c.error("expected X or Y, found '" + g.dir_ + "'", c.lex.line());
    return;
  }
  // Start and count must be integers here, while tracks() accepts any number for them. The chain
  // stops at the first mismatch, and the callback runs only when every part was read.
  if (c.expectInt(g.start_, "a grid start") && c.expectKw("DO") &&
      c.expectInt(g.num_, "a grid count") && c.expectKw("STEP") &&
      c.expectNumber(g.step_, "a grid step") && c.expectSemi())
    fire(defrGcellGridCbkType, &g);
}

// Works like section(), but by hand: the entries begin with MINPINS instead of '-', and no end
// callback is fired.
void DefParser::defaultCap() {
  int n;
  // Taken before the count is read, so that the mismatch warning at the end points to the head of
  // the section.
  const int line = c.lex.line();
  if (!c.expectInt(n, "a count") || !c.expectSemi()) return;
  if (n < 0) {
    c.error("a negative DEFAULTCAP count", line);
    return;
  }
  if (!fire(defrDefaultCapCbkType, n)) return;
  int found = 0;
  for (;;) {
    if (c.acceptKw("END")) {
      if (!c.expectKw("DEFAULTCAP")) return;
      break;
    }
    defiPinCap pc;
    if (!c.expectKw("MINPINS") || !c.expectInt(pc.minPins_, "a pin count") ||
        !c.expectKw("WIRECAP") || !c.expectNumber(pc.cap_, "a wire capacitance") || !c.expectSemi())
      return;
    ++found;
    if (!fire(defrPinCapCbkType, &pc)) return;
  }
  // A wrong count is only a warning, since the entries were already delivered. DEFAULTCAP 3 with
  // two MINPINS lines gives two PinCap callbacks and then the warning.
  if (found != n)
    c.warning("DEFAULTCAP declares " + std::to_string(n) + " entries but holds " +
                  std::to_string(found), line);
}

// Defined after run(), which is enough because the template is instantiated within this file. F
// may be any callable without arguments.
template <class F>
void DefParser::section(const char* name, defrCallbackType_e start, defrCallbackType_e end, F object) {
  int n;
  const int line = c.lex.line();
  if (!c.expectInt(n, "an object count") || !c.expectSemi()) return;
  if (n < 0) {
    c.error(std::string("a negative ") + name + " count", line);
    return;
  }
  // The client gets the count as the file declares it. It can serve to reserve space but may
  // differ from the number of objects that follow.
  if (!fire(start, n)) return;
  long found = 0;
  for (;;) {
    // object() returns nothing, so this test is what ends the section after an error in an object.
    if (!c.ok()) return;
    if (c.acceptKw("END")) {
      if (!c.expectKw(name)) return;
      break;
    }
    if (!c.acceptKw("-")) {
      c.expected(std::string("'-' or 'END ") + name + "'");
      return;
    }
    // Counted before the object is read, so objects that are skipped as unused count as well.
    ++found;
    object();
  }
  if (found != n)
    c.warning(std::string(name) + " declares " + std::to_string(n) + " objects but holds " +
                  std::to_string(found), line);
  fireVoid(end);
}

// `name` is the upper-case keyword; it serves both as the label in the unused count and as the
// word to look for after END.
void DefParser::skipSection(const std::string& name) {
  c.countUnused(name);
  c.skipToEnd(name, true);
}

// ---------------------------------------------------------------- objects

void DefParser::via() {
  defiVia v;
  if (!c.expectName(v.name_, "a via name")) return;
  while (c.acceptKw("+")) {
    std::string kw;
    if (!c.expectKeyword(kw, "a via option")) return;
    if (kw == "PATTERNNAME") {
      if (!c.expectName(v.pattern_, "a pattern name")) return;
    } else if (kw == "RECT") {
      // Layer and box are held in locals and appended together at the end, so that layerName(i)
      // and layerRect(i) belong to the same + RECT.
      std::string layer;
      defiBox b;
      if (!c.expectName(layer, "a layer name")) return;
      // After the layer name a '+' can only introduce MASK, as in "+ RECT M1 + MASK 2 ( 0 0 ) ( 10
      // 10 )". Left to the outer loop, it would be taken for a new option and the rectangle would
      // be lost.
      if (c.acceptKw("+")) {  // + MASK n
        int m;
        if (!c.expectKw("MASK") || !c.expectInt(m, "a mask number")) return;
      }
      if (!box(b)) return;
      v.layers_.push_back(layer);
      v.rects_.push_back(b);
    } else {
      skipOption();
    }
  }
  if (c.expectSemi()) fire(defrViaCbkType, &v);
}

void DefParser::region() {
  defiRegion r;
  if (!c.expectName(r.name_, "a region name")) return;
  if (!boxes(r.rects_)) return;
  // boxes() accepts an empty list, but a region without any rectangle is an error.
  if (r.rects_.empty()) {
    c.expected("a region rectangle");
    return;
  }
  while (c.acceptKw("+")) {
    std::string kw;
    if (!c.expectKeyword(kw, "a region option")) return;
    if (kw == "TYPE") {
      if (!c.expectName(r.type_, "FENCE or GUIDE")) return;
      r.type_ = upper(r.type_);
    } else if (kw == "PROPERTY") {
      props(r, "region");
    } else {
      skipOption();
    }
  }
  if (c.expectSemi()) fire(defrRegionCbkType, &r);
}

void DefParser::component() {
  defiComponent co;
  if (!c.expectName(co.id_, "a component name") || !c.expectName(co.macro_, "a macro name")) return;
  // The net names carry no count or brackets; the first '+' or ';' ends them. A component without
  // nets passes straight through.
  while (c.ok() && !atOptionEnd()) {
    std::string n;
    if (!c.expectName(n, "a net name")) return;
    co.nets_.push_back(n);
  }
  while (c.acceptKw("+")) {
    std::string kw;
    if (!c.expectKeyword(kw, "a component option")) return;
    if (kw == "FIXED" || kw == "COVER" || kw == "PLACED" || kw == "UNPLACED") {
      if (!placement(co.status_, co.x_, co.y_, co.orient_, kw)) return;
    } else if (kw == "SOURCE") {
      if (!c.expectName(co.source_, "a source")) return;
      co.source_ = upper(co.source_);
    } else if (kw == "EEQMASTER") {
      if (!c.expectName(co.eeq_, "a macro name")) return;
    } else if (kw == "GENERATE") {
      if (!c.expectName(co.generate_, "a generator name")) return;
      // The macro name is optional, and only the end of the option shows that it is absent. In
      // that case macroName() stays "".
      if (!atOptionEnd() && !c.expectName(co.generateMacro_, "a macro name")) return;
    } else if (kw == "WEIGHT") {
      if (!c.expectInt(co.weight_, "a weight")) return;
      // Set only after the number was read, which lets a client tell WEIGHT 0 from no weight.
      co.hasWeight_ = true;
    } else if (kw == "REGION") {
      // "+ REGION r1" sets the name, "+ REGION ( 0 0 ) ( 10 10 )" appends rectangles.
      if (!regionOption(co.region_, co.regionRects_)) return;
    } else if (kw == "FOREIGN") {
      if (!c.expectName(co.foreign_, "a foreign name") || !ipoint(co.foreignX_, co.foreignY_) ||
          !orient(co.foreignOrient_))
        return;
    } else if (kw == "PROPERTY") {
      props(co, "component");
    } else {
      skipOption();
    }
  }
  if (c.expectSemi()) fire(defrComponentCbkType, &co);
}

void DefParser::pin() {
  defiPin p;
  const int line = c.lex.line();
  if (!c.expectName(p.name_, "a pin name")) return;
  // Points into p.models_, whose growth can move the elements, so it must be set again after every
  // emplace_back() on that vector. Null means that no model has been started.
  defiPinAntennaModel* model = nullptr;
  // Creates the first model on demand. ANTENNAPINGATEAREA 5, then ANTENNAMODEL OXIDE2 and
  // ANTENNAPINGATEAREA 7, gives two models: OXIDE1 holding 5 and OXIDE2 holding 7.
  auto currentModel = [&]() -> defiPinAntennaModel& {
    if (!model) {  // gate and CAR values before any ANTENNAMODEL belong to OXIDE1
      p.models_.emplace_back();
      p.models_.back().oxide_ = "OXIDE1";
      model = &p.models_.back();
    }
    return *model;
  };
  while (c.acceptKw("+")) {
    std::string kw;
    if (!c.expectKeyword(kw, "a pin option")) return;
    bool ok = true;
    if (kw == "NET") ok = c.expectName(p.net_, "a net name");
    else if (kw == "SPECIAL") p.special_ = true;
    else if (kw == "DIRECTION") {
      ok = c.expectName(p.direction_, "a pin direction");
      p.direction_ = upper(p.direction_);
    } else if (kw == "USE") {
      ok = c.expectName(p.use_, "a pin use");
      p.use_ = upper(p.use_);
    } else if (kw == "LAYER") {
      // Layer and rectangle go through locals so that layer_ and rect_ are replaced together; a
      // later LAYER option overwrites both.
      std::string layer;
      ok = c.expectName(layer, "a layer name");
      int m;
      double v;
      // MASK, SPACING and DESIGNRULEWIDTH may stand between the layer name and the rectangle.
      // Their values are read and not kept; any other word here is an error.
      while (ok && !c.isKw("(")) {
        if (c.acceptKw("MASK")) ok = c.expectInt(m, "a mask number");
        else if (c.acceptKw("SPACING") || c.acceptKw("DESIGNRULEWIDTH")) ok = c.expectNumber(v, "a value");
        else ok = c.expected("a pin rectangle");
      }
      defiBox b;
      if (ok && (ok = box(b))) {
        p.layer_ = layer;
        p.rect_ = b;
      }
    } else if (kw == "FIXED" || kw == "COVER" || kw == "PLACED" || kw == "UNPLACED") {
      ok = placement(p.status_, p.x_, p.y_, p.orient_, kw);
    } else if (kw == "ANTENNAPINPARTIALMETALAREA") ok = antennaValue(p.pma_);
    else if (kw == "ANTENNAPINPARTIALMETALSIDEAREA") ok = antennaValue(p.pmsa_);
    else if (kw == "ANTENNAPINDIFFAREA") ok = antennaValue(p.diff_);
    else if (kw == "ANTENNAPINPARTIALCUTAREA") ok = antennaValue(p.pca_);
    else if (kw == "ANTENNAMODEL") {
      // Starts a new entry every time, even when the same oxide name appeared before. The gate and
      // CAR options after it go to this entry.
      p.models_.emplace_back();
      model = &p.models_.back();
      ok = c.expectName(model->oxide_, "an oxide model");
      model->oxide_ = upper(model->oxide_);
    } else if (kw == "ANTENNAPINGATEAREA") ok = antennaValue(currentModel().gate_);
    else if (kw == "ANTENNAPINMAXAREACAR") ok = antennaValue(currentModel().maxArea_);
    else if (kw == "ANTENNAPINMAXSIDEAREACAR") ok = antennaValue(currentModel().maxSide_);
    else if (kw == "ANTENNAPINMAXCUTCAR") ok = antennaValue(currentModel().maxCut_);
    else if (kw == "PORT") {
      // Ports of DEF 5.7: their LAYER and placement options follow as usual.
    } else skipOption();
    if (!ok) return;
  }
  if (!c.expectSemi()) return;
  // The net name is mandatory. This can be checked only after all options, which may come in any
  // order, so the message uses the line saved at the start.
  if (p.net_.empty()) {
    c.error("pin '" + p.name_ + "' has no + NET", line);
    return;
  }
  fire(defrPinCbkType, &p);
}

void DefParser::pinProp() {
  defiPinProp pp;
  if (!c.expectName(pp.inst_, "PIN or a component name") || !c.expectName(pp.pin_, "a pin name"))
    return;
  // defiPinProp::isPin() compares with "PIN" exactly, so a lower-case "pin" in the file has to be
  // normalised here.
  if (iequals(pp.inst_, "PIN")) pp.inst_ = "PIN";
  while (c.acceptKw("+")) {
    std::string kw;
    if (!c.expectKeyword(kw, "PROPERTY")) return;
    if (kw == "PROPERTY") props(pp, "componentpin");
    else skipOption();
  }
  if (c.expectSemi()) fire(defrPinPropCbkType, &pp);
}

void DefParser::blockage() {
  defiBlockage b;
  std::string kind;
  if (!c.expectKeyword(kind, "LAYER or PLACEMENT")) return;
  if (kind == "LAYER") {
    if (!c.expectName(b.layer_, "a layer name")) return;
  } else if (kind == "PLACEMENT") {
    b.placement_ = true;
  } else {
    c.error("expected LAYER or PLACEMENT, found '" + kind + "'", c.lex.line());
    return;
  }
  // Options and shapes may be mixed in any order. The loop ends at the first token that is neither
  // '+' nor RECT nor POLYGON, and that token must be the ';'.
  for (;;) {
    if (!c.ok()) return;
    if (c.acceptKw("+")) {
      std::string kw;
      if (!c.expectKeyword(kw, "a blockage option")) return;
      if (kw == "COMPONENT") {
        if (!c.expectName(b.component_, "a component name")) return;
      } else if (kw == "SLOTS") b.slots_ = true;
      else if (kw == "FILLS") b.fills_ = true;
      else if (kw == "PUSHDOWN") b.pushdown_ = true;
      else skipOption(true);
    } else if (!shape(b.rects_)) {
      break;
    }
  }
  if (c.expectSemi()) fire(defrBlockageCbkType, &b);
}

// T must have layer_ and rects_ members and grant this class access, as defiSlot and defiFill do.
template <class T>
void DefParser::slotOrFill(defrCallbackType_e type) {
  T obj;
  // Such an entry fires no callback, but section() still counts it, so it causes no warning about
  // the number of objects.
  if (!c.isKw("LAYER")) {  // FILLS of vias (DEF 5.7) are skipped
    c.countUnused(type == defrSlotCbkType ? "SLOT" : "FILL");
    c.skipToSemi();
    return;
  }
  c.lex.take();
  if (!c.expectName(obj.layer_, "a layer name")) return;
  for (;;) {
    if (!c.ok()) return;
    if (c.acceptKw("+")) skipOption(true);
    else if (!shape(obj.rects_)) break;
  }
  if (c.expectSemi()) fire(type, &obj);
}

// Without an SNet callback a special net is skipped (counted as unused).
void DefParser::specialNet() {
  // Here the text of the net is not parsed at all, so errors inside it go unnoticed. The other
  // object methods parse even when no callback is registered.
  if (!registered(defrSNetCbkType)) {
    c.countUnused("SNet");
    c.skipToSemi();
    return;
  }
  defiNet n;
  if (!c.expectName(n.name_, "a special net name")) return;
  while (c.isKw("("))
    if (!connection(n.inst_, n.pin_, n.mustJoin_, n.synth_, false)) return;
  // Shared with specialWiring(), which can only recognise the end of a route by taking the next
  // '+' and its keyword. In "+ ROUTED M1 200 ( 0 0 ) ( 50 * ) + USE POWER ;" it returns with kw
  // set to USE, and the next turn must handle USE without reading another '+'.
  std::string kw;
  bool pending = false;  // kw holds the keyword of an option whose '+' was taken
  while (pending || c.acceptKw("+")) {
    if (!pending && !c.expectKeyword(kw, "a special net option")) return;
    pending = false;
    bool ok = true;
    if (kw == "FIXED" || kw == "COVER" || kw == "ROUTED") {
      ok = specialWiring(n, kw, "", kw);
      // An empty kw means that the route ended without a new option, so the loop condition looks
      // for the '+' itself.
      pending = ok && !kw.empty();
    } else if (kw == "SHIELD") {
      std::string shieldNet;
      ok = c.expectName(shieldNet, "a shield net name") && specialWiring(n, kw, shieldNet, kw);
      pending = ok && !kw.empty();
    } else {
      ok = netOption(n, kw, "specialnet");  // VOLTAGE, WIDTH, SPACING and the like are skipped
    }
    if (!ok) return;
  }
  if (c.expectSemi()) fire(defrSNetCbkType, &n);
}

// Adds one wire or one shield to the net and reads its paths, separated by NEW. On success `next`
// is empty, or it holds the keyword of an option whose '+' is already consumed.
bool DefParser::specialWiring(defiNet& n, const std::string& wireType, const std::string& shieldNet,
                              std::string& next) {
  const std::string type = wireType;  // `next` may be the caller's string that holds it
  next.clear();
  // With defrSetAddPathToNet the paths go into a wire of the net; without it a
  // SHIELD route is kept as a shield of the net (its name and paths) and the
  // paths of the other routes are counted as unused.
  const bool asShield = type == "SHIELD" && !s_.addPathToNet;
  // Points into the element just appended. Nothing below grows n.wires_ or n.shields_, so it stays
  // valid through the loop.
  std::vector<defiPath>* paths = nullptr;
  if (asShield) {
    n.shields_.emplace_back();
    n.shields_.back().name_ = shieldNet;
    paths = &n.shields_.back().paths_;
  } else {
    // The wire is added even when its paths will not be kept, so numWires() and wireType() do not
    // depend on defrSetAddPathToNet().
    n.wires_.emplace_back();
    n.wires_.back().type_ = type;
    n.wires_.back().shieldNet_ = shieldNet;
    paths = &n.wires_.back().paths_;
  }
  for (;;) {
    defiPath p;
    bool ok = path(p);
    // "+ SHAPE s" and "+ STYLE n" belong to the path; any other '+' starts
    // the net's next option.
    while (ok && c.acceptKw("+")) {
      std::string kw;
      if (!c.expectKeyword(kw, "a special net option")) return false;
      if (kw == "SHAPE") {
        std::string shape;
        if (!c.expectName(shape, "a shape")) return false;
        p.items_.emplace_back();
        p.items_.back().type = DEFIPATH_SHAPE;
        p.items_.back().text = upper(shape);
      } else if (kw == "STYLE") {
        int st;
        if (!c.expectInt(st, "a style number")) return false;
        p.items_.emplace_back();
        p.items_.back().type = DEFIPATH_STYLE;
        p.items_.back().v[0] = st;
      } else {
        // Leaves only the inner loop. The path read so far is complete and still has to be stored
        // below before the function returns.
        next = kw;
        break;
      }
      // SHAPE and STYLE come before or between points, so the same path goes on: "M1 200 + SHAPE
      // STRIPE ( 0 0 ) ( 100 0 )" gives the items layer, width, shape, point, point.
      ok = pathRest(p);
    }
    if (!ok) return false;
    if (s_.addPathToNet || asShield) paths->push_back(std::move(p));
    else c.countUnused("Path");
    if (!next.empty() || !c.acceptKw("NEW")) return true;
  }
}

bool DefParser::connection(std::vector<std::string>& inst, std::vector<std::string>& pin,
                           std::vector<char>& must, std::vector<char>& synth, bool mustJoin) {
  std::string i, p;
  if (!c.expectKw("(") || !c.expectName(i, "a component name or PIN") ||
      !c.expectName(p, "a pin name"))
    return false;
  bool syn = false;
  if (c.acceptKw("+")) {
    if (!c.expectKw("SYNTHESIZED")) return false;
    syn = true;
  }
  if (!c.expectKw(")")) return false;
  // The four vectors are appended together and only after the ')' was read. The accessors check an
  // index against inst_ alone, so the others must have the same length.
  inst.push_back(i);
  pin.push_back(p);
  must.push_back(mustJoin);
  synth.push_back(syn);
  return true;
}

// One path: layer [TAPER|TAPERRULE r] [STYLE n] then points, vias and options,
// up to NEW, '+' or ';'.
bool DefParser::path(defiPath& p) {
  std::string layer;
  if (!c.expectName(layer, "a layer name")) return false;
  p.items_.emplace_back();
  p.items_.back().type = DEFIPATH_LAYER;
  p.items_.back().text = layer;
  double d;
  // Points start with '(' and vias with a name, so a number right after the layer can only be a
  // width. It is peeked first because regular wiring leaves it out.
  if (c.peekNumber(d)) {  // routing width (special wiring)
    int w;
    if (!c.expectInt(w, "a width")) return false;
    p.items_.emplace_back();
    p.items_.back().type = DEFIPATH_WIDTH;
    p.items_.back().v[0] = w;
  }
  return pathRest(p);
}

// The points, vias and options of a path, up to NEW, '+' or ';'.
bool DefParser::pathRest(defiPath& p) {
  // The returned reference is valid only until the next add(), which can move the items.
  auto add = [&](int type) -> defiPath::Item& {
    p.items_.emplace_back();
    p.items_.back().type = type;
    return p.items_.back();
  };
  // afterVia is true only directly behind a via; a rotation or a DO array is recognised just
  // there. Elsewhere a word such as N is read as a via name.
  bool havePoint = false, afterVia = false;
  // Values of the last point, used to resolve '*'. For ( 0 0 5 ) ( 100 * ) ( * 40 * ) the results
  // are 0 0 with extension 5, then 100 0, then 100 40 with extension 5, because a point without an
  // extension leaves pext alone.
  int px = 0, py = 0, pext = 0;
  for (;;) {
    if (!c.ok()) return false;
    if (atOptionEnd() || c.isKw("NEW")) return true;
    if (c.acceptKw("(")) {
      int v[3];
      int n = 0;
      // Reads at most three values; a fourth is left in place and makes the expectKw(")") below
      // fail.
      while (c.ok() && !c.isKw(")") && n < 3) {
        if (c.acceptKw("*")) {
          // '*' repeats the coordinate (or extension) of the point before.
          if (n < 2 && !havePoint) return c.expected("a coordinate ('*' needs an earlier point)");
          v[n] = n == 0 ? px : n == 1 ? py : pext;
          ++n;
        } else if (!c.expectInt(v[n++], "a coordinate")) {
          return false;
        }
      }
      if (n < 2) return c.expected("a coordinate");
      if (!c.expectKw(")")) return false;
      px = v[0];
      py = v[1];
      havePoint = true;
      afterVia = false;
      // The third value alone makes the difference between the two item types, so getFlushPoint()
      // is meant for the one and getPoint() for the other.
      if (n == 3) {
        pext = v[2];
        defiPath::Item& it = add(DEFIPATH_FLUSHPOINT);
        it.v[0] = v[0];
        it.v[1] = v[1];
        it.v[2] = v[2];
      } else {
        defiPath::Item& it = add(DEFIPATH_POINT);
        it.v[0] = v[0];
        it.v[1] = v[1];
      }
      continue;
    }
    std::string kw;
    const Token& t = c.lex.peek();
    if (t.kind == Token::Bad) return c.expected("a routing point or via");
    // Upper case is used for matching keywords only. Via and rule names are read through
    // expectName(), so they are not stored from this copy.
    kw = upper(t.text);
    int o;
    if (kw == "TAPER") {
      c.lex.take();
      add(DEFIPATH_TAPER);
    } else if (kw == "TAPERRULE") {
      c.lex.take();
      std::string r;
      if (!c.expectName(r, "a taper rule name")) return false;
      add(DEFIPATH_TAPERRULE).text = r;
    } else if (kw == "STYLE") {
      c.lex.take();
      int st;
      if (!c.expectInt(st, "a style number")) return false;
      add(DEFIPATH_STYLE).v[0] = st;
    } else if (kw == "MASK") {
      c.lex.take();
      int m;
      if (!c.expectInt(m, "a mask number")) return false;
    } else if (kw == "RECT" || kw == "VIRTUAL") {
      // DEF 5.8 rectangles and virtual points of a route are not kept.
      c.lex.take();
      int a;
      if (!c.expectKw("(")) return false;
      while (c.ok() && !c.isKw(")"))
        if (!c.expectInt(a, "a coordinate")) return false;
      if (!c.expectKw(")")) return false;
    } else if (kw == "DO" && afterVia) {
      double f[4];
      if (!c.expectDoStep(f)) return false;
      defiPath::Item& it = add(DEFIPATH_VIADATA);
      for (int k = 0; k < 4; ++k) {
        // Converting a double outside the int range is undefined, so the range is tested first. A
        // fraction is cut off: 2.7 becomes 2.
        if (f[k] < INT_MIN || f[k] > INT_MAX) return c.expected("a via array value");
        it.v[k] = static_cast<int>(f[k]);
      }
    } else if (afterVia && (o = orientCode(t.text)) >= 0) {
      c.lex.take();
      add(DEFIPATH_VIAROTATION).v[0] = o;
    } else {
      std::string via;
      // A stray ')' or '*' must not become a via name.
      if (kw == ")" || kw == "*" || !c.expectName(via, "a via name or a routing point"))
        return c.expected("a via name or a routing point");
      add(DEFIPATH_VIA).text = via;
      afterVia = true;
      // Jumps past the reset below, which every other item that reaches the end of the loop goes
      // through.
      continue;
    }
    afterVia = false;
  }
}

// After "+ ROUTED" (or FIXED, COVER, NOSHIELD): paths separated by NEW.
bool DefParser::wiring(std::vector<defiWire>& wires, const std::string& type) {
  wires.emplace_back();
  // Stays valid because `wires` does not grow while the paths are read.
  defiWire& w = wires.back();
  w.type_ = type;
  for (;;) {
    defiPath p;
    if (!path(p)) return false;
    if (s_.addPathToNet) w.paths_.push_back(std::move(p));
    else c.countUnused("Path");
    if (!c.acceptKw("NEW")) return true;
  }
}

bool DefParser::vpin(defiVpin& v) {
  if (!c.expectName(v.name_, "a virtual pin name")) return false;
  if (c.acceptKw("LAYER") && !c.expectName(v.layer_, "a layer name")) return false;
  if (!box(v.rect_)) return false;
  const Token& t = c.lex.peek();
  if (t.kind == Token::Word && (iequals(t.text, "PLACED") || iequals(t.text, "FIXED") || iequals(t.text, "COVER"))) {
    // Only the first letter is kept: "placed" gives 'P'. It is read before take(), since t refers
    // to the lexer's current token.
    v.status_ = static_cast<char>(toupper(static_cast<unsigned char>(t.text[0])));
    c.lex.take();
    if (!ipoint(v.x_, v.y_) || !orient(v.orient_)) return false;
  }
  return true;
}

// A repeated option overwrites the earlier value. SOURCE, USE and PATTERN are stored in upper
// case, whereas ORIGINAL names a net and keeps its spelling. The has flags follow the success of
// the number they belong to.
bool DefParser::netOption(defiNet& n, const std::string& kw, const char* propKind) {
  bool ok = true;
  if (kw == "SOURCE") {
    ok = c.expectName(n.source_, "a source");
    n.source_ = upper(n.source_);
  } else if (kw == "FIXEDBUMP") {
    n.fixedbump_ = true;
  } else if (kw == "FREQUENCY") {
    ok = c.expectNumber(n.frequency_, "a frequency");
    n.hasFrequency_ = ok;
  } else if (kw == "ORIGINAL") {
    ok = c.expectName(n.original_, "a net name");
  } else if (kw == "USE") {
    ok = c.expectName(n.use_, "a net use");
    n.use_ = upper(n.use_);
  } else if (kw == "PATTERN") {
    ok = c.expectName(n.pattern_, "a pattern");
    n.pattern_ = upper(n.pattern_);
  } else if (kw == "ESTCAP") {
    ok = c.expectNumber(n.cap_, "a capacitance");
    n.hasCap_ = ok;
  } else if (kw == "WEIGHT") {
    ok = c.expectInt(n.weight_, "a weight");
    n.hasWeight_ = ok;
  } else if (kw == "PROPERTY") {
    props(n, propKind);
  } else {
    skipOption();
  }
  return ok;
}

void DefParser::net() {
  defiNet n;
  // "- MUSTJOIN ( c1 A )" is a net without a name whose connection is flagged as must-join, but "-
  // MUSTJOIN + USE SIGNAL" is a net that happens to have this name. The '(' decides between them.
  if (c.isKw("MUSTJOIN")) {
    c.lex.take();
    if (!c.isKw("(")) {  // a net that is named MUSTJOIN
      n.name_ = "MUSTJOIN";
    } else if (!connection(n.inst_, n.pin_, n.mustJoin_, n.synth_, true)) {
      return;
    }
  } else if (!c.expectName(n.name_, "a net name")) {
    return;
  }
  while (c.isKw("("))
    if (!connection(n.inst_, n.pin_, n.mustJoin_, n.synth_, false)) return;
  while (c.acceptKw("+")) {
    std::string kw;
    if (!c.expectKeyword(kw, "a net option")) return;
    bool ok = true;
    if (kw == "FIXED" || kw == "COVER" || kw == "ROUTED" || kw == "NOSHIELD") {
      ok = wiring(n.wires_, kw);
    } else if (kw == "SHIELDNET") {
      std::string s;
      ok = c.expectName(s, "a shield net name");
      n.shieldNets_.push_back(s);
    } else if (kw == "VPIN") {
      n.vpins_.emplace_back();
      ok = vpin(n.vpins_.back());
    } else if (kw == "SUBNET") {
      n.subnets_.emplace_back();
      // Remains valid for the whole branch, as n.subnets_ does not grow in it.
      defiSubnet& sn = n.subnets_.back();
      ok = c.expectName(sn.name_, "a subnet name");
      while (ok && c.isKw("(")) ok = connection(sn.inst_, sn.pin_, sn.mustJoin_, sn.synth_, false);
      // Subnet options have no '+' before them, so words are peeked until one does not fit.
      // NONDEFAULTRULE must come before the wiring: a path runs up to NEW, '+' or ';' and would
      // take the word as a via name.
      for (;;) {
        if (!ok) break;
        const Token& t = c.lex.peek();
        if (t.kind != Token::Word) break;
        std::string k = upper(t.text);
        if (k == "NONDEFAULTRULE") {
          c.lex.take();
          ok = c.expectName(sn.ndr_, "a rule name");
        } else if (k == "FIXED" || k == "COVER" || k == "ROUTED" || k == "NOSHIELD") {
          c.lex.take();
          ok = wiring(sn.wires_, k);
        } else {
          break;
        }
      }
    } else if (kw == "NONDEFAULTRULE") {
      ok = c.expectName(n.ndr_, "a rule name");
    } else {
      ok = netOption(n, kw, "net");
    }
    if (!ok) return;
  }
  if (c.expectSemi()) fire(defrNetCbkType, &n);
}

// Name and members are delivered at once, each by its own callback, and the group object follows
// at the end. Since defiGroup stores no members, a client has to collect them between the
// GroupName and the Group callback.
void DefParser::group() {
  defiGroup g;
  if (!c.expectName(g.name_, "a group name")) return;
  if (!fire(defrGroupNameCbkType, g.name_.c_str())) return;
  while (c.ok() && !atOptionEnd()) {
    std::string m;
    if (!c.expectName(m, "a group member") || !fire(defrGroupMemberCbkType, m.c_str())) return;
  }
  while (c.acceptKw("+")) {
    std::string kw;
    if (!c.expectKeyword(kw, "a group option")) return;
    if (kw == "SOFT") {
      // The limits may appear in any order and without a '+'. The first other word ends the list,
      // so SOFT alone is valid and sets no flag.
      for (;;) {
        int v;
        if (c.acceptKw("MAXHALFPERIMETER")) {
          if (!c.expectInt(v, "a half perimeter")) return;
          g.hasPerim_ = true;
          g.perim_ = v;
        } else if (c.acceptKw("MAXX")) {
          if (!c.expectInt(v, "a maximum x")) return;
          g.hasMaxX_ = true;
          g.maxX_ = v;
        } else if (c.acceptKw("MAXY")) {
          if (!c.expectInt(v, "a maximum y")) return;
          g.hasMaxY_ = true;
          g.maxY_ = v;
        } else {
          break;
        }
      }
    } else if (kw == "REGION") {
      if (!regionOption(g.region_, g.regionRects_)) return;
    } else if (kw == "PROPERTY") {
      props(g, "group");
    } else {
      skipOption();
    }
  }
  if (c.expectSemi()) fire(defrGroupCbkType, &g);
}

}  // namespace lefdef_detail

// ---------------------------------------------------------------- interface

using lefdef_detail::defSettings;

int defrInit() {
  // Assigning a fresh object clears callbacks, options, hooks, aliases and the results of the last
  // read in one step. A field added to DefSettings is covered as long as it has a default value.
  defSettings() = lefdef_detail::DefSettings();
  return 0;
}

// defrRead() overwrites this with its own argument, so the call has an effect only from within a
// callback, for the callbacks that follow.
void defrSetUserData(defiUserData data) { defSettings().userData = data; }
void defrSetAddPathToNet() { defSettings().addPathToNet = true; }
void defrSetMallocFunction(defrMallocFunction f) { defSettings().hooks.mallocFn = f; }
void defrSetReallocFunction(defrReallocFunction f) { defSettings().hooks.reallocFn = f; }
void defrSetFreeFunction(defrFreeFunction f) { defSettings().hooks.freeFn = f; }
void defrSetLineNumberFunction(defrLineNumberFunction f) { defSettings().lineFn = f; }
void defrSetDeltaNumberLines(int delta) { defSettings().delta = delta; }
// Also replaced by the argument of defrRead() when a read starts.
void defrSetCaseSensitivity(int caseSense) { defSettings().caseSensitive = caseSense; }
// Must be set before defrRead(), which passes it to the core at the start.
void defrSetRegisterUnusedCallbacks() { defSettings().registerUnused = true; }

// Adding a=1, b=2 and then a=3 leaves a=3, b=2: a known key is updated in place and keeps its
// position. A null key is ignored and a null value is stored as "".
void defrAddAlias(const char* key, const char* value, int marked) {
  if (!key) return;
  auto& aliases = defSettings().aliases;
  for (auto& a : aliases)
    if (a.key == key) {
      a.data = value ? value : "";
      a.marked = marked;
      return;
    }
  lefdef_detail::DefAlias a;
  a.key = key;
  a.data = value ? value : "";
  a.marked = marked;
  aliases.push_back(a);
}

void defrPrintUnusedCallbacks(FILE* f) {
  defSettings().printUnused(f, "DEF");
}

// The counting option and the line hook have to be in place before load() and run() use the core.
// When load() fails nothing is parsed, but the results are still recorded and the status returned.
int defrRead(FILE* file, const char* fileName, defiUserData userData, int caseSensitive) {
  auto& s = defSettings();
  s.userData = userData;
  s.caseSensitive = caseSensitive;
  lefdef_detail::ReaderCore core("DEF", fileName, "defRWarning.log", s.hooks);
  core.setCountUnused(s.registerUnused);
  core.lex.setLineHook(s.lineFn, s.delta);
  const bool loaded = core.load(file);
  if (loaded) {
    lefdef_detail::DefParser parser(core, s);
    parser.run();
  }
  // The core is destroyed on return, so whatever the query functions report afterwards has to be
  // moved into the settings here.
  s.addUnused(core);
  s.keepReadEnd(core, loaded);
  return core.status();
}

int defrReadStopLine() { return defSettings().stopLine; }

// Null means that there was no failure. Otherwise the pointer refers to the string inside the
// settings, so copy it before the next defrInit() or defrRead().
const char* defrWarningLogFailure() {
  return defSettings().warnLogError.empty() ? nullptr : defSettings().warnLogError.c_str();
}

// Name is pasted into the setter and the enumerator: Units gives defrSetUnitsCbk and
// defrUnitsCbkType. The function pointer is stored under a common type and must be cast back to
// its real type before it is called. A slot holds one callback, so a second call replaces the
// first and a null pointer unregisters it.
#define DEFR_SETTER(Name, FnType)                                                  \
  void defrSet##Name##Cbk(FnType f) {                                              \
    defSettings().slots[defr##Name##CbkType] = {reinterpret_cast<void (*)()>(f), false}; \
  }
// Adds an overload taking a callback with a void pointer argument; the true in the slot records
// that this signature was used. Both overloads write the same slot, so the last call wins. A bare
// nullptr fits both and is ambiguous, so clearing a callback needs a typed null pointer.
#define DEFR_SETTER_V(Name, FnType)                                                \
  DEFR_SETTER(Name, FnType)                                                        \
  void defrSet##Name##Cbk(defrVoidCbkFnType f) {                                   \
    defSettings().slots[defr##Name##CbkType] = {reinterpret_cast<void (*)()>(f), true}; \
  }
// For events fired by fireVoid(). The slot keeps false because the void signature is the
// callback's own type here, not an alternative.
#define DEFR_SETTER_VOID(Name) DEFR_SETTER(Name, defrVoidCbkFnType)

// Each Name must match an enumerator and each type must fit the argument that fire() passes for
// it, which the compiler cannot check through the cast. Being listed does not mean being fired:
// run() skips sections such as SCANCHAINS and PARTITIONS, so their callbacks can be registered but
// are not called.
DEFR_SETTER_V(Design, defrStringCbkFnType)
DEFR_SETTER_V(Technology, defrStringCbkFnType)
DEFR_SETTER_VOID(PropDefStart)
DEFR_SETTER_V(Prop, defrPropCbkFnType)
DEFR_SETTER_VOID(PropDefEnd)
DEFR_SETTER_V(Component, defrComponentCbkFnType)
DEFR_SETTER_V(Net, defrNetCbkFnType)
DEFR_SETTER_V(SNet, defrNetCbkFnType)
DEFR_SETTER_V(History, defrStringCbkFnType)
DEFR_SETTER_V(ArrayName, defrStringCbkFnType)
DEFR_SETTER_V(FloorPlanName, defrStringCbkFnType)
DEFR_SETTER_V(Divider, defrStringCbkFnType)
DEFR_SETTER_V(BusBit, defrStringCbkFnType)
DEFR_SETTER_V(Assertion, defrAssertionCbkFnType)
DEFR_SETTER_V(Constraint, defrAssertionCbkFnType)
DEFR_SETTER_V(AssertionsStart, defrIntegerCbkFnType)
DEFR_SETTER_V(ConstraintsStart, defrIntegerCbkFnType)
DEFR_SETTER_V(ComponentStart, defrIntegerCbkFnType)
DEFR_SETTER_V(PinPropStart, defrIntegerCbkFnType)
DEFR_SETTER_V(NetStart, defrIntegerCbkFnType)
DEFR_SETTER_V(StartPins, defrIntegerCbkFnType)
DEFR_SETTER_V(ViaStart, defrIntegerCbkFnType)
DEFR_SETTER_V(RegionStart, defrIntegerCbkFnType)
DEFR_SETTER_V(SNetStart, defrIntegerCbkFnType)
DEFR_SETTER_V(GroupsStart, defrIntegerCbkFnType)
DEFR_SETTER_V(ScanchainsStart, defrIntegerCbkFnType)
DEFR_SETTER_V(IOTimingsStart, defrIntegerCbkFnType)
DEFR_SETTER_V(FPCStart, defrIntegerCbkFnType)
DEFR_SETTER_V(TimingDisablesStart, defrIntegerCbkFnType)
DEFR_SETTER_V(PartitionsStart, defrIntegerCbkFnType)
DEFR_SETTER_V(BlockageStart, defrIntegerCbkFnType)
DEFR_SETTER_V(SlotStart, defrIntegerCbkFnType)
DEFR_SETTER_V(FillStart, defrIntegerCbkFnType)
DEFR_SETTER_V(NetExt, defrStringCbkFnType)
DEFR_SETTER_V(ComponentExt, defrStringCbkFnType)
DEFR_SETTER_V(PinExt, defrStringCbkFnType)
DEFR_SETTER_V(ViaExt, defrStringCbkFnType)
DEFR_SETTER_V(NetConnectionExt, defrStringCbkFnType)
DEFR_SETTER_V(GroupExt, defrStringCbkFnType)
DEFR_SETTER_V(ScanChainExt, defrStringCbkFnType)
DEFR_SETTER_V(IoTimingsExt, defrStringCbkFnType)
DEFR_SETTER_V(PartitionsExt, defrStringCbkFnType)
DEFR_SETTER(Units, defrDoubleCbkFnType)
DEFR_SETTER(Version, defrDoubleCbkFnType)
DEFR_SETTER_V(VersionStr, defrStringCbkFnType)
DEFR_SETTER_V(CaseSensitive, defrIntegerCbkFnType)
DEFR_SETTER_V(Site, defrSiteCbkFnType)
DEFR_SETTER_V(Canplace, defrSiteCbkFnType)
DEFR_SETTER_V(CannotOccupy, defrSiteCbkFnType)
DEFR_SETTER_V(DieArea, defrBoxCbkFnType)
DEFR_SETTER_V(PinCap, defrPinCapCbkFnType)
DEFR_SETTER_V(Pin, defrPinCbkFnType)
DEFR_SETTER_V(PinProp, defrPinPropCbkFnType)
DEFR_SETTER_V(DefaultCap, defrIntegerCbkFnType)
DEFR_SETTER_V(Row, defrRowCbkFnType)
DEFR_SETTER_V(Track, defrTrackCbkFnType)
DEFR_SETTER_V(GcellGrid, defrGcellGridCbkFnType)
DEFR_SETTER_V(Via, defrViaCbkFnType)
DEFR_SETTER_V(Region, defrRegionCbkFnType)
DEFR_SETTER_V(GroupName, defrStringCbkFnType)
DEFR_SETTER_V(GroupMember, defrStringCbkFnType)
DEFR_SETTER_V(Group, defrGroupCbkFnType)
DEFR_SETTER_V(Scanchain, defrScanchainCbkFnType)
DEFR_SETTER_V(IOTiming, defrIOTimingCbkFnType)
DEFR_SETTER_V(FPC, defrFPCCbkFnType)
DEFR_SETTER_V(TimingDisable, defrTimingDisableCbkFnType)
DEFR_SETTER_V(Partition, defrPartitionCbkFnType)
DEFR_SETTER_V(Blockage, defrBlockageCbkFnType)
DEFR_SETTER_V(Slot, defrSlotCbkFnType)
DEFR_SETTER_V(Fill, defrFillCbkFnType)
DEFR_SETTER_VOID(AssertionsEnd)
DEFR_SETTER_VOID(ComponentEnd)
DEFR_SETTER_VOID(ConstraintsEnd)
DEFR_SETTER_VOID(NetEnd)
DEFR_SETTER_VOID(FPCEnd)
DEFR_SETTER_VOID(GroupsEnd)
DEFR_SETTER_VOID(IOTimingsEnd)
DEFR_SETTER_VOID(PartitionsEnd)
DEFR_SETTER_VOID(RegionEnd)
DEFR_SETTER_VOID(SNetEnd)
DEFR_SETTER_VOID(ScanchainsEnd)
DEFR_SETTER_VOID(PinEnd)
DEFR_SETTER_VOID(TimingDisablesEnd)
DEFR_SETTER_VOID(ViaEnd)
DEFR_SETTER_VOID(PinPropEnd)
DEFR_SETTER_VOID(BlockageEnd)
DEFR_SETTER_VOID(SlotEnd)
DEFR_SETTER_VOID(FillEnd)
DEFR_SETTER_VOID(DesignEnd)
