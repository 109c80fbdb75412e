// GSRC bookshelf reader. Lines are read whole; CRLF and LF line ends, tabs and a missing
// final line end are accepted. Malformed or truncated input ends the run with one line
// naming the file, the line and what was expected.
#include "core/bookshelf.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/pins.h"

namespace {

const int kLineSize = 1024;  // lines of at most 1023 characters
const int kNameMax = 127;    // longest block, pad or keyword name

// The file being read, for messages.
struct ReaderState {
  const char* file = "(input)";
  FILE* fp = nullptr;
  int line = 0;
};
ReaderState cur;

void SetCurrentFile(const char* name, FILE* fp) {
  cur.file = name;
  cur.fp = fp;
  cur.line = 0;
}

[[noreturn]] void InputError(const char* what, int status) {
  printf("%s: line %d: %s\n", cur.file, cur.line, what);
  exit(status);
}

// Reads one line without its line end into buf; false at the end of the file. The line is
// checked while it is read, so an endless or binary input (a device, a file of NUL bytes) ends
// at its first NUL byte or at the length limit with a message.
bool ReadLine(FILE* fp, char* buf) {
  int c = getc(fp);
  if (c == EOF) {
    if (ferror(fp)) InputError("read error", 1);
    return false;
  }
  if (fp == cur.fp) cur.line++;
  size_t len = 0;
  for (; c != EOF && c != '\n'; c = getc(fp)) {
    if (c == '\0') InputError("NUL byte; not a text file", 1);
    if (len == static_cast<size_t>(kLineSize - 1)) InputError("line longer than 1023 characters", 1);
    buf[len++] = static_cast<char>(c);
  }
  if (c == EOF && ferror(fp)) InputError("read error", 1);
  buf[len] = '\0';
  while (len > 0 && buf[len - 1] == '\r') buf[--len] = '\0';
  return true;
}

// The fields of one line, read left to right as sscanf reads them (blanks before a field are
// skipped), except that a number must fit its type: an integer beyond the range of int or a real
// that is not finite stops the reading and is remembered as out of range.
class LineFields {
 public:
  explicit LineFields(const char* line) : p_(line) {}

  // The next word of non-blank characters into out (which holds a whole line).
  bool Word(char* out) {
    SkipBlanks();
    size_t n = 0;
    while (*p_ != '\0' && !IsSpace(*p_)) out[n++] = *p_++;
    out[n] = '\0';
    return n > 0;
  }
  // The character c.
  bool Lit(char c) {
    SkipBlanks();
    if (*p_ != c) return false;
    p_++;
    return true;
  }
  bool Int(int* v) {
    SkipBlanks();
    char* end = nullptr;
    errno = 0;
    long long x = strtoll(p_, &end, 10);
    if (end == p_) return false;
    p_ = end;
    if (errno == ERANGE || x < INT_MIN || x > INT_MAX) {
      out_of_range_ = true;
      return false;
    }
    *v = static_cast<int>(x);
    return true;
  }
  bool Real(float* v) {
    SkipBlanks();
    char* end = nullptr;
    float x = strtof(p_, &end);
    if (end == p_) return false;
    p_ = end;
    if (!std::isfinite(x)) {
      out_of_range_ = true;
      return false;
    }
    *v = x;
    return true;
  }
  bool out_of_range() const { return out_of_range_; }

 private:
  static bool IsSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }
  void SkipBlanks() {
    while (IsSpace(*p_)) p_++;
  }
  const char* p_;
  bool out_of_range_ = false;
};

bool IsBlank(const char* s) {
  for (; *s; s++)
    if (*s != ' ' && *s != '\t' && *s != '\r' && *s != '\n' && *s != '\f' && *s != '\v') return false;
  return true;
}

// First white-space delimited word of a line (at most 63 characters), or "".
void FirstWord(const char* line, char* word) {
  word[0] = '\0';
  sscanf(line, "%63s", word);
}

// Reads lines up to and including the first empty one; false at the end of the file.
bool SkipPastEmptyLine(FILE* fp, char* buf) {
  while (ReadLine(fp, buf)) {
    if (IsBlank(buf)) return true;
  }
  return false;
}

