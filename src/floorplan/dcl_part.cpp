/*
 * Computes starting positions for the movable blocks: a solver places them, then a bin-density
 * field spreads them over the chip in three stages. InitialSolution copies the design into nodes,
 * nets and edges, scales it, runs Qp_LU and writes the result back in design units. In each
 * iteration SetField turns bin fill into forces, SetXForce reads them at the blocks, the solver
 * turns them into displacements and Qp_AdjustPlac applies these. Scales, grid and field are
 * globals shared by all steps, so the order matters and only one placement can run at a time.
 */
#include "floorplan/dcl_part.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/globals.h"
#include "core/random.h"
#include "floorplan/qp_solver.h"

// Bins 1..fld_max_x by 1..fld_max_y cover the chip. Index 0 and index max + 1 form a ring just
// outside it, which is why a grid may use at most QP_FIELD_DIM - 2 bins per axis.
Field field[QP_FIELD_DIM][QP_FIELD_DIM];
int fld_max_x = 0, fld_max_y = 0;
double fld_width_x = 0, fld_width_y = 0, fld_width_z = 0;
double fld_area_avr = 0;
double zr_cell = 0, zr_area = 0;
double zarea_all_nrm = 0;
int fil_cnt = 0;
double frc_fld_cef = 0, fix_cel_den = 0;
double max_frc_fld = 0;
double deviation = 0;
int field_proc = 0;
int scn_fe_prm = 15;
double coef_frc_fld = 0;
Edge* ed_nil = nullptr;
Edge* first_edge = nullptr;

namespace {

const int kMaxGrid = QP_FIELD_DIM - 2;  // 250 bins per axis
const int kMaxPictureLines = 24700;

Edge* ed_head = nullptr;      // the second chain sentinel; points to ed_nil through nxt_edge
int fld_max_x_utd = 0;        // grid size for which the bins were last prepared
int fld_max_y_utd = 0;
int trace_cnt = 0;            // trace picture files written
int progress_cnt = 0;         // progress entries of the whole placement (line ends)

bool GridOk() { return fld_max_x >= 1 && fld_max_x <= kMaxGrid && fld_max_y >= 1 && fld_max_y <= kMaxGrid; }

// Lists end at the sentinel once InputQp has run and at null after ReleaseQpEdges, so both count
// as the end.
bool EndOf(const Edge* e) { return e == nullptr || e == ed_nil; }

// Integer part of v limited to lo..hi (values outside int range or NaN included).
int Bin(double v, int lo, int hi) {
  // Written as a negated comparison so that NaN fails it and yields lo. Both limits are tested
  // before the cast, because converting a double outside the int range is undefined.
  if (!(v >= lo)) return lo;
  if (v >= hi) return hi;
  return static_cast<int>(v);
}

// Mean of the three largest values seen (missing ones count as 0).
struct Top3 {
  double t[3] = {0.0, 0.0, 0.0};
  void Add(double m) {
    // Values of 0 or less never enter. Averaging three values softens a single outlier: 6, 3 and 3
    // give 4, so dividing by the mean can still leave results above 1, here 1.5.
    if (m > t[0]) {
      t[2] = t[1];
      t[1] = t[0];
      t[0] = m;
    } else if (m > t[1]) {
      t[2] = t[1];
      t[1] = m;
    } else if (m > t[2]) {
      t[2] = m;
    }
  }
  double Mean() const { return (t[0] + t[1] + t[2]) / 3.0; }
};

int GridSize(double base) {
  // Adding 0.999 rounds the root up: base 150 gives 12.25 and so 13 bins, while 144 stays at 12.
  // Small designs get 10 bins, large ones kMaxGrid.
  int g = static_cast<int>(0.999 + std::sqrt(base));
  if (g < 10) g = 10;
  if (g > kMaxGrid) g = kMaxGrid;
  return g;
}

const char* DesignName(const BLOCK* p_blk_head) {
  return p_blk_head->name != nullptr ? p_blk_head->name : "default";
}

// Moves every movable block by the piecewise affine map that takes b to the chip centre h:
// four triangles between b and the chip corners; a block on a ray from b belongs to the
// triangle that begins with that ray (counter-clockwise), b itself goes to h.
void MapTriangles(Node* node, Node_hv* node_x, Node_hv* node_y, int ndmax, double W, double H, double bx,
                  double by) {
  const double hx = W / 2, hy = H / 2;
  const double cx[4] = {0.0, W, W, 0.0};  // bottom-left, bottom-right, top-right, top-left
  const double cy[4] = {0.0, 0.0, H, H};
  for (int v = 1; v <= ndmax; ++v) {
    if (node[v].fixfl != 0) continue;
    const double px = node_x[v].pos, py = node_y[v].pos;
    const double qx = px - bx, qy = py - by;
    int tri = -1;  // 0 bottom, 1 right, 2 top, 3 left
    for (int k = 0; k < 4 && tri < 0; ++k) {
      const double ax = cx[k] - bx, ay = cy[k] - by;
      const double ex = cx[(k + 1) % 4] - bx, ey = cy[(k + 1) % 4] - by;
      // Two cross products test that the block lies on or counter-clockwise of the first ray and
      // strictly clockwise of the second, so a block on a shared ray matches one triangle only. At
      // b itself both products are 0, no triangle matches and the centre set below remains.
      if (ax * qy - ay * qx >= 0 && qx * ey - qy * ex > 0) tri = k;
    }
    double nx = hx, ny = hy;
    double den = 1.0, t = 0.0;
    switch (tri) {
      // t is 0 on the chip side and 1 at b, so the side stays in place while b moves to the
      // centre. With a 100 by 100 chip and b = (60, 50), a block at (60, 25) has t = 0.5 and goes
      // to (55, 25). The other cases do the same for their sides.
      case 0:
        den = by;
        t = py / by;
        nx = (hx - bx) * t + px;
        ny = t * hy;
        break;
      case 1:
        den = W - bx;
        t = (W - px) / (W - bx);
        nx = W - t * hx;
        ny = (hy - by) * t + py;
        break;
      case 2:
        den = H - by;
        t = (H - py) / (H - by);
        nx = (hx - bx) * t + px;
        ny = H - t * hy;
        break;
      case 3:
        den = bx;
        t = px / bx;
        nx = t * hx;
        ny = (hy - by) * t + py;
        break;
      default:
        break;
    }
    if (den == 0.0) continue;  // b on that chip side: the triangle is empty, leave the block
    node_x[v].pos = nx;
    node_y[v].pos = ny;
  }
}

}  // namespace

