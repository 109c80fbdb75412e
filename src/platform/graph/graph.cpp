// Network algorithms of the graph layer, run on LEMON. Each call copies the graph into a
// lemon::SmartDigraph whose node and arc ids equal our insertion indexes, so LEMON's result
// depends only on the build order of the graph.
//
// LEMON's graph records default-construct with unset fields and are then copied into its
// vectors, which GCC reports as maybe-uninitialized inside the standard containers. LEMON (and
// so the containers' code) is included first, with that one warning off.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <lemon/bfs.h>
#include <lemon/connectivity.h>
#include <lemon/dijkstra.h>
#include <lemon/kruskal.h>
#include <lemon/network_simplex.h>
#include <lemon/preflow.h>
#include <lemon/smart_graph.h>
#pragma GCC diagnostic pop

#include "platform/graph/graph.h"

#include <climits>
#include <cstdlib>
#include <string>

namespace fp_graph {

// Does not return: callers may rely on the code after a call to it being reached only when their
// check has passed.
void fail(const char* message) { throw std::invalid_argument(message); }

void graph::fail_nil(const char* what) {
  throw std::invalid_argument(std::string(what) + ": nil handle");
}

void graph::fail_foreign(const char* what) {
  throw std::invalid_argument(std::string(what) + ": handle of another graph");
}

namespace {

using Digraph = lemon::SmartDigraph;

// G copied into LEMON: node i and arc i are our node and edge of insertion index i.
struct lemon_copy {
  // SmartDigraph numbers nodes and arcs from 0 in the order they are added. That is why L.g.id(a)
  // can be handed straight to access::edge_at when a LEMON arc has to become an edge again, as
  // dijkstra and MIN_SPANNING_TREE do.
  Digraph g;
  std::vector<Digraph::Node> nodes;
  std::vector<Digraph::Arc> arcs;

