// Min-cost max-flow on a via-to-cell assignment network: a source edge per via, about 25
// candidate cells per via with integer wire costs, and per cell either unit capacity segments
// with rising costs (the flow assignment's convex model) or one edge of the cell's capacity
// (the plain model), each towards the sink. 1500 vias on a 50 x 50 grid (2500 cells) is the
// size of the largest GSRC circuit (n300) on two tiers.
#include "platform/graph/graph.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

namespace {

struct NodeInfo {
  int kind = 0;
  int id = 0;
};
struct EdgeInfo {
  node sp = nullptr;
  node ep = nullptr;
};
using FlowGraph = GRAPH<NodeInfo, EdgeInfo>;

constexpr int kGrid = 50;        // 50 x 50 cells
constexpr int kVias = 1500;
constexpr int kWindow = 5;       // 5 x 5 = 25 candidate cells per via
constexpr int kCellSize = 40;    // cell pitch, in the cost's length unit

struct Network {
  FlowGraph G;
  node s = nullptr, t = nullptr;
  edge_array<int> cap, cost, flow;
};

// Random but fixed layout: per-cell capacity 1..4, per-via position and sub-net box.
struct Layout {
  std::vector<int> via_cap;                 // per cell
  std::vector<int> vx, vy, base;            // per via: grid position and its sub-nets' length
};

Layout make_layout() {
  std::mt19937 rng(2024);
  std::uniform_int_distribution<int> cap(1, 4), pos(0, kGrid - 1), len(0, 400);
  Layout L;
  for (int c = 0; c < kGrid * kGrid; ++c) L.via_cap.push_back(cap(rng));
  for (int v = 0; v < kVias; ++v) {
    L.vx.push_back(pos(rng));
    L.vy.push_back(pos(rng));
    L.base.push_back(len(rng));
  }
  return L;
}

const Layout& layout() {
  static const Layout L = make_layout();
  return L;
}

void build(Network& net, bool segments) {
  const Layout& L = layout();
  FlowGraph& G = net.G;
  G.clear();
  std::vector<std::pair<int, int>> capcost;  // per edge, in creation order
  auto add = [&](node a, node b, int c, int w) {
    G.new_edge(a, b, EdgeInfo{a, b});
    capcost.emplace_back(c, w);
  };
  net.s = G.new_node(NodeInfo{0, 0});
  net.t = G.new_node(NodeInfo{1, 0});
  std::vector<node> cell(static_cast<std::size_t>(kGrid * kGrid));
  for (int x = 0; x < kGrid; ++x) {
    for (int y = 0; y < kGrid; ++y) {
      const int c = x * kGrid + y;
      const int vc = L.via_cap[static_cast<std::size_t>(c)];
      node cn = G.new_node(NodeInfo{2, c});
      cell[static_cast<std::size_t>(c)] = cn;
      if (!segments) {
        add(cn, net.t, vc, 0);
        continue;
      }
      const int sc = std::min(vc, kVias);
      for (int k = 0; k < sc; ++k) {
        node seg = G.new_node(NodeInfo{2, c});
        int w = k == sc - 1 ? 2 : static_cast<int>(10.0 * std::exp((k + 1.0) / sc));
        add(cn, seg, 1, w);
        add(seg, net.t, 1, 0);
      }
    }
  }
  for (int v = 0; v < kVias; ++v) {
    node vn = G.new_node(NodeInfo{4, v});
    add(net.s, vn, 1, 0);
    const int x0 = std::clamp(L.vx[static_cast<std::size_t>(v)] - kWindow / 2, 0, kGrid - kWindow);
    const int y0 = std::clamp(L.vy[static_cast<std::size_t>(v)] - kWindow / 2, 0, kGrid - kWindow);
    for (int x = x0; x < x0 + kWindow; ++x)
      for (int y = y0; y < y0 + kWindow; ++y) {
        int d = std::abs(x - L.vx[static_cast<std::size_t>(v)]) + std::abs(y - L.vy[static_cast<std::size_t>(v)]);
        add(vn, cell[static_cast<std::size_t>(x * kGrid + y)], 1, L.base[static_cast<std::size_t>(v)] + d * kCellSize);
      }
  }
  net.cap.init(G, 0);
  net.cost.init(G, 0);
  int i = 0;
  edge e;
  forall_edges(e, G) {
    net.cap[e] = capcost[static_cast<std::size_t>(i)].first;
    net.cost[e] = capcost[static_cast<std::size_t>(i)].second;
    ++i;
  }
}

void BM_BuildNetwork(benchmark::State& state) {
  const bool segments = state.range(0) != 0;
  Network net;
  for (auto _ : state) {
    build(net, segments);
    benchmark::DoNotOptimize(net.G.number_of_edges());
  }
  state.counters["nodes"] = net.G.number_of_nodes();
  state.counters["edges"] = net.G.number_of_edges();
}

void BM_SolveMinCostMaxFlow(benchmark::State& state) {
  const bool segments = state.range(0) != 0;
  Network net;
  build(net, segments);
  int value = 0;
  for (auto _ : state) {
    value = MIN_COST_MAX_FLOW(net.G, net.s, net.t, net.cap, net.cost, net.flow);
    benchmark::DoNotOptimize(value);
  }
  long long total = 0;
  edge e;
  forall_edges(e, net.G) total += static_cast<long long>(net.flow[e]) * net.cost[e];
  state.counters["value"] = value;
  state.counters["cost"] = static_cast<double>(total);
  state.counters["edges"] = net.G.number_of_edges();
  if (value != kVias) state.SkipWithError("not every via was placed");
}

void BM_BuildAndSolve(benchmark::State& state) {
  const bool segments = state.range(0) != 0;
  Network net;
  for (auto _ : state) {
    build(net, segments);
    benchmark::DoNotOptimize(MIN_COST_MAX_FLOW(net.G, net.s, net.t, net.cap, net.cost, net.flow));
  }
}

// Argument: 1 = convex capacity segments per cell, 0 = one capacity edge per cell.
BENCHMARK(BM_BuildNetwork)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SolveMinCostMaxFlow)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildAndSolve)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
