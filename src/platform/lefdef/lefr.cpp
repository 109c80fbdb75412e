/*
 * Reads a LEF library file and reports it to the caller through registered callbacks, one
 * statement or object at a time. lefrRead loads the text into a ReaderCore, and LefParser then
 * walks its tokens by recursive descent: the keyword picks a method, the method fills a local
 * object, and fire hands that object to the handler in the matching slot. Handlers, user data and
 * flags live in one settings object that outlasts a read. lefrInit clears that object, so it has
 * to run before the setters, and the setters before lefrRead.
 */
#include "lefr.h"

#include <algorithm>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "reader_core.h"

namespace lefdef_detail {

// Registration state of the LEF reader, kept from lefrInit to lefrInit.
struct LefSettings : ReaderSettings {
  // One slot for each callback type, indexed directly by the enum value. The size rests on
  // lefrLibraryEndCbkType being the highest value, so a type added after it would index past the
  // end.
  Slot slots[lefrLibraryEndCbkType + 1];
};

// The object is built on the first call, so a setter may run even during static initialisation.
// The setters, the parser and the query functions share this one object, so whatever one of them
// changes is seen by the rest.
LefSettings& settings() {
  static LefSettings s;
  return s;
}

namespace {

// The position of a name must equal the enum value of its type, because fire uses the same index
// for the name and for the slot. A type inserted in the enum needs its name at the same place
// here; a missing entry would shift the later names and leave a null pointer at the end.
const char* const kLefTypeNames[lefrLibraryEndCbkType + 1] = {
    "Unspecified", "Version", "VersionStr", "CaseSensitive", "NoWireExtension", "BusBitChars",
    "DividerChar", "ClearanceMeasure", "Units", "Manufacturing", "UseMinSpacing", "Dielectric",
    "EdgeRateThreshold1", "EdgeRateThreshold2", "EdgeRateScaleFactor", "MinFeature",
    "InputAntenna", "OutputAntenna", "InoutAntenna", "AntennaInput", "AntennaInout",
    "AntennaOutput", "IRDropBegin", "IRDrop", "IRDropEnd", "NoiseMargin", "NoiseTable",
    "CorrectionTable", "PropBegin", "Prop", "PropEnd", "SpacingBegin", "Spacing", "SpacingEnd",
    "Layer", "Via", "ViaRule", "NonDefault", "Site", "ArrayBegin", "Array", "ArrayEnd",
    "MacroBegin", "MacroClassType", "Pin", "Obstruction", "Timing", "Macro", "LibraryEnd"};

}  // namespace

// Parses one loaded file. Methods that return bool give false when the current statement can't be
// completed, and callers then return or leave it to the next c.ok() test to end their loop.
// Objects are built as locals and handed to a handler by address, so a handler that wants to keep
// one must copy it before it returns.
class LefParser {
 public:
  // Core and settings are held by reference, so both must outlive the parser.
  LefParser(ReaderCore& core, LefSettings& s) : c(core), s_(s), propReader_(core) {}
  void run();

 private:
  // The type of the argument is deduced at each call and has to be the one the handlers of that
  // callback type take. Callers treat a false result as an order to stop and return without
  // reading on.
  template <class A>
  bool fire(lefrCallbackType_e type, A arg) {
    return fireCallback(c, s_.slots[type], kLefTypeNames[type], type, arg, s_.userData);
  }
  bool registered(lefrCallbackType_e type) const { return s_.slots[type].fn != nullptr; }

  // Small grammar pieces.
  bool endOf(const std::string& name);
  // The next statement of the block `name`, its keyword in upper case in kw.
  // False at "END name" (which is read) or once the read has stopped; `what`
  // names the block's statements in errors.
  bool statement(const std::string& name, const char* what, std::string& kw);
  // KEYWORD value ; of an object's table of plain values; false when kw is
  // not in the table.
  template <class T, size_t N>
  bool tableValue(T& obj, const std::pair<const char*, lefiOptNum T::*> (&table)[N],
                  const std::string& kw);
  bool symmetry(bool& x, bool& y, bool& r90);
  bool foreign(Foreign& into, bool pin);
  bool number(double& v, const char* what) { return c.expectNumber(v, what); }
  bool numberSemi(double& v, const char* what) { return number(v, what) && c.expectSemi(); }
  bool optNumberSemi(lefiOptNum& o, const char* what);
  bool point(double& x, double& y);
  bool nameSemi(std::string& out, const char* what) { return c.expectName(out, what) && c.expectSemi(); }
  // Words up to ';' joined by one blank, in upper case.
  bool wordsSemi(std::string& out, const char* what);
  bool coords(std::vector<double>& v);
  bool pwl(lefiAntennaPWL& p);
  // PROPERTY name value ... ;
  void props(PropHolder& h, const char* objType) {
    // The list reader leaves the closing ';' unread, and the next call takes it.
    propReader_.list(h, objType, false);
    c.expectSemi();
  }
  // Adds to the core's count for this keyword. lefrRead later passes the core to the settings,
  // where lefrPrintUnusedCallbacks can report it.
  void skipped(const std::string& what) { c.countUnused(what); }

  // Statements.
  void version();
  void units();
  void propertyDefinitions();
  // Null selects the library's own SPACING statement.
  void spacingBlock(std::vector<lefiSpacing>* into);
  void irdrop();
  void layer();
  void layerSpacing(lefiLayer& L);
  void density(std::vector<lefiLayerDensity>& into);
  bool viaBody(lefiVia& v);
  void viaRule();
  void nonDefault();
  void site();
  void macro();
  void pin();
  // The port flag changes only the wording of an error; the accepted items are the same for a PORT
  // and an OBS.
  bool geometries(lefiGeometries& g, bool port);
  void antenna(lefiPin& p, int kind);

