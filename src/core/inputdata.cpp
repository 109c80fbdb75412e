/*
 * Reads the older netlist text format into linked block, pad and net records, and draws a placed
 * design through a MetaPost file and a script. InputData takes the sections in file order: chip
 * size, cells, pads, nets, group nets. A number table turns the file's node numbers into
 * consecutive ids, cells first and pads after them, so nets can refer only to nodes already read.
 * Malformed input prints the line and ends the run. The node ids of the nets are also kept in
 * ednode, which DupNet compares and ResetInputDataState clears.
 */
#include "core/inputdata.h"

#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/globals.h"
#include "core/pins.h"
#include "core/random.h"

// Entries count from 1, hence the extra element.
int ednode[FP_OLD_MAX_PINS + 1];
int scale_f = 1;
// mpOutputStr finds the end of these tables only by the closing nullptr.
const char* const mp_head[] = {"verbatimtex", "%%&latex", "\\documentclass{article}", "\\begin{document}",
                               "etex", "input boxes;", nullptr};
const char* const mp_tail[] = {"verbatimtex", "\\end{document}", "etex", "end", nullptr};

namespace {

int ednode_top = 0;  // highest entry of ednode a reader has written

// The file being read, for messages.
struct OldFile {
  const char* name;
  FILE* fp;
};

// The line of the current read position: one more than the line ends before it. At the end
// of the file, the line of the last character that is not white space.
int CurrentLine(const OldFile& f) {
  const bool at_end = feof(f.fp) != 0;
  const long pos = ftell(f.fp);
  if (pos < 0) return 0;
  int line = 1, last_word_line = 1;
  rewind(f.fp);
  for (long i = 0; i < pos; ++i) {
    const int c = getc(f.fp);
    if (c == EOF) break;
    if (c == '\n') line++;
    else if (!isspace(c)) last_word_line = line;
  }
  return at_end ? last_word_line : line;
}

// Finds the line before closing, because CurrentLine rereads the file from its start. The read
// position is lost, which is harmless as the run ends here.
[[noreturn]] void Malformed(const OldFile& f, const char* what) {
  const int line = CurrentLine(f);
  printf("%s: line %d: %s\n", f.name, line, what);
  fclose(f.fp);
  exit(1);
}

// Skips white space and comment lines up to where the next record starts; false at the end.
bool NextRecord(FILE* fp) {
  for (;;) {
    const int c = ReadChar(fp);
    if (c == EOF) return false;
    if (c == '*') {
      SkipLine(fp);
      continue;
    }
    // The first character of the record goes back, so that ReadInt sees the whole number.
    ungetc(c, fp);
    return true;
  }
}

// The next integer, which must be there: an optional '-' and decimal digits.
int ReadInt(const OldFile& f, const char* what) {
  char msg[160];
  Skip(f.fp);
  int c = getc(f.fp);
  if (c == EOF) {
    snprintf(msg, sizeof msg, "unexpected end of file, expected %s", what);
    Malformed(f, msg);
  }
  // The digits must follow the sign directly: "-5" is read, "- 5" is rejected.
  const bool neg = c == '-';
  if (neg) c = getc(f.fp);
  if (c == EOF || !isdigit(c)) {
    // Moves the position back before the bad character, so a newline right after '-' is reported
    // on the line it ends and not on the next.
    if (c != EOF) ungetc(c, f.fp);
    snprintf(msg, sizeof msg, "expected %s (an integer)", what);
    Malformed(f, msg);
  }
  ungetc(c, f.fp);
  const int v = GetInt(f.fp);
  return neg ? -v : v;
}

// True when only blanks (spaces or tabs) remain on the line, or the file ends.
bool AtLineEnd(FILE* fp) {
  int c;
  while ((c = getc(fp)) == ' ' || c == '\t') {
  }
  if (c == EOF) return true;
  // The line end stays unread, so a later SkipLine ends this line and not the following one.
  ungetc(c, fp);
  return c == '\n' || c == '\r';
}

// The internal id of a node number of the file (map holds 5001 entries, 0 = none).
int MapNumber(const OldFile& f, std::vector<int>& map, int number, int id) {
  // Callers have already turned away numbers below 1, so only the upper bound of the index is
  // tested.
  if (number > FP_OLD_MAX_NUMBER) {
    char msg[120];
    snprintf(msg, sizeof msg, "node number %d above the largest allowed, %d", number, FP_OLD_MAX_NUMBER);
    Malformed(f, msg);
  }
  // A repeated number is reported but accepted: nets read later reach the newer record, while the
  // older one stays in the design.
  if (map[static_cast<size_t>(number)] != 0) printf("duplicate node %4d\n", number);
  map[static_cast<size_t>(number)] = id;
  return id;
}

// Reads the node numbers of one net up to its 0 (the first one already read) and gives the
// net a pin per defined node. A net (degrees != 0) adds its weight to the degree counters and
// skips a node equal to the one before it.
void ReadNetNodes(const OldFile& f, int first, NET* net, const std::vector<int>& map, int cells,
                  BLOCK** blocks, PIN** pads, int* ed_cnt, bool degrees) {
  int prev = 0;
  for (int nd = first; nd != 0; nd = ReadInt(f, "a node number or the 0 that ends the net")) {
    if (nd < 0) Malformed(f, "negative node number in a net");
    // A number beyond the table counts as undefined instead of being used as an index.
    const int id = nd <= FP_OLD_MAX_NUMBER ? map[static_cast<size_t>(nd)] : 0;
    if (id == 0) {
      printf(" undefined node %4d\n", nd);
      continue;
    }
    if (*ed_cnt >= FP_OLD_MAX_PINS) Malformed(f, "more than 1000000 net pins");
    // Stored before the repeat test, so ednode keeps repeats that get no pin: nodes 3 3 5 of a
    // weighted net give three entries but two pins.
    ednode[++*ed_cnt] = id;
    if (*ed_cnt > ednode_top) ednode_top = *ed_cnt;
    // Only neighbours are compared: 3 5 3 gives node 3 two pins. Undefined nodes leave prev alone,
    // so 3, an undefined node and 3 again count as a repeat.
    if (degrees && id == prev) continue;
    prev = id;
    // A cell gets a new pin for each connection, while a pad is a pin itself and is linked
    // directly. With 4 cells, id 6 is pads[2].
    if (id <= cells) {
      PIN* pin = NewPin();
      pin->p_net = net;
      pin->p_blk = blocks[id];
      if (degrees) blocks[id]->d += static_cast<int>(net->w);
      PushPinList(net, pin, "Allocat memeory failed!");
    } else {
      PIN* pad = pads[id - cells];
      if (degrees) pad->d += static_cast<int>(net->w);
      PushPinList(net, pad, "Allocat memeory failed!");
    }
  }
}

}  // namespace

