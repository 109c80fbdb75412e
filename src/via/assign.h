// Via assignment by min-cost max-flow. For each via layer, lowest first, one flow network
// sends one unit per via to one candidate cell of the upper tier's grid; a cell's capacity is
// split into unit segments of rising cost so that vias spread out; a via's cost in a cell is
// the wire length its sub-nets get with the via at the cell centre. Placed vias become the
// layer's functional TSVs, the free slots of the cells its spare TSVs, and a Poisson number of
// functional TSVs its defect-cluster centres (the per-layer tables of signalvia.h).
#ifndef FP_VIA_ASSIGN_H
#define FP_VIA_ASSIGN_H

#include <vector>

#include "core/circuit.h"
#include "via/signalvia.h"

// Places the vias of every via layer 1..tier_no-1 (layervia and la_sv_num from
// ConstructViaListForLayers, expected demand already set) and fills the per-layer TSV tables
// (emptied first; every outer table gets tier_no entries). A layer without vias gets no
// network, no spares, no centres and no random draw. Per layer with vias the random stream
// gives one draw to the Poisson count and one per attempt of the centre choice.
// Returns the number of vias placed over all layers. Ends the run with status 1 when a layer's
// positive cell capacities are fewer than its vias, on an allocation failure, and when the
// graph layer reports an error. la_cap is not read (the test counts positive capacities).
int SignalViaAssignment(SIGVIA** layervia, int* la_sv_num, int* la_cap, int tier_no, SIGGRID**** p_sgrid,
                        SGDIM* p_gdim, NET* p_net_head);

// Size and times of one layer's network in the last SignalViaAssignment call (for benchmarks):
// vias, nodes, edges, the CPU milliseconds to build the network and to solve the flow.
struct ViaLayerStats {
  int layer, vias, nodes, edges;
  double build_ms, solve_ms;
};
const std::vector<ViaLayerStats>& LastAssignmentStats();

// Wire cost of the via at the centre of the cell: the half-perimeter, truncated, of the
// sub-net below with the centre (and the centre of the sub-net's lower via's cell, when it is a
// middle sub-net whose lower via is placed), plus for the net's topmost via the truncated
// half-perimeter of the top sub-net with the centre. Null via or cell: "Warning: Null Pointer", 0.
int CalEdgeCostModified(SIGVIA* p_via, SIGGRID* p_grid);
// The same two boxes for via number via_no of the net, with p_gridp (when not null) as the
// previous via's cell, summed as doubles without truncation. Null cell: the warning and 0.0.
double EdgeCost(NET* p_o_net, SIGGRID* p_grid, SIGGRID* p_gridp, int via_no);

// Via congestion of layer la: the mean via_num of the ceil(0.1 * grid_cnt) fullest cells that
// hold vias (0.0 when none does).
double CalViaCongCost(SIGGRID**** p_sgrid, SGDIM* p_gdim, int la, int grid_cnt);
// Descending order of ints: 1 when d1 < d2, 0 when equal, -1 when d1 > d2.
int cmp(const int& d1, const int& d2);

// A Poisson count with mean capacity * p from one draw of the random stream. A mean so large
// that e^-mean underflows is handled in logarithms, so the search always ends.
int possion(int capacity, double p);

// The segment costs of a cell with s segments: trunc(10 * e^((k+1)/s)) for k = 0..s-2, then 2.
int SegmentCost(int k, int s);

#endif
