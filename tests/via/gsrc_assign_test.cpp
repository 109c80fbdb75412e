// The assignment on the real n100, floorplanned on two tiers with a fixed seed: every via of the
// lists placed, the counts agreeing with the optimiser's, and the same tables from the same seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "common/gsrc_floorplan.h"
#include "core/globals.h"
#include "common/via_plan.h"
#include "via/signalvia.h"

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
  fptest::ViaPlan plan(design, tier_no, gx, gy);
  *vias = plan.la_sv_num[0];
  EXPECT_TRUE(plan.Enough()) << "the grid leaves too few slots for this test";
  Tables t;
  testing::internal::CaptureStdout();
  t.placed = plan.Assign();
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(f_TSV_num[1], t.placed);
  for (SIGVIA* v : f_TSV[1]) t.tsv.insert(t.tsv.end(), {v->x, v->y, v->pro, static_cast<double>(v->id)});
  for (SIGSTSV* s : s_TSV[1]) t.spare.insert(t.spare.end(), {s->tsv_x, s->tsv_y});
  for (const FaultFTSV& c : faultFtsv[1]) t.centre.insert(t.centre.end(), {c.x, c.y});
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