  // Builds a snapshot in time linear in nodes and edges; later changes to G do not reach it. The
  // nodes go in first because addArc needs both end nodes, and neither loop may skip or reorder an
  // element, or the ids would no longer equal the insertion indexes.
  explicit lemon_copy(const graph& G) {
    const int n = G.number_of_nodes();
    const int m = G.number_of_edges();
    g.reserveNode(n);
    g.reserveArc(m);
    nodes.reserve(static_cast<std::size_t>(n));
    arcs.reserve(static_cast<std::size_t>(m));
    for (int i = 0; i < n; ++i) nodes.push_back(g.addNode());
    for (int i = 0; i < m; ++i) {
      edge e = access::edge_at(G, i);
      arcs.push_back(g.addArc(nodes[static_cast<std::size_t>(access::id(access::source(e)))],
                              nodes[static_cast<std::size_t>(access::id(access::target(e)))]));
    }
  }
  // Makes no check of its own: v must be a non-nil node of the copied graph. The callers establish
  // this through check_member or prepare_flow first.
  Digraph::Node of(node v) const { return nodes[static_cast<std::size_t>(access::id(v))]; }
};

void check_member(const graph& G, node v, const char* what) {
  // The nil test comes first so that the owner is asked of a real handle only.
  if (!v) throw std::invalid_argument(std::string(what) + ": nil node");
  if (access::owner(v) != &G) throw std::invalid_argument(std::string(what) + ": node of another graph");
}

template <class A>
void check_bound(const graph& G, const A& array, const char* what) {
  if (!array.is_bound_to(G))
    throw std::invalid_argument(std::string(what) + ": input array is not bound to this graph");
}

// Binds an output array to G unless it already is.
template <class A, class T>
void bind_output(const graph& G, A& array, const T& x) {
  // The fill value x reaches a newly bound array only. An array already bound to G keeps its old
  // entries, so a caller that promises a value for every entry has to write them all itself.
  if (!array.is_bound_to(G)) array.init(G, x);
}

// Capacities into a LEMON arc map (64-bit, so the preflow's excesses cannot overflow).
void read_capacities(const graph& G, const edge_array<int>& cap, const lemon_copy& L,
                     Digraph::ArcMap<long long>& capm, const char* what) {
  for (int i = 0; i < G.number_of_edges(); ++i) {
    int c = cap[access::edge_at(G, i)];
    // Zero is allowed and simply closes the arc.
    if (c < 0) throw std::invalid_argument(std::string(what) + ": negative capacity");
    capm[L.arcs[static_cast<std::size_t>(i)]] = c;
  }
}

// Checks s and t and zeroes the flow; returns false when there is nothing to compute.
bool prepare_flow(const graph& G, node s, node t, const edge_array<int>& cap,
                  edge_array<int>& flow, const char* what) {
  // Capacities are checked before flow is touched. Since flow is zeroed here and the capacities
  // are read later by read_capacities, cap and flow must be different arrays; otherwise every
  // capacity would be read as 0.
  check_bound(G, cap, what);
  bind_output(G, flow, 0);
  for (int i = 0; i < G.number_of_edges(); ++i) flow[access::edge_at(G, i)] = 0;
  if (s) check_member(G, s, what);
  if (t) check_member(G, t, what);
  // A nil s or t is no error here, unlike in the path algorithms: the caller returns value 0 with
  // a zero flow on every edge. The same holds for s == t.
  return s && t && s != t;
}

int checked_value(long long value, const char* what) {
  // Each capacity fits an int but their sum need not: two parallel arcs of capacity 2000000000
  // carry 4000000000, above 2147483647. The flow on a single arc is bounded by its capacity, so
  // the per-arc casts need no such test.
  if (value > INT_MAX) throw std::overflow_error(std::string(what) + ": flow value exceeds int");
  return static_cast<int>(value);
}

template <class C>
int min_cost_max_flow(const graph& G, node s, node t, const edge_array<int>& cap,
                      const edge_array<C>& cost, edge_array<int>& flow) {
  static const char* what = "MIN_COST_MAX_FLOW";
  check_bound(G, cost, what);
  // On this early return neither the sign of the capacities nor the size of the costs has been
  // examined.
  if (!prepare_flow(G, s, t, cap, flow, what)) return 0;

  lemon_copy L(G);
  Digraph::ArcMap<long long> capm(L.g);
  read_capacities(G, cap, L, capm, what);
  Digraph::ArcMap<long long> costm(L.g);
  // The simplex works with path sums of costs next to a big artificial cost (2^62): keep
  // |cost| * (nodes + 1) well inside 62 bits.
  const long long limit = MIN_COST_FLOW_COST_LIMIT(G.number_of_nodes());
  for (int i = 0; i < G.number_of_edges(); ++i) {
    // Widened before the comparison so that int and long long costs pass the same test.
    long long c = static_cast<long long>(cost[access::edge_at(G, i)]);
    if (c > limit || c < -limit)
      throw std::overflow_error("MIN_COST_MAX_FLOW: edge cost too large for the node count");
    costm[L.arcs[static_cast<std::size_t>(i)]] = c;
  }

  // The value of a maximum flow (the first phase of the preflow suffices for it) ...
  lemon::Preflow<Digraph, Digraph::ArcMap<long long>> preflow(L.g, capm, L.of(s), L.of(t));
  // After this phase only the value is final, not the flow on the arcs; those are taken from the
  // simplex below.
  preflow.runMinCut();
  const long long value = preflow.flowValue();
  const int result = checked_value(value, what);

  // ... then the cheapest flow of that value from s to t.
  lemon::NetworkSimplex<Digraph, long long, long long> simplex(L.g);
  // Supply is value at s, -value at t and 0 elsewhere, so a larger value would be infeasible and a
  // smaller one not maximum. Costs may be negative: a cycle of negative total cost with free
  // capacity then carries flow, even when value is 0.
  simplex.upperMap(capm).costMap(costm).stSupply(L.of(s), L.of(t), value);
  if (simplex.run() != lemon::NetworkSimplex<Digraph, long long, long long>::OPTIMAL)
    throw std::runtime_error("MIN_COST_MAX_FLOW: the min-cost flow solver found no optimum");
  // Written only after an optimum is found, so a failure in the steps above leaves the zeros set
  // by prepare_flow.
  for (int i = 0; i < G.number_of_edges(); ++i)
    flow[access::edge_at(G, i)] = static_cast<int>(simplex.flow(L.arcs[static_cast<std::size_t>(i)]));
  return result;
}

template <class NT>
void dijkstra(const graph& G, node s, const edge_array<NT>& cost, node_array<NT>& dist,
              node_array<edge>& pred) {
  static const char* what = "DIJKSTRA";
  check_member(G, s, what);
  check_bound(G, cost, what);
  bind_output(G, dist, NT());
  bind_output(G, pred, static_cast<edge>(nullptr));

  lemon_copy L(G);
  Digraph::ArcMap<NT> len(L.g);
  for (int i = 0; i < G.number_of_edges(); ++i) {
    NT c = cost[access::edge_at(G, i)];
    // Dijkstra treats the distance of a settled node as final, which holds only when no edge can
    // shorten a path.
    if (c < NT()) throw std::invalid_argument("DIJKSTRA: negative edge cost");
    len[L.arcs[static_cast<std::size_t>(i)]] = c;
  }
  lemon::Dijkstra<Digraph, Digraph::ArcMap<NT>> d(L.g, len);
  d.run(L.of(s));
  for (int i = 0; i < G.number_of_nodes(); ++i) {
    node v = access::node_at(G, i);
    Digraph::Node n = L.nodes[static_cast<std::size_t>(i)];
    if (d.reached(n)) {
      dist[v] = d.dist(n);
      Digraph::Arc a = d.predArc(n);
      // The start node is reached without an arc, so its pred is nil.
      pred[v] = a == lemon::INVALID ? nullptr : access::edge_at(G, L.g.id(a));
    } else {
      // An unreached node gets distance 0, the same as s. Tell them apart by pred: a nil pred at a
      // node other than s means there is no path to it.
      dist[v] = NT();
      pred[v] = nullptr;
    }
  }
}

template <class NT>
bool acyclic_shortest_path(const graph& G, node s, const edge_array<NT>& cost,
                           node_array<NT>& dist, node_array<edge>& pred) {
  static const char* what = "ACYCLIC_SHORTEST_PATH";
  check_member(G, s, what);
  check_bound(G, cost, what);
  bind_output(G, dist, NT());
  bind_output(G, pred, static_cast<edge>(nullptr));
  const int n = G.number_of_nodes();
  // Every entry is reset before the cycle test, so a false return leaves distances 0 and preds
  // nil, not results of an earlier call. It also gives s its starting distance 0.
  for (int i = 0; i < n; ++i) {
    node v = access::node_at(G, i);
    dist[v] = NT();
    pred[v] = nullptr;
  }

  lemon_copy L(G);
  Digraph::NodeMap<int> position(L.g);
  // A cycle anywhere in G gives false, even one that cannot be reached from s.
  if (!lemon::checkedTopologicalSort(L.g, position)) return false;
  std::vector<int> order(static_cast<std::size_t>(n));
  // Inverts the position map: nodes 0, 1, 2 at positions 2, 0, 1 give the order 1, 2, 0.
  for (int i = 0; i < n; ++i)
    order[static_cast<std::size_t>(position[L.nodes[static_cast<std::size_t>(i)]])] = i;

  // Relax every edge once, tails in topological order, out-edges in insertion order.
  std::vector<char> reached(static_cast<std::size_t>(n), 0);
  reached[static_cast<std::size_t>(access::id(s))] = 1;
  for (int pos = 0; pos < n; ++pos) {
    const int ui = order[static_cast<std::size_t>(pos)];
    // Skips nodes with no path from s, among them all those placed before s; their distance 0 is
    // only a placeholder and must not be extended.
    if (!reached[static_cast<std::size_t>(ui)]) continue;
    node u = access::node_at(G, ui);
    // Final at this point: every edge into u has its tail earlier in the order and has been
    // relaxed. Negative costs are therefore allowed here.
    const NT du = dist[u];
    for (edge e = access::first_out(u); e; e = access::next_out(e)) {
      node w = access::target(e);
      const std::size_t wi = static_cast<std::size_t>(access::id(w));
      const NT cand = du + cost[e];
      // The flag stands in for an infinite distance. With a first candidate of 5, the test 5 < 0
      // against the placeholder would fail and w would stay unreached. The strict comparison keeps
      // the edge found first when two paths cost the same.
      if (!reached[wi] || cand < dist[w]) {
        reached[wi] = 1;
        dist[w] = cand;
        pred[w] = e;
      }
    }
  }
  return true;
}

}  // namespace
}  // namespace fp_graph

