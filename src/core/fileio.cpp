// The parameter record's defaults, the reader of the keyword file "fl.prm", and the
// floorplan and result writers.
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/circuit.h"
#include "core/fileio.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "core/pins.h"
#include "core/random.h"
#include "floorplan/dcl.h"
#include "floorplan/objective.h"
#include "floorplan/select.h"
#include "floorplan/sequence.h"

// Values are stored in the unit of the field, not that of "fl.prm": sor_prm starts at 1.85, which
// the file writes as "sor 185". Fields such as giveup, depthmax and spcwgt are not touched here
// and keep what the caller's record holds. The driver calls this before InputPrm; the other way
// round, these defaults would overwrite the values read from the file.
int InitParameters(FPPARAMETERS* p_param) {
  if (p_param == nullptr) {
    DclError("Null pointer!");
    return -1;
  }
  p_param->ipcand_lmt = 3;
  p_param->obj_degratio = 3.0;
  p_param->obj_degratio_g = 7.0;
  p_param->idle_g_lmt = 1000;
  p_param->wgt_movarea_b = 5;
  p_param->wgt_movnet_b = 5;
  p_param->wgt_movfix = 100.0;
  p_param->wgt_allarea_b = 20;
  p_param->wgt_allnet = 1.0;
  p_param->wgt_allfix = 100.0;
  p_param->wgt_group = 100.0;
  p_param->trace = 0;
  p_param->sparearea = 20.0;
  p_param->expand = 130.0;
  p_param->prm_dltmin = 30.0;
  p_param->srchlvl_a = 100;
  p_param->srchlvl_b = 100;
  p_param->rotate = 1;
  p_param->itrlvl_max = 1;
  p_param->proc_prm = 0;
  p_param->fil_thrd = 0.2;
  p_param->repfact = 0.3;
  p_param->qp_itrmax_prm = 300;
  p_param->linecnt_prm = 25000;
  p_param->fld_ratio_prm = 0.65;
  p_param->fil_ratio_prm = 0.65;
  p_param->devi_upd_prm = 0.55;
  p_param->grav_offset_prm = 0.1;
  p_param->affin_trans_prm = 1.1;
  p_param->trace_qp_prm = 0;
  p_param->display_prm = 0;
  p_param->gs_itr_max_prm = 30;
  p_param->gs_max_dev_prm = 0.01;
  p_param->sor_prm = 1.85;
  p_param->sor_prm2 = 1.85;
  p_param->opt_method = 1;
  p_param->ntshift = 1.0;
  p_param->start_t = 50000;
  p_param->end_t = 100;
  p_param->iteration = 3000;
  p_param->sa_cool_r = 0.85;
  p_param->tier_no = 2;
  p_param->wgt_via = 1;
  p_param->tm_flag = 0;
  p_param->pin_at_center = 1;
  p_param->svia_assignment = 0;
  p_param->sv_gridsize_set = 0;
  p_param->sv_gridx = 10;
  p_param->sv_gridy = 10;
  p_param->sv_sizex = 4.0;
  p_param->sv_sizey = 4.0;
  p_param->opt_ws_dist = 0;
  p_param->wgt_wsdist = 0.0;
  p_param->init_rand = 1;
  p_param->deltac_wgt = 1.0;
  p_param->deltnt_wgt = 1.0;
  p_param->deltvia_wgt = 1.0;
  p_param->defect_pro = 0.0001;
  p_param->cluster_coef = 1.0;
  p_param->Ngs = 1;
  p_param->Target_Yield = 0.9999;
  return 0;
}

