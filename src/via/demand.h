// Expected via demand and candidate ranges. A via may sit in any cell of its net's pin box on
// the grid of its via layer; every cell learns how many vias are likely to want it, every via
// how much capacity its box offers, and the flow assignment widens a via's candidate region
// ring by ring until it offers enough expected capacity.
#ifndef FP_VIA_DEMAND_H
#define FP_VIA_DEMAND_H

#include "core/circuit.h"
#include "via/signalvia.h"

// The via's box region on the grid of its layer: columns *c1..*c2 and rows *r1..*r2 from
// max(0, ceil(v/step) - 1), clamped into the grid (a box reaching the chip's far edge can
// compute one past the last cell in floating point).
void ViaBoxRegion(const SIGVIA* p_via, SIGGRID**** p_sgrid, const SGDIM* p_gdim, int* c1, int* c2, int* r1, int* r2);

// Zeroes cvia_num, expected_via and via_num on the grids of tiers 1..tier_no-1 (tier 0 is not
// touched), then for every via of the multi-tier nets: pos_num = its cells with capacity
// (via_cap > 0) in its box region, each such cell's cvia_num counting it; then each such cell's
// expected_via += 1/pos_num and the via's expected_pos += via_cap/cvia_num.
void SetExpectedValueForGridVia(NETLIST* p_nlist_head, SIGGRID**** p_sgrid, SGDIM* p_gdim, int tier_no);

// Widens the range of columns c1..c2 and rows r1..r2 (inside the grid) on a grid whose last
// column is gx and last row gy by one ring of cells at a time while more() holds: c1 and r1 move
// down by one, c2 and r2 up by one, then all four are clamped into the grid. A step whose ring
// lies outside the grid on all four sides ends the widening; otherwise visit(x, y) sees the new
// ring: for every column c1..c2 its cell on row r1, then on row r2, and then for every row
// strictly between r1 and r2 the cells of columns c1 and c2. A border row or column held by the
// clamp is visited again in every later step (on a one-row grid rows r1 and r2 are the same row,
// visited twice). The range stays inside the grid.
template <class More, class Visit>
void WidenByRings(int& c1, int& c2, int& r1, int& r2, int gx, int gy, More more, Visit visit) {
  while (more()) {
    c1 -= 1;
    c2 += 1;
    r1 -= 1;
    r2 += 1;
    const bool past_every_side = c1 < 0 && r1 < 0 && c2 > gx && r2 > gy;
    if (c1 < 0) c1 = 0;
    if (c2 > gx) c2 = gx;
    if (r1 < 0) r1 = 0;
    if (r2 > gy) r2 = gy;
    if (past_every_side) return;
    for (int x = c1; x <= c2; x++) {
      visit(x, r1);
      visit(x, r2);
    }
    for (int y = r1 + 1; y < r2; y++) {
      visit(c1, y);
      visit(c2, y);
    }
  }
}

// Widens the via's box region by one ring of cells (one column left and right, one row below
// and above) while its expected capacity e (from expected_pos) satisfies e - 1e-6 < thd,
// stopping once the ring lies outside the grid on all four sides. A visited cell with
// via_cap > 0 and via_cap > expected_via counts:
// pos_num += 1, e += via_cap / (cvia_num + 1), cvia_num += 1. Border rows and columns are
// visited again in every further step. Returns the range, inside the grid, through the four
// pointers (their entry values are not read).
void CandidatePositionRange(SIGVIA* p_via, SIGGRID**** p_sgrid, int* p_px1, int* p_px2, int* p_py1, int* p_py2,
                            SGDIM* p_gdim, double thd);

#endif
