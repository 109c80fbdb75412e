/*
 * Finds the repair paths of one TSV group by integer programming with GLPK, under several path
 * demands and objectives. A solver takes a split graph from a file or from BuildSplitGroup,
 * describes the wanted paths in a RepairIlpForm, lets BuildAndSolve turn edgeData into a model and
 * run it, then reads the Degree and the paths from the solution values. FlowInRange and
 * BuildAndSolve leave the global matrices allocated when they refuse, so the calling solver
 * releases them. Except in solve_ILP_TCAD, which moves on to another spare subset, a search
 * without a solution still appends a record, with Degree -1.
 */
#include "fault/variants/repair_ilp_variants.h"

#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "fault/mip.h"
#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_ilp.h"
#include "fault/tables.h"
#include "fault/variants/group_graph.h"
#include "fault/variants/group_solve.h"
#include "fault/variants/tsv_access.h"
#include "fault/variants/yield.h"
#include "via/signalvia.h"

using namespace fault_variants;

namespace {

// Used by solve_ILP2 alone; the other solvers pass RepairIlpControl(). The time limit is in
// milliseconds.
MipControl ProximitySearch() {
  MipControl c;
  c.ps_heur = true;
  c.tm_lim = kRepairIlpTimeLimitMs;
  return c;
}

// Builds the model of the split graph in edgeData and solves it. False after one line when the
// model is too large or cannot be allocated.
bool BuildAndSolve(const char* who, int F, int S, const RepairIlpForm& form, const MipControl& control,
                   MipSolution* sol) {
  const long long E = static_cast<long long>(edgeData.size());
  // Evaluated before anything is allocated, and in 64 bits: 3LL widens the product before F and S
  // are multiplied. For F = 20 and S = 4 the added terms are 240 + 4 + 1 = 245.
  const long long bound = RepairIlpCoefficientCount(F, S, E) + 3LL * F * S + S + 1;
  if (bound > kMaxRepairIlpCoefficients) {
    printf("%s: the repair graph needs up to %lld coefficients, more than %lld; not solved\n", who, bound,
           kMaxRepairIlpCoefficients);
    return false;
  }
  // Covers building and solving alike, so running out of memory in either step ends this one solve
  // with a message instead of the whole run.
  try {
    *sol = SolveMip(BuildRepairIlpModel(F, S, edgeData, form), control);
  } catch (const std::bad_alloc&) {
    printf("%s: failed to allocate the model of the repair graph; not solved\n", who);
    return false;
  }
  return true;
}

// True when GLPK holds an integer solution; a feasible, unproven one is flagged, no solution
// gives one line with GLPK's status.
bool HasSolution(const char* who, const MipSolution& sol) {
  // An optimal result passes silently; a feasible one also counts as solved, so callers record it
  // like a proven one.
  if (sol.outcome == kMipOptimal) return true;
  if (sol.outcome == kMipFeasible) {
    printf("%s: search stopped before optimality was proven (GLPK status %s); the solution found is recorded\n", who,
           MipStatusName(sol.mip_status));
    return true;
  }
  printf("%s: no integer solution of the repair graph (GLPK status %s, glp_intopt code %d)\n", who,
         MipStatusName(sol.mip_status), sol.intopt_code);
  return false;
}

// Checks 1 <= flow <= S.
bool FlowInRange(const char* who, int flow, int S) {
  // A graph without spares makes the range empty, so with S = 0 any flow is refused.
  if (flow >= 1 && flow <= S) return true;
  printf("%s: %d repair paths per functional TSV asked for, but the graph has %d spares (1..%d allowed); not solved\n",
         who, flow, S, S);
  return false;
}

// The flow model's Degree (z1) and spares used (z2), truncated; -1 and -1 without a solution.
void FlowModelResult(int F, int S, const MipSolution& sol, bool solved, int* degree, int* used) {
  const int E = EdgeNum;
  // Both results sit in two neighbouring columns behind the path and edge columns. With E = 5, F =
  // 2 and S = 1, z1 is 6 * 2 * 1 + 5 + 1 = 18 and the spares used are in 19. The values are read
  // only when solved is true.
  const std::size_t z1 = static_cast<std::size_t>((E + 1) * F * S + E + 1);
  *degree = solved ? static_cast<int>(sol.value[z1]) : -1;
  *used = solved ? static_cast<int>(sol.value[z1 + 1]) : -1;
}

}  // namespace