// The caller's arrays are filled from index 1 and must have room for all cells and pads of the
// file. Each list is built by putting new records in front, so it runs in reverse file order.
// Returns 0; errors end the run.
int InputData(char* inf, BLOCKCLASS* design_class, BLOCK* design, NORMPARA* p_normp, BLOCK** blocks, PIN** pads,
              FPPARAMETERS* p_param) {
  printf("*** reading cell data ***********\n");
  FILE* fp = fopen(inf, "r");
  if (fp == nullptr) {
    printf("cann't open %s\n", inf);
    exit(1);
  }
  const OldFile f{inf, fp};

  if (!NextRecord(fp)) Malformed(f, "unexpected end of file, expected the chip width and height");
  const int chip_w = ReadInt(f, "the chip width");
  const int chip_h = ReadInt(f, "the chip height");
  if (chip_w <= 0 || chip_h <= 0) Malformed(f, "the chip width and height must be positive");
  SkipLine(fp);
  // Widened to double before multiplying, so a large size times scale_f can't overflow an int.
  design_class->w = static_cast<double>(chip_w) * scale_f;
  design_class->h = static_cast<double>(chip_h) * scale_f;
  design_class->type = 1;
  design->type = 1;
  p_normp->n_f = p_normp->n_fr = p_normp->n_frr = 1.0;
  p_normp->extid = 9999999 * 0.999999;
  design->w = design_class->w;
  design->h = design_class->h;
  const double n_f = p_normp->n_f;

  std::vector<int> map(FP_OLD_MAX_NUMBER + 1, 0);
  int k = 0;
  // Stays true when a number below 1 closes a section, so the next section is read. At the end of
  // the file it turns false, and the remaining loops are skipped.
  bool more = true;
  while ((more = NextRecord(fp))) {
    const int number = ReadInt(f, "a cell number");
    if (number < 1) {
      SkipLine(fp);
      break;
    }
    if (k == FP_OLD_MAX_CELLS) Malformed(f, "more than 3300 cells");
    const int w = ReadInt(f, "the cell width");
    const int h = ReadInt(f, "the cell height");
    MapNumber(f, map, number, ++k);
    BLOCKCLASS* cls = NewBlkc();
    cls->type = 2;
    cls->id = number;
    // The margin is added on both sides: width 10 with scale_f 1 and size_expand 3 becomes 16.
    cls->w = (static_cast<double>(w) * scale_f + 2 * size_expand) * n_f;
    cls->h = (static_cast<double>(h) * scale_f + 2 * size_expand) * n_f;
    BLOCK* b = NewBlk();
    b->type = 2;
    b->id = k;
    b->fixed = 0;
    b->p_parent = design;
    b->p_blkc = cls;
    b->x0_min = b->y0_min = 0;
    b->x0_max = design->w;
    b->y0_max = design->h;
    b->area = cls->w * cls->h;
    // The fields after the height are optional. Without them the cell is movable within the whole
    // chip. "7 10 20 1 5 6" pins cell 7 at (5, 6) with fixed 3. Adding "40 50" keeps fixed at 2
    // and, with the margin at 3, gives the range 5..46 by 6..56; a negative orientation would make
    // fixed 1.
    if (!AtLineEnd(fp)) {
      const int dir = ReadInt(f, "the cell orientation");
      if (dir < -7 || dir > 7) Malformed(f, "cell orientation outside -7..7");
      b->fixed = dir < 0 ? 1 : 2;
      b->dir = dir;
      const double x = ReadInt(f, "the cell x") * n_f * scale_f;
      const double y = ReadInt(f, "the cell y") * n_f * scale_f;
      b->x0_min = b->x0_max = b->x_min = b->x_max = x;
      b->y0_min = b->y0_max = b->y_min = b->y_max = y;
      if (AtLineEnd(fp)) {
        b->fixed = 3;
      } else {
        const double x2 = ReadInt(f, "the cell x2") * n_f * scale_f + 2 * size_expand;
        const double y2 = ReadInt(f, "the cell y2") * n_f * scale_f + 2 * size_expand;
        b->x0_max = b->x_max = x2;
        b->y0_max = b->y_max = y2;
      }
    }
    SkipLine(fp);
    cls->p_nxt = design_class->p_blkc;
    design_class->p_blkc = cls;
    b->p_nxt = design->p_blk;
    design->p_blk = b;
  }
  const int cells = k;
  design->blk_no = cells;
  // The array is filled before any net is read, since ReadNetNodes looks cells up by id.
  for (BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) blocks[b->id] = b;

  while (more && (more = NextRecord(fp))) {
    const int number = ReadInt(f, "a pad number");
    if (number < 1) {
      SkipLine(fp);
      break;
    }
    // k runs on from the cells, so this limit holds for cells and pads together.
    if (k == FP_OLD_MAX_NODES) Malformed(f, "more than 3500 cells and pads");
    const int x = ReadInt(f, "the pad x");
    const int y = ReadInt(f, "the pad y");
    MapNumber(f, map, number, ++k);
    PINCLASS* pc = NewPinc();
    pc->id = number;
    pc->x = x * n_f * scale_f;
    pc->y = y * n_f * scale_f;
    // Pad positions are kept as fractions of the chip: x 50 on a chip 200 wide becomes 0.25. A
    // coordinate at or above extid means the far edge, 1.0.
    pc->x = pc->x >= p_normp->extid ? 1.0 : pc->x / design_class->w;
    pc->y = pc->y >= p_normp->extid ? 1.0 : pc->y / design_class->h;
    PIN* pad = NewPin();
    pad->id = k;
    pad->p_pinc = pc;
    pad->p_blk = design;
    SkipLine(fp);
    pc->p_nxt = design_class->p_pinc;
    design_class->p_pinc = pc;
    pad->p_nxt = design->p_pin;
    design->p_pin = pad;
    design->pin_no++;
  }
  for (PIN* pad = design->p_pin; pad != nullptr; pad = pad->p_nxt)
    if (pad->id > cells && pad->id <= k) pads[pad->id - cells] = pad;

  int ed_cnt = 0;
  while (more && (more = NextRecord(fp))) {
    const int weight = ReadInt(f, "a net weight");
    // The rest of the line is not skipped here, so the first group net may follow on the same
    // line.
    if (weight < 1) break;
    NET* net = NewNet();
    net->id = ++ntmax;
    net->w = weight;
    ReadNetNodes(f, ReadInt(f, "a node number"), net, map, cells, blocks, pads, &ed_cnt, true);
    net->p_nxt = design->p_inet;
    design->p_inet = net;
    design->net_no++;
  }

  // Ids above ntmax0 up to ntmax belong to group nets. These have no weight field, so their first
  // number is already a node, and they are not counted in net_no.
  ntmax0 = ntmax;
  while (more && (more = NextRecord(fp))) {
    const int first = ReadInt(f, "a group-net node number");
    if (first < 1) break;
    NET* net = NewNet();
    net->id = ++ntmax;
    net->w = p_param->wgt_group;
    ReadNetNodes(f, first, net, map, cells, blocks, pads, &ed_cnt, false);
    net->p_nxt = design->p_inet;
    design->p_inet = net;
  }
  fclose(fp);
  FindExtNetsForBlocks(design);
  // Comes last because the sizes above use the unscaled margin and multiply it by n_f themselves.
  size_expand *= n_f;
  return 0;
}

