/*
 * Estimates how strongly vias compete for grid cells, then uses those estimates to decide how far
 * a via may stray from its pin box. SetExpectedValueForGridVia has to run before
 * CandidatePositionRange, which reads the counts it leaves in cells and vias and goes on raising
 * them. Ranges therefore depend on the order in which vias are widened.
 */
#include "via/demand.h"

void ViaBoxRegion(const SIGVIA* p_via, SIGGRID**** p_sgrid, const SGDIM* p_gdim, int* c1, int* c2, int* r1, int* r2) {
  double sx, sy;
  GridStep(p_sgrid, p_via->layer, &sx, &sy);
  const int gx = p_gdim->grid_x - 1, gy = p_gdim->grid_y - 1;
  *c1 = GridIndex(p_via->lx, sx, gx);
  *c2 = GridIndex(p_via->rx, sx, gx);
  *r1 = GridIndex(p_via->ly, sy, gy);
  *r2 = GridIndex(p_via->ry, sy, gy);
}

namespace {

// Calls f(cell) for every cell with capacity in the via's box region, column by column.
template <class F>
void ForCapacityCells(const SIGVIA* v, SIGGRID**** p_sgrid, const SGDIM* p_gdim, F f) {
  int c1, c2, r1, r2;
  ViaBoxRegion(v, p_sgrid, p_gdim, &c1, &c2, &r1, &r2);
  SIGGRID*** grid = p_sgrid[v->layer];
  for (int x = c1; x <= c2; x++) {
    for (int y = r1; y <= r2; y++) {
      if (grid[x][y]->via_cap > 0) f(grid[x][y]);
    }
  }
}

}  // namespace

void SetExpectedValueForGridVia(NETLIST* p_nlist_head, SIGGRID**** p_sgrid, SGDIM* p_gdim, int tier_no) {
  for (int la = 1; la < tier_no; la++) {
    for (int x = 0; x < p_gdim->grid_x; x++) {
      for (int y = 0; y < p_gdim->grid_y; y++) {
        SIGGRID* c = p_sgrid[la][x][y];
        c->cvia_num = 0;
        c->expected_via = 0.0;
        c->via_num = 0;
      }
    }
  }
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) {
    for (int i = 0; i < p->p_net->sv_num; i++) {
      SIGVIA* v = p->p_net->viaa[i];
      v->expected_pos = 0.0;
      v->pos_num = 0;
      ForCapacityCells(v, p_sgrid, p_gdim, [v](SIGGRID* c) {
        c->cvia_num += 1;
        v->pos_num += 1;
      });
    }
  }
  // Needs a pass of its own: the shares are right only once the first pass has counted every via.
  // A cell of capacity 4 wanted by two vias gives each 2.0, and a via with four usable cells adds
  // 0.25 to each.
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) {
    for (int i = 0; i < p->p_net->sv_num; i++) {
      SIGVIA* v = p->p_net->viaa[i];
      ForCapacityCells(v, p_sgrid, p_gdim, [v](SIGGRID* c) {
        // pos_num is at least 1 here, since the first pass counted this same cell.
        c->expected_via += 1.0 / v->pos_num;
        v->expected_pos += static_cast<double>(c->via_cap) / c->cvia_num;
      });
    }
  }
}

void CandidatePositionRange(SIGVIA* p_via, SIGGRID**** p_sgrid, int* p_px1, int* p_px2, int* p_py1, int* p_py2,
                            SGDIM* p_gdim, double thd) {
  const int gx = p_gdim->grid_x - 1, gy = p_gdim->grid_y - 1;
  SIGGRID*** grid = p_sgrid[p_via->layer];
  int c1, c2, r1, r2;
  ViaBoxRegion(p_via, p_sgrid, p_gdim, &c1, &c2, &r1, &r2);
  // Widening works on a copy, so expected_pos keeps its box-only value while pos_num grows.
  double e = p_via->expected_pos;
  auto visit = [&](int x, int y) {
    SIGGRID* c = grid[x][y];
    if (c->via_cap > 0 && c->via_cap > c->expected_via) {
      p_via->pos_num += 1;
      // The + 1 counts this via among the cell's claimants before cvia_num does: capacity 6 with
      // two claimants adds 2.0.
      e += static_cast<double>(c->via_cap) / (c->cvia_num + 1);
      c->cvia_num += 1;
    }
  };
  WidenByRings(c1, c2, r1, r2, gx, gy, [&] { return e - 1e-6 < thd; }, visit);
  *p_px1 = c1;
  *p_px2 = c2;
  *p_py1 = r1;
  *p_py2 = r2;
}
