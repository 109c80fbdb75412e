/*
 * Computes the terms the optimisers weigh: area and fixed-block costs, net length, crossings
 * between tiers, and area per tier. CalcObj evaluates a whole arrangement by computing
 * coordinates, placing the cells and then updating the pins through SetNetLength. The via
 * functions reduce each net to its lowest and highest tier and count the boundaries between them,
 * optionally with one block imagined on another tier. For a single block they can read the moves'
 * net table in place of the linked lists. The per-tier arrays at the top share their names with
 * parameters of several functions, which then write to the caller's array.
 */
#include "floorplan/objective.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/globals.h"
#include "floorplan/dcl.h"
#include "floorplan/netbox.h"
#include "floorplan/search_cost.h"

// In the layout used by the functions below, slot t >= 1 stands for the boundary between tiers t-1
// and t, and slot 0 holds the sum. The area arrays instead use slot t for tier t itself.
int la_sv_num[FP_MAX_TIERS];
double la_net_area[FP_MAX_TIERS];
int la_sv_change[FP_MAX_TIERS];
double la_area_change[FP_MAX_TIERS];

namespace {

// Tier of the node a pin belongs to: its block's entry of the pair, or node 0 (tier 0) for a pad.
// `b` is the pin's block for a block pin, null otherwise.
int PinTier(const BLOCK* b, const DualSeq* p_dualseq) {
  // The accepted range includes len + 10001; an id outside it ends the run before the tier array
  // is read.
  int node = b != nullptr ? b->id : 0;
  if (node < 0 || node > p_dualseq->len + 10001) {
    printf("Via count: block id %d lies outside the sequence pair (0..%d)\n", node, p_dualseq->len + 10001);
    exit(1);
  }
  return p_dualseq->tier[node];
}

// Lowest and highest tier over the pins of a net, block mv_id counted at mv_tier (mv_id < 0:
// every block at its own tier). False for a net without pins. for_each_pin(f) calls f with the
// block of each block pin of the net and null for each other pin.
template <class ForEachPin>
bool Span(ForEachPin for_each_pin, const DualSeq* p_dualseq, int mv_id, int mv_tier, int* lo, int* hi) {
  bool any = false;
  int l = 0, h = 0;
  for_each_pin([&](const BLOCK* b) {
    // The moved block is recognised before PinTier is called, so a candidate tier can be tried
    // without changing the sequence pair.
    const int t = (mv_id >= 0 && b != nullptr && b->id == mv_id) ? mv_tier : PinTier(b, p_dualseq);
    if (!any) {
      l = h = t;
      any = true;
    } else {
      l = std::min(l, t);
      h = std::max(h, t);
    }
  });
  *lo = l;
  *hi = h;
  return any;
}

bool NetSpan(const NET* net, const DualSeq* p_dualseq, int mv_id, int mv_tier, int* lo, int* hi) {
  auto pins = [net](auto f) {
    for (const PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      const PIN* pin = pl->p_pin;
      // Null stands for a pin with its own id, which PinTier then places on the tier of node 0.
      if (pin != nullptr) f(pin->id == 0 ? pin->p_blk : nullptr);
    }
  };
  return Span(pins, p_dualseq, mv_id, mv_tier, lo, hi);
}

// True when the net of entry `cur` already appeared before it in the block's net list: a net
// reached through several pins of the block is counted once.
bool RepeatedNet(const NETLIST* head, const NETLIST* cur) {
  // Compares net pointers over the earlier entries, so the cost grows with the square of the
  // block's list length.
  for (const NETLIST* p = head; p != cur; p = p->p_nxt)
    if (p->p_net == cur->p_net) return true;
  return false;
}

// Adds `delta` to table[t] for the boundaries t = lo+1 .. hi that lie inside 1..tier_no-1.
void AddBoundaries(int* table, int lo, int hi, int tier_no, int delta) {
  // A span of 0..2 with three tiers touches slots 1 and 2. The lower limit of 1 keeps slot 0 free
  // for the caller's sum.
  for (int t = std::max(lo + 1, 1); t <= hi && t < tier_no; t++) table[t] += delta;
}

}  // namespace

