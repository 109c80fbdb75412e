// Point-fixed blocks: the tables of their mutual sequence-pair relations and the window of
// positive-sequence positions that those relations leave a fixed moving block.
#ifndef FP_FLOORPLAN_FIXED_H
#define FP_FLOORPLAN_FIXED_H

#include "core/circuit.h"
#include "floorplan/sequence.h"

// The k-th point-fixed block (k from 0) carries fixed = 3 + 4k: fixed >> 2 is its index and
// the two low bits read 3.
extern int fixed_num;     // number of point-fixed blocks; 0 until their ordering has run
extern int** mt_fixed;    // fixed_num x fixed_num relations: 1 i precedes j in ps, 2 in ms, 3 in both
extern BLOCK** ppblka;    // fixed-block index to its block
extern int* order;        // fixed-block indices in positive-sequence topological order
extern int* porder;       // the same order, handed to the ps reordering
extern int* morder;       // fixed-block indices in negative-sequence topological order

// For a fixed moving block, the window [*lbd, *ubd] of ps positions after which it may be
// inserted without breaking a relation with a point-fixed block; returns 1. Returns 0 and
// leaves the bounds untouched for a block that is not fixed. Blocks fixed within a range
// (fixed 1 or 2) have no relations and get the full window [0, len].
int PsLUBound(DualSeq* p_dualseq, BLOCK** blka, int mvcel, int* lbd, int* ubd);

// The tables empty (mt_fixed null, fixed_num 0) without freeing anything: start of a run, tests.
void ResetFixedTables();
// Frees the tables (the relation rows, the block table and the three orders) and empties them.
void FreeFixedTables();

// Frees the fixed-block tables and order arrays, the two level trees and the undo stack.
void free_global();

#endif