// Pulls the placement back when its area-weighted centre of gravity drifts from the chip centre;
// fixed blocks count in the centre but are not moved. Returns 1 after a move. The bin numbers in
// fld are then out of date until AssgnNodeToField runs again.
int QpRecentre(Node* node, Node_hv* node_x, Node_hv* node_y, int ndmax, double W, double H,
               const FPPARAMETERS& param) {
  double cx = 0.0, cy = 0.0;
  for (int v = 1; v <= ndmax; ++v) {
    const double wgt = node[v].area / zarea_all_nrm;
    cx += wgt * node_x[v].pos;
    cy += wgt * node_y[v].pos;
  }
  const double hx = W / 2, hy = H / 2;
  const double off = std::fmax(std::fabs(cx - hx) / hx, std::fabs(cy - hy) / hy);
  // The offset is relative to half the chip: on a width of 100, a centre at x = 60 gives 10 / 50 =
  // 0.2. The negated test also returns when the offset is NaN.
  if (!(off > param.grav_offset_prm)) return 0;
  // affin_trans_prm scales the correction: with 0.5, a centre of gravity at 60 on a width of 100
  // gives bx = 55, so the map shifts by half the offset.
  const double bx = (cx - hx) * param.affin_trans_prm + hx;
  const double by = (cy - hy) * param.affin_trans_prm + hy;
  MapTriangles(node, node_x, node_y, ndmax, W, H, bx, by);
  printf(".\n");
  return 1;
}

// Fills one index space: blocks take nodes 1..n, pads n + 1..nodes. Each accepted pin becomes one
// edge linked into two lists, by ptr_v for its node and by ptr_h for its net. A block with two
// pins on a net therefore has two edges there and counts twice.
int InputQp(BLOCK* p_blk_head, Node* node, Net* net) {
  if (p_blk_head == nullptr) {
    DclError("Error: Null pointer!");
    return -1;
  }
  const int n = p_blk_head->blk_no;
  const int nodes = n + p_blk_head->pin_no;
  ed_nil = CallocOrExit<Edge>(1, "Failed to allocate memory!");
  ed_nil->net = 500001;
  ed_head = CallocOrExit<Edge>(1, "Failed to allocate memory!");
  ed_head->nxt_edge = ed_nil;
  // The heads must hold the sentinel before edges are pushed, because the first edge of each list
  // takes the old head as its successor.
  for (int v = 0; v <= nodes; ++v) node[v].edge = ed_nil;
  for (int nt = 0; nt <= ntmax; ++nt) net[nt].edge = ed_nil;

  for (BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) {
    if (b->id < 1 || b->id > n) {
      printf("Warning: block id %d outside 1..%d, not placed\n", b->id, n);
      continue;
    }
    Node& nd = node[b->id];
    nd.id = b->p_blkc != nullptr ? b->p_blkc->id : 0;
    nd.siz_x = b->w;
    nd.siz_y = b->h;
    nd.pos_x = b->x;
    nd.pos_y = b->y;
    nd.dgre = b->d;
    if (b->fixed != 0) {
      nd.fixfl = b->fixed;
      // Node positions are centres, so a fixed block's lower-left corner is shifted by half its
      // size.
      nd.pos_x = b->x_min + b->w / 2;
      nd.pos_y = b->y_min + b->h / 2;
    } else {
      nd.fixfl = 0;
    }
  }
  for (PIN* pad = p_blk_head->p_pin; pad != nullptr; pad = pad->p_nxt) {
    if (pad->id <= n || pad->id > nodes) {
      printf("Warning: pad id %d outside %d..%d, not placed\n", pad->id, n + 1, nodes);
      continue;
    }
    Node& nd = node[pad->id];
    nd.id = pad->p_pinc != nullptr ? pad->p_pinc->id : 0;
    // Pads have no size, so they add nothing to the total area; the nonzero fixfl marks them as
    // immovable.
    nd.siz_x = nd.siz_y = 0.0;
    nd.pos_x = pad->x;
    nd.pos_y = pad->y;
    nd.dgre = pad->d;
    nd.fixfl = 3;
  }
  for (NET* nt = p_blk_head->p_inet; nt != nullptr; nt = nt->p_nxt) {
    if (nt->id < 1 || nt->id > ntmax) {
      printf("Warning: net id %d outside 1..%d, not placed\n", nt->id, ntmax);
      continue;
    }
    net[nt->id].wght = nt->w;
    net[nt->id].dgre = nt->d;
    for (PINLIST* pl = nt->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      const PIN* pin = pl->p_pin;
      if (pin == nullptr) continue;
      int id = pin->id;
      // A pin id of 0 marks a block pin, which stands for its owning block. Any other id is taken
      // directly as the node index of a pad.
      if (id == 0) {
        if (pin->p_blk == nullptr) continue;
        id = pin->p_blk->id;
      }
      if (id < 1 || id > nodes) continue;
      Edge* e = CallocOrExit<Edge>(1, "Failed to allocate memory!");
      e->node = id;
      e->net = nt->id;
      e->ptr_v = node[id].edge;
      node[id].edge = e;
      e->ptr_h = net[nt->id].edge;
      net[nt->id].edge = e;
    }
  }
  return 0;
}