namespace {

// How the integer read from "fl.prm" becomes the field.
enum PrmKind {
  kInt,         // v
  kIntPercent,  // n * v / 100, integer arithmetic
  kDouble,      // (double)v / divisor
};

// One row ties a keyword to a byte offset in FPPARAMETERS. The kind must agree with the declared
// type of the field, because SetPrmField writes through a cast pointer and the compiler cannot
// check the match. The divisor matters for kDouble rows alone.
struct PrmKey {
  const char* word;
  PrmKind kind;
  size_t offset;
  double divisor;
};

// offsetof makes the compiler reject a field name that does not exist, but a wrong choice between
// the int and double macros still compiles and would overwrite the wrong number of bytes.
#define FP_PRM_INT(w, f) {w, kInt, offsetof(FPPARAMETERS, f), 1.0}
#define FP_PRM_PCT(w, f) {w, kIntPercent, offsetof(FPPARAMETERS, f), 1.0}
#define FP_PRM_DBL(w, f, d) {w, kDouble, offsetof(FPPARAMETERS, f), d}

// In the order of the record: the first keyword that matches wins.
const PrmKey kPrmKeys[] = {
    FP_PRM_PCT("giveup", giveup),
    FP_PRM_PCT("depthmax", depthmax),
    FP_PRM_PCT("movenode", movenode_lmt),
    FP_PRM_INT("ipcand", ipcand_lmt),
    FP_PRM_DBL("degobj", obj_degratio, 1.0),
    FP_PRM_DBL("degobj_g", obj_degratio_g, 1.0),
    FP_PRM_INT("idle_g", idle_g_lmt),
    FP_PRM_INT("movarea", wgt_movarea_b),
    FP_PRM_INT("movnet", wgt_movnet_b),
    FP_PRM_DBL("movfix", wgt_movfix, 1.0),
    FP_PRM_INT("allarea", wgt_allarea_b),
    FP_PRM_DBL("allnet", wgt_allnet, 1.0),
    FP_PRM_DBL("allfix", wgt_allfix, 1.0),
    FP_PRM_DBL("grpwgt", wgt_group, 1.0),
    FP_PRM_DBL("spcwgt", spcwgt, 1.0),
    FP_PRM_INT("trace", trace),
    FP_PRM_DBL("sparearea", sparearea, 1.0),
    FP_PRM_DBL("expand", expand, 1.0),
    FP_PRM_DBL("dltmin", prm_dltmin, 1.0),
    FP_PRM_DBL("ntlubd1", ntlubd1, 1.0),
    FP_PRM_DBL("ntpenalty1", ntpenalty1, 1.0),
    FP_PRM_INT("srchlvl_a", srchlvl_a),
    FP_PRM_INT("srchlvl_b", srchlvl_b),
    FP_PRM_INT("rotate", rotate),
    FP_PRM_INT("itrlvl", itrlvl_max),
    FP_PRM_DBL("frc", frc_prm_fld, 10.0),
    FP_PRM_INT("proc", proc_prm),
    FP_PRM_DBL("fil_l", fil_thrd, 100.0),
    FP_PRM_DBL("repfact", repfact, 100.0),
    FP_PRM_INT("qp_itrmax", qp_itrmax_prm),
    FP_PRM_INT("linecnt", linecnt_prm),
    FP_PRM_INT("scan_fe", scan_cnt_fe),
    FP_PRM_DBL("fld_ratio", fld_ratio_prm, 100.0),
    FP_PRM_DBL("fil_ratio", fil_ratio_prm, 100.0),
    FP_PRM_DBL("devi_upd", devi_upd_prm, 100.0),
    FP_PRM_DBL("grav_ofs", grav_offset_prm, 100.0),
    FP_PRM_DBL("grav_wgt", affin_trans_prm, 100.0),
    FP_PRM_INT("trace_qp", trace_qp_prm),
    FP_PRM_INT("display", display_prm),
    FP_PRM_DBL("delta_fil", delta_fil, 1000000.0),
    FP_PRM_INT("lu_ntdeg_thd", ntdeg_thd_lu_prm),
    FP_PRM_INT("gs_ntdeg_thd", ntdeg_thd_gs_prm),
    FP_PRM_DBL("fix_cel_den", fix_cel_den_prm, 10.0),
    FP_PRM_INT("gs_itr_max", gs_itr_max_prm),
    FP_PRM_DBL("gs_max_dev", gs_max_dev_prm, 1000000.0),
    FP_PRM_DBL("sor", sor_prm, 100.0),
    FP_PRM_DBL("sor2", sor_prm2, 100.0),
    FP_PRM_INT("opt_method", opt_method),
    FP_PRM_DBL("d_mult", d_mult, 1.0),
    FP_PRM_DBL("t_base", t_base, 1000.0),
    FP_PRM_INT("start_tempe", start_t),
    FP_PRM_INT("end_tempe", end_t),
    FP_PRM_INT("iterations", iteration),
    FP_PRM_DBL("cooling_ratio", sa_cool_r, 100.0),
    FP_PRM_INT("layers", tier_no),
    FP_PRM_INT("wgt_via", wgt_via),
    FP_PRM_INT("thermal_opt", tm_flag),
    FP_PRM_INT("pin_at_center", pin_at_center),
    FP_PRM_INT("opt_wire", opt_wire),
    FP_PRM_DBL("aspect_ratio", aspect_ratio, 100.0),
    FP_PRM_INT("svia_assignment", svia_assignment),
    FP_PRM_INT("setSizeOrDim", sv_gridsize_set),
    FP_PRM_INT("signalvia_gridx", sv_gridx),
    FP_PRM_INT("signalvia_gridy", sv_gridy),
    FP_PRM_DBL("signalvia_sizex", sv_sizex, 1.0),
    FP_PRM_DBL("signalvia_sizey", sv_sizey, 1.0),
    FP_PRM_INT("opt_ws_dist", opt_ws_dist),
    FP_PRM_DBL("wgt_wsdist", wgt_wsdist, 1.0),
    FP_PRM_INT("init_rand", init_rand),
    FP_PRM_DBL("deltac_wgt", deltac_wgt, 10000.0),
    FP_PRM_DBL("deltnt_wgt", deltnt_wgt, 10000.0),
    FP_PRM_DBL("deltvia_wgt", deltvia_wgt, 10000.0),
    FP_PRM_DBL("defect_pro", defect_pro, 100.0),
    FP_PRM_DBL("cluster_coef", cluster_coef, 1.0),
    FP_PRM_INT("Ngs", Ngs),
    FP_PRM_DBL("Target_Yield", Target_Yield, 100000.0),
    FP_PRM_INT("graphnum", graphnum),
};

#undef FP_PRM_INT
#undef FP_PRM_PCT
#undef FP_PRM_DBL

const int kPrmWordSize = 100;  // 99 characters and the terminator

// Sets the field of the first keyword equal to word; false when the table has none. A percentage
// of the block count that does not fit in an int ends the run with a message naming the file.
bool SetPrmField(FPPARAMETERS* p_param, const char* word, int v, int ndmax, const char* inprm) {
  for (const PrmKey& key : kPrmKeys) {
    // Strcmp gives a true value for equal words, the reverse of the library's strcmp.
    if (!Strcmp(word, key.word)) continue;
    char* field = reinterpret_cast<char*>(p_param) + key.offset;
    switch (key.kind) {
      case kInt:
        *reinterpret_cast<int*>(field) = v;
        break;
      // The share is truncated toward zero: 30 percent of 250 blocks is 75, but 1 percent of 99
      // blocks is 0.
      case kIntPercent: {
        // 64-bit product: large file values must not overflow before the division.
        const long long share = static_cast<long long>(ndmax) * v / 100;
        // The range test must come before the narrowing below. With 1000 blocks and a value of
        // 300000000 the share is 3000000000, more than an int holds, so the run ends instead of
        // continuing with a wrapped limit.
        if (share < INT_MIN || share > INT_MAX) {
          printf("%s: %s %d%% of %d blocks does not fit in an int\n", inprm, word, v, ndmax);
          exit(1);
        }
        *reinterpret_cast<int*>(field) = static_cast<int>(share);
        break;
      }
      // The file holds integers only, so fractions arrive scaled: "sor 185" with divisor 100
      // stores 1.85, and "gs_max_dev 10000" with divisor 1000000 stores 0.01.
      case kDouble:
        *reinterpret_cast<double*>(field) = static_cast<double>(v) / key.divisor;
        break;
    }
    return true;
  }
  return false;
}

}  // namespace

