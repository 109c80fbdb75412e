// Two further cost models of the layer-by-layer min-cost max-flow via assignment, which place
// the vias into cells without recording TSVs, spares or defect-cluster centres, and a report of
// every net's pins, sub-nets and via cells.
#ifndef FP_VIA_VARIANTS_FLOW_VARIANTS_H
#define FP_VIA_VARIANTS_FLOW_VARIANTS_H

#include "core/circuit.h"
#include "via/signalvia.h"

// Each cell's whole capacity on one edge to the sink at no cost, so that vias gather in the
// cells of least wire cost. Ends the run (status 1) when a layer's positive capacities are
// fewer than its vias. Prints the per-layer and total reports, lowers lm_upper_bound to the
// wire length CalNetLength(p_net_head) when that is smaller, appends the [LAYERBYLAYER] record
// to "via_assignment.txt", the wire length to "vp_table1.txt" and, on the first call of the run,
// the record without its line end to "via_rt.txt". Returns the number of vias placed.
int SignalViaAssignment2(SIGVIA** layervia, int* la_sv_num, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim,
                         NET* p_net_head);

// Capacity in unit segments costing 0, 10, 20, ... so that vias spread with linear congestion
// cost. A layer short of capacity gets the warning and places what the flow allows. Prints the
// per-layer and total reports and zeroes cvia_num on the grids of tiers 1..tier_no-1. Returns
// the number of vias placed.
int SignalViaAssignmentWithViaCong(SIGVIA** layervia, int* la_sv_num, int* la_cap, int tier_no, SIGGRID**** p_sgrid,
                                   SGDIM* p_gdim);

// Writes "netwl.inf" (created by the first call of the run, appended by later ones): per net its
// pins with their tiers, and per multi-tier net every sub-net's pins, its vias' cell centres and
// the sum of the sub-nets' half-perimeters. Changes nothing it reports. Returns the number of
// calls so far.
int OutputNetLengthInfo(NET* p_net_head);

// Puts the variants' capacity totals and call counters back to their start-of-run values.
void ResetFlowVariantState();

#endif
