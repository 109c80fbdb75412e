// What the LEF and the DEF reader share (internal to the layer; not part of
// its interface): the lexer and parsing helpers, the callback dispatch and
// registration state, and the reader of property definitions and lists.
//
// The input is read whole into one buffer. Tokens are blank-separated (blanks,
// tabs, CR and LF); a ';' glued to the end of a token is split off; "#" at the
// start of a token comments out the rest of the line; "..." is one quoted
// token. Keywords are compared without case, names are kept verbatim.
//
// Errors are sticky: the first one is reported (file, line, what was expected
// and what was found), the status becomes non-zero and the lexer behaves as if
// the file had ended, so every parsing loop ends.
#ifndef PLATFORM_LEFDEF_READER_CORE_H
#define PLATFORM_LEFDEF_READER_CORE_H

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "objects.h"

namespace lefdef_detail {

struct Token {
  enum Kind { End, Word, Quoted, Bad };
  Kind kind = End;
  std::string_view text;  // without the quotes of a quoted token
  int line = 0;
};

class ReaderCore;

// A registered callback: the function (cast back to its own type before the
// call) and whether it was registered in its void form.
struct Slot {
  void (*fn)() = nullptr;
  bool isVoid = false;
};

// Aliases of the DEF reader (defrAddAlias), in order of first addition.
struct DefAlias {
  std::string key, data;
  int marked = 0;
};
const std::vector<DefAlias>& defAliases();

class Lexer {
 public:
  void reset(const char* data, size_t size);
  const Token& peek();
  Token take();
  // Makes every later token the end of file.
  void stop() { stopped_ = true; havePeek_ = false; }
  // Line of the next token (or of the end of the file).
  int line();
  // Raw text from the current position up to (not including) the next ';',
  // which is consumed; blanks at both ends are trimmed. False at end of file.
  bool rawUntilSemicolon(std::string& out);
  void setLineHook(void (*hook)(int), int delta) { hook_ = hook; delta_ = delta; }
  void setOwner(ReaderCore* owner) { owner_ = owner; }

 private:
  void scan(Token& t);
  void newline();

  const char* p_ = nullptr;
  const char* end_ = nullptr;
  int line_ = 1;
  bool havePeek_ = false;
  bool stopped_ = false;
  Token peek_;
  long idlePeeks_ = 0;
  void (*hook_)(int) = nullptr;
  int delta_ = 0;
  ReaderCore* owner_ = nullptr;
};

bool iequals(std::string_view a, const char* b);
bool parseDouble(std::string_view s, double& out);
// Integer in int range; a real value is rounded to the nearest integer.
bool parseInt(std::string_view s, int& out);
// N W S E FN FW FS FE (and R0 R90 R180 R270 MY MX90 MX MY90) -> 0..7, else -1.
int orientCode(std::string_view s);
const char* orientName(int code);
std::string upper(std::string_view s);

// Allocation hooks for the input buffer (the DEF reader lets its user set them).
struct AllocHooks {
  void* (*mallocFn)(int) = nullptr;
  void* (*reallocFn)(void*, int) = nullptr;
  void (*freeFn)(void*) = nullptr;
};

class ReaderCore {
 public:
  // kind: "LEF" or "DEF"; warnLog: the warning file written on the first warning.
  ReaderCore(const char* kind, const char* fileName, const char* warnLog, AllocHooks hooks);
  ~ReaderCore();
  ReaderCore(const ReaderCore&) = delete;
  ReaderCore& operator=(const ReaderCore&) = delete;

  // Reads the whole stream into the buffer; false (and an error) on failure or
  // at a NUL byte, where reading stops (a text file holds none).
  bool load(FILE* f);

  bool ok() const { return status_ == 0; }
  int status() const { return status_; }
  // The line where the read stopped on an error or a callback's status (0 before any line).
  int stopLine() const { return stopLine_; }
  // Closes the warning log if it was opened and returns why it could not be opened or written
  // ("" when it was written or never needed).
  std::string closeWarnLog();
  // Stops the read with a callback's status.
  void stopByCallback(int status, const char* what);

  // Reports "expected <what>, found <next token>" once and stops the read.
  bool expected(const char* what);
  bool expected(const std::string& what) { return expected(what.c_str()); }
  void error(const std::string& msg, int line);
  void warning(const std::string& msg, int line);

