// Mixed-integer programs of the repair solvers, and the one place that hands them to GLPK.
//
// A MipModel is built without GLPK: columns and rows are numbered from 1, coefficients are
// (row, column, value) triplets in the order they were added, the objective is minimised.
// SolveMip loads it into GLPK (columns, kinds, objective, bounds, rows, matrix, in this order),
// switches GLPK's terminal output off and presolve on, runs the branch-and-cut and reads the
// status before it trusts a value. A model without columns or rows is never handed to GLPK. No
// exception unwinds through GLPK's C code: the callback catches it, ends the search, and
// SolveMip throws it again once glp_intopt has returned. The GLPK problem is freed on every way
// out of SolveMip, an exception included.
#ifndef FP_FAULT_MIP_H
#define FP_FAULT_MIP_H

#include <functional>
#include <vector>

enum MipColumnKind { kMipBinary, kMipInteger };
enum MipRowKind { kMipFixed, kMipUpper, kMipLower };

struct MipRow {
  MipRowKind kind;
  double bound;  // the fixed value, the upper or the lower bound
};

struct MipModel {
  std::vector<MipColumnKind> kind;  // [c-1]: kind of column c (an integer column is >= 0)
  std::vector<double> objective;    // [c-1]: objective coefficient of column c
  std::vector<MipRow> rows;         // [r-1]: bounds of row r
  std::vector<int> ia{0};           // triplets from index 1 (index 0 unused, as GLPK takes them)
  std::vector<int> ja{0};
  std::vector<double> ar{0.0};

  int AddColumn(MipColumnKind k, double cost) {
    kind.push_back(k);
    objective.push_back(cost);
    return static_cast<int>(kind.size());
  }
  int AddRow(MipRowKind k, double bound) {
    rows.push_back(MipRow{k, bound});
    return static_cast<int>(rows.size());
  }
  void Add(int row, int column, double value) {
    ia.push_back(row);
    ja.push_back(column);
    ar.push_back(value);
  }
  int num_cols() const { return static_cast<int>(kind.size()); }
  int num_rows() const { return static_cast<int>(rows.size()); }
  int num_nz() const { return static_cast<int>(ia.size()) - 1; }
};

// The search's state as a progress report sees it: the proven lower bound of the objective
// (rounded up when the objective takes whole values only) and the best solution's objective.
struct MipProgress {
  double bound = 0.0;
  bool has_incumbent = false;
  double incumbent = 0.0;
};

// Branch-and-cut settings beyond the fixed ones (messages off, presolve on).
struct MipControl {
  bool fp_heur = false;  // feasibility pump
  // Proximity search (60 s of its own without a limit). With a limit it runs only when a
  // quarter of what is left for the branch-and-cut is at least 5 s, and gets that quarter at
  // most: it reads no callback and overruns a short limit by seconds.
  bool ps_heur = false;
  // Time limit in milliseconds (wall clock) for the whole solve, loading the model included: the
  // relaxation solved before a start is handed over and the branch-and-cut each get what the
  // steps before them left; 0 = none. GLPK reads its clock between steps only, so: neither is
  // started with less than eight times the model's loading time left (the simplex method's
  // first steps read no clock), and the search's callback ends the search as soon as the
  // deadline has passed (a call after it reaches no progress call) and before GLPK's branching
  // step when that step, foreseen from the time of a few rows of the simplex table, would end
  // past it.
  int tm_lim = 0;
  // A solution ([c], index 0 unused) that the search starts from as its incumbent (empty: none;
  // one that breaks a row is not used). GLPK takes a solution only for the problem it
  // searches, so with a start the presolver is off and the relaxation is solved first by the
  // simplex method. A solve with a start never returns less than it: when the search ends
  // without a better integer solution (the relaxation or the search stopped by the limit), the
  // start is the solution.
  std::vector<double> start;
  // A proven lower bound of the optimum: the search stops as soon as its incumbent reaches it,
  // and that incumbent counts as optimal.
  bool has_stop_bound = false;
  double stop_bound = 0.0;
  // Called from the search, again and again, with its state (none: not called). What it throws
  // ends the search and is thrown again by SolveMip once GLPK has returned.
  std::function<void(const MipProgress&)> progress;
};

enum MipOutcome {
  kMipOptimal,     // proven optimal
  kMipFeasible,    // an integer solution, not proven optimal (time limit; GLPK's or the start)
  kMipNoSolution,  // infeasible, or no integer solution when the search stopped
  kMipNotSolved    // the model was empty and was not handed to GLPK
};

struct MipSolution {
  MipOutcome outcome = kMipNotSolved;
  // glp_intopt's return code (0 when no time was left for it; GLP_ETMLIM also when the
  // callback ended the search for the limit)
  int intopt_code = 0;
  int mip_status = 0;         // glp_mip_status afterwards (0 when GLPK was not called)
  bool infeasible = false;    // GLPK proved that the model has no integer solution
  bool stopped_at_bound = false;  // optimal because the incumbent met the control's stop bound
  double bound = 0.0;         // the proven lower bound when the search ended (= objective when optimal)
  double objective = 0.0;     // glp_mip_obj_val (meaningful with a solution)
  std::vector<double> value;  // [c]: glp_mip_col_val, index 0 unused (empty without a solution)
};

MipSolution SolveMip(const MipModel& model, const MipControl& control);

// True when value ([c], index 0 unused, one entry per column) is a solution of the model: whole
// numbers within the columns' bounds, every row within its bounds up to tolerance. Checked
// without GLPK.
bool MipSatisfies(const MipModel& model, const std::vector<double>& value, double tolerance = 1e-9);
// The objective's value at value ([c], index 0 unused).
double MipObjective(const MipModel& model, const std::vector<double>& value);

// What GLPK holds after loading the model: its column, row and coefficient counts.
struct MipDimensions {
  int cols = 0, rows = 0, nz = 0;
};
MipDimensions LoadedMipDimensions(const MipModel& model);

// A short name for a glp_intopt return code / glp_mip_status value, for messages.
const char* MipStatusName(int mip_status);

#endif
