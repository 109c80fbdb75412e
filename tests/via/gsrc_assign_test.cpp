// The assignment on the real n100, floorplanned on two tiers with a fixed seed: every via of the
// lists placed, the counts agreeing with the optimiser's, and the same tables from the same seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "common/gsrc_floorplan.h"
#include "core/globals.h"
#include "via/assign.h"
#include "via/demand.h"
#include "via/signalvia.h"
#include "via/vialist.h"

namespace {

struct Tables {
  int placed = 0;
  std::vector<double> tsv, spare, centre;
};

// Floorplans n100 with the seed, then grid, lists, demand and assignment on a gx x gy grid.
Tables PlanVias(unsigned long seed, int gx, int gy, int* vias, int* optimiser_vias) {
  FPPARAMETERS prm{};
  BLOCK* design = fptest::FloorplanInProcess(seed, &prm);
  *optimiser_vias = inter_layer_vias;
  defect_pro = 0.01;
  Ngs = 1;
  prm.sv_gridsize_set = 0;
  prm.sv_gridx = gx;
  prm.sv_gridy = gy;
  SGDIM dim{};
  dim.layer = tier_no;
  SIGGRID**** grid = BuildGridsForViaPlanning(design, &dim, &prm);
  std::vector<int> la_cap(static_cast<size_t>(tier_no)), la_sv_num(static_cast<size_t>(tier_no));
  CalWSDistribution(design, tier_no, grid, &dim, la_cap.data());
  NETLIST* multi = nullptr;
  SIGVIA** layervia = ConstructViaListForLayers(design->p_inet, tier_no, la_sv_num.data(), multi);
  *vias = la_sv_num[0];
  SetExpectedValueForGridVia(multi, grid, &dim, tier_no);
  int positive = 0;
  for (int x = 0; x < gx; x++)
    for (int y = 0; y < gy; y++) positive += grid[1][x][y]->via_cap > 0 ? grid[1][x][y]->via_cap : 0;
  EXPECT_GE(positive, la_sv_num[1]) << "the grid leaves too few slots for this test";
  Tables t;
  testing::internal::CaptureStdout();
  t.placed = SignalViaAssignment(layervia, la_sv_num.data(), la_cap.data(), tier_no, grid, &dim, design->p_inet);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f_TSV_num[1], t.placed);
  for (SIGVIA* v : f_TSV[1]) t.tsv.insert(t.tsv.end(), {v->x, v->y, v->pro, static_cast<double>(v->id)});
  for (SIGSTSV* s : s_TSV[1]) t.spare.insert(t.spare.end(), {s->tsv_x, s->tsv_y});
  for (const FaultFTSV& c : faultFtsv[1]) t.centre.insert(t.centre.end(), {c.x, c.y});
  FreeVek();
  FreeSubNet(multi);
  FreeViaList(layervia, tier_no);
  free(layervia);
  FreeSigGrid(grid, &dim);
  return t;
}

TEST(GsrcAssign, N100TwoTiersPlacesEveryViaReproducibly) {
  fptest::ScratchDir dir;
  fptest::CopyCircuitAsN100(fptest::TestData(), "n100", dir.path());
  fptest::WriteFile(dir / "fl.prm", fptest::FastPrm(2, 100));
  fptest::MakeDir(dir / "n100-fp");
  fptest::InDir in(dir.path());
  int vias = 0, optimiser_vias = 0;
  Tables a = PlanVias(3, 30, 30, &vias, &optimiser_vias);
  EXPECT_GT(vias, 100);
  EXPECT_EQ(vias, optimiser_vias);  // the lists need exactly the vias the optimiser counted
  EXPECT_EQ(a.placed, vias);
  EXPECT_EQ(a.tsv.size(), 4u * static_cast<size_t>(vias));
  EXPECT_FALSE(a.spare.empty());
  int vias2 = 0, optimiser_vias2 = 0;
  Tables b = PlanVias(3, 30, 30, &vias2, &optimiser_vias2);
  EXPECT_EQ(vias2, vias);
  EXPECT_EQ(a.placed, b.placed);
  EXPECT_EQ(a.tsv, b.tsv);
  EXPECT_EQ(a.spare, b.spare);
  EXPECT_EQ(a.centre, b.centre);
}

}  // namespace