  ReaderCore& c;
  LefSettings& s_;
  PropReader propReader_;
};

// Expects END to be read already and checks the name after it, ignoring case. A word that doesn't
// match is left unread and reported.
bool LefParser::endOf(const std::string& name) {
  if (!c.ok()) return false;
  const Token& t = c.lex.peek();
  if (t.kind == Token::Word && iequals(t.text, name.c_str())) {
    c.lex.take();
    return true;
  }
  return c.expected("'" + name + "' after END");
}

// END is tested before the keyword is read, so it is never handed out as a statement. Since false
// means both a proper end and a failed read, callers test c.ok() after their loop before they fire
// a callback or store the object.
bool LefParser::statement(const std::string& name, const char* what, std::string& kw) {
  if (!c.ok()) return false;
  if (c.acceptKw("END")) {
    // The result can be dropped: the block is over either way, and a wrong name shows up in the
    // caller's c.ok() test.
    endOf(name);
    return false;
  }
  return c.expectKeyword(kw, std::string(what) + " or 'END " + name + "'");
}

// Looks the keyword up in a table of member pointers and stores the number in that member of obj.
// In layer(), for instance, WIDTH 0.2 ; sets width_ to 0.2. The array size is deduced, so a new
// row needs no other change.
template <class T, size_t N>
bool LefParser::tableValue(T& obj, const std::pair<const char*, lefiOptNum T::*> (&table)[N],
                           const std::string& kw) {
  for (const auto& e : table)
    if (kw == e.first) {
      optNumberSemi(obj.*(e.second), "a number");
      // True means that the keyword was in the table, even if its number could not be read. The
      // caller goes on to statement(), which tests the state of the read.
      return true;
    }
  return false;
}

// SYMMETRY {X | Y | R90} ... ; after the keyword.
bool LefParser::symmetry(bool& x, bool& y, bool& r90) {
  // Flags are only ever set here, so repeated SYMMETRY statements add up: X ; followed by Y ;
  // leaves both x and y true. An empty list is accepted and changes nothing.
  while (c.ok() && !c.isSemi()) {
    if (c.acceptKw("X")) x = true;
    else if (c.acceptKw("Y")) y = true;
    else if (c.acceptKw("R90")) r90 = true;
    else return c.expected("X, Y or R90");
  }
  return c.expectSemi();
}

// FOREIGN name [pt [orient]] ; of a macro or a via, or of a pin with an
// optional STRUCTURE after the name, after the keyword. The first FOREIGN of
// the object is kept. An unknown orientation is an error, as everywhere else.
bool LefParser::foreign(Foreign& into, bool pin) {
  // Parsing goes into a local, so a statement that fails halfway leaves the caller's object as it
  // was.
  Foreign f;
  if (!c.expectName(f.name, "a foreign cell name")) return false;
  if (pin) c.acceptKw("STRUCTURE");
  if (!c.isSemi()) {
    if (!point(f.x, f.y)) return false;
    f.hasPoint = true;
    if (!c.isSemi()) {
      std::string o;
      if (!c.expectName(o, "an orientation")) return false;
      // A negative code stands for a word that is not an orientation.
      f.orient = orientCode(o);
      if (f.orient < 0) {
        c.error("expected an orientation, found '" + o + "'", c.lex.line());
        return false;
      }
    }
  }
  if (!c.expectSemi()) return false;
  // An empty name marks that no FOREIGN has been stored yet. Later ones are still parsed and
  // checked in full, then dropped.
  if (into.name.empty()) into = f;
  return true;
}

// The option is set only once the ';' has been read, so a broken statement leaves it unset or with
// its earlier value.
bool LefParser::optNumberSemi(lefiOptNum& o, const char* what) {
  double v;
  if (!numberSemi(v, what)) return false;
  o.set(v);
  return true;
}

// Parentheses are optional but must come in pairs: both 1 2 and ( 1 2 ) give x = 1 and y = 2,
// while an opening one without its partner is an error.
bool LefParser::point(double& x, double& y) {
  bool paren = c.acceptKw("(");
  if (!number(x, "an x coordinate") || !number(y, "a y coordinate")) return false;
  return !paren || c.expectKw(")");
}

// At least one word is required. A repeated statement replaces the earlier text because out is
// cleared first. For example, output Tristate ; gives OUTPUT TRISTATE.
bool LefParser::wordsSemi(std::string& out, const char* what) {
  out.clear();
  if (c.isSemi()) return c.expected(what);
  while (c.ok() && !c.isSemi()) {
    std::string w;
    if (!c.expectName(w, what)) return false;
    if (!out.empty()) out += ' ';
    out += upper(w);
  }
  return c.expectSemi();
}

// Collects a flat list x0 y0 x1 y1 and so on, and stops unread at the first token that is neither
// a number nor a parenthesis, such as DO or ';'. Parentheses are passed over, so ( 0 0 ) ( 5 0 )
// and 0 0 5 0 both give {0, 0, 5, 0}. An empty or odd list is an error, so callers can rely on at
// least one whole point.
bool LefParser::coords(std::vector<double>& v) {
  for (;;) {
    double d;
    if (c.isKw("(") || c.isKw(")")) c.lex.take();
    else if (c.peekNumber(d)) {
      c.lex.take();
      v.push_back(d);
    } else break;
  }
  if (!c.ok()) return false;
  if (v.empty() || v.size() % 2 != 0) return c.expected("x y coordinate pairs");
  return true;
}

// Reads ( ( d r ) ( d r ) ... ) ; after the PWL keyword. Both numbers of a pair are read before
// either is stored, so d_ and r_ stay equally long and index i in one belongs to index i in the
// other.
bool LefParser::pwl(lefiAntennaPWL& p) {
  if (!c.expectKw("(")) return false;
  while (c.acceptKw("(")) {
    double d, r;
    if (!number(d, "a diffusion value") || !number(r, "a ratio") || !c.expectKw(")")) return false;
    p.d_.push_back(d);
    p.r_.push_back(r);
  }
  return c.expectKw(")") && c.expectSemi();
}

// ---------------------------------------------------------------- top level

void LefParser::run() {
  // Each turn handles one whole statement, up to its ';' or END, so that the next turn starts on a
  // keyword again. A branch that left tokens behind would have them taken for an unknown
  // statement.
  while (c.ok()) {
    const Token& t = c.lex.peek();
    if (t.kind == Token::End) break;
    // A number, a quoted text or a lone ';' can't start a statement, and the read stops there
    // instead of searching for the next keyword.
    if (t.kind != Token::Word || t.text == ";") {
      c.expected("a LEF statement");
      break;
    }
    // Line and keyword are copied while the token is still the current one, since take() moves the
    // lexer on. The line is used for the warning about an unknown statement.
    const int line = t.line;
    const std::string kw = upper(t.text);
    c.lex.take();
    double d;
    std::string str;
    int v = 0;
    if (kw == "VERSION") version();
    else if (kw == "NAMESCASESENSITIVE") {
      if (c.expectOnOff(v) && c.expectSemi()) {
        // Stored before the callback, so the handler already sees the new value. It stays in the
        // settings after this read until lefrInit, lefrSetCaseSensitivity or another such
        // statement changes it.
        s_.caseSensitive = v;
        fire(lefrCaseSensitiveCbkType, v);
      }
    } else if (kw == "NOWIREEXTENSIONATPIN") {
      // The handler gets the word ON or OFF, not the number.
      if (c.expectOnOff(v) && c.expectSemi()) fire(lefrNoWireExtensionCbkType, static_cast<const char*>(v ? "ON" : "OFF"));
    } else if (kw == "BUSBITCHARS") {
      if (nameSemi(str, "bus bit characters")) fire(lefrBusBitCharsCbkType, str.c_str());
    } else if (kw == "DIVIDERCHAR") {
      if (nameSemi(str, "a divider character")) fire(lefrDividerCharCbkType, str.c_str());
    } else if (kw == "CLEARANCEMEASURE") {
      if (c.expectName(str, "MAXXY or EUCLIDEAN") && c.expectSemi()) {
        str = upper(str);
        fire(lefrClearanceMeasureCbkType, str.c_str());
      }
    } else if (kw == "UNITS") units();
    else if (kw == "MANUFACTURINGGRID") {
      if (numberSemi(d, "a grid value")) fire(lefrManufacturingCbkType, d);
    } else if (kw == "USEMINSPACING") {
      lefiUseMinSpacing u;
      if (c.expectName(u.name_, "OBS or PIN") && c.expectOnOff(u.value_) && c.expectSemi()) {
        u.name_ = upper(u.name_);
        fire(lefrUseMinSpacingCbkType, &u);
      }
    } else if (kw == "DIELECTRIC") {
      if (numberSemi(d, "a dielectric value")) fire(lefrDielectricCbkType, d);
    } else if (kw == "EDGERATETHRESHOLD1") {
      if (numberSemi(d, "a threshold")) fire(lefrEdgeRateThreshold1CbkType, d);
    } else if (kw == "EDGERATETHRESHOLD2") {
      if (numberSemi(d, "a threshold")) fire(lefrEdgeRateThreshold2CbkType, d);
    } else if (kw == "EDGERATESCALEFACTOR") {
      if (numberSemi(d, "a scale factor")) fire(lefrEdgeRateScaleFactorCbkType, d);
    } else if (kw == "MINFEATURE") {
      lefiMinFeature m;
      if (number(m.one_, "a minimum feature x") && numberSemi(m.two_, "a minimum feature y"))
        fire(lefrMinFeatureCbkType, &m);
    } else if (kw == "INPUTPINANTENNASIZE") {
      if (numberSemi(d, "an antenna size")) fire(lefrInputAntennaCbkType, d);
    } else if (kw == "OUTPUTPINANTENNASIZE") {
      if (numberSemi(d, "an antenna size")) fire(lefrOutputAntennaCbkType, d);
    } else if (kw == "INOUTPINANTENNASIZE") {
      if (numberSemi(d, "an antenna size")) fire(lefrInoutAntennaCbkType, d);
    } else if (kw == "ANTENNAINPUTGATEAREA") {
      if (numberSemi(d, "an antenna area")) fire(lefrAntennaInputCbkType, d);
    } else if (kw == "ANTENNAINOUTDIFFAREA") {
      if (numberSemi(d, "an antenna area")) fire(lefrAntennaInoutCbkType, d);
    } else if (kw == "ANTENNAOUTPUTDIFFAREA") {
      if (numberSemi(d, "an antenna area")) fire(lefrAntennaOutputCbkType, d);
    } else if (kw == "IRDROP") irdrop();
    else if (kw == "PROPERTYDEFINITIONS") propertyDefinitions();
    else if (kw == "SPACING") spacingBlock(nullptr);
    else if (kw == "LAYER") layer();
    else if (kw == "VIA") {
      lefiVia via;
      // The callback is fired here and not in viaBody, because a via inside a NONDEFAULTRULE is
      // read by the same method but stored in the rule.
      if (viaBody(via)) fire(lefrViaCbkType, &via);
    } else if (kw == "VIARULE") viaRule();
    else if (kw == "NONDEFAULTRULE") nonDefault();
    else if (kw == "SITE") site();
    else if (kw == "MACRO") macro();
    else if (kw == "NOISEMARGIN" || kw == "MAXVIASTACK" || kw == "FIXEDMASK") {
      // These statements end at a ';', so one skip passes them. The block forms below need a
      // search for their END instead.
      skipped(kw);
      c.skipToSemi();
    } else if (kw == "NOISETABLE" || kw == "CORRECTIONTABLE") {
      skipped(kw);
      c.skipToEnd(kw, true);
    } else if (kw == "ARRAY") {
      skipped(kw);
      // An ARRAY ends with END and its own name, so the name has to be read first to know where
      // the skip stops.
      if (c.expectName(str, "an array name")) c.skipToEnd(str, false);
    } else if (kw == "BEGINEXT") {
      // The content of an extension is dropped token by token without being parsed. The atEnd test
      // keeps the loop from running forever when ENDEXT is absent, and the call after it then
      // reports the gap.
      skipped(kw);
      while (!c.atEnd() && !c.isKw("ENDEXT")) c.lex.take();
      c.expectKw("ENDEXT");
    } else if (kw == "END") {
      // The cast makes the deduced argument type void* rather than nullptr_t, which is what the
      // handlers without data take. The other begin and end callbacks do the same.
      if (c.expectKw("LIBRARY")) fire(lefrLibraryEndCbkType, static_cast<void*>(nullptr));
      break;  // nothing after END LIBRARY is read
    } else {
      // An unknown keyword doesn't end the read. It is passed over up to its ';', so a statement
      // that is really a block would have its inner statements read here as top-level ones.
      c.warning("unknown statement '" + std::string(kw) + "' skipped", line);
      skipped(kw);
      c.skipToSemi();
    }
  }
}

// The version is read as a word and reported through exactly one of two callbacks. A numeric
// version goes to the Version handler unless only VersionStr is registered. With both registered,
// 5.8 arrives as a double and the text handler is not called; with VersionStr alone it arrives as
// the text 5.8. A word that isn't a number always goes to VersionStr.
void LefParser::version() {
  std::string v;
  if (!c.expectName(v, "a version number") || !c.expectSemi()) return;
  double d;
  if (parseDouble(v, d) && (registered(lefrVersionCbkType) || !registered(lefrVersionStrCbkType)))
    fire(lefrVersionCbkType, d);
  else
    fire(lefrVersionStrCbkType, v.c_str());
}

// One object gathers the whole block and is reported once, at END UNITS. Where a unit is given
// twice, the later value stays.
void LefParser::units() {
  lefiUnits u;
  for (;;) {
    if (c.acceptKw("END")) {
      if (c.expectKw("UNITS")) fire(lefrUnitsCbkType, &u);
      return;
    }
    std::string kw, unit;
    if (!c.expectKeyword(kw, "a UNITS statement or 'END UNITS'")) return;
    // Points at the field that will receive the value. It stays null for an unknown keyword, whose
    // statement is skipped.
    lefiOptNum* o = nullptr;
    if (kw == "DATABASE") o = &u.database_;
    else if (kw == "CAPACITANCE") o = &u.capacitance_;
    else if (kw == "RESISTANCE") o = &u.resistance_;
    else if (kw == "POWER") o = &u.power_;
    else if (kw == "CURRENT") o = &u.current_;
    else if (kw == "VOLTAGE") o = &u.voltage_;
    else if (kw == "FREQUENCY") o = &u.frequency_;
    else if (kw == "TIME") o = &u.time_;
    if (!o) {
      c.skipToSemi();
      continue;
    }
    if (!c.expectName(unit, "a unit name") || !optNumberSemi(*o, "a unit value")) return;
    // Only DATABASE keeps the unit word. DATABASE MICRONS 1000 ; gives a value of 1000 and the
    // name MICRONS, while for the other quantities the word is read and dropped.
    if (kw == "DATABASE") u.databaseName_ = upper(unit);
  }
}

// Fires a begin callback, one callback for each definition and an end callback. The end callback
// is fired only after a complete END PROPERTYDEFINITIONS, so a handler can't count on it when the
// read fails.
void LefParser::propertyDefinitions() {
  if (!fire(lefrPropBeginCbkType, static_cast<void*>(nullptr))) return;
  for (;;) {
    if (c.acceptKw("END")) {
      if (c.expectKw("PROPERTYDEFINITIONS")) fire(lefrPropEndCbkType, static_cast<void*>(nullptr));
      return;
    }
    // A new object for each definition, so nothing from the one before is carried over.
    lefiProp p;
    std::string kind;
    if (!c.expectKeyword(kind, "an object type or 'END PROPERTYDEFINITIONS'") ||
        !propReader_.definition(p, kind) || !fire(lefrPropCbkType, &p))
      return;
  }
}

// SPACING SAMENET ... END SPACING; into == null: the library's SPACING
// statement (with its callbacks), else the rules of a NONDEFAULTRULE.
void LefParser::spacingBlock(std::vector<lefiSpacing>* into) {
  // With a target vector no callback of this method is fired at all; the rules then reach the
  // caller inside the finished NONDEFAULTRULE.
  if (!into && !fire(lefrSpacingBeginCbkType, static_cast<void*>(nullptr))) return;
  for (;;) {
    if (c.acceptKw("END")) {
      if (c.expectKw("SPACING") && !into) fire(lefrSpacingEndCbkType, static_cast<void*>(nullptr));
      return;
    }
    std::string kw;
    if (!c.expectKeyword(kw, "SAMENET or 'END SPACING'")) return;
    if (kw != "SAMENET") {
      c.skipToSemi();
      continue;
    }
    lefiSpacing sp;
    if (!c.expectName(sp.name1_, "a layer name") || !c.expectName(sp.name2_, "a layer name") ||
        !number(sp.distance_, "a spacing"))
      return;
    // STACK is an optional word before the ';', so its presence is itself the value.
    sp.stack_ = c.acceptKw("STACK");
    if (!c.expectSemi()) return;
    if (into) into->push_back(sp);
    else if (!fire(lefrSpacingCbkType, &sp)) return;
  }
}

// Every TABLE is reported as soon as its ';' is read, between the begin and end callbacks.
void LefParser::irdrop() {
  if (!fire(lefrIRDropBeginCbkType, static_cast<void*>(nullptr))) return;
  for (;;) {
    if (c.acceptKw("END")) {
      if (c.expectKw("IRDROP")) fire(lefrIRDropEndCbkType, static_cast<void*>(nullptr));
      return;
    }
    if (!c.expectKw("TABLE")) return;
    lefiIRDrop t;
    if (!c.expectName(t.name_, "a table name")) return;
    // Numbers come in pairs and are stored at equal positions: TABLE T 1 10 2 20 ; gives v1_ {1,
    // 2} and v2_ {10, 20}. An odd count fails at the ';', where a voltage is expected.
    while (c.ok() && !c.isSemi()) {
      double a, b;
      if (!number(a, "a current value") || !number(b, "a voltage value")) return;
      t.v1_.push_back(a);
      t.v2_.push_back(b);
    }
    if (!c.expectSemi() || !fire(lefrIRDropCbkType, &t)) return;
  }
}

// ---------------------------------------------------------------- LAYER

void LefParser::layer() {
  // Keywords are tried in three steps: the table of plain numbers, the table of ratios that may
  // also be given as PWL, then the branches for statements with a form of their own. A keyword
  // found in a table never reaches the branches, so it must not be handled in both places.
  lefiLayer L;
  if (!c.expectName(L.name_, "a layer name")) return;
  static const std::pair<const char*, lefiOptNum lefiLayer::*> simple[] = {
      {"WIDTH", &lefiLayer::width_},
      {"AREA", &lefiLayer::area_},
      {"SLOTWIREWIDTH", &lefiLayer::slotWireWidth_},
      {"SLOTWIRELENGTH", &lefiLayer::slotWireLength_},
      {"SLOTWIDTH", &lefiLayer::slotWidth_},
      {"SLOTLENGTH", &lefiLayer::slotLength_},
      {"MAXADJACENTSLOTSPACING", &lefiLayer::maxAdjSlotSpacing_},
      {"MAXCOAXIALSLOTSPACING", &lefiLayer::maxCoaxSlotSpacing_},
      {"MAXEDGESLOTSPACING", &lefiLayer::maxEdgeSlotSpacing_},
      {"SPLITWIREWIDTH", &lefiLayer::splitWireWidth_},
      {"MINIMUMDENSITY", &lefiLayer::minDensity_},
      {"MAXIMUMDENSITY", &lefiLayer::maxDensity_},
      {"DENSITYCHECKSTEP", &lefiLayer::densityStep_},
      {"FILLACTIVESPACING", &lefiLayer::fillActiveSpacing_},
      {"EDGECAPACITANCE", &lefiLayer::edgeCap_},
      {"HEIGHT", &lefiLayer::height_},
      {"THICKNESS", &lefiLayer::thickness_},
      {"WIREEXTENSION", &lefiLayer::wireExtension_},
      {"SHRINKAGE", &lefiLayer::shrinkage_},
      {"CAPMULTIPLIER", &lefiLayer::capMultiplier_},
      {"ANTENNALENGTHFACTOR", &lefiLayer::antennaLength_},
      {"ANTENNAAREARATIO", &lefiLayer::antennaAreaRatio_},
      {"ANTENNACUMAREARATIO", &lefiLayer::antennaCumAreaRatio_},
      {"ANTENNASIDEAREARATIO", &lefiLayer::antennaSideAreaRatio_},
      {"ANTENNACUMSIDEAREARATIO", &lefiLayer::antennaCumSideAreaRatio_},
  };
  // Ties a ratio keyword to its two possible targets: a single number, or a table along with the
  // flag that says the table was given.
  struct Pwl {
    const char* kw;
    lefiOptNum lefiLayer::*value;
    bool lefiLayer::*has;
    lefiAntennaPWL lefiLayer::*table;
  };
  static const Pwl pwls[] = {
      {"ANTENNADIFFAREARATIO", &lefiLayer::antennaDiffAreaRatio_, &lefiLayer::hasDiffAreaRatioPWL_,
       &lefiLayer::diffAreaRatioPWL_},
      {"ANTENNACUMDIFFAREARATIO", &lefiLayer::antennaCumDiffAreaRatio_,
       &lefiLayer::hasCumDiffAreaRatioPWL_, &lefiLayer::cumDiffAreaRatioPWL_},
      {"ANTENNADIFFSIDEAREARATIO", &lefiLayer::antennaDiffSideAreaRatio_,
       &lefiLayer::hasDiffSideAreaRatioPWL_, &lefiLayer::diffSideAreaRatioPWL_},
      {"ANTENNACUMDIFFSIDEAREARATIO", &lefiLayer::antennaCumDiffSideAreaRatio_,
       &lefiLayer::hasCumDiffSideAreaRatioPWL_, &lefiLayer::cumDiffSideAreaRatioPWL_},
  };
  std::string kw;
  while (statement(L.name_, "a LAYER statement", kw)) {
    if (tableValue(L, simple, kw)) continue;
    auto pw = std::find_if(std::begin(pwls), std::end(pwls), [&](const Pwl& e) { return kw == e.kw; });
    if (pw != std::end(pwls)) {
      if (c.acceptKw("PWL")) {
        // The flag is set only after the whole table and its ';' were read. The single value stays
        // unset in this form.
        if (pwl(L.*(pw->table))) L.*(pw->has) = true;
      } else {
        optNumberSemi(L.*(pw->value), "a ratio");
      }
      continue;
    }
    double d;
    if (kw == "TYPE") {
      if (nameSemi(L.type_, "a layer type")) L.type_ = upper(L.type_);
    } else if (kw == "PITCH" || kw == "OFFSET") {
      // PITCH and OFFSET may give separate x and y values; the first is kept.
      if (!number(d, "a number")) return;
      (kw == "PITCH" ? L.pitch_ : L.offset_).set(d);
      if (!c.isSemi() && !number(d, "a number")) return;
      c.expectSemi();
    } else if (kw == "SPACING") {
      layerSpacing(L);
    } else if (kw == "DIRECTION") {
      if (nameSemi(L.direction_, "a direction")) L.direction_ = upper(L.direction_);
    } else if (kw == "RESISTANCE") {
      // The word is optional, so RESISTANCE RPERSQ 0.1 ; and RESISTANCE 0.1 ; give the same
      // result. In the PWL form the statement is skipped and resistance_ stays unset.
      c.acceptKw("RPERSQ");
      if (c.isKw("PWL")) c.skipToSemi();
      else optNumberSemi(L.resistance_, "a resistance");
    } else if (kw == "CAPACITANCE") {
      c.acceptKw("CPERSQDIST");
      if (c.isKw("PWL")) c.skipToSemi();
      else optNumberSemi(L.capacitance_, "a capacitance");
    } else if (kw == "DENSITYCHECKWINDOW") {
      if (number(L.densityWindowLength_, "a window length") &&
          numberSemi(L.densityWindowWidth_, "a window width"))
        L.hasDensityWindow_ = true;
    } else if (kw == "MINIMUMCUT") {
      // Keeps the cut count and the width and skips whatever follows up to the ';'. There is one
      // set of fields, so a repeated statement overwrites the earlier one.
      if (c.expectInt(L.minimumCut_, "a cut count") && c.expectKw("WIDTH") &&
          number(L.minimumCutWidth_, "a width")) {
        L.hasMinimumCut_ = true;
        c.skipToSemi();
      }
    } else if (kw == "CURRENTDEN") {
      // Three forms are accepted here: a single value, a row of ( width current ) pairs, and the
      // same row inside one more pair of parentheses. The word PWL is optional and doesn't decide
      // between them.
      c.acceptKw("PWL");
      if (c.isKw("(")) {
        c.lex.take();
        // The outer form shows only after the first '(' is taken, when a second one follows. With
        // ( ( 1 2 ) ( 3 4 ) ) the loop below reads both pairs and the last ')' is taken after it.
        // With ( 1 2 ) ( 3 4 ) the opening of the first pair is already gone, so that pair is read
        // here and the loop takes the rest.
        bool nested = c.isKw("(");
        if (!nested) {
          // CURRENTDEN ( width current ) ( width current ) ... ;
          double w, v;
          if (!number(w, "a width") || !number(v, "a current density") || !c.expectKw(")")) return;
          L.cdWidth_.push_back(w);
          L.cdValue_.push_back(v);
        }
        while (c.acceptKw("(")) {
          double w, v;
          if (!number(w, "a width") || !number(v, "a current density") || !c.expectKw(")")) return;
          L.cdWidth_.push_back(w);
          L.cdValue_.push_back(v);
        }
        if (nested && !c.expectKw(")")) return;
        c.expectSemi();
      } else {
        optNumberSemi(L.currentDensity_, "a current density");
      }
    } else if (kw == "ANTENNAAREAFACTOR" || kw == "ANTENNASIDEAREAFACTOR") {
      // Both keywords share one grammar, and this flag picks which factor and which DIFFUSEONLY
      // flag are filled.
      bool side = kw == "ANTENNASIDEAREAFACTOR";
      if (!number(d, "an antenna factor")) return;
      (side ? L.antennaSideAreaFactor_ : L.antennaAreaFactor_).set(d);
      if (c.acceptKw("DIFFUSEONLY")) (side ? L.sideAreaFactorDUO_ : L.areaFactorDUO_) = true;
      c.expectSemi();
    } else if (kw == "ACCURRENTDENSITY") {
      density(L.ac_);
    } else if (kw == "DCCURRENTDENSITY") {
      density(L.dc_);
    } else if (kw == "PROPERTY") {
      props(L, "LAYER");
    } else {
      c.skipToSemi();
    }
  }
  // Fired only when the loop ended at the layer's own END, never for a layer cut short by an
  // error.
  if (c.ok()) fire(lefrLayerCbkType, &L);
}

// Reads the spacing value and then its qualifiers, in whatever order they come, up to the ';'.
// Every SPACING statement adds one entry to spacing_, so a layer can hold several rules in file
// order.
void LefParser::layerSpacing(lefiLayer& L) {
  lefiLayer::Spacing sp;
  if (!number(sp.value, "a spacing")) return;
  for (;;) {
    if (!c.ok()) return;
    if (c.acceptKw(";")) break;
    double a, b;
    if (c.acceptKw("LAYER")) {
      if (!c.expectName(sp.layer, "a layer name")) return;
    } else if (c.acceptKw("RANGE")) {
      if (!number(a, "a range minimum") || !number(b, "a range maximum")) return;
      // A RANGE belongs to the LENGTHTHRESHOLD or INFLUENCE before it, else
      // it is the rule's range, else the second range of a ranged rule.
      if (sp.hasLengthThreshold && !sp.hasLengthThresholdRange) {
        // For example, SPACING 0.3 LENGTHTHRESHOLD 2 RANGE 0 1 ; puts 0 and 1 here and leaves
        // hasRange false. The flag also ensures that a second RANGE moves on to the next free
        // place.
        sp.hasLengthThresholdRange = true;
        sp.ltRangeMin = a;
        sp.ltRangeMax = b;
      } else if (sp.hasInfluence && !sp.hasInfluenceRange) {
        sp.hasInfluenceRange = true;
        sp.influenceMin = a;
        sp.influenceMax = b;
      } else if (!sp.hasRange) {
        sp.hasRange = true;
        sp.rangeMin = a;
        sp.rangeMax = b;
      } else if (!sp.hasRangeRange) {
        // In SPACING 0.3 RANGE 1 5 RANGE 2 4 ; the first range goes to rangeMin and rangeMax as 1
        // and 5, and the second lands here as 2 and 4. Once every place is taken, a further RANGE
        // is read and dropped.
        sp.hasRangeRange = true;
        sp.rangeRangeMin = a;
        sp.rangeRangeMax = b;
      }
    } else if (c.acceptKw("USELENGTHTHRESHOLD")) {
      sp.useLengthThreshold = true;
    } else if (c.acceptKw("INFLUENCE")) {
      if (!number(sp.influence, "an influence value")) return;
      sp.hasInfluence = true;
    } else if (c.acceptKw("LENGTHTHRESHOLD")) {
      if (!number(sp.lengthThreshold, "a length threshold")) return;
      sp.hasLengthThreshold = true;
    } else {
      // Rules of later LEF versions (ENDOFLINE, SAMENET, ...): value kept,
      // the rest skipped.
      c.skipToSemi();
      // skipToSemi has dealt with the ';', so the loop must end here and not look for another.
      // Qualifiers read before the unknown word are kept.
      break;
    }
  }
  if (c.ok()) L.spacing_.push_back(sp);
}

// ACCURRENTDENSITY|DCCURRENTDENSITY type { value ; | lists ... TABLEENTRIES ... ; }
void LefParser::density(std::vector<lefiLayerDensity>& into) {
  // The entry is appended only when complete, so a failed statement adds nothing to the layer. The
  // type word is stored in upper case but not compared with the names in the error text.
  lefiLayerDensity dn;
  if (!c.expectName(dn.type_, "PEAK, AVERAGE or RMS")) return;
  dn.type_ = upper(dn.type_);
  double d;
  // A number straight after the type is the short form with one value for the whole layer, and it
  // has no lists.
  if (c.peekNumber(d)) {
    c.lex.take();
    dn.oneEntry_.set(d);
    if (c.expectSemi()) into.push_back(dn);
    return;
  }
  for (;;) {
    std::string kw;
    if (!c.expectKeyword(kw, "FREQUENCY, WIDTH, CUTAREA or TABLEENTRIES")) return;
    // Selects the list that the numbers up to the next ';' are added to. In AVERAGE WIDTH 1 2 ;
    // TABLEENTRIES 5 6 ; the width list gets 1 and 2, and the table gets 5 and 6.
    std::vector<double>* list = nullptr;
    if (kw == "FREQUENCY") list = &dn.freq_;
    else if (kw == "WIDTH") list = &dn.width_;
    else if (kw == "CUTAREA") list = &dn.cut_;
    else if (kw == "TABLEENTRIES") list = &dn.table_;
    else {
      c.error("expected FREQUENCY, WIDTH, CUTAREA or TABLEENTRIES, found '" + kw + "'", c.lex.line());
      return;
    }
    while (c.peekNumber(d)) {
      c.lex.take();
      list->push_back(d);
    }
    if (!c.expectSemi()) return;
    // The lists have a ';' each, so a ';' alone doesn't end the statement. TABLEENTRIES does, and
    // must therefore come last; a list after it would be read as a new LAYER statement.
    if (kw == "TABLEENTRIES") break;
  }
  into.push_back(dn);
}

// ---------------------------------------------------------------- VIA, VIARULE, NONDEFAULTRULE

bool LefParser::viaBody(lefiVia& v) {
  // Reads a via from its name to END name into v and fires nothing, so that top-level vias and
  // those of a NONDEFAULTRULE can share it. On false, v may be partly filled and should not be
  // used.
  if (!c.expectName(v.name_, "a via name")) return false;
  for (;;) {
    // DEFAULT and GENERATED may come in either order or repeat; only DEFAULT leaves a mark in the
    // object.
    if (c.acceptKw("DEFAULT")) v.default_ = true;
    else if (!c.acceptKw("GENERATED")) break;
  }
  std::string kw;
  while (statement(v.name_, "a VIA statement", kw)) {
    if (kw == "TOPOFSTACKONLY") {
      v.topOfStack_ = true;
      // The ';' after TOPOFSTACKONLY is optional, hence accept and not expect.
      c.acceptKw(";");
    } else if (kw == "FOREIGN") {
      if (!foreign(v.foreign_, false)) return false;
    } else if (kw == "RESISTANCE") {
      if (!optNumberSemi(v.resistance_, "a resistance")) return false;
    } else if (kw == "LAYER") {
      lefiVia::Layer l;
      if (!nameSemi(l.name, "a layer name")) return false;
      v.layers_.push_back(l);
    } else if (kw == "RECT") {
      // A RECT belongs to the LAYER statement before it, and without one back() would have no
      // element to return.
      if (v.layers_.empty()) return c.expected("LAYER before RECT");
      if (c.acceptKw("MASK")) {
        int m;
        // The mask number is checked as an integer and then dropped.
        if (!c.expectInt(m, "a mask number")) return false;
      }
      // Holds the two corners as x1, y1, x2, y2 in file order; they are not sorted into low and
      // high.
      std::vector<double> r(4);
      if (!point(r[0], r[1]) || !point(r[2], r[3]) || !c.expectSemi()) return false;
      v.layers_.back().rects.push_back(r);
    } else if (kw == "PROPERTY") {
      props(v, "VIA");
    } else {
      c.skipToSemi();
    }
  }
  return c.ok();
}

// Statements that describe a layer apply to the last LAYER read, while VIA and PROPERTY belong to
// the rule itself. The rule is reported once, at its END.
void LefParser::viaRule() {
  lefiViaRule r;
  if (!c.expectName(r.name_, "a via rule name")) return;
  if (c.acceptKw("GENERATE")) {
    r.generate_ = true;
    c.acceptKw("DEFAULT");
  }
  std::string kw;
  while (statement(r.name_, "a VIARULE statement", kw)) {
    // Looked up again on every turn, because push_back may move the layers and leave an older
    // pointer dangling. It is null until the first LAYER.
    lefiViaRuleLayer* L = r.layers_.empty() ? nullptr : &r.layers_.back();
    if (kw == "LAYER") {
      lefiViaRuleLayer nl;
      if (!nameSemi(nl.name_, "a layer name")) return;
      r.layers_.push_back(nl);
    } else if (kw == "VIA") {
      std::string n;
      if (!nameSemi(n, "a via name")) return;
      r.vias_.push_back(n);
    } else if (kw == "PROPERTY") {
      props(r, "VIARULE");
    } else if (!L) {
      // This test comes after LAYER, VIA and PROPERTY, which need no layer, and before the
      // branches that use L. Moving a layer statement above it would allow a null pointer to be
      // used.
      c.skipToSemi();
    } else if (kw == "DIRECTION") {
      if (nameSemi(L->direction_, "HORIZONTAL or VERTICAL")) L->direction_ = upper(L->direction_);
    } else if (kw == "WIDTH") {
      // The flag is set only when both bounds and the ';' were read, so hasWidth_ means that
      // widthMin_ and widthMax_ are both valid. SPACING and RECT below follow the same rule.
      if (number(L->widthMin_, "a minimum width") && c.expectKw("TO") &&
          numberSemi(L->widthMax_, "a maximum width"))
        L->hasWidth_ = true;
    } else if (kw == "RESISTANCE") {
      optNumberSemi(L->resistance_, "a resistance");
    } else if (kw == "OVERHANG") {
      optNumberSemi(L->overhang_, "an overhang");
    } else if (kw == "METALOVERHANG") {
      optNumberSemi(L->metalOverhang_, "an overhang");
    } else if (kw == "SPACING") {
      if (number(L->stepX_, "an x spacing") && c.expectKw("BY") && numberSemi(L->stepY_, "a y spacing"))
        L->hasSpacing_ = true;
    } else if (kw == "RECT") {
      if (point(L->rect_[0], L->rect_[1]) && point(L->rect_[2], L->rect_[3]) && c.expectSemi())
        L->hasRect_ = true;
    } else {
      c.skipToSemi();
    }
  }
  if (c.ok()) fire(lefrViaRuleCbkType, &r);
}

// Gathers layer rules, vias and spacing rules in one object, which is reported at the end. The
// parts are not reported on their own, so no Via or Spacing callback comes from inside a rule.
void LefParser::nonDefault() {
  lefiNonDefault nd;
  if (!c.expectName(nd.name_, "a rule name")) return;
  std::string kw;
  while (statement(nd.name_, "a NONDEFAULTRULE statement", kw)) {
    if (kw == "LAYER") {
      lefiNonDefault::Layer l;
      if (!c.expectName(l.name, "a layer name")) return;
      std::string k;
      // A nested block with its own END and layer name. It uses a keyword of its own, k, and the
      // outer loop goes on once END and the layer name are read.
      while (statement(l.name, "a layer rule", k)) {
        if (k == "WIDTH") optNumberSemi(l.width, "a width");
        else if (k == "SPACING") optNumberSemi(l.spacing, "a spacing");
        else if (k == "WIREEXTENSION") optNumberSemi(l.wireExtension, "a wire extension");
        else if (k == "RESISTANCE") {
          c.acceptKw("RPERSQ");
          optNumberSemi(l.resistance, "a resistance");
        } else if (k == "CAPACITANCE") {
          c.acceptKw("CPERSQDIST");
          optNumberSemi(l.capacitance, "a capacitance");
        } else if (k == "EDGECAPACITANCE") optNumberSemi(l.edgeCap, "an edge capacitance");
        else c.skipToSemi();
      }
      // The inner loop also ends on a failed read, and this keeps a half-read layer out of the
      // rule.
      if (!c.ok()) return;
      nd.layers_.push_back(l);
    } else if (kw == "VIA") {
      lefiVia v;
      if (!viaBody(v)) return;
      nd.vias_.push_back(v);
    } else if (kw == "SPACING") {
      spacingBlock(&nd.spacing_);
    } else if (kw == "PROPERTY") {
      props(nd, "NONDEFAULTRULE");
    } else {
      c.skipToSemi();
    }
  }
  if (c.ok()) fire(lefrNonDefaultCbkType, &nd);
}

// Unknown statements are skipped, and the site is reported once at END with whatever was given;
// hasSize_ tells whether SIZE was read in full.
void LefParser::site() {
  lefiSite st;
  if (!c.expectName(st.name_, "a site name")) return;
  std::string kw;
  while (statement(st.name_, "a SITE statement", kw)) {
    if (kw == "CLASS") {
      if (nameSemi(st.class_, "PAD or CORE")) st.class_ = upper(st.class_);
    } else if (kw == "SYMMETRY") {
      symmetry(st.symX_, st.symY_, st.sym90_);
    } else if (kw == "SIZE") {
      if (number(st.sizeX_, "a width") && c.expectKw("BY") && numberSemi(st.sizeY_, "a height"))
        st.hasSize_ = true;
    } else {
      c.skipToSemi();
    }
  }
  if (c.ok()) fire(lefrSiteCbkType, &st);
}

// ---------------------------------------------------------------- MACRO

void LefParser::macro() {
  // The callbacks of a macro come in a fixed frame: MacroBegin with the name, then class, pins and
  // obstructions in file order as each is finished, and Macro at the end. Pins and obstructions
  // are not stored in m, so a caller has to collect them between the first and the last callback.
  lefiMacro m;
  if (!c.expectName(m.name_, "a macro name")) return;
  if (!fire(lefrMacroBeginCbkType, m.name_.c_str())) return;
  std::string kw;
  while (statement(m.name_, "a MACRO statement", kw)) {
    if (kw == "CLASS") {
      // Only a refusing handler returns here. If the words themselves fail, the next statement()
      // call ends the loop.
      if (wordsSemi(m.class_, "a macro class") && !fire(lefrMacroClassTypeCbkType, m.class_.c_str()))
        return;
    } else if (kw == "FOREIGN") {
      if (!foreign(m.foreign_, false)) return;
    } else if (kw == "ORIGIN") {
      if (point(m.originX_, m.originY_) && c.expectSemi()) m.hasOrigin_ = true;
    } else if (kw == "EEQ") {
      // The result is ignored because statement() tests the state of the read before anything more
      // is parsed.
      nameSemi(m.eeq_, "a macro name");
    } else if (kw == "LEQ") {
      nameSemi(m.leq_, "a macro name");
    } else if (kw == "SOURCE") {
      if (nameSemi(m.source_, "a source")) m.source_ = upper(m.source_);
    } else if (kw == "SIZE") {
      if (number(m.sizeX_, "a width") && c.expectKw("BY") && numberSemi(m.sizeY_, "a height"))
        m.hasSize_ = true;
    } else if (kw == "SYMMETRY") {
      symmetry(m.symX_, m.symY_, m.sym90_);
    } else if (kw == "SITE") {
      std::string name;
      if (!c.expectName(name, "a site name")) return;
      // SITE has two forms. A name followed by ';' just names the site, and the last one is kept;
      // a name followed by a point and an orientation is a placement pattern, and those pile up in
      // sitePatterns_.
      if (c.acceptKw(";")) {
        m.siteName_ = name;
      } else {
        lefiSitePattern p;
        std::string o;
        double f[4];
        p.name_ = name;
        if (!point(p.x_, p.y_) || !c.expectName(o, "an orientation")) return;
        p.orient_ = orientCode(o);
        if (p.orient_ < 0) {
          c.error("expected an orientation, found '" + o + "'", c.lex.line());
          return;
        }
        // The DO part is optional. Without it the start and step fields keep the values a new
        // lefiSitePattern has, and f is never read.
        if (c.isKw("DO")) {
          if (!c.expectDoStep(f)) return;
          p.xStart_ = f[0];
          p.yStart_ = f[1];
          p.xStep_ = f[2];
          p.yStep_ = f[3];
        }
        if (!c.expectSemi()) return;
        m.sitePatterns_.push_back(p);
      }
    } else if (kw == "POWER") {
      optNumberSemi(m.power_, "a power value");
    } else if (kw == "PROPERTY") {
      props(m, "MACRO");
    } else if (kw == "PIN") {
      pin();
    } else if (kw == "OBS") {
      lefiObstruction o;
      // The obstruction is reported only if its items were read to the END. When geometries()
      // fails, the && skips the handler and the loop stops at the next statement().
      if (geometries(o.geometries_, false) && !fire(lefrObstructionCbkType, &o)) return;
    } else if (kw == "TIMING") {
      skipped("TIMING");
      c.skipToEnd("TIMING", true);
    } else if (kw == "DENSITY") {
      // DENSITY ... END (no name)
      while (!c.atEnd() && !c.isKw("END")) c.lex.take();
      // A DENSITY block closes with an END that has no name. It must be taken here, or statement()
      // would see it as the end of the macro and ask for the macro's name.
      c.expectKw("END");
    } else {
      c.skipToSemi();
    }
  }
  if (c.ok()) fire(lefrMacroCbkType, &m);
}

// The kind is an index into the pin's array of antenna lists and comes from the keyword table in
// pin(). Values are appended, so one keyword can be given several times, for instance once per
// LAYER. Without LAYER, hasLayer keeps its initial value.
void LefParser::antenna(lefiPin& p, int kind) {
  lefiPin::Antenna a;
  if (!number(a.value, "an antenna value")) return;
  if (c.acceptKw("LAYER")) {
    if (!c.expectName(a.layer, "a layer name")) return;
    a.hasLayer = true;
  }
  if (c.expectSemi()) p.antenna_[kind].push_back(a);
}

// Like layer(), tries a table of plain numbers first, then a table of antenna keywords, then the
// separate branches. The pin is reported at its END, which is before the Macro callback of the
// macro around it.
void LefParser::pin() {
  lefiPin p;
  if (!c.expectName(p.name_, "a pin name")) return;
  static const std::pair<const char*, lefiOptNum lefiPin::*> simple[] = {
      {"POWER", &lefiPin::power_},
      {"LEAKAGE", &lefiPin::leakage_},
      {"MAXLOAD", &lefiPin::maxload_},
      {"CAPACITANCE", &lefiPin::capacitance_},
      {"RESISTANCE", &lefiPin::resistance_},
      {"PULLDOWNRES", &lefiPin::pulldownres_},
      {"TIEOFFR", &lefiPin::tieoffr_},
      {"VHI", &lefiPin::vhi_},
      {"VLO", &lefiPin::vlo_},
      {"RISEVOLTAGETHRESHOLD", &lefiPin::riseVoltage_},
      {"FALLVOLTAGETHRESHOLD", &lefiPin::fallVoltage_},
      {"RISETHRESH", &lefiPin::riseThresh_},
      {"FALLTHRESH", &lefiPin::fallThresh_},
      {"RISESATCUR", &lefiPin::riseSatcur_},
      {"FALLSATCUR", &lefiPin::fallSatcur_},
      {"RISESLEWLIMIT", &lefiPin::riseSlewLimit_},
      {"FALLSLEWLIMIT", &lefiPin::fallSlewLimit_},
  };
  // Maps each antenna keyword to its list in the pin. These have their own table because they may
  // carry a LAYER and repeat, which a single optional number can't hold.
  static const std::pair<const char*, int> antennas[] = {
      {"ANTENNASIZE", lefiPin::kSize},
      {"ANTENNAMETALAREA", lefiPin::kMetalArea},
      {"ANTENNAMETALLENGTH", lefiPin::kMetalLength},
      {"ANTENNAPARTIALMETALAREA", lefiPin::kPartialMetalArea},
      {"ANTENNAPARTIALMETALSIDEAREA", lefiPin::kPartialMetalSideArea},
      {"ANTENNAGATEAREA", lefiPin::kGateArea},
      {"ANTENNADIFFAREA", lefiPin::kDiffArea},
      {"ANTENNAMAXAREACAR", lefiPin::kMaxAreaCar},
      {"ANTENNAMAXSIDEAREACAR", lefiPin::kMaxSideAreaCar},
      {"ANTENNAPARTIALCUTAREA", lefiPin::kPartialCutArea},
      {"ANTENNAMAXCUTCAR", lefiPin::kMaxCutCar},
  };
  std::string kw;
  while (statement(p.name_, "a PIN statement", kw)) {
    if (tableValue(p, simple, kw)) continue;
    auto an = std::find_if(std::begin(antennas), std::end(antennas),
                           [&](const std::pair<const char*, int>& e) { return kw == e.first; });
    if (an != std::end(antennas)) {
      antenna(p, an->second);
    } else if (kw == "FOREIGN") {
      if (!foreign(p.foreign_, true)) return;
    } else if (kw == "LEQ") {
      nameSemi(p.leq_, "a pin name");
    } else if (kw == "DIRECTION") {
      wordsSemi(p.direction_, "a pin direction");
    } else if (kw == "USE") {
      if (nameSemi(p.use_, "a pin use")) p.use_ = upper(p.use_);
    } else if (kw == "SHAPE") {
      if (nameSemi(p.shape_, "a pin shape")) p.shape_ = upper(p.shape_);
    } else if (kw == "MUSTJOIN") {
      nameSemi(p.mustjoin_, "a pin name");
    } else if (kw == "OUTPUTNOISEMARGIN" || kw == "OUTPUTRESISTANCE" || kw == "INPUTNOISEMARGIN") {
      // The three statements share one form, so this picks the two-element array to fill: the high
      // value goes to index 0 and the low one to index 1. The matching flag is set only when both
      // numbers were read.
      double* two = kw == "OUTPUTNOISEMARGIN" ? p.outMargin_
                    : kw == "OUTPUTRESISTANCE" ? p.outResistance_ : p.inMargin_;
      if (number(two[0], "a high value") && numberSemi(two[1], "a low value")) {
        if (kw == "OUTPUTNOISEMARGIN") p.hasOutMargin_ = true;
        else if (kw == "OUTPUTRESISTANCE") p.hasOutResistance_ = true;
        else p.hasInMargin_ = true;
      }
    } else if (kw == "CURRENTSOURCE") {
      if (nameSemi(p.currentSource_, "ACTIVE or RESISTIVE")) p.currentSource_ = upper(p.currentSource_);
    } else if (kw == "IV_TABLES") {
      if (c.expectName(p.tableLow_, "a low table name") &&
          nameSemi(p.tableHigh_, "a high table name"))
        p.hasTables_ = true;
    } else if (kw == "PROPERTY") {
      props(p, "PIN");
    } else if (kw == "PORT") {
      lefiGeometries g;
      if (!geometries(g, true)) return;
      // Each PORT adds its own group of items, in file order.
      p.ports_.push_back(g);
    } else {
      c.skipToSemi();
    }
  }
  if (c.ok()) fire(lefrPinCbkType, &p);
}

// The items of a PORT or an OBS up to its bare END.
bool LefParser::geometries(lefiGeometries& g, bool port) {
  // The returned reference is good only until the next add, since emplace_back may move the items.
  // Each use below finishes with it before adding another.
  auto add = [&](lefiGeomEnum t) -> lefiGeometries::Item& {
    g.items_.emplace_back();
    g.items_.back().type = t;
    return g.items_.back();
  };
  for (;;) {
    if (!c.ok()) return false;
    // The closing END has no name, so this loop can't use statement(), which would take the next
    // word for one.
    if (c.acceptKw("END")) break;
    std::string kw;
    if (!c.expectKeyword(kw, port ? "a PORT item or END" : "an OBS item or END")) return false;
    if (kw == "CLASS") {
      std::string cls;
      if (!nameSemi(cls, "a port class")) return false;
      add(lefiGeomClassE).name = upper(cls);
    } else if (kw == "LAYER") {
      std::string name;
      if (!c.expectName(name, "a layer name")) return false;
      // One LAYER statement can yield two items. LAYER M1 SPACING 0.2 ; adds a layer item named M1
      // and then a minimum spacing item with 0.2. Shapes that follow don't repeat the layer, so a
      // reader of the list has to remember the last layer item.
      add(lefiGeomLayerE).name = name;
      c.acceptKw("EXCEPTPGNET");
      double v;
      if (c.acceptKw("SPACING")) {
        if (!number(v, "a spacing")) return false;
        add(lefiGeomLayerMinSpacingE).value = v;
      } else if (c.acceptKw("DESIGNRULEWIDTH")) {
        if (!number(v, "a width")) return false;
        add(lefiGeomLayerRuleWidthE).value = v;
      }
      if (!c.expectSemi()) return false;
    } else if (kw == "WIDTH") {
      double v;
      if (!numberSemi(v, "a width")) return false;
      add(lefiGeomWidthE).value = v;
    } else if (kw == "PATH" || kw == "RECT" || kw == "POLYGON" || kw == "VIA") {
      bool iter = false;
      int mask;
      // ITERATE and MASK are accepted in either order. The mask number has to be read to reach the
      // coordinates but is not stored.
      for (;;) {
        if (c.acceptKw("ITERATE")) iter = true;
        else if (c.acceptKw("MASK")) {
          if (!c.expectInt(mask, "a mask number")) return false;
        } else break;
      }
      std::vector<double> v;
      std::string via;
      if (kw == "VIA") {
        double x, y;
        if (!point(x, y) || !c.expectName(via, "a via name")) return false;
        // A via gives its point before its name, and putting the point in v lets the code below
        // treat it as a shape with one point.
        v = {x, y};
      } else if (!coords(v)) {
        return false;
      }
      double f[4] = {0, 0, 0, 0};
      // ITERATE makes the DO part mandatory; without it f stays at four zeros.
      if (iter && !c.expectDoStep(f)) return false;
      if (!c.expectSemi()) return false;
      size_t npts = v.size() / 2;
      // coords() only ensures whole points, so the count for each shape is checked here. RECT 0 0
      // 5 2 has 4 numbers and so 2 points, which passes; a PATH may have a single point.
      if (kw == "RECT" && npts != 2) return c.expected("two corners of a RECT");
      if (kw == "POLYGON" && npts < 3) return c.expected("at least three POLYGON points");
      lefiGeomEnum t;
      if (kw == "PATH") t = iter ? lefiGeomPathIterE : lefiGeomPathE;
      else if (kw == "RECT") t = iter ? lefiGeomRectIterE : lefiGeomRectE;
      else if (kw == "POLYGON") t = iter ? lefiGeomPolygonIterE : lefiGeomPolygonE;
      else t = iter ? lefiGeomViaIterE : lefiGeomViaE;
      lefiGeometries::Item& it = add(t);
      // Splits the flat list into parallel x and y lists: {0, 0, 5, 2} gives xs {0, 5} and ys {0,
      // 2}.
      for (size_t i = 0; i < npts; ++i) {
        it.xs.push_back(v[2 * i]);
        it.ys.push_back(v[2 * i + 1]);
      }
      it.name = via;
      // The forms below are filled whatever the item's type is, and type tells which of them is
      // meaningful. v has at least two numbers here, but a via or a path with one point has no
      // more, hence the size test before v[2] and v[3]. For a path or polygon this is just the
      // first two points, not a bounding box.
      it.rect = {v[0], v[1], v.size() >= 4 ? v[2] : 0.0, v.size() >= 4 ? v[3] : 0.0};
      it.rectIter = {it.rect.xl, it.rect.yl, it.rect.xh, it.rect.yh, f[0], f[1], f[2], f[3]};
      it.via.x = it.viaIter.x = v[0];
      it.via.y = it.viaIter.y = v[1];
      it.pathIter.xStart = it.polygonIter.xStart = it.viaIter.xStart = f[0];
      it.pathIter.yStart = it.polygonIter.yStart = it.viaIter.yStart = f[1];
      it.pathIter.xStep = it.polygonIter.xStep = it.viaIter.xStep = f[2];
      it.pathIter.yStep = it.polygonIter.yStep = it.viaIter.yStep = f[3];
    } else {
      c.skipToSemi();
    }
  }
  // Reached only through the closing END, when the list is complete and no further emplace_back
  // can move its items.
  g.relink();
  return c.ok();
}

}  // namespace lefdef_detail