// Next line that is neither a comment nor empty; false at the end of the file.
bool NextDataLine(FILE* fp, char* buf) {
  while (ReadLine(fp, buf)) {
    if (buf[0] == '#' || IsBlank(buf)) continue;
    return true;
  }
  return false;
}

// Reads lines until the first word equals key and parses "%s : %d" from that line; a count
// beyond the range of int ends the run with a message.
bool FindCount(FILE* fp, char* buf, const char* key, int* value) {
  char word[64];
  while (ReadLine(fp, buf)) {
    FirstWord(buf, word);
    if (strcmp(word, key) != 0) continue;
    char kw[kLineSize];
    LineFields f(buf);
    if (f.Word(kw) && f.Lit(':') && f.Int(value)) return true;
    if (f.out_of_range()) InputError("the count does not fit in an int", 1);
    return false;
  }
  return false;
}

void CheckNameLength(const char* name, int status) {
  if (strlen(name) > static_cast<size_t>(kNameMax)) {
    char msg[200];
    snprintf(msg, sizeof msg, "name \"%.40s...\" longer than %d characters", name, kNameMax);
    InputError(msg, status);
  }
}

}  // namespace

PIN* find_term(PIN* pads, char* name, int /*blk_no*/) {
  for (PIN* p = pads; p != nullptr; p = p->p_nxt)
    if (p->name != nullptr && strcmp(p->name, name) == 0) return p;
  return nullptr;
}

BLOCK* find_blk(BLOCK* blocks, char* name) {
  for (BLOCK* b = blocks; b != nullptr; b = b->p_nxt)
    if (b->name != nullptr && strcmp(b->name, name) == 0) return b;
  return nullptr;
}

int read_blocks(BLOCK*& p_design, BLOCKCLASS*& p_design_lib, FILE* fp, int count, NORMPARA* p_normp) {
  char line[kLineSize];
  char name[kLineSize], shape[kLineSize];
  for (int id = count; id >= 1; id--) {
    if (!NextDataLine(fp, line)) {
      InputError("Error: Unexpected end of file.", -1);
    }
    // Four vertices; the closing parenthesis of the last one may be missing.
    int nv, x[4], y[4];
    LineFields f(line);
    bool ok = f.Word(name) && f.Word(shape) && f.Int(&nv);
    for (int k = 0; k < 4 && ok; k++)
      ok = f.Lit('(') && f.Int(&x[k]) && f.Lit(',') && f.Int(&y[k]) && (k == 3 || f.Lit(')'));
    if (!ok && f.out_of_range()) InputError("a vertex coordinate does not fit in an int", 1);
    if (!ok) InputError("expected a block line \"name hardrectilinear 4 (x1, y1) (x2, y2) (x3, y3) (x4, y4)\"", -1);
    CheckNameLength(name, -1);
    // The size in 64 bits: the corners may lie near both ends of the range of int.
    const long long w = static_cast<long long>(x[2]) - x[0];
    const long long h = static_cast<long long>(y[2]) - y[0];
    if (w < INT_MIN || w > INT_MAX || h < INT_MIN || h > INT_MAX)
      InputError("the block's width or height does not fit in an int", 1);
    BLOCKCLASS* cls = NewBlkc();
    cls->id = id;
    cls->type = 2;
    cls->w = static_cast<double>(w) * p_normp->n_f;
    cls->h = static_cast<double>(h) * p_normp->n_f;
    cls->p_nxt = p_design_lib->p_blkc;
    p_design_lib->p_blkc = cls;

    BLOCK* b = NewBlk();
    b->name = CopyName(name, "Failed to allocate memory for a name!");
    b->type = 2;
    b->id = id;
    b->p_blkc = cls;
    b->fixed = 0;
    b->p_parent = p_design;
    b->area = cls->w * cls->h;
    b->p_nxt = p_design->p_blk;
    p_design->p_blk = b;
  }
  return 0;
}

