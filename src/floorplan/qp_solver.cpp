#include "floorplan/qp_solver.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/circuit.h"
#include "core/globals.h"

LU_D* lu_d = nullptr;
LU_Buf* lu_buf = nullptr;
int* pvord = nullptr;
int* dgnode = nullptr;
int vd_max = 0;
int pvmax = 0;
int dgmax = 0;
int fill_ins = 0;
int ntdeg_thd = 0;
LU_Ed* lu_ed_nil = nullptr;
LU_Lu* lu_lu_nil = nullptr;
LU_Ed* lu_ed_emp = nullptr;

namespace {

// Sizes of the arrays LU_Alloc made: rows 0..row_count-1, buckets 0..bucket_count-1.
int row_count = 0;
int bucket_count = 0;

bool EndOf(const LU_Ed* e) { return e == nullptr || e == lu_ed_nil; }
bool EndOf(const LU_Lu* e) { return e == nullptr || e == lu_lu_nil; }

// The accumulator: slot b joins the list of touched slots on its first touch.
void Touch(int b) {
  if (lu_buf[b].next != -1) return;
  lu_buf[b].next = lu_buf[0].next;
  lu_buf[0].next = b;
}

void ClearAccumulator() {
  for (int b = lu_buf[0].next; b != 0;) {
    int nb = lu_buf[b].next;
    lu_buf[b].next = -1;
    lu_buf[b].val = 0.0;
    lu_buf[b].co_ed = lu_ed_nil;
    b = nb;
  }
  lu_buf[0].next = 0;
}

// A new entry (i, j) pushed at the head of row i's and of column j's chain.
void NewEntry(LU_D* rows, int i, int j, double val) {
  LU_Ed* e = CallocOrExit<LU_Ed>(1, "Failed to malloc memory");
  e->vi = i;
  e->vj = j;
  e->val = val;
  e->ptr_lu = nullptr;
  e->ptr_h = rows[i].ed_h;
  rows[i].ed_h = e;
  e->ptr_v = rows[j].ed_v;
  rows[j].ed_v = e;
  fill_ins++;
}

void PushFactor(LU_Lu** chain, int vi, double val) {
  LU_Lu* f = CallocOrExit<LU_Lu>(1, "Failed to malloc memory");
  f->vi = vi;
  f->val = val;
  f->ptr_lu = *chain;
  *chain = f;
}

// Frees every entry still held by a row or a column chain and every factor entry of rows
// 0..row_count-1; the chains become empty. An entry out of its row chain carries ptr_h ==
// lu_ed_emp, so it is collected from its column chain only.
void ReleaseEntries() {
  if (lu_d == nullptr) return;
  std::vector<LU_Ed*> live;
  for (int r = 0; r < row_count; ++r)
    for (LU_Ed* e = lu_d[r].ed_h; !EndOf(e); e = e->ptr_h) live.push_back(e);
  for (int r = 0; r < row_count; ++r)
    for (LU_Ed* e = lu_d[r].ed_v; !EndOf(e); e = e->ptr_v)
      if (e->ptr_h == lu_ed_emp) live.push_back(e);
  for (LU_Ed* e : live) free(e);
  for (int r = 0; r < row_count; ++r) {
    lu_d[r].ed_h = lu_d[r].ed_v = lu_ed_nil;
    LU_Lu* chains[2] = {lu_d[r].ed_u, lu_d[r].ed_l};
    for (LU_Lu* f : chains) {
      while (!EndOf(f)) {
        LU_Lu* nf = f->ptr_lu;
        free(f);
        f = nf;
      }
    }
    lu_d[r].ed_u = lu_d[r].ed_l = lu_lu_nil;
  }
}

// Progress of the factorisation: entries that leave a column chain while still in a row chain.
struct Progress {
  long count = 0;
  void Note(char mark) {
    ++count;
    if (count % 10 == 0) putchar(mark);
    if (count % 500 == 0) putchar('\n');
  }
};

// Entry e has just left a column chain: released when it is out of its row chain too.
void LeaveColumn(LU_Ed* e, Progress* progress, char mark) {
  e->ptr_v = lu_ed_emp;
  if (e->ptr_h == lu_ed_emp) {
    free(e);
  } else {
    progress->Note(mark);
  }
}

void PushBucket(LU_D* rows, int v, int d) {
  if (d < 0) d = 0;
  if (d >= bucket_count) d = bucket_count - 1;
  rows[v].dg_next = dgnode[d];
  dgnode[d] = v;
}

// Every touched slot b other than the pivot v into row v (row, entry (v, b)) or column v
// (entry (b, v)): an existing entry takes the accumulated value; otherwise a new entry when the
// value is larger than delta_fil relative to v's diagonal, else the value goes to the diagonal
// of the row that would have held it. Clears the accumulator.
void SettleSlots(LU_D* rows, int v, double delta_fil, bool row) {
  for (int b = lu_buf[0].next; b != 0; b = lu_buf[b].next) {
    if (b == v) continue;
    const double acc = lu_buf[b].val;
    const int owner = row ? v : b;
    if (!EndOf(lu_buf[b].co_ed)) {
      lu_buf[b].co_ed->val = acc;
    } else if (std::fabs(acc / rows[v].val) > delta_fil) {
      if (row) NewEntry(rows, v, b, acc);
      else NewEntry(rows, b, v, acc);
      rows[owner].dgre++;
    } else {
      rows[owner].val += acc;
    }
  }
  ClearAccumulator();
}

// One pass of a pivot v over row v (head ed_h, links ptr_h, index vj) or column v (ed_v,
// ptr_v, vi). For every entry e of v's chain towards an eliminated k, the finished chain of k
// is subtracted, times e, from the accumulator; its entry towards v leaves k's chain and is
// handed to finished(entry, k), then e leaves v's chain through leave(e). An entry towards a
// k not yet eliminated is accumulated and remembered in slot k.
template <class Finished, class Leave>
void Pass(LU_D* rows, int v, LU_Ed* LU_D::*head, LU_Ed* lu_ed::*next_of, int lu_ed::*other, Finished finished,
          Leave leave) {
  LU_Ed** link = &(rows[v].*head);
  for (LU_Ed* e = rows[v].*head; !EndOf(e);) {
    LU_Ed* next = e->*next_of;
    const int k = e->*other;
    if (rows[k].done) {
      LU_Ed** lk = &(rows[k].*head);
      for (LU_Ed* f = rows[k].*head; !EndOf(f);) {
        LU_Ed* fn = f->*next_of;
        const int b = f->*other;
        Touch(b);
        lu_buf[b].val -= e->val * f->val;
        if (b == v) {
          *lk = fn;
          finished(f, k);
        } else {
          lk = &(f->*next_of);
        }
        f = fn;
      }
      *link = next;
      leave(e);
    } else {
      Touch(k);
      lu_buf[k].val += e->val;
      lu_buf[k].co_ed = e;
      link = &(e->*next_of);
    }
    e = next;
  }
}

// Eliminates row and column v (the steps of one pivot).
void Eliminate(LU_D* rows, int v, double delta_fil, Progress* progress) {
  // Row pass: row v of U. A finished (j, v) becomes a factor entry of column v of U; (v, j)
  // leaves row v and stays in column j until v's column pass.
  Pass(
      rows, v, &LU_D::ed_h, &lu_ed::ptr_h, &lu_ed::vj,
      [&](LU_Ed* f, int j) {
        f->ptr_h = lu_ed_emp;
        PushFactor(&rows[v].ed_u, j, f->val);
      },
      [](LU_Ed* e) { e->ptr_h = lu_ed_emp; });
  if (lu_buf[v].next != -1) rows[v].val += lu_buf[v].val;
  SettleSlots(rows, v, delta_fil, true);

  // Column pass: column v of L. A finished (v, i) becomes a factor entry of column i of L.
  Pass(
      rows, v, &LU_D::ed_v, &lu_ed::ptr_v, &lu_ed::vi,
      [&](LU_Ed* f, int i) {
        PushFactor(&rows[i].ed_l, v, f->val);
        LeaveColumn(f, progress, '*');
      },
      [&](LU_Ed* e) { LeaveColumn(e, progress, '.'); });
  SettleSlots(rows, v, delta_fil, false);

  for (LU_Ed* e = rows[v].ed_v; !EndOf(e); e = e->ptr_v) e->val /= rows[v].val;
  rows[v].done = 1;
}

bool Movable(const Node* node, int v, int ndmax) { return v <= ndmax && node[v].fixfl == 0; }

// The force of every movable block into the rows' (fx, fy) fields; 0 in every other row.
void LoadForces(const Node* node, const Qp_Static* qp_static, int ndmax, double LU_D::*fx, double LU_D::*fy) {
  for (int v = 1; v <= vd_max; ++v) {
    const bool movable = Movable(node, v, ndmax);
    lu_d[v].*fx = movable ? qp_static[v].df_x : 0.0;
    lu_d[v].*fy = movable ? qp_static[v].df_y : 0.0;
  }
}

}  // namespace

