// The network algorithms against independent textbook references on small random graphs.
#include "platform/graph/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <limits>
#include <ostream>
#include <queue>
#include <random>
#include <set>
#include <stdexcept>
#include <vector>

namespace {

// Small random networks are drawn as plain arc lists, answered by simple references that see just
// those lists, and answered again by the graph layer on a GRAPH made from the same list. Nodes and
// edges are created in index order, so position k in the arc list and in the edge handles means
// the same arc; the comparisons depend on that. Where several optimal answers can exist, a test
// compares the value or cost and checks that the result is feasible, not which arcs were picked.
// Seeds are fixed, so a failing case can be run again.
struct NodeInfo {
  int id = 0;
};
struct EdgeInfo {
  int id = 0;
};
using Graph = GRAPH<NodeInfo, EdgeInfo>;

// A plain description of a graph; the references work on it, the layer on a GRAPH built from it.
struct Arc {
  // Indices from 0 to n - 1, not handles; equal values make a self-loop and repeated pairs make
  // parallel arcs.
  int u, v;
  // Kept in 64 bits so that the references can sum them freely; arc_values converts to the type a
  // solver is called with.
  long long cap, cost;
};
struct Net {
  int n = 0;
  std::vector<Arc> arcs;
};

// The handles belong to G, so they are usable just as long as this object lives and G is not
// cleared.
struct Built {
  Graph G;
  std::vector<node> nodes;
  std::vector<edge> edges;
};

// Appends to b, so b must come in empty: with older entries, index k would no longer name arc k.
// The payload ids repeat the indices, which lets a test get from a handle back to its index.
void build(const Net& net, Built& b) {
  for (int i = 0; i < net.n; ++i) b.nodes.push_back(b.G.new_node(NodeInfo{i}));
  for (std::size_t k = 0; k < net.arcs.size(); ++k)
    b.edges.push_back(b.G.new_edge(b.nodes[static_cast<std::size_t>(net.arcs[k].u)],
                                   b.nodes[static_cast<std::size_t>(net.arcs[k].v)],
                                   EdgeInfo{static_cast<int>(k)}));
}

// An edge array holding one field (capacity or cost) of every arc, converted to T.
template <class T>
edge_array<T> arc_values(const Net& net, const Built& b, long long Arc::*field) {
  edge_array<T> a(b.G);
  // The cast narrows silently, so the values must fit T; the test with costs up to 10^12 therefore
  // asks for long long.
  for (std::size_t k = 0; k < net.arcs.size(); ++k) a[b.edges[k]] = static_cast<T>(net.arcs[k].*field);
  return a;
}

// Random multigraph; dag: every arc leads forward in a random hidden order (so insertion order
// is not topological). Self-loops only when not dag.
Net random_net(unsigned seed, int n, int m, int maxcap, int mincost, int maxcost, bool dag) {
  std::mt19937 rng(seed);
  // rank[i] is the place of node i in the hidden order. It is shuffled even when dag is false,
  // which uses up random numbers, so moving this would change the networks.
  std::vector<int> rank(static_cast<std::size_t>(n));
  for (int i = 0; i < n; ++i) rank[static_cast<std::size_t>(i)] = i;
  std::shuffle(rank.begin(), rank.end(), rng);
  std::uniform_int_distribution<int> pick(0, n - 1), cap(0, maxcap), cost(mincost, maxcost);
  Net net;
  net.n = n;
  // A while loop, because a draw can be thrown away below. With dag set, n = 1 and m > 0 it would
  // never end, as each draw would be a self-loop.
  while (static_cast<int>(net.arcs.size()) < m) {
    int u = pick(rng), v = pick(rng);
    if (dag) {
      if (u == v) continue;
      // Turns the arc so that it climbs in rank: with rank 4 at u and 1 at v the ends are
      // exchanged. Ranks are distinct, so a path climbs strictly and can never return to its
      // start.
      if (rank[static_cast<std::size_t>(u)] > rank[static_cast<std::size_t>(v)]) std::swap(u, v);
    }
    // A braced list is evaluated from left to right, so the capacity is drawn before the cost.
    // Parentheses would leave that order open.
    net.arcs.push_back(Arc{u, v, cap(rng), cost(rng)});
  }
  return net;
}

// ---- references ---------------------------------------------------------------------------

const long long INF = std::numeric_limits<long long>::max() / 4;

// Bellman-Ford distances from s (INF = unreachable); requires no negative cycle reachable.
std::vector<long long> bellman_ford(const Net& net, int s, bool unit = false) {
  std::vector<long long> d(static_cast<std::size_t>(net.n), INF);
  d[static_cast<std::size_t>(s)] = 0;
  // A shortest path has at most n - 1 arcs, so n rounds are enough, and the last one finds nothing
  // to change unless a negative cycle is reachable.
  for (int round = 0; round < net.n; ++round) {
    bool changed = false;
    for (const Arc& a : net.arcs) {
      long long du = d[static_cast<std::size_t>(a.u)];
      // With unit set, the distance is the number of arcs, which serves as the reference for BFS
      // and, compared with INF, for plain reachability.
      long long c = unit ? 1 : a.cost;
      // The INF test keeps unreached nodes from relaxing others: with a cost of -5, INF - 5 would
      // be below INF and its head would pass for reached.
      if (du < INF && du + c < d[static_cast<std::size_t>(a.v)]) {
        d[static_cast<std::size_t>(a.v)] = du + c;
        changed = true;
      }
    }
    if (!changed) break;
  }
  return d;
}

// Successive shortest paths with Bellman-Ford on the residual network: the maximum flow value
// and its least cost (valid when the network has no negative cycle).
struct FlowResult {
  long long value = 0, cost = 0;
};
FlowResult ssp_min_cost_max_flow(const Net& net, int s, int t) {
  struct R {
    int to;
    long long cap, cost;
  };
  std::vector<R> res;
  std::vector<std::vector<int>> out(static_cast<std::size_t>(net.n));
  for (const Arc& a : net.arcs) {
    // Arc k of the net goes to res[2k] and its reverse to res[2k + 1], so index ^ 1 leads from
    // either one to the other: arc 3 sits at 6 and 7. Nothing else may be pushed into res, or the
    // pairs break.
    out[static_cast<std::size_t>(a.u)].push_back(static_cast<int>(res.size()));
    res.push_back(R{a.v, a.cap, a.cost});
    out[static_cast<std::size_t>(a.v)].push_back(static_cast<int>(res.size()));
    // The reverse starts with no capacity and the negated cost, so cancelling a unit of flow later
    // refunds what it cost.
    res.push_back(R{a.u, 0, -a.cost});
  }
  FlowResult r;
  // Needed for the loop below to end: with s == t the path is empty, push would stay INF, and t
  // would be reached again in each pass.
  if (s == t) return r;
  // Each pass sends flow along a cheapest residual path, which keeps the flow cheapest for its
  // value. Once t cannot be reached the value is also maximal, so both results hold on return.
  for (;;) {
    std::vector<long long> d(static_cast<std::size_t>(net.n), INF);
    std::vector<int> via(static_cast<std::size_t>(net.n), -1);
    d[static_cast<std::size_t>(s)] = 0;
    for (int round = 0; round < net.n; ++round) {
      bool changed = false;
      for (int u = 0; u < net.n; ++u) {
        if (d[static_cast<std::size_t>(u)] >= INF) continue;
        for (int k : out[static_cast<std::size_t>(u)]) {
          const R& x = res[static_cast<std::size_t>(k)];
          if (x.cap > 0 && d[static_cast<std::size_t>(u)] + x.cost < d[static_cast<std::size_t>(x.to)]) {
            d[static_cast<std::size_t>(x.to)] = d[static_cast<std::size_t>(u)] + x.cost;
            // Remembers the arc by which the node was last improved; the path is read back from t
            // through these entries.
            via[static_cast<std::size_t>(x.to)] = k;
            changed = true;
          }
        }
      }
      if (!changed) break;
    }
    if (d[static_cast<std::size_t>(t)] >= INF) return r;
    // Becomes the smallest residual capacity on the path. Arcs in via had capacity above 0 and
    // capacities are whole numbers, so push is at least 1 and the passes come to an end.
    long long push = INF;
    // via[v] is the arc into v, and the head of its partner is the node it came from, so this
    // walks backwards from t to s.
    for (int v = t; v != s; v = res[static_cast<std::size_t>(via[static_cast<std::size_t>(v)] ^ 1)].to)
      push = std::min(push, res[static_cast<std::size_t>(via[static_cast<std::size_t>(v)])].cap);
    for (int v = t; v != s; v = res[static_cast<std::size_t>(via[static_cast<std::size_t>(v)] ^ 1)].to) {
      // What the arc loses its partner gains, so the two capacities always add up to the original
      // one and later passes can take the flow back.
      res[static_cast<std::size_t>(via[static_cast<std::size_t>(v)])].cap -= push;
      res[static_cast<std::size_t>(via[static_cast<std::size_t>(v)] ^ 1)].cap += push;
    }
    r.value += push;
    // d[t] is the cost of one unit along this path: pushing 3 units at distance 7 adds 21.
    r.cost += push * d[static_cast<std::size_t>(t)];
  }
}

// Checks capacities and conservation of a flow of the given value; returns its cost.
long long check_flow(const Net& net, const Built& b, int s, int t, const edge_array<int>& flow,
                     long long value) {
  // Inflow minus outflow for each node; a self-loop subtracts and adds the same amount and so
  // drops out.
  std::vector<long long> balance(static_cast<std::size_t>(net.n), 0);
  long long cost = 0;
  for (std::size_t k = 0; k < net.arcs.size(); ++k) {
    const Arc& a = net.arcs[k];
    long long f = flow[b.edges[k]];
    EXPECT_GE(f, 0) << "edge " << k;
    EXPECT_LE(f, a.cap) << "edge " << k;
    balance[static_cast<std::size_t>(a.u)] -= f;
    balance[static_cast<std::size_t>(a.v)] += f;
    cost += f * a.cost;
  }
  for (int v = 0; v < net.n; ++v) {
    // For a value of 5 the source must show -5, the sink 5 and the other nodes 0.
    long long want = v == s ? -value : (v == t ? value : 0);
    // The line above picks -value here, but what leaves a node that is both source and sink also
    // comes back to it.
    if (s == t && v == s) want = 0;
    EXPECT_EQ(balance[static_cast<std::size_t>(v)], want) << "node " << v;
  }
  return cost;
}

// ---- min-cost max-flow ---------------------------------------------------------------------

struct FlowCase {
  // The bounds are inclusive. A negative mincost may be given only with dag set, because the
  // reference needs a network without negative cycles.
  unsigned seed;
  int n, m, maxcap, mincost, maxcost;
  bool dag;
};
// googletest prints the parameter through this operator when a case fails.
std::ostream& operator<<(std::ostream& os, const FlowCase& c) {
  return os << "seed " << c.seed << " n " << c.n << " m " << c.m << (c.dag ? " dag" : "");
}

class MinCostMaxFlow : public ::testing::TestWithParam<FlowCase> {};

TEST_P(MinCostMaxFlow, MatchesSuccessiveShortestPaths) {
  const FlowCase c = GetParam();
  Net net = random_net(c.seed, c.n, c.m, c.maxcap, c.mincost, c.maxcost, c.dag);
  Built b;
  build(net, b);
  const edge_array<int> cap = arc_values<int>(net, b, &Arc::cap), cost = arc_values<int>(net, b, &Arc::cost);
  // Starts at -7, so an arc the solver fails to write in the first solve breaks the lower bound in
  // check_flow. Later solves find the previous flow in the array and must overwrite it.
  edge_array<int> flow(b.G, -7);
  // Pairs nodes from both ends. For n = 5 the pairs are 0-4, 1-3, 2-2 and 3-1, so the s == t case
  // is covered too; for n = 2 both directions are tried.
  for (int s = 0; s < std::min(c.n, 4); ++s) {
    const int t = c.n - 1 - s;
    FlowResult want = ssp_min_cost_max_flow(net, s, t);
    int value = MIN_COST_MAX_FLOW(b.G, b.nodes[static_cast<std::size_t>(s)],
                                  b.nodes[static_cast<std::size_t>(t)], cap, cost, flow);
    EXPECT_EQ(value, want.value) << "s=" << s << " t=" << t;
    // The optimal flow need not be unique, so it is checked for feasibility and least cost and not
    // arc by arc.
    EXPECT_EQ(check_flow(net, b, s, t, flow, value), want.cost) << "s=" << s << " t=" << t;

    // Left unbound, so MAX_FLOW has to bind it to the graph itself. The cost that check_flow
    // returns below is ignored, since a maximum flow need not be a cheap one.
    edge_array<int> mf;
    EXPECT_EQ(MAX_FLOW(b.G, b.nodes[static_cast<std::size_t>(s)], b.nodes[static_cast<std::size_t>(t)],
                       cap, mf),
              want.value);
    check_flow(net, b, s, t, mf, want.value);
  }
}

// Seed 7 has cost 0 throughout, so its maximum flows all tie. Seeds 8 and 9 have negative costs
// and are therefore acyclic.
INSTANTIATE_TEST_SUITE_P(
    RandomNetworks, MinCostMaxFlow,
    ::testing::Values(FlowCase{1, 2, 3, 3, 0, 5, false}, FlowCase{2, 5, 12, 4, 0, 9, false},
                      FlowCase{3, 8, 30, 5, 0, 20, false}, FlowCase{4, 12, 60, 3, 0, 100, false},
                      FlowCase{5, 20, 120, 6, 0, 1000, false}, FlowCase{6, 30, 90, 2, 0, 3, false},
                      FlowCase{7, 10, 40, 1, 0, 0, false}, FlowCase{8, 15, 70, 4, -50, 50, true},
                      FlowCase{9, 25, 150, 5, -9, 30, true}, FlowCase{10, 40, 300, 8, 0, 500, false}),
    [](const ::testing::TestParamInfo<FlowCase>& i) {
      // Test names may hold only letters, digits and underscores and must be unique, so the
      // printed form with its spaces cannot serve; the seed tells the cases apart.
      return "seed" + std::to_string(i.param.seed) + "_n" + std::to_string(i.param.n) + "_m" + std::to_string(i.param.m) +
             (i.param.dag ? "_dag" : "");
    });

// A via-to-cell assignment network: unit source edges, candidate edges with distance costs,
// convex capacity segments of every cell towards the sink.
Net via_cell_net(unsigned seed, int vias, int cells, int candidates) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> cell(0, cells - 1), dist(0, 60), vcap(1, 4);
  Net net;
  const int s = 0, t = 1;
  // Nodes 0 and 1 are taken by s and t; from here on n is also the next free index, so each n++
  // hands out a new node.
  net.n = 2;
  std::vector<int> cell_node(static_cast<std::size_t>(cells));
  for (int c = 0; c < cells; ++c) {
    cell_node[static_cast<std::size_t>(c)] = net.n++;
    int segs = vcap(rng);
    for (int k = 0; k < segs; ++k) {
      int seg = net.n++;
      // Each unit of cell capacity gets its own node and price. With segs = 3 the prices are 10,
      // 13 and 2, and a cheapest flow takes the 2 first whatever the order of creation; with segs
      // = 1 there is just the 2.
      net.arcs.push_back(Arc{cell_node[static_cast<std::size_t>(c)], seg, 1, k + 1 == segs ? 2 : 10 + 3 * k});
      net.arcs.push_back(Arc{seg, t, 1, 0});
    }
  }
  for (int v = 0; v < vias; ++v) {
    int vn = net.n++;
    // Capacity 1 lets a via be assigned at most once, so the flow value is the number of vias that
    // found a cell.
    net.arcs.push_back(Arc{s, vn, 1, 0});
    // A set, so the candidates are distinct cells and come out in ascending order. The loop needs
    // candidates <= cells to end; the test asks for 5 of 25.
    std::set<int> chosen;
    while (static_cast<int>(chosen.size()) < candidates) chosen.insert(cell(rng));
    for (int c : chosen) net.arcs.push_back(Arc{vn, cell_node[static_cast<std::size_t>(c)], 1, dist(rng)});
  }
  return net;
}