// Frees the edges through the node lists alone, since every edge is in exactly one of them;
// walking the net lists as well would free each edge twice. Afterwards the edge pointers in the
// net array dangle and must not be followed.
void ReleaseQpEdges(Node* node, int nodes) {
  if (node != nullptr) {
    for (int v = 0; v <= nodes; ++v) {
      for (Edge* e = node[v].edge; !EndOf(e);) {
        Edge* next = e->ptr_v;
        free(e);
        e = next;
      }
      node[v].edge = nullptr;
    }
  }
  // The sentinels go last because EndOf compares against ed_nil during the walk above.
  free(ed_head);
  free(ed_nil);
  ed_head = ed_nil = nullptr;
}

// Scales the design so that the chip area equals the block count. For n = 100 and a 200 by 50
// chip, zr_area is 0.1 and the chip becomes 20 by 5. The chip size is changed in place, so each
// call needs one matching Epilog.
int InitDataQp(BLOCK* p_blk_head, Node* node, Node_hv* node_x, Node_hv* node_y) {
  const int n = p_blk_head->blk_no;
  const int nodes = n + p_blk_head->pin_no;
  zr_cell = std::sqrt(n / p_blk_head->area);
  zr_area = std::sqrt(n / (p_blk_head->w * p_blk_head->h));
  printf("zr_cell  = %10.5f\n", zr_cell);
  printf("zr_area  = %10.5f\n", zr_area);
  p_blk_head->w *= zr_area;
  p_blk_head->h *= zr_area;
  zarea_all_nrm = 0.0;
  for (int v = 1; v <= nodes; ++v) {
    node_x[v].pos = node[v].pos_x * zr_area;
    node_y[v].pos = node[v].pos_y * zr_area;
    // Sizes use their own factor, taken from the design's area field. With n = 100 and an area of
    // 6400, zr_cell is 0.125 and a 16 by 16 block becomes 2 by 2, although positions scale by 0.1
    // on the chip above.
    node_x[v].siz = node[v].siz_x * zr_cell;
    node_y[v].siz = node[v].siz_y * zr_cell;
    node[v].area = node_x[v].siz * node_y[v].siz;
    zarea_all_nrm += node[v].area;
  }
  printf("Number of Cell = %10d\n", n);
  printf("Summation of Cell Area = %10.1f %10.1f\n", zarea_all_nrm, zarea_all_nrm / n);
  printf("Summation of degree = %10.1f %10.1f\n", static_cast<double>(p_blk_head->d),
         static_cast<double>(p_blk_head->d) / n);
  return 0;
}

// Undoes the scaling of the chip and stores the centres in design units. Block sizes need no
// restoring because only the node copies were scaled. The id test matches InputQp, so blocks
// skipped there keep their coordinates.
int Epilog(BLOCK* p_blk_head, Node_hv* node_x, Node_hv* node_y) {
  if (p_blk_head == nullptr) {
    DclError("Error: Null Pointer!");
    return -1;
  }
  const int n = p_blk_head->blk_no;
  p_blk_head->w /= zr_area;
  p_blk_head->h /= zr_area;
  for (BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) {
    if (b->id < 1 || b->id > n) continue;
    b->x = node_x[b->id].pos / zr_area;
    b->y = node_y[b->id].pos / zr_area;
  }
  return 0;
}

