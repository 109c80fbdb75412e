// Defect probabilities, functional-TSV pairs, candidate spares and the spare-to-TSV flags on
// hand-placed TSVs of one or two tier boundaries.
#include <gtest/gtest.h>

#include <vector>

#include "core/circuit.h"
#include "core/globals.h"
#include "fault/defect.h"
#include "fault/tables.h"
#include "variants/tsv_fixture.h"
#include "via/signalvia.h"

namespace {

// The TSV tables of tiers tiers (the variant tests' fixture) on a chip with a grid of gx x gy
// cells of 10 x 10 (the last column / row narrower when the chip width / height is not a
// multiple of 10); spares sit at their cell's centre and in its list.
class Boundary : public vartest::TsvTables {
 public:
  Boundary(int tiers, int gx, int gy, double chipx = -1, double chipy = -1) : TsvTables(tiers) {
    design_ = NewBlk();
    design_->w = chipx > 0 ? chipx : 10.0 * gx;
    design_->h = chipy > 0 ? chipy : 10.0 * gy;
    FPPARAMETERS p{};
    p.sv_gridsize_set = 1;
    p.sv_sizex = 10.0;
    p.sv_sizey = 10.0;
    dim_.layer = tiers;
    grid_ = BuildGridsForViaPlanning(design_, &dim_, &p);
  }
  ~Boundary() {
    FreeSigGrid(grid_, &dim_);
    free(design_);
  }

  // A functional TSV at (x, y) with candidate region [lx, rx] x [ly, ry].
  SIGVIA* Tsv(int la, double x, double y, double lx = 0, double ly = 0, double rx = 0, double ry = 0) {
    return F(la, Ftsv(la, x, y, lx, ly, rx, ry));
  }
  // A spare in cell (cx, cy) of tier la, pushed at the head of the cell's list.
  SIGSTSV* CellSpare(int la, int cx, int cy) {
    SIGGRID* c = grid_[la][cx][cy];
    SIGSTSV* s = S(la, Spare(la, c->x + c->dx / 2, c->y + c->dy / 2, c->dx, c->dy));
    c->s_nxt = new STSVLIST{s->id, c->s_nxt};
    return s;
  }
  // A cluster centre on functional TSV v.
  void Centre(int la, SIGVIA* v) {
    v->center = 1;
    v->pro = 3 * defect_pro;
    faultFtsv[la].push_back(FaultFTSV{v->x, v->y, cluster_center_num[la]});
    cluster_center_num[la]++;
  }
  SIGGRID**** grid() { return grid_; }
  SGDIM* dim() { return &dim_; }