// Turns a class-level pin offset into the offset in orientation dir. For a 10 x 4 class with the
// pin at (3, 1), dir 1 gives (1, 7) and dir 6 gives (7, 3). Any other dir yields (0, 0) and false.
// The offset tables in netbox.cpp must stay in step with these cases.
bool PinOffset(int dir, double cx, double cy, double cw, double ch, double* ox, double* oy) {
  switch (dir) {
    case 0: *ox = cx; *oy = cy; return true;
    case 1: *ox = cy; *oy = cw - cx; return true;
    case 2: *ox = cx; *oy = ch - cy; return true;
    case 3: *ox = cy; *oy = cx; return true;
    case 4: *ox = cw - cx; *oy = cy; return true;
    case 5: *ox = ch - cy; *oy = cw - cx; return true;
    case 6: *ox = cw - cx; *oy = ch - cy; return true;
    case 7: *ox = ch - cy; *oy = cx; return true;
    default: *ox = 0.0; *oy = 0.0; return false;
  }
}

double ObjValueM(double a, double b, double c, double d, FPPARAMETERS* p_param) {
  return searchcost::AreaCost(a, b, c, d, p_param);
}

double ObjValueT(double a, double b, double c, double d, double e, double f, FPPARAMETERS* p_param) {
  double ar = p_param->aspect_ratio;
  // With neither a nor b positive, the c and d term is dropped too. Otherwise, for ar = 1, a = 4,
  // b = 2, c = 32 and d = 16, the bracket is 4 + 2 + 8 + 2 = 16.
  if (a <= 0 && b <= 0) c = d = 0;
  return p_param->wgt_allarea * (ar * a + b + 2 * std::max(ar * a, b) + std::max(ar * c, d) / 16) +
         p_param->wgt_allnet * (e + f);
}

double ObjValueMF(double a, double b, FPPARAMETERS* p_param) {
  // The larger value counts three times in all: a = 3 and b = 1 give 3 + 1 + 6 = 10 before the
  // weights. ObjValueTF has the same shape with wgt_allfix.
  return p_param->wgt_movfix * (a + b + 2 * std::max(a, b)) * p_param->ntshift;
}

double ObjValueTF(double a, double b, FPPARAMETERS* p_param) {
  return p_param->wgt_allfix * (a + b + 2 * std::max(a, b)) * p_param->ntshift;
}

