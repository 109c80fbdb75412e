// The insertion-candidate list of one move: the best few places found for the block taken
// out, kept in order between a lower and an upper sentinel. The search fills it, the selection
// evaluates it, and white-space insertion reuses it for its own candidates.
#ifndef FP_FLOORPLAN_CANDIDATES_H
#define FP_FLOORPLAN_CANDIDATES_H

#include "core/limits.h"
#include "core/parameters.h"

enum {
  FP_IPCAND_SLOTS = 3000  // slots of the candidate list; slot 0 is the lower sentinel
};

// The candidate list of one move. Slot 0 is a lower sentinel; slots 1.. hold the candidates,
// best first. While k < ipcand_lmt candidates are saved, opmax = k+1 and slot k+1 carries the
// upper sentinel's costs; from then on opmax = ipcand_lmt.
typedef struct tagINSCANDS {
  double objval[FP_IPCAND_SLOTS];      // sentinels only (white-space insertion: scores)
  double optacost[FP_IPCAND_SLOTS];    // area cost (ObjValueM) of the candidate
  double optntlen[FP_IPCAND_SLOTS];    // wire length (the moving block's wire function)
  int optcellvia[FP_IPCAND_SLOTS];     // via count of the block's nets at the candidate's tier
  int optvia[FP_IPCAND_SLOTS];         // via change of the move
  int optdir[FP_IPCAND_SLOTS];         // orientation 0..7
  int optida[FP_IPCAND_SLOTS];         // ps position after which the block goes (old numbering)
  int optidb[FP_IPCAND_SLOTS];         // ms position after which the block goes (old numbering)
  double optdstv[FP_IPCAND_SLOTS];     // packed height through the block
  double optdsth[FP_IPCAND_SLOTS];     // packed width through the block
  int opttier[FP_IPCAND_SLOTS];        // tier of the candidate
  double optwsdist[FP_IPCAND_SLOTS];   // white-space distribution deviation (recorded only)
  int sv_change[FP_IPCAND_SLOTS][FP_MAX_TIERS];       // per-boundary via change
  double area_change[FP_IPCAND_SLOTS][FP_MAX_TIERS];  // per-tier area change
  int opmax;       // slots in use
  int opopt;       // slot chosen by the selection (0: none)
  double ntlen_h;  // horizontal wire length of the chosen move
  double ntlen_v;  // vertical wire length of the chosen move
  double ngap_h;   // horizontal overshoot of fixed blocks after the chosen move
  double ngap_v;   // vertical overshoot
  int vias;        // via count of the whole floorplan after the chosen move
  double wsdist;   // not used
  double acost;    // area cost of the chosen move
} InsPtCands;

// The list emptied: the lower sentinel in slot 0, the upper one in slot 1, opmax 1.
void ResetCandidates(InsPtCands* p_ipcands);

// Copies slot `from` to slot `to` (with ws also the per-tier changes).
void CopySlot(InsPtCands* p_ipcands, int from, int to, bool ws);

// The tiers whose per-tier changes a candidate carries: tier_no within 0..FP_MAX_TIERS.
int CandidateTiers();

// Ordered insertion into the list: the candidate goes after every slot it does not improve on
// (improvement of area cost, wire length and via count). obj and la_net_area are not used; with
// opt_ws_dist the per-tier changes come from la_sv_change and la_area_change. Returns 0.
int SaveIpCand(InsPtCands* p_ipcands, double obj, int ida, int idb, int tier, int cell_via_change, double dstv,
               double dsth, int dir, double ws_dist_cost, int* la_sv_change, double* la_net_area,
               FPPARAMETERS* p_param, double acost, double ntlen, int cellvia);
// Older form: ordered by objval ascending.
int SaveIpCand(InsPtCands* p_ipcands, double obj, int ida, int idb, int tier, int cell_via_cost, double dstv,
               double dsth, int dir, FPPARAMETERS* p_param);

// A uniform offset 0..lwidth-1 (one genrand_real3 draw); lwidth <= 0 stops the program with
// "zero interval".
int Foffset(int lwidth);

// The candidate list of the run, zero-filled; prints a line and returns null when it cannot be
// allocated (the caller ends the run).
InsPtCands* NewInsPtCands();

#endif