int solve_ILP_Fault_New() {
  const char* who = "solve_ILP_Fault_New";
  RepairGraphHeader h;
  if (ReadRepairGraph(kRepairGraphWithFlow, &h) != 0) return -1;
  const int F = h.ftsv_num, S = h.stsv_num;
  RepairIlpForm form;
  // Selects the flow model, in which a functional TSV gets this many paths to spares the model
  // chooses, instead of one path to each spare.
  form.flow = h.flow;
  MipSolution sol;
  // The range test comes first and short-circuits, so no model is built for a flow the graph
  // cannot satisfy.
  if (!FlowInRange(who, h.flow, S) || !BuildAndSolve(who, F, S, form, RepairIlpControl(), &sol)) {
    FreeRepairGraphMatrices();
    return -1;
  }
  const bool solved = HasSolution(who, sol);
  int degree, used;
  // This model minimises Degree plus spares used, so the objective value is not the Degree; the
  // two are read from their own columns.
  FlowModelResult(F, S, sol, solved, &degree, &used);
  AppendRecord("data/ILP_data.txt",
               FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, FlowNum:%d, Degree:%d, UseStsvNum:%d, ",
                            h.layer, h.group_id, F, S, h.flow, degree, used));
  AppendRecord("data/ILP_Flow.txt", RepairIlpFlowText(F, S, DecodeRepairPaths(F, S, edgeData, sol.value)));
  // Skipped without a solution, so the group's entry keeps its earlier value while the record
  // above shows -1.
  if (solved) StoreGroupResult(ILPUseStsv, h.group_id, used);
  FreeRepairGraphMatrices();
  return degree;
}

int solve_ILP_Fault(int la, int groupid, int flowvek) {
  const char* who = "solve_ILP_Fault";
  SplitGroup grp;
  if (!BuildSplitGroup(la, groupid, constructGraph, splitGraph, GroupInsertStsv, &grp)) return -1;
  RepairIlpForm form;
  form.flow = flowvek;
  MipSolution sol;
  // The flow can be checked only after the build, because S comes from the group's spare list.
  // That is why a refusal here has matrices to release.
  if (!FlowInRange(who, flowvek, grp.S) || !BuildAndSolve(who, grp.F, grp.S, form, RepairIlpControl(), &sol)) {
    FreeRepairGraphMatrices();
    return -1;
  }
  const bool solved = HasSolution(who, sol);
  int degree, used;
  FlowModelResult(grp.F, grp.S, sol, solved, &degree, &used);
  // Decoded once and used for both the flow file and the first hops, so the two describe the same
  // paths.
  const auto paths = DecodeRepairPaths(grp.F, grp.S, edgeData, sol.value);
  AppendRecord(RunFile("_ILP_data.txt").c_str(),
               FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, FlowNum:%d, Degree:%d, UseStsvNum:%d, ", la,
                            groupid, grp.F, grp.S, flowvek, degree, used));
  AppendRecord(RunFile("_ILP_Flow.txt").c_str(), RepairIlpFlowText(grp.F, grp.S, paths));
  if (solved) {
    StoreGroupResult(ILPUseStsv, groupid, used);
    RecordFirstHops(who, la, groupid, *grp.spares, paths);
  }
  FreeRepairGraphMatrices();
  return degree;
}

