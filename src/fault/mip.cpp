#include "fault/mip.h"

#include <glpk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct ProblemDeleter {
  void operator()(glp_prob* lp) const { glp_delete_prob(lp); }
};
// A GLPK problem, deleted on every way out of its owner's scope (an exception included).
using Problem = std::unique_ptr<glp_prob, ProblemDeleter>;

// Creates the GLPK problem of the model: columns with kinds, objective and bounds, then the
// rows with their bounds, then the matrix.
Problem LoadModel(const MipModel& m) {
  Problem owner(glp_create_prob());
  glp_prob* lp = owner.get();
  glp_set_obj_dir(lp, GLP_MIN);
  glp_add_cols(lp, m.num_cols());
  glp_add_rows(lp, m.num_rows());
  for (int c = 1; c <= m.num_cols(); ++c)
    glp_set_col_kind(lp, c, m.kind[static_cast<std::size_t>(c - 1)] == kMipBinary ? GLP_BV : GLP_IV);
  for (int c = 1; c <= m.num_cols(); ++c) glp_set_obj_coef(lp, c, m.objective[static_cast<std::size_t>(c - 1)]);
  for (int c = 1; c <= m.num_cols(); ++c)
    if (m.kind[static_cast<std::size_t>(c - 1)] == kMipInteger) glp_set_col_bnds(lp, c, GLP_LO, 0.0, 0.0);
  for (int r = 1; r <= m.num_rows(); ++r) {
    const MipRow& row = m.rows[static_cast<std::size_t>(r - 1)];
    switch (row.kind) {
      case kMipFixed: glp_set_row_bnds(lp, r, GLP_FX, row.bound, row.bound); break;
      case kMipUpper: glp_set_row_bnds(lp, r, GLP_UP, 0.0, row.bound); break;
      case kMipLower: glp_set_row_bnds(lp, r, GLP_LO, row.bound, 0.0); break;
    }
  }
  glp_load_matrix(lp, m.num_nz(), m.ia.data(), m.ja.data(), m.ar.data());
  return owner;
}

bool Loadable(const MipModel& m) { return m.num_cols() > 0 && m.num_rows() > 0; }

// GLPK's terminal output off while it lives (msg_lev does not reach every heuristic: the
// proximity search prints on its own).
class QuietTerminal {
 public:
  QuietTerminal() : before_(glp_term_out(GLP_OFF)) {}
  ~QuietTerminal() { glp_term_out(before_); }
  QuietTerminal(const QuietTerminal&) = delete;
  QuietTerminal& operator=(const QuietTerminal&) = delete;

 private:
  int before_;
};

// With a limit the proximity search gets a quarter of what is left when the search starts, and
// runs only when that quarter is at least kProximityMinMs: it solves problems of the model's
// size of its own and reads no callback, so it overruns a short limit by seconds (measured:
// given 1 s it took 2.4-3.9 s and given 0.25 s it found nothing), and the rest of the limit
// covers that overrun.
constexpr int kProximityShare = 4;
constexpr int kProximityMinMs = 5000;

// GLPK's simplex method begins with steps that its time limit does not count (the LP
// presolver, scaling, the first basis and its factorisation), and so does the search without a
// start (the MIP presolver, then the relaxation): measured at 4-6 times what loading the model
// took. A relaxation or search is started only with more than kStartLoads times that left, and
// GLPK's own limit is what is left less that.
constexpr long long kStartLoads = 8;

// Fractional columns whose table row is timed to foresee GLPK's branching step.
constexpr int kBranchSamples = 3;