int read_terminals(BLOCK* p_design, BLOCKCLASS* p_design_lib, FILE* fp, int count) {
  char line[kLineSize];
  char name[kLineSize], kw[kLineSize];
  for (int id = count; id >= 1; id--) {
    if (!NextDataLine(fp, line)) {
      InputError("Error: Unexpected end of file!", -1);
    }
    if (sscanf(line, "%s %s", name, kw) != 2) InputError("expected a terminal line \"name terminal\"", -1);
    CheckNameLength(name, -1);
    PINCLASS* pc = NewPinc();
    pc->id = id;
    pc->p_nxt = p_design_lib->p_pinc;
    p_design_lib->p_pinc = pc;

    PIN* pad = NewPin();
    pad->name = CopyName(name, "Failed to allocate memory for a name!");
    pad->id = id;
    pad->p_pinc = pc;
    pad->p_blk = p_design;
    pad->p_nxt = p_design->p_pin;
    p_design->p_pin = pad;
  }
  return 0;
}

int read_positions(BLOCK* p_design, BLOCKCLASS* p_design_lib, FILE* fp, NORMPARA* p_normp) {
  char line[kLineSize];
  char name[kLineSize];
  if (!SkipPastEmptyLine(fp, line)) InputError("unexpected end of file, expected the empty line after the header", 1);
  for (int i = 0; i < p_design->blk_no; i++) {
    if (!NextDataLine(fp, line)) InputError("unexpected end of file, expected a block position line", 1);
  }
  // The empty line between the blocks and the terminals (at most one data line is never
  // swallowed: a terminal line found here is read as the first terminal).
  bool pending = false;
  while (ReadLine(fp, line)) {
    if (IsBlank(line)) break;
    if (line[0] == '#') continue;
    pending = true;
    break;
  }
  int max_x = 0, max_y = 0;
  for (int i = 0; i < p_design->pin_no; i++) {
    if (!pending && !NextDataLine(fp, line))
      InputError("unexpected end of file, expected a terminal position line \"name x y\"", 1);
    pending = false;
    int x, y;
    LineFields f(line);
    if (!(f.Word(name) && f.Int(&x) && f.Int(&y))) {
      if (f.out_of_range()) InputError("a terminal coordinate does not fit in an int", 1);
      InputError("expected a terminal position line \"name x y\"", 1);
    }
    PIN* pad = find_term(p_design->p_pin, name, p_design->blk_no);
    if (pad == nullptr) {
      printf("Warning: Cannot find terminal %s\n", name);
      continue;
    }
    pad->p_pinc->x = x * p_normp->n_f;
    pad->p_pinc->y = y * p_normp->n_f;
    if (x > max_x) max_x = x;
    if (y > max_y) max_y = y;
  }
  // Pad positions become fractions of the chip; a chip side of length 0 gives fraction 0.
  for (PIN* pad = p_design->p_pin; pad != nullptr; pad = pad->p_nxt) {
    pad->p_pinc->x = max_x != 0 ? pad->p_pinc->x / max_x : 0.0;
    pad->p_pinc->y = max_y != 0 ? pad->p_pinc->y / max_y : 0.0;
  }
  p_design_lib->w = max_x;
  p_design_lib->h = max_y;
  p_design->w = p_design_lib->w * p_normp->n_f;
  p_design->h = p_design_lib->h * p_normp->n_f;
  p_design_lib->w = p_design->w;
  p_design_lib->h = p_design->h;
  for (BLOCK* b = p_design->p_blk; b != nullptr; b = b->p_nxt) {
    b->x0_min = 0;
    b->y0_min = 0;
    b->x0_max = p_design->w;
    b->y0_max = p_design->h;
  }
  return 0;
}