// Prepares net weights for the solver: a net's weight is spread over its degree, then raised the
// closer the net lies to a pad. Distances come from a breadth-first walk in which -1 means not
// reached; without pads the walk is empty and no weight is raised.
int InitQp(BLOCK* p_blk_head, Node* node, Net* net, Qp_Node* qp_node, Qp_Net* qp_net) {
  const int n = p_blk_head->blk_no;
  const int nodes = n + p_blk_head->pin_no;
  for (int nt = 1; nt <= ntmax; ++nt) {
    qp_net[nt].weight = net[nt].wght / net[nt].dgre;
    qp_net[nt].dist = -1;
  }
  for (int v = 1; v <= n; ++v) {
    qp_node[v].dist = -1;
    qp_node[v].queue = 0;
  }
  // Breadth-first from the pads, which form the first queue in id order.
  int head = 0, tail = 0;
  for (int v = n + 1; v <= nodes; ++v) {
    qp_node[v].dist = 0;
    qp_node[v].queue = 0;
    // The queue is threaded through the nodes themselves, with 0 as its end. This works because
    // node ids start at 1.
    if (tail != 0) qp_node[tail].queue = v;
    else head = v;
    tail = v;
  }
  for (int v = head; v != 0; v = qp_node[v].queue) {
    const int d = qp_node[v].dist + 1;
    for (Edge* e = node[v].edge; !EndOf(e); e = e->ptr_v) {
      Qp_Net& qn = qp_net[e->net];
      // The first visit gives the shortest distance. Skipping visited nets also means each net's
      // pin list is walked at most once.
      if (qn.dist != -1) continue;
      qn.dist = d;
      for (Edge* p = net[e->net].edge; !EndOf(p); p = p->ptr_h) {
        const int j = p->node;
        if (qp_node[j].dist != -1) continue;
        qp_node[j].dist = d;
        qp_node[j].queue = 0;
        qp_node[tail].queue = j;
        tail = j;
      }
    }
  }
  // Nets touching a pad have distance 1 and are doubled; the gain fades to 1.0 at distance 7. A
  // net of weight 3 and degree 3 at distance 2 ends at 1.7. Entry 0 is not read, and unreached or
  // farther nets keep their weight.
  static const double kNear[8] = {1.0, 2.0, 1.7, 1.5, 1.3, 1.2, 1.1, 1.0};
  for (int nt = 1; nt <= ntmax; ++nt) {
    const int d = qp_net[nt].dist;
    if (d >= 1 && d <= 7) qp_net[nt].weight *= kNear[d];
  }
  for (int v = 1; v <= n; ++v) {
    if (node[v].fixfl != 0) continue;
    double dv = 0.0;
    for (Edge* e = node[v].edge; !EndOf(e); e = e->ptr_v) dv += qp_net[e->net].weight;
    // The lower limit keeps dv positive for a block without nets.
    qp_node[v].dv = dv < 0.0001 ? 0.0001 : dv;
  }
  return 0;
}

int InitSetField(BLOCK* p_blk_head) {
  if (!GridOk()) return -1;
  // An unchanged grid keeps its forces and area_utd, so the spreading continues from the previous
  // stage. This happens on small designs: with n * fld_ratio_prm = 50 all three stages get 10 bins
  // per axis. ResetQpState clears the remembered size and so forces a new set-up.
  if (fld_max_x == fld_max_x_utd && fld_max_y == fld_max_y_utd) return 0;
  fld_max_x_utd = fld_max_x;
  fld_max_y_utd = fld_max_y;
  fld_width_x = p_blk_head->w / fld_max_x;
  fld_width_y = p_blk_head->h / fld_max_y;
  fld_width_z = (fld_width_x + fld_width_y) / 2;
  fld_area_avr = zarea_all_nrm / (fld_max_x * fld_max_y);
  for (int ix = 0; ix <= fld_max_x + 1; ++ix) {
    for (int iy = 0; iy <= fld_max_y + 1; ++iy) {
      Field& f = field[ix][iy];
      const bool inner = ix >= 1 && ix <= fld_max_x && iy >= 1 && iy <= fld_max_y;
      // area_utd is the fill whose forces are already in the field. Starting inner bins at the
      // average means only deviations from it push, while the ring starts at 0 and pushes with its
      // full fill.
      f.area_utd = inner ? fld_area_avr : 0.0;
      f.frc_x = f.frc_y = 0.0;
      f.pos_x = (ix - 0.5) * fld_width_x;
      f.pos_y = (iy - 0.5) * fld_width_y;
    }
  }
  return 0;
}

// Books each block's whole area in the bin of its centre, unlike SetField, which splits it by
// overlap. The fld numbers set here are what SetXForce reads, so this must run after every change
// of positions. It also counts the bins filled beyond the threshold.
int AssgnNodeToField(Node* node, Node_hv* node_x, Node_hv* node_y, FPPARAMETERS param, int ndmax) {
  if (!GridOk()) return -1;
  for (int ix = 0; ix <= fld_max_x + 1; ++ix)
    for (int iy = 0; iy <= fld_max_y + 1; ++iy) field[ix][iy].area = 0.0;
  for (int v = 1; v <= ndmax; ++v) {
    node_x[v].fld = Bin(node_x[v].pos / fld_width_x + 1, 1, fld_max_x);
    node_y[v].fld = Bin(node_y[v].pos / fld_width_y + 1, 1, fld_max_y);
    field[node_x[v].fld][node_y[v].fld].area += node[v].area;
  }
  fil_cnt = 0;
  for (int ix = 1; ix <= fld_max_x; ++ix)
    for (int iy = 1; iy <= fld_max_y; ++iy)
      if (field[ix][iy].area > param.fil_thrd * fld_area_avr) fil_cnt++;
  return 0;
}

