/*
 * Splits nets that span several tiers into one piece per tier joined by vias, and measures wire
 * length over those pieces. The build walks the nets once, storing each box before the split
 * because the vias copy it, then sorts the multi-tier nets and appends two records. Nets, sub-nets
 * and layer lists all point at the same via objects, so the layer lists own the vias and the other
 * arrays merely refer to them. The length functions read the sub-nets, so they must run between a
 * build and the freeing of its sub-nets.
 */
#include "via/vialist.h"

#include <cstdio>
#include <cstdlib>

#include "via/record_file.h"

namespace {

const double kBoxMin = 2147483647.0;  // start of a running minimum (empty box)
// Starting at 0 presumes coordinates of 0 or more: points with negative x alone would leave max_x
// at 0.
const double kBoxMax = 0.0;           // start of a running maximum

struct Box {
  double min_x = kBoxMin, min_y = kBoxMin, max_x = kBoxMax, max_y = kBoxMax;
  void Add(double x, double y) {
    // Four independent tests, not else-branches, because the first point has to set both the
    // minimum and the maximum.
    if (x < min_x) min_x = x;
    if (y < min_y) min_y = y;
    if (x > max_x) max_x = x;
    if (y > max_y) max_y = y;
  }
  // Half-perimeter; an empty box (nothing added) counts 0.
  double HalfPerimeter() const {
    if (min_x > max_x || min_y > max_y) return 0.0;
    return (max_x - min_x) + (max_y - min_y);
  }
};

Box PinBox(const NET* n) {
  Box b;
  for (const PINLIST* p = n->p_pin_list; p != nullptr; p = p->p_nxt) b.Add(p->p_pin->x, p->p_pin->y);
  return b;
}

// An empty box is stored with its start values (minimum 2147483647, maximum 0), so readers of a
// pinless sub-net's box must expect minimum above maximum.
void StoreBox(NET* n, const Box& b) {
  n->min_x = b.min_x;
  n->min_y = b.min_y;
  n->max_x = b.max_x;
  n->max_y = b.max_y;
}

// Splits a multi-tier net (tiers lo..hi) into sub-nets and vias.
void Decompose(NET* n, int lo, int hi, SIGVIA** layervia, int* la_sv_num) {
  // For tiers 1 to 3, sv is 2: two vias, on layers 2 and 3, and three sub-nets, for tiers 1, 2 and
  // 3.
  const int sv = hi - lo;
  n->viaa = CallocOrExit<SIGVIA*>(sv, "Failed to allocate memories (via array)!");
  n->neta = CallocOrExit<NET*>(sv + 1, "Failed to allocate memories (sub-net array)!");
  for (int j = 0; j <= sv; j++) n->neta[j] = NewNet();
  // The new list nodes share the net's pins and are pushed at the front, so a sub-net holds its
  // pins in reverse order.
  for (PINLIST* p = n->p_pin_list; p != nullptr; p = p->p_nxt) {
    NET* sub = n->neta[PinTier(p->p_pin) - lo];
    PINLIST* item = CallocOrExit<PINLIST>(1, "Failed to allocate memories (sub-net pin list)!");
    item->p_pin = p->p_pin;
    item->p_nxt = sub->p_pin_list;
    sub->p_pin_list = item;
    sub->d++;
  }
  for (int j = 0; j <= sv; j++) {
    NET* sub = n->neta[j];
    StoreBox(sub, PinBox(sub));
    // The end tiers touch one via, the tiers between touch two. A middle tier without pins still
    // gets its sub-net, which then carries the wire from one via to the next.
    sub->sv_num = (j == 0 || j == sv) ? 1 : 2;
    sub->viaa = CallocOrExit<SIGVIA*>(sub->sv_num, "Failed to allocate memories (sub-net via array)!");
  }
  // Layer i joins tiers i-1 and i, so numbering starts at 1 and entry 0 is free to hold the total
  // in la_sv_num.
  for (int i = lo + 1; i <= hi; i++) {
    SIGVIA* v = static_cast<SIGVIA*>(calloc(1, sizeof(SIGVIA)));
    if (v == nullptr) {
      printf("Failed to allocate memories!(Signal Via)\n");
      exit(1);
    }
    v->layer = i;
    // The via's range is the box of the whole net, not of the two sub-nets it joins.
    v->lx = n->min_x;
    v->ly = n->min_y;
    v->rx = n->max_x;
    v->ry = n->max_y;
    NET* below = n->neta[i - lo - 1];
    NET* above = n->neta[i - lo];
    v->neta[0] = n;
    v->neta[1] = below;
    v->neta[2] = above;
    v->p_grid = nullptr;
    v->p_cpl = nullptr;
    v->valid = 0;
    v->pos_num = 0;
    v->expected_pos = 0.0;
    n->viaa[i - lo - 1] = v;
    // The sub-net below holds the via as its upper via (a bottom sub-net's only via); the
    // sub-net above as its lower via.
    below->viaa[below->sv_num - 1] = v;
    above->viaa[0] = v;
    // The id is the layer's count before this via, so ids run from 0 within each layer and are not
    // unique across layers.
    v->id = la_sv_num[i];
    la_sv_num[i]++;
    la_sv_num[0]++;
    v->p_nxt = layervia[i];
    layervia[i] = v;
  }
}

}  // namespace

