// Insertion-point search of one move: for a block taken out of the sequence pair, every
// positive-sequence position of a window around its old place and, for each, every interval of
// negative-sequence positions on which the four staircase fronts around the gap stay constant.
// Each interval is costed in constant time from the fronts; the best few, with a random position
// inside their interval, go into the candidate list (candidates.h); the moving block's wire
// length comes from its wire functions (wirefunc.h).
#ifndef FP_FLOORPLAN_SEARCH_H
#define FP_FLOORPLAN_SEARCH_H

#include "core/circuit.h"
#include "core/limits.h"
#include "core/parameters.h"
#include "floorplan/candidates.h"
#include "floorplan/objective.h"
#include "floorplan/sequence.h"
#include "floorplan/wirefunc.h"

// Process-wide values of the search.
extern int lva;               // ps position after which the block is being tried
extern int lva_nd;            // the block at that position (0 for the head)
extern int ptier;             // tier being tried
extern int tier_change_flag;  // 0 before the first evaluation pass of a search, 1 after
extern int o_via_cost;        // via count of the moving block's nets at its old tier
extern int cell_via_cost;     // the same at ptier

// The search of one move. p_movcell is a working copy of the removed block (id, fixed, dir,
// ranges, size, area, net list); the block must already be unlinked (RemoveCell). accept != 0
// evaluates only places far from the old one. Fills p_ipcands; leaves the level distances of
// the forward fronts equal to the packing without the block, the block positions at their
// centres in that packing and mxdsth, mxdstv at its size. Returns 0. A search that saves no
// candidate leaves slot 1 with the upper sentinel's costs (see SelectInsPoint).
int FindInsPoint(BLOCK* p_movcell, int accept, InsPtCands* p_ipcands, BLOCK** blka, PIN** pada, DualSeq* p_dualseq,
                 LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param);

// FindOptI and FindOptII are steps of FindInsPoint. Besides their arguments they read what it
// has set up: lva, lva_nd, cell_via_cost and o_via_cost, the level pointers SetLptr left, the
// candidates saved so far, and the moving block's wire length at every level of the forward
// fronts, which the search took from its wire functions as it built the fronts. So neither
// reads p_nobj (those wire functions) nor p_ldtwgt (the fixed blocks' growth tables, which no
// interval's cost uses); both stay in the interface of the two steps.

// Full sweep of the ms window for the insertion point lva (the start of a tier's run, or the
// end of the positions skipped before the window); the window is narrowed to ptier's run of ms
// around lva_nd. Returns 0.
int FindOptI(int ptier, BLOCK* p_movcell, InsPtCands* p_ipcands, LdtWgt* p_ldtwgt, DualSeq* p_dualseq,
             NetRel* p_nobj, LevelList* p_llists, FPPARAMETERS* p_param);

// The intervals that changed when the insertion point moved past block lva_nd, just added by
// SetLptr(lva_nd, 1): an upward sweep in ms positions and a downward one in mirrored positions.
// Returns 0.
int FindOptII(int ptier, BLOCK* p_movcell, int accept, InsPtCands* p_ipcands, LdtWgt* p_ldtwgt,
              DualSeq* p_dualseq, NetRel* p_nobj, LevelList* p_llists, FPPARAMETERS* p_param);

// The search's process-wide values back to 0, and the copies one search keeps from call to
// call (its wire functions, the wire lengths at the fronts' levels, the tier runs) forgotten
// (ResetRunState).
void ResetSearchState();

#endif
