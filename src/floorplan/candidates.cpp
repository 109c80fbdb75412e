/*
 * Keeps the insertion places found for one block as an ordered array with bounded length, so that
 * the best places sit in the lowest slots. ResetCandidates plants the sentinels, and each
 * SaveIpCand then shifts worse entries up by one slot and writes the new one into the gap. The two
 * SaveIpCand forms sort by different keys and store different fields, so one list has to be filled
 * by a single form between resets. All calls work on the list passed in, but the per-tier area
 * changes are read from the global la_area_change.
 */
#include "floorplan/candidates.h"

#include <cstdlib>

#include "core/circuit.h"
#include "core/globals.h"
#include "core/random.h"
#include "floorplan/edits.h"
#include "floorplan/objective.h"
#include "floorplan/search_cost.h"

namespace {

const double kUpper = 2147483647.0;
const int kUpperI = 2147483647;
const int kMaxSlot = FP_IPCAND_SLOTS - 2;  // largest usable candidate count (one slot stays free)

inline int MinI(int a, int b) { return a < b ? a : b; }

}  // namespace

void ResetCandidates(InsPtCands* p_ipcands) {
  InsPtCands* ip = p_ipcands;
  ip->objval[0] = ip->optacost[0] = ip->optntlen[0] = -kUpper;
  ip->optcellvia[0] = -kUpperI;
  ip->objval[1] = ip->optacost[1] = ip->optntlen[1] = kUpper;
  ip->optcellvia[1] = kUpperI;
  ip->opmax = 1;
}

int CandidateTiers() { return tier_no < FP_MAX_TIERS ? (tier_no > 0 ? tier_no : 0) : FP_MAX_TIERS; }

// Leaves objval alone: the gain-ordered SaveIpCand that shifts slots with this does not sort by
// it.
void CopySlot(InsPtCands* p_ipcands, int from, int to, bool ws) {
  InsPtCands* ip = p_ipcands;
  ip->optdir[to] = ip->optdir[from];
  ip->optida[to] = ip->optida[from];
  ip->optidb[to] = ip->optidb[from];
  ip->optdstv[to] = ip->optdstv[from];
  ip->optdsth[to] = ip->optdsth[from];
  ip->opttier[to] = ip->opttier[from];
  ip->optvia[to] = ip->optvia[from];
  ip->optwsdist[to] = ip->optwsdist[from];
  ip->optacost[to] = ip->optacost[from];
  ip->optntlen[to] = ip->optntlen[from];
  ip->optcellvia[to] = ip->optcellvia[from];
  if (ws) {
    const int tn = CandidateTiers();
    for (int t = 0; t < tn; ++t) {
      ip->sv_change[to][t] = ip->sv_change[from][t];
      ip->area_change[to][t] = ip->area_change[from][t];
    }
  }
}

int Foffset(int lwidth) {
  // The draw lies strictly between 0 and 1, so truncation cannot reach lwidth: with lwidth 4 a
  // draw of 0.8 gives 3.2 and thus 3.
  if (lwidth <= 0) Xbreak("zero interval");
  return static_cast<int>(genrand_real3() * lwidth);
}

InsPtCands* NewInsPtCands() {
  // Zero-filling sets no sentinels and leaves opmax 0, so ResetCandidates has to run before the
  // first insertion.
  InsPtCands* p = static_cast<InsPtCands*>(calloc(1, sizeof(InsPtCands)));
  if (p == nullptr) DclError("Failed to allocate memory for the insertion candidates!");
  return p;
}

int SaveIpCand(InsPtCands* p_ipcands, double obj, int ida, int idb, int tier, int cell_via_change, double dstv,
               double dsth, int dir, double ws_dist_cost, int* la_sv_change_in, double* la_net_area_in,
               FPPARAMETERS* p_param, double acost, double ntlen, int cellvia) {
  (void)obj;
  (void)la_net_area_in;
  InsPtCands* ip = p_ipcands;
  const bool ws = p_param->opt_ws_dist != 0;
  const int limit = MinI(p_param->ipcand_lmt, kMaxSlot);
  int i = ip->opmax;
  if (i > kMaxSlot) i = kMaxSlot;
  if (i < 1) i = 1;
  CopySlot(ip, i, i + 1, ws);
  --i;
  // The strict comparison puts a candidate without a gain over slot i behind it, so among equals
  // the earlier one stays ahead. The test on i keeps slot 0 from being shifted.
  while (i >= 1 &&
         searchcost::Gain(ip->optacost[i], acost, ip->optntlen[i], ntlen, ip->optcellvia[i], cellvia, p_param) > 0) {
    CopySlot(ip, i, i + 1, ws);
    --i;
  }
  const int k = i + 1;
  ip->optdir[k] = dir;
  ip->optida[k] = ida;
  ip->optidb[k] = idb;
  ip->optdstv[k] = dstv;
  ip->optdsth[k] = dsth;
  ip->opttier[k] = tier;
  ip->optvia[k] = cell_via_change;
  ip->optwsdist[k] = ws_dist_cost;
  ip->optacost[k] = acost;
  ip->optntlen[k] = ntlen;
  ip->optcellvia[k] = cellvia;
  if (ws) {
    const int tn = CandidateTiers();
    for (int t = 0; t < tn; ++t) {
      ip->sv_change[k][t] = la_sv_change_in != nullptr ? la_sv_change_in[t] : 0;
      ip->area_change[k][t] = la_area_change[t];
    }
  }
  // With a limit of 3, opmax goes from 1 to 2 to 3 over two insertions and then stays there.
  if (ip->opmax < limit) ip->opmax++;
  return 0;
}

int SaveIpCand(InsPtCands* p_ipcands, double obj, int ida, int idb, int tier, int cell_via_cost_in, double dstv,
               double dsth, int dir, FPPARAMETERS* p_param) {
  InsPtCands* ip = p_ipcands;
  const int limit = MinI(p_param->ipcand_lmt, kMaxSlot);
  int i = ip->opmax;
  if (i > kMaxSlot) i = kMaxSlot;
  if (i < 1) i = 1;
  auto copy = [ip](int from, int to) {
    ip->objval[to] = ip->objval[from];
    ip->optdir[to] = ip->optdir[from];
    ip->optida[to] = ip->optida[from];
    ip->optidb[to] = ip->optidb[from];
    ip->optdstv[to] = ip->optdstv[from];
    ip->optdsth[to] = ip->optdsth[from];
    ip->opttier[to] = ip->opttier[from];
    ip->optvia[to] = ip->optvia[from];
  };
  copy(i, i + 1);
  --i;
  // With scores 2 and 5 saved and opmax 3, a score of 4 moves the sentinel to slot 4 and the 5 to
  // slot 3, then lands in slot 2.
  while (i >= 1 && obj < ip->objval[i]) {
    copy(i, i + 1);
    --i;
  }
  const int k = i + 1;
  ip->objval[k] = obj;
  ip->optdir[k] = dir;
  ip->optida[k] = ida;
  ip->optidb[k] = idb;
  ip->optdstv[k] = dstv;
  ip->optdsth[k] = dsth;
  ip->opttier[k] = tier;
  ip->optvia[k] = cell_via_cost_in;
  if (ip->opmax < limit) ip->opmax++;
  return 0;
}
