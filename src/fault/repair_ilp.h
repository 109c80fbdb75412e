// Exact repair solver: for one repair graph, repair paths from every functional TSV to every
// spare TSV, the paths of one functional TSV sharing no TSV, with the largest number of used
// edges entering one node (the widest repair multiplexer) as small as possible; a
// mixed-integer program solved by GLPK.
#ifndef FP_FAULT_REPAIR_ILP_H
#define FP_FAULT_REPAIR_ILP_H

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "fault/mip.h"
#include "fault/repair_graph.h"
#include "fault/tables.h"

// Largest model (coefficients, rows, columns) that the exact solver builds: a model at these
// limits takes about a gigabyte in GLPK.
constexpr long long kMaxRepairIlpCoefficients = 20000000;
constexpr long long kMaxRepairIlpRows = 4000000;
constexpr long long kMaxRepairIlpColumns = 4000000;

// Wall-clock seconds after which a solve that is still running says so on standard output.
constexpr double kRepairIlpReportAfterSeconds = 5.0;

// Time limit of the exact repair solvers and the exact spare choice, for the whole solve: one hour.
constexpr int kRepairIlpTimeLimitMs = 3600000;

// The exact solver's GLPK settings besides messages off and presolve on: the feasibility pump
// and the time limit.
MipControl RepairIlpControl();

// Coefficients of the model of a split graph with F functional TSVs, S spares and E edges:
// 5·E·F·S + F·S·(F+S) + 2·E + 2·(F+S).
long long RepairIlpCoefficientCount(long long F, long long S, long long E);
// Its rows, 2·F·S·(F+S) + F·(F+S) + E·F·S + E + 2·(F+S), and columns, (F·S+1)·E+1.
long long RepairIlpRowCount(long long F, long long S, long long E);
long long RepairIlpColumnCount(long long F, long long S, long long E);
// True when the model's coefficients, rows and columns are all within the limits above (the
// exact solver builds no larger model).
bool RepairIlpWithinLimits(long long F, long long S, long long E);

// The model over the split graph `edges` (ids 0..E-1 in order, numbering of repair_graph.h).
// Columns: x(i,k,g) = E·(S·i+k)+g+1 binary (the path from functional TSV i to spare k uses edge
// g), y(g) = E·F·S+g+1 binary (some path uses g), z = E·F·S+E+1 integer >= 0; minimise z. Rows
// in order: path flow per i, k, node n (+1 on edges leaving n, -1 on edges entering it, edges in
// id order; fixed 1 at i's out-node, -1 at k's out-node, else 0); disjoint paths per i and
// in-node h (sum over k of x(i,k,h) <= 1); use link per g, i, k (x - y <= 0); use needs a path
// per g (sum of x - y >= 0); degree per node n (y of the edges entering n, minus z, <= 0).
//
// The form changes the model for the solver variants (the default form is the model above):
// - spare_paths (one entry per spare, empty = all 1): the path-flow rows of a spare whose entry
//   is 0 are fixed at 0 at every node (no path to it).
// - flow >= 1, the flow model: after y, one binary u(i,k) at E·F·S+E+S·i+k+1 (functional TSV i
//   has a path to spare k), then z1 and z2 (integers >= 0, each with objective 1) in place of
//   z. The path-flow rows are fixed at 0 with -u(i,k) in the row of i's out-node and +u(i,k) in
//   the row of k's out-node; a path-count row per i (sum over k of u(i,k) fixed at flow) follows
//   the disjoint rows; the degree rows bound by z1; a last row sums y of every spare split edge
//   (type 4) minus z2, fixed at 0.
// - shift_edges_only: y only for the shift edges (ids F+S..E-1, y(g) = E·F·S+(g-F-S)+1, z after
//   them); use-link and use-needs-a-path rows for shift edges only, and a degree row only for a
//   node that a shift edge enters, counting shift edges only.
struct RepairIlpForm {
  std::vector<char> spare_paths;
  int flow = 0;
  bool shift_edges_only = false;
};
MipModel BuildRepairIlpModel(int F, int S, const std::vector<tagEDGEVEK>& edges,
                             const RepairIlpForm& form = RepairIlpForm());

// The same problem on the graph of the file: per functional TSV i one binary f(i,a) for every
// shift edge a (not a self edge, not entering i): S units leave i, exactly one enters every
// spare, at most one passes every other functional TSV; w(a) >= f(i,a) marks a used edge; z >=
// the used edges entering every node; minimise z. Its optimum is the optimum of the model above
// (proof at its builder).
struct CompactRepairModel {
  MipModel model;
  std::vector<std::pair<int, int>> arcs;  // (functional TSV, node entered) per shift edge
  std::vector<int> arc_edge;              // the split-graph edge id of every arc
  std::vector<std::vector<int>> f;        // [i][a]: column of f(i,a); 0 when a enters i
  std::vector<int> w;                     // [a]: column of w(a)
  int z = 0;
};
CompactRepairModel BuildCompactRepairModel(int F, int S, const std::vector<tagEDGEVEK>& edges);

// The paths of a solution of the compact model (value indexed by column; empty: no paths), [i][k]
// the edge ids of functional TSV i's path to spare k, ascending.
RepairPaths CompactRepairPaths(int F, int S, const CompactRepairModel& compact, const std::vector<double>& value);