void LU_Alloc(int ndmax, int nets) {
  LU_Free();
  row_count = ndmax + nets + 1;
  // Degrees never exceed the row count plus the shift n of the star rows, and the bucket
  // scan ends at dgmax + vd_max: three row counts bound every bucket index.
  bucket_count = 3 * row_count + 3;
  lu_d = CallocOrExit<LU_D>(static_cast<size_t>(row_count), "Failed to calloc memory");
  lu_buf = CallocOrExit<LU_Buf>(static_cast<size_t>(row_count), "Failed to calloc memory");
  pvord = CallocOrExit<int>(static_cast<size_t>(row_count), "Failed to calloc memory");
  dgnode = CallocOrExit<int>(static_cast<size_t>(bucket_count), "Failed to calloc memory");
  lu_ed_nil = CallocOrExit<LU_Ed>(1, "Failed to malloc memory");
  lu_lu_nil = CallocOrExit<LU_Lu>(1, "Failed to malloc memory");
  lu_ed_emp = CallocOrExit<LU_Ed>(1, "Failed to malloc memory");
  for (int r = 0; r < row_count; ++r) {
    lu_d[r].ed_h = lu_d[r].ed_v = lu_ed_nil;
    lu_d[r].ed_u = lu_d[r].ed_l = lu_lu_nil;
    lu_buf[r].next = -1;
    lu_buf[r].co_ed = lu_ed_nil;
  }
  lu_buf[0].next = 0;
}

