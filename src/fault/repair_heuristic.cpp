/*
 * Finds paths from functional TSVs to spares by minimum-cost flow, with costs that rise with the
 * number of used edges already ending at a node, so that the largest such number, the degree,
 * stays low. RepairRouter holds the network, the use marks and the paths; RunRepairHeuristic
 * routes the TSVs in the given order, then rips up and reroutes random ones and keeps the best
 * paths seen. The router writes haveflow in the caller's edges, where the marks of the last
 * iteration remain, not those of the returned result.
 */
#include "fault/repair_heuristic.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <functional>

#include "core/random.h"
#include "fault/records.h"
#include "fault/repair_graph.h"
#include "platform/graph/graph.h"

namespace {

const char* const kHeuDataFile = "data/Heu_data.txt";
const char* const kHeuFlowFile = "data/Heu_Flow.txt";

// Iterations in a row without a strict improvement that end the rip-up loop.
const int kIdleIterations = 11;

}  // namespace

long long RepairShiftCost(long long cost_base, int degree, long long limit) {
  long long c = 1;
  for (int d = 0; d < degree; ++d) {
    // Comparing with the quotient keeps the product from overflowing. Base 4, degree 3 and limit
    // 50 give c = 1, 4, 16, then 16 > 50 / 4 = 12 returns 50 in place of 64. The test for a base
    // above 1 also keeps a base of 0 from the division.
    if (cost_base > 1 && c > limit / cost_base) return limit;
    c *= cost_base;
  }
  return std::min(c, limit);
}

RepairRouter::RepairRouter(int F, int S, std::vector<tagEDGEVEK>& edges, RepairRouteRule rule)
    : F_(F), S_(S), edges_(edges), rule_(rule),
      nodedegree_(static_cast<std::size_t>(2 * F + 2 * S), 0),
      paths_(static_cast<std::size_t>(F), std::vector<std::vector<int>>(static_cast<std::size_t>(S))),
      split_edge_(static_cast<std::size_t>(F), -1) {
  const int nodenum = 2 * F + 2 * S;
  for (tagEDGEVEK& e : edges_) e.haveflow = 0;
  // Network node 0 is the common sink and split-graph node v is network node v + 1, hence one node
  // more than nodenum.
  for (int v = 0; v <= nodenum; ++v) net_.add_node();
  cost_limit_ = MIN_COST_FLOW_COST_LIMIT(net_.number_of_nodes());
  in_first_.assign(static_cast<std::size_t>(nodenum) + 1, 0);
  for (std::size_t n = 0; n < edges_.size(); ++n) {
    const tagEDGEVEK& d = edges_[n];
    // The other methods pass an edge's index as arc number, so the arcs must be added in the order
    // of edges_, before those to the sink.
    net_.set_capacity(net_.add_arc(d.source + 1, d.end + 1), 1);
    ++in_first_[static_cast<std::size_t>(d.end) + 1];
    if (d.source < F && d.end == F + S + d.source && split_edge_[static_cast<std::size_t>(d.source)] < 0)
      split_edge_[static_cast<std::size_t>(d.source)] = static_cast<int>(n);
  }
  for (int k = 0; k < S; ++k) net_.set_capacity(net_.add_arc(2 * F + S + k + 1, 0), 1);
  // Turns counts into starts: the edges into node v stand in in_edges_ from in_first_[v] up to,
  // not including, in_first_[v + 1]. Counts 2, 0, 3 become 0, 2, 2, 5.
  for (int v = 0; v < nodenum; ++v) in_first_[static_cast<std::size_t>(v) + 1] += in_first_[static_cast<std::size_t>(v)];
  in_edges_.resize(edges_.size());
  std::vector<int> fill(in_first_.begin(), in_first_.end() - 1);
  for (std::size_t n = 0; n < edges_.size(); ++n)
    in_edges_[static_cast<std::size_t>(fill[static_cast<std::size_t>(edges_[n].end)]++)] = static_cast<int>(n);
  SetAllCosts();
}

long long RepairRouter::InNodeCost(int v) const {
  return RepairShiftCost(rule_.cost_base, nodedegree_[static_cast<std::size_t>(v)], cost_limit_);
}

void RepairRouter::SetAllCosts() {
  std::vector<long long> in_cost(static_cast<std::size_t>(F_ + S_));
  for (int v = 0; v < F_ + S_; ++v) in_cost[static_cast<std::size_t>(v)] = InNodeCost(v);
  for (std::size_t n = 0; n < edges_.size(); ++n) {
    const tagEDGEVEK& d = edges_[n];
    // A used edge is free, since another path over it raises no degree; an unused edge into an
    // in-node costs by that node's degree, an unused split edge 1.
    const long long c = d.haveflow ? 0 : d.end < F_ + S_ ? in_cost[static_cast<std::size_t>(d.end)] : 1;
    net_.set_cost(static_cast<int>(n), c);
  }
}

