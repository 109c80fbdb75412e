/*
 * Measures how repairable one spare group is by turning its tables into a graph and running a
 * standard algorithm on it: spanning tree, strong components, breadth-first search or maximum
 * flow. solve_msp, solve_connect and solve_num_maxflow start from constructGraph, whose result
 * sits in shared buffers that they release before returning; solve_connected_components takes its
 * edges from constructFtsvGraph. A successful build also shows that the group, its members and its
 * spares exist, which is why the lookups after it carry no null tests. solve_msp keeps a running
 * maximum across calls until ResetGraphCheckState clears it.
 */
#include "fault/variants/graph_checks.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <vector>

#include "fault/repair_graph.h"
#include "fault/tables.h"
#include "fault/variants/group_graph.h"
#include "fault/variants/tsv_access.h"
#include "platform/graph/graph.h"
#include "via/signalvia.h"

using namespace fault_variants;

int msp_max_degree = 0;
int msp_ftsv_num = 0;
int msp_stsv_num = 0;

namespace {

typedef GRAPH<leda_pnode, leda_pedge> GroupGraph;

// A Manhattan distance truncated to int (kept inside int).
int Distance(double x1, double y1, double x2, double y2) {
  // The cap comes before the cast because converting a double beyond the int range is undefined.
  // The fraction is dropped: (0, 0) to (2.6, 1.3) is 3.9 and gives 3.
  const double d = std::fabs(x1 - x2) + std::fabs(y1 - y2);
  return static_cast<int>(std::min(d, static_cast<double>(INT_MAX)));
}

// Nodes of the group's P functional TSVs and Q spares, in that order.
std::vector<node> GroupNodes(GroupGraph& G, int la, int g, int Q) {
  const std::vector<int>& members = vParts[static_cast<std::size_t>(g)];
  const int P = static_cast<int>(members.size());
  std::vector<node> nodes;
  for (int b = 0; b < P + Q; ++b) {
    leda_pnode p;
    p.utype = b < P ? VIAND : GRIDND;
    // A node's place in the returned vector equals its matrix column, so edge ends can index the
    // vector directly, whatever other nodes the graph holds.
    p.id = b;
    if (b < P) p.u.p_via = FtsvAt(la, members[static_cast<std::size_t>(b)]);
    nodes.push_back(G.new_node(p));
  }
  return nodes;
}

edge AddEdge(GroupGraph& G, node v, node w) {
  leda_pedge e;
  e.sp = v;
  e.ep = w;
  return G.new_edge(v, w, e);
}

// Adds the group graph's edges (OriedgeData: functional TSV row -> column node).
void AddGroupEdges(GroupGraph& G, const std::vector<node>& nodes, edge_array<int>* cap) {
  for (const tagEDGEVEK& e : OriedgeData) {
    const edge x = AddEdge(G, nodes[static_cast<std::size_t>(e.source)], nodes[static_cast<std::size_t>(e.end)]);
    if (cap != nullptr) (*cap)[x] = 1;
  }
}

int SpareCount(int la, int g) { return static_cast<int>(GroupEntry(GroupInsertStsv, la, g)->size()); }

}  // namespace

int solve_msp(int la, int groupid) {
  if (constructGraph(la, groupid) != 0) return -1;
  const std::vector<int>& members = vParts[static_cast<std::size_t>(groupid)];
  const std::vector<int>& spares = *GroupEntry(GroupInsertStsv, la, groupid);
  const int P = static_cast<int>(members.size()), Q = static_cast<int>(spares.size());
  GroupGraph G;
  const std::vector<node> nodes = GroupNodes(G, la, groupid, Q);
  edge_array<int> weight(G);
  // The tree ignores direction, so a pair gets an edge when each TSV lies in the other's region; a
  // one-way entry adds none.
  for (int i = 0; i < P; ++i)
    for (int j = i + 1; j < P; ++j)
      if (graphMatrix[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] == 1 &&
          graphMatrix[static_cast<std::size_t>(j)][static_cast<std::size_t>(i)] == 1) {
        const SIGVIA* a = FtsvAt(la, members[static_cast<std::size_t>(i)]);
        const SIGVIA* b = FtsvAt(la, members[static_cast<std::size_t>(j)]);
        weight[AddEdge(G, nodes[static_cast<std::size_t>(i)], nodes[static_cast<std::size_t>(j)])] =
            Distance(a->x, a->y, b->x, b->y);
      }
  // Spare edges do not consult graphMatrix: spares outside a TSV's region are joined too. One TSV
  // with three spares has three edges, all of them in the tree, and the result is 3.
  for (int b = 0; b < P; ++b)
    for (int d = 0; d < Q; ++d) {
      const SIGVIA* v = FtsvAt(la, members[static_cast<std::size_t>(b)]);
      const SIGSTSV* s = StsvAt(la, spares[static_cast<std::size_t>(d)]);
      weight[AddEdge(G, nodes[static_cast<std::size_t>(b)], nodes[static_cast<std::size_t>(P + d)])] =
          Distance(v->x, v->y, s->tsv_x, s->tsv_y);
    }
  const list<edge> tree = MIN_SPANNING_TREE(G, weight);
  node_array<int> degree(G, 0);
  for (edge e : tree) {
    ++degree[source(e)];
    ++degree[target(e)];
  }
  int largest = 0;
  for (node v : nodes) largest = std::max(largest, degree[v]);
  // Strictly greater, so on a tie the P and Q of the earlier group stay.
  if (largest > msp_max_degree) {
    msp_max_degree = largest;
    msp_ftsv_num = P;
    msp_stsv_num = Q;
  }
  G.clear();
  FreeRepairGraphMatrices();
  return largest;
}

