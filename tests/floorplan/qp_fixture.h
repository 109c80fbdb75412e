// Designs for the quadratic placement tests: blocks, pads and nets built as the readers build
// them, the placement's arrays, and the dense system that the sparse solver must solve.
#ifndef FP_TESTS_FLOORPLAN_QP_FIXTURE_H
#define FP_TESTS_FLOORPLAN_QP_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "core/circuit.h"
#include "core/globals.h"
#include "core/parameters.h"
#include "core/run.h"
#include "floorplan/dcl_part.h"
#include "floorplan/qp_solver.h"

namespace qptest {

// A design record with its class list; blocks first (ids 1..n), then pads (ids n+1..), then
// nets (ids 1..m, ntmax = m). Node numbers in AddNet: 1..n blocks, n+1.. pads.
struct Design {
  BLOCK* d = nullptr;
  BLOCKCLASS* dc = nullptr;
  std::vector<BLOCK*> blocks{nullptr};
  std::vector<PIN*> pads{nullptr};
  std::vector<NET*> nets{nullptr};

  Design(double W, double H) {
    ResetRunState();
    d = NewBlk();
    d->name = static_cast<char*>(calloc(8, 1));
    strcpy(d->name, "qpd");
    d->w = W;
    d->h = H;
    dc = NewBlkc();
    d->p_blkc = dc;
  }
  ~Design() {
    free_memory(d, dc, nullptr, nullptr);
    ResetRunState();
  }
  Design(const Design&) = delete;
  Design& operator=(const Design&) = delete;

  int n() const { return static_cast<int>(blocks.size()) - 1; }
  int p() const { return static_cast<int>(pads.size()) - 1; }

  // A block w x h at lower-left (x, y); a fixed one has its range collapsed there.
  int AddBlock(double w, double h, double x, double y, int fixed = 0) {
    EXPECT_EQ(p(), 0) << "blocks before pads";
    BLOCK* b = NewBlk();
    b->id = n() + 1;
    b->w = w;
    b->h = h;
    b->area = w * h;
    b->x = x;
    b->y = y;
    b->fixed = fixed;
    b->x_min = b->x_max = x;
    b->y_min = b->y_max = y;
    BLOCKCLASS* c = NewBlkc();
    c->id = b->id;
    c->w = w;
    c->h = h;
    c->p_nxt = dc->p_blkc;
    dc->p_blkc = c;
    b->p_blkc = c;
    b->p_parent = d;
    b->p_nxt = d->p_blk;
    d->p_blk = b;
    blocks.push_back(b);
    d->blk_no = n();
    d->area += w * h;
    return b->id;
  }
  int AddPad(double x, double y) {
    PIN* pad = NewPin();
    pad->id = n() + p() + 1;
    pad->x = x;
    pad->y = y;
    PINCLASS* pc = NewPinc();
    pc->id = pad->id;
    pc->p_nxt = dc->p_pinc;
    dc->p_pinc = pc;
    pad->p_pinc = pc;
    pad->p_blk = d;
    pad->p_nxt = d->p_pin;
    d->p_pin = pad;
    pads.push_back(pad);
    d->pin_no = p();
    return pad->id;
  }
  int AddNet(double w, const std::vector<int>& nodes) {
    NET* net = NewNet();
    net->id = static_cast<int>(nets.size());
    net->w = w;
    net->d = static_cast<int>(nodes.size());
    for (int v : nodes) {
      PIN* pin;
      if (v <= n()) {
        pin = NewPin();
        pin->p_blk = blocks[static_cast<size_t>(v)];
        pin->p_net = net;
        blocks[static_cast<size_t>(v)]->d++;
      } else {
        pin = pads[static_cast<size_t>(v - n())];
        pin->d++;
      }
      PINLIST* pl = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
      pl->p_pin = pin;
      pl->p_nxt = net->p_pin_list;
      net->p_pin_list = pl;
    }
    net->p_nxt = d->p_inet;
    d->p_inet = net;
    d->net_no++;
    nets.push_back(net);
    ntmax = net->id;
    return net->id;
  }
};

// The placement's arrays for one design, up to the built system (InputQp .. LU_Setup).
struct Arrays {
  int n, N;
  std::vector<Node> node;
  std::vector<Node_hv> x, y;
  std::vector<Qp_Node> qn;
  std::vector<Net> net;
  std::vector<Qp_Net> qnet;
  std::vector<Qp_Static> st;

  explicit Arrays(BLOCK* d)
      : n(d->blk_no),
        N(d->blk_no + d->pin_no),
        node(static_cast<size_t>(N) + 2),
        x(static_cast<size_t>(N) + 2),
        y(static_cast<size_t>(N) + 2),
        qn(static_cast<size_t>(N) + 2),
        net(static_cast<size_t>(ntmax) + 1),
        qnet(static_cast<size_t>(ntmax) + 1),
        st(static_cast<size_t>(N) + 1) {}
  ~Arrays() {
    LU_Free();
    ReleaseQpEdges(node.data(), N);
  }
  Arrays(const Arrays&) = delete;
  Arrays& operator=(const Arrays&) = delete;

