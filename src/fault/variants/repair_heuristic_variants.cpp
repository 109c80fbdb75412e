/*
 * Routes the repair paths of one TSV group heuristically under several settings and delivers the
 * result to files, tables or the group's functional TSVs. The solvers that take a layer and group
 * go through SolveGroup, which builds the graph in the global edge lists and matrices and then
 * routes on edgeData; solve_heuristic_e1 loads its graph from a file and calls Route itself.
 * Because the graph is global, a solver must finish with its edges and paths before another graph
 * is built. Whoever gets a graph successfully also releases its matrices before returning.
 */
#include "fault/variants/repair_heuristic_variants.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/tables.h"
#include "fault/variants/group_graph.h"
#include "fault/variants/group_solve.h"

using namespace fault_variants;

namespace {

// Cost bases of a new shift edge into an in-node of in-degree d.
const long long kTenToTheDegree = 10;
// The base sets how strongly crowded in-nodes are avoided: at in-degree 3 a new edge costs 10^3 =
// 1000 under the base above and 5^3 = 125 under this one.
const long long kFiveToTheDegree = 5;

enum RoutingOrder { kAscending, kDescending };

// Routes the F functional TSVs of the split graph in edgeData: the initial routing in the given
// order, then the rip-up loop. Without functional TSVs nothing is routed and nothing drawn.
RepairHeuristicResult Route(int F, int S, int capacity, long long cost_base, RoutingOrder order) {
  if (F == 0) return RepairHeuristicResult();
  RepairRouter router(F, S, edgeData, RepairRouteRule{capacity, cost_base});
  std::vector<int> sequence(static_cast<std::size_t>(F));
  // With F = 4, kAscending gives 0, 1, 2, 3 and kDescending gives 3, 2, 1, 0.
  for (int i = 0; i < F; ++i) sequence[static_cast<std::size_t>(i)] = order == kAscending ? i : F - 1 - i;
  return RunRepairHeuristic(router, sequence);
}

// A group solved by one variant: its split graph and the heuristic's result.
struct GroupResult {
  // Its spares member points at the list the graph was built from and owns nothing, so that list
  // must stay in place until the first hops are recorded.
  SplitGroup grp;
  RepairHeuristicResult r;
};

// Builds and splits group g's graph and routes it (capacity < 0: the group's spare count).
// False when the graph cannot be built (the builder printed why; matrices released).
bool SolveGroup(int la, int g, int (*build)(int, int), int (*split)(int, int),
                std::vector<std::vector<std::vector<int>>>& table, int capacity, long long cost_base,
                RoutingOrder order, GroupResult* out) {
  // On failure the callers return -1 without releasing anything; after a success the release is
  // theirs.
  if (!BuildSplitGroup(la, g, build, split, table, &out->grp)) return false;
  // The default can be filled in only here, since S is known once the graph is built. With S = 4,
  // a capacity of -1 becomes 4, while 0 stays 0.
  out->r = Route(out->grp.F, out->grp.S, capacity < 0 ? out->grp.S : capacity, cost_base, order);
  return true;
}

// The group's graph block of "%s-fp/%s_Graph.txt".
std::string GraphBlock(int la, int g, int F, int S) {
  // The flow field is left alone because the plain layout has no flow in its header.
  RepairGraphHeader h;
  h.layer = la;
  h.group_id = g;
  h.ftsv_num = F;
  h.stsv_num = S;
  std::vector<std::pair<int, int>> edges;
  edges.reserve(OriedgeData.size());
  // Takes the edges from before the split, in their stored order, so that a reader of the block
  // can split the graph again itself.
  for (const tagEDGEVEK& e : OriedgeData) edges.push_back({e.source, e.end});
  return "\n\n" + RepairGraphText(kRepairGraphPlain, h, edges);
}

}  // namespace

int solve_heuristic_e1() {
  RepairGraphHeader h;
  if (ReadRepairGraph(kRepairGraphWithFlow, &h) != 0) return -1;
  // Route is called directly here, so no step would replace a negative capacity by the spare
  // count. The graph is already loaded at this point and has to be released on refusal.
  if (h.flow < 0) {
    printf("solve_heuristic_e1: %s asks for %d repair paths per functional TSV; not solved\n",
           RepairGraphFileName(kRepairGraphWithFlow, graphnum).c_str(), h.flow);
    FreeRepairGraphMatrices();
    return -1;
  }
  const int F = h.ftsv_num, S = h.stsv_num;
  const RepairHeuristicResult r = Route(F, S, h.flow, kTenToTheDegree, kAscending);
  const int used = RepairUsedSpares(r.paths, S);
  StoreGroupResult(HeuristicUseStsv, h.group_id, used);
  AppendRecord("data/Heu_data.txt",
               FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, FlowNum:%d, Degree:%d, UseStsvNum:%d, ",
                            h.layer, h.group_id, F, S, h.flow, r.degree, used));
  AppendRecord("data/Heu_Flow.txt", RepairHeuristicFlowText(F, S, r.paths));
  FreeRepairGraphMatrices();
  return r.degree;
}

