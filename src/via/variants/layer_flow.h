// One via layer's min-cost max-flow for the flow variants (the two cost models of the flat grid
// and the multilevel flow): the network of the shared flow unit with the variant's cell shape
// and candidate ranges, solved and read back into the vias' cells and the cells' via_num. No
// TSV records, spares or cluster centres.
#ifndef FP_VIA_VARIANTS_LAYER_FLOW_H
#define FP_VIA_VARIANTS_LAYER_FLOW_H

#include <functional>

#include "via/flow_network.h"
#include "via/variants/netgraph_build.h"

namespace via_variants {

enum class CellShape {
  kOneEdge,         // one edge cell -> sink of capacity via_cap and cost 0
  kLinearSegments,  // min(via_cap, vias) unit segments costing 0, 10, 20, ...
};

struct LayerFlowSetup {
  CellShape shape = CellShape::kOneEdge;
  bool reset_every_cell = false;   // via_num = 0 on every cell, not only on cells with capacity
  bool exit_on_shortage = true;    // too little capacity ends the run (status 1), else goes on
  // The candidate range of a via; false abandons the layer (and the caller's whole call).
  std::function<bool(SIGVIA*, CellRange*)> range;
};

struct LayerFlow {
  bool done = false;       // false: a via's range was refused and nothing was solved
  int inserted = 0;        // the flow value
  int layer_cap = 0;       // the sum of the positive cell capacities
  double cost = 0.0;       // flow times cost over the via-to-cell edges
  double congestion = 0.0; // CalViaCongCost of the layer
};

// Builds and solves layer la (vias = its via count, head = its via list) in net, which the
// caller clears afterwards; prints "Warning: The inter-layer via resource on layer %d is not
// enough!\n" when the positive capacities are fewer than the vias.
LayerFlow RunLayerFlow(ViaFlowNetwork& net, int la, SIGVIA* head, int vias, SIGGRID**** p_sgrid, SGDIM* p_gdim,
                       const LayerFlowSetup& setup);

// The flows of every via layer 1..tier_no-1 with vias (la_sv_num[la] of them), ascending, each
// reported with PrintLayerFlowReport. Stops at a layer whose via range was refused (done false;
// the layers before it keep their placement).
struct FlowTotals {
  bool done = true;
  int inserted = 0;         // vias placed
  int cap = 0;              // the layers' capacities
  double congestion = 0.0;  // the layers' congestion, summed
};
FlowTotals RunFlowLayers(SIGVIA** layervia, int* la_sv_num, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim,
                         const LayerFlowSetup& setup);

// The congestion sum over the via layers of tier_no tiers as a mean (0 with one tier).
double MeanCongestion(double sum, int tier_no);

// "via_inserted:%d (total_vias:%d, total_cap:%d) cost:%.2f;\nVia Congestion Cost:%.2f;]\n\n".
void PrintFlowTotals(int inserted, int total_vias, int total_cap, double wire, double congestion);

}  // namespace via_variants

#endif