// Tells whether entries ed0+1..ed1 and ed1+1..ed2 of ednode are equal in the same order. With 3 5
// 3 5 in entries 1 to 4, DupNet(0, 2, 4) gives 1; with 3 5 5 3 it gives 0. Bounds outside the
// array also give 0.
int DupNet(int ed0, int ed1, int ed2) {
  if (ed1 < 1 || ed0 < 0 || ed0 > ed1 || ed1 > ed2 || ed2 > FP_OLD_MAX_PINS) return 0;
  if (ed1 - ed0 != ed2 - ed1) return 0;
  for (int i = 1; i <= ed1 - ed0; ++i)
    if (ednode[ed0 + i] != ednode[ed1 + i]) return 0;
  return 1;
}

void mpOutputStr(FILE* fp, const char* const* lines) {
  for (int i = 0; lines[i] != nullptr; ++i) {
    fputs(lines[i], fp);
    fputc('\n', fp);
  }
}

int OutputMPFile(BLOCK* design) {
  FILE* fp = fopen("default.mp", "w");
  if (fp == nullptr) {
    printf("cann't open default.mp\n");
    return -1;
  }
  mpOutputStr(fp, mp_head);
  fputs("u:=0.05cm;\n", fp);
  fputs("dist=1;\n", fp);
  fputs("beginfig(1);\n", fp);
  fputs("pair oo, p[], q[], r[], s[];\n", fp);
  fputs("pair m[], n[];\n", fp);
  fputs("oo=origin;\n", fp);
  // Numbers the corners by list position, not by block id.
  int i = 0;
  for (BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt, ++i) {
    const float x = static_cast<float>(b->x), y = static_cast<float>(b->y);
    const float w = static_cast<float>(b->w), h = static_cast<float>(b->h);
    // Corners run from lower left through upper left and upper right to lower right: a block at
    // (2, 3) of size 4 x 5 gives (2,3), (2,8), (6,8), (6,3).
    fprintf(fp, "p[%d]=oo+(%5.1fu,%5.1fu);\n", i, x, y);
    fprintf(fp, "q[%d]=oo+(%5.1fu,%5.1fu);\n", i, x, y + h);
    fprintf(fp, "r[%d]=oo+(%5.1fu,%5.1fu);\n", i, x + w, y + h);
    fprintf(fp, "s[%d]=oo+(%5.1fu,%5.1fu);\n", i, x + w, y);
    if (b->fixed > 0) fprintf(fp, "fill p[%d]--q[%d]--r[%d]--s[%d]--cycle withcolor .6 red;\n", i, i, i, i);
    else fprintf(fp, "fill p[%d]--q[%d]--r[%d]--s[%d]--cycle withcolor .6 white;\n", i, i, i, i);
    // Drawn after the fill, which would otherwise cover the inner half of the outline.
    fprintf(fp, "draw p[%d]--q[%d]--r[%d]--s[%d]--cycle;\n", i, i, i, i);
  }
  fputs("endfig;\n", fp);
  mpOutputStr(fp, mp_tail);
  fclose(fp);
  return 0;
}

