#include "floorplan/wirefunc.h"

#include <cmath>

#include "floorplan/netbox.h"

namespace {

// One wire-function axis as arrays of the NetRel record.
struct Axis {
  double* pos;
  double* grad;
  double* val;
  int* fwd;
  int* rev;
  int count;  // nodes in use (0..count-1)
};

Axis AxisOf(NetRel* r, int flag) {
  if (flag == 0) return Axis{r->fnpos_x, r->fngrad_x, r->fnval_x, r->fnptrf_x, r->fnptrr_x, 3};
  return Axis{r->fnpos_y, r->fngrad_y, r->fnval_y, r->fnptrf_y, r->fnptrr_y, 3};
}

// Nodes 0 (head at 0), 1 (no slope change, at `mid`) and 2 (end at `end`), linked 0 -> 1 -> 2.
// The inner node is kept inside [0, end] so that the list stays ordered.
void StartAxis(Axis& a, double mid, double end) {
  for (int k = 0; k < 3; ++k) a.pos[k] = a.grad[k] = a.val[k] = 0.0;
  if (!(mid > 0.0)) mid = 0.0;
  if (mid > end) mid = end;
  a.pos[0] = 0.0;
  a.pos[1] = mid;
  a.pos[2] = end;
  a.fwd[0] = 1;
  a.fwd[1] = 2;
  a.fwd[2] = -1;
  a.rev[0] = -1;
  a.rev[1] = 0;
  a.rev[2] = 1;
  a.count = 3;
}

// Links a new node at `at` after node `cur` and returns it; when every node is in use the
// breakpoint joins node `cur` and *at becomes that node's position.
int NewNodeAfter(Axis& a, int cur, double* at) {
  if (a.count >= FP_PLFUNC_NODES) {
    *at = a.pos[cur];
    return cur;
  }
  const int k = a.count++;
  a.pos[k] = *at;
  a.grad[k] = 0.0;
  a.val[k] = 0.0;
  const int nx = a.fwd[cur];
  a.fwd[k] = nx;
  a.rev[k] = cur;
  a.fwd[cur] = k;
  if (nx >= 0) a.rev[nx] = k;
  return k;
}

// Walks from `from` while the next node lies below x + tol (exact: at or below x) and returns
// the node where the breakpoint x goes (an existing one within tol, or a new one); *at is the
// position the breakpoint takes.
int PlaceBreakpoint(Axis& a, int from, double x, bool exact, double* at) {
  int cur = from;
  if (exact) {
    while (a.fwd[cur] >= 0 && a.pos[a.fwd[cur]] <= x) cur = a.fwd[cur];
  } else {
    while (a.fwd[cur] >= 0 && a.pos[a.fwd[cur]] < x + 1e-6) cur = a.fwd[cur];
  }
  *at = x;
  const bool same = exact ? a.pos[cur] == x : std::fabs(a.pos[cur] - x) < 1e-6;
  if (same) return cur;
  return NewNodeAfter(a, cur, at);
}

// Adds w * (max(0, lo - p) + max(0, p - hi)) to the function of the axis.
void AddRange(Axis& a, double lo, double hi, double w, bool exact) {
  double at;
  const int k = PlaceBreakpoint(a, 0, lo, exact, &at);
  a.grad[k] += w;
  a.grad[0] -= w;
  a.val[0] += w * at;
  // The upper breakpoint continues the walk; one below the lower breakpoint starts over.
  const int from = hi < a.pos[k] ? 0 : k;
  const int j = PlaceBreakpoint(a, from, hi, exact, &at);
  a.grad[j] += w;
}

// Slopes and values accumulated from the head along the list.
void FinishAxis(Axis& a) {
  int prev = 0;
  for (int k = a.fwd[0]; k >= 0; k = a.fwd[k]) {
    a.grad[k] = a.grad[prev] + a.grad[k];
    a.val[k] = a.val[prev] + (a.pos[k] - a.pos[prev]) * a.grad[prev];
    prev = k;
  }
}

}  // namespace

Cursor CursorOf(const NetRel* r, int flag, bool from_end) {
  Cursor c;
  if (flag == 0) {
    c = Cursor{r->fnpos_x, r->fngrad_x, r->fnval_x, r->fnptrf_x, r->fnptrr_x, 0};
  } else {
    c = Cursor{r->fnpos_y, r->fngrad_y, r->fnval_y, r->fnptrf_y, r->fnptrr_y, 0};
  }
  c.cur = from_end ? 2 : 0;
  return c;
}

