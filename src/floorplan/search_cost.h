// The area cost of a move (ObjValueM) and the relative gain of one solution over another
// (improvement), inline, because the candidate sweep evaluates tens of thousands of intervals
// per move. ObjValueM and improvement of the objective unit are these functions, so the sweep
// and every other comparison of the optimisers decide alike.
#ifndef FP_FLOORPLAN_SEARCH_COST_H
#define FP_FLOORPLAN_SEARCH_COST_H

#include <limits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// ObjValueM(a, b, c, d, ...) with aspect ratio ar and weight wgt.
inline double AreaCostOf(double a, double b, double c, double d, double ar, double wgt) {
  if (a <= 0 && b <= 0) c = d = 0;
  return wgt * (ar * a + b + 2 * MaxOf(ar * a, b)) + MaxOf(ar * c, d) / 16;
}

// ObjValueM(a, b, c, d, p_param).
inline double AreaCost(double a, double b, double c, double d, const FPPARAMETERS* p) {
  return AreaCostOf(a, b, c, d, p->aspect_ratio, p->wgt_movarea);
}

// Area cost of a move whose packing through the block is H high and W wide: ObjValueM of the
// excess over the outline of the larger of that packing and the packing without the block
// (mxdstv, mxdsth). The object takes the figures that stay fixed during a search once. While
// the packing without the block lies strictly inside the outline, a packing through the block
// that does too has no excess (both excesses are +0.0, which also clears the size terms), so
// its cost is one constant, worked out once.
class MoveArea {
 public:
  explicit MoveArea(const FPPARAMETERS* p)
      : ev0_(mxdstv - shape_v), eh0_(mxdsth - shape_h), sv_(shape_v), sh_(shape_h), ar_(p->aspect_ratio),
        wgt_(p->wgt_movarea), fits_(ev0_ < 0 && eh0_ < 0), fit_cost_(AreaCostOf(0.0, 0.0, 0.0, 0.0, ar_, wgt_)) {}

  double operator()(double H, double W) const {
    if (fits_ && H < sv_ && W < sh_) return fit_cost_;
    const double ev = Greater(0.0, Greater(ev0_, H - sv_));
    const double eh = Greater(0.0, Greater(eh0_, W - sh_));
    return AreaCostOf(ev, eh, H, W, ar_, wgt_);
  }

  // The costs of the two shapes of one place, H x W and Hr x Wr (the block turned), equal to
  // operator() of each. With SSE2 both go through the same operations side by side, one
  // shape in each lane: MAXPD(a, b) is a > b ? a : b, so Greater(a, b) is MAXPD(a, b) and
  // MaxOf(a, b), (a < b) ? b : a, is MAXPD(b, a); the cleared size terms are +0.0 as in
  // AreaCostOf, and x / 16 equals x * (1 / 16): both are x scaled by 2^-4, correctly rounded.
  void Pair(double H, double W, double Hr, double Wr, double* cost, double* cost_r) const {
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    const __m128d h = _mm_set_pd(Hr, H), w = _mm_set_pd(Wr, W);
    const __m128d ev = _mm_max_pd(zero, _mm_max_pd(_mm_set1_pd(ev0_), _mm_sub_pd(h, _mm_set1_pd(sv_))));
    const __m128d eh = _mm_max_pd(zero, _mm_max_pd(_mm_set1_pd(eh0_), _mm_sub_pd(w, _mm_set1_pd(sh_))));
    const __m128d none = _mm_and_pd(_mm_cmple_pd(ev, zero), _mm_cmple_pd(eh, zero));
    const __m128d c = _mm_andnot_pd(none, h), d = _mm_andnot_pd(none, w);
    const __m128d ar = _mm_set1_pd(ar_);
    const __m128d are = _mm_mul_pd(ar, ev);
    const __m128d excess = _mm_add_pd(_mm_add_pd(are, eh), _mm_mul_pd(_mm_set1_pd(2.0), _mm_max_pd(eh, are)));
    const __m128d size = _mm_mul_pd(_mm_max_pd(d, _mm_mul_pd(ar, c)), _mm_set1_pd(1.0 / 16));
    const __m128d both = _mm_add_pd(_mm_mul_pd(_mm_set1_pd(wgt_), excess), size);
    *cost = _mm_cvtsd_f64(both);
    *cost_r = _mm_cvtsd_f64(_mm_unpackhi_pd(both, both));
#else
    *cost = (*this)(H, W);
    *cost_r = (*this)(Hr, Wr);
#endif
  }

 private:
  static double Greater(double a, double b) { return a > b ? a : b; }
  double ev0_, eh0_, sv_, sh_, ar_, wgt_;
  bool fits_;        // the packing without the block lies strictly inside the outline
  double fit_cost_;  // the cost of a packing strictly inside the outline
};