void LU_Free() {
  ReleaseEntries();
  free(lu_d);
  free(lu_buf);
  free(pvord);
  free(dgnode);
  free(lu_ed_nil);
  free(lu_lu_nil);
  free(lu_ed_emp);
  const int fills = fill_ins, thd = ntdeg_thd;  // kept for the life of the process
  ResetQpSolverState();
  fill_ins = fills;
  ntdeg_thd = thd;
}

int LU_Setup(Node* node, Node_hv* node_x, Node_hv* node_y, Net* net, Qp_Node* qp_node, Qp_Net* qp_net,
             LU_D* rows, int ndmax) {
  const int last = ndmax + ntmax;
  if (rows == nullptr || rows != lu_d || last >= row_count) {
    printf("LU_Setup: %d rows needed, %d allocated\n", last, row_count > 0 ? row_count - 1 : 0);
    return -1;
  }
  ReleaseEntries();
  for (int v = 1; v <= last; ++v) {
    LU_D& r = rows[v];
    r.ed_h = r.ed_v = lu_ed_nil;
    r.ed_u = r.ed_l = lu_lu_nil;
    r.val = 1.0;
    r.con_x = r.con_y = r.x = r.y = r.zx = r.zy = r.coef = 0.0;
    r.dgre = r.dg_next = r.done = 0;
    lu_buf[v].next = -1;
    lu_buf[v].val = 0.0;
    lu_buf[v].co_ed = lu_ed_nil;
  }
  lu_buf[0].next = 0;

  // Block rows: clique model of the small nets; fixed pins go to the right-hand side.
  for (int v = 1; v <= ndmax; ++v) {
    if (node[v].fixfl != 0) continue;
    for (Edge* e = node[v].edge; e != nullptr && e != ed_nil; e = e->ptr_v) {
      const int nt = e->net;
      if (net[nt].dgre > ntdeg_thd) continue;
      const double a = (qp_net[nt].weight / qp_node[v].dv) * (1.0 / net[nt].dgre);
      for (Edge* p = net[nt].edge; p != nullptr && p != ed_nil; p = p->ptr_h) {
        const int j = p->node;
        if (Movable(node, j, ndmax)) {
          Touch(j);
          lu_buf[j].val -= a;
        } else {
          rows[v].con_x += a * node_x[j].pos;
          rows[v].con_y += a * node_y[j].pos;
        }
      }
    }
    if (lu_buf[v].next != -1) rows[v].val += lu_buf[v].val;
    for (int j = lu_buf[0].next; j != 0; j = lu_buf[j].next) {
      if (j == v) continue;
      NewEntry(rows, v, j, lu_buf[j].val);
      rows[v].dgre++;
    }
    ClearAccumulator();
  }

  // Star rows of the large nets. A fixed block is an anchor of the star, as a pad is (its dv
  // is never computed, so it cannot be coupled like a movable block).
  vd_max = ndmax;
  for (int nt = 1; nt <= ntmax; ++nt) {
    if (net[nt].dgre <= ntdeg_thd) continue;
    const int s = ++vd_max;
    const double c = 1.0 / net[nt].dgre;
    for (Edge* p = net[nt].edge; p != nullptr && p != ed_nil; p = p->ptr_h) {
      const int j = p->node;
      if (Movable(node, j, ndmax)) {
        if (lu_buf[j].next == -1) {  // once per net
          Touch(j);
          lu_buf[j].val -= qp_net[nt].weight / qp_node[j].dv;
        }
      } else {
        rows[s].con_x += c * node_x[j].pos;
        rows[s].con_y += c * node_y[j].pos;
      }
    }
    for (int j = lu_buf[0].next; j != 0; j = lu_buf[j].next) {
      NewEntry(rows, s, j, -c);
      NewEntry(rows, j, s, lu_buf[j].val);
      rows[s].dgre++;
      rows[j].dgre++;
    }
    ClearAccumulator();
  }
  return 0;
}