// Spreads block areas over the bins they overlap and updates the repelling forces. The forces are
// kept between calls, and each call adds only the effect of bins whose fill has changed, so frc_x
// and frc_y must not be cleared while area_utd is kept.
int SetField(Node* node, Node_hv* node_x, Node_hv* node_y, FPPARAMETERS param, int ndmax) {
  if (!GridOk()) return -1;
  const int mx = fld_max_x, my = fld_max_y;
  for (int ix = 0; ix <= mx + 1; ++ix) {
    for (int iy = 0; iy <= my + 1; ++iy) {
      const bool ring = ix == 0 || iy == 0 || ix == mx + 1 || iy == my + 1;
      // The ring gets an artificial fill that pushes blocks away from the chip edge.
      field[ix][iy].area = ring ? param.repfact * fld_area_avr : 0.0;
    }
  }
  for (int v = 1; v <= ndmax; ++v) {
    const double l = node_x[v].pos - node_x[v].siz / 2, r = node_x[v].pos + node_x[v].siz / 2;
    const double b = node_y[v].pos - node_y[v].siz / 2, t = node_y[v].pos + node_y[v].siz / 2;
    const int ix0 = Bin(l / fld_width_x, -1, mx) + 1, ix1 = Bin(r / fld_width_x, -1, mx) + 1;
    const int iy0 = Bin(b / fld_width_y, -1, my) + 1, iy1 = Bin(t / fld_width_y, -1, my) + 1;
    const int nx = ix1 - ix0 + 1, ny = iy1 - iy0 + 1;
    const bool fixed = node[v].fixfl != 0;
    for (int ix = ix0; ix <= ix1; ++ix) {
      const double ox = std::fmin(r, ix * fld_width_x) - std::fmax(l, (ix - 1) * fld_width_x);
      if (ox <= 0) continue;
      for (int iy = iy0; iy <= iy1; ++iy) {
        const double oy = std::fmin(t, iy * fld_width_y) - std::fmax(b, (iy - 1) * fld_width_y);
        if (oy <= 0) continue;
        double den = 1.0;
        if (fixed) {
          const int dx = std::min(ix - ix0, ix1 - ix), dy = std::min(iy - iy0, iy1 - iy);
          // A fixed block's density goes from near 1 in its corner bins to fix_cel_den at its
          // middle. Over 5 by 5 bins with fix_cel_den = 3, a corner gets 1 + 2 * 1 / 5 = 1.4 and
          // the centre bin 1 + 2 * 5 / 5 = 3.
          den = 1.0 + (fix_cel_den - 1.0) * (dx + dy + 1) / ((nx - 1) / 2 + (ny - 1) / 2 + 1);
        }
        field[ix][iy].area += ox * oy * den;
      }
    }
  }
  if (frc_fld_cef > 0) {
    double dev = 0.0;
    for (int ix = 0; ix <= mx + 1; ++ix)
      for (int iy = 0; iy <= my + 1; ++iy) {
        const double d = field[ix][iy].area - fld_area_avr;
        dev += d * d;
      }
    const int rad = param.scan_cnt_fe;
    for (int ix = 0; ix <= mx + 1; ++ix) {
      for (int iy = 0; iy <= my + 1; ++iy) {
        Field& src = field[ix][iy];
        const double d = src.area - src.area_utd;
        // Small changes are skipped but not lost: area_utd stays as it is, so they add up until
        // they pass the limit.
        if (!(std::fabs(d) > 0.001 * fld_area_avr)) continue;
        src.area_utd += d;
        for (int fx = std::max(1, ix - rad); fx <= std::min(mx, ix + rad); ++fx) {
          const int rest = rad - std::abs(fx - ix);
          // The remaining reach shrinks with the x distance, so the covered bins form a diamond,
          // clipped to the chip.
          for (int fy = std::max(1, iy - rest); fy <= std::min(my, iy + rest); ++fy) {
            const double ddx = fx - ix, ddy = fy - iy;
            const double r2 = ddx * ddx + ddy * ddy;
            if (r2 <= 0) continue;
            const double rr = std::sqrt(r2);
            // The push points away from an overfilled bin and falls with the square of the
            // distance: d = 4 adds 1 two bins away and 4 next to it. A negative d pulls instead.
            field[fx][fy].frc_x += d * (ddx / rr) / r2;
            field[fx][fy].frc_y += d * (ddy / rr) / r2;
          }
        }
      }
    }
    // The spread of bin fill, ring included, in units of the average fill. The sum is divided by
    // the number of blocks, not of bins.
    deviation = std::sqrt(dev / ndmax) / fld_area_avr;
  }
  return 0;
}

