#include "globals.h"

#include <cstring>

BLOCK** blka = nullptr;
PAD** pada = nullptr;
NET** neta = nullptr;

char infile[32] = "";
int tier_no = 2;
int sa_flag = 1;
long bt = 0, et = 0;
int ntmax0 = 0, ntmax = 0;
int inter_layer_vias = 0;
BLOCK** tiera = nullptr;
struct tagBinTree* p_btree = nullptr;
struct tagBinTree* p_rtree = nullptr;
struct tagSTACKS* p_stacks = nullptr;
double shape_h = 0, shape_v = 0;
double zarea_all = 0;
double mxdstha = 0, mxdstva = 0;
double mxdsth = 0, mxdstv = 0;
double optsize_h = 0, optsize_v = 0;
double ngap_h = 0, ngap_v = 0, optngap = 0, optngap_h = 0, optngap_v = 0;
double ndsiz1_x[3502], ndsiz1_y[3502], ndofs0_x[3502], ndofs0_y[3502];
double ndpos1_x_min[3301], ndpos1_y_min[3301], ndpos1_x_max[3301], ndpos1_y_max[3301];
double ndpos_x_lft[3301], ndpos_y_top[3301];
int nmate[3301];

double* ndpos_x_exs = nullptr;
double* ndpos_y_exs = nullptr;
double* ldstb_sav = nullptr;
double* ldstr_sav = nullptr;
int* ndmodfl_h = nullptr;
int* ndmodfl_v = nullptr;
int* ntmodfl = nullptr;
double* ntlna_h = nullptr;
double* ntlna_v = nullptr;

int ldt_pred_v[FP_LEVELS];
int ldt_pred_h[FP_LEVELS];

void ResetGlobals() {
  blka = nullptr;
  pada = nullptr;
  neta = nullptr;
  infile[0] = '\0';
  tier_no = 2;
  sa_flag = 1;
  bt = et = 0;
  ntmax0 = ntmax = 0;
  inter_layer_vias = 0;
  tiera = nullptr;
  p_btree = p_rtree = nullptr;
  p_stacks = nullptr;
  shape_h = shape_v = 0;
  zarea_all = 0;
  mxdstha = mxdstva = mxdsth = mxdstv = 0;
  optsize_h = optsize_v = 0;
  ngap_h = ngap_v = optngap = optngap_h = optngap_v = 0;
  std::memset(ndsiz1_x, 0, sizeof ndsiz1_x);
  std::memset(ndsiz1_y, 0, sizeof ndsiz1_y);
  std::memset(ndofs0_x, 0, sizeof ndofs0_x);
  std::memset(ndofs0_y, 0, sizeof ndofs0_y);
  std::memset(ndpos1_x_min, 0, sizeof ndpos1_x_min);
  std::memset(ndpos1_y_min, 0, sizeof ndpos1_y_min);
  std::memset(ndpos1_x_max, 0, sizeof ndpos1_x_max);
  std::memset(ndpos1_y_max, 0, sizeof ndpos1_y_max);
  std::memset(ndpos_x_lft, 0, sizeof ndpos_x_lft);
  std::memset(ndpos_y_top, 0, sizeof ndpos_y_top);
  std::memset(nmate, 0, sizeof nmate);
  ndpos_x_exs = ndpos_y_exs = ldstb_sav = ldstr_sav = nullptr;
  ndmodfl_h = ndmodfl_v = ntmodfl = nullptr;
  ntlna_h = ntlna_v = nullptr;
  std::memset(ldt_pred_v, 0, sizeof ldt_pred_v);
  std::memset(ldt_pred_h, 0, sizeof ldt_pred_h);
}
