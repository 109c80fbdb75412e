// The selection among insertion candidates, and the best-solution snapshot.
#ifndef FP_FLOORPLAN_SELECT_H
#define FP_FLOORPLAN_SELECT_H

#include "core/circuit.h"
#include "core/parameters.h"
#include "floorplan/candidates.h"
#include "floorplan/sequence.h"

// The best solution's blocks and pads: per block i (1..n) its orientation, width and height;
// per node (blocks 1..n, then pads n+1..n+p) its position. Index 0 holds nothing.
typedef struct tagOptSolution {
  int dir[3301];
  double x[3502];
  double y[3502];
  double w[3301];
  double h[3301];
} OptSolution;

// Copies into the moving block's working copy what the search and the selection read of the
// block drawn: id, fixed, dir, the working range, w, h, the net list and the area.
void CopyMovingBlock(BLOCK* work, const BLOCK* b);

// Evaluates every candidate that FindInsPoint saved by repacking incrementally (UpDist) and
// recomputing the nets it touches, with all lengths measured from lower-left corners (every
// block and pad is first put at its corner of the packing without the moving block). Marks the
// best in p_ipcands->opopt and describes it in ntlen_h, ntlen_v, ngap_h, ngap_v, vias, acost;
// with opt_wire set and pin_at_center not, each candidate's mirroring is redrawn (one
// genrand_int32 each) and written back to optdir. The moving block's pins are measured in the
// candidate's orientation. Returns ObjValueT + ObjValueTF of the chosen move (floorplan size
// max(candidate size, size without the block), its wire lengths and overshoots).
// When the search saved no candidate, opopt is 0 and 2147483647.0 is returned: the caller must
// treat the move as rejected (UndoRemove, no acceptance draw) and apply nothing.
// On return the level distances again hold the packing without the moving block, except
// ldst_b[0] and ldst_r[0].
double SelectInsPoint(BLOCK* p_movcell, InsPtCands* p_ipcands, BLOCK** blka, NET** neta, PIN** pada,
                      DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param);

// Evaluates candidate slot 1 alone: packs the pair, sets the via change at the candidate's tier
// into optvia[1] and the incremental height and width into optdstv[1], optdsth[1], recomputes
// every net, restores the packing. Returns ObjValueTF + ObjValueT + (inter_layer_vias + via
// change) * wgt_via^2; below 2147483646.0 it also sets opopt 1 and the list's lengths and
// overshoots. A list without a candidate returns 2147483647.0.
double EvaluateInsPoint(BLOCK* p_movcell, InsPtCands* p_ipcands, BLOCK** blka, NET** neta, PIN** pada,
                        DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param);

// A random candidate in slot 1: the tier run of a random block other than mvcel, positions
// inside it and an orientation, drawn in that order; opmax = opopt = 0. Returns 0.
int FindRandomInsPoint(DualSeq* p_dualseq, int ndmax, int tier_no, int mvcel, InsPtCands* p_ipcands);

// Appends the candidate list to "cips.txt". Returns 0.
int OutputCIPs(InsPtCands* p_ipcands);

// Takes the snapshot of the current solution: optsize_h/optsize_v = mxdstha/mxdstva, the
// overshoots optngap_h, optngap_v, optngap from ngap_h, ngap_v, every block's orientation, size
// and position and every pad's position into p_optsol, and the nine arrays of the working pair
// (indices 0..n+1) into p_optdseq. Returns 0.
int SaveOptG(BLOCK** blka, PIN** pada, DualSeq* p_dualseq, DualSeq* p_optdseq, OptSolution* p_optsol);

// Puts the snapshot back: mxdstha = optsize_h, mxdstva = optsize_v, every block's and pad's
// position, every block's orientation and size (with the range of that orientation), and the
// nine arrays of p_optdseq (indices 0..n+1) into p_dualseq. Returns 0.
int RestoreOptG(BLOCK** blka, PIN** pada, DualSeq* p_dualseq, DualSeq* p_optdseq, OptSolution* p_optsol);

// Start-up allocation of the snapshot record, zero-filled; prints a line and returns null on
// failure (the caller ends the run with status 1).
OptSolution* NewOptSolution();
// Both records of the driver's start-up, the snapshot first: 1 on success; on failure prints
// the line, frees what it got and returns 0 (the caller ends the run with status 1). Both it
// and ReleaseMoveWorkAreas forget the moves' net table (MoveNetBoxes).
int InitMoveWorkAreas(OptSolution** pp_optsol, InsPtCands** pp_ipcands);
// Frees both records (either may be null) at the end of the run.
void ReleaseMoveWorkAreas(OptSolution* p_optsol, InsPtCands* p_ipcands);

#endif
