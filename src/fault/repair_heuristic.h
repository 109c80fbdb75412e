// Heuristic repair solver: routes every functional TSV (FTSV) of a repair graph to as many
// spares as possible over node-disjoint paths of the split graph, one FTSV at a time with a
// min-cost maximum flow in which edges already used are free and a new shift edge into a TSV
// costs base^(its current in-degree); then rips up and re-routes random FTSVs until eleven
// iterations in a row bring no strict improvement of the largest in-degree ("Degree").
//
// The routing core (RepairRouter, RunRepairHeuristic) is shared by the solver variants, which
// differ in the capacity of the routed FTSV's split edge, the cost base and the initial order.
#ifndef FP_FAULT_REPAIR_HEURISTIC_H
#define FP_FAULT_REPAIR_HEURISTIC_H

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "fault/repair_graph.h"
#include "fault/tables.h"
#include "platform/graph/flow_network.h"

struct RepairRouteRule {
  int split_capacity;    // capacity of the routed FTSV's split edge (spares it may reach)
  long long cost_base;   // a new shift edge into an in-node of in-degree d costs cost_base^d
};

// cost_base^degree in 64 bits, saturated at limit (limit >= 1).
long long RepairShiftCost(long long cost_base, int degree, long long limit);

// The routing state of one repair graph: the used marks (haveflow of the split graph's edges),
// the in-degree of every in-node (distinct used edges ending there), the current paths, and
// the flow network that every routing solves, built once: the sink, then one node per
// split-graph node; the split graph's edges in id order, then every spare's out-node to the
// sink. Capacities are 1, but the routed FTSV's split edge has the rule's split capacity; an
// edge's cost is 0 once used, else cost_base^(in-degree of its end) into an in-node and 1 into an
// out-node; the sink edges cost 0. The costs follow every change of the marks and degrees.
class RepairRouter {
 public:
  // edges: the split graph of F FTSVs and S spares (ids = positions); its haveflow marks are
  // the router's "used" marks and are cleared here. The graph's edges must not change while
  // the router lives.
  RepairRouter(int F, int S, std::vector<tagEDGEVEK>& edges, RepairRouteRule rule);
  RepairRouter(const RepairRouter&) = delete;
  RepairRouter& operator=(const RepairRouter&) = delete;

  // Routes FTSV i on the current marks and degrees: the min-cost maximum flow from in-node i to
  // the sink, then a walk back from every spare's out-node along positive flow (into every node
  // the first in-edge in id order with flow), marking the edges and counting the in-degrees.
  void Route(int i);
  // Clears every mark and degree and FTSV i's paths, then restores marks and degrees from the
  // other FTSVs' paths (ascending FTSV, spare, list order).
  void RipUp(int i);
  // The largest in-degree over the in-nodes 0..F+S-1.
  int MaxDegree() const;

  // [i][k] (RepairPaths, fault/repair_graph.h): from the spare back to the FTSV, spare k's split
  // edge, the shift edge into spare k, ..., FTSV i's own split edge; empty when FTSV i does not
  // reach spare k.
  const RepairPaths& paths() const { return paths_; }
  int ftsv_num() const { return F_; }
  int stsv_num() const { return S_; }

 private:
  // Marks edge e used and counts it at its end; with follow_costs the network's costs of e and
  // of the unused edges into its end follow at once (else SetAllCosts must run afterwards).
  void Use(int e, bool follow_costs);
  void SetAllCosts();
  long long InNodeCost(int v) const;

  int F_, S_;
  std::vector<tagEDGEVEK>& edges_;
  RepairRouteRule rule_;
  std::vector<int> nodedegree_;
  RepairPaths paths_;
  MinCostFlowNetwork net_;     // node v+1 = split-graph node v, node 0 = the sink
  long long cost_limit_;       // the largest cost the network takes
  std::vector<int> in_first_;  // the edges into split-graph node v: in_edges_[in_first_[v] ..
  std::vector<int> in_edges_;  //   in_first_[v+1]), ascending ids
  std::vector<int> split_edge_;  // FTSV i's split edge (i -> F+S+i), -1 when missing
  int raised_ = -1;              // the FTSV whose split edge has the split capacity now
};

struct RepairHeuristicResult {
  int degree = 0;       // the best (lowest) Degree seen
  RepairPaths paths;    // the paths of the iteration that reached it
  int iterations = 0;   // rip-up iterations made (draws taken)
};

// Where the search stands, after each routing.
struct RepairHeuristicProgress {
  int routed = 0;       // FTSVs of the initial order routed so far
  int ftsv_num = 0;     // F
  int degree = -1;      // the best Degree so far; -1 while the initial routing goes on
  int iterations = 0;   // rip-up iterations made
};

// Routes the FTSVs in `order`, then rips up and re-routes FTSV genrand_int32() mod F (one draw
// per iteration) until eleven iterations in a row bring no strict improvement. The search goes
// on from the re-routed paths whether they improve or not; the result keeps the best ones.
// progress, when given, is called after every routing.
RepairHeuristicResult RunRepairHeuristic(RepairRouter& router, const std::vector<int>& order,
                                         const std::function<void(const RepairHeuristicProgress&)>& progress = {});

// Seconds (wall clock) after which solve_heuristic_e2 says that it is still running.
constexpr double kRepairHeuristicReportAfterSeconds = 5.0;

// The progress report of solve_heuristic_e2: once the search has run after_seconds (wall
// clock), one line on standard output, "Heuristic: still solving group G (FtsvNum F, StvsNum S,
// EdgeNum E) after N s: " and "FTSV r of F routed" during the initial routing, else "Degree D so
// far after I rip-ups"; never more than one line.
class RepairHeuristicReporter {
 public:
  RepairHeuristicReporter(const RepairGraphHeader& header, double after_seconds);
  void operator()(const RepairHeuristicProgress& p);

 private:
  RepairGraphHeader header_;
  double after_;
  std::chrono::steady_clock::time_point begin_;
  bool printed_ = false;
};

// Spares that some path of `paths` reaches.
int RepairUsedSpares(const RepairPaths& paths, int S);

// The flow records of paths: "\n\n\n", then "FtsvId:%d,SplitStsvId:%d,EdgeId:%d\n" per edge of
// every path (i, k ascending, list order) with i, spare k's out-node 2F+S+k and the edge id.
std::string RepairHeuristicFlowText(int F, int S, const RepairPaths& paths);

// The heuristic on the repair graph "data/G_2/G_<graphnum>.txt" with split capacity S, cost
// base 10 and order 0..F-1. Stores the spares used at HeuristicUseStsv[GroupId] (enlarging it)
// and holds "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, " for
// "data/Heu_data.txt" (appended with its time by AppendRepairDataRecord, fault/records.h); appends
// "\n\n\n" plus "FtsvId:%d,SplitStsvId:%d,EdgeId:%d\n"
// per edge of the best paths (i, k ascending, list order) to "data/Heu_Flow.txt". Returns the
// Degree, or -1 when the graph cannot be read (nothing written, HeuristicUseStsv unchanged).
// A solve still running after kRepairHeuristicReportAfterSeconds prints one progress line
// (RepairHeuristicReporter). An exception of the layers below ends the run with status 1 after
// one line. The matrices of the graph are released once it is read (the routing needs edgeData).
int solve_heuristic_e2();

// solve_heuristic_e2 on a graph already read and split (ReadRepairGraph): its header and the
// split graph's edges (edgeData), whose used marks the routing sets. The same records, messages,
// result and return value, without reading the file.
int solve_heuristic_e2(const RepairGraphHeader& header, std::vector<tagEDGEVEK>& edges);

#endif