inline double MoveAreaCost(double H, double W, const FPPARAMETERS* p) { return MoveArea(p)(H, W); }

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

// Decides Gain(slot, candidate) > 0 exactly as Gain would, for a sweep that compares many
// candidates with one slot at a time. SetSlot takes the slot's figures and the candidates' via
// count and works out what depends on them alone: whether the no-gain shortcut may apply (all
// figures and weights not negative: a candidate no better than the slot in any term cannot
// gain) and the via term. The wire term of the last comparison is reused while its inputs repeat.
class BeatsTest {
 public:
  explicit BeatsTest(const FPPARAMETERS* p)
      : wire_(p->opt_wire != 0),
        nonneg_(p->deltac_wgt >= 0 && p->deltnt_wgt >= 0 && p->deltvia_wgt >= 0),
        wc_(p->deltac_wgt),
        wn_(p->deltnt_wgt),
        wv_(p->deltvia_wgt),
        n_term_(p->deltnt_wgt * 0.0) {}

  void SetSlot(double preacost, double prentlen, int previa, int via) {
    pre_a_ = preacost;
    if (!(prentlen == pre_n_)) n_new_ = kNone;  // the remembered wire term was for another slot
    pre_n_ = prentlen;
    pre_a_small_ = preacost < 1e-6;
    no_gain_ = nonneg_ && preacost >= 0 && (!wire_ || prentlen >= 0) && via >= previa && previa >= 0;
    via_term_ = wv_ * ViaChange(previa, via);
  }

  bool operator()(double acost, double ntlen) {
    if (no_gain_ && acost >= pre_a_ && (!wire_ || ntlen >= pre_n_)) return false;
    const double dA = (acost < 1e-6 && pre_a_small_) ? 0.0 : RelChange(pre_a_, acost);
    UpdateWireTerm(ntlen);
    return -(wc_ * dA + n_term_ + via_term_) > 0;
  }

  // Two candidates with the same wire length at once (the two shapes of one place): bit 0 set
  // when one of area cost acost beats the slot, bit 1 when one of acost_r does. Each bit is
  // operator()'s answer. The wire and via terms are operator()'s own, shared by both. With
  // SSE2 the area term is taken lane for lane by the operations of Gain, the quotient of
  // RelChange taken also where it returns 0 and then cleared; the sum adds in operator()'s
  // order, and -(x) > 0 is read as x < 0. The shortcut, which only saves work, is left out.
  int Pair(double acost, double acost_r, double ntlen) {
#if defined(__SSE2__)
    const __m128d zero = _mm_setzero_pd();
    UpdateWireTerm(ntlen);
    const __m128d wire = _mm_set1_pd(n_term_);
    const __m128d pre = _mm_set1_pd(pre_a_), now = _mm_set_pd(acost_r, acost);
    const __m128d m = _mm_max_pd(now, pre);
    const __m128d rel = _mm_andnot_pd(_mm_cmpeq_pd(m, zero), _mm_div_pd(_mm_sub_pd(now, pre), m));
    const __m128d small = _mm_and_pd(_mm_cmplt_pd(now, _mm_set1_pd(1e-6)), _mm_cmplt_pd(pre, _mm_set1_pd(1e-6)));
    const __m128d dA = _mm_andnot_pd(small, rel);
    const __m128d sum = _mm_add_pd(_mm_add_pd(_mm_mul_pd(_mm_set1_pd(wc_), dA), wire), _mm_set1_pd(via_term_));
    return _mm_movemask_pd(_mm_cmplt_pd(sum, zero));
#else
    return ((*this)(acost, ntlen) ? 1 : 0) | ((*this)(acost_r, ntlen) ? 2 : 0);
#endif
  }

 private:
  // The wire term for a candidate of wire length ntlen, worked out again only when ntlen is
  // not that of the last one.
  void UpdateWireTerm(double ntlen) {
    if (wire_ && !(ntlen == n_new_)) {
      n_new_ = ntlen;
      n_term_ = wn_ * RelChange(pre_n_, ntlen);
    }
  }

  bool wire_, nonneg_;
  double wc_, wn_, wv_;
  // The slot.
  double pre_a_ = 0, pre_n_ = 0;
  bool pre_a_small_ = false, no_gain_ = false;
  double via_term_ = 0;
  // The wire term of the last comparison with this slot and that candidate's wire length
  // (kNone: none, as NaN equals nothing). Without wire length: its weight times 0.
  static constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
  double n_new_ = kNone, n_term_;
};

}  // namespace searchcost

#endif