// Interpolates the field at each movable block's centre from its own bin and the neighbours on the
// side it leans to, then scales the forces by the mean of the three largest.
int SetXForce(Node* node, Node_hv* node_x, Node_hv* node_y, Qp_Static* qp_static, int ndmax) {
  if (!GridOk()) return -1;
  Top3 top;
  for (int v = 1; v <= ndmax; ++v) {
    if (node[v].fixfl != 0) continue;
    const int fx = Bin(node_x[v].fld, 1, fld_max_x), fy = Bin(node_y[v].fld, 1, fld_max_y);
    // Signed offset from the bin centre in bin widths: the neighbour on that side, weighted
    // by the offset's size.
    const double ox = (node_x[v].pos - field[fx][fy].pos_x) / fld_width_x;
    const double oy = (node_y[v].pos - field[fx][fy].pos_y) / fld_width_y;
    // At the chip edge the neighbour falls back to the block's own bin, so ring bins are not read.
    // With ox = 0.25 the own column weighs 0.75 and the next one 0.25; the four weights sum to 1.
    const int nx = ox >= 0 ? std::min(fx + 1, fld_max_x) : std::max(fx - 1, 1);
    const int ny = oy >= 0 ? std::min(fy + 1, fld_max_y) : std::max(fy - 1, 1);
    const double wx = std::fmin(std::fabs(ox), 1.0), wy = std::fmin(std::fabs(oy), 1.0);
    const Field& a = field[fx][fy];
    const Field& b = field[nx][fy];
    const Field& c = field[fx][ny];
    const Field& d = field[nx][ny];
    qp_static[v].df_x = (1 - wx) * (1 - wy) * a.frc_x + wx * (1 - wy) * b.frc_x + (1 - wx) * wy * c.frc_x +
                        wx * wy * d.frc_x;
    qp_static[v].df_y = (1 - wx) * (1 - wy) * a.frc_y + wx * (1 - wy) * b.frc_y + (1 - wx) * wy * c.frc_y +
                        wx * wy * d.frc_y;
    top.Add(std::fmax(std::fabs(qp_static[v].df_x), std::fabs(qp_static[v].df_y)));
  }
  max_frc_fld = top.Mean();
  if (max_frc_fld > 0) {  // no force anywhere: nothing to normalise
    for (int v = 1; v <= ndmax; ++v) {
      if (node[v].fixfl != 0) continue;
      qp_static[v].df_x /= max_frc_fld;
      qp_static[v].df_y /= max_frc_fld;
    }
  }
  return 0;
}

// Moves the blocks along the solver's displacements in lu_d, scaled so that the largest ones are
// about frc_fld_cef bin widths long, and keeps them inside the chip.
int Qp_AdjustPlac(Node* node, Node_hv* node_x, Node_hv* node_y, int ndmax, double core_x_delta,
                  double core_y_delta) {
  Top3 top;
  for (int v = 1; v <= ndmax; ++v) {
    if (node[v].fixfl != 0) continue;
    top.Add(std::fmax(std::fabs(lu_d[v].x), std::fabs(lu_d[v].y)));
  }
  const double mean = top.Mean();
  double coef = mean > 0 ? fld_width_z * frc_fld_cef / mean : 0.0;  // no displacement: no move
  // Steps shrink as the fill evens out. With a bin width of 1, frc_fld_cef = 0.5 and a mean of 4,
  // a displacement of 4 moves a block by 0.5, or by 0.3 at a deviation of 0.6.
  if (deviation <= 1) coef *= deviation;
  for (int v = 1; v <= ndmax; ++v) {
    if (node[v].fixfl != 0) continue;
    Node_hv* axes[2] = {&node_x[v], &node_y[v]};
    const double disp[2] = {lu_d[v].x, lu_d[v].y};
    const double core[2] = {core_x_delta, core_y_delta};
    for (int k = 0; k < 2; ++k) {
      double p = axes[k]->pos + coef * disp[k];
      const double lo = axes[k]->siz / 2 + 0.0001, hi = core[k] - axes[k]->siz / 2;
      // The upper limit is applied last, so it decides for a block too large for the chip, where
      // lo exceeds hi.
      if (p < lo) p = lo;
      if (p > hi) p = hi;
      axes[k]->pos = p;
    }
  }
  return 0;
}

// Ends a stage when enough bins are filled or the deviation is low enough. In Qp_LU the deviation
// comes from SetField and describes the positions before the latest move, while the bin count
// describes those after it. An unusable grid also ends the stage.
int Finished(int fil_lbd, double dev_ubd, FPPARAMETERS param) {
  if (!GridOk()) return 1;
  fil_cnt = 0;
  for (int ix = 1; ix <= fld_max_x; ++ix)
    for (int iy = 1; iy <= fld_max_y; ++iy)
      if (field[ix][iy].area > param.fil_thrd * fld_area_avr) fil_cnt++;
  return (fil_cnt >= fil_lbd || deviation < dev_ubd) ? 1 : 0;
}

