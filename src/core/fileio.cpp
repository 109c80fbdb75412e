// The parameter record's defaults and the reader of the keyword file "fl.prm".
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/circuit.h"
#include "core/parameters.h"
#include "core/random.h"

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

struct PrmKey {
  const char* word;
  PrmKind kind;
  size_t offset;
  double divisor;
};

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

// Sets the field of the first keyword equal to word; false when the table has none.
bool SetPrmField(FPPARAMETERS* p_param, const char* word, int v, int ndmax) {
  for (const PrmKey& key : kPrmKeys) {
    if (!Strcmp(word, key.word)) continue;
    char* field = reinterpret_cast<char*>(p_param) + key.offset;
    switch (key.kind) {
      case kInt:
        *reinterpret_cast<int*>(field) = v;
        break;
      case kIntPercent:
        // 64-bit product: large files values must not overflow before the division.
        *reinterpret_cast<int*>(field) = static_cast<int>(static_cast<long long>(ndmax) * v / 100);
        break;
      case kDouble:
        *reinterpret_cast<double*>(field) = static_cast<double>(v) / key.divisor;
        break;
    }
    return true;
  }
  return false;
}

}  // namespace

int InputPrm(char* inprm, FPPARAMETERS* p_param, int ndmax) {
  FILE* fp = fopen(inprm, "r");
  if (fp == nullptr) {
    printf("cann't open %s\n", inprm);
    exit(1);
  }
  char word[kPrmWordSize];
  int echoed = 0;
  for (;;) {
    Skip(fp);
    int c = getc(fp);
    if (c == EOF) break;
    if (c == '*') {
      SkipLine(fp);
      continue;
    }
    ungetc(c, fp);
    // Read the word with one spare character so that an over-long word is recognised.
    char longword[kPrmWordSize + 1];
    GetString(fp, longword, kPrmWordSize + 1);
    int v = GetInt(fp);
    if (strlen(longword) > kPrmWordSize - 1) {
      printf("%s: keyword \"%.20s...\" is longer than %d characters; ignored\n", inprm, longword,
             kPrmWordSize - 1);
      continue;
    }
    strcpy(word, longword);
    if (!SetPrmField(p_param, word, v, ndmax)) {
      if (Strcmp(word, "end")) break;
      printf(" %s ?", word);
    }
    printf("( %-10s: %4d)", word, v);
    if (++echoed % 4 == 0) printf("\n");
  }
  printf("\n");
  fclose(fp);
  // The candidate list holds 3000 slots: slot 0 is a sentinel and one slot must stay free
  // for the ordered insertion.
  if (p_param->ipcand_lmt > 2998) {
    printf("%s: ipcand %d exceeds the limit of 2998 insertion candidates\n", inprm, p_param->ipcand_lmt);
    exit(1);
  }
  return 0;
}