// Gives -1 when the drawing can't be written or the child can't be started or awaited. Otherwise
// the result is the raw wait status, to be decoded with WEXITSTATUS and its relatives.
int OutputPDF(BLOCK* design) {
  if (OutputMPFile(design) != 0) return -1;
  // Flushed first so that text printed so far comes before the script's own output.
  fflush(stdout);
  fflush(stderr);
  const pid_t pid = fork();
  if (pid < 0) return -1;
  if (pid == 0) {
    // The fixed name, run directly: nothing from outside enters a command line.
    char script[] = "./fig.bat";
    char* argv[] = {script, nullptr};
    execv(script, argv);
    if (errno == ENOEXEC) {  // a plain command file: run it with the shell, as system() would
      char sh[] = "/bin/sh";
      char* sh_argv[] = {sh, script, nullptr};
      execv(sh, sh_argv);
    }
    // Reached only if execv failed. _exit leaves the exit handlers and stdio buffers copied from
    // the parent alone.
    _exit(127);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0) {
    // A signal can interrupt the wait, which is then repeated.
    if (errno != EINTR) return -1;
  }
  return status;
}

// Clears only the entries written so far, so ednode_top may be zeroed only after the memset. Net
// ids and the margin are reset by ResetGlobals.
void ResetInputDataState() {
  scale_f = 1;
  memset(ednode, 0, sizeof(int) * static_cast<size_t>(ednode_top + 1));
  ednode_top = 0;
}
