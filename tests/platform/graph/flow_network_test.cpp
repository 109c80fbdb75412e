// The kept flow network against MIN_COST_MAX_FLOW on a graph built afresh for every solve:
// the same value and the same flow on every arc through many solves with changed capacities,
// costs, sources and sinks; and its refusals.
#include "platform/graph/flow_network.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>
#include <vector>

#include "platform/graph/graph.h"

namespace {

struct Arc {
  int u, v, cap;
  long long cost;
};

// What MIN_COST_MAX_FLOW gives on a graph built from scratch: the value, then every arc's flow.
std::vector<int> FreshSolve(int n, const std::vector<Arc>& arcs, int s, int t) {
  GRAPH<int, int> G;
  std::vector<node> nodes;
  std::vector<edge> edges;
  for (int v = 0; v < n; ++v) nodes.push_back(G.new_node(v));
  for (const Arc& a : arcs)
    edges.push_back(G.new_edge(nodes[static_cast<std::size_t>(a.u)], nodes[static_cast<std::size_t>(a.v)]));
  edge_array<int> cap(G, 0), flow(G, 0);
  edge_array<long long> cost(G, 0);
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    cap[edges[k]] = arcs[k].cap;
    cost[edges[k]] = arcs[k].cost;
  }
  std::vector<int> result(1, MIN_COST_MAX_FLOW(G, nodes[static_cast<std::size_t>(s)],
                                                nodes[static_cast<std::size_t>(t)], cap, cost, flow));
  for (edge e : edges) result.push_back(flow[e]);
  return result;
}

std::vector<int> KeptSolve(MinCostFlowNetwork& net, int s, int t) {
  std::vector<int> result(1, net.solve(s, t));
  for (int a = 0; a < net.number_of_arcs(); ++a) result.push_back(net.flow(a));
  return result;
}

// Random networks, including parallel arcs, self-loops, negative costs, zero capacities and
// many ties (few distinct costs); between solves some capacities and costs change, and now and
// then the network grows. Unit capacities with a wide source make the cut taken for the value
// often too large, so both ways to the value are exercised.
TEST(MinCostFlowNetwork, EverySolveEqualsAFreshMinCostMaxFlow) {
  std::mt19937 rng(2024);
  int solves = 0, with_flow = 0;
  for (int round = 0; round < 120; ++round) {
    const int n = 2 + static_cast<int>(rng() % 30);
    const int m = static_cast<int>(rng() % (4 * n));
    const int maxcap = round % 3 == 0 ? 1 : 4;
    const int costs = round % 4 == 0 ? 2 : 50;
    const bool negative = round % 5 == 0;
    auto draw_cost = [&]() {
      const long long c = static_cast<long long>(rng() % static_cast<unsigned>(costs));
      return negative ? c - costs / 2 : c;
    };
    std::vector<Arc> arcs;
    MinCostFlowNetwork net;
    for (int v = 0; v < n; ++v) EXPECT_EQ(net.add_node(), v);
    auto add = [&]() {
      Arc a{static_cast<int>(rng() % static_cast<unsigned>(n)), static_cast<int>(rng() % static_cast<unsigned>(n)),
            static_cast<int>(rng() % static_cast<unsigned>(maxcap + 1)), draw_cost()};
      arcs.push_back(a);
      const int id = net.add_arc(a.u, a.v);
      EXPECT_EQ(id, static_cast<int>(arcs.size()) - 1);
      net.set_capacity(id, a.cap);
      net.set_cost(id, a.cost);
    };
    for (int k = 0; k < m; ++k) add();
    for (int step = 0; step < 8; ++step) {
      const int changes = arcs.empty() ? 0 : 1 + static_cast<int>(rng() % 4);
      for (int c = 0; c < changes; ++c) {
        const int k = static_cast<int>(rng() % arcs.size());
        if (rng() % 2) {
          arcs[static_cast<std::size_t>(k)].cap = static_cast<int>(rng() % static_cast<unsigned>(maxcap + 3));
          net.set_capacity(k, arcs[static_cast<std::size_t>(k)].cap);
        } else {
          arcs[static_cast<std::size_t>(k)].cost = draw_cost();
          net.set_cost(k, arcs[static_cast<std::size_t>(k)].cost);
        }
      }
      if (step == 5) add();
      const int s = static_cast<int>(rng() % static_cast<unsigned>(n));
      const int t = static_cast<int>(rng() % static_cast<unsigned>(n));
      const std::vector<int> want = FreshSolve(n, arcs, s, t);
      ASSERT_EQ(KeptSolve(net, s, t), want) << "round " << round << " step " << step << " s " << s << " t " << t;
      ++solves;
      if (want[0] > 0) ++with_flow;
    }
  }
  EXPECT_GT(with_flow, solves / 3);
}