int rw_nets(FILE* nets, FILE* echo, int count, BLOCK* p_design, int blk_no) {
  char line[kLineSize];
  char name[kLineSize], dirn[kLineSize];
  if (echo != nullptr) fprintf(echo, "* Nets \n");
  for (int id = count; id >= 1; id--) {
    int degree = 0;
    if (!FindCount(nets, line, "NetDegree", &degree))
      InputError("unexpected end of file or malformed line, expected \"NetDegree : d\"", 1);
    if (degree < 0) InputError("negative net degree", 1);
    NET* net = NewNet();
    net->w = 1.0;
    net->id = id;
    net->d = degree;
    if (echo != nullptr) fprintf(echo, "%d \n", 1);
    int last_node = 0;
    for (int k = 0; k < degree; k++) {
      if (!NextDataLine(nets, line)) InputError("unexpected end of file, expected a pin line", 1);
      char third = ' ';
      int got = sscanf(line, "%s %s %c", name, dirn, &third);
      if (got < 1) InputError("expected a pin line \"name direction\"", 1);
      if (got < 3) third = ' ';
      CheckNameLength(name, 1);
      PIN* pad = find_term(p_design->p_pin, name, blk_no);
      if (pad != nullptr) {
        PushPinList(net, pad, "Allocat memeory failed!");
        pad->d++;
        last_node = pad->id + blk_no;
      } else if (BLOCK* b = find_blk(p_design->p_blk, name)) {
        PIN* pin = NewPin();
        pin->p_net = net;
        pin->p_blk = b;
        b->d++;
        PushPinList(net, pin, "Allocat memeory failed!");
        if (third == ':') {
          float xp = -1, yp = -1;
          LineFields f(line);
          if (f.Word(name) && f.Word(dirn) && f.Lit(':') && f.Lit('%') && f.Real(&xp) && f.Lit('%')) f.Real(&yp);
          if (f.out_of_range()) InputError("a pin offset is not a finite number", 1);
          PINCLASS* pc = NewPinc();
          pc->x = b->p_blkc->w * (xp / 100.0 + 0.5);
          pc->y = b->p_blkc->h * (yp / 100.0 + 0.5);
          pc->p_nxt = b->p_blkc->p_pinc;
          b->p_blkc->p_pinc = pc;
          pin->p_pinc = pc;
        }
        last_node = b->id;
      } else {
        printf("warning: illegal terminal name or block name\n!");
        printf(" %s (%s line %d)\n", name, cur.file, cur.line);
      }
      if (echo != nullptr) fprintf(echo, "%d ", last_node);
    }
    if (echo != nullptr) fprintf(echo, "0\n");
    net->p_nxt = p_design->p_inet;
    p_design->p_inet = net;
  }
  return 0;
}

namespace {

int ReadGSRC(const char* base, BLOCKCLASS* p_design_lib, BLOCK* p_design, NORMPARA* p_normp) {
  char fblocks[300], fnets[300], fpl[300];
  snprintf(fblocks, sizeof fblocks, "%s.blocks", base);
  snprintf(fnets, sizeof fnets, "%s.nets", base);
  snprintf(fpl, sizeof fpl, "%s.pl", base);
  char line[kLineSize];

  FILE* fp = OpenInputFile(fblocks, -1);
  if (fp == nullptr) {
    printf("Cannot open .blocks  file %s", fblocks);
    fflush(stdout);
    exit(-1);
  }
  SetCurrentFile(fblocks, fp);
  int soft = 0, nblk = 0, nterm = 0;
  if (!FindCount(fp, line, "NumSoftRectangularBlocks", &soft))
    InputError("expected \"NumSoftRectangularBlocks : count\"", -1);
  if (!FindCount(fp, line, "NumHardRectilinearBlocks", &nblk))
    InputError("expected \"NumHardRectilinearBlocks : count\"", -1);
  if (!FindCount(fp, line, "NumTerminals", &nterm)) InputError("expected \"NumTerminals : count\"", -1);
  if (nblk <= 0 || nterm < 0) InputError("the design must have at least one block and no negative counts", 1);
  if (nblk > FP_MAX_BLOCKS) {
    printf("%s: %d blocks exceed the limit of %d blocks\n", fblocks, nblk, FP_MAX_BLOCKS);
    exit(1);
  }
  if (static_cast<long long>(nblk) + nterm > FP_MAX_NODES) {
    printf("%s: %d blocks and %d terminals exceed the limit of %d blocks and pads\n", fblocks, nblk, nterm,
           FP_MAX_NODES);
    exit(1);
  }
  p_design->blk_no = nblk;
  p_design->pin_no = nterm;
  if (!SkipPastEmptyLine(fp, line)) InputError("unexpected end of file, expected the empty line after the counts", -1);
  read_blocks(p_design, p_design_lib, fp, nblk, p_normp);
  read_terminals(p_design, p_design_lib, fp, nterm);
  fclose(fp);

  fp = OpenInputFile(fpl, 1);
  if (fp == nullptr) {
    printf("Cannot open .pl file %s for read!\n", fpl);
    NoteInputReadInPart(fpl, 0);
    return 0;
  }
  SetCurrentFile(fpl, fp);
  read_positions(p_design, p_design_lib, fp, p_normp);
  fclose(fp);

  fp = OpenInputFile(fnets, 1);
  if (fp == nullptr) {
    printf("Cannot open .nets file %s\n", fnets);
    NoteInputReadInPart(fnets, 0);
    return 0;
  }
  SetCurrentFile(fnets, fp);
  if (!SkipPastEmptyLine(fp, line)) InputError("unexpected end of file, expected the empty line after the header", 1);
  int nnets = 0;
  if (!FindCount(fp, line, "NumNets", &nnets)) InputError("expected \"NumNets : count\"", 1);
  if (nnets < 0) InputError("negative net count", 1);
  p_design->net_no = nnets;
  rw_nets(fp, nullptr, nnets, p_design, p_design->blk_no);
  fclose(fp);
  SetCurrentFile("(input)", nullptr);

  FindExtNetsForBlocks(p_design);
  return 0;
}

}  // namespace