namespace {

// The box of one net's pins other than block mvcel's. Each block pin is first put at its
// block's position (its centre during the search) plus the design's, every block pin in the
// older form, otherwise the pins of the blocks directly in the design.
struct PinBox {
  double xmin, xmax, ymin, ymax;
  void Add(PIN* pin, const BLOCK* b, int mvcel, const BLOCK* design, bool old_form) {
    if (b != nullptr) {
      if (old_form || b->p_parent == design) {
        pin->x = b->x + design->x;
        pin->y = b->y + design->y;
      }
      if (b->id == mvcel) return;
    }
    if (pin->x < xmin) xmin = pin->x;
    if (pin->x > xmax) xmax = pin->x;
    if (pin->y < ymin) ymin = pin->y;
    if (pin->y > ymax) ymax = pin->y;
  }
};

int BuildPLfunc(int mvcel, double dsth, double dstv, BLOCK** blka, NetRel* p_nobj, bool old_form) {
  const BLOCK* mb = blka[mvcel];
  const double end = dsth + dstv;
  Axis ax = AxisOf(p_nobj, 0);
  Axis ay = AxisOf(p_nobj, 1);
  StartAxis(ax, mb->x - mb->w / 2, end);
  StartAxis(ay, mb->y - mb->h / 2, end);
  BLOCK* design = blka[0];
  if (!old_form && design->p_inet == nullptr) return 0;
  // Adds w times the distance to the box of one net.
  auto add_net = [&](const PinBox& box, double w) {
    const double xmax = box.xmax > dsth ? dsth : box.xmax;
    const double ymax = box.ymax > dstv ? dstv : box.ymax;
    if (old_form) {
      AddRange(ax, box.xmin, xmax, w, true);
      AddRange(ay, box.ymin, ymax, w, true);
    } else if (box.xmin <= xmax) {
      AddRange(ax, box.xmin, xmax, w, false);
      // An empty y box would put the upper breakpoint before the lower one.
      if (box.ymin <= ymax) AddRange(ay, box.ymin, ymax, w, false);
    }
  };
  // The moves' pin table, while the selection holds it attached (to the circuit of this move)
  // and it has the block's whole net list, saves walking the lists.
  const NetBoxes* table = old_form ? nullptr : AttachedMoveNetBoxes();
  if (table != nullptr && table->ListsTableNets(mvcel)) {
    for (const int* id = table->BlockNetsBegin(mvcel); id != table->BlockNetsEnd(mvcel); ++id) {
      PinBox box{dsth, 0.0, dstv, 0.0};
      for (int k = table->PinsBegin(*id); k < table->PinsEnd(*id); ++k)
        box.Add(table->PinOf(k), table->PinBlock(k), mvcel, design, false);
      add_net(box, table->Weight(*id));
    }
  } else {
    for (const NETLIST* nl = mb->p_enet_list; nl != nullptr; nl = nl->p_nxt) {
      const NET* net = nl->p_net;
      if (net == nullptr) continue;
      PinBox box{dsth, 0.0, dstv, 0.0};
      for (const PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
        PIN* pin = pl->p_pin;
        if (pin == nullptr) continue;
        box.Add(pin, pin->id == 0 ? pin->p_blk : nullptr, mvcel, design, old_form);
      }
      add_net(box, net->w);
    }
  }
  FinishAxis(ax);
  FinishAxis(ay);
  return 0;
}

}  // namespace

int SetPLfunc(int mvcel, double dsth, double dstv, BLOCK** blka, PIN** pada, NetRel* p_nobj, FPPARAMETERS* p_param) {
  (void)pada;
  (void)p_param;
  return BuildPLfunc(mvcel, dsth, dstv, blka, p_nobj, false);
}

int SetPLfunc_old(int mvcel, double dsth, double dstv, BLOCK** blka, PIN** pada, NetRel* p_nobj,
                  FPPARAMETERS* p_param) {
  (void)pada;
  (void)p_param;
  return BuildPLfunc(mvcel, dsth, dstv, blka, p_nobj, true);
}

double PLfuncValue(const NetRel* p_nobj, int flag, double pos) {
  Cursor c = CursorOf(p_nobj, flag, false);
  return c.At(pos);
}