int OutQp(Node* node, Node_hv* node_x, Node_hv* node_y, Net* net, int trace, FPPARAMETERS param,
          BLOCK* p_blk_head) {
  const char* name = DesignName(p_blk_head);
  std::vector<char> path(2 * std::strlen(name) + 64);
  // During the starting placement the trace flag does not change the file name, so a traced call
  // rewrites the same picture; it only suppresses the length line printed below.
  if (field_proc == 0) {
    snprintf(path.data(), path.size(), "%s-fp/%s_qp.v", name, name);
  } else if (trace != 0) {
    snprintf(path.data(), path.size(), "%s-fp/%s_isv%d.v", name, name, trace_cnt++);
  } else {
    snprintf(path.data(), path.size(), "%s-fp/%s_qpfld.v", name, name);
  }
  FILE* fp = fopen(path.data(), "w");
  if (fp == nullptr) {
    if (field_proc == 0) printf("cann't open initplac\n");
    else printf("cann't open %s\n", path.data());
    exit(1);
  }
  const int n = p_blk_head->blk_no;
  fprintf(fp, "      0       0   %7.0f  %7.0f\r\n", p_blk_head->w / zr_area, p_blk_head->h / zr_area);
  int lines = 0;
  for (int v = 1; v <= n; ++v) {
    if (n > kMaxPictureLines) {
      // Large designs are thinned at random: with 49400 blocks one is drawn when frandom falls
      // below 0.5. Fixed blocks are drawn regardless, yet they use up a random number too. Smaller
      // designs leave the random sequence alone.
      const bool drawn = frandom() < static_cast<double>(kMaxPictureLines) / n;
      if (!drawn && node[v].fixfl == 0) continue;
    }
    // Sizes and positions were scaled by different factors, so each is divided by its own.
    const double hx = node_x[v].siz / (2 * zr_cell), hy = node_y[v].siz / (2 * zr_cell);
    const double cx = node_x[v].pos / zr_area, cy = node_y[v].pos / zr_area;
    fprintf(fp, " %7.0f  %7.0f   %7.0f  %7.0f\r\n", cx - hx, cy - hy, cx + hx, cy + hy);
    lines++;
  }
  fprintf(fp, " -1 -1 -1 -1\r\n");
  // Net lines share the picture limit with the blocks already drawn. The result may be 0 or less,
  // in which case no net is drawn.
  int budget = param.linecnt_prm < kMaxPictureLines - lines ? param.linecnt_prm : kMaxPictureLines - lines;
  double total = 0.0;
  std::vector<int> sorted;
  for (int nt = 1; nt <= ntmax; ++nt) {
    if (EndOf(net[nt].edge)) continue;
    sorted.clear();
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    for (Edge* e = net[nt].edge; !EndOf(e); e = e->ptr_h) {
      const int j = e->node;
      const double x = node_x[j].pos, y = node_y[j].pos;
      if (sorted.empty()) {
        xmin = xmax = x;
        ymin = ymax = y;
      } else {
        xmin = std::fmin(xmin, x);
        xmax = std::fmax(xmax, x);
        ymin = std::fmin(ymin, y);
        ymax = std::fmax(ymax, y);
      }
      size_t at = 0;  // before the first node of equal or larger x
      while (at < sorted.size() && node_x[sorted[at]].pos < x) at++;
      sorted.insert(sorted.begin() + static_cast<long>(at), j);
    }
    // Half the perimeter of the net's bounding box, in scaled units. It is summed for every net
    // with pins, even when the line budget is spent.
    total += (xmax - xmin) + (ymax - ymin);
    // A net is drawn as a chain from left to right, so k pins give k - 1 lines.
    for (size_t k = 0; k + 1 < sorted.size() && budget > 0; ++k, --budget) {
      const int a = sorted[k], b = sorted[k + 1];
      fprintf(fp, " %7.0f  %7.0f   %7.0f  %7.0f\r\n", node_x[a].pos / zr_area, node_y[a].pos / zr_area,
              node_x[b].pos / zr_area, node_y[b].pos / zr_area);
    }
  }
  if (trace == 0) printf("     Total Net Length = %-6.0f\n", total);
  fprintf(fp, "\r\n");
  fclose(fp);
  return 0;
}

// Runs the whole placement in scaled coordinates: a starting solution by LU or by the GS routines,
// as proc_prm selects, then three spreading stages. field_proc is 0 up to the first pictures and 1
// afterwards, which OutQp uses to choose its file.
int Qp_LU(Node* node, Node_hv* node_x, Node_hv* node_y, Net* net, Qp_Node* qp_node, Qp_Net* qp_net,
          Qp_Static* qp_static, FPPARAMETERS param, BLOCK* p_blk_head) {
  const int n = p_blk_head->blk_no;
  field_proc = 0;
  InitQp(p_blk_head, node, net, qp_node, qp_net);

  if (param.proc_prm == 1) {
    ntdeg_thd = param.ntdeg_thd_lu_prm;
    LU_Setup(node, node_x, node_y, net, qp_node, qp_net, lu_d, n);
    LU_Factorization(node, lu_d, n, param);
    Qp_LU_InitPlac(node, node_x, node_y, lu_d, n);
  } else {
    ntdeg_thd = param.ntdeg_thd_gs_prm;
    LU_Setup(node, node_x, node_y, net, qp_node, qp_net, lu_d, n);
    Qp_GS_InitPlac(node, node_x, node_y, param, n);
  }
  OutQp(node, node_x, node_y, net, 0, param, p_blk_head);
  if (param.trace_qp_prm != 0) OutQp(node, node_x, node_y, net, 1, param, p_blk_head);
  field_proc = 1;

  const double W = p_blk_head->w, H = p_blk_head->h;
  int g = GridSize(n * param.fld_ratio_prm * 0.3);
  // Per stage: filled-bin target, iterations, spreading radius, fixed-block density, force
  // coefficient, deviation target and the factor of the next grid (0 ends the stages).
  static const double kFil[3] = {1.5, 1.0, 1.0};
  static const double kItr[3] = {0.5, 0.4, 0.1};
  static const double kScan[3] = {1.5, 1.0, 1.0};
  static const double kDen[3] = {0.1, 0.7, 1.0};
  static const double kFrc[3] = {1.0, 1.0, 0.5};
  static const double kDev[3] = {0.6, 1.0, 1.2};
  static const double kNext[3] = {1.0, 1.5, 0.0};
  for (int k = 0; k < 3; ++k) {
    fld_max_x = fld_max_y = g;
    int fil_lbd = static_cast<int>(g * g * param.fil_ratio_prm * kFil[k]);
    // A bin counts as filled through block centres, so no more than n bins can be reached.
    if (fil_lbd > n) fil_lbd = n;
    int itr = static_cast<int>(param.qp_itrmax_prm * kItr[k]);
    if (itr < 10) itr = 10;
    FPPARAMETERS stage = param;
    // Rounds to the nearest whole bin: with scn_fe_prm at 15 the first stage gets 22.5 + 0.501, so
    // 23, and the later ones 15. The change goes into a copy, so the next stage starts from the
    // caller's values.
    stage.scan_cnt_fe = static_cast<int>(kScan[k] * scn_fe_prm + 0.501);
    fix_cel_den = kDen[k] * param.fix_cel_den_prm;
    frc_fld_cef = kFrc[k] * param.frc_prm_fld;
    const double dev_target = kDev[k] * param.devi_upd_prm;
    InitSetField(p_blk_head);
    // Sets the bin numbers for the new grid before the first SetXForce, which would otherwise read
    // those of the previous stage.
    AssgnNodeToField(node, node_x, node_y, stage, n);
    for (int i = 1; i <= itr; ++i) {
      SetField(node, node_x, node_y, stage, n);
      SetXForce(node, node_x, node_y, qp_static, n);
      if (param.proc_prm == 1) Qp_LU_ModifyPlac(node, qp_static, lu_d, n);
      else Qp_GS_ModifyPlac(node, qp_static, stage, n);
      Qp_AdjustPlac(node, node_x, node_y, n, W - 0.0001, H - 0.0001);
      // The first three iterations spread freely; recentring starts with the fourth.
      if (i >= 4) QpRecentre(node, node_x, node_y, n, W, H, stage);
      AssgnNodeToField(node, node_x, node_y, stage, n);
      printf("%4d  Fins =%5d/%-5d(%6.3f)", i, fil_cnt, fil_lbd, deviation);
      // Breaks the line after entries 1, 3, 5 and so on, across stages. After an even count the
      // last entry is still on an open line, which the extra count behind the loop closes.
      if (param.proc_prm != 0 && ++progress_cnt % 2 == 1) printf("\n");
      if (param.trace_qp_prm != 0) OutQp(node, node_x, node_y, net, 1, stage, p_blk_head);
      if (Finished(fil_lbd, dev_target, stage)) break;
    }
    if (kNext[k] == 0.0) break;
    g = GridSize(n * param.fld_ratio_prm * kNext[k]);
  }
  if (++progress_cnt % 2 == 1) printf("\n");
  OutQp(node, node_x, node_y, net, 0, param, p_blk_head);
  return 0;
}

