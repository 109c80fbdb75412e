// Per-net layered via graphs: their shape (one layer of candidate cells per via, edges only
// between consecutive vias), the cells' edge lists, the printed counts, and the shortest path of
// every net against the exhaustive cheapest chain over its candidate cells.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <set>
#include <vector>

#include "via/variants/netgraph.h"
#include "variant_fixture.h"

using GridWorld = fptest::VariantWorld;

namespace {

typedef GRAPH<leda_pnode, leda_pedge> Graph;

class NetGraphTest : public fptest::VariantTest {};

// A random world of `tiers` tiers on a g x g grid with nets whose pins lie on random tiers.
void RandomNets(GridWorld& w, std::mt19937& rng, int nets) {
  const double W = 10.0 * w.gx, H = 10.0 * w.gy;
  for (int k = 0; k < nets; k++) {
    std::vector<fptest::ViaDesign::PinAt> pins;
    const int lo = static_cast<int>(rng() % static_cast<unsigned>(w.tiers - 1));
    const int hi = lo + 1 + static_cast<int>(rng() % static_cast<unsigned>(w.tiers - 1 - lo));
    const int n = 2 + static_cast<int>(rng() % 3);
    for (int i = 0; i < n; i++) {
      const int tier = i == 0 ? lo : i == 1 ? hi : lo + static_cast<int>(rng() % static_cast<unsigned>(hi - lo + 1));
      const double x = (rng() % 1000) / 1000.0 * W, y = (rng() % 1000) / 1000.0 * H;
      pins.push_back({tier == 0 ? 0 : tier + 1, x, y});  // block t+1 sits on tier t; pads on tier 0
    }
    w.d.AddNet(pins);
  }
}

TEST_F(NetGraphTest, ShortestPathIsTheCheapestChainOverTheCandidates) {
  std::mt19937 rng(7);
  int paths = 0;
  for (int trial = 0; trial < 60; trial++) {
    const int g = 2 + trial % 3, tiers = 2 + trial % 2;
    std::vector<int> caps(static_cast<size_t>(g * g));
    for (int& c : caps) c = static_cast<int>(rng() % 6) - 1;
    GridWorld w(g, g, caps, tiers);
    RandomNets(w, rng, 1 + static_cast<int>(rng() % 5));
    w.Build();
    int net_ct = 0;
    for (NETLIST* p = w.multi; p != nullptr; p = p->p_nxt) net_ct++;
    Graph** NG = nullptr;
    node *s = nullptr, *t = nullptr;
    leda_elist**** lists = nullptr;
    std::string out = fptest::Captured(
        [&] { ConstructGraphNetwork(NG, s, t, lists, w.multi, net_ct, tiers, w.grid, &w.dim); });
    SCOPED_TRACE(out);

    int nodes = 0, edges = 0, ct = 0;
    std::map<std::pair<int, const void*>, int> entering;  // (net, cell) -> edges into its node
    for (NETLIST* p = w.multi; p != nullptr; p = p->p_nxt, ct++) {
      const NET* net = p->p_net;
      Graph& G = *NG[ct];
      // Candidate cells of every via from the graph's cell nodes; each cell at most once.
      std::vector<std::vector<const SIGGRID*>> domains(static_cast<size_t>(net->sv_num));
      std::set<const SIGGRID*> seen;
      node v;
      forall_nodes(v, G) {
        const leda_pnode& pn = G.inf(v);
        if (pn.utype != RGRIDND) continue;
        const SIGGRID* c = pn.u.p_grid;
        const int i = c->la - net->viaa[0]->layer;
        ASSERT_TRUE(i >= 0 && i < net->sv_num);
        EXPECT_GT(c->via_cap, 0);
        EXPECT_TRUE(seen.insert(c).second);
        domains[static_cast<size_t>(i)].push_back(c);
      }
      // Edges: source -> first via, via i -> via i+1, last via -> sink; nothing else.
      edge e;
      int sink_edges = 0;
      forall_edges(e, G) {
        const leda_pnode &a = G.inf(source(e)), &b = G.inf(target(e));
        EXPECT_EQ(G.inf(e).cap, 1);
        if (b.utype == SINKND) {
          EXPECT_EQ(a.utype, RGRIDND);
          EXPECT_EQ(a.u.p_grid->la, net->viaa[net->sv_num - 1]->layer);
          EXPECT_EQ(G.inf(e).cost, 0.0);
          sink_edges++;
          continue;
        }
        ASSERT_EQ(b.utype, RGRIDND);
        if (a.utype == SOURCEND) EXPECT_EQ(b.u.p_grid->la, net->viaa[0]->layer);
        else EXPECT_EQ(b.u.p_grid->la, a.u.p_grid->la + 1);
        entering[{ct, b.u.p_grid}]++;
      }
      nodes += G.number_of_nodes();
      edges += G.number_of_edges() - sink_edges;
      EXPECT_EQ(G.number_of_nodes(), 2 + static_cast<int>(seen.size()));

      edge_array<double> cost(G);
      forall_edges(e, G) cost[e] = G.inf(e).cost;
      node_array<double> dist;
      node_array<edge> pred;
      ASSERT_TRUE(ACYCLIC_SHORTEST_PATH(G, s[ct], cost, dist, pred));
      bool all = true;
      for (auto& d : domains) all = all && !d.empty();
      if (!all) {
        EXPECT_EQ(pred[t[ct]], nil);
        continue;
      }
      ASSERT_NE(pred[t[ct]], nil);
      EXPECT_NEAR(dist[t[ct]], fptest::CheapestChain(net, domains), 1e-9);
      paths++;
    }
    char line[96];
    snprintf(line, sizeof line, "Total number nodes and edges: %d, %d\n", nodes, edges);
    EXPECT_NE(out.find(line), std::string::npos);

    // Edge lists: every edge into a cell node of every net, exactly once, latest first.
    int listed = 0;
    for (int la = 1; la < tiers; la++)
      for (int x = 0; x < g; x++)
        for (int y = 0; y < g; y++) {
          std::pair<int, int> last(1 << 30, 1 << 30);
          std::map<int, int> per_net;
          for (leda_elist* p = lists[la][x][y]; p != nullptr; p = p->p_nxt) {
            Graph& G = *NG[p->nt];
            EXPECT_EQ(G.inf(target(p->e)).u.p_grid, w.Cell(x, y, la));
            std::map<edge, int> order;
            edge e;
            int k = 0;
            forall_edges(e, G) order[e] = k++;
            std::pair<int, int> key(p->nt, order.at(p->e));
            EXPECT_LT(key, last);
            last = key;
            per_net[p->nt]++;
            listed++;
          }
          for (auto& pn : per_net) EXPECT_EQ(pn.second, (entering[{pn.first, w.Cell(x, y, la)}]));
        }
    EXPECT_EQ(listed, edges);
    EXPECT_EQ(lists[0], nullptr);
    FreeGraphNetwork(NG, s, t, lists, net_ct, tiers, g, g);
    EXPECT_EQ(NG, nullptr);
    EXPECT_EQ(lists, nullptr);
  }
  EXPECT_GT(paths, 60);
}

// A three-tier net whose upper layer has no cell with capacity: its second via gets no node,
// so no edge joins the two vias and the net has no path.
TEST_F(NetGraphTest, ViaWithoutCandidateLeavesTheNetWithoutPath) {
  GridWorld w(2, 2, {1, 1, 1, 1}, 3);
  w.d.AddNet({{0, 1, 1}, {3, 19, 19}});
  w.Build();
  for (int x = 0; x < 2; x++)
    for (int y = 0; y < 2; y++) w.Cell(x, y, 2)->via_cap = 0;
  Graph** NG = nullptr;
  node *s = nullptr, *t = nullptr;
  leda_elist**** lists = nullptr;
  std::string out = fptest::Captured([&] { ConstructGraphNetwork(NG, s, t, lists, w.multi, 1, 3, w.grid, &w.dim); });
  EXPECT_NE(out.find("Warning: The graph is disconnected!\n"
                     "Warning: Some vias have no candidate position: layer:2 (0, 0, 1, 1)!\n"),
            std::string::npos)
      << out;
  EXPECT_NE(out.find("Total number nodes and edges: 6, 4\n"), std::string::npos) << out;
  edge_array<double> cost(*NG[0]);
  node_array<double> dist;
  node_array<edge> pred;
  ACYCLIC_SHORTEST_PATH(*NG[0], s[0], cost, dist, pred);
  EXPECT_EQ(pred[t[0]], nil);
  FreeGraphNetwork(NG, s, t, lists, 1, 3, 2, 2);
}

}  // namespace