// The columns of the model above ([c], index 0 unused) for the paths: x of every path's edges,
// y of every edge on a path, z the largest number of used edges entering one node.
std::vector<double> RepairIlpSolution(int F, int S, const std::vector<tagEDGEVEK>& edges, const RepairPaths& paths);

// A proven lower bound of the model's optimum from the graph alone (proof at its definition):
// 0 without spares, else the least z >= 1 such that the nodes, each taking at most min(z, its
// entering shift edges), take the F·S shift edges that the paths at least use.
int RepairDegreeLowerBound(int F, int S, const std::vector<tagEDGEVEK>& edges);

// Solves the model above within tm_lim milliseconds (wall clock, for the whole solve: the
// models' builds count against it, every GLPK stage gets what the steps before it left and is
// ended by its search's callback once that is spent (SolveMip); 0 = no limit). The heuristic
// paths and the model that checks them are made whatever the limit, so that a solve has an
// answer: a limit shorter than they take is exceeded by them. Heuristic paths first: when
// their Degree meets RepairDegreeLowerBound, they are the optimum, translated into the model's
// columns and checked against every row, and GLPK is not called. Otherwise the compact model
// (three quarters of what is left at most), started from those paths and stopped when its
// solution meets the bound. Its paths, translated and checked likewise, are the model's optimum
// when they meet the compact model's proven bound; otherwise GLPK searches the model itself
// from the best paths known, stopping when its solution meets that bound. The solution is the
// model's (value indexed by its columns; stopped_at_bound when the bound proved it). A solve
// cut short by the limit returns the best paths known at that point (the heuristic's, the
// compact search's, then the model's), kMipFeasible; no solution only when none was found at
// all. A compact model proven infeasible is returned as is (the model has no solution either).
// progress is called before and during both searches with the best bound and solution known;
// what it throws ends the solve and is thrown on.
MipSolution SolveRepairIlp(int F, int S, const std::vector<tagEDGEVEK>& edges, int tm_lim,
                           const std::function<void(const MipProgress&)>& progress = nullptr);

// The edges of the path from functional TSV i's out-node F+S+i to spare k's out-node 2F+S+k
// among the edges that the solution's x(i,k,·) columns choose (value above 0.5), ids
// ascending; edges of a cycle off the path are left out. Empty when there is no such path.
std::vector<int> DecodeRepairPath(int F, int S, const std::vector<tagEDGEVEK>& edges,
                                  const std::vector<double>& value, int i, int k);

// [i][k]: the decoded path of every functional TSV i to every spare k; all empty when value is
// empty (GLPK found no integer solution).
RepairPaths DecodeRepairPaths(int F, int S, const std::vector<tagEDGEVEK>& edges, const std::vector<double>& value);

// The flow records of paths ([i][k]): "\n\n\n", then "FtsvId:%d, SplitStsvId:%d, EdgeId:%d\n"
// per edge (i, then k, list order) with spare k's out-node 2F+S+k.
std::string RepairIlpFlowText(int F, int S, const RepairPaths& paths);

// The progress line of solve_ILP_e2. Fed by the search (Progress()), it prints once the solve
// has run after_seconds (wall clock), from a thread of its own, so that a search step that
// reports nothing for long (the root relaxation, the proximity search) does not hold it back:
// "ILP: still solving group G (FtsvNum F, StvsNum S, EdgeNum E) after T s: Degree at least B,
// best so far D" (D "none yet" without a solution), with the last state reported. Nothing when
// the solve ends (the watch is destroyed) before that, or when the thread cannot be started
// (the solve goes on without the line); no line either when its text cannot be made (no memory):
// nothing the thread meets ends the process.
class RepairIlpWatch {
 public:
  RepairIlpWatch(const RepairGraphHeader& header, double after_seconds);
  ~RepairIlpWatch();
  RepairIlpWatch(const RepairIlpWatch&) = delete;
  RepairIlpWatch& operator=(const RepairIlpWatch&) = delete;
  // Valid while the watch lives.
  std::function<void(const MipProgress&)> Progress();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

// Solves the repair graph "data/G_2/G_<graphnum>.txt". Holds for "data/ILP_data.txt" the record
// "Layer:%d, GroupId:%d, FtsvNum:%d, StvsNum:%d, EdgeNum:%d, Degree:%d, " (the header's values,
// the optimum truncated; appended with its time by AppendRepairDataRecord, fault/records.h) and
// appends to "data/ILP_Flow.txt" "\n\n\n" and one line
// "FtsvId:%d, SplitStsvId:%d, EdgeId:%d\n" per edge of every path (i, then k, ids ascending).
// Returns the Degree (flagged on standard output when not proven); -1 when the graph cannot be
// read or the model is too large (no record), or when no solution was found (the graph has
// none, or none was found within the limit; the record then says "Degree:-1, " and the flow file
// gets its three line ends only). A graph without spares needs no repair and builds no model:
// Degree 0, three line ends. A search still running after kRepairIlpReportAfterSeconds prints
// one progress line (RepairIlpWatch). The matrices of the graph are released once it is read
// (the solve needs edgeData).
int solve_ILP_e2();

// solve_ILP_e2 on a graph already read and split (ReadRepairGraph): its header and the split
// graph's edges (edgeData). The same records, messages and return value, without reading the
// file (so no -1 for an unreadable graph).
int solve_ILP_e2(const RepairGraphHeader& header, const std::vector<tagEDGEVEK>& edges);

#endif
