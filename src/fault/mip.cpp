#include "fault/mip.h"

#include <glpk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <exception>
#include <memory>

namespace {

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

// What the branch-and-cut callback needs and what it learns.
struct SearchState {
  const MipControl* control;
  bool start_given = false;  // the start has been handed over, or none is to be (no start, unused)
  bool stopped_at_bound = false;
  double bound = 0.0;  // the last lower bound seen
  // What the progress call threw: held here, never unwound through GLPK's C frames, and
  // thrown again once glp_intopt has returned.
  std::exception_ptr error;
};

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

void Callback(glp_tree* tree, void* info) {
  SearchState& st = *static_cast<SearchState*>(info);
  if (st.error) {
    glp_ios_terminate(tree);
    return;
  }
  try {
    Search(tree, st);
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

long long MillisecondsSince(std::chrono::steady_clock::time_point t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

MipSolution SolveMip(const MipModel& model, const MipControl& control) {
  MipSolution s;
  if (!Loadable(model)) return s;
  const auto begin = std::chrono::steady_clock::now();
  const bool has_start = !control.start.empty() && MipSatisfies(model, control.start);
  const Problem problem = LoadModel(model);
  glp_prob* lp = problem.get();
  glp_iocp parm;
  glp_init_iocp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  parm.presolve = GLP_ON;
  if (control.fp_heur) parm.fp_heur = GLP_ON;
  if (control.ps_heur) parm.ps_heur = GLP_ON;
  SearchState state;
  state.control = &control;
  if (has_start || control.has_stop_bound || control.progress) {
    parm.cb_func = Callback;
    parm.cb_info = &state;
  }
  const QuietTerminal quiet;
  // What is left of the limit, in milliseconds (at least 1: GLPK reads 0 as none); false when
  // nothing is left.
  auto left = [&](int* ms) {
    if (control.tm_lim <= 0) return true;
    const long long l = control.tm_lim - MillisecondsSince(begin);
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
  // The branch-and-cut, and the proximity search inside it (60 s of its own by default), get
  // what the relaxation left of the limit; none left: the start is the answer.
  const bool search = left(&parm.tm_lim);
  if (control.tm_lim > 0) parm.ps_tm_lim = std::min(parm.ps_tm_lim, parm.tm_lim);
  if (search) s.intopt_code = glp_intopt(lp, &parm);
  if (state.error) std::rethrow_exception(state.error);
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
