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

int RouteNetsOneByOne(NETLIST* p_nlist_head,
                      const std::function<void(GRAPH<leda_pnode, leda_pedge>**, node*, node*, NETLIST*)>& build,
                      PathAlgo algo, bool print_sizes, double& total_wl) {
  int via_inserted = 0;
  int ct = 0;
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt, ct++) {
    NET* net = p->p_net;
    GRAPH<leda_pnode, leda_pedge>* G = new GRAPH<leda_pnode, leda_pedge>();
    node s = nil, t = nil;
    build(&G, &s, &t, p);
    net->hpwl = net->hpwl_ub = 0;
    if (G == nullptr) continue;
    if (print_sizes) printf("Number of Node and Edges (%d): %d, %d\n", ct, G->number_of_nodes(), G->number_of_edges());
    edge_array<double> ecost(*G);
    node_array<double> dist;
    node_array<edge> pred;
    edge e;
    forall_edges(e, *G) ecost[e] = G->inf(e).cost;
    if (algo == PathAlgo::kAcyclic) ACYCLIC_SHORTEST_PATH(*G, s, ecost, dist, pred);
    else DIJKSTRA(*G, s, ecost, dist, pred);
    int via_no = net->sv_num - 1;
    WalkEnd end = WalkBack(*G, s, t, pred, [&](edge in, const leda_pnode& v) {
      if (v.utype != RGRIDND) return true;
      SIGGRID* g = v.u.p_grid;
      if (g->via_cap < 1 || via_no < 0) return false;
      g->via_num += 1;
      g->via_cap -= 1;
      SIGVIA* via = net->viaa[via_no--];
      via->p_grid = g;
      via->valid = 1;
      const double c = G->inf(in).cost;
      net->hpwl += c;
      total_wl += c;
      via_inserted += 1;
      return true;
    });
    if (end == WalkEnd::kNoPred) printf("Warning: No path found for some nets!\n");
    if (end != WalkEnd::kSource) net->hpwl = 0;
    delete G;
  }
  return via_inserted;
}

std::set<const NET*> ReadPathsIntoVias(NETLIST* p_nlist_head, int net_ct, node const* s, node const* t,
                                       GRAPH<leda_pnode, leda_pedge>** NG, node_array<edge>** pred,
                                       const char* break_line, int* count) {
  std::set<const NET*> broken;
  int ct = 0;
  for (NETLIST* p = p_nlist_head; p != nullptr && ct < net_ct; p = p->p_nxt, ct++) {
    NET* net = p->p_net;
    net->hpwl = 0;
    int via_no = net->sv_num - 1;
    WalkEnd end = WalkEnd::kNoPred;
    if (NG[ct] != nullptr && pred[ct] != nullptr) {
      end = WalkBack(*NG[ct], s[ct], t[ct], *pred[ct], [&](edge e, const leda_pnode& v) {
        if (v.utype != RGRIDND) return true;
        if (via_no < 0) return false;
        SIGVIA* via = net->viaa[via_no--];
        via->p_grid = v.u.p_grid;
        net->hpwl += NG[ct]->inf(e).cost;
        if (via->layer != v.u.p_grid->la) printf("Warning: Something wrong when mapping via locations!\n");
        return true;
      });
    }
    if (end != WalkEnd::kSource) {
      if (break_line != nullptr) fputs(break_line, stdout);
      broken.insert(net);
    }
  }
  *count = ct;
  return broken;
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