int solve_ILP_TCAD() {
  const char* who = "solve_ILP_TCAD";
  RepairGraphHeader h;
  if (ReadRepairGraph(kRepairGraphWithFlow, &h) != 0) return -1;
  const int F = h.ftsv_num, S = h.stsv_num;
  if (!FlowInRange(who, h.flow, S)) {
    FreeRepairGraphMatrices();
    return -1;
  }
  RepairIlpForm form;
  form.spare_paths.assign(static_cast<std::size_t>(S), 0);
  // Starts with the first Flow spares marked: S = 4 and Flow = 2 give 1, 1, 0, 0. The range check
  // above keeps k below S.
  for (int k = 0; k < h.flow; ++k) form.spare_paths[static_cast<std::size_t>(k)] = 1;
  // Builds and solves a fresh model per subset and stops at the first one with a solution, so the
  // Degree returned is not a minimum over all subsets. S = 4 and Flow = 2 can take up to 6 solves.
  for (;;) {
    MipSolution sol;
    // A model that is too large or cannot be allocated ends the whole search, not just this
    // subset.
    if (!BuildAndSolve(who, F, S, form, RepairIlpControl(), &sol)) {
      FreeRepairGraphMatrices();
      return -1;
    }
    // The outcome is tested here directly so that a subset without a solution prints nothing.
    // HasSolution is then called just for its notice about an unproven solution.
    if (sol.outcome == kMipOptimal || sol.outcome == kMipFeasible) {
      HasSolution(who, sol);
      // In this form the objective is the Degree itself. The spares used need no column either:
      // each marked spare gets a path, so the record repeats Flow.
      const int degree = static_cast<int>(sol.objective);
      AppendRecord("data/TCAD_data.txt",
                   FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, FlowNum:%d, Degree:%d, UseStsvNum:%d, ",
                                h.layer, h.group_id, F, S, h.flow, degree, h.flow));
      AppendRecord("data/TCAD_Flow.txt", RepairIlpFlowText(F, S, DecodeRepairPaths(F, S, edgeData, sol.value)));
      FreeRepairGraphMatrices();
      return degree;
    }
    // Advances the marks in place to the next subset of the same size; false means the last one
    // has been tried.
    if (!NextMarking(form.spare_paths)) break;
  }
  printf("%s: no subset of %d of the %d spares has an integer solution\n", who, h.flow, S);
  FreeRepairGraphMatrices();
  // Tells "every subset was tried in vain" apart from the -1 of a graph, flow or model that was
  // refused.
  return 0;
}

int solve_ILP(int la, int groupid) {
  const char* who = "solve_ILP";
  SplitGroup grp;
  if (!BuildSplitGroup(la, groupid, constructGraphNew, splitGraph, GroupInsertStsv, &grp)) return -1;
  MipSolution sol;
  // The default form asks for one path to every spare, so there is no flow to check and the
  // objective is the Degree.
  if (!BuildAndSolve(who, grp.F, grp.S, RepairIlpForm(), RepairIlpControl(), &sol)) {
    FreeRepairGraphMatrices();
    return -1;
  }
  const bool solved = HasSolution(who, sol);
  const int degree = solved ? static_cast<int>(sol.objective) : -1;
  const auto paths = DecodeRepairPaths(grp.F, grp.S, edgeData, sol.value);
  AppendRecord(RunFile("_ILP_data.txt").c_str(),
               FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, ", la, groupid, grp.F,
                            grp.S, OriEdgeNum, degree));
  AppendRecord(RunFile("_ILP_Flow.txt").c_str(), RepairIlpFlowText(grp.F, grp.S, paths));
  // Without a solution the functional TSVs' hop arrays stay as they were, although both files have
  // been appended to.
  if (solved) RecordFirstHops(who, la, groupid, *grp.spares, paths);
  FreeRepairGraphMatrices();
  return degree;
}

int solve_ILP2(int la, int groupid) {
  const char* who = "solve_ILP2";
  SplitGroup grp;
  if (!BuildSplitGroup(la, groupid, constructGraph2, splitGraph2, GroupInsertStsvByIlp, &grp)) return -1;
  RepairIlpForm form;
  // Leaves the split edges out of the Degree, so only the load from shift edges is minimised.
  form.shift_edges_only = true;
  MipSolution sol;
  if (!BuildAndSolve(who, grp.F, grp.S, form, ProximitySearch(), &sol)) {
    FreeRepairGraphMatrices();
    return -1;
  }
  const bool solved = HasSolution(who, sol);
  const int degree = solved ? static_cast<int>(sol.objective) : -1;
  // Unlike the other solvers' data records, this one ends its own line.
  AppendRecord(RunFile("_data.txt").c_str(), FormatRecord("Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, Degree:%d\n",
                                                          la, groupid, grp.F, grp.S, degree));
  // No flow file is written here, so the paths are decoded just for the hops, and before the
  // release, while edgeData still describes this group.
  if (solved) RecordFirstHops(who, la, groupid, *grp.spares, DecodeRepairPaths(grp.F, grp.S, edgeData, sol.value));
  FreeRepairGraphMatrices();
  return degree;
}