namespace {

const size_t kPrmMaxBytes = 1 << 20;  // a keyword file is a few hundred bytes

// The whole keyword file, read with limits: a NUL byte (a binary file) or more than
// kPrmMaxBytes (an endless one, such as a device) ends the run with a message naming the file.
std::string ReadPrmText(FILE* fp, const char* inprm) {
  std::string text;
  int line = 1;
  int c;
  while ((c = getc(fp)) != EOF) {
    if (c == '\0') {
      printf("%s: line %d: NUL byte; not a text file\n", inprm, line);
      exit(1);
    }
    // Tested before the character is added, so a text of exactly 1048576 bytes is still accepted
    // and the next byte ends the run.
    if (text.size() >= kPrmMaxBytes) {
      printf("%s: longer than %zu bytes; not a keyword file\n", inprm, kPrmMaxBytes);
      exit(1);
    }
    // Counted after the NUL test, so the message above names the line on which the byte stands.
    if (c == '\n') line++;
    text.push_back(static_cast<char>(c));
  }
  // getc returns EOF for a read error as well as for the end of the file. Without this test, a
  // file read halfway would pass as complete and the remaining keywords would silently keep their
  // defaults.
  if (ferror(fp)) {
    printf("%s: read error\n", inprm);
    exit(1);
  }
  // A final blank: the stream below is never empty.
  text.push_back('\n');
  return text;
}

// The value after a keyword: the next word of non-blank characters (empty at the end of the file).
std::string ReadPrmValue(FILE* fp) {
  Skip(fp);
  std::string text;
  // An int, not a char, so that EOF stays distinct from every byte value. The blank that ends the
  // word is consumed with it.
  int c;
  while ((c = getc(fp)) != EOF && !isspace(c)) text.push_back(static_cast<char>(c));
  return text;
}

// The outcome of ParsePrmValue. InputPrm goes on after kValueOk and ends the run with its own
// message for each of the other three.
enum PrmValue { kValueOk, kValueMissing, kValueNotInteger, kValueOutOfRange };

// A value is a whole integer: an optional sign and decimal digits, nothing else.
PrmValue ParsePrmValue(const std::string& text, int* v) {
  if (text.empty()) return kValueMissing;
  size_t i = 0;
  const bool neg = text[0] == '-';
  if (text[0] == '-' || text[0] == '+') i = 1;
  // A sign with no digit after it, "-" or "+" alone, is not a number.
  if (i == text.size()) return kValueNotInteger;
  long long x = 0;
  // Overflow is remembered rather than returned at once, so that the rest of the word is still
  // checked: "99999999999x" is reported as not an integer, "99999999999" as out of range.
  bool too_big = false;
  for (; i < text.size(); i++) {
    if (!isdigit(static_cast<unsigned char>(text[i]))) return kValueNotInteger;
    // Once x exceeds INT_MAX it is left alone, so it never grows past about ten times INT_MAX and
    // the 64-bit arithmetic cannot overflow however many digits the word has.
    if (x <= INT_MAX) x = x * 10 + (text[i] - '0');  // stops growing once beyond int
    // The negative side reaches one further than the positive: "-2147483648" is accepted,
    // "2147483648" is not.
    if (x > (neg ? -static_cast<long long>(INT_MIN) : INT_MAX)) too_big = true;
  }
  // On this and every other failure the caller's *v is left unchanged.
  if (too_big) return kValueOutOfRange;
  *v = static_cast<int>(neg ? -x : x);
  return kValueOk;
}

}  // namespace

// Reads keyword and value pairs until "end" or the end of the file and stores each through
// SetPrmField. A repeated keyword overwrites the earlier value, so the last one counts. ndmax is
// the block count that percentage keywords refer to. A missing file or a bad value ends the run;
// an unknown or over-long keyword is only reported.
int InputPrm(char* inprm, FPPARAMETERS* p_param, int ndmax) {
  FILE* file = OpenInputFile(inprm, 1);
  if (file == nullptr) {
    printf("cann't open %s\n", inprm);
    exit(1);
  }
  std::string text = ReadPrmText(file, inprm);
  fclose(file);
  // The stream reads directly from the buffer of text, so that string must stay alive and
  // unchanged until fp is closed. Parsing from memory keeps the size and NUL limits in one place,
  // ahead of any parsing.
  FILE* fp = fmemopen(&text[0], text.size(), "r");
  if (fp == nullptr) {
    printf("%s: cannot be read from memory\n", inprm);
    exit(1);
  }
  char word[kPrmWordSize];
  int echoed = 0;
  for (;;) {
    Skip(fp);
    int c = getc(fp);
    if (c == EOF) break;
    // A star at the start of a word makes the rest of the line a comment. Any other character is
    // pushed back, since it is the first letter of the keyword.
    if (c == '*') {
      SkipLine(fp);
      continue;
    }
    ungetc(c, fp);
    // Read the word with one spare character so that an over-long word is recognised.
    char longword[kPrmWordSize + 1];
    GetString(fp, longword, kPrmWordSize + 1);
    // "end" stops the reading whatever follows it.
    if (Strcmp(longword, "end")) break;
    // The value is taken before the keyword is looked up, so an unknown keyword also uses up its
    // value and the pairs after it stay aligned. This text hides the outer one, which still backs
    // the stream.
    const std::string text = ReadPrmValue(fp);
    int v = 0;
    switch (ParsePrmValue(text, &v)) {
      case kValueOk:
        break;
      case kValueMissing:
        printf("%s: %.40s has no value; a whole integer must follow it\n", inprm, longword);
        exit(1);
      case kValueNotInteger:
        printf("%s: the value of %.40s is \"%.40s\", not a whole integer\n", inprm, longword, text.c_str());
        exit(1);
      case kValueOutOfRange:
        printf("%s: the value of %.40s does not fit in an int\n", inprm, longword);
        exit(1);
    }
    // The buffer has room for 100 characters, one more than a keyword may have, so a length of 100
    // shows that the word was too long. Its value has already been read and checked, so a bad
    // value ends the run even here.
    if (strlen(longword) > kPrmWordSize - 1) {
      printf("%s: keyword \"%.20s...\" is longer than %d characters; ignored\n", inprm, longword,
             kPrmWordSize - 1);
      continue;
    }
    strcpy(word, longword);
    // An unknown keyword is marked with a question mark and echoed like the others, but changes no
    // field.
    if (!SetPrmField(p_param, word, v, ndmax, inprm)) printf(" %s ?", word);
    // The echo shows the integer as written in the file, not the stored field: "sor" appears as
    // 185 although sor_prm becomes 1.85.
    printf("( %-10s: %4d)", word, v);
    if (++echoed % 4 == 0) printf("\n");
  }
  printf("\n");
  fclose(fp);
  // The candidate list holds 3000 slots: slot 0 is a sentinel and one slot must stay free
  // for the ordered insertion.
  if (p_param->ipcand_lmt > 2998) {
    // Checked after the loop, so the test sees the final value, whether it came from the file or
    // from the defaults.
    printf("%s: ipcand %d exceeds the limit of 2998 insertion candidates\n", inprm, p_param->ipcand_lmt);
    exit(1);
  }
  return 0;
}

// ---------------------------------------------------------------------------------------
// Floorplan and result writers.