// What the branch-and-cut callback needs and what it learns.
struct SearchState {
  const MipControl* control;
  bool start_given = false;  // the start has been handed over, or none is to be (no start, unused)
  bool stopped_at_bound = false;
  double bound = 0.0;  // the last lower bound seen
  // The stage's deadline (limited) and whether the callback ended the search for it.
  bool limited = false;
  Clock::time_point deadline;
  bool out_of_time = false;
  // GLPK's branching step after the last IBRANCH call: when it began (branching) and what it
  // was foreseen to take; the largest ratio of what a step took to what it was foreseen to
  // take, at least 2 (measured: 1.3-1.6).
  bool branching = false;
  Clock::time_point branch_began;
  double branch_foreseen = 0.0;
  double branch_ratio = 2.0;
  // What the progress call threw: held here, never unwound through GLPK's C frames, and
  // thrown again once glp_intopt has returned.
  std::exception_ptr error;
};

// Seconds that GLPK's own choice of a branching column will take. The Driebeck-Tomlin rule
// (glp_iocp's default) computes a row of the simplex table and two ratio tests for every
// fractional column, after the IBRANCH call and with no clock check: seconds on a large model.
// Foreseen as the fractional columns times the measured time of the first few of their rows
// (0 when the basis is not at hand).
double ForeseeBranchSeconds(glp_tree* tree) {
  glp_prob* p = glp_ios_get_prob(tree);
  if (!glp_bf_exists(p)) return 0.0;
  const int m = glp_get_num_rows(p), n = glp_get_num_cols(p);
  std::vector<int> ind(static_cast<std::size_t>(n) + 1);
  std::vector<double> val(static_cast<std::size_t>(n) + 1);
  int fractional = 0, timed = 0;
  double seconds = 0.0;
  for (int j = 1; j <= n; ++j) {
    if (!glp_ios_can_branch(tree, j)) continue;
    ++fractional;
    if (timed == kBranchSamples || glp_get_col_stat(p, j) != GLP_BS) continue;
    const Clock::time_point t = Clock::now();
    glp_eval_tab_row(p, m + j, ind.data(), val.data());
    seconds += std::chrono::duration<double>(Clock::now() - t).count();
    ++timed;
  }
  return timed == 0 ? 0.0 : seconds / timed * fractional;
}

void Search(glp_tree* tree, SearchState& st) {
  const MipControl& c = *st.control;
  // The start is handed over at the first request for a heuristic solution (the root).
  if (!st.start_given && glp_ios_reason(tree) == GLP_IHEUR) {
    st.start_given = true;
    glp_ios_heur_sol(tree, c.start.data());
  }
  glp_prob* p = glp_ios_get_prob(tree);
  MipProgress pr;
  pr.has_incumbent = glp_mip_status(p) == GLP_FEAS;
  if (pr.has_incumbent) pr.incumbent = glp_mip_obj_val(p);
  const int best = glp_ios_best_node(tree);
  if (best != 0) {
    st.bound = glp_ios_node_bound(tree, best);
  }
  pr.bound = st.bound;
  if (c.progress) c.progress(pr);
  if (c.has_stop_bound && pr.has_incumbent && pr.incumbent <= c.stop_bound + 1e-9) {
    st.stopped_at_bound = true;
    glp_ios_terminate(tree);
  }
}

// Ends the search for the deadline: at once when it has passed, and at an IBRANCH call when
// GLPK's branching step would not end before it.
void KeepDeadline(glp_tree* tree, SearchState& st) {
  if (!st.limited || st.stopped_at_bound) return;
  const Clock::time_point now = Clock::now();
  bool end = now >= st.deadline;
  if (!end && glp_ios_reason(tree) == GLP_IBRANCH) {
    st.branch_foreseen = ForeseeBranchSeconds(tree);
    const double need = st.branch_foreseen * st.branch_ratio;
    end = std::chrono::duration<double>(st.deadline - Clock::now()).count() <= need;
    st.branching = !end;
    st.branch_began = Clock::now();
  }
  if (end) {
    st.out_of_time = true;
    glp_ios_terminate(tree);
  }
}

