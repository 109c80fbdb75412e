// The flow network of one via layer, shared by the via assignment and its variants: a source
// sends one unit to every via node, a via node passes it to one of its candidate cells, and the
// cells pass it on to the sink through edges that the caller shapes (unit segments of rising
// cost, or one edge of the cell's whole capacity). Capacities and costs are integers.
#ifndef FP_VIA_FLOW_NETWORK_H
#define FP_VIA_FLOW_NETWORK_H

#include <functional>
#include <vector>

#include "platform/graph/graph.h"
#include "via/signalvia.h"

// The graph of one layer, every edge's capacity and cost kept in its payload, and the flow once
// solved. Clear() empties it for the next layer.
class ViaFlowNetwork {
 public:
  node NewNode(NODETYPE t, SIGGRID* cell, SIGVIA* via);
  edge NewEdge(node v, node w, int cap, int cost);
  // Least-cost maximum flow from s to t; returns its value.
  int Solve(node s, node t);
  int Flow(edge e) const { return flow_[e]; }
  int Cost(edge e) const { return static_cast<int>(G_.inf(e).cost); }
  const GRAPH<leda_pnode, leda_pedge>& G() const { return G_; }
  void Clear();

 private:
  GRAPH<leda_pnode, leda_pedge> G_;
  edge_array<int> flow_;
};

// Adds the node of via v, its unit edge from s, and a unit edge costing
// CalEdgeCostModified(v, cell) to the node of every cell of columns c1..c2, rows r1..r2 of
// `grid` that has one (cell_node[x * gy + y], nil for a cell without node). Prints
// "Warning: Some via has no candidate position!" when it reaches no cell. Returns the via node.
node AddViaNode(ViaFlowNetwork& net, node s, SIGVIA* v, SIGGRID*** grid, const std::vector<node>& cell_node, int gy,
                int c1, int c2, int r1, int r2);

// After Solve: every via node of via_node (nil entries skipped) whose out-edge carries flow
// gets that edge's cell as p_grid and is handed to placed(via, cell); a flow into anything but a
// cell prints "Error:Something is wrong (during the inter-layer assignment)!". Returns the sum
// of flow times cost over those edges.
double ReadViaCells(const ViaFlowNetwork& net, const std::vector<node>& via_node,
                    const std::function<void(SIGVIA*, SIGGRID*)>& placed);

// After Solve: every cell node of cell_node (nil entries skipped) adds the flow on its out-edges
// to its cell's via_num.
void AddCellFlows(const ViaFlowNetwork& net, const std::vector<node>& cell_node);

// The four report lines of one layer's flow: "[LAYER_%d] [Via inserted: ..." with the vias
// placed, the layer's via count, capacity and cost, then the congestion and the network size.
void PrintLayerFlowReport(int la, int inserted, int vias, int layer_cap, double cost, double congestion,
                          const ViaFlowNetwork& net);

#endif
