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

}  // namespace via_variants

#endif
