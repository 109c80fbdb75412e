// Quadratic placement: net weights by distance from the pads, the spreading force, the
// re-centring map, and whole placements (symmetry, blocks kept on the chip, overlap reduced,
// picture files).
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/fileio.h"
#include "floorplan/qp_fixture.h"

namespace {

using qptest::Arrays;
using qptest::Design;

FPPARAMETERS PlacementParams(int proc) {
  FPPARAMETERS p{};
  InitParameters(&p);
  p.proc_prm = proc;
  p.ntdeg_thd_lu_prm = 3;
  p.ntdeg_thd_gs_prm = 3;
  p.delta_fil = 0.0;
  p.frc_prm_fld = 1.0;
  p.fix_cel_den_prm = 1.0;
  p.qp_itrmax_prm = 60;
  p.sor_prm = p.sor_prm2 = 1.0;
  p.gs_itr_max_prm = 200;
  p.gs_max_dev_prm = 1e-6;
  return p;
}

// A chain pad - b1 - b2 - ... - b9 of two-pin nets (net k at distance k from the pad) and a net
// between two blocks that no pad reaches.
TEST(QpPlacement, NetWeightsFollowTheDistanceFromThePads) {
  Design g(100, 100);
  for (int v = 1; v <= 11; ++v) g.AddBlock(4, 4, 5.0 * v, 5);
  const int pad = g.AddPad(0, 0);
  g.AddNet(1, {pad, 1});
  for (int v = 1; v < 9; ++v) g.AddNet(1, {v, v + 1});
  g.AddNet(1, {10, 11});
  Arrays a(g.d);
  ASSERT_EQ(InputQp(g.d, a.node.data(), a.net.data()), 0);
  InitDataQp(g.d, a.node.data(), a.x.data(), a.y.data());
  InitQp(g.d, a.node.data(), a.net.data(), a.qn.data(), a.qnet.data());
  const double factor[] = {0, 2.0, 1.7, 1.5, 1.3, 1.2, 1.1, 1.0, 1.0, 1.0};
  for (int nt = 1; nt <= 9; ++nt) {
    EXPECT_EQ(a.qnet[static_cast<size_t>(nt)].dist, nt) << "net " << nt;
    EXPECT_DOUBLE_EQ(a.qnet[static_cast<size_t>(nt)].weight, 0.5 * factor[nt]) << "net " << nt;
  }
  EXPECT_EQ(a.qnet[10].dist, -1);
  EXPECT_DOUBLE_EQ(a.qnet[10].weight, 0.5);
  EXPECT_DOUBLE_EQ(a.qn[1].dv, 0.5 * 2.0 + 0.5 * 1.7);
  EXPECT_DOUBLE_EQ(a.qn[9].dv, 0.5);
}

// The force on a block comes from its own bin and the neighbour on the side of its offset,
// weighted by the offset: forces rising along x give a right-offset block more than a
// left-offset one, by the linear interpolation.
TEST(QpPlacement, ForceInterpolatesTowardsTheSideOfTheOffset) {
  Design g(10, 10);
  g.AddBlock(1, 1, 0, 0);
  g.AddBlock(1, 1, 0, 0);
  Arrays a(g.d);
  ASSERT_EQ(InputQp(g.d, a.node.data(), a.net.data()), 0);
  zarea_all_nrm = 2.0;
  fld_max_x = fld_max_y = 10;
  ASSERT_EQ(InitSetField(g.d), 0);
  for (int ix = 0; ix <= 11; ++ix)
    for (int iy = 0; iy <= 11; ++iy) {
      field[ix][iy].frc_x = ix;
      field[ix][iy].frc_y = 10.0 * iy;
    }
  a.x[1] = Node_hv{5, 0.1, 4.75};  // bin 5 (centre 4.5): a quarter bin right, centre row
  a.y[1] = Node_hv{3, 0.1, 2.5};
  a.x[2] = Node_hv{5, 0.1, 4.25};  // a quarter bin left; a quarter bin down
  a.y[2] = Node_hv{3, 0.1, 2.25};
  ASSERT_EQ(SetXForce(a.node.data(), a.x.data(), a.y.data(), a.st.data(), 2), 0);
  const double fx1 = 0.75 * 5 + 0.25 * 6, fx2 = 0.75 * 5 + 0.25 * 4;
  const double fy1 = 30.0, fy2 = 0.75 * 30 + 0.25 * 20;
  const double top = (std::fmax(fx1, fy1) + std::fmax(fx2, fy2)) / 3.0;  // two blocks: third is 0
  EXPECT_NEAR(max_frc_fld, top, 1e-12);
  EXPECT_NEAR(a.st[1].df_x, fx1 / top, 1e-12);
  EXPECT_NEAR(a.st[2].df_x, fx2 / top, 1e-12);
  EXPECT_NEAR(a.st[1].df_y, fy1 / top, 1e-12);
  EXPECT_NEAR(a.st[2].df_y, fy2 / top, 1e-12);
}

// No force anywhere (force coefficient 0): forces and displacements stay 0, no division by 0.
TEST(QpPlacement, NoForceMovesNothing) {
  Design g(10, 10);
  g.AddBlock(1, 1, 0, 0);
  Arrays a(g.d);
  ASSERT_EQ(InputQp(g.d, a.node.data(), a.net.data()), 0);
  zarea_all_nrm = 1.0;
  fld_max_x = fld_max_y = 10;
  ASSERT_EQ(InitSetField(g.d), 0);
  a.x[1] = Node_hv{5, 1.0, 4.6};
  a.y[1] = Node_hv{5, 1.0, 4.6};
  SetXForce(a.node.data(), a.x.data(), a.y.data(), a.st.data(), 1);
  EXPECT_EQ(a.st[1].df_x, 0.0);
  EXPECT_EQ(a.st[1].df_y, 0.0);
  LU_Alloc(1, 0);
  Qp_AdjustPlac(a.node.data(), a.x.data(), a.y.data(), 1, 10, 10);
  EXPECT_EQ(a.x[1].pos, 4.6);
  EXPECT_EQ(a.y[1].pos, 4.6);
}

// The re-centring map takes b to the chip centre h and keeps the corners, affinely on each of
// the four triangles; a block on a ray from b to corner c at b + s (c - b) therefore goes to
// h + s (c - h), whichever triangle takes it.
TEST(QpPlacement, RecentringMapsTheRaysFromTheCentreOfMass) {
  const double W = 10, H = 10;
  const double corners[4][2] = {{0, 0}, {W, 0}, {W, H}, {0, H}};
  for (const auto& c : corners) {
    SCOPED_TRACE(testing::Message() << "corner " << c[0] << "," << c[1]);
    Design g(W, H);
    g.AddBlock(1, 1, 0, 0);  // carries all the area: the centre of mass b
    g.AddBlock(1, 1, 0, 0);  // on the ray, no area
    g.AddBlock(1, 1, 0, 0);  // inside a triangle, no area
    Arrays a(g.d);
    ASSERT_EQ(InputQp(g.d, a.node.data(), a.net.data()), 0);
    a.node[1].area = 1.0;
    zarea_all_nrm = 1.0;
    const double bx = 3.0, by = 4.0, s = 0.5;
    a.x[1].pos = bx;
    a.y[1].pos = by;
    a.x[2].pos = bx + s * (c[0] - bx);
    a.y[2].pos = by + s * (c[1] - by);
    a.x[3].pos = 4.0;  // in the right triangle of b = (3, 4)
    a.y[3].pos = 4.0;
    FPPARAMETERS p = PlacementParams(1);
    p.grav_offset_prm = 0.0;
    p.affin_trans_prm = 1.0;
    testing::internal::CaptureStdout();
    EXPECT_EQ(QpRecentre(a.node.data(), a.x.data(), a.y.data(), 3, W, H, p), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), ".\n");
    EXPECT_NEAR(a.x[1].pos, W / 2, 1e-12);
    EXPECT_NEAR(a.y[1].pos, H / 2, 1e-12);
    EXPECT_NEAR(a.x[2].pos, W / 2 + s * (c[0] - W / 2), 1e-12);
    EXPECT_NEAR(a.y[2].pos, H / 2 + s * (c[1] - H / 2), 1e-12);
    const double t = (W - 4.0) / (W - bx);  // right triangle
    EXPECT_NEAR(a.x[3].pos, W - t * W / 2, 1e-12);
    EXPECT_NEAR(a.y[3].pos, (H / 2 - by) * t + 4.0, 1e-12);
  }
}