namespace {

// Numbers the intermediate pictures of Output, starting from 0.
int output_calls = 0;
int multitier_calls = 0;

// A floorplan file that cannot be opened ends the run: its message, then the file and the reason
// (one message serves two files).
FILE* OpenOrExit(const char* name, const char* mode, const char* failure) {
  FILE* fp = fopen(name, mode);
  if (fp == nullptr) {
    printf("%s (%s: %s)\n", failure, name, strerror(errno));
    exit(1);
  }
  return fp;
}

// A result file that cannot be opened: its message with the file and the reason; the file counts
// as lost (the run goes on and ends with status 1).
FILE* OpenResultFile(const char* name, const char* mode) {
  FILE* fp = fopen(name, mode);
  // The null pointer is passed on, so callers must test the stream before writing to it.
  if (fp == nullptr) {
    printf("Warning: Cannot open results file! (%s: %s)\n", name, strerror(errno));
    NoteOutputLost(name);
  }
  return fp;
}

// The figures that the console report, the result rows and the pictures share.
struct Report {
  // Lengths stay in internal units here and are multiplied by r, areas by r2, only when they are
  // written.
  double W = 0, H = 0;     // floorplan width and height after repacking
  double X0 = 0, Y0 = 0;   // origin of the die
  double r = 1, r2 = 1;    // output scales of lengths and areas
  // Die size divided by floorplan size, per direction. A value above 1 means that the floorplan is
  // smaller than the die in that direction.
  double zax = 0, zay = 0;
  double L1 = 0, L2 = 0;   // ordinary and group net lengths
  // Unlike W and H, these are already in output units and measured to the far edge of the chip,
  // origin included; they must not be scaled again.
  double chipw = 0, chiph = 0;
  double elapsed = 0;
};

// A zero divisor gives 0, so an empty floorplan or a group weight of 0 prints as 0 instead of inf
// or nan.
double Ratio(double a, double b) { return b != 0 ? a / b : 0.0; }

// A coordinate truncated toward zero for the integer formats: a chip side can exceed the range of
// int (3300 blocks of a width near 2^31), so the value is kept in 64 bits; beyond that it is held
// at the end of the range, and a value that is not a number is written as 0.
long long TruncToLong(double v) {
  // Only a NaN differs from itself. It has to be caught first, because it would fail both range
  // tests below and reach the cast.
  if (!(v == v)) return 0;
  // The bound lies just under the largest 64-bit value, about 9.223e18. Converting a double
  // outside the range of the integer type is undefined, so the limits are applied before the cast.
  if (v >= 9.2e18) return 9200000000000000000LL;
  if (v <= -9.2e18) return -9200000000000000000LL;
  return static_cast<long long>(v);
}

// Repacks the pair, places blocks and pads and fills the report figures. single: the
// placement uses the outline when the floorplan fits inside it in both directions.
Report Repack(bool single, BLOCK** blka, NET** neta, PIN** pada, DualSeq* p_dualseq, LevelList* p_llists,
              NORMPARA* p_normp, FPPARAMETERS* p_param) {
  Report rp;
  BLOCK* design = blka[0];
  // Must come first: it leaves the packed extents in the globals mxdstva and mxdstha, from which
  // the height, the width and the two adjust ratios are then taken.
  CalCoords(blka, p_dualseq, 0, p_llists, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstva, &mxdstha);
  rp.W = mxdstha;
  rp.H = mxdstva;
  rp.X0 = design->x0_min;
  rp.Y0 = design->y0_min;
  rp.r = p_normp->n_fr;
  rp.r2 = p_normp->n_frr;
  rp.zax = Ratio(design->w, rp.W);
  rp.zay = Ratio(design->h, rp.H);
  double dsth = rp.W, dstv = rp.H;
  // For a die of 100 x 100, a floorplan of 80 x 90 gives ratios 1.25 and 1.11, so shape_h and
  // shape_v are used. One of 110 x 90 gives 0.91 in width, and the floorplan's own size is kept in
  // both directions. A ratio of exactly 1 also keeps it.
  if (single && rp.zax > 1 && rp.zay > 1) {
    dsth = shape_h;
    dstv = shape_v;
  }
  // Placement precedes the two length calls, so that the lengths describe the positions just set.
  SetCellPos(dsth, dstv, 0, blka, pada, p_dualseq, p_llists, p_normp);
  rp.L1 = SetNetLength(blka, neta, pada, 1, p_param);
  rp.L2 = SetNetLength(blka, neta, pada, 2, p_param);
  // The chip must enclose both the floorplan and the die, so the farther edge wins. With origin
  // 10, width 80, x0_max 100 and scale 2, the candidates are 180 and 200, and chipw is 200.
  double cw1 = (rp.X0 + rp.W) * rp.r, cw2 = design->x0_max * rp.r;
  double ch1 = (rp.Y0 + rp.H) * rp.r, ch2 = design->y0_max * rp.r;
  rp.chipw = cw1 > cw2 ? cw1 : cw2;
  rp.chiph = ch1 > ch2 ? ch1 : ch2;
  // et is read, not set: the caller has to store the end time before a writer runs, or the report
  // shows a stale duration.
  rp.elapsed = (et - bt) / 1000.0;
  return rp;
}

void PrintReport(const Report& rp, bool single, FPPARAMETERS* p_param) {
  int T = tier_no;
  printf("\n");
  printf(" Cell Area= %8.2f x %8.2f (%5.4f mm2)\n", rp.W * rp.r, rp.H * rp.r, rp.W * rp.H * rp.r2 / 1000000);
  printf(" Adjust   = %8.6f x %8.6f\n", rp.zax, rp.zay);
  printf("Netlength = %8.2f\n", rp.L1 * rp.r);
  printf("CellGap   = %8.2f + %8.2f\n", optngap_h * rp.r, optngap_v * rp.r);
  printf("Grp.div   = %8.2f\n", Ratio(rp.L2 * rp.r, p_param->wgt_group));
  double area = rp.W * rp.H;
  // Both branches end in the same usage figure, block area per tier over floorplan area. With
  // zarea_all 1800, two tiers and a floorplan area of 1000 it is 0.9.
  if (single)
    printf("Area usage:%f/%f=%f\n", zarea_all / T, area, Ratio(zarea_all, T * area));
  else
    printf("Area usage:%f/%d/%f=%f\n", zarea_all, T, area, Ratio(zarea_all / T, area));
}

// A null fp means that the table could not be opened. The name is kept beside the stream because
// CloseOutputFile needs it too.
struct ResultTable {
  FILE* fp = nullptr;
  char name[300] = "";
};

// Opens the result table "%s_%.2f.txt" and writes the circuit line; no stream when it cannot.
ResultTable OpenResultTable(const char* infile, BLOCK* design, FPPARAMETERS* p_param) {
  ResultTable table;
  // The aspect ratio is part of the name, so runs with different ratios go to separate tables:
  // n100 at 1.0 gives "n100_1.00.txt". The file is opened for appending, so earlier rows are kept.
  snprintf(table.name, sizeof table.name, "%s_%.2f.txt", infile, p_param->aspect_ratio);
  FILE* fp = OpenResultFile(table.name, "a");
  if (fp == nullptr) return table;
  table.fp = fp;
  if (design->name != nullptr)
    fprintf(fp, "\nCircuit:%s\n ", design->name);
  else
    printf("Warning: No circuit Name!\n");
  // Only the start of the heading; the row writer prints the rest, and the line break, before its
  // figures. A row writer therefore has to follow a successful open.
  fprintf(fp, "BlockNo.; NetNo.; Pins; ");
  return table;
}

// Continues the heading begun by OpenResultTable and adds one row of figures. Wire length is
// divided by 1000 here, unlike in the console report.
void WriteSingleTierRow(FILE* fp, const Report& rp, BLOCK* design, FPPARAMETERS* p, int itr_lmt) {
  fprintf(fp,
          "Width vs. Height; Cell Area(mm2); NetArea; Usage; Adjust; Wire(mm); CellGap; Grp.div; "
          "(all_fix,mov_fix,(wgt_movarea_b,itr_lmt),qp_itrmax) time\n");
  fprintf(fp, "%d; %d; %d; ", design->blk_no, design->net_no, design->pin_no);
  fprintf(fp, "%8.2fx%8.2f; %5.4f; ", rp.W * rp.r, rp.H * rp.r, rp.W * rp.H * rp.r2 / 1000000);
  fprintf(fp, "%5.4f; %5.4f; ", zarea_all * rp.r2 / 1000000, Ratio(zarea_all, rp.W * rp.H));
  fprintf(fp, "%8.6fx%8.6f; ", rp.zax, rp.zay);
  fprintf(fp, "%8.2f; ", rp.L1 * rp.r / 1000);
  fprintf(fp, "%8.2f+%8.2f; ", optngap_h * rp.r, optngap_v * rp.r);
  fprintf(fp, "%8.2f; ", Ratio(rp.L2 * rp.r, p->wgt_group));
  fprintf(fp, "(%7f,%7f,(%d,%d)%d)", p->wgt_allfix, p->wgt_movfix, p->wgt_movarea_b, itr_lmt, p->qp_itrmax_prm);
  fprintf(fp, "%8.2f; ", rp.elapsed);
  // Annealing settings are added only if sa_flag is set. Without them the row has no line break of
  // its own; the next record supplies one before "Circuit:".
  if (sa_flag != 0)
    fprintf(fp, "Start:%d; End:%d; Iteration:%d; Ratio:%.2f \n", p->start_t, p->end_t, p->iteration, p->sa_cool_r);
}

void WriteMultiTierRow(FILE* fp, const Report& rp, BLOCK* design, FPPARAMETERS* p, int itr_lmt) {
  int T = tier_no;
  int n = design->blk_no;
  fprintf(fp,
          "Width vs. Height; Cell Area(mm2); NetArea; Usage; Adjust; Wire(mm); vias; "
          "(all_fix,mov_fix,(wgt_movarea_b,itr_lmt),qp_itrmax) time, ipcand, deltac_wgt, deltnt_wgt, "
          "deltvia_wgt\n");
  fprintf(fp, "%d; %d; %d; ", design->blk_no, design->net_no, design->pin_no);
  fprintf(fp, "%8.2fx%8.2f; %8.1f; (%6.2f); ", rp.W * rp.r, rp.H * rp.r, rp.W * rp.H * rp.r2, rp.W * rp.H);
  fprintf(fp, "%dX%5.4f; %5.4f; ", T, zarea_all * rp.r2 / T, Ratio(zarea_all / T, rp.W * rp.H));
  fprintf(fp, "%8.6fx%8.6f;", rp.zax, rp.zay);
  fprintf(fp, "%8.2f; (%8.2f); ", rp.L1 * rp.r, rp.L1);
  fprintf(fp, "%d;", inter_layer_vias);
  fprintf(fp, "(%7.0f,%7.0f,(%d,%d)%d)", p->wgt_allfix, p->wgt_movfix, p->wgt_movarea_b, itr_lmt, p->qp_itrmax_prm);
  // Iterations are stored per 100 blocks: 3000 with 250 blocks is written as 7500. The product can
  // exceed an int, hence the 64-bit conversion. Both branches leave a parenthesis open that the
  // next fprintf closes.
  if (sa_flag != 0)
    fprintf(fp, "(%d,%d,%lld,%.2f,%.2f,", p->start_t, p->end_t, TruncToLong(p->iteration / 100.0 * n),
            p->sa_cool_r, p->sparearea / 100);
  else
    fprintf(fp, "(%d,%d,%.2f,", p->wgt_movarea_b, itr_lmt, p->sparearea / 100);
  fprintf(fp, "%d,%d,%4.2f,%d,%3.2f);", p->wgt_movarea_b, p->wgt_movnet_b, p->wgt_allnet, p->wgt_via,
          p->aspect_ratio);
  fprintf(fp, "%8.2f; ", rp.elapsed);
  fprintf(fp, "%d; ", p->ipcand_lmt);
  // The three weights are turned back into the integers used in "fl.prm": a weight of 0.5 is
  // written as 5000.
  fprintf(fp, "%d; ", static_cast<int>(p->deltac_wgt * 10000));
  fprintf(fp, "%d; ", static_cast<int>(p->deltnt_wgt * 10000));
  fprintf(fp, "%d; ", static_cast<int>(p->deltvia_wgt * 10000));
}

// Lower left corner, then upper right corner.
struct Box {
  double lx, ly, rx, ry;
};

// Block rectangle drawn shrunk by size_expand on each side, in output units.
Box DrawnBox(const Report& rp, BLOCK* b) {
  // Shrinking leaves a visible gap between blocks that touch. With X0 5, x 10, w 20, size_expand 1
  // and scale 2, the box runs from 32 to 68 instead of 30 to 70.
  double e = size_expand;
  return {(rp.X0 + b->x + e) * rp.r, (rp.Y0 + b->y + e) * rp.r, (rp.X0 + b->x + b->w - e) * rp.r,
          (rp.Y0 + b->y + b->h - e) * rp.r};
}

}  // namespace