TEST(MinCostMaxFlowShapes, ViaToCellNetworkMatchesReferenceAndIsDeterministic) {
  for (unsigned seed : {21u, 22u, 23u}) {
    Net net = via_cell_net(seed, 40, 25, 5);
    std::vector<std::vector<int>> runs;
    // Both runs build a new graph from the same list. Costs can tie, so equal flows show that ties
    // are broken the same way, which equal cost alone would not.
    for (int run = 0; run < 2; ++run) {
      Built b;
      build(net, b);
      const edge_array<int> cap = arc_values<int>(net, b, &Arc::cap), cost = arc_values<int>(net, b, &Arc::cost);
      edge_array<int> flow;
      FlowResult want = ssp_min_cost_max_flow(net, 0, 1);
      int value = MIN_COST_MAX_FLOW(b.G, b.nodes[0], b.nodes[1], cap, cost, flow);
      EXPECT_EQ(value, want.value);
      EXPECT_EQ(check_flow(net, b, 0, 1, flow, value), want.cost);
      std::vector<int> f;
      for (edge e : b.edges) f.push_back(flow[e]);
      // The same graph solved again gives the same flow.
      edge_array<int> again;
      // Solving twice on one graph would show any state that the first solve leaves behind and the
      // second one reads.
      MIN_COST_MAX_FLOW(b.G, b.nodes[0], b.nodes[1], cap, cost, again);
      for (std::size_t k = 0; k < b.edges.size(); ++k) EXPECT_EQ(again[b.edges[k]], f[k]);
      runs.push_back(f);
    }
    EXPECT_EQ(runs[0], runs[1]) << "same build order, different flows";
  }
}

