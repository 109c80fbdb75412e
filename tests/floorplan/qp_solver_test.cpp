// Sparse solver of the quadratic placement: the built system against the placement model, the
// incomplete LU (exact with a zero drop tolerance) and Gauss-Seidel against a dense solve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

#include "core/fileio.h"
#include "floorplan/qp_fixture.h"

namespace {

using qptest::Arrays;
using qptest::Dense;
using qptest::Design;

FPPARAMETERS Params() {
  FPPARAMETERS p{};
  InitParameters(&p);
  p.delta_fil = 0.0;
  p.sor_prm = p.sor_prm2 = 1.0;
  p.gs_max_dev_prm = 1e-9;
  p.gs_itr_max_prm = 5000;
  return p;
}

// A random design of n blocks on a 100 x 100 chip: pads on the border, two fixed blocks, every
// movable block tied to an anchor through a chain of two-pin nets, then random nets of 2..7
// pins. Also a block without nets, a block whose only net reaches one pad (its row has no
// entries but a diagonal of 1/2) and a fixed block on a large net.
void RandomDesign(Design& g, int n, unsigned seed) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> u(0.0, 1.0);
  for (int v = 1; v <= n; ++v) {
    const int fixed = (v == 2 || v == 5) ? 3 : 0;
    g.AddBlock(2 + 8 * u(rng), 2 + 8 * u(rng), 80 * u(rng), 80 * u(rng), fixed);
  }
  const int lonely = g.AddBlock(3, 3, 10, 10);
  const int single = g.AddBlock(4, 4, 20, 20);
  const int nb = g.n();
  std::vector<int> pads;
  for (int k = 0; k < 6; ++k) {
    const double t = 100.0 * u(rng);
    pads.push_back(k % 2 == 0 ? g.AddPad(t, k % 4 == 0 ? 0.0 : 100.0) : g.AddPad(k % 4 == 1 ? 0.0 : 100.0, t));
  }
  std::vector<int> reached = pads;
  reached.push_back(2);
  reached.push_back(5);
  for (int v = 1; v <= n; ++v) {
    if (v == 2 || v == 5) continue;
    const int other = reached[rng() % reached.size()];
    g.AddNet(1.0 + static_cast<int>(rng() % 3), {v, other});
    reached.push_back(v);
  }
  g.AddNet(2.0, {single, pads[0]});
  for (int k = 0; k < n; ++k) {
    const int pins = 2 + static_cast<int>(rng() % 6);
    std::vector<int> nodes;
    for (int i = 0; i < pins; ++i) {
      int v = 1 + static_cast<int>(rng() % static_cast<unsigned>(n + 6));
      if (v > n) v = pads[static_cast<size_t>(v - n - 1)];
      nodes.push_back(v);
    }
    g.AddNet(1.0, nodes);
  }
  g.AddNet(1.0, {1, 2, 3, 4, pads[1], 6, 7});  // fixed block 2 on a large net
  (void)lonely;
  (void)nb;
}

struct Case {
  unsigned seed;
  int thd;  // nets with more pins get a star row
};

const Case kCases[] = {{1, 3}, {2, 3}, {3, 2}, {4, 100}, {5, 0}, {6, 4}};

double Scale(const Arrays& a) { return std::fabs(a.x[1].pos) + 1.0; }

TEST(QpSolver, SetupBuildsThePlacementModel) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " threshold " << c.thd);
    Design g(100, 100);
    RandomDesign(g, 12, c.seed);
    Arrays a(g.d);
    a.Build(g.d, c.thd);
    const Dense model = qptest::ModelSystem(g, a, c.thd);
    ASSERT_EQ(vd_max, model.rows.back() > g.n() ? model.rows.back() : g.n());
    const Dense built = qptest::SparseSystem(model);
    for (size_t i = 0; i < model.rows.size(); ++i) {
      for (size_t j = 0; j < model.rows.size(); ++j)
        EXPECT_NEAR(built.A[i][j], model.A[i][j], 1e-12) << "row " << model.rows[i] << " column " << model.rows[j];
      EXPECT_NEAR(built.bx[i], model.bx[i], 1e-9);
      EXPECT_NEAR(built.by[i], model.by[i], 1e-9);
    }
  }
}