// After a reset the picture numbers start at 0 again, and pictures of the same circuit with those
// numbers are overwritten, since they are opened for writing.
void ResetWriterCounters() {
  output_calls = 0;
  multitier_calls = 0;
}

// Writes the single-tier picture, and with fin equal to 1 also a row of the result table and the
// list of fixed blocks. The files are opened before the repacking, so a bad path stops the run
// before that work is done. The directory "<infile>-fp" must already exist, because fopen does not
// create it.
int Output(char* infile, int fin, BLOCK** blka, NET** neta, PIN** pada, BLOCK* p_pad_head, DualSeq* p_dualseq,
           LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param, int itr_lmt) {
  int call = output_calls++;
  BLOCK* design = blka[0];
  char name[300], area_s_name[300], area_l_name[300], pic_name[300];
  FILE* celpos = OpenOrExit("celpos", "w", "cann't open celpos");
  snprintf(area_s_name, sizeof area_s_name, "%s-fp/%s_area_s.v", infile, infile);
  FILE* area_s = OpenOrExit(area_s_name, "w", "cann't open area_s");
  snprintf(area_l_name, sizeof area_l_name, "%s-fp/%s_area_l.v", infile, infile);
  FILE* area_l = OpenOrExit(area_l_name, "w", "cann't open area_l");
  // A final picture has one fixed name; intermediate ones carry the call number so that each is
  // kept.
  if (fin != 0)
    snprintf(pic_name, sizeof pic_name, "%s-fp/%s_wznet.v", infile, infile);
  else
    snprintf(pic_name, sizeof pic_name, "%s-fp/%s_wznet_%d.v", infile, infile, call);
  FILE* pic = OpenOrExit(pic_name, "w", "cann't open area_full");

  Report rp = Repack(true, blka, neta, pada, p_dualseq, p_llists, p_normp, p_param);
  PrintReport(rp, true, p_param);
  FILE* fixed = nullptr;
  if (fin == 1) {
    ResultTable table = OpenResultTable(infile, design, p_param);
    if (table.fp != nullptr) {
      WriteSingleTierRow(table.fp, rp, design, p_param, itr_lmt);
      CloseOutputFile(table.fp, table.name);
    }
    snprintf(name, sizeof name, "%s.fixed", infile);
    fixed = OpenResultFile(name, "a");
  }

  // Picture rows hold two opposite corners and a tag. The first is the chip outline and comes
  // before the blocks.
  fprintf(pic, "0  0   %7.0f  %7.0f \r\n", rp.chipw, rp.chiph);
  int n = design->blk_no;
  for (int i = 1; i <= n; i++) {
    BLOCK* b = blka[i];
    // Index 0 of blka is the design itself, so blocks start at 1. Blocks on tiers other than 0 are
    // left out of this picture.
    if (b == nullptr || p_dualseq->tier[i] != 0) continue;
    Box bx = DrawnBox(rp, b);
    fprintf(pic, " %7.0f  %7.0f   %7.0f  %7.0f %d\r\n", bx.lx, bx.ly, bx.rx, bx.ry, b->fixed);
    // The stream is null when the file could not be opened; the picture is then still completed.
    if (b->fixed != 0 && fin == 1 && fixed != nullptr) {
      fprintf(fixed, " %7.0f  %7.0f   %7.0f  %7.0f  %d", bx.lx, bx.ly, bx.rx, bx.ry, b->fixed);
      // The second group on the row is the block's allowed range, x_min to x_max and y_min to
      // y_max, in the same units as the box so that the two can be compared.
      fprintf(fixed, "(%7.0f %7.0f, %7.0f %7.0f) \r\n", (rp.X0 + b->x_min) * rp.r, (rp.Y0 + b->y_min) * rp.r,
              (rp.X0 + b->x_max) * rp.r, (rp.Y0 + b->y_max) * rp.r);
    }
  }
  CloseOutputFile(fixed, name);
  for (BLOCK* cell = p_pad_head; cell != nullptr; cell = cell->p_nxt) {
    // The size in the pad's class takes precedence over the size in the pad record.
    double cw = cell->p_blkc != nullptr ? cell->p_blkc->w : cell->w;
    double ch = cell->p_blkc != nullptr ? cell->p_blkc->h : cell->h;
    if (cell->dir < 0 || cell->dir > 7) {
      printf("Warning: Error When processing IO PAD!\n");
      continue;
    }
    // Odd directions exchange width and height: a pad of 30 x 50 is drawn 50 wide and 30 high. The
    // range test above runs first, so dir is 0 to 7 here.
    if (cell->dir % 2 == 1) {
      double t = cw;
      cw = ch;
      ch = t;
    }
    fprintf(pic, " %7.0f  %7.0f   %7.0f  %7.0f %d\r\n", cell->x, cell->y, cell->x + cw, cell->y + ch, cell->fixed);
  }
  // Pins and nets are appended to the same picture, so pic must stay open until both calls have
  // returned.
  OutputExtPinsWithArea(design, pic, p_normp);
  OutputNets(design->p_inet, p_normp, pic, 0);
  CloseOutputFile(celpos, "celpos");
  CloseOutputFile(area_s, area_s_name);
  CloseOutputFile(area_l, area_l_name);
  CloseOutputFile(pic, pic_name);
  return 0;
}

