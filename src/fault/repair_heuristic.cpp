#include "fault/repair_heuristic.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "core/random.h"
#include "fault/records.h"
#include "fault/repair_graph.h"
#include "platform/graph/graph.h"
#include "via/signalvia.h"

namespace {

const char* const kHeuDataFile = "data/Heu_data.txt";
const char* const kHeuFlowFile = "data/Heu_Flow.txt";

// Iterations in a row without a strict improvement that end the rip-up loop.
const int kIdleIterations = 11;

}  // namespace

long long RepairShiftCost(long long cost_base, int degree, long long limit) {
  long long c = 1;
  for (int d = 0; d < degree; ++d) {
    if (cost_base > 1 && c > limit / cost_base) return limit;
    c *= cost_base;
  }
  return std::min(c, limit);
}

RepairRouter::RepairRouter(int F, int S, std::vector<tagEDGEVEK>& edges, RepairRouteRule rule)
    : F_(F), S_(S), edges_(edges), rule_(rule),
      nodedegree_(static_cast<std::size_t>(2 * F + 2 * S), 0),
      paths_(static_cast<std::size_t>(F), std::vector<std::vector<int>>(static_cast<std::size_t>(S))) {
  for (tagEDGEVEK& e : edges_) e.haveflow = 0;
}

void RepairRouter::Use(int e) {
  tagEDGEVEK& d = edges_[static_cast<std::size_t>(e)];
  if (d.haveflow) return;
  if (d.end < F_ + S_) ++nodedegree_[static_cast<std::size_t>(d.end)];
  d.haveflow = 1;
}

void RepairRouter::Route(int i) {
  const int F = F_, S = S_, nodenum = 2 * F + 2 * S;
  GRAPH<leda_pnode, leda_pedge> G;
  leda_pnode sink_inf;
  sink_inf.utype = SINKND;
  const node sink = G.new_node(sink_inf);
  std::vector<node> nodes(static_cast<std::size_t>(nodenum));
  for (int v = 0; v < nodenum; ++v) {
    leda_pnode inf;
    inf.utype = v == i ? SOURCEND : v < F + S ? VIAND : GRIDND;
    inf.id = v;
    nodes[static_cast<std::size_t>(v)] = G.new_node(inf);
  }
  for (const tagEDGEVEK& e : edges_) {
    leda_pedge inf;
    inf.sp = nodes[static_cast<std::size_t>(e.source)];
    inf.ep = nodes[static_cast<std::size_t>(e.end)];
    G.new_edge(inf.sp, inf.ep, inf);
  }
  for (int k = 0; k < S; ++k) {
    leda_pedge inf;
    inf.sp = nodes[static_cast<std::size_t>(2 * F + S + k)];
    inf.ep = sink;
    G.new_edge(inf.sp, inf.ep, inf);
  }

  edge_array<int> cap(G, 1), flow(G, 0), eid(G, -1);
  edge_array<long long> cost(G);
  const long long limit = MIN_COST_FLOW_COST_LIMIT(G.number_of_nodes());
  {
    std::size_t n = 0;
    edge e;
    forall_edges(e, G) {
      if (n < edges_.size()) {
        const tagEDGEVEK& d = edges_[n];
        eid[e] = static_cast<int>(n);
        if (d.haveflow) cost[e] = 0;
        else if (d.end < F + S) cost[e] = RepairShiftCost(rule_.cost_base, nodedegree_[static_cast<std::size_t>(d.end)], limit);
        else cost[e] = 1;
        if (d.source == i && d.end == F + S + i) cap[e] = rule_.split_capacity;
      }
      ++n;
    }
  }
  MIN_COST_MAX_FLOW(G, nodes[static_cast<std::size_t>(i)], sink, cap, cost, flow);

  // Walk back from every spare along the edges with flow; every node but in-node i passes at
  // most one unit, so the walk ends at in-node i within nodenum steps.
  for (int k = 0; k < S; ++k) {
    std::vector<int> path;
    int v = 2 * F + S + k;
    while (v != i && static_cast<int>(path.size()) < nodenum) {
      edge in_flow = nullptr, e;
      forall_in_edges(e, nodes[static_cast<std::size_t>(v)]) {
        if (flow[e] > 0 && eid[e] >= 0) {
          in_flow = e;
          break;
        }
      }
      if (in_flow == nullptr) break;
      path.push_back(eid[in_flow]);
      v = edges_[static_cast<std::size_t>(eid[in_flow])].source;
    }
    if (v != i) continue;  // spare k not reached
    for (int id : path) Use(id);
    paths_[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)] = path;
  }
  G.clear();
}

void RepairRouter::RipUp(int i) {
  for (tagEDGEVEK& e : edges_) e.haveflow = 0;
  std::fill(nodedegree_.begin(), nodedegree_.end(), 0);
  for (std::vector<int>& p : paths_[static_cast<std::size_t>(i)]) p.clear();
  for (int p = 0; p < F_; ++p) {
    if (p == i) continue;
    for (const std::vector<int>& path : paths_[static_cast<std::size_t>(p)])
      for (int e : path) Use(e);
  }
}

int RepairRouter::MaxDegree() const {
  int m = 0;
  for (int v = 0; v < F_ + S_; ++v) m = std::max(m, nodedegree_[static_cast<std::size_t>(v)]);
  return m;
}

RepairHeuristicResult RunRepairHeuristic(RepairRouter& router, const std::vector<int>& order) {
  RepairHeuristicResult r;
  for (int i : order) router.Route(i);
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
    if (m < r.degree) {
      r.degree = m;
      r.paths = router.paths();
      countnum = 0;
    } else {
      ++countnum;
    }
  }
  return r;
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
  std::string text = "\n\n\n";
  for (int i = 0; i < F; ++i)
    for (int k = 0; k < S; ++k)
      for (int e : paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)])
        text += FormatRecord("FtsvId:%d,SplitStsvId:%d,EdgeId:%d\n", i, 2 * F + S + k, e);
  return text;
}

int solve_heuristic_e2() {
  DropRepairDataRecord();
  try {
    RepairGraphHeader h;
    if (ReadRepairGraph(kRepairGraphPlain, &h) != 0) return -1;
    const int F = h.ftsv_num, S = h.stsv_num;
    RepairRouter router(F, S, edgeData, RepairRouteRule{S, 10});
    std::vector<int> order(static_cast<std::size_t>(F));
    for (int i = 0; i < F; ++i) order[static_cast<std::size_t>(i)] = i;
    const RepairHeuristicResult r = RunRepairHeuristic(router, order);

    StoreGroupResult(HeuristicUseStsv, h.group_id, RepairUsedSpares(r.paths, S));
    HoldRepairDataRecord(kHeuDataFile, FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, ",
                                                    h.layer, h.group_id, F, S, OriEdgeNum, r.degree));
    AppendRecord(kHeuFlowFile, RepairHeuristicFlowText(F, S, r.paths));
    FreeRepairGraphMatrices();
    return r.degree;
  } catch (const std::exception& ex) {
    printf("Error in the heuristic repair solver: %s\n", ex.what());
    exit(1);
  }
}