TEST(QpSolver, ExactLuAndGaussSeidelMatchADenseSolve) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " threshold " << c.thd);
    Design g(100, 100);
    RandomDesign(g, 12, c.seed);
    const FPPARAMETERS p = Params();
    std::vector<double> lx, ly;
    {
      Arrays a(g.d);
      a.Build(g.d, c.thd);
      const Dense model = qptest::ModelSystem(g, a, c.thd);
      const std::vector<double> sx = Dense::Solve(model.A, model.bx);
      const std::vector<double> sy = Dense::Solve(model.A, model.by);
      LU_Factorization(a.node.data(), lu_d, a.n, p);
      Qp_LU_InitPlac(a.node.data(), a.x.data(), a.y.data(), lu_d, a.n);
      for (size_t k = 0; k < model.rows.size(); ++k) {
        const int r = model.rows[k];
        EXPECT_NEAR(lu_d[r].x, sx[k], 1e-9) << "row " << r;
        EXPECT_NEAR(lu_d[r].y, sy[k], 1e-9) << "row " << r;
        if (r <= a.n) {
          EXPECT_DOUBLE_EQ(a.x[static_cast<size_t>(r)].pos, lu_d[r].x);
          EXPECT_DOUBLE_EQ(a.y[static_cast<size_t>(r)].pos, lu_d[r].y);
        }
      }
      // The block without nets keeps its right-hand side, 0; the one tied to a pad sits on it.
      const int lonely = 13, single = 14;
      EXPECT_EQ(a.x[lonely].pos, 0.0);
      EXPECT_NEAR(a.x[single].pos, a.x[static_cast<size_t>(g.n() + 1)].pos, 1e-9);
      EXPECT_NEAR(a.y[single].pos, a.y[static_cast<size_t>(g.n() + 1)].pos, 1e-9);
      for (int v = 1; v <= a.n; ++v) {
        lx.push_back(a.x[static_cast<size_t>(v)].pos);
        ly.push_back(a.y[static_cast<size_t>(v)].pos);
      }
    }
    {
      Arrays a(g.d);
      g.d->w /= zr_area;  // InitDataQp scaled the chip: undo for the second build
      g.d->h /= zr_area;
      a.Build(g.d, c.thd);
      Qp_GS_InitPlac(a.node.data(), a.x.data(), a.y.data(), p, a.n);
      for (int v = 1; v <= a.n; ++v) {
        EXPECT_NEAR(a.x[static_cast<size_t>(v)].pos, lx[static_cast<size_t>(v - 1)], 1e-6 * Scale(a)) << "block " << v;
        EXPECT_NEAR(a.y[static_cast<size_t>(v)].pos, ly[static_cast<size_t>(v - 1)], 1e-6 * Scale(a)) << "block " << v;
      }
    }
  }
}

TEST(QpSolver, ForceSolveGivesTheDisplacementsOfTheForces) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << " threshold " << c.thd);
    Design g(100, 100);
    RandomDesign(g, 10, c.seed);
    const FPPARAMETERS p = Params();
    std::vector<Qp_Static> forces;
    std::vector<int> rows;
    std::vector<double> dx, dy;
    {
      Arrays a(g.d);
      a.Build(g.d, c.thd);
      const Dense model = qptest::ModelSystem(g, a, c.thd);
      std::mt19937 rng(c.seed);
      std::uniform_real_distribution<double> u(-1.0, 1.0);
      std::vector<double> fx(model.rows.size(), 0.0), fy(model.rows.size(), 0.0);
      for (size_t k = 0; k < model.rows.size(); ++k) {
        const int r = model.rows[k];
        if (r > a.n) continue;  // star rows get no force
        a.st[static_cast<size_t>(r)] = Qp_Static{u(rng), u(rng)};
        fx[k] = a.st[static_cast<size_t>(r)].df_x;
        fy[k] = a.st[static_cast<size_t>(r)].df_y;
      }
      forces = a.st;
      rows = model.rows;
      dx = Dense::Solve(model.A, fx);
      dy = Dense::Solve(model.A, fy);
      LU_Factorization(a.node.data(), lu_d, a.n, p);
      Qp_LU_ModifyPlac(a.node.data(), a.st.data(), lu_d, a.n);
      for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_NEAR(lu_d[rows[k]].x, dx[k], 1e-9);
        EXPECT_NEAR(lu_d[rows[k]].y, dy[k], 1e-9);
      }
    }
    // Gauss-Seidel on a fresh system (the factorisation consumed the chains); its relaxation
    // factors come from the initial solve.
    g.d->w /= zr_area;
    g.d->h /= zr_area;
    Arrays b(g.d);
    b.Build(g.d, c.thd);
    Qp_GS_InitPlac(b.node.data(), b.x.data(), b.y.data(), p, b.n);
    Qp_GS_ModifyPlac(b.node.data(), forces.data(), p, b.n);
    for (size_t k = 0; k < rows.size(); ++k) {
      EXPECT_NEAR(lu_d[rows[k]].x, dx[k], 1e-6);
      EXPECT_NEAR(lu_d[rows[k]].y, dy[k], 1e-6);
    }
  }
}

// A net of exactly the threshold's pin count uses the clique model; one pin more, a star row.
TEST(QpSolver, StarRowsOnlyForNetsAboveTheThreshold) {
  const struct {
    int thd, stars;
  } kRows[] = {{1, 3}, {2, 2}, {3, 1}, {4, 0}};
  for (const auto& row : kRows) {
    SCOPED_TRACE(testing::Message() << "threshold " << row.thd);
    Design g(100, 100);
    for (int v = 1; v <= 4; ++v) g.AddBlock(5, 5, 10.0 * v, 10);
    const int pad = g.AddPad(0, 50);
    g.AddNet(1, {1, pad});
    g.AddNet(1, {1, 2, 3});
    g.AddNet(1, {1, 2, 3, 4});
    Arrays a(g.d);
    a.Build(g.d, row.thd);
    EXPECT_EQ(vd_max, g.n() + row.stars);
  }
}