// Writes one gnuplot script per tier. All scripts stay open together because the blocks are
// visited in index order and each goes to the script of its own tier. Every script gets the chip
// outline first, then its blocks, then the closing lines.
int OutputCellsForMultiTiers(char* infile, int fin, BLOCK** blka, NET** neta, PIN** pada, BLOCK* /*p_pad_head*/,
                             DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param,
                             int itr_lmt) {
  multitier_calls++;
  BLOCK* design = blka[0];
  int T = tier_no;
  // tier_no must not exceed FP_MAX_TIERS, as the loop below fills one entry per tier without
  // testing the bound.
  FILE* scripts[FP_MAX_TIERS] = {nullptr};
  char name[300];
  for (int t = 0; t < T; t++) {
    snprintf(name, sizeof name, "%s-fp/%s_layer_%d.plt", infile, infile, t);
    scripts[t] = fopen(name, "w");
    if (scripts[t] == nullptr) {
      printf("cann't open %s\n", name);
      exit(1);
    }
  }
  Report rp = Repack(false, blka, neta, pada, p_dualseq, p_llists, p_normp, p_param);
  PrintReport(rp, false, p_param);
  if (fin == 1) {
    ResultTable table = OpenResultTable(infile, design, p_param);
    if (table.fp != nullptr) {
      WriteMultiTierRow(table.fp, rp, design, p_param, itr_lmt);
      CloseOutputFile(table.fp, table.name);
    }
  }
  long long cw = TruncToLong(rp.chipw), ch = TruncToLong(rp.chiph);
  for (int t = 0; t < T; t++) {
    FILE* fp = scripts[t];
    fprintf(fp, "set nokey\n\n\n");
    // With '-', gnuplot takes the points from the lines that follow, so the outline and the blocks
    // have to come after this command. Five points close a rectangle, and the blank lines keep one
    // from being joined to the next.
    fprintf(fp, "plot '-' w l\n");
    fprintf(fp, "%d %d %d\n", 0, 0, t);
    fprintf(fp, "%d %lld %d\n", 0, ch, t);
    fprintf(fp, "%lld %lld %d\n", cw, ch, t);
    fprintf(fp, "%lld %d %d\n", cw, 0, t);
    fprintf(fp, "%d %d %d\n", 0, 0, t);
    fprintf(fp, "\n\n");
  }
  int n = design->blk_no;
  for (int i = 1; i <= n; i++) {
    BLOCK* b = blka[i];
    if (b == nullptr) continue;
    int t = p_dualseq->tier[i];
    // Keeps the index into scripts within the open files; a block with a tier outside 0 to T-1
    // appears in no script.
    if (t < 0 || t >= T) continue;
    Box bx = DrawnBox(rp, b);
    // One more unit is taken off each side before truncation: a box from 32 to 68 is drawn from 33
    // to 67.
    long long lx = TruncToLong(bx.lx + 1), ly = TruncToLong(bx.ly + 1);
    long long rx = TruncToLong(bx.rx - 1), ry = TruncToLong(bx.ry - 1);
    FILE* fp = scripts[t];
    fprintf(fp, "%lld %lld %d\n", lx, ly, t);
    fprintf(fp, "%lld %lld %d\n", lx, ry, t);
    fprintf(fp, "%lld %lld %d\n", rx, ry, t);
    fprintf(fp, "%lld %lld %d\n", rx, ly, t);
    fprintf(fp, "%lld %lld %d\n", lx, ly, t);
    fprintf(fp, "\n\n");
  }
  for (int t = 0; t < T; t++) {
    fprintf(scripts[t], "EOF\n\n");
    fprintf(scripts[t], "pause -1 'Press any key'\n");
    fprintf(scripts[t], "\r\n");
    // The buffer still holds the name of the last tier opened, so the name is built again for each
    // file being closed.
    snprintf(name, sizeof name, "%s-fp/%s_layer_%d.plt", infile, infile, t);
    CloseOutputFile(scripts[t], name);
  }
  return 0;
}

