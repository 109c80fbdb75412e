// Process-wide state of one run: the index arrays of the circuit and the scalars that the run
// driver sets and every subsystem reads (tier count, clock marks, chip measures, the measures
// of the current and best solution). Each subsystem declares its own work areas in its own
// headers; this header holds only what they all share. Defined in globals.cpp.
#ifndef FP_CORE_GLOBALS_H
#define FP_CORE_GLOBALS_H

#include "core/circuit.h"
#include "core/limits.h"

extern BLOCK** blka;  // 0: the design record; 1..n blocks; n+1..n+10000 white-space blocks
extern PAD** pada;    // 1..p pads (pad k has id n+k)
extern NET** neta;    // 1..net_no nets

extern char infile[32];
extern int tier_no;
extern int sa_flag;
extern long bt, et;
extern int ntmax0, ntmax;
extern int inter_layer_vias;
extern double shape_h, shape_v;
extern double zarea_all;
extern double mxdstha, mxdstva;
extern double mxdsth, mxdstv;
extern double optsize_h, optsize_v;
extern double ngap_h, ngap_v, optngap, optngap_h, optngap_v;

// Margin by which every block is drawn, and counted for via capacity, shrunk on each side
// (internal units; 3.0 until the older netlist reader scales it).
extern double size_expand;

// Many functions take the run's globals as parameters of the same names (blka, neta, pada, a
// level tree bt, tier_no, ...), so that they can also work on other arrays. Such a parameter
// hides the global on purpose: the definition is wrapped in these two lines, the first before
// its signature and the second after its opening brace, which keeps -Wshadow for its body.
#define FP_PARAMS_NAMED_AS_GLOBALS_BEGIN \
  _Pragma("GCC diagnostic push") _Pragma("GCC diagnostic ignored \"-Wshadow\"")
#define FP_PARAMS_NAMED_AS_GLOBALS_END _Pragma("GCC diagnostic pop")

// The chip after a packing of w x h: the packing where it exceeds the fixed outline
// (shape_h x shape_v) in either direction, else the outline. Sets p_design's w and h.
void FitChipToPacking(BLOCK* p_design, double w, double h);

// Puts every variable above back to its start-of-run value (for tests that run several
// set-ups in one process). Frees nothing.
void ResetGlobals();

#endif