int solve_connected_components(int la, int groupid) {
  if (constructFtsvGraph(la, groupid) != 0) return -1;
  GroupGraph G;
  const std::vector<node> nodes = GroupNodes(G, la, groupid, 0);
  for (const tagEDGEVEK& e : OriFtsvedgeData)
    AddEdge(G, nodes[static_cast<std::size_t>(e.source)], nodes[static_cast<std::size_t>(e.end)]);
  // TSVs share a component when each reaches the other along directed edges: with 0 and 1 linked
  // both ways and 2 pointing at 0 alone, the count is 2.
  node_array<int> component(G);
  const int count = STRONG_COMPONENTS(G, component);
  G.clear();
  return count;
}

int solve_connect(int la, int groupid) {
  if (constructGraph(la, groupid) != 0) return -1;
  const int P = static_cast<int>(vParts[static_cast<std::size_t>(groupid)].size());
  const int Q = SpareCount(la, groupid);
  int result = 1;
  for (int b = 0; b < P; ++b) {
    GroupGraph G;
    const std::vector<node> nodes = GroupNodes(G, la, groupid, Q);
    AddGroupEdges(G, nodes, nullptr);
    // -1 marks a node as unreached, so a spare with a distance of 0 or more was reached, perhaps
    // through other functional TSVs.
    node_array<int> dist(G, -1);
    BFS(G, nodes[static_cast<std::size_t>(b)], dist);
    int mark = 0;
    for (int v = P; v < P + Q; ++v)
      if (dist[nodes[static_cast<std::size_t>(v)]] >= 0) mark = 1;
    // The product acts as a logical and: one TSV without a reachable spare fixes the result at 0.
    result *= mark;
    G.clear();
  }
  FreeRepairGraphMatrices();
  return result;
}

int solve_num_maxflow(int la, int groupid) {
  if (constructGraph(la, groupid) != 0) return -1;
  const int P = static_cast<int>(vParts[static_cast<std::size_t>(groupid)].size());
  const int Q = SpareCount(la, groupid);
  int smallest = 1000;
  for (int b = 0; b < P; ++b) {
    GroupGraph G;
    leda_pnode terminal;
    terminal.utype = SOURCEND;
    const node s = G.new_node(terminal);
    terminal.utype = SINKND;
    const node t = G.new_node(terminal);
    const std::vector<node> nodes = GroupNodes(G, la, groupid, Q);
    edge_array<int> cap(G, 0);
    // Q does not limit the flow, since the Q spares pass on one unit each to the sink.
    cap[AddEdge(G, s, nodes[static_cast<std::size_t>(b)])] = Q;
    // Unit capacities make the flow count edge-disjoint paths. If TSV 0 points to spare 0 and TSV
    // 1, and TSV 1 points to spare 1, the flow is 2 from TSV 0 and 1 from TSV 1, so the result is
    // 1.
    AddGroupEdges(G, nodes, &cap);
    for (int d = 0; d < Q; ++d) cap[AddEdge(G, nodes[static_cast<std::size_t>(P + d)], t)] = 1;
    edge_array<int> flow(G);
    smallest = std::min(smallest, MAX_FLOW(G, s, t, cap, flow));
    G.clear();
  }
  FreeRepairGraphMatrices();
  return smallest;
}

void ResetGraphCheckState() {
  msp_max_degree = 0;
  msp_ftsv_num = 0;
  msp_stsv_num = 0;
}
