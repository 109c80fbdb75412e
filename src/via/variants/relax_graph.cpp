#include "via/variants/relax_graph.h"

#include <cstdio>

#include "via/variants/variant_util.h"

namespace via_variants {

NetPathArrays::NetPathArrays(GRAPH<leda_pnode, leda_pedge>** NG, int count, bool with_lm)
    : net_ct(count > 0 ? count : 0), ecost(nullptr), lm(nullptr), dist(nullptr), pred(nullptr) {
  const size_t n = static_cast<size_t>(net_ct > 0 ? net_ct : 1);
  ecost = new edge_array<double>*[n]();
  if (with_lm) lm = new edge_array<double>*[n]();
  dist = new node_array<double>*[n]();
  pred = new node_array<edge>*[n]();
  for (int i = 0; i < net_ct; i++) {
    if (NG[i] == nullptr) continue;
    const GRAPH<leda_pnode, leda_pedge>& G = *NG[i];
    ecost[i] = new edge_array<double>(G);
    if (lm != nullptr) lm[i] = new edge_array<double>(G, 0.0);
    dist[i] = new node_array<double>(G);
    pred[i] = new node_array<edge>(G, nil);
    edge e;
    forall_edges(e, G) (*ecost[i])[e] = G.inf(e).cost;
  }
}

NetPathArrays::~NetPathArrays() {
  for (int i = 0; i < net_ct; i++) {
    delete ecost[i];
    if (lm != nullptr) delete lm[i];
    delete dist[i];
    delete pred[i];
  }
  delete[] ecost;
  delete[] lm;
  delete[] dist;
  delete[] pred;
}

void SolveNetPaths(GRAPH<leda_pnode, leda_pedge>** NG, node* s, node* t, NetPathArrays& a, PathAlgo algo,
                   bool cost_from_dist, const char* no_path_line, double& L, double& total_wl) {
  for (int pos = 0; pos < a.net_ct; pos++) {
    if (NG[pos] == nullptr || s[pos] == nil) continue;
    const GRAPH<leda_pnode, leda_pedge>& G = *NG[pos];
    edge_array<double>& ecost = *a.ecost[pos];
    node_array<edge>& pred = *a.pred[pos];
    if (algo == PathAlgo::kAcyclic) ACYCLIC_SHORTEST_PATH(G, s[pos], ecost, *a.dist[pos], pred);
    else DIJKSTRA(G, s[pos], ecost, *a.dist[pos], pred);
    if (cost_from_dist && pred[t[pos]] != nil) L += (*a.dist[pos])[t[pos]];
    WalkEnd end = WalkBack(G, s[pos], t[pos], pred, [&](edge e, const leda_pnode& v) {
      if (v.utype != RGRIDND) return true;
      v.u.p_grid->via_num += 1;
      if (!cost_from_dist) L += ecost[e];
      total_wl += G.inf(e).cost;
      return true;
    });
    if (end == WalkEnd::kNoPred) fputs(no_path_line, stdout);
  }
}

void CountGraphs(GRAPH<leda_pnode, leda_pedge>** NG, int net_ct, int* nodes, int* edges) {
  *nodes = *edges = 0;
  for (int i = 0; i < net_ct; i++) {
    if (NG[i] == nullptr) continue;
    *nodes += NG[i]->number_of_nodes();
    *edges += NG[i]->number_of_edges();
  }
}

}  // namespace via_variants
