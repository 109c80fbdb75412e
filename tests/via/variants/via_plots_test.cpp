// The via placement plots byte for byte on a small fixture: the outline, one placed via, an
// empty via layer, blocks drawn shrunk by size_expand (a narrow one with its edges swapped) and
// values rounded, not truncated, after scaling.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "via/variants/via_plots.h"
#include "variant_fixture.h"

using GridWorld = fptest::VariantWorld;

namespace {

class ViaPlotTest : public fptest::VariantTest {};

TEST_F(ViaPlotTest, PositionAndDistributionFiles) {
  GridWorld w(2, 2, {1, 1, 1, 1}, 3);
  w.d.AddBlock(2.6, 3.4, 10.2, 7.5, 1);
  NET* n = w.Net(1, 1, 19, 19);
  w.Build();
  char name[] = "chip";
  w.d.design->name = name;
  n->viaa[0]->p_grid = w.Cell(1, 0, 1);
  w.Cell(1, 0, 1)->via_num = 1;
  NORMPARA norm{1.0 / 1.3, 1.3, 1.69, 0};
  OutputViaPosition(w.d.design, w.layervia, 3, &norm);
  OutputViaDistribution(w.d.design, w.grid, &w.dim, 3, &norm);
  const std::string golden = std::string(FP_SOURCE_DIR) + "/tests/via/variants/golden/";
  for (const char* file : {"via_placment_chip_1.txt", "via_placment_chip_2.txt", "via_dist_chip_0.gp",
                           "via_dist_chip_1.gp", "via_dist_chip_2.gp"})
    EXPECT_EQ(fptest::ReadFile(file), fptest::ReadFile(golden + file)) << file;
  EXPECT_FALSE(fptest::FileExists("via_placment_chip_0.txt"));
  w.d.design->name = nullptr;
}

}  // namespace
