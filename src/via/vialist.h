// Via lists and sub-nets: every net with pins on several tiers gets one signal via per tier
// boundary it crosses and one sub-net per tier of its span; the vias of each via layer form
// one list. Also the ordering of the multi-tier nets by wire length, their wire length once
// the vias have positions, and the freeing of lists, sub-nets and the per-layer TSV tables.
//
// A pin's tier is its block's tier for a block pin (PIN id 0) and 0 for a pad.
#ifndef FP_VIA_VIALIST_H
#define FP_VIA_VIALIST_H

#include "core/circuit.h"
#include "via/signalvia.h"

// Decomposes every net of the list: box, hpwl and sv_num for every net; for a multi-tier net
// viaa (sv_num vias, lowest boundary first), neta (sv_num+1 sub-nets, lowest tier first) and
// a via on each layer list. Zeroes la_sv_num[0..tier_no-1] and counts the vias per layer
// (entry 0 the total). p_rv_nlist becomes the multi-tier nets by ascending hpwl. Appends the
// [NETS] record to "via_assignment.txt" and "%d; %d; " to "vp_table1.txt". Returns layervia:
// tier_no list heads, entry 0 null, each list newest (largest id) first.
// A net rebuilt after FreeSubNet and FreeViaList gets fresh viaa and neta arrays (the old ones
// are freed); a net without pins counts as a net without vias.
SIGVIA** ConstructViaListForLayers(NET* p_net_head, int tier_no, int* la_sv_num, NETLIST*& p_rv_nlist);

// The list relinked by ascending hpwl (net_num nodes); equal hpwl in no fixed order.
NETLIST* SortNetByHPWL(NETLIST* p_nlist_head, int net_num);
// qsort comparison of two NETLIST* elements: the larger hpwl first.
int NetHPWLCompare(const void* a, const void* b);

// Frees every via of every layer list (with its label and connect arrays); heads left null.
void FreeViaList(SIGVIA** layervia, int tier_no);
// Frees every multi-tier net's sub-nets (their pin-list nodes and via arrays) and the list
// nodes; the head becomes null. The nets keep their viaa and neta arrays.
void FreeSubNet(NETLIST*& p_nlist_head);
// Frees the list's nodes only (the nets keep their sub-nets); the head becomes null.
void FreeNetListNodes(NETLIST*& p_nlist_head);
// Frees the per-layer TSV tables (functional, spare, centres and their counts). The spare to
// functional maps of fault-tolerant planning (S_Fmapping, MaxStsvPro, groupNum) belong to that
// subsystem, which frees them; the via-planning driver does so before calling FreeVek.
void FreeVek();

// Wire length of every multi-tier net, the vias at the centres of their cells: per sub-net the
// half-perimeter of its pins and its vias' cell centres; the net's hpwl becomes their sum. A
// via without a cell prints "Some via has no position!" and is left out. With ub_change the
// nets' hpwl_ub and lm_upper_bound (reset to 0 first) take the result. Returns the sum.
// An empty box (no pin, no placed via) counts 0.
double CalNetLength(NET* p_net_head, bool ub_change);
// The same with the vias at their exact TSV positions, no bound, unplaced vias left out silently.
double CalNetLengthVek(NET* p_net_head);
// As CalNetLength, but one box per net over all pins and via-cell centres of its sub-nets.
double CalNetLength2(NET* p_net_head, bool ub_change);

// Half-perimeter of a net's (or sub-net's) pins, with with_cells also of the cell centres of its
// placed vias (viaa[0..sv_num-1]); 0 for an empty box. Prints nothing and changes nothing.
double NetBoxHalfPerimeter(const NET* n, bool with_cells);

// Tier of a pin: its block's tier, or 0 for a pad.
int PinTier(const PIN* p_pin);

#endif
