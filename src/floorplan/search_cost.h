// The area cost of a move (ObjValueM) and the relative gain of one solution over another
// (improvement), inline, because the candidate sweep evaluates tens of thousands of intervals
// per move. ObjValueM and improvement of the objective unit are these functions, so the sweep
// and every other comparison of the optimisers decide alike.
#ifndef FP_FLOORPLAN_SEARCH_COST_H
#define FP_FLOORPLAN_SEARCH_COST_H

#include "core/globals.h"
#include "core/parameters.h"

namespace searchcost {

inline double MaxOf(double a, double b) { return (a < b) ? b : a; }

// Relative change from o to n measured against the larger of the two; 0 when that is 0.
inline double RelChange(double o, double n) {
  const double m = MaxOf(o, n);
  if (m == 0.0) return 0.0;
  return (n - o) / m;
}

// ObjValueM(a, b, c, d, p_param).
inline double AreaCost(double a, double b, double c, double d, const FPPARAMETERS* p) {
  const double ar = p->aspect_ratio;
  if (a <= 0 && b <= 0) c = d = 0;
  return p->wgt_movarea * (ar * a + b + 2 * MaxOf(ar * a, b)) + MaxOf(ar * c, d) / 16;
}

// Area cost of a move whose packing through the block is H high and W wide: ObjValueM of the
// excess over the outline of the larger of that packing and the packing without the block
// (mxdstv, mxdsth).
inline double MoveAreaCost(double H, double W, const FPPARAMETERS* p) {
  auto max = [](double a, double b) { return a > b ? a : b; };
  const double ev = max(0.0, max(mxdstv - shape_v, H - shape_v));
  const double eh = max(0.0, max(mxdsth - shape_h, W - shape_h));
  return AreaCost(ev, eh, H, W, p);
}

// The via term of improvement(): 0 when both counts are 0.
inline double ViaChange(int previa, int via) {
  if (via == 0 && previa == 0) return 0.0;
  const long long m = (via < previa) ? previa : via;
  if (m == 0) return 0.0;
  return static_cast<double>(static_cast<long long>(via) - previa) / static_cast<double>(m);
}

// improvement(preacost, acost, prentlen, ntlen, previa, via, p_param).
inline double Gain(double preacost, double acost, double prentlen, double ntlen, int previa, int via,
                   const FPPARAMETERS* p) {
  const double dA = (acost < 1e-6 && preacost < 1e-6) ? 0.0 : RelChange(preacost, acost);
  const double dN = p->opt_wire ? RelChange(prentlen, ntlen) : 0.0;
  const double dV = ViaChange(previa, via);
  return -(p->deltac_wgt * dA + p->deltnt_wgt * dN + p->deltvia_wgt * dV);
}

// Decides Gain(...) > 0 exactly as Gain would, for a sweep that compares many candidates with
// the same slot: a candidate no better than the slot in any term (all figures and weights not
// negative) cannot gain, and the wire and via terms of the last comparison are reused while
// their inputs repeat.
class BeatsTest {
 public:
  explicit BeatsTest(const FPPARAMETERS* p)
      : p_(p), nonneg_(p->deltac_wgt >= 0 && p->deltnt_wgt >= 0 && p->deltvia_wgt >= 0) {}

  bool operator()(double preacost, double acost, double prentlen, double ntlen, int previa, int via) {
    const bool wire = p_->opt_wire != 0;
    if (nonneg_ && acost >= preacost && preacost >= 0 && (!wire || (ntlen >= prentlen && prentlen >= 0)) &&
        via >= previa && previa >= 0)
      return false;
    const double dA = (acost < 1e-6 && preacost < 1e-6) ? 0.0 : RelChange(preacost, acost);
    double dN = 0.0;
    if (wire) {
      if (!(have_n_ && prentlen == n_pre_ && ntlen == n_new_)) {
        n_pre_ = prentlen;
        n_new_ = ntlen;
        n_val_ = RelChange(prentlen, ntlen);
        have_n_ = true;
      }
      dN = n_val_;
    }
    if (!(have_v_ && previa == v_pre_ && via == v_new_)) {
      v_pre_ = previa;
      v_new_ = via;
      v_val_ = ViaChange(previa, via);
      have_v_ = true;
    }
    const double dV = v_val_;
    return -(p_->deltac_wgt * dA + p_->deltnt_wgt * dN + p_->deltvia_wgt * dV) > 0;
  }

 private:
  const FPPARAMETERS* p_;
  bool nonneg_;
  bool have_n_ = false, have_v_ = false;
  double n_pre_ = 0, n_new_ = 0, n_val_ = 0;
  int v_pre_ = 0, v_new_ = 0;
  double v_val_ = 0;
};

}  // namespace searchcost

#endif