// ---------------------------------------------------------------- interface

using lefdef_detail::settings;

// Replaces the settings with fresh ones, which drops every registered handler, the user data and
// what was kept from the last read. Handlers must therefore be set again after it.
int lefrInit() {
  settings() = lefdef_detail::LefSettings();
  return 0;
}

// fire reads this value at each callback, so a call from inside a handler takes effect with the
// next callback. lefrRead overwrites it with its own argument when it starts.
void lefrSetUserData(lefiUserData data) { settings().userData = data; }

// The flag is looked at when lefrRead starts and stays on until lefrInit, so it has to be set
// before the read that should be counted.
void lefrSetRegisterUnusedCallbacks() { settings().registerUnused = true; }

void lefrPrintUnusedCallbacks(FILE* f) {
  settings().printUnused(f, "LEF");
}

// Only a starting value: a NAMESCASESENSITIVE statement in the file replaces it.
void lefrSetCaseSensitivity(int caseSense) { settings().caseSensitive = caseSense; }

// Runs one read from start to end, and handlers are called from within it. The registered handlers
// remain in place afterwards, so several files can be read in a row without registering again.
int lefrRead(FILE* file, const char* fileName, lefiUserData userData) {
  auto& s = settings();
  s.userData = userData;
  lefdef_detail::ReaderCore core("LEF", fileName, "lefRWarning.log", lefdef_detail::AllocHooks());
  core.setCountUnused(s.registerUnused);
  const bool loaded = core.load(file);
  // Parsing is skipped when loading fails, but the two calls after it still run, so the settings
  // describe this read and not the one before.
  if (loaded) {
    lefdef_detail::LefParser parser(core, s);
    parser.run();
  }
  // The core is destroyed on return, so the counts and the outcome have to be moved to the
  // settings first; the query functions look only there.
  s.addUnused(core);
  s.keepReadEnd(core, loaded);
  return core.status();
}

