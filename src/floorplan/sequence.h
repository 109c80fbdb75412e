// The sequence pair of all blocks of all tiers, the level tree, the staircase fronts and the
// packings that turn the pair into block positions.
//
// Geometry: block a before block b in both ps and ms lies below b; a before b in ps and after
// b in ms lies left of b. The blocks of one tier form one run of ps and one run of ms, the
// runs in ascending tier order; every packing restarts at each tier change along ps.
#ifndef FP_FLOORPLAN_SEQUENCE_H
#define FP_FLOORPLAN_SEQUENCE_H

#include <cstdint>

#include "core/circuit.h"
#include "core/limits.h"

// The sequence pair. Every array has len+10002 entries (room for 10000 white-space blocks).
typedef struct tagDualSeq {
  int len;     // block count when the pair was created (white-space insertion raises it)
  int* ps;     // positive sequence as successor links: ps[0] first block, 0 ends it
  int* ms;     // negative sequence, same form
  int* r_ps;   // predecessor links of ps: r_ps[0] last block, 0 before the first
  int* r_ms;   // predecessor links of ms
  int* pps;    // 1-based position in ps; pps[0] = n+1
  int* pms;    // 1-based position in ms; pms[0] = n+1
  int* pr_ps;  // mirrored position n+1-pps
  int* pr_ms;  // mirrored position n+1-pms
  int* tier;   // 0-based tier of each block; tier[0] stays 0
  void* bt;    // a level tree made on request (BinTree*); the packings do not use it
} DualSeq;

// The set of present levels 0..tbase-1 of a front (the level tree of the packings), as a
// two-level bitset: bit l % 64 of word l / 64 marks level l, and bit w % 64 of summary word
// w / 64 marks a non-empty word w. A predecessor query reads the level's word and, when no
// level below it is there, one summary word (tbase <= 4096 for the largest designs) and the
// word it names. Level 0 is present after Tr_Init.
typedef struct tagBinTree {
  int tbase;           // smallest power of two above the length it was built for (at least 2)
  uint64_t* btree;     // the level words, then the summary words (one allocation)
  uint64_t* summary;   // points into btree after the level words
} BinTree;

// Staircase fronts over the levels 0..3301 (0 the head of every front, 3301 its end).
// The vertical fronts are indexed by ms positions (bottom by pms, top by pr_ms), the
// horizontal ones crosswise (right-going by pr_ms, left-going by pms).
typedef struct tagLevelList {
  int lptr_bf[FP_LEVELS];     // bottom front: next level
  int lptr_br[FP_LEVELS];     // bottom front: previous level (kept by the insertion sweep)
  double ldst_b[FP_LEVELS];   // bottom front: top edge reached at this level
  int lptr_tf[FP_LEVELS];     // top front (reverse packing): next level
  int lptr_tr[FP_LEVELS];     // top front: previous level; lptr_tr[3301] = last level
  double ldst_t[FP_LEVELS];   // top front: distance from the outline's top edge
  int lrem_th[FP_LEVELS];     // undo: forward link of the predecessor before the insertion
  int lrem_tt[FP_LEVELS];     // undo: backward link of the first survivor before the insertion
  int lrem_th_tier[FP_MAX_TIERS];  // per tier: head of the top front when the packing left it
  int lrem_tt_tier[FP_MAX_TIERS];  // per tier: tail of the top front at that moment
  int lptr_rf[FP_LEVELS];     // right-going front: next level
  int lptr_rr[FP_LEVELS];     // right-going front: previous level
  double ldst_r[FP_LEVELS];   // right-going front: right edge reached at this level
  int lptr_lf[FP_LEVELS];     // left-going front (reverse packing): next level
  int lptr_lr[FP_LEVELS];     // left-going front: previous level
  double ldst_l[FP_LEVELS];   // left-going front: distance from the outline's right edge
  int lrem_lh[FP_LEVELS];     // undo records of the left-going front, as lrem_th
  int lrem_lt[FP_LEVELS];     // and lrem_tt
  int lrem_lh_tier[FP_MAX_TIERS];
  int lrem_lt_tier[FP_MAX_TIERS];
} LevelList;