int LU_Factorization(Node* node, LU_D* rows, int ndmax, FPPARAMETERS param) {
  if (rows == nullptr || rows != lu_d || vd_max >= row_count) return -1;
  for (int d = 0; d < bucket_count; ++d) dgnode[d] = 0;
  dgmax = ndmax;
  pvmax = 0;
  for (int v = 1; v <= ndmax; ++v)
    if (node[v].fixfl == 0) PushBucket(rows, v, rows[v].dgre);
  for (int s = ndmax + 1; s <= vd_max; ++s) {
    rows[s].dgre += ndmax;
    PushBucket(rows, s, rows[s].dgre);
    if (rows[s].dgre > dgmax) dgmax = rows[s].dgre;
  }
  // Minimum degree first. Bucket 0 is taken too: a row whose nets reach only anchors has no
  // entries but a diagonal other than 1, and it must be divided by it like every pivot.
  int last_bucket = dgmax + vd_max;
  if (last_bucket >= bucket_count) last_bucket = bucket_count - 1;
  Progress progress;
  for (int d = 0; d <= last_bucket; ++d) {
    while (dgnode[d] != 0) {
      const int v = dgnode[d];
      dgnode[d] = rows[v].dg_next;
      const int target = rows[v].dgre < last_bucket ? rows[v].dgre : last_bucket;
      if (target > d) {  // degrees only rise: move it up
        PushBucket(rows, v, target);
        continue;
      }
      pvord[++pvmax] = v;
      Eliminate(rows, v, param.delta_fil, &progress);
    }
  }
  printf("\n Fill_ins =%8d\n", fill_ins);
  return 0;
}

int LU_Substitution() {
  if (lu_d == nullptr) return -1;
  for (int k = 1; k <= pvmax - 1; ++k) {
    const LU_D& p = lu_d[pvord[k]];
    for (LU_Lu* f = p.ed_l; !EndOf(f); f = f->ptr_lu) {
      lu_d[f->vi].x -= f->val * p.x;
      lu_d[f->vi].y -= f->val * p.y;
    }
  }
  for (int k = pvmax; k >= 1; --k) {
    LU_D& p = lu_d[pvord[k]];
    p.x /= p.val;
    p.y /= p.val;
    for (LU_Lu* f = p.ed_u; !EndOf(f); f = f->ptr_lu) {
      lu_d[f->vi].x -= f->val * p.x;
      lu_d[f->vi].y -= f->val * p.y;
    }
  }
  return 0;
}