 private:
  BLOCK* design_;
  SGDIM dim_{};
  SIGGRID**** grid_;
};

TEST(DefectModel, ClusteredProbabilities) {
  struct Case {
    const char* name;
    double coef;
    std::vector<std::pair<double, double>> centres;  // positions
    double x, y;                                     // the TSV
    double pro;                                      // expected
  };
  const Case cases[] = {
      {"distance 10, coef 1", 1.0, {{0, 0}}, 6, 4, 1e-4 * 1.1},
      {"distance 10, coef 2", 2.0, {{0, 0}}, 6, 4, 1e-4 * 1.01},
      {"distances 10 and 20", 1.0, {{0, 0}, {30, 0}}, 10, 0, 1e-4 * (1 + 0.1 + 0.05)},
      {"on a centre: the TSV pitch", 1.0, {{0, 0}}, 0, 0, 1e-4 * (1 + 1.0 / 5.0)},
      {"no centre", 1.0, {}, 6, 4, 1e-4},
  };
  for (const Case& c : cases) {
    Boundary b(2, 4, 4);
    cluster_coef = c.coef;
    for (const auto& p : c.centres) b.Centre(1, b.Tsv(1, p.first, p.second));
    SIGVIA* v = b.Tsv(1, c.x, c.y);
    SIGSTSV* s = b.CellSpare(1, 0, 0);  // at (5, 5)
    s->tsv_x = c.x;
    s->tsv_y = c.y;
    cal_defect_probability();
    EXPECT_NEAR(v->pro, c.pro, 1e-15) << c.name;
    EXPECT_NEAR(s->pro, c.pro, 1e-15) << c.name;
    for (SIGVIA* centre : f_TSV[1]) {
      if (centre->center == 1) {
        EXPECT_DOUBLE_EQ(centre->pro, 3e-4) << c.name;
      }
    }
  }
}

TEST(DefectModel, ProbabilityNeverExceedsOne) {
  Boundary b(2, 2, 2);
  defect_pro = 0.5;
  b.Centre(1, b.Tsv(1, 0, 0));
  SIGVIA* near = b.Tsv(1, 0.25, 0.25);  // term 0.5 / 0.5 = 1
  SIGVIA* far = b.Tsv(1, 2, 0);         // term 0.25
  cal_defect_probability();
  EXPECT_EQ(near->pro, 1.0);
  EXPECT_EQ(far->pro, 0.75);
}

TEST(DefectModel, ResetToTheFirstCentres) {
  Boundary b(2, 4, 4);
  b.Centre(1, b.Tsv(1, 0, 0));
  b.Centre(1, b.Tsv(1, 30, 0));
  SIGVIA* v = b.Tsv(1, 10, 0);
  SIGSTSV* s = b.CellSpare(1, 1, 0);  // (15, 5): distances 20 and 20
  cal_defect_probability();
  EXPECT_NEAR(v->pro, 1e-4 * 1.15, 1e-15);
  const double spare = s->pro;
  EXPECT_NEAR(spare, 1e-4 * 1.1, 1e-15);
  cal_ftsv_defect_probability(1, 1);
  EXPECT_NEAR(v->pro, 1e-4 * 1.1, 1e-15);
  EXPECT_EQ(s->pro, spare);
  cal_ftsv_defect_probability(1, 0);
  EXPECT_EQ(v->pro, 1e-4);
  cal_ftsv_defect_probability(1, 7);  // more than there are: both centres
  EXPECT_NEAR(v->pro, 1e-4 * 1.15, 1e-15);
  EXPECT_DOUBLE_EQ(f_TSV[1][0]->pro, 3e-4);
}

TEST(DefectModel, FtsvPairs) {
  Boundary b(3, 2, 2);
  for (int i = 0; i < 4; ++i) b.Tsv(1, i, 0);
  b.Tsv(2, 0, 0);
  ConstructFtsvEdge();
  ASSERT_EQ(FtsvEdge.size(), 3u);
  EXPECT_TRUE(FtsvEdge[0].empty());
  std::vector<std::pair<int, int>> want = {{0, 1}, {0, 2}, {0, 3}, {1, 2}, {1, 3}, {2, 3}};
  EXPECT_EQ(FtsvEdge[1], want);
  EXPECT_TRUE(FtsvEdge[2].empty());
  ConstructFtsvEdge();  // rebuilt, not appended
  EXPECT_EQ(FtsvEdge[1], want);
}

TEST(DefectModel, OneTierHasOnlyTheEmptyEntry) {
  Boundary b(1, 2, 2);
  ConstructFtsvEdge();
  getCandidateStsvforFtsv(b.grid(), b.dim());
  ASSERT_EQ(BuildSFmapping(), 0);
  EXPECT_EQ(FtsvEdge.size(), 1u);
  EXPECT_EQ(CandStsv.size(), 1u);
  EXPECT_TRUE(CandStsv[0].empty());
  EXPECT_EQ(S_Fmapping.size(), 1u);
}

// 3 x 3 cells of 10 x 10; cell (1,1) lists spares 5 and 4 (4 pushed first), every other cell one.
TEST(CandidateSpares, WindowOrderAndWidening) {
  Boundary b(2, 3, 3);
  const int cells[][2] = {{0, 0}, {0, 1}, {0, 2}, {1, 0}, {1, 1}, {1, 1}, {1, 2}, {2, 0}, {2, 1}, {2, 2}};
  for (const auto& c : cells) b.CellSpare(1, c[0], c[1]);
  b.Tsv(1, 15, 15, 12, 12, 18, 18);  // cell (1,1): 2 spares, widened once to the whole grid
  getCandidateStsvforFtsv(b.grid(), b.dim());
  ASSERT_EQ(CandStsv.size(), 2u);
  ASSERT_EQ(CandStsv[1].size(), 1u);
  EXPECT_EQ(CandStsv[1][0], (std::vector<int>{0, 1, 2, 3, 5, 4, 6, 7, 8, 9}));
  // Widening with four spares already counted keeps the window.
  int px1 = 1, px2 = 1, py1 = 1, py2 = 1;
  CandidatePositionRangeVek(4, 1, f_TSV[1][0], b.grid(), &px1, &px2, &py1, &py2, b.dim());
  EXPECT_EQ(std::vector<int>({px1, px2, py1, py2}), std::vector<int>({1, 1, 1, 1}));
  // Rebuilding gives the same lists.
  getCandidateStsvforFtsv(b.grid(), b.dim());
  EXPECT_EQ(CandStsv[1][0], (std::vector<int>{0, 1, 2, 3, 5, 4, 6, 7, 8, 9}));
}

TEST(CandidateSpares, BorderCoordinateFallsIntoTheLowerCell) {
  Boundary b(2, 3, 3);
  for (int n = 0; n < 4; ++n) b.CellSpare(1, 0, 0);  // four spares in cell (0, 0): no widening
  b.CellSpare(1, 1, 1);
  b.Tsv(1, 10, 10, 10, 10, 10, 10);    // on the border of cells (0,0) and (1,1): cell (0,0)
  b.Tsv(1, 10, 10, 10.5, 10.5, 10.5, 10.5);  // inside cell (1,1): 1 spare, widened
  getCandidateStsvforFtsv(b.grid(), b.dim());
  EXPECT_EQ(CandStsv[1][0], (std::vector<int>{3, 2, 1, 0}));
  EXPECT_EQ(CandStsv[1][1], (std::vector<int>{3, 2, 1, 0, 4}));
}

// In a corner the clamped border rows are counted again: the count reaches 4 with 2 distinct
// spares in the window.
TEST(CandidateSpares, CornerCountsClampedBordersAgain) {
  Boundary b(2, 5, 5);
  b.CellSpare(1, 0, 0);
  b.CellSpare(1, 1, 0);
  b.CellSpare(1, 4, 4);
  b.CellSpare(1, 4, 4);
  b.Tsv(1, 5, 5, 2, 2, 8, 8);
  getCandidateStsvforFtsv(b.grid(), b.dim());
  EXPECT_EQ(CandStsv[1][0], (std::vector<int>{0, 1}));
  int px1 = 0, px2 = 0, py1 = 0, py2 = 0;
  CandidatePositionRangeVek(1, 1, f_TSV[1][0], b.grid(), &px1, &px2, &py1, &py2, b.dim());
  EXPECT_EQ(std::vector<int>({px1, px2, py1, py2}), std::vector<int>({0, 2, 0, 2}));
}

TEST(CandidateSpares, NoSparesGivesTheWholeGridAndEmptyLists) {
  Boundary b(2, 4, 3);
  b.Tsv(1, 15, 15, 12, 12, 18, 18);
  b.Tsv(1, 35, 25, 31, 21, 39, 29);
  getCandidateStsvforFtsv(b.grid(), b.dim());
  ASSERT_EQ(CandStsv[1].size(), 2u);
  EXPECT_TRUE(CandStsv[1][0].empty());
  EXPECT_TRUE(CandStsv[1][1].empty());
  int px1 = 1, px2 = 1, py1 = 1, py2 = 1;
  CandidatePositionRangeVek(0, 1, f_TSV[1][0], b.grid(), &px1, &px2, &py1, &py2, b.dim());
  EXPECT_EQ(std::vector<int>({px1, px2, py1, py2}), std::vector<int>({0, 3, 0, 2}));
}

// The window uses the grid's regular step even when the first spare sits in the narrower last
// column (chip 25 wide: columns of 10, 10 and 5).
TEST(CandidateSpares, RegularStepNotTheFirstSparesCell) {
  Boundary b(2, 3, 1, 25, 10);
  b.CellSpare(1, 2, 0);  // the first spare, in the 5-wide last column
  for (int n = 0; n < 4; ++n) b.CellSpare(1, 1, 0);
  b.Tsv(1, 15, 5, 12, 2, 18, 8);  // column 1 with step 10 (column 2 with step 5)
  getCandidateStsvforFtsv(b.grid(), b.dim());
  EXPECT_EQ(CandStsv[1][0], (std::vector<int>{4, 3, 2, 1}));
}

TEST(CandidateSpares, SpareToFtsvFlags) {
  Boundary b(3, 2, 1);
  for (int n = 0; n < 4; ++n) b.CellSpare(1, 0, 0);
  for (int n = 0; n < 4; ++n) b.CellSpare(1, 1, 0);
  b.Tsv(1, 5, 5, 2, 2, 8, 8);    // cell (0,0): spares 3..0
  b.Tsv(1, 15, 5, 12, 2, 18, 8);  // cell (1,0): spares 7..4
  b.Tsv(2, 5, 5, 2, 2, 8, 8);    // boundary 2 has no spare
  getCandidateStsvforFtsv(b.grid(), b.dim());
  ASSERT_EQ(BuildSFmapping(), 0);
  ASSERT_EQ(S_Fmapping.size(), 3u);
  ASSERT_EQ(S_Fmapping[1].size(), 8u);
  for (int k = 0; k < 8; ++k) {
    ASSERT_EQ(S_Fmapping[1][k].size(), 2u);
    EXPECT_EQ(S_Fmapping[1][k][0], k < 4 ? 1 : 0) << k;
    EXPECT_EQ(S_Fmapping[1][k][1], k < 4 ? 0 : 1) << k;
  }
  EXPECT_TRUE(S_Fmapping[2].empty());
  MaxStsvPro.assign(3, 0.0);
  groupNum.assign(3, 0);
  FreeFaultMaps();
  EXPECT_TRUE(S_Fmapping.empty());
  EXPECT_TRUE(MaxStsvPro.empty());
  EXPECT_TRUE(groupNum.empty());
}

}  // namespace
