// The interval sweeps of an insertion search: with the insertion point fixed in the positive
// sequence, the negative-sequence positions split into intervals on which the four staircase
// fronts around the gap (bottom, left-going, top, right-going) stay constant. A sweep walks
// these intervals in order and hands each one, with the fronts' current levels, to a visitor.
// The move search (search.cpp) costs a moving block there; white-space insertion scores a
// white-space block.
#ifndef FP_FLOORPLAN_SWEEP_H
#define FP_FLOORPLAN_SWEEP_H

#include "floorplan/dcl.h"
#include "floorplan/sequence.h"

// The four fronts of a sweep: the current level of each and its breakpoint, the sweep position
// at which it changes next.
struct SweepFronts {
  int b, bn;  // bottom
  int l, ln;  // left-going
  int t, tn;  // top
  int r, rn;  // right-going
};

inline int MinBreakpoint(const SweepFronts& f) {
  int m = f.bn < f.ln ? f.bn : f.ln;
  if (f.tn < m) m = f.tn;
  return f.rn < m ? f.rn : m;
}

// Sweep over ms positions: visit(f, start, end) for the intervals [start, end) from `start` on
// while start stays within `upper`; the sweep ends early when the visitor returns false. After
// each visit every front whose breakpoint is `end` moves on: the bottom and left-going fronts
// forward (lptr_bf, lptr_lf), the top and right-going fronts backward (lptr_tr, lptr_rr; the
// breakpoint is nmate of the new level).
template <class Visit>
inline void SweepIntervalsUp(const LevelList* L, SweepFronts f, int start, int upper, Visit visit) {
  int end = MinBreakpoint(f);
  while (start <= upper) {
    if (!visit(f, start, end)) return;
    if (f.bn == end) {
      f.b = f.bn;
      f.bn = L->lptr_bf[f.b];
    }
    if (f.ln == end) {
      f.l = f.ln;
      f.ln = L->lptr_lf[f.l];
    }
    if (f.tn == end) {
      f.t = L->lptr_tr[f.t];
      f.tn = nmate[f.t];
    }
    if (f.rn == end) {
      f.r = L->lptr_rr[f.r];
      f.rn = nmate[f.r];
    }
    start = end;
    end = MinBreakpoint(f);
  }
}

// The mirror image over mirrored positions q = n+1 - ms position: the right-going and top fronts
// move forward (lptr_rf, lptr_tf), the left-going and bottom fronts backward (lptr_lr, lptr_br).
template <class Visit>
inline void SweepIntervalsDown(const LevelList* L, SweepFronts f, int start, int upper, Visit visit) {
  int end = MinBreakpoint(f);
  while (start <= upper) {
    if (!visit(f, start, end)) return;
    if (f.rn == end) {
      f.r = f.rn;
      f.rn = L->lptr_rf[f.r];
    }
    if (f.tn == end) {
      f.t = f.tn;
      f.tn = L->lptr_tf[f.t];
    }
    if (f.ln == end) {
      f.l = L->lptr_lr[f.l];
      f.ln = nmate[f.l];
    }
    if (f.bn == end) {
      f.b = L->lptr_br[f.b];
      f.bn = nmate[f.b];
    }
    start = end;
    end = MinBreakpoint(f);
  }
}

#endif
