// The all-or-nothing priority mapping shared by the relaxations: once every net's vias hold the
// cells of its relaxed chain or path, the nets take their cells in ascending order of wire
// length, each either all of its vias or none.
#ifndef FP_VIA_VARIANTS_PRIORITY_MAP_H
#define FP_VIA_VARIANTS_PRIORITY_MAP_H

#include <set>

#include "core/circuit.h"
#include "via/signalvia.h"

namespace via_variants {

enum class PriorityForm {
  kUnlinkMapped,   // mapped nets leave the list (nodes freed); failing nets' accepted vias lose their cells
  kCollectFailed,  // the list stays whole; failing nets' vias keep their cells; failing nets are returned
};

// Sorts the list (net_count nodes) by ascending hpwl, then per net: every via whose cell has
// room (via_cap >= 1) takes it (via_num + 1, via_cap - 1, valid 1), one without room or without
// cell makes the net fail (valid 0); a net in `broken` (its chain or path broke off) fails with
// all its vias. A failing net gives back the slots it took (those vias get valid 0) and gets
// hpwl 0; a mapped net adds its hpwl to total_wl. via_inserted, failed and total_wl start at 0.
// With kCollectFailed returns a new list of the failing nets (the last one first), else null.
NETLIST* AcceptNetsByPriority(NETLIST*& p_nlist_head, int net_count, const std::set<const NET*>& broken,
                              PriorityForm form, int& via_inserted, int& failed, double& total_wl);

}  // namespace via_variants

#endif
