// Edits of the sequence pair for one move (take a block out, put it back, insert it elsewhere,
// renumber), the consistency stop, and the level pointers that advance the insertion sweep
// one block along ps.
#ifndef FP_FLOORPLAN_EDITS_H
#define FP_FLOORPLAN_EDITS_H

#include "core/circuit.h"
#include "floorplan/dcl.h"
#include "floorplan/sequence.h"

// Level pointers written by SetLptr and RestoreLptrTL and read by the candidate sweeps.
extern int lvb, lvb_m1, lvb_p1;  // bottom front: the block's level, the one before, the first survivor after
extern int lvr, lvr_m1, lvr_p1;  // the same on the right-going front
extern int lvt_m1, lvt_p1;       // top front: the levels around the block's level when it is taken out
extern int lvl_m1, lvl_p1;       // the same on the left-going front

// Unlinks the block from both sequences, saving its neighbours and tier at the stack's depth.
// Positions stay as they were (a gap). Returns 0.
int RemoveCell(int mvcel, DualSeq* p_dualseq, STACKS* p_stacks);
// Links the block back between the saved neighbours and restores its tier. Returns 0.
int UndoRemove(int mvcel, DualSeq* p_dualseq, STACKS* p_stacks);
// Inserts the block after every block whose old ps position is at most optida and after every
// block whose old ms position is at most optidb, renumbers both sequences (n = blka[0]->blk_no),
// gives it tier `tier` and, unless its fixed is above 1, orientation optdir with the matching
// size and range. Stops through Xbreak when a sequence holds fewer than n blocks. Returns 0.
int InsertCell(int mvcel, int optida, int optidb, int optdir, int tier, BLOCK** blka, DualSeq* p_dualseq,
               STACKS* p_stacks);
// InsertCell with its own words for the negative sequence's stop: white-space insertion says
// "Confilict in index B" where the move's insertion says "Conflict in index B".
int InsertCellStopB(const char* stop_b, int mvcel, int optida, int optidb, int optdir, int tier, BLOCK** blka,
                    DualSeq* p_dualseq, STACKS* p_stacks);
// Size and working range of block b in orientation dir, from the tables of block id: an odd
// dir swaps the unturned width and height (ndsiz1_y x ndsiz1_x) and takes the turned range
// (ndpos1_*); an even one takes ndsiz1_x x ndsiz1_y and the own range x0_min.. of the block
// record `own` (b itself, or the block that b is a working copy of).
inline void SetBlockShape(BLOCK* b, const BLOCK* own, int id, int dir) {
  if (dir & 1) {
    b->w = ndsiz1_y[id];
    b->h = ndsiz1_x[id];
    b->x_min = ndpos1_x_min[id];
    b->y_min = ndpos1_y_min[id];
    b->x_max = ndpos1_x_max[id];
    b->y_max = ndpos1_y_max[id];
  } else {
    b->w = ndsiz1_x[id];
    b->h = ndsiz1_y[id];
    b->x_min = own->x0_min;
    b->y_min = own->y0_min;
    b->x_max = own->x0_max;
    b->y_max = own->y0_max;
  }
}
// Restores orientation, size and range saved by InsertCell (fixed <= 1), then unlinks the block
// without saving. Returns 0.
int UndoInsert(int mvcel, BLOCK** blka, DualSeq* p_dualseq, STACKS* p_stacks);
// Renumbers both sequences and checks that each holds exactly len blocks; otherwise stops.
int ReLabel(DualSeq* p_dualseq);
// Numbers one sequence (successor links s) from its head: pos = 1, 2, ... and rpos = n+1-pos,
// for n blocks at most. Returns the count, or n+1 when the sequence holds more than n blocks.
int NumberSequence(const int* s, int* pos, int* rpos, int n);
// Links block mv into one sequence (successor links s, predecessor links r) between prev and
// next (0 for the head or the end).
inline void LinkBetween(int* s, int* r, int prev, int mv, int next) {
  s[prev] = mv;
  r[mv] = prev;
  s[mv] = next;
  r[next] = mv;
}
// Depth 1..depth-1 with the smallest saved objective (the later one on ties), whose objective is
// then raised by a tenth; 0 when depth <= 1.
int FindOptDepth(STACKS* p_stacks);
// Writes the message and a line end to standard output and ends the program with status 1.
[[noreturn]] void Xbreak(const char* messag);

// Adds block nd to the bottom and right-going fronts of the forward sweep; with fl > 0 also
// takes it out of the top and left-going fronts of the reverse packing. Uses p_btree and
// p_rtree. Returns 0.
int SetLptr(int nd, int fl, BLOCK** blka, DualSeq* p_dualseq, LevelList* p_llists);
// At a tier boundary of the sweep: re-establishes head and tail of the top and left-going
// fronts of block nd's tier (nd the first block of its tier in ps). Returns 0.
int RestoreLptrTL(int nd, BLOCK** blka, DualSeq* p_dualseq, LevelList* p_llists);
// Head and tail of the top and left-going fronts from the values the reverse packing saved
// for `tier`. Returns 0.
int RestoreLayerLptrTL(int tier, LevelList* p_llists);

// Level pointers back to 0 (tests).
void ResetLevelPointers();

#endif