// Writes every block of every tier as a closed outline in three dimensions. Unlike the pictures,
// it uses the true block edges, without the size_expand margin.
int OutputCellsData(char* infile, int /*fin*/, BLOCK** blka, NET** neta, PIN** pada, BLOCK* /*p_pad_head*/,
                    DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param,
                    int /*itr_lmt*/) {
  Report rp = Repack(false, blka, neta, pada, p_dualseq, p_llists, p_normp, p_param);
  char name[300];
  snprintf(name, sizeof name, "%s-fp/cell.dat", infile);
  FILE* fp = OpenOrExit(name, "w", "cann't open area_full");
  int n = blka[0]->blk_no;
  for (int i = 1; i <= n; i++) {
    BLOCK* b = blka[i];
    if (b == nullptr) continue;
    // Tiers are drawn 500 units apart: tier 0 lies at 0, tier 2 at 1000.
    double z = p_dualseq->tier[i] * 500.0;
    double x1 = (rp.X0 + b->x) * rp.r, y1 = (rp.Y0 + b->y) * rp.r;
    double x2 = (rp.X0 + b->x + b->w) * rp.r, y2 = (rp.Y0 + b->y + b->h) * rp.r;
    fprintf(fp, "\n\n%7.0f  %7.0f %7.0f\n", x1, y1, z);
    fprintf(fp, "%7.0f  %7.0f %7.0f\n", x1, y2, z);
    fprintf(fp, "%7.0f  %7.0f %7.0f\n", x2, y2, z);
    fprintf(fp, "%7.0f  %7.0f %7.0f\n", x2, y1, z);
    fprintf(fp, "%7.0f  %7.0f %7.0f\n", x1, y1, z);
  }
  CloseOutputFile(fp, name);
  return 0;
}

namespace {

// Copies of a net's pin-list nodes ordered by key, falling: every pin goes before the first
// pin whose key is not greater. The caller frees the copies.
template <typename Key>
PINLIST* SortedPinCopies(NET* net, Key key) {
  // An insertion sort on copies, so the net's own pin order is left as it was. Pins with equal
  // keys come out in reverse list order: keys 3, 5, 3 give 5, then the later 3, then the earlier
  // one. The time grows with the square of the pin count.
  PINLIST* head = nullptr;
  for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
    PINLIST* c = PinListCopy(pl);
    if (c == nullptr) {
      printf("Failed to allocate memory for a pin list!\n");
      exit(1);
    }
    // Points at the link to be changed rather than at a node, so inserting at the head needs no
    // special case.
    PINLIST** at = &head;
    while (*at != nullptr && key((*at)->p_pin) > key(c->p_pin)) at = &(*at)->p_nxt;
    c->p_nxt = *at;
    *at = c;
  }
  return head;
}

// Frees the list nodes only; the pins they point to still belong to the circuit. The next pointer
// is read before its node is released.
void FreePinCopies(PINLIST* head) {
  while (head != nullptr) {
    PINLIST* nx = head->p_nxt;
    free(head);
    head = nx;
  }
}

}  // namespace

// Draws each net as a chain of segments from its rightmost pin to its leftmost. Pins at x 10, 40
// and 25 give 40 to 25 and 25 to 10. A net with fewer than two pins gives no row.
void OutputNets(NET* p_nets, NORMPARA* p_normp, FILE* fp, int /*flag*/) {
  if (fp == nullptr) return;
  double r = p_normp->n_fr;
  // A row of -1 values separates the rectangles written before it from the net segments, which use
  // the same five columns.
  fprintf(fp, " -1 -1 -1 -1 -1\r\n");
  for (NET* net = p_nets; net != nullptr; net = net->p_nxt) {
    PINLIST* sorted = SortedPinCopies(net, [](PIN* p) { return p->x; });
    PIN* prev = nullptr;
    for (PINLIST* pl = sorted; pl != nullptr; pl = pl->p_nxt) {
      PIN* p = pl->p_pin;
      if (prev != nullptr)
        fprintf(fp, " %7.0f  %7.0f   %7.0f  %7.0f %d\r\n", prev->x * r, prev->y * r, p->x * r, p->y * r, net->id);
      prev = p;
    }
    FreePinCopies(sorted);
  }
  fprintf(fp, "\r\n");
}

// Marks each external pin with a square of 4 x 4 output units centred on it. The margin is applied
// after scaling, so the mark keeps its size at any scale: x 50 at scale 2 spans 98 to 102.
void OutputExtPinsWithArea(BLOCK* p_design, FILE* fp, NORMPARA* p_normp) {
  if (fp == nullptr) return;
  double r = p_normp->n_fr;
  for (PIN* pad = p_design->p_pin; pad != nullptr; pad = pad->p_nxt)
    fprintf(fp, " %7.0f  %7.0f   %7.0f  %7.0f 1\r\n", pad->x * r - 2, pad->y * r - 2, pad->x * r + 2, pad->y * r + 2);
}