int PinTier(const PIN* p_pin) { return p_pin->id == 0 ? p_pin->p_blk->tier : 0; }

SIGVIA** ConstructViaListForLayers(NET* p_net_head, int tier_no, int* la_sv_num, NETLIST*& p_rv_nlist) {
  SIGVIA** layervia = static_cast<SIGVIA**>(calloc(tier_no > 0 ? tier_no : 1, sizeof(SIGVIA*)));
  if (layervia == nullptr) {
    printf("Failed to allocate memories (Construct via lists)!\n");
    exit(1);
  }
  for (int t = 0; t < tier_no; t++) la_sv_num[t] = 0;
  p_rv_nlist = nullptr;
  int net_count = 0;
  double wire = 0.0;
  for (NET* n = p_net_head; n != nullptr; n = n->p_nxt) {
    // lo starts above and hi below any tier, so a net without pins ends with hi < lo.
    int lo = tier_no + 1, hi = -1;
    Box b;
    for (PINLIST* p = n->p_pin_list; p != nullptr; p = p->p_nxt) {
      int t = PinTier(p->p_pin);
      if (t < lo) lo = t;
      if (t > hi) hi = t;
      b.Add(p->p_pin->x, p->p_pin->y);
    }
    StoreBox(n, b);
    n->hpwl = b.HalfPerimeter();
    // Arrays of an earlier build (its sub-nets and vias already freed) are replaced.
    free(n->viaa);
    free(n->neta);
    n->viaa = nullptr;
    n->neta = nullptr;
    n->sv_num = hi > lo ? hi - lo : 0;  // a net without pins has no vias
    if (n->sv_num == 0) continue;
    net_count++;
    wire += n->hpwl;
    NETLIST* item = CallocOrExit<NETLIST>(1, "Failed to allocate memories (multi-tier net list)!");
    item->p_net = n;
    item->p_nxt = p_rv_nlist;
    p_rv_nlist = item;
    Decompose(n, lo, hi, layervia, la_sv_num);
  }
  // net_count has to equal the list's length: the sort relinks at most that many nodes and would
  // drop the rest.
  p_rv_nlist = SortNetByHPWL(p_rv_nlist, net_count);
  AppendRecord("via_assignment.txt", "a+", "\n[NETS][net_num:%d;via_num:%d;wire:%.2f;]\n", net_count,
               la_sv_num[0], wire);
  AppendRecord("vp_table1.txt", "a+", "%d; %d; ", net_count, la_sv_num[0]);
  return layervia;
}

int NetHPWLCompare(const void* a, const void* b) {
  const NET* na = (*static_cast<NETLIST* const*>(a))->p_net;
  const NET* nb = (*static_cast<NETLIST* const*>(b))->p_net;
  if (na->hpwl > nb->hpwl) return -1;
  if (na->hpwl < nb->hpwl) return 1;
  return 0;
}

// Sorts an array of node pointers, then rebuilds the list by pushing at the front, which reverses
// the order. That is why the comparison is descending: lengths 5, 9, 2 sort to 9, 5, 2 and link up
// as 2, 5, 9.
NETLIST* SortNetByHPWL(NETLIST* p_nlist_head, int net_num) {
  if (net_num <= 0) return p_nlist_head;
  NETLIST** arr = static_cast<NETLIST**>(calloc(net_num, sizeof(NETLIST*)));
  if (arr == nullptr) {
    printf("Failed to calloc memory when sort nets!\n");
    exit(1);
  }
  int k = 0;
  for (NETLIST* p = p_nlist_head; p != nullptr && k < net_num; p = p->p_nxt) arr[k++] = p;
  qsort(arr, k, sizeof(NETLIST*), NetHPWLCompare);
  NETLIST* head = nullptr;
  for (int i = 0; i < k; i++) {
    arr[i]->p_nxt = head;
    head = arr[i];
  }
  free(arr);
  return head;
}

// The array of heads itself is not freed here. Nets and sub-nets keep pointers to the freed vias,
// so nothing may follow their viaa entries afterwards.
void FreeViaList(SIGVIA** layervia, int tier_no) {
  if (layervia == nullptr) return;
  for (int t = 0; t < tier_no; t++) {
    for (SIGVIA* v = layervia[t]; v != nullptr;) {
      SIGVIA* nx = v->p_nxt;
      free(v->label);
      free(v->connect);
      free(v);
      v = nx;
    }
    layervia[t] = nullptr;
  }
}