// Mirror-symmetric design (about x = 50): the initial solve of both solvers places mirrored
// blocks at mirrored positions.
TEST(QpPlacement, SymmetricDesignGivesSymmetricPositions) {
  for (int proc : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "proc_prm " << proc);
    Design g(100, 100);
    // Blocks 1/2, 3/4 and 5/6 are mirror pairs; block 7 sits on the axis.
    for (int v = 1; v <= 7; ++v) g.AddBlock(6, 4, 10, 10);
    const int l = g.AddPad(0, 30), r = g.AddPad(100, 30), tl = g.AddPad(20, 100), tr = g.AddPad(80, 100);
    const int bottom = g.AddPad(50, 0);
    g.AddNet(1, {1, l});
    g.AddNet(1, {2, r});
    g.AddNet(2, {1, 3, tl});
    g.AddNet(2, {2, 4, tr});
    g.AddNet(1, {3, 5});
    g.AddNet(1, {4, 6});
    g.AddNet(1, {5, 6, 7, bottom});  // star row with threshold 3
    g.AddNet(1, {1, 2, 7});
    Arrays a(g.d);
    FPPARAMETERS p = PlacementParams(proc);
    p.gs_max_dev_prm = 1e-10;
    a.Build(g.d, 3);
    if (proc == 1) {
      LU_Factorization(a.node.data(), lu_d, a.n, p);
      Qp_LU_InitPlac(a.node.data(), a.x.data(), a.y.data(), lu_d, a.n);
    } else {
      Qp_GS_InitPlac(a.node.data(), a.x.data(), a.y.data(), p, a.n);
    }
    const double Wn = g.d->w;  // normalised chip width
    const int pairs[3][2] = {{1, 2}, {3, 4}, {5, 6}};
    for (const auto& pr : pairs) {
      EXPECT_NEAR(a.x[static_cast<size_t>(pr[0])].pos + a.x[static_cast<size_t>(pr[1])].pos, Wn, 1e-7);
      EXPECT_NEAR(a.y[static_cast<size_t>(pr[0])].pos, a.y[static_cast<size_t>(pr[1])].pos, 1e-7);
    }
    EXPECT_NEAR(a.x[7].pos, Wn / 2, 1e-7);
  }
}