  // Token helpers (all false once the read has failed).
  bool atEnd();
  bool isWord();
  bool isKw(const char* k);
  bool isSemi() { return isKw(";"); }
  bool acceptKw(const char* k);
  bool expectKw(const char* k);
  bool expectSemi() { return expectKw(";"); }
  // A name: any word or quoted token except ';'.
  bool expectName(std::string& out, const char* what);
  bool expectNumber(double& out, const char* what);
  bool expectInt(int& out, const char* what);
  bool peekNumber(double& out);
  // Any word but ';', in upper case (a keyword of a statement or option).
  bool expectKeyword(std::string& kw, const std::string& what);
  // ON (1) or OFF (0).
  bool expectOnOff(int& v);
  // DO xCount BY yCount STEP xStep yStep
  bool expectDoStep(double* four);
  // Consumes tokens through the next ';'.
  void skipToSemi();
  // Consumes tokens through "END <name>" (name compared without case when
  // `keyword` is true).
  bool skipToEnd(const std::string& name, bool keyword);

  // Statements met without a callback, by display name, in order of first use.
  void countUnused(const std::string& what);
  void setCountUnused(bool on) { countUnused_ = on; }
  const std::vector<std::pair<std::string, int>>& unused() const { return unused_; }

  Lexer lex;
  const std::string fileName;

 private:
  const char* kind_;
  std::string warnLog_;
  FILE* warnFile_ = nullptr;
  std::string warnLogError_;  // why the warning log could not be opened, "" otherwise
  int stopLine_ = 0;
  AllocHooks hooks_;
  char* buf_ = nullptr;
  int status_ = 0;
  bool countUnused_ = false;
  std::vector<std::pair<std::string, int>> unused_;
};

// The argument of a callback registered in its void form: the object
// pointer, the string, or the integer cast through intptr_t (a double has none).
inline void* toVoid(const char* s) { return const_cast<char*>(s); }
inline void* toVoid(int v) { return reinterpret_cast<void*>(static_cast<intptr_t>(v)); }
inline void* toVoid(double) { return nullptr; }
template <class T>
void* toVoid(T* p) {
  return static_cast<void*>(p);
}

// Calls the callback in `slot` as int(type, arg, userData), or in its void
// form, or counts `name` as unused when none is registered. A callback's
// non-zero return stops the read. False once the read has stopped.
template <class Type, class A>
bool fireCallback(ReaderCore& c, const Slot& slot, const char* name, Type type, A arg,
                  void* userData) {
  if (!c.ok()) return false;
  if (!slot.fn) {
    c.countUnused(name);
    return true;
  }
  int r;
  if (slot.isVoid)
    r = reinterpret_cast<int (*)(Type, void*, void*)>(slot.fn)(type, toVoid(arg), userData);
  else
    r = reinterpret_cast<int (*)(Type, A, void*)>(slot.fn)(type, arg, userData);
  if (r != 0) {
    c.stopByCallback(r, name);
    return false;
  }
  return true;
}

// What both readers keep from their Init to the next.
struct ReaderSettings {
  void* userData = nullptr;
  bool registerUnused = false;
  int caseSensitive = 0;
  std::vector<std::pair<std::string, int>> unused;  // counts since Init, in order of first use
  int stopLine = 0;          // where the last read stopped on an error (0: not loaded, or complete)
  std::string warnLogError;  // why the last read's warning log was lost, "" otherwise
  // Keeps what a finished read leaves for its caller to ask (stop line, warning log).
  void keepReadEnd(ReaderCore& core, bool loaded);
  // Adds the unused counts of a finished read.
  void addUnused(const ReaderCore& core);
  // "<kind> items that were present but ignored because of no callback:" and
  // one line "  <item> <count>" per item; nothing when counting is off, nothing
  // was counted or `f` is null.
  void printUnused(FILE* f, const char* kind) const;
};

// PROPERTYDEFINITIONS entries and PROPERTY lists of either reader. A list
// value is typed by the definition of its object kind and name read before.
class PropReader {
 public:
  explicit PropReader(ReaderCore& c) : c_(c) {}
  // One definition after its object type: name INTEGER|REAL|STRING
  // [RANGE min max] [value] ; `kind` is the object type as it is reported.
  // False (and an error) when it is malformed.
  bool definition(PropDefinition& p, const std::string& kind);
  // name value pairs up to ';', or up to '+' or ';' when `plusEnds`; the end
  // is not consumed.
  void list(PropHolder& h, const std::string& kind, bool plusEnds);

 private:
  ReaderCore& c_;
  std::map<std::string, char> types_;  // "kind name" -> type letter
};

}  // namespace lefdef_detail

#endif
