#include "fault/mip.h"

#include <glpk.h>

namespace {

// Creates the GLPK problem of the model: columns with kinds, objective and bounds, then the
// rows with their bounds, then the matrix.
glp_prob* LoadModel(const MipModel& m) {
  glp_prob* lp = glp_create_prob();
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
  return lp;
}

bool Loadable(const MipModel& m) { return m.num_cols() > 0 && m.num_rows() > 0; }

}  // namespace

MipSolution SolveMip(const MipModel& model, const MipControl& control) {
  MipSolution s;
  if (!Loadable(model)) return s;
  glp_prob* lp = LoadModel(model);
  glp_iocp parm;
  glp_init_iocp(&parm);
  parm.msg_lev = GLP_MSG_OFF;
  parm.presolve = GLP_ON;
  if (control.fp_heur) parm.fp_heur = GLP_ON;
  if (control.ps_heur) parm.ps_heur = GLP_ON;
  if (control.tm_lim > 0) parm.tm_lim = control.tm_lim;
  // msg_lev does not reach every heuristic (the proximity search prints on its own): the
  // terminal output stays off for the whole search.
  const int terminal = glp_term_out(GLP_OFF);
  s.intopt_code = glp_intopt(lp, &parm);
  glp_term_out(terminal);
  s.mip_status = glp_mip_status(lp);
  if (s.mip_status == GLP_OPT || s.mip_status == GLP_FEAS) {
    s.outcome = s.mip_status == GLP_OPT ? kMipOptimal : kMipFeasible;
    s.objective = glp_mip_obj_val(lp);
    s.value.assign(static_cast<std::size_t>(model.num_cols()) + 1, 0.0);
    for (int c = 1; c <= model.num_cols(); ++c) s.value[static_cast<std::size_t>(c)] = glp_mip_col_val(lp, c);
  } else {
    s.outcome = kMipNoSolution;
    s.infeasible = s.mip_status == GLP_NOFEAS;
  }
  glp_delete_prob(lp);
  return s;
}

MipDimensions LoadedMipDimensions(const MipModel& model) {
  MipDimensions d;
  if (!Loadable(model)) return d;
  glp_prob* lp = LoadModel(model);
  d.cols = glp_get_num_cols(lp);
  d.rows = glp_get_num_rows(lp);
  d.nz = glp_get_num_nz(lp);
  glp_delete_prob(lp);
  return d;
}

const char* MipStatusName(int mip_status) {
  switch (mip_status) {
    case GLP_OPT: return "optimal";
    case GLP_FEAS: return "feasible";
    case GLP_NOFEAS: return "no feasible solution";
    case GLP_UNDEF: return "undefined";
    default: return "unknown";
  }
}