// Three unit arcs leave the source and every cut around it has capacity 3, but the arc 4 -> 5
// lets only 2 through: the value is found by the preflow, and the two cheap ways carry it.
TEST(MinCostFlowNetwork, ValueBelowTheCutsAroundTheSource) {
  std::vector<Arc> arcs = {{0, 1, 1, 1}, {0, 2, 1, 5}, {0, 3, 1, 1}, {1, 4, 1, 0},
                           {2, 4, 1, 0}, {3, 4, 1, 0}, {4, 5, 2, 0}, {5, 6, 5, 0}};
  MinCostFlowNetwork net;
  for (int v = 0; v < 7; ++v) net.add_node();
  for (const Arc& a : arcs) {
    const int id = net.add_arc(a.u, a.v);
    net.set_capacity(id, a.cap);
    net.set_cost(id, a.cost);
  }
  EXPECT_EQ(KeptSolve(net, 0, 6), FreshSolve(7, arcs, 0, 6));
  EXPECT_EQ(KeptSolve(net, 0, 6), (std::vector<int>{2, 1, 0, 1, 1, 0, 1, 2, 2}));
  net.set_capacity(6, 3);
  arcs[6].cap = 3;
  EXPECT_EQ(KeptSolve(net, 0, 6), FreshSolve(7, arcs, 0, 6));
  EXPECT_EQ(net.solve(0, 6), 3);
  EXPECT_EQ(net.solve(2, 2), 0);
  for (int a = 0; a < net.number_of_arcs(); ++a) EXPECT_EQ(net.flow(a), 0);
}

TEST(MinCostFlowNetwork, Refusals) {
  MinCostFlowNetwork net;
  EXPECT_THROW(net.solve(0, 0), std::invalid_argument);
  net.add_node();
  net.add_node();
  EXPECT_THROW(net.add_arc(0, 2), std::invalid_argument);
  const int a = net.add_arc(0, 1);
  EXPECT_THROW(net.set_capacity(a, -1), std::invalid_argument);
  EXPECT_THROW(net.set_capacity(a + 1, 1), std::invalid_argument);
  EXPECT_THROW(net.flow(-1), std::invalid_argument);
  EXPECT_THROW(net.solve(0, 2), std::invalid_argument);
  EXPECT_THROW(net.set_cost(a, MIN_COST_FLOW_COST_LIMIT(2) + 1), std::overflow_error);
  net.set_cost(a, MIN_COST_FLOW_COST_LIMIT(2));
  net.set_capacity(a, 7);
  EXPECT_EQ(net.capacity(a), 7);
  EXPECT_EQ(net.cost(a), MIN_COST_FLOW_COST_LIMIT(2));
  EXPECT_EQ(net.solve(0, 1), 7);
  EXPECT_EQ(net.flow(a), 7);
  // A third node lowers the limit below the cost already set: the next solve refuses it.
  net.add_node();
  EXPECT_EQ(net.flow(a), 0);
  EXPECT_THROW(net.solve(0, 1), std::overflow_error);
  net.set_cost(a, 1);
  EXPECT_EQ(net.solve(0, 1), 7);
}

}  // namespace
