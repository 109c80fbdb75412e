// White-space insertion: before the vias are assigned, at most one small white-space block per
// tier goes into the sequence pair, at the place where the expected via demand of the cell under
// its lower-left corner is highest among the places that do not make the current packing wider
// or higher. The block belongs to no net and takes no area in the via grid, so repacking around
// it opens free area where vias are wanted.
//
// The search walks the sequence pair as the move search does (the reverse packing, the level
// pointers of the edits and the interval sweeps of sweep.h) and keeps its choice in the
// insertion-candidate list: objval[0] the best score of the tier in work, slot k (k = opmax, the
// tiers that already got a block) its positive-sequence position optida, negative-sequence
// position optidb and tier opttier.
//
// A white-space block has id n+1, n+2, ... (n the block count before the pass), type 2, size
// signalvia_sizex x signalvia_sizey, area sigvia_size and a block class of its own; it is stored
// in blka and in the sequence pair but not in the design's block list. It stays for the rest of
// the run.
#ifndef FP_VIA_WHITESPACE_H
#define FP_VIA_WHITESPACE_H

#include "core/circuit.h"
#include "core/parameters.h"
#include "floorplan/candidates.h"
#include "floorplan/sequence.h"
#include "via/signalvia.h"

extern int ndmaxvek;     // blocks including the white-space blocks; the driver sets it before the pass
extern int lvavek;       // positive-sequence position after which the search currently inserts
extern int tier_change;  // 0 until the pass has taken its first block, then 1

// One pass over all tiers (the tiers are consecutive runs of both sequences). p_sgrid and p_gdim
// are the via grids of the current chip (which holds the packing), with the expected demand
// set; mxdsth and mxdstv hold the current packing's size. Afterwards p_ipcands->opmax is the
// number of blocks inserted (0: nothing changed). When blocks were inserted the pair is
// repacked, the blocks placed at their lower-left corners, nmate renewed, the pins placed
// (SetNetLength with fl 1) and the chip set to the packing where it exceeds the fixed outline
// in either direction, else to the outline. With one tier the pass does nothing; a tier without
// blocks gets no white space. When the blocks would pass the block capacity (3300) only those
// that fit are inserted, after one line.
void WSInsertion(SIGGRID**** p_sgrid, SGDIM* p_gdim, BLOCK** blka, PIN** pada, NET** neta, DualSeq* p_dualseq,
                 InsPtCands* p_ipcands, LevelList* p_llists, FPPARAMETERS* p_param, NORMPARA* p_normp);

// Places at the start of tier ptier's run of the positive sequence (lvavek the position after
// which): every interval of negative-sequence positions of the tier's run. lva_nd is 0 for the
// first tier, else the tier's first block. The forward fronts must be empty and the reverse
// fronts those of tier ptier. Returns 0.
int FindOptIVek(SIGGRID**** p_sgrid, SGDIM* p_gdim, int ptier, int lva_nd, InsPtCands* p_ipcands,
                DualSeq* p_dualseq, LevelList* p_llists, FPPARAMETERS* p_param);

// Places right after block lva_nd of tier ptier, just added to the forward fronts by
// SetLptr(lva_nd, 1): the intervals that changed, upward from its level and downward in
// mirrored levels. Returns 0.
int FindOptIIVek(SIGGRID**** p_sgrid, SGDIM* p_gdim, int ptier, int lva_nd, InsPtCands* p_ipcands,
                 DualSeq* p_dualseq, LevelList* p_llists, FPPARAMETERS* p_param);

// Creates the p_ipcands->opmax white-space blocks (ids ndmaxvek+1, ...) and inserts block j
// after positive-sequence position optida[j] + j and negative-sequence position optidb[j] + j
// (the j blocks inserted before lie in lower tiers, whose runs come first), on tier opttier[j].
// Raises ndmaxvek, the pair's length and the design's blk_no by opmax and rebuilds both level
// trees for the new count. Stops through Xbreak when a sequence does not hold its blocks.
void InsertCellVek(BLOCK* p_blk_head, BLOCK** blka, DualSeq* pSeqPair, InsPtCands* p_ipcands);

// The process-wide values above back to 0 (tests).
void ResetWhiteSpaceState();

#endif
