// Graph storage, iteration order, payloads, arrays and the list type.
#include "platform/graph/graph.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

namespace {

// Payloads shaped like the ones the flow code uses: an edge payload holds its two end nodes.
struct NodeInfo {
  int id = 0;
};
struct EdgeInfo {
  // Must agree with the ends the graph itself stores; build_random fills both from the same v and
  // w.
  node sp;
  node ep;
  int cap = 0;
  double cost = 0.0;
};

using Graph = GRAPH<NodeInfo, EdgeInfo>;

// Builds a random multigraph (parallel edges and self-loops included) and returns its handles
// in creation order.
void build_random(Graph& G, std::vector<node>& nodes, std::vector<edge>& edges, int n, int m,
                  unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> pick(0, n - 1);
  for (int i = 0; i < n; ++i) nodes.push_back(G.new_node(NodeInfo{i}));
  for (int k = 0; k < m; ++k) {
    // Two separate statements fix the order of the draws, so a seed gives the same edges each
    // time; as call arguments their order would be open.
    node v = nodes[static_cast<std::size_t>(pick(rng))];
    node w = nodes[static_cast<std::size_t>(pick(rng))];
    // The payload depends on k, so edges can be told apart: edge 3 gets cap 3 and cost 1.5.
    edges.push_back(G.new_edge(v, w, EdgeInfo{v, w, k, 0.5 * k}));
  }
}

TEST(GraphStructure, IterationFollowsInsertionOrder) {
  for (unsigned seed : {1u, 2u, 3u}) {
    Graph G;
    std::vector<node> nodes;
    std::vector<edge> edges;
    build_random(G, nodes, edges, 12, 60, seed);
    ASSERT_EQ(G.number_of_nodes(), 12);
    ASSERT_EQ(G.number_of_edges(), 60);

    std::vector<node> seen_nodes;
    // Declared outside because the loop macro assigns the caller's variable, which must be nil
    // once the walk has run to its end.
    node v;
    forall_nodes(v, G) seen_nodes.push_back(v);
    EXPECT_EQ(seen_nodes, nodes);
    EXPECT_EQ(v, nil);

    std::vector<edge> seen_edges;
    edge e;
    forall_edges(e, G) seen_edges.push_back(e);
    EXPECT_EQ(seen_edges, edges);

    for (node u : nodes) {
      // The expected lists are filtered from the edges in creation order, so the order within each
      // node's lists is checked as well. A self-loop belongs in both.
      std::vector<edge> want_out, want_in, got_out, got_in;
      for (edge x : edges) {
        if (source(x) == u) want_out.push_back(x);
        if (target(x) == u) want_in.push_back(x);
      }
      forall_out_edges(e, u) got_out.push_back(e);
      forall_in_edges(e, u) got_in.push_back(e);
      EXPECT_EQ(got_out, want_out);
      EXPECT_EQ(got_in, want_in);
    }
    for (edge x : edges) {
      EXPECT_EQ(G.source(x), G.inf(x).sp);
      EXPECT_EQ(G.target(x), G.inf(x).ep);
      EXPECT_EQ(source(x), G.source(x));
      EXPECT_EQ(target(x), G.target(x));
    }
  }
}

TEST(GraphStructure, NestedIterationAndEdgesAddedDuringIteration) {
  Graph G;
  node a = G.new_node(NodeInfo{0});
  node b = G.new_node(NodeInfo{1});
  G.new_edge(a, b);
  G.new_edge(b, a);
  int pairs = 0;
  node v, w;
  forall_nodes(v, G) forall_nodes(w, G) ++pairs;
  EXPECT_EQ(pairs, 4);
  // An edge appended while the out-edges of another node are walked is visited by a later walk.
  edge e;
  int walked = 0;
  forall_out_edges(e, a) {
    G.new_edge(b, b);
    ++walked;
  }
  EXPECT_EQ(walked, 1);
  int out_b = 0;
  forall_out_edges(e, b) ++out_b;
  // The edge b -> a from before and the one loop b -> b that the walk above added.
  EXPECT_EQ(out_b, 2);
}

TEST(GraphStructure, PayloadsAreStoredByCopy) {
  Graph G;
  NodeInfo info{7};
  node v = G.new_node(info);
  // Changes the caller's object after the call; the graph must still hold 7.
  info.id = 99;
  EXPECT_EQ(G.inf(v).id, 7);
  G[v].id = 8;
  EXPECT_EQ(G.inf(v).id, 8);
  EdgeInfo ei{v, v, 3, 1.5};
  edge e = G.new_edge(v, v, ei);
  ei.cap = 0;
  EXPECT_EQ(G.inf(e).cap, 3);
  G[e].cost = 2.5;
  EXPECT_DOUBLE_EQ(G.inf(e).cost, 2.5);
  // References to payloads survive further growth of the graph.
  const NodeInfo& ref = G.inf(v);
  // Forces the storage to grow many times over; if payloads moved, ref would dangle.
  for (int i = 0; i < 1000; ++i) G.new_node(NodeInfo{i});
  EXPECT_EQ(ref.id, 8);
}

TEST(GraphStructure, ClearEmptiesTheGraphAndItCanBeRebuilt) {
  Graph G;
  std::vector<node> nodes;
  std::vector<edge> edges;
  build_random(G, nodes, edges, 5, 9, 4);
  // nodes and edges keep their old handles, which no longer name anything in G, so the rest works
  // with newly made ones.
  G.clear();
  EXPECT_EQ(G.number_of_nodes(), 0);
  EXPECT_EQ(G.number_of_edges(), 0);
  node v;
  int count = 0;
  forall_nodes(v, G) ++count;
  EXPECT_EQ(count, 0);
  node a = G.new_node(NodeInfo{1});
  node b = G.new_node(NodeInfo{2});
  edge e = G.new_edge(a, b);
  EXPECT_EQ(G.number_of_nodes(), 2);
  EXPECT_EQ(G.source(e), a);
  EXPECT_EQ(G.inf(b).id, 2);
}

TEST(GraphStructure, MisuseIsReportedNotUndefined) {
  Graph G, H;
  node a = G.new_node();
  node x = H.new_node();
  EXPECT_THROW(G.new_edge(a, x), std::invalid_argument);
  EXPECT_THROW(G.new_edge(a, nil), std::invalid_argument);
  // The refused calls must leave nothing behind, not even an edge hung on the valid end a.
  EXPECT_EQ(G.number_of_edges(), 0);
  // x is a real node but belongs to H, so this tests ownership and not just nil.
  EXPECT_THROW(G.inf(x), std::invalid_argument);
  EXPECT_THROW(source(nil), std::invalid_argument);
  node_array<int> unbound;
  EXPECT_THROW(unbound[a], std::invalid_argument);
  node_array<int> on_g(G, 0);
  EXPECT_THROW(on_g[x], std::invalid_argument);
  EXPECT_THROW(on_g[nil], std::invalid_argument);
}

TEST(GraphArrays, DefaultsLaterBindingGrowthAndClear) {
  Graph G;
  node a = G.new_node();
  node b = G.new_node();
  edge ab = G.new_edge(a, b);

  node_array<edge> pred(G);  // default nil
  EXPECT_EQ(pred[a], nil);
  pred[b] = ab;
  EXPECT_EQ(pred[b], ab);

  node_array<int> ni(G, -1);
  EXPECT_EQ(ni[a], -1);
  edge_array<double> ed;
  ed.init(G, 2.5);
  EXPECT_DOUBLE_EQ(ed[ab], 2.5);
  edge_array<int> ei;
  ei.init(G);
  EXPECT_EQ(ei[ab], 0);

  // Items created after binding read as the default and can be written.
  node c = G.new_node();
  edge bc = G.new_edge(b, c);
  // The const read comes first, before the plain ni[c] has had a chance to make room for the new
  // node.
  const node_array<int>& cni = ni;
  EXPECT_EQ(cni[c], -1);
  EXPECT_EQ(ni[c], -1);
  ni[c] = 5;
  EXPECT_EQ(ni[c], 5);
  EXPECT_DOUBLE_EQ(ed[bc], 2.5);

  // Rebinding resets, and a clear() of the graph makes bound arrays read as fresh.
  ni.init(G, 3);
  EXPECT_EQ(ni[c], 3);
  // a was the first node of the old graph and d will be the first of the new one, so a value kept
  // by position would show up as 10 instead of 3.
  ni[a] = 10;
  G.clear();
  node d = G.new_node();
  EXPECT_EQ(ni[d], 3);
  EXPECT_EQ(pred[d], nil);

  node_array<bool> flags(G, false);  // bool arrays hand out real references
  // This would not compile if the array handed out proxies as std::vector<bool> does.
  bool& f = flags[d];
  f = true;
  EXPECT_TRUE(flags[d]);
}

// Three-way compare of the via-congestion kind: 1 when a < b, so larger values come first.
int descending(const int& a, const int& b) { return a < b ? 1 : (a == b ? 0 : -1); }

TEST(GraphList, AppendItemsAndContents) {
  list<int> L;
  EXPECT_EQ(L.size(), 0);
  EXPECT_TRUE(L.empty());
  for (int x : {4, 1, 3}) L.append(x);
  ASSERT_EQ(L.size(), 3);
  EXPECT_EQ(L.contents(L.get_item(0)), 4);
  EXPECT_EQ(L.contents(L.get_item(2)), 3);
  EXPECT_THROW(L.get_item(3), std::out_of_range);
  EXPECT_THROW(L.get_item(-1), std::out_of_range);
  L.sort(descending);
  std::vector<int> got(L.begin(), L.end());
  EXPECT_EQ(got, (std::vector<int>{4, 3, 1}));
  // The copy must own its elements, since L is cleared next. It holds the sorted order 4, 3, 1, so
  // its item 1 is 3.
  list<int> copy = L;
  L.clear();
  EXPECT_EQ(L.size(), 0);
  EXPECT_EQ(copy.size(), 3);
  EXPECT_EQ(copy.contents(copy.get_item(1)), 3);
}

TEST(GraphList, SortIsStableAndFollowsTheCompareConvention) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> key(0, 9);
  for (int round = 0; round < 20; ++round) {
    // Elements carry a key (compared) and their insertion number (not compared).
    list<std::pair<int, int>> L;
    std::vector<std::pair<int, int>> ref;
    // Grows from 1 to 134 elements with just ten possible keys, so ties are frequent and a sort
    // that is not stable would be noticed.
    const int n = 1 + round * 7;
    for (int i = 0; i < n; ++i) {
      std::pair<int, int> x(key(rng), i);
      L.append(x);
      ref.push_back(x);
    }
    // Taken before the sort, so items[i] belongs to the element with insertion number i.
    std::vector<list_item> items;
    for (int i = 0; i < L.size(); ++i) items.push_back(L.get_item(i));

    L.sort([](const std::pair<int, int>& a, const std::pair<int, int>& b) {
      return descending(a.first, b.first);
    });
    std::stable_sort(ref.begin(), ref.end(),
                     [](const std::pair<int, int>& a, const std::pair<int, int>& b) {
                       // std::stable_sort asks whether a comes before b, which is the case where
                       // descending returns -1: the larger key first.
                       return a.first > b.first;
                     });
    ASSERT_EQ(L.size(), n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(L.contents(L.get_item(i)), ref[static_cast<std::size_t>(i)]);
    // Items keep their elements across the sort.
    for (int i = 0; i < n; ++i) EXPECT_EQ(L.contents(items[static_cast<std::size_t>(i)]).second, i);
  }
}

TEST(GraphList, ListOfEdges) {
  Graph G;
  node a = G.new_node();
  edge e = G.new_edge(a, a);
  list<edge> L;
  // append returns the item of the new element, so it can be read without a search by position.
  list_item it = L.append(e);
  EXPECT_EQ(L.contents(it), e);
  EXPECT_THROW(L.contents(nil), std::invalid_argument);
}

}  // namespace