TEST(MinCostMaxFlowShapes, WideCostsInSixtyFourBits) {
  // Costs of the powers-of-ten kind beyond int, on a small network.
  Net net = random_net(31, 9, 30, 3, 0, 1, false);
  std::mt19937 rng(5);
  std::uniform_int_distribution<int> exponent(0, 12);
  for (Arc& a : net.arcs) {
    long long c = 1;
    // Replaces the drawn cost by a power of ten from 1 to 10^12, so cheap and very dear arcs meet
    // in one network.
    for (int i = exponent(rng); i > 0; --i) c *= 10;
    a.cost = c;
  }
  Built b;
  build(net, b);
  const edge_array<int> cap = arc_values<int>(net, b, &Arc::cap);
  edge_array<long long> cost = arc_values<long long>(net, b, &Arc::cost);
  edge_array<int> flow;
  FlowResult want = ssp_min_cost_max_flow(net, 0, 8);
  // Guards the test itself: with no flow from 0 to 8 the comparisons would reduce to 0 == 0.
  ASSERT_GT(want.value, 0);
  int value = MIN_COST_MAX_FLOW(b.G, b.nodes[0], b.nodes[8], cap, cost, flow);
  EXPECT_EQ(value, want.value);
  EXPECT_EQ(check_flow(net, b, 0, 8, flow, value), want.cost);

  cost[b.edges[0]] = LLONG_MAX / 8;  // beyond what the solver can sum safely
  EXPECT_THROW(MIN_COST_MAX_FLOW(b.G, b.nodes[0], b.nodes[8], cap, cost, flow), std::overflow_error);
  // The published limit is exactly the largest accepted cost.
  const long long limit = MIN_COST_FLOW_COST_LIMIT(b.G.number_of_nodes());
  // Tests the limit from both sides, changing only edge 0: the limit passes and one more is
  // refused.
  cost[b.edges[0]] = limit;
  EXPECT_NO_THROW(MIN_COST_MAX_FLOW(b.G, b.nodes[0], b.nodes[8], cap, cost, flow));
  cost[b.edges[0]] = limit + 1;
  EXPECT_THROW(MIN_COST_MAX_FLOW(b.G, b.nodes[0], b.nodes[8], cap, cost, flow), std::overflow_error);
}

