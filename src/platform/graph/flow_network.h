// A flow network kept between solves: built once, its capacities and costs changed in place,
// and solved for a least-cost maximum s-t flow as often as its user needs.
//
// A solve computes exactly what MIN_COST_MAX_FLOW computes on a graph of the same nodes and
// edges in the same insertion order with the same capacities and costs: the same flow value
// and the same flow on every arc. Both run LEMON's preflow (for the value) and network simplex
// (for the cheapest flow of that value) on a LEMON digraph whose node and arc ids are the
// insertion indexes; the simplex's result depends on that arc order and on its parameters
// only, and every solve hands it all of them afresh. What a solve saves is the set-up: the
// digraph, the algorithms' arrays and the simplex's arc order are built once, and after a
// change a solve costs one preflow and one simplex run.
//
// Misuse (an index out of range, a negative capacity, a cost beyond
// MIN_COST_FLOW_COST_LIMIT(number_of_nodes())) throws std::invalid_argument or
// std::overflow_error with a one-line message, as the graph layer's algorithms do.
#pragma once

#include <memory>

class MinCostFlowNetwork {
 public:
  MinCostFlowNetwork();
  ~MinCostFlowNetwork();
  MinCostFlowNetwork(const MinCostFlowNetwork&) = delete;
  MinCostFlowNetwork& operator=(const MinCostFlowNetwork&) = delete;

  // A new node (index = number of nodes before) or arc u -> v (index = number of arcs before)
  // with capacity 0 and cost 0. Adding to a network already solved makes the next solve set up
  // afresh.
  int add_node();
  int add_arc(int u, int v);
  int number_of_nodes() const;
  int number_of_arcs() const;

  // Capacity (>= 0) and cost of an arc; they hold for every later solve.
  void set_capacity(int arc, int capacity);
  void set_cost(int arc, long long cost);
  int capacity(int arc) const;
  long long cost(int arc) const;

  // A maximum s-t flow of least cost; returns its value. s == t gives value 0 and no flow.
  int solve(int s, int t);
  // The flow on an arc after the last solve (0 before any).
  int flow(int arc) const;

 private:
  struct impl;
  std::unique_ptr<impl> impl_;
};
