// Process-wide state of one run: the index arrays, the optimiser's work-area handles and
// the scalars that the run driver sets and every subsystem reads. Defined in globals.cpp.
#ifndef FP_CORE_GLOBALS_H
#define FP_CORE_GLOBALS_H

#include "circuit.h"

struct tagBinTree;
struct tagSTACKS;

// Fixed capacities of the optimiser's work areas.
enum {
  FP_MAX_BLOCKS = 3300,          // blocks including white-space blocks; level 3301 is the end sentinel
  FP_MAX_NODES = 3501,           // blocks and pads together (indices 1..3501)
  FP_MAX_TIERS = 9,
  FP_MAX_WHITESPACE = 10000,     // room for white-space blocks behind the blocks in blka
  FP_LEVEL_END = 3301,           // end level of every staircase front
  FP_LEVELS = 3302               // levels 0..3301
};

extern BLOCK** blka;  // 0: the design record; 1..n blocks; n+1..n+10000 white-space blocks
extern PAD** pada;    // 1..p pads (pad k has id n+k)
extern NET** neta;    // 1..net_no nets

extern char infile[32];
extern int tier_no;
extern int sa_flag;
extern long bt, et;
extern int ntmax0, ntmax;
extern int inter_layer_vias;
extern BLOCK** tiera;
extern struct tagBinTree* p_btree;
extern struct tagBinTree* p_rtree;
extern struct tagSTACKS* p_stacks;
extern double shape_h, shape_v;
extern double zarea_all;
extern double mxdstha, mxdstva;
extern double mxdsth, mxdstv;
extern double optsize_h, optsize_v;
extern double ngap_h, ngap_v, optngap, optngap_h, optngap_v;
extern double ndsiz1_x[3502], ndsiz1_y[3502], ndofs0_x[3502], ndofs0_y[3502];
extern double ndpos1_x_min[3301], ndpos1_y_min[3301], ndpos1_x_max[3301], ndpos1_y_max[3301];
extern double ndpos_x_lft[3301], ndpos_y_top[3301];
extern int nmate[3301];

// Scratch arrays of the move evaluation, sized by the driver from the block and net counts.
extern double* ndpos_x_exs;
extern double* ndpos_y_exs;
extern double* ldstb_sav;
extern double* ldstr_sav;
extern int* ndmodfl_h;
extern int* ndmodfl_v;
extern int* ntmodfl;
extern double* ntlna_h;
extern double* ntlna_v;

// Scratch predecessor arrays of the full packing (one entry per level 0..3301).
extern int ldt_pred_v[FP_LEVELS];
extern int ldt_pred_h[FP_LEVELS];

// Puts every variable above back to its start-of-run value (for tests that run several
// set-ups in one process). Frees nothing.
void ResetGlobals();

#endif