int lefrReadStopLine() { return settings().stopLine; }

// Null means that no failure was recorded. Otherwise the pointer leads into the settings' own
// string, so the caller should copy the text before calling lefrInit or starting another read.
const char* lefrWarningLogFailure() {
  return settings().warnLogError.empty() ? nullptr : settings().warnLogError.c_str();
}

// Stores the handler under a general function pointer type so that one slot type fits every
// signature. C++ allows this cast only if the pointer is cast back to its real type before the
// call. The flag false means the handler has the type that belongs to this callback. Passing a
// null pointer leaves the slot unregistered.
#define LEFR_SETTER(Name, FnType)                                                 \
  void lefrSet##Name##Cbk(FnType f) {                                             \
    settings().slots[lefr##Name##CbkType] = {reinterpret_cast<void (*)()>(f), false}; \
  }
// Adds an overload for handlers that take the data as a void pointer and marks them with true, so
// the call can use the right signature. Both overloads write the same slot, so the later
// registration wins. A bare nullptr fits both and is ambiguous; to clear a slot the caller has to
// cast it to one of the two types.
#define LEFR_SETTER_V(Name, FnType)                                               \
  LEFR_SETTER(Name, FnType)                                                       \
  void lefrSet##Name##Cbk(lefrVoidCbkFnType f) {                                  \
    settings().slots[lefr##Name##CbkType] = {reinterpret_cast<void (*)()>(f), true}; \
  }
