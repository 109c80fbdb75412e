// The optimisers' objective terms: area cost against the fixed outline, overshoot of fixed
// blocks, wire length with pin offsets per orientation, the relative gain of one solution over
// another, and the inter-tier via and block-area counts per tier.
#ifndef FP_FLOORPLAN_OBJECTIVE_H
#define FP_FLOORPLAN_OBJECTIVE_H

#include <cstdio>

#include "core/circuit.h"
#include "core/limits.h"
#include "core/parameters.h"
#include "floorplan/sequence.h"

// Per tier t >= 1: nets crossing the boundary between tiers t-1 and t; entry 0: their sum.
extern int la_sv_num[FP_MAX_TIERS];
// Total block area per tier.
extern double la_net_area[FP_MAX_TIERS];
// The change that moving one block to another tier makes to la_sv_num and la_net_area.
extern int la_sv_change[FP_MAX_TIERS];
extern double la_area_change[FP_MAX_TIERS];

// Per level, the summed overshoot of fixed blocks that a growth of the moving block would cause:
// vertically (b0 current orientation, b1 turned) and horizontally (r0, r1).
typedef struct tagLdtWgt {
  double b0[FP_LEVELS];
  double b1[FP_LEVELS];
  double r0[FP_LEVELS];
  double r1[FP_LEVELS];
} LdtWgt;

// Pin offset inside a block of class size cw x ch for orientation dir (0..7), from its offset
// (cx, cy) in orientation 0. Returns false, leaving the offset at (0, 0), for another dir.
bool PinOffset(int dir, double cx, double cy, double cw, double ch, double* ox, double* oy);

// Position of block pin `pin` with its block b in orientation dir at size bw x bh: the block's
// position plus its parent's plus the pin's offset, half the size with pin_at_center, otherwise
// PinOffset of the pin's class offset inside the block's class ("Error Block Directions" for an
// orientation outside 0..7).
inline void BlockPinPosition(const PIN* pin, const BLOCK* b, int dir, double bw, double bh, int pin_at_center,
                             double* x, double* y) {
  double ox, oy;
  if (pin_at_center) {
    ox = bw / 2;
    oy = bh / 2;
  } else {
    const double cx = pin->p_pinc != nullptr ? pin->p_pinc->x : 0.0;
    const double cy = pin->p_pinc != nullptr ? pin->p_pinc->y : 0.0;
    const double cw = b->p_blkc != nullptr ? b->p_blkc->w : b->w;
    const double ch = b->p_blkc != nullptr ? b->p_blkc->h : b->h;
    if (!PinOffset(dir, cx, cy, cw, ch, &ox, &oy)) printf("Error Block Directions\n");
  }
  const double px = b->p_parent != nullptr ? b->p_parent->x : 0.0;
  const double py = b->p_parent != nullptr ? b->p_parent->y : 0.0;
  *x = b->x + px + ox;
  *y = b->y + py + oy;
}

// Area cost of a move: a, b the height and width excess over the outline, c, d the height and
// width (counted only when there is an excess).
double ObjValueM(double a, double b, double c, double d, FPPARAMETERS* p_param);
// Area cost of a whole solution plus its wire cost; e, f the vertical and horizontal length.
double ObjValueT(double a, double b, double c, double d, double e, double f, FPPARAMETERS* p_param);
// Overshoot cost of fixed blocks for a move and for a whole solution.
double ObjValueMF(double a, double b, FPPARAMETERS* p_param);
double ObjValueTF(double a, double b, FPPARAMETERS* p_param);
// Weighted length of one net axis.
inline double Fnetlen(double len, double wgt, const FPPARAMETERS* p_param) { return len * wgt * p_param->ntshift; }

// Relative gain of a new solution (acost, ntlen, via) over an old one (preacost, prentlen,
// previa): positive when the new one is better. A relative change whose larger value is 0
// counts as 0.
double improvement(double preacost, double acost, double prentlen, double ntlen, int previa, int via,
                   FPPARAMETERS* p_param);

// Refreshes the absolute positions of the pins of the selected nets (fl 1: 1..ntmax0, 2:
// ntmax0+1..ntmax, 3: 1..ntmax) and returns their weighted half-perimeter length. Nets without
// pins are skipped.
double SetNetLength(BLOCK** blka, NET** neta, PIN** pada, int fl, FPPARAMETERS* p_param);

// Packs the pair, sets the overshoot of fixed blocks (ngap_h, ngap_v), the lower-left block
// positions and every pin position. Returns 0.
int CalcObj(BLOCK** blka, NET** neta, PIN** pada, DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp,
            FPPARAMETERS* p_param);

// Inter-tier vias of the nets of the list headed by p_net_head: each net needs its highest pin
// tier minus its lowest (pads are on tier 0). The first form also counts, per boundary t, the
// nets crossing it into la_sv_num[t] (entries 0..tier_no-1, entry 0 the sum).
int CountInterLayerVias(NET* p_net_head, DualSeq* p_dualseq, int tier_no, int* la_sv_num);
int CountInterLayerVias(NET* p_net_head, DualSeq* p_dualseq, int tier_no);

// Via count of the distinct nets of block p_blk with the block on tier mvc_tier and every other
// pin on its current tier. The block is recognised by its id, so a working copy serves as well.
int CountInterLayerViasForCell(BLOCK* p_blk, DualSeq* p_dualseq, int mvc_tier, int tier_no);

// Per-boundary via change (entry 0 the total) and per-tier area change of moving block p_blk
// from its current tier to mvc_tier; each distinct net of the block counts once. Returns 0.
int ChangeForCellMove(BLOCK* p_blk, DualSeq* p_dualseq, int mvc_tier, int tier_no, int* la_sv_change,
                      double* la_area_change);

// Total block area per tier over the block list of the design record p_blk_head. Returns 0.
int CountNetBlockAreaForEachLayer(BLOCK* p_blk_head, DualSeq* p_dualseq, int tier_no, double* la_net_area);

// One axis of an LdtWgt table (flag 1 vertical: bound y_max; 0 horizontal: bound x_max), walking
// ndseq from its head with levels ndlvl, distances ldst and critical predecessors ldt_pred.
// Returns 0.
int SetAreaP(BLOCK** blka, int flag, double mvc_siz0, double mvc_siz1, int* ndseq, int* ndlvl, double* ldst,
             int* ldt_pred, double* ldt_wgt0, double* ldt_wgt1, FPPARAMETERS* p_param);

// The four per-tier tables back to 0 (tests).
void ResetObjectiveState();

#endif
