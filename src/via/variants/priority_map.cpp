/*
 * Nets claim their cells in order of wire length, and a net that cannot get all of them hands back
 * what it took before the next net is tried. The vias' valid flags carry the state between the
 * claiming loop and the undo loop.
 */
#include "via/variants/priority_map.h"

#include <cstdlib>

#include "via/vialist.h"

namespace via_variants {

NETLIST* AcceptNetsByPriority(NETLIST*& p_nlist_head, int net_count, const std::set<const NET*>& broken,
                              PriorityForm form, int& via_inserted, int& failed, double& total_wl) {
  p_nlist_head = SortNetByHPWL(p_nlist_head, net_count);
  via_inserted = 0;
  failed = 0;
  total_wl = 0;
  NETLIST* failed_list = nullptr;
  // Pointing at the link rather than the node lets the head be removed like any other node.
  NETLIST** link = &p_nlist_head;
  while (*link != nullptr) {
    NETLIST* p = *link;
    NET* net = p->p_net;
    const bool is_broken = broken.count(net) > 0;
    bool fails = is_broken;
    for (int iv = 0; iv < net->sv_num; iv++) {
      SIGVIA* via = net->viaa[iv];
      SIGGRID* g = via->p_grid;
      if (is_broken || g == nullptr || g->via_cap < 1) {
        fails = true;
        via->valid = 0;
        // Later vias still claim slots: if the second of three has no room, via_inserted rises by
        // 2 and the undo below takes 2 off.
        continue;
      }
      g->via_num += 1;
      g->via_cap -= 1;
      via_inserted += 1;
      via->valid = 1;
    }
    if (!fails) {
      total_wl += net->hpwl;
      if (form == PriorityForm::kUnlinkMapped) {
        *link = p->p_nxt;
        // Only the list node goes; the net itself stays.
        free(p);
      } else {
        link = &p->p_nxt;
      }
      continue;
    }
    failed += 1;
    for (int iv = 0; iv < net->sv_num; iv++) {
      SIGVIA* via = net->viaa[iv];
      // The loop above set valid on every via, so 1 marks exactly the slots taken in this round.
      if (via->valid != 1) continue;
      via->p_grid->via_num -= 1;
      via->p_grid->via_cap += 1;
      via_inserted -= 1;
      via->valid = 0;
      if (form == PriorityForm::kUnlinkMapped) via->p_grid = nullptr;
    }
    net->hpwl = 0;
    if (form == PriorityForm::kCollectFailed) {
      NETLIST* item = CallocOrExit<NETLIST>(1, "Failed to allocate memories (failed net list)!");
      item->p_net = net;
      item->p_nxt = failed_list;
      failed_list = item;
    }
    link = &p->p_nxt;
  }
  return failed_list;
}

}  // namespace via_variants