using fp_graph::access;

long long MIN_COST_FLOW_COST_LIMIT(int node_count) {
  // With 999 nodes the limit is 2305843009213693951 / 1000 = 2305843009213693. The count is
  // widened before 1 is added, so INT_MAX does not overflow, and a negative count is taken as 0,
  // so the divisor is at least 1. MinCostFlowNetwork uses the same limit and has to stay in step
  // with min_cost_max_flow.
  return (LLONG_MAX / 4) / (static_cast<long long>(node_count < 0 ? 0 : node_count) + 1);
}

int MIN_COST_MAX_FLOW(const fp_graph::graph& G, node s, node t, const edge_array<int>& cap,
                      const edge_array<int>& cost, edge_array<int>& flow) {
  return fp_graph::min_cost_max_flow(G, s, t, cap, cost, flow);
}

int MIN_COST_MAX_FLOW(const fp_graph::graph& G, node s, node t, const edge_array<int>& cap,
                      const edge_array<long long>& cost, edge_array<int>& flow) {
  return fp_graph::min_cost_max_flow(G, s, t, cap, cost, flow);
}

int MAX_FLOW(const fp_graph::graph& G, node s, node t, const edge_array<int>& cap,
             edge_array<int>& flow) {
  using namespace fp_graph;
  static const char* what = "MAX_FLOW";
  if (!prepare_flow(G, s, t, cap, flow, what)) return 0;
  lemon_copy L(G);
  Digraph::ArcMap<long long> capm(L.g);
  read_capacities(G, cap, L, capm, what);
  lemon::Preflow<Digraph, Digraph::ArcMap<long long>> preflow(L.g, capm, L.of(s), L.of(t));
  preflow.run();  // both phases: a real flow, not only a preflow
  // Checked before any arc flow is copied, so an overflow leaves flow all zero.
  const int result = checked_value(preflow.flowValue(), what);
  for (int i = 0; i < G.number_of_edges(); ++i)
    flow[access::edge_at(G, i)] = static_cast<int>(preflow.flow(L.arcs[static_cast<std::size_t>(i)]));
  return result;
}