// Writes each net as a label line and separate segments with a tier as third coordinate. Sorting
// by falling tier puts pins of one tier next to each other, so the chain goes down through the
// tiers and never returns to a higher one.
int OutputNetsForPlot(NET* p_nets, NORMPARA* p_normp, FILE* fp, int /*flag*/) {
  if (fp == nullptr) return 0;
  double r = p_normp->n_fr;
  // A nonzero id marks an external pin, which counts as tier 0, as does a pin without a block.
  auto tier_of = [](PIN* p) { return (p->id != 0 || p->p_blk == nullptr) ? 0 : p->p_blk->tier; };
  fprintf(fp, "\nEOF\n");
  for (NET* net = p_nets; net != nullptr; net = net->p_nxt) {
    PINLIST* sorted = SortedPinCopies(net, [&](PIN* p) { return tier_of(p); });
    // gnuplot skips data lines that begin with '#', so the label can stand among the points.
    if (net->name != nullptr)
      fprintf(fp, "#Net %s:", net->name);
    else
      fprintf(fp, "#Net %d:", net->id);
    for (PINLIST* pl = sorted; pl != nullptr; pl = pl->p_nxt) {
      PIN* p = pl->p_pin;
      if (p->name != nullptr)
        fprintf(fp, " %s", p->name);
      else if (p->id != 0)
        fprintf(fp, " %d(pin)", p->id);
      else
        fprintf(fp, " %d", p->p_blk != nullptr ? p->p_blk->id : 0);
    }
    fprintf(fp, " weight: %.2f:\n", net->w);
    PIN* prev = nullptr;
    long long px = 0, py = 0;
    int pt = 0;
    for (PINLIST* pl = sorted; pl != nullptr; pl = pl->p_nxt) {
      PIN* p = pl->p_pin;
      double x = p->x, y = p->y;
      // Pins on a block are shifted by the origin of the block's parent before scaling; external
      // pins are used as they stand.
      if (p->id == 0 && p->p_blk != nullptr && p->p_blk->p_parent != nullptr) {
        x += p->p_blk->p_parent->x0_min;
        y += p->p_blk->p_parent->y0_min;
      }
      long long cx = TruncToLong(x * r), cy = TruncToLong(y * r);
      int ct = tier_of(p);
      // The first pin only sets the starting point. Each later one writes a two-point line closed
      // off by blank lines, so a net of k pins gives k-1 segments.
      if (prev != nullptr) {
        fprintf(fp, " %lld  %lld %d\n", px, py, pt);
        fprintf(fp, " %lld  %lld %d\n", cx, cy, ct);
        fprintf(fp, "\n\n");
      }
      prev = p;
      px = cx;
      py = cy;
      pt = ct;
    }
    FreePinCopies(sorted);
  }
  fprintf(fp, "\r\n");
  return 0;
}

// Places each block midway between its lowest and highest possible position, then stretches the
// result by zax and zay. ldst_b and ldst_r must already hold the forward packing; only the two
// opposite fronts are computed here. x_fin and y_fin are indexed from 1, blocks first and pads
// after them, so both need n + pin_no + 1 entries.
int SetFinCellPos(double dsth, double dstv, double zax, double zay, BLOCK** blka, PIN** pada, DualSeq* p_dualseq,
                  LevelList* p_llists, NORMPARA* p_normp, double* x_fin, double* y_fin, FPPARAMETERS* p_param) {
  int n = blka[0]->blk_no;
  // Top and left-going fronts packed from the far side, along the reversed positive sequence.
  CalDistFin(blka, 1, p_dualseq->r_ps, p_dualseq->pr_ms, p_llists->ldst_t, p_llists->lptr_tf, p_btree,
             p_param->dltmin);
  CalDistFin(blka, 0, p_dualseq->r_ps, p_dualseq->pms, p_llists->ldst_l, p_llists->lptr_lf, p_rtree,
             p_param->dltmin);
  for (int i = 1; i <= n; i++) {
    BLOCK* b = blka[i];
    if (b == nullptr) continue;
    // The front arrays are indexed by place in a sequence, not by block number, so both places are
    // looked up first.
    int f = p_dualseq->pms[i];
    int m = p_dualseq->pr_ms[i];
    // db and dt are the lowest and highest bottom edge, dr and dl the same for the left edge. With
    // dstv 100, height 20, ldst_b 50 and ldst_t 40, db is 30 and dt is 60, so the block may move
    // by 30 and py becomes 45.
    double db = p_llists->ldst_b[f] - b->h;
    double dt = dstv - p_llists->ldst_t[m];
    double dr = p_llists->ldst_r[m] - b->w;
    double dl = dsth - p_llists->ldst_l[f];
    // Crossed limits mean that the block has no room between its neighbours. This is only
    // reported, with a tolerance of 0.1 for rounding.
    if (db > dt + 0.1) printf("*** n, db, dt: %5d %7.2f  %7.2f\n", i, db, dt);
    if (dr > dl + 0.1) printf("*** n, dr, dl: %5d %7.2f  %7.2f\n", i, dr, dl);
    // If the limits are crossed, the larger is replaced by dr, so the average falls back to the
    // forward-packed position.
    double px = (dr + (dl > dr ? dl : dr)) / 2;
    double py = (db + (dt > db ? dt : db)) / 2;
    double zx = Ratio(b->w / 2 + px, dsth);
    double zy = Ratio(b->h / 2 + py, dstv);
    // The bracket times 6/7 is 0.857 at zx 0, exactly 1 at 0.5, about 1.018 at 0.75 and 1 again at
    // 1. As the larger of zax and sx is used below, with a positive zax the first half is
    // stretched by zax alone and the second half by slightly more.
    double sx = (zx * (0.5 - zx / 3) + 1) * zax * 6 / 7;
    double sy = (zy * (0.5 - zy / 3) + 1) * zay * 6 / 7;
    x_fin[i] = px * (zax > sx ? zax : sx);
    y_fin[i] = py * (zay > sy ? zay : sy);
  }
  int p = blka[0]->pin_no;
  for (int k = 1; k <= p; k++) {
    PIN* pad = pada[k];
    // A pad skipped here leaves its entries in x_fin and y_fin as the caller set them.
    if (pad == nullptr || pad->p_pinc == nullptr) continue;
    // A coordinate of extid or more stands for the far edge and is replaced by dsth or dstv;
    // smaller ones are taken over unchanged, without the stretch given to blocks.
    x_fin[n + k] = pad->p_pinc->x >= p_normp->extid ? dsth : pad->p_pinc->x;
    y_fin[n + k] = pad->p_pinc->y >= p_normp->extid ? dstv : pad->p_pinc->y;
  }
  return 0;
}