void FreeSubNet(NETLIST*& p_nlist_head) {
  for (NETLIST* item = p_nlist_head; item != nullptr;) {
    NETLIST* nx = item->p_nxt;
    NET* n = item->p_net;
    if (n->neta != nullptr) {
      // The loop bound is the sv_num of the build that made the sub-nets, so this must run before
      // a rebuild changes it.
      for (int j = 0; j <= n->sv_num; j++) {
        NET* sub = n->neta[j];
        if (sub == nullptr) continue;
        for (PINLIST* p = sub->p_pin_list; p != nullptr;) {
          PINLIST* pn = p->p_nxt;
          free(p);
          p = pn;
        }
        // Releases just the pointer array; the vias go with the layer lists, and the pins stay
        // with the nets.
        free(sub->viaa);
        free(sub);
        n->neta[j] = nullptr;
      }
    }
    free(item);
    item = nx;
  }
  p_nlist_head = nullptr;
}

void FreeNetListNodes(NETLIST*& p_nlist_head) {
  while (p_nlist_head != nullptr) {
    NETLIST* nx = p_nlist_head->p_nxt;
    free(p_nlist_head);
    p_nlist_head = nx;
  }
}

void FreeVek() { FreeViaTables(); }

namespace {

void AddCellCentre(Box& b, const SIGVIA* v, bool report) {
  if (v->p_grid == nullptr) {
    if (report) printf("Some via has no position!\n");
    return;
  }
  b.Add(v->p_grid->x + v->p_grid->dx / 2, v->p_grid->y + v->p_grid->dy / 2);
}

// Sum over the multi-tier nets of the sub-nets' half-perimeters, each sub-net's box holding
// its pins and its vias at the position `place` adds.
template <class Place>
double SubNetLength(NET* p_net_head, bool set_bound, Place place) {
  if (set_bound) lm_upper_bound = 0;
  double sum = 0.0;
  for (NET* n = p_net_head; n != nullptr; n = n->p_nxt) {
    if (n->sv_num <= 0) continue;
    double len = 0.0;
    for (int j = 0; j <= n->sv_num; j++) {
      const NET* sub = n->neta[j];
      Box b = PinBox(sub);
      // Each via belongs to two neighbouring sub-nets, so its position enters both boxes, and an
      // unplaced one is reported twice. With pins (0,0) and (10,4) on adjacent tiers and a via at
      // (4,6), the sub-nets give 10 and 8, together 18.
      for (int k = 0; k < sub->sv_num; k++) place(b, sub->viaa[k]);
      len += b.HalfPerimeter();
    }
    // This replaces the pin-only hpwl by which the build sorted the multi-tier list; that list is
    // not sorted again here.
    n->hpwl = len;
    if (set_bound) {
      n->hpwl_ub = len;
      lm_upper_bound += len;
    }
    sum += len;
  }
  return sum;
}

}  // namespace

double NetBoxHalfPerimeter(const NET* n, bool with_cells) {
  Box b = PinBox(n);
  if (with_cells) {
    for (int k = 0; k < n->sv_num; k++) {
      // The via array of a sub-net starts out zeroed, so empty slots are passed over.
      if (n->viaa[k] != nullptr) AddCellCentre(b, n->viaa[k], false);
    }
  }
  return b.HalfPerimeter();
}

double CalNetLength(NET* p_net_head, bool set_bound) {
  return SubNetLength(p_net_head, set_bound, [](Box& b, const SIGVIA* v) { AddCellCentre(b, v, true); });
}

double CalNetLengthVek(NET* p_net_head) {
  return SubNetLength(p_net_head, false, [](Box& b, const SIGVIA* v) {
    // The cell pointer serves as the mark of a placed via; x and y are not read without it.
    if (v->p_grid != nullptr) b.Add(v->x, v->y);
  });
}

double CalNetLength2(NET* p_net_head, bool set_bound) {
  if (set_bound) lm_upper_bound = 0;
  double sum = 0.0;
  for (NET* n = p_net_head; n != nullptr; n = n->p_nxt) {
    if (n->sv_num <= 0) continue;
    // One box spans all tiers, so detours within a tier are not counted: the pins (0,0) and (10,4)
    // with a via at (4,6) give 10 + 6 = 16, against 18 when summed per sub-net.
    Box b;
    for (int j = 0; j <= n->sv_num; j++) {
      const NET* sub = n->neta[j];
      for (const PINLIST* p = sub->p_pin_list; p != nullptr; p = p->p_nxt) b.Add(p->p_pin->x, p->p_pin->y);
      for (int k = 0; k < sub->sv_num; k++) AddCellCentre(b, sub->viaa[k], true);
    }
    n->hpwl = b.HalfPerimeter();
    if (set_bound) {
      n->hpwl_ub = n->hpwl;
      lm_upper_bound += n->hpwl;
    }
    sum += n->hpwl;
  }
  return sum;
}