TEST(MinCostMaxFlowShapes, DegenerateInputsGiveZero) {
  Graph empty;
  edge_array<int> cap(empty), cost(empty), flow(empty);
  // nil is accepted as source and sink here, with no node to name; the arrays are still bound to
  // the empty graph.
  EXPECT_EQ(MIN_COST_MAX_FLOW(empty, nil, nil, cap, cost, flow), 0);
  EXPECT_EQ(MAX_FLOW(empty, nil, nil, cap, flow), 0);

  Graph G;
  node a = G.new_node(), b = G.new_node(), c = G.new_node();
  edge ab = G.new_edge(a, b), ba = G.new_edge(b, a), cc = G.new_edge(c, c);
  // init moves the arrays from the empty graph to G.
  cap.init(G, 5);
  cost.init(G, 1);
  // The 9s must be gone even when the solver has nothing to send: arcs left untouched would make
  // the sum below 27.
  flow.init(G, 9);
  EXPECT_EQ(MIN_COST_MAX_FLOW(G, a, a, cap, cost, flow), 0);  // s == t
  EXPECT_EQ(flow[ab] + flow[ba] + flow[cc], 0);
  EXPECT_EQ(MIN_COST_MAX_FLOW(G, a, c, cap, cost, flow), 0);  // t not reachable
  EXPECT_EQ(flow[ab] + flow[ba] + flow[cc], 0);
  EXPECT_EQ(MIN_COST_MAX_FLOW(G, b, a, cap, cost, flow), 5);
  EXPECT_EQ(flow[ba], 5);
  EXPECT_EQ(flow[ab], 0);  // no useless circulation on a positive-cost cycle

  cap[ab] = -1;
  EXPECT_THROW(MIN_COST_MAX_FLOW(G, a, b, cap, cost, flow), std::invalid_argument);
  // cap still holds the -1, but this call passes foreign in its place, so the refusal is about an
  // array bound to another graph.
  edge_array<int> foreign(empty);
  EXPECT_THROW(MIN_COST_MAX_FLOW(G, a, b, foreign, cost, flow), std::invalid_argument);
}

