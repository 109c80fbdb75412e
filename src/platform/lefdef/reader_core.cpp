/*
 * Turns a text stream into tokens and gives the parsers the checks they build on. ReaderCore::load
 * reads the whole input into one buffer, and the Lexer hands out tokens that are views into it,
 * with one token of lookahead. The expect and accept helpers look at that token and consume it
 * only when it fits. The first error or callback stop is kept in the core's status and stops the
 * lexer, after which the helpers fail quietly and parser loops run out. PropReader uses these
 * helpers for property definitions and lists, and ReaderSettings takes over what should outlast a
 * read.
 */
#include "reader_core.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace lefdef_detail {

namespace {

bool isBlank(char c) {
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// Control bytes other than blanks mark binary (non-text) input.
bool isBinary(char c) {
  unsigned char u = static_cast<unsigned char>(c);
  return (u < 0x20 && !isBlank(c)) || u == 0x7f;
}

// A lexer that is asked for the same token this many times without consuming
// it has met a parser loop that makes no progress; the read is stopped.
const long kMaxIdlePeeks = 1000000;

}  // namespace

// ---------------------------------------------------------------- Lexer

void Lexer::reset(const char* data, size_t size) {
  // The data is not copied, so the buffer has to stay alive and in place for as long as the lexer
  // or a token's text is used.
  p_ = data;
  end_ = data + size;
  line_ = 1;
  havePeek_ = false;
  stopped_ = false;
  idlePeeks_ = 0;
}

void Lexer::newline() {
  ++line_;
  // The hook reports the number of complete lines read so far.
  if (hook_ && delta_ > 0 && (line_ - 1) % delta_ == 0) hook_(line_ - 1);
}

void Lexer::scan(Token& t) {
  t = Token();
  for (;;) {
    while (p_ < end_ && isBlank(*p_)) {
      if (*p_ == '\n') newline();
      ++p_;
    }
    if (p_ >= end_) {
      t.kind = Token::End;
      t.line = line_;
      return;
    }
    // A '#' starts a comment only where a token could start; inside a word or a quoted string it
    // is ordinary text. The newline is left for the blank loop, which counts it.
    if (*p_ == '#') {
      while (p_ < end_ && *p_ != '\n') ++p_;
      continue;
    }
    break;
  }
  // Taken before the text is scanned, so a string that spans lines reports the line of its opening
  // quote.
  t.line = line_;
  if (isBinary(*p_)) {
    t.kind = Token::Bad;
    // One byte of text marks this kind of Bad token: expected() prints a one-byte text as hex and
    // a longer one as a message.
    t.text = std::string_view(p_, 1);
    ++p_;
    return;
  }
  if (*p_ == '"') {
    const char* start = ++p_;
    while (p_ < end_ && *p_ != '"') {
      // A backslash keeps the next character from ending the string, so \" stays inside it. The
      // backslash itself remains in the token text. Stepping here first still lets an escaped
      // newline be counted below.
      if (*p_ == '\\' && p_ + 1 < end_) ++p_;
      if (*p_ == '\n') newline();
      ++p_;
    }
    if (p_ >= end_) {
      t.kind = Token::Bad;
      t.text = std::string_view("unterminated string");
      return;
    }
    t.kind = Token::Quoted;
    t.text = std::string_view(start, static_cast<size_t>(p_ - start));
    ++p_;
    return;
  }
  const char* start = p_;
  // For example, "10;" before a blank gives "10" and then ";", while "a;b" and "a\;" stay whole. A
  // ';' at the start of the token is never split off from itself, so the loop always moves
  // forward.
  while (p_ < end_ && !isBlank(*p_) && !isBinary(*p_)) {
    // A ';' that ends a longer token is a token of its own.
    if (*p_ == ';' && p_ > start && p_[-1] != '\\' && (p_ + 1 >= end_ || isBlank(p_[1]))) break;
    ++p_;
  }
  t.kind = Token::Word;
  t.text = std::string_view(start, static_cast<size_t>(p_ - start));
}

const Token& Lexer::peek() {
  if (stopped_) {
    peek_ = Token();
    peek_.line = line_;
    return peek_;
  }
  if (!havePeek_) {
    scan(peek_);
    havePeek_ = true;
    // The count restarts with each newly scanned token, so only repeated looks at one unconsumed
    // token add up to the limit.
    idlePeeks_ = 0;
  } else if (++idlePeeks_ > kMaxIdlePeeks) {
    if (owner_) owner_->error("internal error: the reader made no progress", peek_.line);
    stop();
    peek_ = Token();
    peek_.line = line_;
  }
  return peek_;
}

Token Lexer::take() {
  // The copy is needed because peek() returns a reference to the slot that the next scan
  // overwrites. The text view in the copy stays valid, as it points into the input.
  Token t = peek();
  havePeek_ = false;
  return t;
}

// This is the line of the next unread token, not of the last one taken; it may scan ahead past
// blanks and comments to find it.
int Lexer::line() { return peek().line; }

// Gives the unparsed text up to the next ';', without the blanks around it, and consumes the ';'.
// Unlike in scan(), the ';' needs no blank after it. Returns false with out empty when the input
// ends first or the lexer has stopped.
bool Lexer::rawUntilSemicolon(std::string& out) {
  out.clear();
  if (stopped_) return false;
  const char* q;
  if (havePeek_) {
    // Restart from the peeked token: its text starts where the raw text does.
    if (peek_.kind == Token::End || peek_.kind == Token::Bad) return false;
    q = peek_.text.data();
    // The text of a quoted token begins after its opening quote; stepping back keeps the quote in
    // the raw result.
    if (peek_.kind == Token::Quoted) --q;
    havePeek_ = false;
  } else {
    while (p_ < end_ && isBlank(*p_)) {
      if (*p_ == '\n') newline();
      ++p_;
    }
    q = p_;
  }
  const char* start = q;
  while (q < end_ && *q != ';') {
    // Characters before p_ belong to the peeked token, whose newlines scan() has already counted;
    // only those from p_ on are new.
    if (*q == '\n' && q >= p_) newline();
    ++q;
  }
  if (q >= end_) {
    p_ = end_;
    return false;
  }
  const char* e = q;
  while (e > start && isBlank(e[-1])) --e;
  out.assign(start, static_cast<size_t>(e - start));
  p_ = q + 1;
  return true;
}

// ---------------------------------------------------------------- helpers

bool iequals(std::string_view a, const char* b) {
  size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::toupper(static_cast<unsigned char>(a[i])) !=
        std::toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool parseDouble(std::string_view s, double& out) {
  // The limit of 63 characters leaves room in buf for the terminator, which strtod needs because a
  // view has none.
  if (s.empty() || s.size() > 63) return false;
  bool digit = false;
  for (char c : s) {
    // Only digits, signs, a point and an exponent letter pass, which keeps out forms that strtod
    // would accept, such as "inf", "nan" and "0x10".
    if (std::isdigit(static_cast<unsigned char>(c))) digit = true;
    else if (c != '+' && c != '-' && c != '.' && c != 'e' && c != 'E') return false;
  }
  if (!digit) return false;
  char buf[64];
  std::memcpy(buf, s.data(), s.size());
  buf[s.size()] = '\0';
  char* endp = nullptr;
  double v = std::strtod(buf, &endp);
  // The whole text has to be used, so "1-2" fails, and an overflow such as "1e999" fails as
  // infinite. out is written only on success.
  if (endp != buf + s.size() || !std::isfinite(v)) return false;
  out = v;
  return true;
}

bool parseInt(std::string_view s, int& out) {
  double v;
  if (!parseDouble(s, v)) return false;
  // Fractions are rounded, not refused: "2.6" gives 3 and "1e3" gives 1000. The range test has to
  // come before the cast, since converting an out-of-range double to int is undefined.
  v = std::nearbyint(v);
  if (v < static_cast<double>(INT_MIN) || v > static_cast<double>(INT_MAX)) return false;
  out = static_cast<int>(v);
  return true;
}

namespace {
const char* const kOrientNames[8] = {"N", "W", "S", "E", "FN", "FW", "FS", "FE"};
}  // namespace

int orientCode(std::string_view s) {
  // Each alias sits at the index of the LEF name it equals, so "R90" and "W" both give 1. The
  // order has to match kOrientNames.
  static const char* const alias[8] = {"R0", "R90", "R180", "R270", "MY", "MX90", "MX", "MY90"};
  for (int i = 0; i < 8; ++i)
    if (iequals(s, kOrientNames[i]) || iequals(s, alias[i])) return i;
  return -1;
}

const char* orientName(int code) { return (code >= 0 && code < 8) ? kOrientNames[code] : ""; }

std::string upper(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return r;
}

// ---------------------------------------------------------------- ReaderCore

ReaderCore::ReaderCore(const char* kind, const char* name, const char* warnLog, AllocHooks hooks)
    : fileName(name ? name : "(unnamed)"), kind_(kind), warnLog_(warnLog), hooks_(hooks) {
  lex.setOwner(this);
}

// The buffer lives until here, so tokens remain usable for the whole life of the core. The log is
// still open only if closeWarnLog() was not called.
ReaderCore::~ReaderCore() {
  if (warnFile_) fclose(warnFile_);
  if (buf_) {
    if (hooks_.freeFn) hooks_.freeFn(buf_);
    else std::free(buf_);
  }
}

bool ReaderCore::load(FILE* f) {
  if (!f) {
    error("no input stream", 0);
    return false;
  }
  // Sizes go through the int-sized allocation hooks, so the input is limited
  // to INT_MAX bytes.
  size_t cap = 1 << 16, size = 0;
  // On failure buf_ keeps the old block, which the destructor then frees; cap changes only once
  // the new block is in place.
  auto grow = [&](size_t newCap) -> bool {
    if (newCap > static_cast<size_t>(INT_MAX)) return false;
    void* p;
    if (!buf_) p = hooks_.mallocFn ? hooks_.mallocFn(static_cast<int>(newCap)) : std::malloc(newCap);
    else p = hooks_.reallocFn ? hooks_.reallocFn(buf_, static_cast<int>(newCap))
                              : std::realloc(buf_, newCap);
    if (!p) return false;
    buf_ = static_cast<char*>(p);
    cap = newCap;
    return true;
  };
  if (!grow(cap)) {
    error("out of memory reading the file", 0);
    return false;
  }
  for (;;) {
    if (size == cap) {
      // Capacity doubles from 65536 and the last step is cut to INT_MAX. Growing whenever the
      // buffer is full also keeps the fread request above zero, so a result of 0 means end of file
      // or an error.
      if (cap >= static_cast<size_t>(INT_MAX) || !grow(std::min(cap * 2, static_cast<size_t>(INT_MAX)))) {
        error("file too large or out of memory", 0);
        return false;
      }
    }
    size_t n = fread(buf_ + size, 1, cap - size, f);
    // A NUL byte never belongs to a text file: the read stops there, so that an endless binary
    // stream (a device) is not read to the size limit.
    if (const void* nul = std::memchr(buf_ + size, '\0', n)) {
      const char* at = static_cast<const char*>(nul);
      // The line is 1 plus the newlines in the buffer before the NUL byte, counted directly
      // because the lexer has not been given the data yet.
      error("binary byte 0x00 (not a text file)", 1 + static_cast<int>(std::count(static_cast<const char*>(buf_), at, '\n')));
      return false;
    }
    size += n;
    if (n == 0) break;
  }
  if (ferror(f)) {
    error("read error", 0);
    return false;
  }
  lex.reset(buf_, size);
  return true;
}

void ReaderCore::error(const std::string& msg, int line) {
  // Only the first error is reported; later ones are usually its consequences. Callers may
  // therefore report again while unwinding without printing twice.
  if (status_ != 0) return;
  status_ = 1;
  stopLine_ = line > 0 ? line : 0;
  if (line > 0) fprintf(stderr, "ERROR (%s): %s:%d: %s\n", kind_, fileName.c_str(), line, msg.c_str());
  else fprintf(stderr, "ERROR (%s): %s: %s\n", kind_, fileName.c_str(), msg.c_str());
  lex.stop();
}

void ReaderCore::stopByCallback(int status, const char* what) {
  if (status_ != 0) return;
  // The line has to be read before lex.stop(), because a stopped lexer no longer looks at the
  // input.
  int line = lex.line();
  status_ = status;
  stopLine_ = line;
  fprintf(stderr, "ERROR (%s): %s:%d: the %s callback returned %d; reading stopped\n", kind_,
          fileName.c_str(), line, what, status);
  lex.stop();
}

bool ReaderCore::expected(const char* what) {
  if (status_ != 0) return false;
  const Token& t = lex.peek();
  std::string found;
  switch (t.kind) {
    case Token::End: found = "end of file"; break;
    case Token::Bad:
      if (t.text.size() == 1) {
        char hex[32];
        snprintf(hex, sizeof hex, "binary byte 0x%02x", static_cast<unsigned char>(t.text[0]));
        found = hex;
      } else {
        found = std::string(t.text);
      }
      break;
    default: {
      // Long tokens are cut to 60 characters so that the message stays readable.
      std::string_view txt = t.text.substr(0, 60);
      found = "'" + std::string(txt) + (t.text.size() > 60 ? "...'" : "'");
    }
  }
  error(std::string("expected ") + what + ", found " + found, t.line);
  return false;
}

void ReaderCore::warning(const std::string& msg, int line) {
  // Once opening the log has failed, later warnings are dropped without another try. The file is
  // created by the first warning, so a read without warnings does not touch it.
  if (!warnLogError_.empty()) return;
  if (!warnFile_) {
    errno = 0;
    warnFile_ = fopen(warnLog_.c_str(), "w");
    if (!warnFile_) {
      warnLogError_ = errno != 0 ? strerror(errno) : "cannot open";
      return;
    }
  }
  fprintf(warnFile_, "WARNING (%s): %s:%d: %s\n", kind_, fileName.c_str(), line, msg.c_str());
}

std::string ReaderCore::closeWarnLog() {
  if (warnFile_) {
    // The flush reports a full device; the error flag keeps an earlier failed write.
    errno = 0;
    // errno is saved at once because the fclose below can change it. An fclose error replaces it
    // only when the flush gave none, so the first cause is the one returned.
    int err = fflush(warnFile_) != 0 ? errno : 0;
    bool failed = err != 0 || ferror(warnFile_) != 0;
    errno = 0;
    if (fclose(warnFile_) != 0) {
      failed = true;
      if (err == 0) err = errno;
    }
    // Clearing the pointer keeps the destructor from closing the file a second time.
    warnFile_ = nullptr;
    if (failed) warnLogError_ = err != 0 ? strerror(err) : "write error";
  }
  return warnLogError_;
}

bool ReaderCore::atEnd() {
  // A stopped read counts as the end, so loops written as while (!atEnd()) finish after an error.
  // A Bad token is not the end and has to be handled by the loop.
  return status_ != 0 || lex.peek().kind == Token::End;
}

bool ReaderCore::isWord() {
  if (status_ != 0) return false;
  Token::Kind k = lex.peek().kind;
  return k == Token::Word || k == Token::Quoted;
}

bool ReaderCore::isKw(const char* k) {
  if (status_ != 0) return false;
  const Token& t = lex.peek();
  // A quoted token never matches, so "END" in quotes is a value and not a keyword.
  return t.kind == Token::Word && iequals(t.text, k);
}

bool ReaderCore::acceptKw(const char* k) {
  if (!isKw(k)) return false;
  lex.take();
  return true;
}

bool ReaderCore::expectKw(const char* k) {
  if (acceptKw(k)) return true;
  return expected(std::string("'") + k + "'");
}

bool ReaderCore::expectName(std::string& out, const char* what) {
  if (status_ != 0) return false;
  const Token& t = lex.peek();
  // Quoted text is accepted even when it is ";" or empty; an unquoted ';' is refused so that a
  // missing name does not swallow the end of the statement.
  if ((t.kind == Token::Word && t.text != ";") || t.kind == Token::Quoted) {
    out.assign(t.text.data(), t.text.size());
    lex.take();
    return true;
  }
  return expected(what);
}

bool ReaderCore::expectNumber(double& out, const char* what) {
  if (status_ != 0) return false;
  const Token& t = lex.peek();
  if (t.kind == Token::Word && parseDouble(t.text, out)) {
    lex.take();
    return true;
  }
  return expected(what);
}

bool ReaderCore::expectInt(int& out, const char* what) {
  if (status_ != 0) return false;
  const Token& t = lex.peek();
  if (t.kind == Token::Word && parseInt(t.text, out)) {
    lex.take();
    return true;
  }
  return expected(what);
}

// Looks without consuming, so a caller can choose between a number and a keyword; the token is
// still there for expectNumber.
bool ReaderCore::peekNumber(double& out) {
  if (status_ != 0) return false;
  const Token& t = lex.peek();
  return t.kind == Token::Word && parseDouble(t.text, out);
}

bool ReaderCore::expectKeyword(std::string& kw, const std::string& what) {
  if (status_ != 0) return false;
  const Token& t = lex.peek();
  if (t.kind == Token::Word && t.text != ";") {
    kw = upper(t.text);
    lex.take();
    return true;
  }
  return expected(what);
}

bool ReaderCore::expectOnOff(int& v) {
  if (acceptKw("ON")) v = 1;
  else if (acceptKw("OFF")) v = 0;
  else return expected("ON or OFF");
  return true;
}

// Fills f[0] to f[3] with the DO count, BY count, x step and y step, so f needs room for four
// values. "DO 10 BY 5 STEP 0.2 1.4" gives 10, 5, 0.2, 1.4; on a failure the values read so far
// remain in f.
bool ReaderCore::expectDoStep(double* f) {
  return expectKw("DO") && expectNumber(f[0], "a DO count") && expectKw("BY") &&
         expectNumber(f[1], "a BY count") && expectKw("STEP") && expectNumber(f[2], "an x step") &&
         expectNumber(f[3], "a y step");
}

void ReaderCore::skipToSemi() {
  while (!atEnd()) {
    Token t = lex.take();
    if (t.kind == Token::Bad) {
      error("binary data in the file", t.line);
      return;
    }
    if (t.kind == Token::Word && t.text == ";") return;
  }
  // The loop also ends on an earlier error; only a true end of file still needs a message.
  if (ok()) expected("';'");
}

bool ReaderCore::skipToEnd(const std::string& name, bool keyword) {
  while (!atEnd()) {
    Token t = lex.take();
    if (t.kind == Token::Bad) {
      error("binary data in the file", t.line);
      return false;
    }
    if (t.kind == Token::Word && iequals(t.text, "END")) {
      // The name is only peeked at. If it does not match, the next round takes it as an ordinary
      // token, so in "END END foo" the second END is still tested against foo.
      const Token& n = lex.peek();
      if (n.kind == Token::Word &&
          (keyword ? iequals(n.text, name.c_str()) : n.text == std::string_view(name))) {
        lex.take();
        return true;
      }
    }
  }
  return expected("'END " + name + "'");
}

void ReaderCore::countUnused(const std::string& what) {
  if (!countUnused_) return;
  // A linear search keeps the items in the order they were first met, which is also the order
  // printUnused writes them in.
  for (auto& e : unused_)
    if (e.first == what) {
      ++e.second;
      return;
    }
  unused_.emplace_back(what, 1);
}

// ---------------------------------------------------------------- ReaderSettings

void ReaderSettings::keepReadEnd(ReaderCore& core, bool loaded) {
  // A failed load gives 0 even when its message named a line, so a nonzero stopLine means that
  // parsing had begun.
  stopLine = loaded && !core.ok() ? core.stopLine() : 0;
  warnLogError = core.closeWarnLog();
}

void ReaderSettings::addUnused(const ReaderCore& core) {
  for (const auto& u : core.unused()) {
    auto e = std::find_if(unused.begin(), unused.end(), [&](const auto& x) { return x.first == u.first; });
    // Counts add up over several reads that use the same settings.
    if (e != unused.end()) e->second += u.second;
    else unused.push_back(u);
  }
}

void ReaderSettings::printUnused(FILE* f, const char* kind) const {
  if (!f || !registerUnused || unused.empty()) return;
  fprintf(f, "%s items that were present but ignored because of no callback:\n", kind);
  for (const auto& u : unused) fprintf(f, "  %s %d\n", u.first.c_str(), u.second);
}

// ---------------------------------------------------------------- PropReader

bool PropReader::definition(PropDefinition& p, const std::string& kind) {
  std::string type;
  if (!c_.expectName(p.name_, "a property name") || !c_.expectName(type, "INTEGER, REAL or STRING"))
    return false;
  p.kind_ = kind;
  if (iequals(type, "INTEGER")) p.dataType_ = 'I';
  else if (iequals(type, "REAL")) p.dataType_ = 'R';
  else if (iequals(type, "STRING")) p.dataType_ = 'S';
  else {
    c_.error("expected INTEGER, REAL or STRING, found '" + type + "'", c_.lex.line());
    return false;
  }
  if (c_.acceptKw("RANGE")) {
    if (!c_.expectNumber(p.left_, "a range minimum") || !c_.expectNumber(p.right_, "a range maximum"))
      return false;
    p.hasRange_ = true;
  }
  if (!c_.isSemi()) {
    std::string value;
    if (!c_.expectName(value, "a property value")) return false;
    // A value that is not a number is kept as a string even for INTEGER or REAL, so hasNumber_ and
    // hasString_ tell which one was given, and at most one is set here.
    if (p.dataType_ != 'S' && parseDouble(value, p.number_)) p.hasNumber_ = true;
    else {
      p.hasString_ = true;
      p.string_ = value;
    }
  }
  if (!c_.expectSemi()) return false;
  // The type is recorded only after the whole statement was read. The key joins object type and
  // name, so the same name can have different types on different objects, and a repeated
  // definition replaces the earlier one.
  types_[kind + " " + p.name_] = p.dataType_;
  return true;
}

// Reads name and value pairs up to the ';', or up to a '+' when plusEnds is set, and leaves that
// token for the caller. An empty list is an error, and types come from the definitions read before
// this call.
void PropReader::list(PropHolder& h, const std::string& kind, bool plusEnds) {
  auto atListEnd = [&] { return c_.isSemi() || (plusEnds && c_.isKw("+")); };
  if (atListEnd()) {
    c_.expected("a property name");
    return;
  }
  while (c_.ok() && !atListEnd()) {
    PropHolder::Prop p;
    if (!c_.expectName(p.name, "a property name")) return;
    if (atListEnd() || !c_.expectName(p.value, "a property value")) {
      // This reports the case where the list ends right after a name. If expectName failed
      // instead, it has already reported and this call does nothing.
      c_.expected("a property value");
      return;
    }
    auto def = types_.find(kind + " " + p.name);
    bool numeric = parseDouble(p.value, p.number);
    if (def != types_.end()) {
      p.type = def->second;
      // A defined type is kept even if the value does not fit it: "abc" for an 'I' property stays
      // type 'I' with isNumber false, and "5" for an 'S' property counts as a string.
      p.isNumber = numeric && p.type != 'S';
    } else {
      p.type = numeric ? 'N' : 'Q';
      p.isNumber = numeric;
    }
    if (!numeric) p.number = 0.0;
    h.props_.push_back(std::move(p));
  }
}

}  // namespace lefdef_detail