void Callback(glp_tree* tree, void* info) {
  SearchState& st = *static_cast<SearchState*>(info);
  if (st.branching) {
    // The branching step since the IBRANCH call: how far it went beyond what was foreseen.
    st.branching = false;
    const double took = std::chrono::duration<double>(Clock::now() - st.branch_began).count();
    if (st.branch_foreseen > 0.0) st.branch_ratio = std::max(st.branch_ratio, took / st.branch_foreseen);
  }
  if (st.error || st.out_of_time) {
    glp_ios_terminate(tree);
    return;
  }
  if (st.limited && Clock::now() >= st.deadline) {
    // The deadline passed between two calls: no further progress call.
    st.out_of_time = true;
    glp_ios_terminate(tree);
    return;
  }
  try {
    Search(tree, st);
    KeepDeadline(tree, st);
  } catch (...) {
    st.error = std::current_exception();
    glp_ios_terminate(tree);
  }
}

// Solves the relaxation of lp by the simplex method (what the search needs when the presolver
// is off); true when it is optimal.
bool SolveRelaxation(glp_prob* lp, int tm_lim) {
  glp_smcp sm;
  glp_init_smcp(&sm);
  sm.msg_lev = GLP_MSG_OFF;
  sm.presolve = GLP_ON;
  if (tm_lim > 0) sm.tm_lim = tm_lim;
  return glp_simplex(lp, &sm) == 0 && glp_get_status(lp) == GLP_OPT;
}

long long MillisecondsSince(Clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - t).count();
}

}  // namespace

MipSolution SolveMip(const MipModel& model, const MipControl& control) {
  MipSolution s;
  if (!Loadable(model)) return s;
  // The clock starts before the model is loaded: loading counts against the limit.
  const Clock::time_point begin = Clock::now();
  const bool has_start = !control.start.empty() && MipSatisfies(model, control.start);
  const Problem problem = LoadModel(model);
  glp_prob* lp = problem.get();
  const long long start_ms = kStartLoads * MillisecondsSince(begin);
  glp_iocp parm;
  glp_init_iocp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  parm.presolve = GLP_ON;
  if (control.fp_heur) parm.fp_heur = GLP_ON;
  SearchState state;
  state.control = &control;
  if (control.tm_lim > 0) {
    state.limited = true;
    state.deadline = begin + std::chrono::milliseconds(control.tm_lim);
  }
  if (has_start || control.has_stop_bound || control.progress || state.limited) {
    parm.cb_func = Callback;
    parm.cb_info = &state;
  }
  const QuietTerminal quiet;
  // GLPK's limit for its next call: what is left less the steps it does not count, in
  // milliseconds (at least 1: GLPK reads 0 as none); false when too little is left for the call.
  auto left = [&](int* ms) {
    if (control.tm_lim <= 0) return true;
    const long long l = control.tm_lim - MillisecondsSince(begin) - start_ms;
    *ms = static_cast<int>(std::max(l, 1LL));
    return l > 0;
  };
  // A start solution is handed to the problem that GLPK searches, the model itself: no
  // presolver then. GLPK does not check a start's rows: one that is not a solution, or a
  // relaxation that is not optimal, leaves the presolver on and the start unused.
  int relaxation_lim = 0;
  if (has_start && left(&relaxation_lim) && SolveRelaxation(lp, relaxation_lim))
    parm.presolve = GLP_OFF;
  else
    state.start_given = true;
  // The branch-and-cut gets what the relaxation left of the limit, and the proximity search
  // (60 s of its own by default) a share of that or nothing; too little left: the start is the
  // answer.
  const bool search = left(&parm.tm_lim);
  if (control.ps_heur &&
      (control.tm_lim <= 0 || parm.tm_lim / kProximityShare >= kProximityMinMs)) {
    parm.ps_heur = GLP_ON;
    if (control.tm_lim > 0) parm.ps_tm_lim = std::min(parm.ps_tm_lim, parm.tm_lim / kProximityShare);
  }
  if (search) s.intopt_code = glp_intopt(lp, &parm);
  if (state.error) std::rethrow_exception(state.error);
  // Ended by the callback at the deadline: a time limit as GLPK's own.
  if (state.out_of_time && s.intopt_code == GLP_ESTOP) s.intopt_code = GLP_ETMLIM;
  s.mip_status = glp_mip_status(lp);
  const double start_objective = has_start ? MipObjective(model, control.start) : 0.0;
  const bool found = s.mip_status == GLP_OPT || s.mip_status == GLP_FEAS;
  if (found && !(has_start && start_objective < glp_mip_obj_val(lp))) {
    s.stopped_at_bound = state.stopped_at_bound;
    s.outcome = s.mip_status == GLP_OPT || s.stopped_at_bound ? kMipOptimal : kMipFeasible;
    s.objective = glp_mip_obj_val(lp);
    s.bound = s.outcome == kMipOptimal ? s.objective : state.bound;
    s.value.assign(static_cast<std::size_t>(model.num_cols()) + 1, 0.0);
    for (int c = 1; c <= model.num_cols(); ++c) s.value[static_cast<std::size_t>(c)] = glp_mip_col_val(lp, c);
  } else if (has_start) {
    // The search found nothing better than the start (GLPK never took it, or stopped before
    // its incumbent).
    s.stopped_at_bound = control.has_stop_bound && start_objective <= control.stop_bound + 1e-9;
    s.outcome = s.stopped_at_bound ? kMipOptimal : kMipFeasible;
    s.objective = start_objective;
    s.bound = s.outcome == kMipOptimal ? s.objective : state.bound;
    s.value = control.start;
  } else {
    s.outcome = kMipNoSolution;
    s.infeasible = s.mip_status == GLP_NOFEAS;
  }
  return s;
}

