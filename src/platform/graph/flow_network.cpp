// The kept flow network on LEMON: the same digraph type, number types and calls as
// MIN_COST_MAX_FLOW in graph.cpp, with the digraph and the two algorithms kept between solves.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#include <lemon/network_simplex.h>
#include <lemon/preflow.h>
#include <lemon/smart_graph.h>
#pragma GCC diagnostic pop

#include "platform/graph/flow_network.h"

#include <algorithm>
#include <climits>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graph/graph.h"

namespace {

using Digraph = lemon::SmartDigraph;
using CapacityMap = Digraph::ArcMap<long long>;
using Preflow = lemon::Preflow<Digraph, CapacityMap>;
using Simplex = lemon::NetworkSimplex<Digraph, long long, long long>;

[[noreturn]] void fail(const char* what, const char* message) {
  throw std::invalid_argument(std::string("MinCostFlowNetwork::") + what + ": " + message);
}

}  // namespace

struct MinCostFlowNetwork::impl {
  Digraph g;
  std::vector<Digraph::Node> nodes;
  std::vector<Digraph::Arc> arcs;
  CapacityMap cap{g};
  CapacityMap cost{g};
  // Built at the first solve after the digraph last grew (the simplex fixes its arc order and
  // array sizes when it is constructed).
  std::unique_ptr<Preflow> preflow;
  std::unique_ptr<Simplex> simplex;
  bool has_flow = false;  // the simplex holds the flow of the last solve
  std::vector<unsigned> mark;        // cut_bound's set: the nodes marked with stamp,
  std::vector<Digraph::Node> inside;  //   listed in inside
  unsigned stamp = 0;

  void check_arc(int a, const char* what) const {
    if (a < 0 || a >= static_cast<int>(arcs.size())) fail(what, "arc index out of range");
  }
  void check_node(int v, const char* what) const {
    if (v < 0 || v >= static_cast<int>(nodes.size())) fail(what, "node index out of range");
  }
  // The least capacity of three s-t cuts: the arcs out of s, the arcs into t, and, when no arc
  // with capacity leads from s to t, the arcs leaving s and the heads of its arcs with capacity.
  long long cut_bound(Digraph::Node s, Digraph::Node t) {
    if (mark.size() != nodes.size() || ++stamp == 0) {
      mark.assign(nodes.size(), 0);
      stamp = 1;
    }
    long long out_s = 0, in_t = 0;
    bool t_next = false;
    inside.assign(1, s);
    mark[static_cast<std::size_t>(g.id(s))] = stamp;
    for (Digraph::OutArcIt a(g, s); a != lemon::INVALID; ++a) {
      const Digraph::Node w = g.target(a);
      if (w == s || cap[a] == 0) continue;
      out_s += cap[a];
      t_next = t_next || w == t;
      if (mark[static_cast<std::size_t>(g.id(w))] != stamp) {
        mark[static_cast<std::size_t>(g.id(w))] = stamp;
        inside.push_back(w);
      }
    }
    for (Digraph::InArcIt a(g, t); a != lemon::INVALID; ++a)
      if (g.source(a) != t) in_t += cap[a];
    const long long bound = std::min(out_s, in_t);
    if (t_next) return bound;
    long long around = 0;
    for (const Digraph::Node u : inside)
      for (Digraph::OutArcIt a(g, u); a != lemon::INVALID; ++a)
        if (mark[static_cast<std::size_t>(g.id(g.target(a)))] != stamp) around += cap[a];
    return std::min(bound, around);
  }

  void grown() {
    simplex.reset();
    preflow.reset();
    has_flow = false;
  }
};

MinCostFlowNetwork::MinCostFlowNetwork() : impl_(new impl) {}
MinCostFlowNetwork::~MinCostFlowNetwork() = default;

int MinCostFlowNetwork::add_node() {
  impl_->grown();
  impl_->nodes.push_back(impl_->g.addNode());
  return static_cast<int>(impl_->nodes.size()) - 1;
}