// For callbacks whose normal handler already is the void pointer kind. The flag is therefore
// false, and a second overload would have the same signature.
#define LEFR_SETTER_VOID(Name)                                                    \
  void lefrSet##Name##Cbk(lefrVoidCbkFnType f) {                                  \
    settings().slots[lefr##Name##CbkType] = {reinterpret_cast<void (*)()>(f), false}; \
  }

// The macros paste each name into both the setter and the enum constant, so a name must match
// lefr, the name and CbkType exactly. The type given here must also agree with the argument passed
// to fire for that callback, because the cast hides a mismatch from the compiler.
LEFR_SETTER(Version, lefrDoubleCbkFnType)
LEFR_SETTER_V(VersionStr, lefrStringCbkFnType)
LEFR_SETTER_V(CaseSensitive, lefrIntegerCbkFnType)
LEFR_SETTER_V(NoWireExtension, lefrStringCbkFnType)
LEFR_SETTER_V(BusBitChars, lefrStringCbkFnType)
LEFR_SETTER_V(DividerChar, lefrStringCbkFnType)
LEFR_SETTER_V(ClearanceMeasure, lefrStringCbkFnType)
LEFR_SETTER_V(Units, lefrUnitsCbkFnType)
LEFR_SETTER(Manufacturing, lefrDoubleCbkFnType)
LEFR_SETTER_V(UseMinSpacing, lefrUseMinSpacingCbkFnType)
LEFR_SETTER(Dielectric, lefrDoubleCbkFnType)
LEFR_SETTER(EdgeRateThreshold1, lefrDoubleCbkFnType)
LEFR_SETTER(EdgeRateThreshold2, lefrDoubleCbkFnType)
LEFR_SETTER(EdgeRateScaleFactor, lefrDoubleCbkFnType)
LEFR_SETTER_V(MinFeature, lefrMinFeatureCbkFnType)
LEFR_SETTER(InputAntenna, lefrDoubleCbkFnType)
LEFR_SETTER(OutputAntenna, lefrDoubleCbkFnType)
LEFR_SETTER(InoutAntenna, lefrDoubleCbkFnType)
LEFR_SETTER(AntennaInput, lefrDoubleCbkFnType)
LEFR_SETTER(AntennaInout, lefrDoubleCbkFnType)
LEFR_SETTER(AntennaOutput, lefrDoubleCbkFnType)
LEFR_SETTER_VOID(IRDropBegin)
LEFR_SETTER_V(IRDrop, lefrIRDropCbkFnType)
LEFR_SETTER_VOID(IRDropEnd)
LEFR_SETTER_V(NoiseMargin, lefrNoiseMarginCbkFnType)
LEFR_SETTER_V(NoiseTable, lefrNoiseTableCbkFnType)
LEFR_SETTER_V(CorrectionTable, lefrCorrectionTableCbkFnType)
LEFR_SETTER_VOID(PropBegin)
LEFR_SETTER_V(Prop, lefrPropCbkFnType)
LEFR_SETTER_VOID(PropEnd)
LEFR_SETTER_VOID(SpacingBegin)
LEFR_SETTER_V(Spacing, lefrSpacingCbkFnType)
LEFR_SETTER_VOID(SpacingEnd)
LEFR_SETTER_V(Layer, lefrLayerCbkFnType)
LEFR_SETTER_V(Via, lefrViaCbkFnType)
LEFR_SETTER_V(ViaRule, lefrViaRuleCbkFnType)
LEFR_SETTER_V(NonDefault, lefrNonDefaultCbkFnType)
LEFR_SETTER_V(Site, lefrSiteCbkFnType)
LEFR_SETTER_V(ArrayBegin, lefrStringCbkFnType)
LEFR_SETTER_V(Array, lefrArrayCbkFnType)
LEFR_SETTER_V(ArrayEnd, lefrStringCbkFnType)
LEFR_SETTER_V(MacroBegin, lefrStringCbkFnType)
LEFR_SETTER_V(MacroClassType, lefrStringCbkFnType)
LEFR_SETTER_V(Pin, lefrPinCbkFnType)
LEFR_SETTER_V(Obstruction, lefrObstructionCbkFnType)
LEFR_SETTER_V(Timing, lefrTimingCbkFnType)
LEFR_SETTER_V(Macro, lefrMacroCbkFnType)
LEFR_SETTER_VOID(LibraryEnd)