int InputGSRCFiles(char* inf, BLOCKCLASS* p_design_lib, BLOCK* p_design, NORMPARA* p_normp,
                   FPPARAMETERS* /*p_param*/) {
  if (inf == nullptr) {
    printf("You Must provide base filename of a test case!\n");
    exit(1);
  }
  p_normp->n_f = 1;
  p_normp->n_fr = 1 / p_normp->n_f;
  p_normp->n_frr = p_normp->n_fr * p_normp->n_fr;
  p_normp->extid = p_normp->n_f * 9999999 * 0.999999;
  p_design->type = 1;
  p_design->p_blkc = p_design_lib;
  return ReadGSRC(inf, p_design_lib, p_design, p_normp);
}

int InputGSRCFiles(BLOCKCLASS* p_design_lib, BLOCK* p_design, NORMPARA* p_normp, FPPARAMETERS* /*p_param*/) {
  const char* base = (p_design->name != nullptr) ? p_design->name : "default";
  return ReadGSRC(base, p_design_lib, p_design, p_normp);
}

int output_blocks(FILE* fp, BLOCK* blocks) {
  static int outline_w = 800, outline_h = 800;
  double total = 0;
  for (BLOCK* b = blocks; b != nullptr; b = b->p_nxt)
    if (b->p_blkc != nullptr) total += b->p_blkc->w * b->p_blkc->h;
  int side = static_cast<int>(std::sqrt(static_cast<double>(static_cast<long long>(1.2 * total))));
  outline_w = outline_h = side;
  fprintf(fp, "%d %d\n", outline_w, outline_h);
  for (BLOCK* b = blocks; b != nullptr; b = b->p_nxt) {
    if (b->p_blkc == nullptr) continue;
    fprintf(fp, "%d %d %d\n", b->p_blkc->id, static_cast<int>(b->p_blkc->w), static_cast<int>(b->p_blkc->h));
  }
  fprintf(fp, "0 0 0\n");
  return 0;
}

int output_terminals(FILE* fp, PIN* pads, int /*count*/, int blk_no) {
  fprintf(fp, "* terminals\n");
  for (PIN* p = pads; p != nullptr; p = p->p_nxt) {
    double x = p->p_pinc != nullptr ? p->p_pinc->x : 0;
    double y = p->p_pinc != nullptr ? p->p_pinc->y : 0;
    fprintf(fp, "%d %d %d\n", blk_no + p->id, static_cast<int>(x), static_cast<int>(y));
  }
  fprintf(fp, "0 0 0\n");
  return 0;
}
