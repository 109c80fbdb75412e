// Net-by-net via assignment: the multi-tier nets are routed one after another, each through its
// own layered graph of candidate cells (one layer per via), by an acyclic shortest path; the
// cells of its path take one via each and lose that slot for the nets after it. The capacity
// is given back at the end, so the placement survives only in the vias (p_grid, valid) and the
// nets' hpwl. Also the report of the sub-nets' pin boxes.
#ifndef FP_VIA_VARIANTS_NETBYNET_H
#define FP_VIA_VARIANTS_NETBYNET_H

#include "core/circuit.h"
#include "platform/graph/graph.h"
#include "via/signalvia.h"

// The smallest range around the via's box region (clamped into the grid) that holds a cell
// with capacity: while none has been counted, one more ring as CandidatePositionRange widens,
// counting every visited cell with via_cap > 0 (no demand test, cvia_num untouched). The via's
// pos_num becomes the count. Returns the range, inside the grid, through the four pointers.
void NetByNetCandidatePositionRange(SIGVIA* p_via, SIGGRID**** p_sgrid, int* p_px1, int* p_px2, int* p_py1,
                                    int* p_py2, SGDIM* p_gdim);

// The graph of the net of list node p_nlist into the empty graph NG[ct], with its source s[ct],
// sink t[ct] and a net node: per via its candidate cells of NetByNetCandidatePositionRange. A via
// without candidate prints "Warning: Via has no candidate position layer: %d (%d, %d, %d, %d)!\n"
// (layer, c1, r1, c2, r2). A net without vias gets no graph: NG[ct] is deleted and set null.
void ConstructGraphNetworkForOneNet(GRAPH<leda_pnode, leda_pedge>** NG, int ct, node* s, node* t, NETLIST* p_nlist,
                                    int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim);

// Routes every net of the list in list order; returns the number of vias placed (0 for an
// empty list). Sets every via layer's via_num to 0 first; after the call every cell has the
// via_cap it had before and via_num 0. Prints and appends "[NETBYNET][via_inserted:%d;
// wire:%.2f; time:%.2f;]\n" to "via_assignment.txt" and, on the first call of the run, without
// the line end to "via_rt.txt".
int NetByNetMultiLayerSignalViaAssignment(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim);

// Writes "PinPos.txt": per net of the list and sub-net 0..sv_num its pin box,
// "minx:%lf; maxx:%lf; miny:%lf; maxy:%lf\n".
void OutputPosVek(NETLIST* p_nlist_head);

// Puts the call counter of the net-by-net assignment back to its start-of-run value.
void ResetNetByNetState();

#endif