// ---- shortest paths ------------------------------------------------------------------------

struct PathCase {
  unsigned seed;
  // mincost is used by the acyclic test alone; the Dijkstra test draws costs from 0, as negative
  // ones are refused.
  int n, m, mincost, maxcost;
};
std::ostream& operator<<(std::ostream& os, const PathCase& c) {
  return os << "seed " << c.seed << " n " << c.n << " m " << c.m;
}

template <class NT>
void check_paths(const Net& net, const Built& b, int s, const node_array<NT>& dist,
                 const node_array<edge>& pred, const edge_array<NT>& cost) {
  // The reference gives distances only. Equally short paths can differ in their last edge, so pred
  // is checked for consistency with dist and not against a fixed tree.
  std::vector<long long> want = bellman_ford(net, s);
  for (int v = 0; v < net.n; ++v) {
    node x = b.nodes[static_cast<std::size_t>(v)];
    if (want[static_cast<std::size_t>(v)] >= INF) {
      // Unreached nodes read 0, not a large number, so dist alone cannot tell them from a node at
      // distance 0; pred must be nil as well.
      EXPECT_EQ(dist[x], NT(0)) << "unreached node " << v;
      EXPECT_EQ(pred[x], nil) << "unreached node " << v;
      continue;
    }
    EXPECT_EQ(dist[x], NT(want[static_cast<std::size_t>(v)])) << "node " << v;
    // The source keeps nil even if a self-loop or a cycle of cost 0 leads back to it.
    if (v == s) {
      EXPECT_EQ(pred[x], nil);
      continue;
    }
    edge e = pred[x];
    // Must stop here on nil, since target(nil) would throw. ASSERT leaves check_paths only, so the
    // calling test goes on with its next source.
    ASSERT_NE(e, nil) << "node " << v;
    EXPECT_EQ(target(e), x);
    // The edge must account for the whole distance: 7 at its source and cost 3 require 10 here.
    // Costs are small whole numbers, so the comparison is exact for double too.
    EXPECT_EQ(dist[source(e)] + cost[e], dist[x]) << "node " << v;
  }
}

