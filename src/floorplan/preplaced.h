// Pre-placed blocks: the ordering of the point-fixed blocks (fixed = 3) in both sequences so
// that the sequence pair keeps their mutual above/below and left/right relations, and the
// support operations for reshaping a block against fixed blocks and for moving a fixed block
// in the sequences with its level structures. The run calls none of them; the ordering fills
// the fixed-block tables of floorplan/fixed.h that the insertion-point search reads.
#ifndef FP_FLOORPLAN_PREPLACED_H
#define FP_FLOORPLAN_PREPLACED_H

#include <iosfwd>

#include "core/circuit.h"
#include "floorplan/sequence.h"

// Node and edge payloads of the two relation graphs of the ordering. Default construction
// leaves the members unset; the stream operators the graph type asks for read and write
// nothing.
struct cs_leda_node {
  int id;
  cs_leda_node* p_nxt;
  cs_leda_node() {}
  cs_leda_node(int i, cs_leda_node* nxt) : id(i), p_nxt(nxt) {}
};
struct cs_leda_edge {
  int id;
  cs_leda_edge* p_nxt;
  cs_leda_edge() {}
  cs_leda_edge(int i, cs_leda_edge* nxt) : id(i), p_nxt(nxt) {}
};
std::istream& operator>>(std::istream& in, cs_leda_node&);
std::ostream& operator<<(std::ostream& out, const cs_leda_node&);
std::istream& operator>>(std::istream& in, cs_leda_edge&);
std::ostream& operator<<(std::ostream& out, const cs_leda_edge&);

// Numbers the point-fixed blocks of the design's block list (the k-th gets fixed = 3 + 4k),
// records their pairwise relations in mt_fixed (also stored through p_mt_fixed), sorts both
// relation graphs topologically and reorders the fixed blocks in ms and then ps to match.
// Returns the number of point-fixed blocks (fixed_num). The tables of an earlier ordering are
// released first; order, porder and morder stay allocated for ModifySeqsOfFixed.
// A cyclic relation graph prints "Warning: Topological Sorting Failed!"; that sequence is
// then left as it is and its order is the fixed blocks' present order along it.
int FindModifySeqsOfFixed(BLOCK** blka, DualSeq* p_dualseq, int*** p_mt_fixed);
// Applies the stored orders again: ms by morder, then ps by porder. Returns 0.
int ModifySeqsOfFixed(BLOCK** blka, DualSeq* p_dualseq);

// Relation of two point-fixed blocks (corners x_min, y_min, sizes w, h) into mt_fixed (codes
// of floorplan/fixed.h). Overlapping blocks: "Predefined coordinates unreasonable!" and -1;
// else a positive case number 1..8. A block right of and above the other records that the
// other precedes it in ps (the relation every legal pair of that geometry has).
int SeqFixedBlockPair(BLOCK* p_blk1, BLOCK* p_blk2, int** mt_fixed);

// Walk ms (ModifySeqMs) or ps (ModifySeqPs) from its head and exchange fixed blocks so that
// the point-fixed blocks appear along it in the given order of fixed-block indices. Blocks
// fixed within a range (fixed 1 or 2) and indices outside 0..fixed_num-1 are left alone.
int ModifySeqMs(DualSeq* p_dualseq, BLOCK** blka, BLOCK** ppblka, int* order);
int ModifySeqPs(DualSeq* p_dualseq, BLOCK** blka, BLOCK** ppblka, int* order);
// Exchanges blocks r1 and r2 in ms (flag != 0) or ps (flag 0): links, positions and mirrored
// positions. Returns 0.
int SwapBlocks(DualSeq* p_dualseq, int r1, int r2, int flag);
// Exchanges list[r1] and list[r2], then the entries at the two values now stored there: with
// the predecessors of two blocks as r1, r2 on a successor array, it swaps the two blocks.
int SwapBlocksInList(int* list, int r1, int r2);

// Support operations (no caller). Block f is point-fixed: x_min, y_min is its corner.
// 1 when b1 at its position reaches past b2's corner (b1.x + b1.w > b2.x_min and
// b2.y_min < b1.y + b1.h).
int CheckSeqOrder(BLOCK* p_blk1, BLOCK* p_blk2);
// Reshapes block id at constant area: width wh (flag 1) or height wh (flag 0), within w_min /
// h_min and the chip; undone when it then reaches past a fixed block order[fixed_ct..]. 1 done.
int ShapeBLock(BLOCK** blka, int id, int fixed_ct, double wh, int flag);
// Tries to shape block id so that it stays below or left of fixed block fixed_id.
int SizingBlock(BLOCK** blka, int id, int fixed_id, int fixed_ct);
// The next fixed block that block id reaches past, brought to order[fixed_ct] (or a fixed
// block that must precede it in ps); its block id, or 0.
int CheckForFixed(BLOCK** blka, int id, int mvcl_id, int fixed_ct);
// Brings block fixed_id to order[fixed_ct]: 1 when it was moved, 0 when it was there already;
// a block that is not among order[fixed_ct..] is reported ("Warning: block %d is not among the
// fixed blocks still to order") and nothing changes (0).
int UpdateFixedOrder(int fixed_ct, int fixed_id);
// Moves block fixed_id to just before block nd in one sequence (successor, position,
// predecessor and mirrored-position arrays); keeps the removed block mvcl_id's numbers
// consistent. Returns the old predecessor of fixed_id; "Warning: Illegal Cell Moving!" and 0
// when fixed_id stands before nd.
int SeqMoveTo(int* ps, int* pps, int* r_ps, int* pr_ps, int fixed_id, int nd, int mvcl_id);
// The farthest block before f in ms (Y) / after f in ms (X), within the level window of lvm,
// that does not come after f in ps and whose level distance exceeds f's corner; 0 past the end.
int YCoordsCheckForFixed(DualSeq* p_dualseq, BLOCK* p_fblk, int lvm, double* ldst, int mvcl_id);
int XCoordsCheckForFixed(DualSeq* p_dualseq, BLOCK* p_fblk, int lvm, double* ldst, int mvcl_id);
// Level-tree, level-link and level-distance updates for such a move (flag 1: walking forwards
// along ms, levels pr_ms / pms; flag 0: backwards, levels pms / pr_ms).
int UpdateBinTree(BinTree* v_bt, BinTree* h_bt, DualSeq* p_dualseq, int nd, int fixed_id, int flag);
int UpdateLdtLptr(int* v_a, int* h_a, DualSeq* p_dualseq, int nd, int fixed_id, int flag);
int UpdateLdst(double* v_ldst, double* h_ldst, DualSeq* p_dualseq, int nd, int fixed_id, int flag);

#endif