  // Records, scaling and weights, then the system with threshold thd.
  void Build(BLOCK* d, int thd) {
    ASSERT_EQ(InputQp(d, node.data(), net.data()), 0);
    InitDataQp(d, node.data(), x.data(), y.data());
    InitQp(d, node.data(), net.data(), qn.data(), qnet.data());
    LU_Alloc(n, ntmax);
    ntdeg_thd = thd;
    ASSERT_EQ(LU_Setup(node.data(), x.data(), y.data(), net.data(), qn.data(), qnet.data(), lu_d, n), 0);
  }
  bool Movable(int v) const { return v <= n && node[static_cast<size_t>(v)].fixfl == 0; }
};

// A dense linear system over the unknowns of the placement (movable blocks, then star rows).
struct Dense {
  std::vector<int> rows;     // unknown k -> row number of the sparse system
  std::map<int, int> index;  // row number -> unknown
  std::vector<std::vector<double>> A;
  std::vector<double> bx, by;

  void Resize(const std::vector<int>& r) {
    rows = r;
    index.clear();
    for (size_t k = 0; k < r.size(); ++k) index[r[k]] = static_cast<int>(k);
    A.assign(r.size(), std::vector<double>(r.size(), 0.0));
    bx.assign(r.size(), 0.0);
    by.assign(r.size(), 0.0);
  }
  double& At(int ri, int rj) { return A[static_cast<size_t>(index.at(ri))][static_cast<size_t>(index.at(rj))]; }

  // Gaussian elimination with partial pivoting.
  static std::vector<double> Solve(std::vector<std::vector<double>> M, std::vector<double> b) {
    const size_t m = b.size();
    for (size_t c = 0; c < m; ++c) {
      size_t piv = c;
      for (size_t r = c + 1; r < m; ++r)
        if (std::fabs(M[r][c]) > std::fabs(M[piv][c])) piv = r;
      std::swap(M[c], M[piv]);
      std::swap(b[c], b[piv]);
      for (size_t r = c + 1; r < m; ++r) {
        const double f = M[r][c] / M[c][c];
        for (size_t k = c; k < m; ++k) M[r][k] -= f * M[c][k];
        b[r] -= f * b[c];
      }
    }
    std::vector<double> sol(m, 0.0);
    for (size_t c = m; c-- > 0;) {
      double s = b[c];
      for (size_t k = c + 1; k < m; ++k) s -= M[c][k] * sol[k];
      sol[c] = s / M[c][c];
    }
    return sol;
  }
};

// The system the placement means, written from the design's nets: every movable block sits at
// the weighted mean of the pins of its small nets (each pin of the block counts its net once)
// and of the star nodes of its large nets; a star node sits at the mean of its net's pins
// (each movable block counted once); pads and fixed blocks are anchors at their positions.
inline Dense ModelSystem(const Design& g, const Arrays& a, int thd) {
  const int n = g.n();
  std::vector<int> rows;
  for (int v = 1; v <= n; ++v)
    if (a.Movable(v)) rows.push_back(v);
  std::map<int, int> star;  // net id -> star row
  int s = n;
  for (size_t nt = 1; nt < g.nets.size(); ++nt)
    if (g.nets[nt]->d > thd) {
      star[static_cast<int>(nt)] = ++s;
      rows.push_back(s);
    }
  Dense D;
  D.Resize(rows);
  auto node_of = [&](const PIN* pin) { return pin->id == 0 ? pin->p_blk->id : pin->id; };
  auto pos = [&](int j, int axis) { return axis == 0 ? a.x[static_cast<size_t>(j)].pos : a.y[static_cast<size_t>(j)].pos; };
  for (int v : rows) D.At(v, v) = 1.0;
  for (size_t nt = 1; nt < g.nets.size(); ++nt) {
    const NET* net = g.nets[nt];
    const double w = a.qnet[nt].weight;
    std::vector<int> pins;
    for (const PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) pins.push_back(node_of(pl->p_pin));
    if (net->d <= thd) {
      for (int v : pins) {  // one row contribution per pin of the movable block
        if (!a.Movable(v)) continue;
        const double c = w / a.qn[static_cast<size_t>(v)].dv / net->d;
        for (int j : pins) {
          if (a.Movable(j)) {
            D.At(v, j) -= c;
          } else {
            D.bx[static_cast<size_t>(D.index.at(v))] += c * pos(j, 0);
            D.by[static_cast<size_t>(D.index.at(v))] += c * pos(j, 1);
          }
        }
      }
    } else {
      const int sr = star.at(static_cast<int>(nt));
      const double c = 1.0 / net->d;
      std::vector<int> done;
      for (int j : pins) {
        if (a.Movable(j)) {
          if (std::find(done.begin(), done.end(), j) != done.end()) continue;
          done.push_back(j);
          D.At(sr, j) = -c;
          D.At(j, sr) -= w / a.qn[static_cast<size_t>(j)].dv;
        } else {
          D.bx[static_cast<size_t>(D.index.at(sr))] += c * pos(j, 0);
          D.by[static_cast<size_t>(D.index.at(sr))] += c * pos(j, 1);
        }
      }
    }
  }
  return D;
}

// The sparse system as lu_d holds it after LU_Setup, over the same unknowns as `like`.
inline Dense SparseSystem(const Dense& like) {
  Dense D;
  D.Resize(like.rows);
  for (int r : like.rows) {
    const LU_D& row = lu_d[r];
    D.At(r, r) = row.val;
    D.bx[static_cast<size_t>(D.index.at(r))] = row.con_x;
    D.by[static_cast<size_t>(D.index.at(r))] = row.con_y;
    for (const LU_Ed* e = row.ed_h; e != nullptr && e != lu_ed_nil; e = e->ptr_h) D.At(e->vi, e->vj) += e->val;
  }
  return D;
}

}  // namespace qptest

#endif