class ShortestPaths : public ::testing::TestWithParam<PathCase> {};

TEST_P(ShortestPaths, DijkstraMatchesBellmanFord) {
  const PathCase c = GetParam();
  Net net = random_net(c.seed, c.n, c.m, 1, 0, c.maxcost, false);
  Built b;
  build(net, b);
  const edge_array<double> dcost = arc_values<double>(net, b, &Arc::cost);
  const edge_array<int> icost = arc_values<int>(net, b, &Arc::cost);
  for (int s = 0; s < c.n; s += 3) {
    node_array<double> dd;
    node_array<edge> pd;
    DIJKSTRA(b.G, b.nodes[static_cast<std::size_t>(s)], dcost, dd, pd);
    check_paths(net, b, s, dd, pd, dcost);
    // Filled with 123 beforehand, whereas dd comes unbound: both kinds of array must end with 0 at
    // unreached nodes.
    node_array<int> di(b.G, 123);
    node_array<edge> pi(b.G);
    DIJKSTRA(b.G, b.nodes[static_cast<std::size_t>(s)], icost, di, pi);
    check_paths(net, b, s, di, pi, icost);
  }
}

TEST_P(ShortestPaths, AcyclicShortestPathMatchesBellmanFord) {
  const PathCase c = GetParam();
  // Acyclic networks allow negative costs without negative cycles, so Bellman-Ford stays valid as
  // the reference.
  Net net = random_net(c.seed, c.n, c.m, 1, c.mincost, c.maxcost, true);
  Built b;
  build(net, b);
  const edge_array<double> dcost = arc_values<double>(net, b, &Arc::cost);
  const edge_array<int> icost = arc_values<int>(net, b, &Arc::cost);
  for (int s = 0; s < c.n; s += 2) {
    node_array<double> dd;
    node_array<edge> pd;
    EXPECT_TRUE(ACYCLIC_SHORTEST_PATH(b.G, b.nodes[static_cast<std::size_t>(s)], dcost, dd, pd));
    check_paths(net, b, s, dd, pd, dcost);
    node_array<int> di;
    node_array<edge> pi;
    EXPECT_TRUE(ACYCLIC_SHORTEST_PATH(b.G, b.nodes[static_cast<std::size_t>(s)], icost, di, pi));
    check_paths(net, b, s, di, pi, icost);
  }
}

// Seed 41 is a single node without edges, where just the source itself is checked.
INSTANTIATE_TEST_SUITE_P(RandomGraphs, ShortestPaths,
                         ::testing::Values(PathCase{41, 1, 0, 0, 5}, PathCase{42, 6, 10, -5, 9},
                                           PathCase{43, 15, 40, -20, 20}, PathCase{44, 30, 60, -3, 100},
                                           PathCase{45, 50, 400, -100, 1000}),
                         [](const ::testing::TestParamInfo<PathCase>& i) {
                           return "seed" + std::to_string(i.param.seed) + "_n" + std::to_string(i.param.n) + "_m" +
                                  std::to_string(i.param.m);
                         });

TEST(ShortestPathsShapes, CycleAndNegativeCostAreReported) {
  Graph G;
  node a = G.new_node(), b = G.new_node();
  edge ab = G.new_edge(a, b);
  G.new_edge(b, a);
  edge_array<double> cost(G, 1.0);
  node_array<double> dist;
  node_array<edge> pred;
  // The arrays came in unbound, so reading them below also shows that they are bound and reset
  // when the answer is false.
  EXPECT_FALSE(ACYCLIC_SHORTEST_PATH(G, a, cost, dist, pred));
  EXPECT_EQ(dist[b], 0.0);
  EXPECT_EQ(pred[b], nil);
  DIJKSTRA(G, a, cost, dist, pred);  // cycles are fine for Dijkstra
  EXPECT_EQ(dist[b], 1.0);
  EXPECT_EQ(pred[b], ab);
  cost[ab] = -1.0;
  EXPECT_THROW(DIJKSTRA(G, a, cost, dist, pred), std::invalid_argument);
  EXPECT_THROW(DIJKSTRA(G, nil, cost, dist, pred), std::invalid_argument);
}