int MinCostFlowNetwork::add_arc(int u, int v) {
  impl_->check_node(u, "add_arc");
  impl_->check_node(v, "add_arc");
  impl_->grown();
  const Digraph::Arc a = impl_->g.addArc(impl_->nodes[static_cast<std::size_t>(u)],
                                         impl_->nodes[static_cast<std::size_t>(v)]);
  impl_->arcs.push_back(a);
  impl_->cap[a] = 0;
  impl_->cost[a] = 0;
  return static_cast<int>(impl_->arcs.size()) - 1;
}

int MinCostFlowNetwork::number_of_nodes() const { return static_cast<int>(impl_->nodes.size()); }
int MinCostFlowNetwork::number_of_arcs() const { return static_cast<int>(impl_->arcs.size()); }

void MinCostFlowNetwork::set_capacity(int arc, int capacity) {
  impl_->check_arc(arc, "set_capacity");
  if (capacity < 0) fail("set_capacity", "negative capacity");
  impl_->cap[impl_->arcs[static_cast<std::size_t>(arc)]] = capacity;
}

void MinCostFlowNetwork::set_cost(int arc, long long cost) {
  impl_->check_arc(arc, "set_cost");
  const long long limit = MIN_COST_FLOW_COST_LIMIT(number_of_nodes());
  if (cost > limit || cost < -limit)
    throw std::overflow_error("MinCostFlowNetwork::set_cost: edge cost too large for the node count");
  impl_->cost[impl_->arcs[static_cast<std::size_t>(arc)]] = cost;
}

int MinCostFlowNetwork::capacity(int arc) const {
  impl_->check_arc(arc, "capacity");
  return static_cast<int>(impl_->cap[impl_->arcs[static_cast<std::size_t>(arc)]]);
}

long long MinCostFlowNetwork::cost(int arc) const {
  impl_->check_arc(arc, "cost");
  return impl_->cost[impl_->arcs[static_cast<std::size_t>(arc)]];
}

int MinCostFlowNetwork::solve(int s, int t) {
  impl& n = *impl_;
  n.check_node(s, "solve");
  n.check_node(t, "solve");
  n.has_flow = false;
  if (!n.simplex) {
    // Nodes added after a cost was set lower the limit: check every cost once against it.
    const long long limit = MIN_COST_FLOW_COST_LIMIT(number_of_nodes());
    for (const Digraph::Arc& a : n.arcs)
      if (n.cost[a] > limit || n.cost[a] < -limit)
        throw std::overflow_error("MinCostFlowNetwork::solve: edge cost too large for the node count");
    n.preflow.reset(new Preflow(n.g, n.cap, n.nodes[0], n.nodes[0]));
    n.simplex.reset(new Simplex(n.g));
  }
  if (s == t) return 0;
  const Digraph::Node source = n.nodes[static_cast<std::size_t>(s)];
  const Digraph::Node sink = n.nodes[static_cast<std::size_t>(t)];

  // The cheapest flow of the value of a maximum flow, every parameter handed over afresh. The
  // value is first taken to be the capacity of a small cut (cut_bound); a flow of that value
  // exists exactly when the simplex finds one, and then it is a maximum flow, no flow being
  // larger than a cut. Otherwise the preflow's first phase gives the value and the simplex runs
  // again. Either way its last run had the parameters MIN_COST_MAX_FLOW gives it.
  long long value = n.cut_bound(source, sink);
  n.simplex->upperMap(n.cap).costMap(n.cost).stSupply(source, sink, value);
  Simplex::ProblemType outcome = n.simplex->run();
  if (outcome == Simplex::INFEASIBLE) {
    n.preflow->source(source).target(sink);
    n.preflow->runMinCut();
    value = n.preflow->flowValue();
    n.simplex->upperMap(n.cap).costMap(n.cost).stSupply(source, sink, value);
    outcome = n.simplex->run();
  }
  if (value > INT_MAX) throw std::overflow_error("MinCostFlowNetwork::solve: flow value exceeds int");
  if (outcome != Simplex::OPTIMAL)
    throw std::runtime_error("MinCostFlowNetwork::solve: the min-cost flow solver found no optimum");
  n.has_flow = true;
  return static_cast<int>(value);
}

int MinCostFlowNetwork::flow(int arc) const {
  impl_->check_arc(arc, "flow");
  if (!impl_->has_flow) return 0;
  return static_cast<int>(impl_->simplex->flow(impl_->arcs[static_cast<std::size_t>(arc)]));
}