double improvement(double preacost, double acost, double prentlen, double ntlen, int previa, int via,
                   FPPARAMETERS* p_param) {
  return searchcost::Gain(preacost, acost, prentlen, ntlen, previa, via, p_param);
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
double SetNetLength(BLOCK** blka, NET** neta, PIN** pada, int fl, FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)blka;
  (void)pada;
  if (neta == nullptr) return 0.0;
  // fl selects the nets: 1 takes 1..ntmax0, 2 takes those after ntmax0, and 3 takes both ranges.
  // Any other value leaves the range empty and the result 0.
  int first = 1, last = 0;
  if (fl == 1) {
    last = ntmax0;
  } else if (fl == 2) {
    first = ntmax0 + 1;
    last = ntmax;
  } else if (fl == 3) {
    last = ntmax;
  }
  double sum_x = 0.0, sum_y = 0.0;
  for (int i = first; i <= last; i++) {
    NET* net = neta[i];
    if (net == nullptr || net->p_pin_list == nullptr) continue;
    double min_x = 2147483647.0, min_y = 2147483647.0, max_x = -1.0, max_y = -1.0;
    for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      PIN* pin = pl->p_pin;
      if (pin == nullptr) continue;
      if (pin->id == 0 && pin->p_blk != nullptr) {
        const BLOCK* b = pin->p_blk;
        if (p_param->pin_at_center) pin->tier = b->tier;
        // Stores the position in the pin itself, a side effect that callers may want more than the
        // returned length.
        BlockPinPosition(pin, b, b->dir, b->w, b->h, p_param->pin_at_center, &pin->x, &pin->y);
      } else {
        // A pin that belongs to no block keeps its position and counts as tier 0.
        pin->tier = 0;
      }
      min_x = std::min(min_x, pin->x);
      max_x = std::max(max_x, pin->x);
      min_y = std::min(min_y, pin->y);
      max_y = std::max(max_y, pin->y);
    }
    // Each axis goes through Fnetlen separately, with the net's weight, before the two sums are
    // added.
    sum_x += Fnetlen(max_x - min_x, net->w, p_param);
    sum_y += Fnetlen(max_y - min_y, net->w, p_param);
  }
  return sum_x + sum_y;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int CalcObj(BLOCK** blka, NET** neta, PIN** pada, DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp,
            FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  static int v_pred[FP_LEVELS];
  // Static storage keeps these FP_LEVELS-sized arrays off the stack, but it also means that
  // CalcObj cannot run in two threads at once.
  static int h_pred[FP_LEVELS];
  CalCoords(blka, p_dualseq, 0, p_llists, p_btree, p_rtree, v_pred, h_pred, &mxdstva, &mxdstha);
  ngap_h = ngap_v = 0.0;
  const int n = blka[0]->blk_no;
  for (int i = 1; i <= n; i++) {
    BLOCK* b = blka[i];
    if (b == nullptr || b->fixed <= 0) continue;
    // Subtracting the size turns the far edge into the block's position, and only the excess over
    // its limit counts: an edge at 50, width 10 and x_max 35 add 5 to ngap_h.
    double x = p_llists->ldst_r[p_dualseq->pr_ms[i]] - b->w;
    double y = p_llists->ldst_b[p_dualseq->pms[i]] - b->h;
    ngap_h += std::max(0.0, x - b->x_max);
    ngap_v += std::max(0.0, y - b->y_max);
  }
  SetCellPos(mxdstha, mxdstva, 0, blka, pada, p_dualseq, p_llists, p_normp);
  // The length is discarded; the call is made for the pin positions, so it has to follow
  // SetCellPos.
  SetNetLength(blka, neta, pada, 3, p_param);
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int CountInterLayerVias(NET* p_net_head, DualSeq* p_dualseq, int tier_no, int* la_sv_num) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  for (int t = 0; t < tier_no; t++) la_sv_num[t] = 0;
  int total = 0;
  for (NET* net = p_net_head; net != nullptr; net = net->p_nxt) {
    int lo, hi;
    if (!NetSpan(net, p_dualseq, -1, 0, &lo, &hi) || hi <= lo) continue;
    // A net on tiers 0..2 with tier_no 3 adds one to slots 1 and 2 and two to slot 0. The slots
    // are clipped to the tier range, whereas the returned total takes the full hi - lo.
    for (int t = std::max(lo + 1, 1); t <= hi && t < tier_no; t++) {
      la_sv_num[t]++;
      la_sv_num[0]++;
    }
    total += hi - lo;
  }
  return total;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int CountInterLayerVias(NET* p_net_head, DualSeq* p_dualseq, int tier_no) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)tier_no;
  // Same total as the overload above, without the per-boundary counts.
  int total = 0;
  for (NET* net = p_net_head; net != nullptr; net = net->p_nxt) {
    int lo, hi;
    if (NetSpan(net, p_dualseq, -1, 0, &lo, &hi)) total += hi - lo;
  }
  return total;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int CountInterLayerViasForCell(BLOCK* p_blk, DualSeq* p_dualseq, int mvc_tier, int tier_no) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)tier_no;
  int total = 0;
  // The moves' net table, while attached (to the circuit of this move) and holding the block's
  // whole net list, saves walking the lists.
  const NetBoxes* table = AttachedMoveNetBoxes();
  const int k = p_blk->id;
  // The order of the tests matters: ListsTableNets confirms that k is in 1..n before blka[k] is
  // read. Comparing the list heads then rejects a block that shares the id but has another net
  // list.
  if (table != nullptr && table->ListsTableNets(k) && blka[k]->p_enet_list == p_blk->p_enet_list) {
    const int* first = table->BlockNetsBegin(k);
    for (const int* id = first; id != table->BlockNetsEnd(k); ++id) {
      // Plays the part of RepeatedNet on the id array: for the ids 4, 7, 4 the third entry finds
      // the first and is skipped.
      if (std::find(first, id, *id) != id) continue;  // counted at its first entry
      auto pins = [table, id](auto f) {
        for (int j = table->PinsBegin(*id); j < table->PinsEnd(*id); ++j) f(table->PinBlock(j));
      };
      int lo, hi;
      if (Span(pins, p_dualseq, k, mvc_tier, &lo, &hi)) total += hi - lo;
    }
    return total;
  }
  // Without a usable table the same count is made from the linked lists.
  for (NETLIST* nl = p_blk->p_enet_list; nl != nullptr; nl = nl->p_nxt) {
    if (nl->p_net == nullptr || RepeatedNet(p_blk->p_enet_list, nl)) continue;
    int lo, hi;
    if (NetSpan(nl->p_net, p_dualseq, p_blk->id, mvc_tier, &lo, &hi)) total += hi - lo;
  }
  return total;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int ChangeForCellMove(BLOCK* p_blk, DualSeq* p_dualseq, int mvc_tier, int tier_no, int* la_sv_change,
                      double* la_area_change) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  for (int t = 0; t < tier_no; t++) {
    la_sv_change[t] = 0;
    la_area_change[t] = 0.0;
  }
  const int cur_tier = p_dualseq->tier[p_blk->id];
  // The arrays are already zeroed at this point, so staying on the same tier reports no change.
  if (mvc_tier == cur_tier) return 0;
  int total = 0;
  for (NETLIST* nl = p_blk->p_enet_list; nl != nullptr; nl = nl->p_nxt) {
    if (nl->p_net == nullptr || RepeatedNet(p_blk->p_enet_list, nl)) continue;
    int olo, ohi, nlo, nhi;
    if (!NetSpan(nl->p_net, p_dualseq, p_blk->id, cur_tier, &olo, &ohi)) continue;
    // The result needs no check: the same pins were just found to be non-empty, and only the
    // block's assumed tier differs.
    NetSpan(nl->p_net, p_dualseq, p_blk->id, mvc_tier, &nlo, &nhi);
    if (olo == nlo && ohi == nhi) continue;
    // Removing the old span and adding the new one leaves the difference. Going from 0..1 to 0..2
    // with three tiers cancels out in slot 1, adds one to slot 2 and raises total by one.
    AddBoundaries(la_sv_change, olo, ohi, tier_no, -1);
    AddBoundaries(la_sv_change, nlo, nhi, tier_no, +1);
    total += (nhi - nlo) - (ohi - olo);
  }
  if (mvc_tier >= 0 && mvc_tier < tier_no) la_area_change[mvc_tier] += p_blk->area;
  if (cur_tier >= 0 && cur_tier < tier_no) la_area_change[cur_tier] -= p_blk->area;
  // AddBoundaries never writes slot 0, so the sum over all nets can be stored there at the end.
  if (tier_no > 0) la_sv_change[0] = total;
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int CountNetBlockAreaForEachLayer(BLOCK* p_blk_head, DualSeq* p_dualseq, int tier_no, double* la_net_area) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  for (int t = 0; t < tier_no; t++) la_net_area[t] = 0.0;
  if (p_blk_head == nullptr) return 0;
  for (BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) {
    // Uses the same id limits as PinTier, but skips the block instead of ending the run.
    if (b->id < 0 || b->id > p_dualseq->len + 10001) continue;
    int t = p_dualseq->tier[b->id];
    if (t >= 0 && t < tier_no) la_net_area[t] += b->area;
  }
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int SetAreaP(BLOCK** blka, int flag, double mvc_siz0, double mvc_siz1, int* ndseq, int* ndlvl, double* ldst,
             int* ldt_pred, double* ldt_wgt0, double* ldt_wgt1, FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const int n = std::min(blka[0]->blk_no, FP_LEVELS - 1);
  for (int i = 0; i <= n; i++) ldt_wgt0[i] = ldt_wgt1[i] = 0.0;
  ldt_wgt0[3300] = ldt_wgt1[3300] = 0.0;
  int steps = 0;
  // ndseq works as a linked list: entry 0 names the first node, each node's entry names the next,
  // and 0 ends it. The step limit stops the walk if the links form a cycle.
  for (int nd = ndseq[0]; nd != 0 && steps < FP_LEVELS; nd = ndseq[nd], steps++) {
    BLOCK* b = blka[nd];
    int lv = ndlvl[nd];
    if (b == nullptr || lv < 0 || lv >= FP_LEVELS) continue;
    int lvm = ldt_pred[lv];
    if (b->fixed != 0) {
      double bound = flag == 1 ? b->y_max : b->x_max;
      double u = ldst[lv] + mvc_siz0;
      // The overshoot is capped at the moving size. With ldst 40 and size 10, a bound of 45 adds
      // 5, while a bound of 30 is exceeded by 20 but adds only 10.
      if (u >= bound) ldt_wgt0[lv] += std::min(mvc_siz0, u - bound);
      if (p_param->rotate) {
        double u1 = ldst[lv] + mvc_siz1;
        if (u1 >= bound) ldt_wgt1[lv] += std::min(mvc_siz1, u1 - bound);
      }
    }
    if (lvm < 0 || lvm >= FP_LEVELS) continue;
    // Passes the accumulated penalty on to the predecessor level. The visiting order matters:
    // whatever reaches lv after this step is not forwarded by it.
    ldt_wgt0[lvm] += ldt_wgt0[lv];
    ldt_wgt1[lvm] += ldt_wgt1[lv];
  }
  return 0;
}

// Clears the four global arrays over their full FP_MAX_TIERS length, while the counting functions
// clear just the first tier_no slots of the array they are given.
void ResetObjectiveState() {
  for (int t = 0; t < FP_MAX_TIERS; t++) {
    la_sv_num[t] = 0;
    la_net_area[t] = 0.0;
    la_sv_change[t] = 0;
    la_area_change[t] = 0.0;
  }
}