// ---- BFS -----------------------------------------------------------------------------------

TEST(Bfs, MatchesUnitBellmanFordAndKeepsPresetValues) {
  for (unsigned seed : {51u, 52u, 53u, 54u}) {
    Net net = random_net(seed, 20, 30, 1, 0, 0, false);
    Built b;
    build(net, b);
    for (int s = 0; s < net.n; s += 4) {
      std::vector<long long> want = bellman_ford(net, s, true);
      // The caller sets the values beforehand, as BFS writes only the nodes it reaches.
      node_array<int> dist(b.G, -1);
      dist[b.nodes[static_cast<std::size_t>((s + 1) % net.n)]] = 77;  // preset, kept if unreached
      BFS(b.G, b.nodes[static_cast<std::size_t>(s)], dist);
      for (int v = 0; v < net.n; ++v) {
        // If the node holding 77 is reached, its distance must replace the 77, so a non-negative
        // entry must not count as already visited.
        int preset = v == (s + 1) % net.n ? 77 : -1;
        long long w = want[static_cast<std::size_t>(v)];
        EXPECT_EQ(dist[b.nodes[static_cast<std::size_t>(v)]], w >= INF ? preset : static_cast<int>(w))
            << "seed " << seed << " s " << s << " v " << v;
      }
    }
  }
}

// ---- minimum spanning tree -----------------------------------------------------------------

// Prim's algorithm on the undirected view, summed over all components.
long long prim_forest_weight(const Net& net, int* components) {
  const long long NONE = INF;
  std::vector<std::vector<long long>> w(static_cast<std::size_t>(net.n),
                                        std::vector<long long>(static_cast<std::size_t>(net.n), NONE));
  for (const Arc& a : net.arcs) {
    if (a.u == a.v) continue;
    // Parallel and opposite arcs count as one undirected edge with the least cost: 0 -> 1 at 7 and
    // 1 -> 0 at 4 leave 4 in both cells. The two cells are equal before each update, so changing
    // one and copying it is enough.
    long long& x = w[static_cast<std::size_t>(a.u)][static_cast<std::size_t>(a.v)];
    x = std::min(x, a.cost);
    w[static_cast<std::size_t>(a.v)][static_cast<std::size_t>(a.u)] = x;
  }
  std::vector<char> in(static_cast<std::size_t>(net.n), 0);
  std::vector<long long> key(static_cast<std::size_t>(net.n), NONE);
  long long total = 0;
  *components = 0;
  // Each round takes in one node. At the start the keys are all NONE, so the first node opens the
  // first component; further ones open when no remaining node touches those already in.
  for (int done = 0; done < net.n; ++done) {
    int u = -1;
    for (int v = 0; v < net.n; ++v)
      if (!in[static_cast<std::size_t>(v)] &&
          (u < 0 || key[static_cast<std::size_t>(v)] < key[static_cast<std::size_t>(u)]))
        u = v;
    if (key[static_cast<std::size_t>(u)] >= NONE) ++*components;  // a new component starts
    else total += key[static_cast<std::size_t>(u)];
    in[static_cast<std::size_t>(u)] = 1;
    for (int v = 0; v < net.n; ++v)
      if (!in[static_cast<std::size_t>(v)])
        key[static_cast<std::size_t>(v)] = std::min(key[static_cast<std::size_t>(v)],
                                                    w[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)]);
  }
  return total;
}

TEST(MinSpanningTree, WeightMatchesPrimAndTreeIsAForest) {
  struct Case {
    unsigned seed;
    int n, m;
  };
  for (Case c : {Case{61, 1, 0}, Case{62, 4, 6}, Case{63, 10, 12}, Case{64, 20, 80}, Case{65, 40, 60}}) {
    Net net = random_net(c.seed, c.n, c.m, 1, 0, 30, false);
    Built b;
    build(net, b);
    const edge_array<int> cost = arc_values<int>(net, b, &Arc::cost);
    list<edge> tree = MIN_SPANNING_TREE(b.G, cost);
    int components = 0;
    long long want = prim_forest_weight(net, &components);
    long long got = 0;
    std::vector<int> root(static_cast<std::size_t>(c.n));
    for (int i = 0; i < c.n; ++i) root[static_cast<std::size_t>(i)] = i;
    // Follows the links to the node that stands for the whole group; a node is its own root until
    // a tree edge joins it to another.
    auto find = [&root](int x) {
      while (root[static_cast<std::size_t>(x)] != x) x = root[static_cast<std::size_t>(x)];
      return x;
    };
    for (edge e : tree) {
      got += cost[e];
      // The ids were set by build() to the node indices, so they can index root.
      int u = find(b.G.inf(source(e)).id), v = find(b.G.inf(target(e)).id);
      EXPECT_NE(u, v) << "tree edges form a cycle";
      root[static_cast<std::size_t>(u)] = v;
    }
    EXPECT_EQ(got, want) << "seed " << c.seed;
    // No cycle and n - components edges together mean that the forest spans each component; with
    // equal weight it is then a minimum one.
    EXPECT_EQ(tree.size(), c.n - components) << "seed " << c.seed;
  }
}

