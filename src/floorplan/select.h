// Placing the blocks and pads from the last packing, and the selection among insertion
// candidates.
#ifndef FP_FLOORPLAN_SELECT_H
#define FP_FLOORPLAN_SELECT_H

#include "core/circuit.h"
#include "floorplan/sequence.h"

// Every block 1..blka[0]->blk_no from the level distances of the last packing: with fl 0 its
// lower-left corner (x = ldst_r[pr_ms] - w, y = ldst_b[pms] - h), otherwise its centre (half
// the size off the far edges). Every pad 1..blka[0]->pin_no at its class fraction of dsth by
// dstv. Returns 0.
int SetCellPos(double dsth, double dstv, int fl, BLOCK** blka, PIN** pada, DualSeq* p_dualseq, LevelList* p_llists,
               NORMPARA* p_normp);

#endif
