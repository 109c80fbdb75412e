/*
 * Finds shortest paths through the per-net graphs and turns them into via positions, walking each
 * path back from the sink so that the last via is met first. Edge costs live in arrays beside the
 * graphs: they can be repriced while the wire length in the edge payload stays as built.
 * SolveNetPaths only counts demand, whereas RouteNetsOneByOne and MapNetPath also take capacity;
 * ReadPathsIntoVias merely notes the chosen cells and leaves capacity to a later step.
 * GraphRelaxation owns the graphs and arrays and ties their lifetimes together.
 */
#include "via/variants/relax_graph.h"

#include <cstdio>

#include "via/variants/lagrangian.h"
#include "via/variants/variant_util.h"

namespace via_variants {

NetPathArrays::NetPathArrays(GRAPH<leda_pnode, leda_pedge>** NG, int count, bool with_lm)
    : net_ct(count > 0 ? count : 0), ecost(nullptr), lm(nullptr), dist(nullptr), pred(nullptr) {
  // At least one entry is allocated even without nets, and all start null, so the entries of
  // missing graphs can be deleted without a test.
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
    // A working copy: changes to ecost leave the payload cost intact, and total_wl and hpwl are
    // summed from the payload.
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
    // Without a predecessor the sink was not reached and its distance must not enter L.
    if (cost_from_dist && pred[t[pos]] != nil) L += (*a.dist[pos])[t[pos]];
    WalkEnd end = WalkBack(G, s[pos], t[pos], pred, [&](edge e, const leda_pnode& v) {
      if (v.utype != RGRIDND) return true;
      // Capacity is not tested here. Several nets may pile onto one cell, and via_num then shows
      // the demand that the relaxed constraints are judged by.
      v.u.p_grid->via_num += 1;
      // Skipped with cost_from_dist, since the sink's distance already contains these edges and
      // they would count twice.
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
    // The build has to run inside the loop, after the previous net has taken its slots, because
    // via_cap decides which cells become nodes.
    build(&G, &s, &t, p);
    net->hpwl = net->hpwl_ub = 0;
    // hpwl has already been zeroed above, so a skipped net does not keep an old length.
    if (G == nullptr) continue;
    if (print_sizes) printf("Number of Node and Edges (%d): %d, %d\n", ct, G->number_of_nodes(), G->number_of_edges());
    edge_array<double> ecost(*G);
    node_array<double> dist;
    node_array<edge> pred;
    edge e;
    forall_edges(e, *G) ecost[e] = G->inf(e).cost;
    if (algo == PathAlgo::kAcyclic) ACYCLIC_SHORTEST_PATH(*G, s, ecost, dist, pred);
    else DIJKSTRA(*G, s, ecost, dist, pred);
    // The walk starts at the sink and therefore meets the highest via first; with 3 vias the index
    // runs 2, 1, 0.
    int via_no = net->sv_num - 1;
    WalkEnd end = WalkBack(*G, s, t, pred, [&](edge in, const leda_pnode& v) {
      if (v.utype != RGRIDND) return true;
      SIGGRID* g = v.u.p_grid;
      // Returning false ends the walk early, which the test on WalkEnd::kSource below then treats
      // as a failed net.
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
    // A partial length would look like a very short net, so anything but a walk that reached the
    // source leaves 0.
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
    // Starting from kNoPred sends a net without a graph or predecessor array into the broken set
    // with no separate case.
    WalkEnd end = WalkEnd::kNoPred;
    if (NG[ct] != nullptr && pred[ct] != nullptr) {
      end = WalkBack(*NG[ct], s[ct], t[ct], *pred[ct], [&](edge e, const leda_pnode& v) {
        if (v.utype != RGRIDND) return true;
        if (via_no < 0) return false;
        SIGVIA* via = net->viaa[via_no--];
        // Only the position is noted; via_num and via_cap are untouched, so several nets may hold
        // the same cell after this step.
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
  // The count can be below net_ct when the list is shorter; the broken set then covers only the
  // nets actually walked.
  return broken;
}

// The caller's totals are added to, not reset, and so is net->hpwl, so each must hold its intended
// start value before the call. A refused via does not stop the walk: the remaining vias still get
// their cells and failing stays set.
WalkEnd MapNetPath(const GRAPH<leda_pnode, leda_pedge>& G, node s, node t, const node_array<edge>& pred,
                   const edge_array<double>& ecost, NET* net, bool count_net_node, double& cost, double& total_wl,
                   int& via_inserted, bool& failing, std::vector<MappedStep>* walked) {
  int via_no = net->sv_num - 1;
  return WalkBack(G, s, t, pred, [&](edge e, const leda_pnode& v) {
    const double wire = G.inf(e).cost;
    if (v.utype == NETND && count_net_node) {
      cost += ecost[e];
      net->hpwl += wire;
      total_wl += wire;
      // This step has neither cell nor via, so a reader of walked must test for null before using
      // them.
      if (walked != nullptr) walked->push_back({e, nullptr, nullptr});
      return true;
    }
    if (v.utype != RGRIDND) return true;
    if (via_no < 0) return false;
    SIGGRID* g = v.u.p_grid;
    SIGVIA* via = net->viaa[via_no--];
    via->p_grid = g;
    if (g->via_cap < 1) {
      via->valid = 0;
      failing = true;
    } else {
      g->via_num += 1;
      cost += ecost[e];
      net->hpwl += wire;
      total_wl += wire;
      via_inserted += 1;
      via->valid = 1;
      if (via->layer != g->la) printf("Warning: Something wrong when mapping via locations!\n");
    }
    // Drops for refused vias too, so the value can go below zero and shows the excess: with
    // capacity 1, the first via leaves 0 and a second, refused one leaves -1. Undoing a step
    // therefore means adding one back whether or not the via was accepted.
    g->via_cap -= 1;
    if (walked != nullptr) walked->push_back({e, g, via});
    return true;
  });
}

GraphRelaxation::GraphRelaxation(NETLIST* p_nlist_head, int tiers, SIGGRID**** p_sgrid, int gx, int gy,
                                 const Builder& build, bool with_lm)
    : tier_no(tiers), grid_x(gx), grid_y(gy) {
  // The order of this body matters: the builder needs the net count, and the path arrays are sized
  // and filled from the finished graphs.
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) net_ct++;
  BuildGridList(p_sgrid, cells, total_cap, gx, gy, tier_no);
  build(NG, s, t, lists, net_ct);
  arrays = new NetPathArrays(NG, net_ct, with_lm);
}

GraphRelaxation::~GraphRelaxation() {
  // The arrays are bound to the graphs, so they go first.
  delete arrays;
  FreeGraphNetwork(NG, s, t, lists, net_ct, tier_no, grid_x, grid_y);
}

void GraphRelaxation::Solve(PathAlgo algo, bool cost_from_dist, const char* no_path_line) {
  // SolveNetPaths only adds to these two, so each solve must start them from zero.
  L = total_wl = 0;
  SolveNetPaths(NG, s, t, *arrays, algo, cost_from_dist, no_path_line, L, total_wl);
}

// Call it after a Solve, because the evaluation works on the L that the solve produced.
void GraphRelaxation::FirstEvaluation() {
  EvaluateRelaxedConstraints(cells, L, of, norm2, &constraint_num, &constraint_var);
  CountGraphs(NG, net_ct, &nodes, &edges);
}

void ReportRelaxationEnd(RecordFile& rec, const char* tag, int of, double secs, int ct_call, int failed, int net_ct,
                         int via_inserted, double L, double total_wl) {
  printf("Solution Time:%.2f\n", secs);
  printf("After mapping (ct_call): %d\n", ct_call);
  // The factor 100.0 forces floating-point division: 3 failed nets of 40 print as 7.50%.
  printf("The number of nets failed to be viaed: %d (%.2f%%, total: %d);\nInserted Vias:%d; cost:%.2f; wire:%.2f\n",
         failed, 100.0 * failed / net_ct, net_ct, via_inserted, L, total_wl);
  // The three writes form one record line; only the last one ends it.
  rec.Printf("%s[ofalr:%d;", tag, of);
  rec.Printf("lrtime:%.2f;", secs);
  rec.Printf("netfam:%d;via_inserted:%d;cost:%.2f;wire:%.2f]\n", failed, via_inserted, L, total_wl);
}

// Counts what the graphs really hold, so the sink edges are included here, unlike in NetGraphSize.
void CountGraphs(GRAPH<leda_pnode, leda_pedge>** NG, int net_ct, int* nodes, int* edges) {
  *nodes = *edges = 0;
  for (int i = 0; i < net_ct; i++) {
    if (NG[i] == nullptr) continue;
    *nodes += NG[i]->number_of_nodes();
    *edges += NG[i]->number_of_edges();
  }
}

}  // namespace via_variants