void DIJKSTRA(const fp_graph::graph& G, node s, const edge_array<int>& cost,
              node_array<int>& dist, node_array<edge>& pred) {
  fp_graph::dijkstra(G, s, cost, dist, pred);
}

void DIJKSTRA(const fp_graph::graph& G, node s, const edge_array<double>& cost,
              node_array<double>& dist, node_array<edge>& pred) {
  fp_graph::dijkstra(G, s, cost, dist, pred);
}

bool ACYCLIC_SHORTEST_PATH(const fp_graph::graph& G, node s, const edge_array<int>& cost,
                           node_array<int>& dist, node_array<edge>& pred) {
  return fp_graph::acyclic_shortest_path(G, s, cost, dist, pred);
}

bool ACYCLIC_SHORTEST_PATH(const fp_graph::graph& G, node s, const edge_array<double>& cost,
                           node_array<double>& dist, node_array<edge>& pred) {
  return fp_graph::acyclic_shortest_path(G, s, cost, dist, pred);
}

void BFS(const fp_graph::graph& G, node s, node_array<int>& dist) {
  using namespace fp_graph;
  check_member(G, s, "BFS");
  bind_output(G, dist, -1);
  lemon_copy L(G);
  lemon::Bfs<Digraph> bfs(L.g);
  bfs.run(L.of(s));
  for (int i = 0; i < G.number_of_nodes(); ++i) {
    Digraph::Node n = L.nodes[static_cast<std::size_t>(i)];
    // Distances count arcs followed in their direction, with 0 at s. Unreached nodes are not
    // written: they hold -1 in an array bound by this call, and their earlier entry in one that
    // was bound before.
    if (bfs.reached(n)) dist[access::node_at(G, i)] = bfs.dist(n);
  }
}

