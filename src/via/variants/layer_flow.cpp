/*
 * Places the vias of a layer by a min-cost flow that runs from the source through the vias and the
 * cells in their ranges to the sink. RunLayerFlow builds the network, solves it and reads the
 * result back into vias and cells. RunFlowLayers repeats this layer by layer on one network, which
 * it clears in between, and sums the results.
 */
#include "via/variants/layer_flow.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "via/assign.h"

namespace via_variants {

LayerFlow RunLayerFlow(ViaFlowNetwork& net, int la, SIGVIA* head, int vias, SIGGRID**** p_sgrid, SGDIM* p_gdim,
                       const LayerFlowSetup& setup) {
  LayerFlow out;
  const int gx = p_gdim->grid_x, gy = p_gdim->grid_y;
  SIGGRID*** grid = p_sgrid[la];
  std::vector<node> cell_node(static_cast<size_t>(gx) * gy, nil);
  std::vector<node> via_node(static_cast<size_t>(vias > 0 ? vias : 0), nil);
  int cell_nodes = 0;

  node s = net.NewNode(SOURCEND, nullptr, nullptr);
  node t = net.NewNode(SINKND, nullptr, nullptr);
  for (int x = 0; x < gx; x++) {
    for (int y = 0; y < gy; y++) {
      SIGGRID* c = grid[x][y];
      if (setup.reset_every_cell) c->via_num = 0;
      // A cell without capacity keeps nil in cell_node, the mark that it has no node in this
      // network.
      if (c->via_cap <= 0) continue;
      c->via_num = 0;
      node cn = net.NewNode(GRIDND, c, nullptr);
      cell_node[static_cast<size_t>(x) * gy + y] = cn;
      cell_nodes++;
      out.layer_cap += c->via_cap;
      if (setup.shape == CellShape::kOneEdge) {
        net.NewEdge(cn, t, c->via_cap, 0);
        continue;
      }
      // More segments than vias could never fill. With capacity 5 and 3 vias the costs are 0, 10
      // and 20, and a cheapest flow uses the low ones first.
      const int segs = c->via_cap < vias ? c->via_cap : vias;
      for (int k = 0; k < segs; k++) {
        node sn = net.NewNode(GRIDND, c, nullptr);
        net.NewEdge(cn, sn, 1, 10 * k);
        net.NewEdge(sn, t, 1, 0);
      }
    }
  }
  if (out.layer_cap < vias) {
    printf("Warning: The inter-layer via resource on layer %d is not enough!\n", la);
    if (setup.exit_on_shortage) exit(1);
  }

  for (SIGVIA* v = head; v != nullptr; v = v->p_nxt) {
    CellRange r;
    // Leaves before Solve, with layer_cap already summed and done still false.
    if (!setup.range(v, &r)) return out;
    if (v->id < 0) continue;  // not a via of this layer's numbering
    if (static_cast<size_t>(v->id) >= via_node.size()) via_node.resize(static_cast<size_t>(v->id) + 1, nil);
    via_node[static_cast<size_t>(v->id)] = AddViaNode(net, s, v, grid, cell_node, gy, r.c1, r.c2, r.r1, r.r2);
  }
  out.inserted = net.Solve(s, t);
  out.cost = ReadViaCells(net, via_node, [](SIGVIA*, SIGGRID*) {});
  AddCellFlows(net, cell_node);
  out.congestion = CalViaCongCost(p_sgrid, p_gdim, la, cell_nodes);
  out.done = true;
  return out;
}

FlowTotals RunFlowLayers(SIGVIA** layervia, int* la_sv_num, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim,
                         const LayerFlowSetup& setup) {
  FlowTotals out;
  ViaFlowNetwork net;
  for (int la = 1; la < tier_no; la++) {
    SIGVIA* head = layervia[la];
    if (head == nullptr) continue;
    LayerFlow f = RunLayerFlow(net, la, head, la_sv_num[la], p_sgrid, p_gdim, setup);
    out.cap += f.layer_cap;
    if (!f.done) {
      out.done = false;
      return out;
    }
    out.inserted += f.inserted;
    out.congestion += f.congestion;
    PrintLayerFlowReport(la, f.inserted, head->id + 1, f.layer_cap, f.cost, f.congestion, net);
    net.Clear();
  }
  return out;
}

// Four tiers have three via layers, so a sum of 6 gives 2.
double MeanCongestion(double sum, int tier_no) { return tier_no > 1 ? sum / (tier_no - 1) : 0.0; }

void PrintFlowTotals(int inserted, int total_vias, int total_cap, double wire, double congestion) {
  printf("via_inserted:%d (total_vias:%d, total_cap:%d) cost:%.2f;\nVia Congestion Cost:%.2f;]\n\n", inserted,
         total_vias, total_cap, wire, congestion);
}

}  // namespace via_variants