int GS_Substitution(Node* node, LU_D* rows, int itr_max, double max_dev_thd, int ndmax) {
  if (rows == nullptr || vd_max >= row_count) return -1;
  for (int v = 1; v <= vd_max; ++v) {
    if (v <= ndmax && node[v].fixfl != 0) {
      rows[v].x = rows[v].zx;
      rows[v].y = rows[v].zy;
    } else {
      rows[v].x = rows[v].y = 0.0;
    }
  }
  double first = 0.0, dev = 0.0;
  int stop = itr_max + 1;
  for (int itr = 1; itr <= itr_max; ++itr) {
    for (int v = 1; v <= vd_max; ++v) {
      if (v <= ndmax && node[v].fixfl != 0) continue;
      LU_D& r = rows[v];
      const double dx = r.coef * r.zx;
      const double dy = r.coef * r.zy;
      r.x += dx;
      r.y += dy;
      r.zx -= r.val * dx;
      r.zy -= r.val * dy;
      for (LU_Ed* e = r.ed_v; !EndOf(e); e = e->ptr_v) {
        rows[e->vi].zx -= e->val * dx;
        rows[e->vi].zy -= e->val * dy;
      }
    }
    dev = 0.0;
    for (int v = 1; v <= ndmax; ++v) {
      if (node[v].fixfl != 0) continue;
      const double m = std::fmax(std::fabs(rows[v].zx), std::fabs(rows[v].zy));
      if (m > dev) dev = m;
    }
    if (itr == 1) first = dev;
    if (dev < max_dev_thd) {
      stop = itr;
      break;
    }
  }
  printf(" maxdev(itr) = %7.4f ->%7.4f(%4i)\n", first, dev, stop);
  return 0;
}

int Qp_LU_InitPlac(Node* node, Node_hv* node_x, Node_hv* node_y, LU_D* rows, int ndmax) {
  if (rows == nullptr || vd_max >= row_count) return -1;
  for (int v = 1; v <= vd_max; ++v) {
    rows[v].x = rows[v].con_x;
    rows[v].y = rows[v].con_y;
  }
  LU_Substitution();
  for (int v = 1; v <= ndmax; ++v) {
    if (node[v].fixfl != 0) continue;
    node_x[v].pos = rows[v].x;
    node_y[v].pos = rows[v].y;
  }
  return 0;
}

int Qp_GS_InitPlac(Node* node, Node_hv* node_x, Node_hv* node_y, FPPARAMETERS param, int ndmax) {
  if (lu_d == nullptr || vd_max >= row_count) return -1;
  for (int v = 1; v <= vd_max; ++v) {
    LU_D& r = lu_d[v];
    r.zx = r.con_x;
    r.zy = r.con_y;
    r.coef = (v <= ndmax ? param.sor_prm : param.sor_prm2) / r.val;
  }
  GS_Substitution(node, lu_d, 1000, 0.1 * param.gs_max_dev_prm, ndmax);
  for (int v = 1; v <= ndmax; ++v) {
    if (node[v].fixfl != 0) continue;
    node_x[v].pos = lu_d[v].x;
    node_y[v].pos = lu_d[v].y;
  }
  return 0;
}

int Qp_LU_ModifyPlac(Node* node, Qp_Static* qp_static, LU_D* rows, int ndmax) {
  if (rows == nullptr || rows != lu_d || vd_max >= row_count) return -1;
  LoadForces(node, qp_static, ndmax, &LU_D::x, &LU_D::y);
  LU_Substitution();
  return 0;
}

int Qp_GS_ModifyPlac(Node* node, Qp_Static* qp_static, FPPARAMETERS param, int ndmax) {
  if (lu_d == nullptr || vd_max >= row_count) return -1;
  LoadForces(node, qp_static, ndmax, &LU_D::zx, &LU_D::zy);
  GS_Substitution(node, lu_d, param.gs_itr_max_prm, param.gs_max_dev_prm, ndmax);
  return 0;
}

void ResetQpSolverState() {
  lu_d = nullptr;
  lu_buf = nullptr;
  pvord = dgnode = nullptr;
  lu_ed_nil = lu_ed_emp = nullptr;
  lu_lu_nil = nullptr;
  row_count = bucket_count = 0;
  vd_max = pvmax = dgmax = fill_ins = ntdeg_thd = 0;
}