list<edge> MIN_SPANNING_TREE(const fp_graph::graph& G, const edge_array<int>& cost) {
  using namespace fp_graph;
  check_bound(G, cost, "MIN_SPANNING_TREE");
  lemon_copy L(G);
  // Arcs by rising cost, equal costs in insertion order; Kruskal ignores arc directions.
  std::vector<std::pair<Digraph::Arc, int>> sorted;
  sorted.reserve(L.arcs.size());
  for (int i = 0; i < G.number_of_edges(); ++i)
    sorted.emplace_back(L.arcs[static_cast<std::size_t>(i)], cost[access::edge_at(G, i)]);
  // Given a sequence of pairs, LEMON's kruskal takes the arcs in the order handed over, so the
  // sorting must be done here. Stability makes the choice among equal costs depend on insertion
  // order alone.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const std::pair<Digraph::Arc, int>& a, const std::pair<Digraph::Arc, int>& b) {
                     return a.second < b.second;
                   });
  std::vector<Digraph::Arc> tree;
  // An arc is accepted when it joins two separate trees. A triangle with costs 2, 1, 1 on edges 0,
  // 1, 2 is tried as 1, 2, 0 and yields edges 1 and 2. A graph that is not connected yields a
  // spanning forest.
  lemon::kruskal(L.g, sorted, std::back_inserter(tree));
  list<edge> result;
  for (Digraph::Arc a : tree) result.append(access::edge_at(G, L.g.id(a)));
  return result;
}

int STRONG_COMPONENTS(const fp_graph::graph& G, node_array<int>& compnum) {
  using namespace fp_graph;
  bind_output(G, compnum, 0);
  lemon_copy L(G);
  Digraph::NodeMap<int> comp(L.g);
  const int count = lemon::stronglyConnectedComponents(L.g, comp);
  // Renumber so that components are numbered by their first node in insertion order.
  std::vector<int> renumber(static_cast<std::size_t>(count), -1);
  int next = 0;
  for (int i = 0; i < G.number_of_nodes(); ++i) {
    // A reference, so the number given at a component's first node is kept for its later ones.
    // LEMON numbers 2, 0, 2, 1 become 0, 1, 0, 2, which frees callers from LEMON's own numbering.
    int& r = renumber[static_cast<std::size_t>(comp[L.nodes[static_cast<std::size_t>(i)]])];
    if (r < 0) r = next++;
    compnum[access::node_at(G, i)] = r;
  }
  return count;
}

bool TOPSORT(const fp_graph::graph& G, node_array<int>& ord) {
  using namespace fp_graph;
  bind_output(G, ord, 0);
  lemon_copy L(G);
  Digraph::NodeMap<int> position(L.g);
  const bool acyclic = lemon::checkedTopologicalSort(L.g, position);
  // Positions start at 1, so 0 at every node marks a graph with a cycle. In that case the position
  // map is incomplete and is not read.
  for (int i = 0; i < G.number_of_nodes(); ++i)
    ord[access::node_at(G, i)] = acyclic ? position[L.nodes[static_cast<std::size_t>(i)]] + 1 : 0;
  return acyclic;
}