// Allocates the nine arrays of the pair (len+10002 zeroed ints each) and, with flag != 0,
// a level tree built for len. Returns non-zero on success; on failure prints why and
// returns 0 (the caller decides whether to stop).
int DualSeqInit(DualSeq* pSeqPair, int len, int flag);

// Sizes the tree for levels 0..len and allocates its nodes zeroed. The record must be
// zero-filled before its first initialisation; a second call frees the old nodes (the tree
// is rebuilt when white-space blocks raise the block count). Non-zero on success.
int BinTreeInit(BinTree* bt, int len);

// Level-tree operations; the two predecessor queries must not be asked for level 0. Inline,
// because the packings ask them for every block of every move.
namespace leveltree {
inline int HighBit(uint64_t w) { return 63 - __builtin_clzll(w); }
inline uint64_t BitsBelow(int b) { return (uint64_t{1} << b) - 1; }  // b in 0..63
inline uint64_t Bit(int b) { return uint64_t{1} << b; }
}  // namespace leveltree

int Tr_Init(BinTree* bt);  // only level 0 present; returns 0

// lvl when present, else 0.
inline int Tr_Exist(int lvl, BinTree* tree) {
  return (tree->btree[lvl >> 6] & leveltree::Bit(lvl & 63)) ? lvl : 0;
}

// Removes lvl; returns lvl, or 0 when it was absent.
inline int Tr_RemLvl(int lvl, BinTree* tree) {
  uint64_t& word = tree->btree[lvl >> 6];
  const uint64_t bit = leveltree::Bit(lvl & 63);
  if ((word & bit) == 0) return 0;
  word &= ~bit;
  if (word == 0) tree->summary[lvl >> 12] &= ~leveltree::Bit((lvl >> 6) & 63);
  return lvl;
}

// Adds lvl; returns 0 when it was present, else lvl.
inline int Tr_AddLvl(int lvl, BinTree* tree) {
  uint64_t& word = tree->btree[lvl >> 6];
  const uint64_t bit = leveltree::Bit(lvl & 63);
  if (word & bit) return 0;
  word |= bit;
  tree->summary[lvl >> 12] |= leveltree::Bit((lvl >> 6) & 63);
  return lvl;
}

// Largest present level below lvl (0 when there is none).
inline int Tr_FindPrevLvl(int lvl, BinTree* tree) {
  using leveltree::BitsBelow;
  using leveltree::HighBit;
  const uint64_t* words = tree->btree;
  int w = lvl >> 6;
  const uint64_t below = words[w] & BitsBelow(lvl & 63);
  if (below != 0) return (w << 6) | HighBit(below);
  // The nearest non-empty word below w, found in the summary.
  int s = w >> 6;
  uint64_t sum = tree->summary[s] & BitsBelow(w & 63);
  while (sum == 0) {
    if (s == 0) return 0;
    sum = tree->summary[--s];
  }
  w = (s << 6) | HighBit(sum);
  return (w << 6) | HighBit(words[w]);
}

// Adds lvl; returns the largest present level below it.
inline int Tr_Add_FindPrevLvl(int lvl, BinTree* tree) {
  tree->btree[lvl >> 6] |= leveltree::Bit(lvl & 63);
  tree->summary[lvl >> 12] |= leveltree::Bit((lvl >> 6) & 63);
  return Tr_FindPrevLvl(lvl, tree);
}

// Unlinks from a front every level after `from` whose far edge is at most dist and removes it
// from the tree (the unlinked levels keep their own links, so that a reverse front can be
// undone); returns the first surviving level (FP_LEVEL_END at the latest).
inline int DropDominated(int from, double dist, const int* lptrf, const double* ldst, BinTree* tree) {
  int p = from;
  while (p != FP_LEVEL_END && ldst[p] <= dist) {
    Tr_RemLvl(p, tree);
    p = lptrf[p];
  }
  return p;
}