TEST(QpPlacement, NullDesignIsReported) {
  testing::internal::CaptureStdout();
  EXPECT_EQ(InputQp(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(Epilog(nullptr, nullptr, nullptr), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error: Null pointer!\nError: Null Pointer!\n");
}

// Rectangles of a picture file: the block lines between the chip line and " -1 -1 -1 -1".
struct Rect {
  double l, b, r, t;
};
std::vector<Rect> PictureBlocks(const std::string& text) {
  std::vector<Rect> v;
  std::istringstream in(text);
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    if (line.rfind(" -1 -1 -1 -1", 0) == 0) break;
    Rect r{};
    std::istringstream ls(line);
    ls >> r.l >> r.b >> r.r >> r.t;
    v.push_back(r);
  }
  return v;
}
double TotalOverlap(const std::vector<Rect>& v) {
  double sum = 0;
  for (size_t i = 0; i < v.size(); ++i)
    for (size_t j = i + 1; j < v.size(); ++j) {
      const double ox = std::fmin(v[i].r, v[j].r) - std::fmax(v[i].l, v[j].l);
      const double oy = std::fmin(v[i].t, v[j].t) - std::fmax(v[i].b, v[j].b);
      if (ox > 0 && oy > 0) sum += ox * oy;
    }
  return sum;
}

// Whole placements of 40 blocks (one fixed) with pads on the border: every block centre ends on
// the chip, the spreading reduces the overlap of the initial solve, and the picture files have
// their form (CR LF lines, the chip line, the block lines, the end marker, an empty last line).
TEST(QpPlacement, PlacementSpreadsTheBlocksOverTheChip) {
  for (int proc : {1, 0}) {
    SCOPED_TRACE(testing::Message() << "proc_prm " << proc);
    fptest::ScratchDir dir;
    fptest::InDir in(dir.path());
    ASSERT_EQ(mkdir("qpd-fp", 0755), 0);
    Design g(100, 100);
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0.0, 1.0);
    const int n = 40;
    for (int v = 1; v <= n; ++v) g.AddBlock(6 + 6 * u(rng), 6 + 6 * u(rng), 0, 0, v == 9 ? 3 : 0);
    g.blocks[9]->x_min = 70;
    g.blocks[9]->y_min = 20;
    std::vector<int> pads;
    for (int k = 0; k < 8; ++k) pads.push_back(g.AddPad(k % 2 ? 100.0 * u(rng) : 100.0 * (k % 4 == 0), k % 2 ? 100.0 * (k % 4 == 1) : 100.0 * u(rng)));
    for (int v = 1; v <= n; ++v) g.AddNet(1, {v, v % 5 == 0 ? pads[static_cast<size_t>(v / 5 % 8)] : v + 1 - (v == n ? n : 0)});
    for (int k = 0; k < 20; ++k) {
      std::vector<int> nodes;
      const int pins = 2 + static_cast<int>(rng() % 5);
      for (int i = 0; i < pins; ++i) nodes.push_back(1 + static_cast<int>(rng() % n));
      g.AddNet(1, nodes);
    }
    FPPARAMETERS p = PlacementParams(proc);
    p.trace_qp_prm = 1;
    testing::internal::CaptureStdout();
    ASSERT_EQ(InitialSolution(g.d, &p), 0);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("     Total Net Length = "), std::string::npos);
    EXPECT_DOUBLE_EQ(g.d->w, 100.0);
    EXPECT_DOUBLE_EQ(g.d->h, 100.0);
    for (int v = 1; v <= n; ++v) {
      const BLOCK* b = g.blocks[static_cast<size_t>(v)];
      ASSERT_TRUE(std::isfinite(b->x) && std::isfinite(b->y)) << "block " << v;
      EXPECT_GE(b->x, 0.0) << "block " << v;
      EXPECT_LE(b->x, 100.0) << "block " << v;
      EXPECT_GE(b->y, 0.0) << "block " << v;
      EXPECT_LE(b->y, 100.0) << "block " << v;
    }
    // The fixed block keeps its place: its centre.
    EXPECT_NEAR(g.blocks[9]->x, 70 + g.blocks[9]->w / 2, 1e-9);
    EXPECT_NEAR(g.blocks[9]->y, 20 + g.blocks[9]->h / 2, 1e-9);

    const std::string first = fptest::ReadFile("qpd-fp/qpd_qp.v");
    const std::string last = fptest::ReadFile("qpd-fp/qpd_qpfld.v");
    EXPECT_TRUE(fptest::FileExists("qpd-fp/qpd_isv0.v"));
    for (const std::string* f : {&first, &last}) {
      EXPECT_EQ(f->rfind("      0       0       100      100\r\n", 0), 0u);
      EXPECT_NE(f->find("\r\n -1 -1 -1 -1\r\n"), std::string::npos);
      ASSERT_GE(f->size(), 4u);
      EXPECT_EQ(f->substr(f->size() - 4), "\r\n\r\n");
    }
    const std::vector<Rect> before = PictureBlocks(first), after = PictureBlocks(last);
    ASSERT_EQ(before.size(), static_cast<size_t>(n));
    ASSERT_EQ(after.size(), static_cast<size_t>(n));
    EXPECT_LT(TotalOverlap(after), 0.5 * TotalOverlap(before));
  }
}

}  // namespace
