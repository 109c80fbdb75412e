// Initial floorplan set-up: the fixed outline of one tier, every block's size and allowed ranges
// for both orientations, and the first sequence pair (randomly disturbed for one tier, grouped by
// tier after tier assignment for several).
#ifndef FP_CORE_INITIAL_H
#define FP_CORE_INITIAL_H

#include "core/circuit.h"
#include "core/parameters.h"
#include "floorplan/sequence.h"

// Set-up for one tier: outline W x H with W = sqrt(aspect_ratio * zcore / tier_no) and
// H = sqrt(zcore / tier_no / aspect_ratio), zcore = (1 + sparearea/100) * total block area;
// every block's range becomes the whole outline; the pair comes from Generate_SP. A design
// without blocks, an aspect ratio or tier count not above 0, or a block area that gives no
// outline ends the run with a message and status 1. Returns 0.
int InitData(BLOCK** blka, PIN** pada, DualSeq* p_dualseq, NORMPARA* p_normp, FPPARAMETERS* p_param);

// The same for several tiers: the blocks keep the ranges that the input gave them, and the pair
// comes from GenMultiTierByPartition. Returns 0.
int InitDataForMultiTiers(BLOCK** blka, PIN** pada, DualSeq* p_dualseq, NORMPARA* p_normp, FPPARAMETERS* p_param);

// Random initial pair for one tier: identity order 1..n disturbed by n/2 exchanges, each taking
// two genrand_int31() draws (so 2*(n/2) draws), alternating between the sequences. Also sets the
// level mirror map nmate. Returns 0.
int Generate_SP(DualSeq* p_dualseq);

// Assigns every block a tier (PartitionIntoTiers, random when init_rand > 0) and builds the pair
// from the blocks' tiers (BuildTierGroupedPair). Returns 0.
int GenMultiTierByPartition(DualSeq* p_dualseq, BLOCK** blka, int tier_no, FPPARAMETERS* p_param);

// Both sequences: the blocks of tier 0 in the order of the design's block list, then those of
// tier 1, and so on; the tier array from the blocks' tier fields; predecessors, positions and
// nmate. A block whose tier lies outside 0..tier_no-1 prints "Something wrong when initializing
// the layer assignment!" and ends the run with status 1. Returns 0.
int BuildTierGroupedPair(DualSeq* p_dualseq, BLOCK** blka, int tier_no);

// Identity order in both sequences; with q = n / tier_no, ids q*t+1 .. q*t+q on tier t and the
// remaining ids on the last tier. Returns 0.
int GenInitSolForMultiTier(DualSeq* p_dualseq, BLOCK** blka, int tier_no);

// Both sequences from the current block positions (ps by trunc(x + y), ms by trunc(y - x),
// ascending; among equal keys the later id first), then ImproveNodeLevel. Returns 0.
int SetNodeLevel(BLOCK** blka, DualSeq* p_dualseq, FPPARAMETERS* p_param);

// itrlvl_max passes that exchange touching neighbours of one sequence whose order in the other
// sequence stacks them along the longer of their summed sides. Returns 0.
int ImproveNodeLevel(BLOCK** blka, DualSeq* p_dualseq, FPPARAMETERS* p_param);

#endif