// Packs the whole pair bottom-left, one tier run at a time. n = blka[0]->blk_no; mvcl_id is
// not used. Writes ldst_b, lptr_bf, ldst_r, lptr_rf, the critical-predecessor arrays
// (entries 0..n), the size of every tier into tiera (tiers without blocks get 0) and the
// largest height and width over the tiers into *mxdstv and *mxdsth. Returns 0.
int CalCoords(BLOCK** blka, DualSeq* p_dualseq, int mvcl_id, LevelList* p_llists, BinTree* v_bt, BinTree* h_bt,
              int* v_ldt_pred, int* h_ldt_pred, double* mxdstv, double* mxdsth);

// Packs top-right from the end of ps down to the first block whose pr_ps exceeds lvl_end,
// filling the top and left-going fronts and their undo records. Returns 0.
int CalCoords_TR(BLOCK** blka, double* ndpos_top, double* ndpos_lft, DualSeq* p_dualseq, LevelList* p_llists,
                 BinTree* v_bt, BinTree* h_bt, int lvl_end);

// Effect on one axis (flag 1 vertical, 0 horizontal) of inserting block mvcel after ps
// position lvlins_a and at level lvlins_b into the packed pair of tier iptier. Writes the
// moving block's far edge to ldst[0], raises the far edges of the blocks it pushes (old
// values in ldst_sav, the blocks chained in ndmodfl from ndmodfl[0], ending with mvcel and
// -1) and returns the largest far edge seen. The caller restores ldst from ldst_sav.
long double UpDist(int mvcel, BLOCK** blka, int flag, int* ndseq, int* ndlvl_a, int* ndlvl_b, int* tier,
                   double* ldst, double* ldst_sav, int* ndmodfl, int lvlins_a, int lvlins_b, int iptier,
                   double mvc_min, double sizeins, double dltmin);

// Single-axis packings (flag != 0: vertical, block size h and lower bound y_min; else w and
// x_min). Each clears ldst[0], links level 0 to the end level, initialises bt and returns the
// largest far edge. They take the sequence as given and do not restart per tier.
//   CalDist:    walks ndseq from its head; lower bound = block minimum - dltmin.
//   CalDist1:   as CalDist; ldt_pred[lv] = the predecessor level when its distance reaches the
//               lower bound, else 0 (entries 0..n cleared first).
//   CalDist2:   walks r_ps from the tail while pr_ps <= lvl_end; lower bound ndpos_min[nd] -
//               dltmin; keeps backward links lptrr and undo records lrem_h, lrem_t.
//   CalDistFin: walks ndseq from its head; lower bound -dltmin.
double CalDist(BLOCK** blka, int flag, int* ndseq, int* ndlvl, double* ldst, int* lptrf, BinTree* bt,
               double dltmin);
double CalDist1(BLOCK** blka, int flag, int* ndseq, int* ndlvl, double* ldst, int* lptrf, int* ldt_pred,
                BinTree* bt, double dltmin);
double CalDist2(BLOCK** blka, int flag, DualSeq* p_dualseq, int* ndlvl, double* ndpos_min, double* ldst,
                int* lptrf, int* lptrr, int* lrem_h, int* lrem_t, BinTree* bt, int lvl_end, double dltmin);
double CalDistFin(BLOCK** blka, int flag, int* ndseq, int* ndlvl, double* ldst, int* lptrf, BinTree* bt,
                  double dltmin);

// Every block 1..blka[0]->blk_no from the level distances of the last packing: with fl 0 its
// lower-left corner (x = ldst_r[pr_ms] - w, y = ldst_b[pms] - h), otherwise its centre (half
// the size off the far edges). Every pad 1..blka[0]->pin_no at its class fraction of dsth by
// dstv. Returns 0.
int SetCellPos(double dsth, double dstv, int fl, BLOCK** blka, PIN** pada, DualSeq* p_dualseq, LevelList* p_llists,
               NORMPARA* p_normp);

#endif