// Relative residual ||M x - b|| / ||b|| of a solution of a dense system (both axes).
double RelativeResidual(const std::vector<std::vector<double>>& M, const Dense& m, const std::vector<double>& x,
                        const std::vector<double>& y) {
  double rr = 0, bb = 0;
  for (size_t i = 0; i < m.rows.size(); ++i) {
    double ax = 0, ay = 0;
    for (size_t j = 0; j < m.rows.size(); ++j) {
      ax += M[i][j] * x[j];
      ay += M[i][j] * y[j];
    }
    rr += (ax - m.bx[i]) * (ax - m.bx[i]) + (ay - m.by[i]) * (ay - m.by[i]);
    bb += m.bx[i] * m.bx[i] + m.by[i] * m.by[i];
  }
  return std::sqrt(rr / bb);
}

// The product L U of the factors the factorisation left in the pivots' chains, over the model's
// unknowns: L is unit lower in pivot order with L[vi][p] from p's lower chain, U has p's pivot
// value on its diagonal and U[vi][p] from p's upper chain (vi pivoted before p).
std::vector<std::vector<double>> FactorProduct(const Dense& m) {
  const size_t k = m.rows.size();
  std::vector<std::vector<double>> L(k, std::vector<double>(k, 0.0)), U = L, M = L;
  for (int i = 1; i <= pvmax; ++i) {
    const int p = pvord[i];
    const size_t c = static_cast<size_t>(m.index.at(p));
    L[c][c] = 1.0;
    U[c][c] = lu_d[p].val;
    for (LU_Lu* f = lu_d[p].ed_l; f != nullptr && f != lu_lu_nil; f = f->ptr_lu)
      L[static_cast<size_t>(m.index.at(f->vi))][c] = f->val;
    for (LU_Lu* f = lu_d[p].ed_u; f != nullptr && f != lu_lu_nil; f = f->ptr_lu)
      U[static_cast<size_t>(m.index.at(f->vi))][c] = f->val;
  }
  for (size_t i = 0; i < k; ++i)
    for (size_t j = 0; j < k; ++j)
      for (size_t t = 0; t < k; ++t) M[i][j] += L[i][t] * U[t][j];
  return M;
}

// With a drop tolerance the factorisation keeps fewer fill-ins; its solve is the exact solve of
// the incomplete factors it made (their product times the solution gives the right-hand side),
// and an approximate solve of the model: its residual stays below that of no solve at all
// (which is 1) and grows with the tolerance. A zero tolerance factors the model exactly.
TEST(QpSolver, DropToleranceSolvesItsIncompleteFactorsExactly) {
  for (unsigned seed : {11u, 12u, 13u}) {
    double exact_fill = 0, dropped_fill = 0, last_residual = -1;
    for (double tol : {0.0, 0.05, 0.2}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " tolerance " << tol);
      Design g(100, 100);
      RandomDesign(g, 30, seed);
      Arrays a(g.d);
      a.Build(g.d, 3);
      const Dense model = qptest::ModelSystem(g, a, 3);
      FPPARAMETERS p = Params();
      p.delta_fil = tol;
      const int before = fill_ins;
      LU_Factorization(a.node.data(), lu_d, a.n, p);
      (tol == 0.0 ? exact_fill : dropped_fill) = fill_ins - before;
      ASSERT_EQ(pvmax, static_cast<int>(model.rows.size()));
      const std::vector<std::vector<double>> product = FactorProduct(model);
      Qp_LU_InitPlac(a.node.data(), a.x.data(), a.y.data(), lu_d, a.n);
      std::vector<double> x, y;
      for (int r : model.rows) {
        x.push_back(lu_d[r].x);
        y.push_back(lu_d[r].y);
        EXPECT_TRUE(std::isfinite(lu_d[r].x) && std::isfinite(lu_d[r].y)) << "row " << r;
      }
      EXPECT_LT(RelativeResidual(product, model, x, y), 1e-9);
      const double residual = RelativeResidual(model.A, model, x, y);
      if (tol == 0.0) {
        EXPECT_LT(residual, 1e-9);
        for (size_t i = 0; i < product.size(); ++i)
          for (size_t j = 0; j < product.size(); ++j) EXPECT_NEAR(product[i][j], model.A[i][j], 1e-9);
      } else {
        EXPECT_LT(residual, 1.0);
        EXPECT_GT(residual, last_residual);
      }
      last_residual = residual;
    }
    EXPECT_LT(dropped_fill, exact_fill);
  }
}

}  // namespace