// ---- strong components and topological order -----------------------------------------------

TEST(StrongComponents, CountAndClassesMatchMutualReachability) {
  for (unsigned seed : {71u, 72u, 73u, 74u, 75u}) {
    // Seeds 71 to 75 give 9, 14, 19, 24 and 4 nodes, and the next line adds 18, 14, 28, 48 and 4
    // arcs.
    const int n = 4 + static_cast<int>(seed % 5) * 5;
    Net net = random_net(seed, n, n + static_cast<int>(seed % 3) * n / 2, 1, 0, 0, false);
    Built b;
    build(net, b);
    node_array<int> comp;
    int count = STRONG_COMPONENTS(b.G, comp);

    // A node reaches itself at distance 0, so one that lies on no cycle still forms a class of its
    // own.
    std::vector<std::vector<char>> reach(static_cast<std::size_t>(n), std::vector<char>(static_cast<std::size_t>(n), 0));
    for (int s = 0; s < n; ++s) {
      std::vector<long long> d = bellman_ford(net, s, true);
      for (int v = 0; v < n; ++v) reach[static_cast<std::size_t>(s)][static_cast<std::size_t>(v)] = d[static_cast<std::size_t>(v)] < INF;
    }
    std::vector<int> cls(static_cast<std::size_t>(n), -1);
    int want = 0;
    for (int u = 0; u < n; ++u) {
      if (cls[static_cast<std::size_t>(u)] >= 0) continue;
      // Starts at u because lower nodes already have a class; taking the lowest open u each time
      // numbers the classes by first appearance.
      for (int v = u; v < n; ++v)
        if (reach[static_cast<std::size_t>(u)][static_cast<std::size_t>(v)] && reach[static_cast<std::size_t>(v)][static_cast<std::size_t>(u)])
          cls[static_cast<std::size_t>(v)] = want;
      ++want;
    }
    EXPECT_EQ(count, want) << "seed " << seed;
    // Numbered by first appearance, so the numbers equal the reference classes exactly.
    for (int v = 0; v < n; ++v) EXPECT_EQ(comp[b.nodes[static_cast<std::size_t>(v)]], cls[static_cast<std::size_t>(v)]);
  }
  Graph empty;
  node_array<int> comp;
  EXPECT_EQ(STRONG_COMPONENTS(empty, comp), 0);
}

TEST(Topsort, NumbersRespectEveryEdgeAndCyclesAreReported) {
  for (unsigned seed : {81u, 82u, 83u, 84u}) {
    Net net = random_net(seed, 3 + static_cast<int>(seed % 4) * 6, 40, 1, 0, 0, true);
    Built b;
    build(net, b);
    node_array<int> ord;
    ASSERT_TRUE(TOPSORT(b.G, ord));
    std::vector<int> numbers;
    for (node v : b.nodes) numbers.push_back(ord[v]);
    // Sorted, the numbers must read 1 to n, so gaps, repeats and a start at 0 all fail.
    std::sort(numbers.begin(), numbers.end());
    for (int i = 0; i < net.n; ++i) EXPECT_EQ(numbers[static_cast<std::size_t>(i)], i + 1);
    for (edge e : b.edges) EXPECT_LT(ord[source(e)], ord[target(e)]);

    // One edge against the order closes a cycle.
    edge first = b.edges.front();
    b.G.new_edge(target(first), source(first));
    EXPECT_FALSE(TOPSORT(b.G, ord));
    // Nodes away from the cycle must read 0 too: a failed call leaves no partial order, and the
    // numbers of the earlier success are wiped.
    for (node v : b.nodes) EXPECT_EQ(ord[v], 0);
  }
  Graph empty;
  node_array<int> none;
  EXPECT_TRUE(TOPSORT(empty, none));
  edge_array<int> no_cost(empty);
  EXPECT_EQ(MIN_SPANNING_TREE(empty, no_cost).size(), 0);

  Graph G;
  node a = G.new_node();
  node_array<int> ord;
  EXPECT_TRUE(TOPSORT(G, ord));
  EXPECT_EQ(ord[a], 1);
  // A self-loop alone is a cycle, so even one node can have no order.
  G.new_edge(a, a);
  EXPECT_FALSE(TOPSORT(G, ord));
  EXPECT_EQ(ord[a], 0);
}

}  // namespace