void RepairRouter::Use(int e, bool follow_costs) {
  tagEDGEVEK& d = edges_[static_cast<std::size_t>(e)];
  if (d.haveflow) return;
  d.haveflow = 1;
  if (d.end < F_ + S_) ++nodedegree_[static_cast<std::size_t>(d.end)];
  if (!follow_costs) return;
  net_.set_cost(e, 0);
  if (d.end >= F_ + S_) return;
  // The degree of d.end has just risen, so only unused edges into that node change their cost;
  // this keeps the costs as SetAllCosts would set them without a full pass.
  const long long c = InNodeCost(d.end);
  for (int n = in_first_[static_cast<std::size_t>(d.end)]; n < in_first_[static_cast<std::size_t>(d.end) + 1]; ++n) {
    const int f = in_edges_[static_cast<std::size_t>(n)];
    if (!edges_[static_cast<std::size_t>(f)].haveflow) net_.set_cost(f, c);
  }
}

void RepairRouter::Route(int i) {
  const int F = F_, S = S_, nodenum = 2 * F + 2 * S;
  // The paths of TSV i all leave through its split edge, so only that edge gets split_capacity;
  // the edge raised by the previous call goes back to 1, letting one path at most through each
  // other TSV.
  if (raised_ != i) {
    if (raised_ >= 0 && split_edge_[static_cast<std::size_t>(raised_)] >= 0)
      net_.set_capacity(split_edge_[static_cast<std::size_t>(raised_)], 1);
    if (split_edge_[static_cast<std::size_t>(i)] >= 0)
      net_.set_capacity(split_edge_[static_cast<std::size_t>(i)], rule_.split_capacity);
    raised_ = i;
  }
  net_.solve(i + 1, 0);

  // Walk back from every spare along the edges with flow; every node but in-node i passes at
  // most one unit, so the walk ends at in-node i within nodenum steps.
  for (int k = 0; k < S; ++k) {
    std::vector<int> path;
    int v = 2 * F + S + k;
    while (v != i && static_cast<int>(path.size()) < nodenum) {
      int in_flow = -1;
      for (int n = in_first_[static_cast<std::size_t>(v)]; n < in_first_[static_cast<std::size_t>(v) + 1]; ++n) {
        if (net_.flow(in_edges_[static_cast<std::size_t>(n)]) > 0) {
          in_flow = in_edges_[static_cast<std::size_t>(n)];
          break;
        }
      }
      if (in_flow < 0) break;
      path.push_back(in_flow);
      v = edges_[static_cast<std::size_t>(in_flow)].source;
    }
    if (v != i) continue;  // spare k not reached
    // A spare not reached keeps its old entry, which is why RipUp clears the paths of i before a
    // new Route. The costs changed here steer the next Route, not the flow being read.
    for (int id : path) Use(id, true);
    paths_[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = path;
  }
}

void RepairRouter::RipUp(int i) {
  // haveflow says whether an edge is used, not by how many paths, so the share of TSV i cannot be
  // subtracted; the marks are rebuilt from the other TSVs' paths, and the costs follow once in
  // SetAllCosts.
  for (tagEDGEVEK& e : edges_) e.haveflow = 0;
  std::fill(nodedegree_.begin(), nodedegree_.end(), 0);
  for (std::vector<int>& p : paths_[static_cast<std::size_t>(i)]) p.clear();
  for (int p = 0; p < F_; ++p) {
    if (p == i) continue;
    for (const std::vector<int>& path : paths_[static_cast<std::size_t>(p)])
      for (int e : path) Use(e, false);
  }
  SetAllCosts();
}

int RepairRouter::MaxDegree() const {
  int m = 0;
  for (int v = 0; v < F_ + S_; ++v) m = std::max(m, nodedegree_[static_cast<std::size_t>(v)]);
  return m;
}

RepairHeuristicResult RunRepairHeuristic(RepairRouter& router, const std::vector<int>& order,
                                         const std::function<void(const RepairHeuristicProgress&)>& progress) {
  RepairHeuristicResult r;
  RepairHeuristicProgress p;
  p.ftsv_num = router.ftsv_num();
  for (int i : order) {
    router.Route(i);
    ++p.routed;
    if (progress) progress(p);
  }
  r.degree = router.MaxDegree();
  r.paths = router.paths();
  const unsigned long F = static_cast<unsigned long>(router.ftsv_num());
  int countnum = 0;
  while (countnum < kIdleIterations) {
    const int i = static_cast<int>(genrand_int32() % F);
    ++r.iterations;
    router.RipUp(i);
    router.Route(i);
    const int m = router.MaxDegree();
    // An equal degree counts as idle. The router goes on from the new routing even when it is
    // worse, so r keeps its own copy of the best; a last gain in iteration 5 ends the loop after
    // iteration 16.
    if (m < r.degree) {
      r.degree = m;
      r.paths = router.paths();
      countnum = 0;
    } else {
      ++countnum;
    }
    p.degree = r.degree;
    p.iterations = r.iterations;
    if (progress) progress(p);
  }
  return r;
}

RepairHeuristicReporter::RepairHeuristicReporter(const RepairGraphHeader& header, double after_seconds)
    : header_(header), after_(after_seconds), begin_(std::chrono::steady_clock::now()) {}

void RepairHeuristicReporter::operator()(const RepairHeuristicProgress& p) {
  if (printed_) return;
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
  if (seconds < after_) return;
  printed_ = true;
  const std::string where = p.degree < 0 ? FormatRecord("FTSV %d of %d routed", p.routed, p.ftsv_num)
                                         : FormatRecord("Degree %d so far after %d rip-ups", p.degree, p.iterations);
  fputs(RepairProgressLine("Heuristic", header_, seconds, where).c_str(), stdout);
  // Flushed so that the line shows while the solver is still running, even when standard output is
  // buffered.
  fflush(stdout);
}

int RepairUsedSpares(const RepairPaths& paths, int S) {
  int used = 0;
  for (int k = 0; k < S; ++k) {
    bool reached = false;
    for (const auto& per_ftsv : paths) reached = reached || !per_ftsv[static_cast<std::size_t>(k)].empty();
    if (reached) ++used;
  }
  return used;
}

std::string RepairHeuristicFlowText(int F, int S, const RepairPaths& paths) {
  // The lines of "FtsvId:%d,SplitStsvId:%d,EdgeId:%d\n", built without printf: a large graph
  // has hundreds of thousands of them.
  std::string text = "\n\n\n";
  char number[16];
  auto append = [&text, &number](const char* label, int v) {
    text += label;
    text.append(number, std::to_chars(number, number + sizeof number, v).ptr);
  };
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      for (int e : paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]) {
        append("FtsvId:", i);
        // The spare appears as its out-node: with F = 2 and S = 1, spare 0 is 5.
        append(",SplitStsvId:", 2 * F + S + k);
        append(",EdgeId:", e);
        text += '\n';
      }
  return text;
}

