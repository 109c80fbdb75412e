/*
 * Defines the state that the run's subsystems share and gives each variable its start value. Two
 * functions work on it: one sizes the chip from the outline, the other restores the start values.
 */
#include "core/globals.h"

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
double shape_h = 0, shape_v = 0;
double zarea_all = 0;
double mxdstha = 0, mxdstva = 0;
double mxdsth = 0, mxdstv = 0;
double optsize_h = 0, optsize_v = 0;
double ngap_h = 0, ngap_v = 0, optngap = 0, optngap_h = 0, optngap_v = 0;

double size_expand = 3.0;

void FitChipToPacking(BLOCK* p_design, double w, double h) {
  // One direction over the outline is enough to take both packing sides: outline 10 x 10 and
  // packing 12 x 8 give 12 x 8.
  if (w / shape_h > 1 || h / shape_v > 1) {
    p_design->w = w;
    p_design->h = h;
  } else {
    p_design->w = shape_h;
    p_design->h = shape_v;
  }
}

// Repeats the initializers above, so a start value must be changed in both places.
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
  shape_h = shape_v = 0;
  zarea_all = 0;
  mxdstha = mxdstva = mxdsth = mxdstv = 0;
  optsize_h = optsize_v = 0;
  ngap_h = ngap_v = optngap = optngap_h = optngap_v = 0;
  size_expand = 3.0;
}
