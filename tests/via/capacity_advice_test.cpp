// The capacity stop's advice on hand-placed floorplans: it names the way that gives the
// floorplan room for more vias, checked by counting the named grid's positions, or says that no
// grid tried helps, checked on every grid it lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <regex>
#include <string>

#include "via/capacity_advice.h"
#include "via/signalvia.h"
#include "via_fixture.h"

namespace {

using fptest::GridParams;
using fptest::ViaDesign;

struct AdviceCase {
  const char* name;
  int set;          // setSizeOrDim
  int gx, gy;       // dimension mode
  double sx, sy;    // size mode
  bool block;       // a 40 x 40 block in the lower-left corner of tier 1
  int vias;         // on via layer 1
  const char* way;  // "finer", "coarser" or "neither"
};

TEST(CapacityAdvice, NamesTheWayThatGivesRoomForMoreVias) {
  // A 100 x 100 chip; a cell holds trunc(free area / 25) vias, at most 4. Without blocks a
  // 10 x 10 grid gives 400 positions, 20 x 20 as many (one per 5 x 5 cell), 5 x 5 and 7 x 7 or
  // 15 x 15 fewer, 30 x 30 none (cells of 11 units).
  const AdviceCase cases[] = {
      {"cells of four vias: finer helps", 0, 5, 5, 0, 0, true, 300, "finer"},
      {"cells below one via: coarser helps", 0, 30, 30, 0, 0, true, 300, "coarser"},
      {"already the best grid: neither helps", 0, 10, 10, 0, 0, false, 500, "neither"},
      {"cell size: finer helps", 1, 0, 0, 20, 20, true, 300, "finer"},
      {"cell size: coarser helps", 1, 0, 0, 3, 3, true, 300, "coarser"},
      {"one cell of four vias: finer helps", 0, 1, 1, 0, 0, false, 10, "finer"},
  };
  const std::string prefix = "The run stops here (status 255): ";
  for (const AdviceCase& c : cases) {
    SCOPED_TRACE(c.name);
    ViaDesign d(100, 100);
    d.AddBlock(0, 0, 60, 50, 0);
    if (c.block) d.AddBlock(0, 0, 40, 40, 1);
    FPPARAMETERS p = GridParams(c.set, c.gx, c.gy, c.sx, c.sy);
    SGDIM dim{};
    dim.layer = 2;
    SIGGRID**** g = BuildGridsForViaPlanning(d.design, &dim, &p);
    int la_cap[2] = {0, 0};
    CalWSDistribution(d.design, 2, g, &dim, la_cap);
    FreeSigGrid(g, &dim);
    ASSERT_LT(la_cap[1], c.vias) << "the case must stop the run";
    const int la_sv_num[2] = {0, c.vias};

    const std::string line = ViaCapacityAdvice(d.design, 2, dim, &p, la_cap, la_sv_num);
    ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
    EXPECT_EQ(line.back(), '\n');
    EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
    EXPECT_NE(line.find("white space (sparearea) in fl.prm"), std::string::npos) << line;
    EXPECT_NE(line.find(c.set != 0 ? "signalvia_sizex" : "signalvia_gridx"), std::string::npos) << line;
    const std::string way = c.way;
    std::smatch m;
    if (way == "neither") {
      ASSERT_TRUE(std::regex_search(line, m, std::regex("neither a finer nor a coarser via grid \\(signalvia_gridx, "
                                                          "signalvia_gridy; tried: ([^)]*) cells\\) gives")))
          << line;
      // Every grid listed gives room to no more vias than the grid in use.
      const std::string tried = m[1].str();
      const std::regex grid("(\\d+) x (\\d+)");
      int listed = 0;
      for (std::sregex_iterator it(tried.begin(), tried.end(), grid), end; it != end; ++it, ++listed) {
        const int tx = std::stoi((*it)[1].str()), ty = std::stoi((*it)[2].str());
        const int slots = TierViaSlots(d.design, 1, tx, ty, 100.0 / tx, 100.0 / ty);
        EXPECT_LE(std::min(slots, c.vias), std::min(la_cap[1], c.vias)) << tx << " x " << ty;
      }
      EXPECT_GE(listed, 4) << tried;
      continue;
    }
    const std::string opening = "a " + way + " via grid gives this floorplan room for more of its vias (";
    EXPECT_EQ(line.compare(prefix.size(), opening.size(), opening), 0) << line;
    int tx = 0, ty = 0;
    double tsx = 0, tsy = 0;
    if (c.set == 0) {
      ASSERT_TRUE(std::regex_search(
          line, m, std::regex("\\(signalvia_gridx (\\d+), signalvia_gridy (\\d+): (\\d+) positions for (\\d+) vias "
                              "on layer 1\\); so may more white space")))
          << line;
      tx = std::stoi(m[1].str());
      ty = std::stoi(m[2].str());
      tsx = 100.0 / tx;
      tsy = 100.0 / ty;
    } else {
      ASSERT_TRUE(std::regex_search(
          line, m, std::regex("\\(signalvia_sizex and signalvia_sizey times (\\d+)(/(\\d+))?, (\\d+) x (\\d+) cells: "
                              "(\\d+) positions for (\\d+) vias on layer 1\\); so may more white space")))
          << line;
      const double factor = std::stod(m[1].str()) / (m[3].matched ? std::stod(m[3].str()) : 1.0);
      tsx = c.sx * factor;
      tsy = c.sy * factor;
      tx = static_cast<int>(std::max(1.0, std::ceil(100.0 / tsx)));
      ty = static_cast<int>(std::max(1.0, std::ceil(100.0 / tsy)));
      EXPECT_EQ(std::stoi(m[4].str()), tx);
      EXPECT_EQ(std::stoi(m[5].str()), ty);
    }
    const int said = std::stoi(m[m.size() - 2].str());
    EXPECT_EQ(std::stoi(m[m.size() - 1].str()), c.vias);
    // The named grid lies the named way and gives the floorplan the positions the line says,
    // more than the grid in use.
    EXPECT_EQ(way == "finer", tx * ty > dim.grid_x * dim.grid_y) << tx << " x " << ty;
    const int slots = TierViaSlots(d.design, 1, tx, ty, tsx, tsy);
    EXPECT_EQ(slots, said);
    EXPECT_GT(slots, la_cap[1]);
  }
}

}  // namespace