bool MipSatisfies(const MipModel& model, const std::vector<double>& value, double tolerance) {
  const int n = model.num_cols();
  if (static_cast<int>(value.size()) != n + 1) return false;
  for (int c = 1; c <= n; ++c) {
    const double v = value[static_cast<std::size_t>(c)];
    if (v != std::floor(v) || v < 0.0) return false;
    if (model.kind[static_cast<std::size_t>(c - 1)] == kMipBinary && v > 1.0) return false;
  }
  std::vector<double> activity(static_cast<std::size_t>(model.num_rows()) + 1, 0.0);
  for (int t = 1; t <= model.num_nz(); ++t)
    activity[static_cast<std::size_t>(model.ia[static_cast<std::size_t>(t)])] +=
        model.ar[static_cast<std::size_t>(t)] * value[static_cast<std::size_t>(model.ja[static_cast<std::size_t>(t)])];
  for (int r = 1; r <= model.num_rows(); ++r) {
    const MipRow& row = model.rows[static_cast<std::size_t>(r - 1)];
    const double a = activity[static_cast<std::size_t>(r)];
    if (row.kind != kMipLower && a > row.bound + tolerance) return false;
    if (row.kind != kMipUpper && a < row.bound - tolerance) return false;
  }
  return true;
}

double MipObjective(const MipModel& model, const std::vector<double>& value) {
  double obj = 0.0;
  for (int c = 1; c <= model.num_cols(); ++c)
    obj += model.objective[static_cast<std::size_t>(c - 1)] * value[static_cast<std::size_t>(c)];
  return obj;
}

MipDimensions LoadedMipDimensions(const MipModel& model) {
  MipDimensions d;
  if (!Loadable(model)) return d;
  const Problem lp = LoadModel(model);
  d.cols = glp_get_num_cols(lp.get());
  d.rows = glp_get_num_rows(lp.get());
  d.nz = glp_get_num_nz(lp.get());
  return d;
}

const char* MipStatusName(int mip_status) {
  switch (mip_status) {
    case GLP_OPT: return "optimal";
    case GLP_FEAS: return "feasible";
    case GLP_NOFEAS: return "no feasible solution";
    case GLP_UNDEF: return "undefined";
    case 0: return "not run";
    default: return "unknown";
  }
}