int solve_heuristic(int la, int groupid, int flowvek) {
  const char* who = "solve_heuristic";
  // Must come before SolveGroup, which would read a negative flowvek as "use the group's spare
  // count" and solve a different problem. No graph exists yet, so there is nothing to release.
  if (flowvek < 0) {
    printf("%s: %d repair paths per functional TSV asked for; not solved\n", who, flowvek);
    return -1;
  }
  GroupResult g;
  if (!SolveGroup(la, groupid, constructGraph, splitGraph, GroupInsertStsv, flowvek, kTenToTheDegree, kAscending, &g))
    return -1;
  const int F = g.grp.F, S = g.grp.S;
  StoreGroupResult(HeuristicUseStsv, groupid, RepairUsedSpares(g.r.paths, S));
  // The paths hold edge ids of this group's split graph, so the hops are recorded while that graph
  // is still the current one. Entries are appended at num_count, which is not reset here: solving
  // the same group again adds to the earlier hops until Ngs is reached.
  RecordFirstHops(who, la, groupid, *g.grp.spares, g.r.paths);
  AppendRecord(RunFile("_Heu_data.txt").c_str(),
               FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, Degree:%d, ", la, groupid, F, S, g.r.degree));
  AppendRecord(RunFile("_Heu_Flow.txt").c_str(), RepairHeuristicFlowText(F, S, g.r.paths));
  FreeRepairGraphMatrices();
  return g.r.degree;
}

int solve_heuristic_New(int la, int groupid) {
  GroupResult g;
  if (!SolveGroup(la, groupid, constructGraphNew, splitGraph, GroupInsertStsv, -1, kTenToTheDegree, kAscending, &g))
    return -1;
  const int F = g.grp.F, S = g.grp.S;
  StoreGroupResult(HeuristicUseStsv, groupid, RepairUsedSpares(g.r.paths, S));
  RecordFirstHops("solve_heuristic_New", la, groupid, *g.grp.spares, g.r.paths);
  // OriEdgeNum is a global that describes the graph built last, so this record and the graph block
  // below must be written before another group is built.
  AppendRecord(RunFile("_Heu_data.txt").c_str(),
               FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, ", la, groupid, F, S,
                            OriEdgeNum, g.r.degree));
  AppendRecord(RunFile("_Graph.txt").c_str(), GraphBlock(la, groupid, F, S));
  AppendRecord(RunFile("_Heu_Flow.txt").c_str(), RepairHeuristicFlowText(F, S, g.r.paths));
  FreeRepairGraphMatrices();
  return g.r.degree;
}

int solve_heuristic2(int la, int groupid) {
  GroupResult g;
  // The one variant that changes both the cost base and the routing order. It leaves the hop
  // arrays and HeuristicUseStsv untouched, so its Degree can be compared with another variant's
  // without disturbing that result.
  if (!SolveGroup(la, groupid, constructGraph, splitGraph, GroupInsertStsv, -1, kFiveToTheDegree, kDescending, &g))
    return -1;
  printf("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, Degree:%d\n", la, groupid, g.grp.F, g.grp.S, g.r.degree);
  FreeRepairGraphMatrices();
  return g.r.degree;
}

int solve_heuristic3(int la, int groupid) {
  GroupResult g;
  // Same graph, cost base and order as solve_heuristic called with flowvek = S; what differs is
  // that just the hops are kept.
  if (!SolveGroup(la, groupid, constructGraph, splitGraph, GroupInsertStsv, -1, kTenToTheDegree, kAscending, &g))
    return -1;
  RecordFirstHops("solve_heuristic3", la, groupid, *g.grp.spares, g.r.paths);
  FreeRepairGraphMatrices();
  return g.r.degree;
}

int solve_heuristic4(int la, int groupid) {
  GroupResult g;
  // The build step, the split step and the spare table belong together. The hops below number
  // their spares through g.grp.spares, which points into this same table, so switching the table
  // alone would record other spares.
  if (!SolveGroup(la, groupid, constructGraph2, splitGraph2, GroupInsertStsvByIlp, -1, kTenToTheDegree, kAscending,
                  &g))
    return -1;
  RecordFirstHops("solve_heuristic4", la, groupid, *g.grp.spares, g.r.paths);
  FreeRepairGraphMatrices();
  return g.r.degree;
}

// Both arguments are ignored: there is one global pair of matrices, and the call releases it
// whichever group it holds.
void free_graphMatrix(int /*la*/, int /*groupid*/) { FreeRepairGraphMatrices(); }