// Owns all arrays of one placement. They are indexed from 1, hence the extra entries. InputQp must
// come before InitDataQp, which scales the nodes it filled, and Epilog needs the zr_area set
// there.
int InitialSolution(BLOCK* p_blk_head, FPPARAMETERS* p_param) {
  if (p_blk_head == nullptr || p_param == nullptr) {
    DclError("Error: Null pointer!");
    return -1;
  }
  const int n = p_blk_head->blk_no;
  const int nodes = n + p_blk_head->pin_no;
  const size_t N = static_cast<size_t>(nodes);
  const size_t nets = static_cast<size_t>(ntmax) + 1;
  Node* node = CallocOrExit<Node>(N + 2, "Failed to calloc memory!");
  Node_hv* node_x = CallocOrExit<Node_hv>(N + 2, "Failed to calloc memory");
  Node_hv* node_y = CallocOrExit<Node_hv>(N + 2, "Failed to calloc memory");
  Qp_Node* qp_node = CallocOrExit<Qp_Node>(N + 2, "Failed to calloc memory");
  Net* net = CallocOrExit<Net>(nets, "Failed to calloc memory");
  Qp_Net* qp_net = CallocOrExit<Qp_Net>(nets, "Failed to calloc memory");
  Qp_Static* qp_static = CallocOrExit<Qp_Static>(N + 1, "Failed to calloc memory");
  LU_Alloc(n, ntmax);

  InputQp(p_blk_head, node, net);
  InitDataQp(p_blk_head, node, node_x, node_y);
  Qp_LU(node, node_x, node_y, net, qp_node, qp_net, qp_static, *p_param, p_blk_head);
  Epilog(p_blk_head, node_x, node_y);

  // Must run before node is freed, because the edges are reached through it.
  ReleaseQpEdges(node, nodes);
  LU_Free();
  free(node);
  free(node_x);
  free(node_y);
  free(qp_node);
  free(net);
  free(qp_net);
  free(qp_static);
  return 0;
}

// Clears the state kept between placements but frees nothing, so ReleaseQpEdges has to run first
// for edges still in use.
void ResetQpState() {
  for (auto& column : field)
    for (Field& f : column) f = Field{};
  fld_max_x = fld_max_y = 0;
  fld_width_x = fld_width_y = fld_width_z = 0;
  fld_area_avr = 0;
  zr_cell = zr_area = 0;
  zarea_all_nrm = 0;
  fil_cnt = 0;
  frc_fld_cef = fix_cel_den = 0;
  max_frc_fld = 0;
  deviation = 0;
  field_proc = 0;
  scn_fe_prm = 15;
  coef_frc_fld = 0;
  ed_nil = nullptr;
  first_edge = nullptr;
  ed_head = nullptr;
  fld_max_x_utd = fld_max_y_utd = 0;
  trace_cnt = 0;
  progress_cnt = 0;
  ResetQpSolverState();
}
