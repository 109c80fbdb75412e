/*
 * Builds a layer's assignment problem as a graph, solves it and writes the result back into the
 * vias and cells. Node payloads point at the design's own SIGVIA and SIGGRID records, so reading
 * the flow updates these directly. Cell nodes must exist before AddViaNode links to them, and
 * Solve must precede ReadViaCells and AddCellFlows.
 */
#include "via/flow_network.h"

#include <cstdio>

#include "via/assign.h"

node ViaFlowNetwork::NewNode(NODETYPE t, SIGGRID* cell, SIGVIA* via) {
  leda_pnode p;
  p.utype = t;
  if (cell != nullptr) p.u.p_grid = cell;
  if (via != nullptr) p.u.p_via = via;
  // Taken before the insertion, so ids in an empty graph start at 0.
  p.id = G_.number_of_nodes();
  return G_.new_node(p);
}

edge ViaFlowNetwork::NewEdge(node v, node w, int cap, int cost) {
  leda_pedge p;
  p.sp = v;
  p.ep = w;
  p.cap = cap;
  p.cost = cost;
  return G_.new_edge(v, w, p);
}

int ViaFlowNetwork::Solve(node s, node t) {
  // Sized for the edges present now, so add every edge before solving.
  edge_array<int> cap(G_), cost(G_);
  edge e;
  forall_edges(e, G_) {
    cap[e] = G_.inf(e).cap;
    cost[e] = Cost(e);
  }
  return MIN_COST_MAX_FLOW(G_, s, t, cap, cost, flow_);
}

void ViaFlowNetwork::Clear() { G_.clear(); }

node AddViaNode(ViaFlowNetwork& net, node s, SIGVIA* v, SIGGRID*** grid, const std::vector<node>& cell_node, int gy,
                int c1, int c2, int r1, int r2) {
  node vn = net.NewNode(VIAND, nullptr, v);
  // Capacity 1 lets a via occupy at most one cell.
  net.NewEdge(s, vn, 1, 0);
  int candidates = 0;
  for (int x = c1; x <= c2; x++) {
    for (int y = r1; y <= r2; y++) {
      // Here gy is the number of rows, not the last row index: with gy 10, column 2 row 3 is entry
      // 23.
      node cn = cell_node.at(static_cast<size_t>(x) * gy + y);
      if (cn == nil) continue;
      net.NewEdge(vn, cn, 1, CalEdgeCostModified(v, grid[x][y]));
      candidates++;
    }
  }
  // The node stays in the network but can carry no flow, so the other vias are still assigned.
  if (candidates == 0) printf("Warning: Some via has no candidate position!\n");
  return vn;
}

double ReadViaCells(const ViaFlowNetwork& net, const std::vector<node>& via_node,
                    const std::function<void(SIGVIA*, SIGGRID*)>& placed) {
  double cost = 0;
  for (node vn : via_node) {
    if (vn == nil) continue;
    edge e;
    forall_out_edges(e, vn) {
      // A via left without flow keeps whatever p_grid it had.
      if (net.Flow(e) < 1) continue;
      const leda_pnode& tp = net.G().inf(target(e));
      if (tp.utype != GRIDND) {
        printf("Error:Something is wrong (during the inter-layer assignment)!\n");
        continue;
      }
      SIGVIA* v = net.G().inf(vn).u.p_via;
      SIGGRID* c = tp.u.p_grid;
      v->p_grid = c;
      cost += static_cast<double>(net.Flow(e)) * net.Cost(e);
      placed(v, c);
    }
  }
  return cost;
}

void AddCellFlows(const ViaFlowNetwork& net, const std::vector<node>& cell_node) {
  for (node cn : cell_node) {
    if (cn == nil) continue;
    edge e;
    // Adds to via_num without resetting it, so it must be zeroed beforehand; out-edges carrying 1,
    // 1 and 0 add 2.
    forall_out_edges(e, cn) net.G().inf(cn).u.p_grid->via_num += net.Flow(e);
  }
}

void PrintLayerFlowReport(int la, int inserted, int vias, int layer_cap, double cost, double congestion,
                          const ViaFlowNetwork& net) {
  printf("[LAYER_%d] [Via inserted: %d (Total:%d, layer_cap:%d) cost:%.2f\n", la, inserted, vias, layer_cap, cost);
  printf("Via Congestion Cost:%.2f\n", congestion);
  printf("Mincost-Maxflow Model:\nThe number of nodes:%d\n", net.G().number_of_nodes());
  printf("The number of edges:%d.]\n", net.G().number_of_edges());
}