namespace {

// What a failure of the heuristic solver does: one line, and the run ends with status 1.
[[noreturn]] void HeuristicFailed(const std::exception& ex) {
  printf("Error in the heuristic repair solver: %s\n", ex.what());
  exit(1);
}

}  // namespace

int solve_heuristic_e2(const RepairGraphHeader& h, std::vector<tagEDGEVEK>& edges) {
  DropRepairDataRecord();
  try {
    const int F = h.ftsv_num, S = h.stsv_num;
    RepairHeuristicReporter report(h, kRepairHeuristicReportAfterSeconds);
    RepairRouter router(F, S, edges, RepairRouteRule{S, 10});
    std::vector<int> order(static_cast<std::size_t>(F));
    for (int i = 0; i < F; ++i) order[static_cast<std::size_t>(i)] = i;
    const RepairHeuristicResult r = RunRepairHeuristic(router, order, std::ref(report));

    StoreGroupResult(HeuristicUseStsv, h.group_id, RepairUsedSpares(r.paths, S));
    HoldRepairDataRecord(kHeuDataFile, FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, ",
                                                    h.layer, h.group_id, F, S, h.edge_num, r.degree));
    AppendRecord(kHeuFlowFile, RepairHeuristicFlowText(F, S, r.paths));
    return r.degree;
  } catch (const std::exception& ex) {
    HeuristicFailed(ex);
  }
}

int solve_heuristic_e2() {
  // A call that fails to read its graph must not leave the previous call's record for
  // AppendRepairDataRecord.
  DropRepairDataRecord();
  RepairGraphHeader h;
  try {
    if (ReadRepairGraph(kRepairGraphPlain, &h) != 0) return -1;
  } catch (const std::exception& ex) {
    HeuristicFailed(ex);
  }
  // The routing needs the split graph's edges only.
  FreeRepairGraphMatrices();
  return solve_heuristic_e2(h, edgeData);
}
