// The capacity stop's advice against counting every grid: on small hand-placed floorplans, in
// both grid modes and for via counts that every grid, some grids or no grid can hold, the
// search names what counting the positions of every grid that fl.prm can name finds (the
// nearest grid that holds every via, or each short layer's most positions and the nearest grid
// that gives them), and the line says exactly that.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "via/capacity_advice.h"
#include "via/signalvia.h"
#include "via_fixture.h"

namespace {

using fptest::GridParams;
using fptest::ViaDesign;

struct Blk {
  double x, y, w, h;
  int tier;
  double area_factor;  // area = w * h * factor
};

// Blocks on a lattice of lx x ly places over a w x h chip, one block of random size and offset
// in most places (so they never overlap), on random tiers; the generator is fixed by the seed.
std::vector<Blk> LatticeBlocks(double w, double h, int lx, int ly, int tiers, uint32_t seed) {
  std::mt19937 rng(seed);
  auto unit = [&rng]() { return static_cast<double>(rng() % 1000000) / 1000000.0; };
  std::vector<Blk> out;
  const double pw = w / lx, ph = h / ly;
  for (int i = 0; i < lx; ++i)
    for (int j = 0; j < ly; ++j) {
      if (unit() < 0.2) continue;
      const double bw = pw * (0.3 + 0.7 * unit()), bh = ph * (0.3 + 0.7 * unit());
      out.push_back({i * pw + (pw - bw) * unit(), j * ph + (ph - bh) * unit(), bw, bh,
                     static_cast<int>(rng() % static_cast<uint32_t>(tiers)), 1.0});
    }
  return out;
}

struct Plan {
  const char* name;
  double w, h;
  int tiers;
  std::vector<Blk> blocks;
};

std::vector<Plan> Plans() {
  std::vector<Plan> plans;
  plans.push_back({"a lattice of blocks on three tiers", 120, 90, 3, LatticeBlocks(120, 90, 6, 5, 3, 7)});
  plans.push_back({"a dense lattice on two tiers", 100, 100, 2, LatticeBlocks(100, 100, 7, 7, 2, 11)});
  // Blocks narrower than two margins (no shrunk box), one past the chip's edge, one whose area
  // is below its shrunk box's, and two that overlap (the bounds that need disjoint boxes are
  // then not used).
  Plan odd{"small, overlapping and oddly sized blocks", 90, 70, 3, LatticeBlocks(90, 70, 4, 3, 3, 5)};
  odd.blocks.push_back({10, 10, 4, 30, 1, 1.0});
  odd.blocks.push_back({70, 50, 30, 30, 1, 1.0});
  odd.blocks.push_back({30, 5, 40, 20, 2, 0.25});
  odd.blocks.push_back({35, 8, 20, 20, 2, 1.0});
  plans.push_back(odd);
  // An empty tier and blocks whose shrunk boxes cover whole cells of a 10 x 10 grid: there the
  // bounds are met exactly, so a bound too tight by one would lose that grid.
  plans.push_back({"blocks on cell borders and an empty tier", 100, 100, 3,
                   {{17, 17, 26, 26, 2, 1.0}, {57, 37, 36, 16, 2, 1.0}, {0, 0, 50, 50, 0, 1.0}}});
  return plans;
}

struct Mode {
  const char* name;
  int set;     // setSizeOrDim
  int x0, y0;  // the values in use
  double n_f;  // the run's scale (cell sizes)
};

// Every grid fl.prm can name in the mode, with its cells: grid counts up to one cell per via
// area of the chip (a grid of more cells has every cell below one via area, which holds none:
// checked below), cell sizes from 1 to beyond one cell per side and beyond the value in use.
struct Grid {
  int x, y, gx, gy;
  double sx, sy;
};
std::vector<Grid> AllGrids(const Mode& m, double w, double h, double via_area) {
  std::vector<Grid> out;
  if (m.set == 0) {
    const int most = static_cast<int>(w * h / via_area) + 1;
    for (int x = 1; x <= most; ++x)
      for (int y = 1; static_cast<long>(x) * y <= most; ++y) out.push_back({x, y, x, y, w / x, h / y});
    return out;
  }
  const int top_x = std::max(m.x0, static_cast<int>(std::ceil(w / m.n_f))) + 2;
  const int top_y = std::max(m.y0, static_cast<int>(std::ceil(h / m.n_f))) + 2;
  for (int x = 1; x <= top_x; ++x)
    for (int y = 1; y <= top_y; ++y) {
      const ViaGridShape g = ViaGridSizing(w, h, true, x * m.n_f, y * m.n_f);
      if (ViaGridAllowed(g.gx, g.gy))
        out.push_back({x, y, static_cast<int>(g.gx), static_cast<int>(g.gy), g.sx, g.sy});
    }
  return out;
}

double Dist(int v, int v0) { return std::log(static_cast<double>(std::max(v, v0)) / std::min(v, v0)); }

TEST(CapacityAdvice, FindsWhatCountingEveryGridFinds) {
  const Mode modes[] = {
      {"grid counts from 2 x 2", 0, 2, 2, 1.0},
      {"grid counts from 40 x 30", 0, 40, 30, 1.0},
      {"grid counts from 7 x 19", 0, 7, 19, 1.0},
      {"cell sizes from 30 x 30", 1, 30, 30, 1.0},
      {"cell sizes from 3 x 4, scaled by 1.5", 1, 3, 4, 1.5},
      {"cell sizes above the chip", 1, 500, 9, 1.0},
  };
  int outcomes[3] = {0, 0, 0};  // holds, short layers, no grid for all layers at once
  for (const Plan& plan : Plans()) {
    ViaDesign d(plan.w, plan.h);
    for (const Blk& b : plan.blocks) d.AddBlock(b.x, b.y, b.w, b.h, b.tier)->area = b.w * b.h * b.area_factor;
    for (const Mode& m : modes) {
      SCOPED_TRACE(std::string(plan.name) + ", " + m.name);
      const std::vector<Grid> grids = AllGrids(m, plan.w, plan.h, sigvia_size);
      // positions[la][i] for grid i
      std::vector<std::vector<int>> positions(static_cast<size_t>(plan.tiers));
      std::vector<int> most(static_cast<size_t>(plan.tiers), 0);
      for (int la = 1; la < plan.tiers; ++la) {
        TierSlotCounter count(d.design, la);
        for (const Grid& g : grids) positions[la].push_back(count.Slots(g.gx, g.gy, g.sx, g.sy));
        most[la] = *std::max_element(positions[la].begin(), positions[la].end());
        ASSERT_GT(most[la], 0);
      }
      if (m.set == 0) {
        // Beyond the grids counted, every cell is below one via area: no positions.
        const int beyond = static_cast<int>(plan.w * plan.h / sigvia_size) + 1;
        for (int x = 1; x <= 2 * beyond; x += 3)
          for (int y = std::max(1, beyond / x + 1); static_cast<long>(x) * y <= 2 * beyond; ++y)
            EXPECT_EQ(TierViaSlots(d.design, 1, x, y, plan.w / x, plan.h / y), 0) << x << " x " << y;
      }

      // Via counts that one grid holds (a third of the most), that only the grids with each
      // layer's most may hold, and that leave a layer or every layer one short.
      std::vector<std::vector<int>> via_sets;
      std::vector<int> v(static_cast<size_t>(plan.tiers), 0);
      for (int la = 1; la < plan.tiers; ++la) v[la] = most[la] / 3;
      via_sets.push_back(v);
      for (int la = 1; la < plan.tiers; ++la) v[la] = most[la];
      via_sets.push_back(v);
      v[1] = most[1] + 1;
      via_sets.push_back(v);
      for (int la = 1; la < plan.tiers; ++la) v[la] = most[la] + 1;
      via_sets.push_back(v);

      for (const std::vector<int>& vias : via_sets) {
        std::string shown;
        for (int la = 1; la < plan.tiers; ++la) shown += " " + std::to_string(vias[la]);
        SCOPED_TRACE("vias" + shown);
        FPPARAMETERS p = GridParams(m.set, m.x0, m.y0, m.x0 * m.n_f, m.y0 * m.n_f);
        const ViaGridSearch found = SearchViaGrids(d.design, plan.tiers, &p, m.n_f, vias.data());
        const std::string line = ViaCapacityAdvice(d.design, plan.tiers, &p, m.n_f, vias.data());
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << line;
        EXPECT_EQ(line.back(), '\n');
        EXPECT_NE(line.find("more white space (sparearea) in fl.prm"), std::string::npos) << line;

        auto holds_all = [&](size_t i) {
          for (int la = 1; la < plan.tiers; ++la)
            if (positions[la][i] < vias[la]) return false;
          return true;
        };
        auto key = [&](size_t i) {
          const double dx = Dist(grids[i].x, m.x0), dy = Dist(grids[i].y, m.y0);
          return std::make_pair(std::max(dx, dy), dx + dy);
        };
        // The grid named, among those counted (the first, if several stand for one grid).
        auto index_of = [&](int x, int y) {
          for (size_t i = 0; i < grids.size(); ++i)
            if (grids[i].x == x && grids[i].y == y) return i;
          return grids.size();
        };
        bool any = false;
        for (size_t i = 0; i < grids.size(); ++i) any = any || holds_all(i);
        ASSERT_EQ(found.holds, any) << line;
        const char* keyword_x = m.set == 0 ? "signalvia_gridx" : "signalvia_sizex";
        const char* keyword_y = m.set == 0 ? "signalvia_gridy" : "signalvia_sizey";
        if (found.holds) {
          ++outcomes[0];
          const size_t at = index_of(found.nearest.x, found.nearest.y);
          ASSERT_LT(at, grids.size()) << found.nearest.x << " x " << found.nearest.y;
          EXPECT_TRUE(holds_all(at));
          long long total = 0;
          std::string listed;
          for (int la = 1; la < plan.tiers; ++la) {
            EXPECT_EQ(found.nearest.slots[la], positions[la][at]) << la;
            total += positions[la][at];
            listed += (la > 1 ? ", " : "") + std::to_string(positions[la][at]) + " positions for " +
                      std::to_string(vias[la]) + " vias on layer " + std::to_string(la);
          }
          // No grid that holds every via lies nearer; of those as near, none has more positions.
          for (size_t i = 0; i < grids.size(); ++i) {
            if (!holds_all(i)) continue;
            const auto ki = key(i), ka = key(at);
            EXPECT_FALSE(ki.first < ka.first - 1e-12 ||
                         (std::fabs(ki.first - ka.first) <= 1e-12 && ki.second < ka.second - 1e-12))
                << grids[i].x << " x " << grids[i].y << " is nearer";
            if (std::fabs(ki.first - ka.first) <= 1e-12 && std::fabs(ki.second - ka.second) <= 1e-12) {
              long long ti = 0;
              for (int la = 1; la < plan.tiers; ++la) ti += positions[la][i];
              EXPECT_LE(ti, total) << grids[i].x << " x " << grids[i].y;
            }
          }
          const std::string said = std::string("the nearest via grid that holds every via of this floorplan is ") +
                                   keyword_x + " " + std::to_string(found.nearest.x) + ", " + keyword_y + " " +
                                   std::to_string(found.nearest.y) + ": " + listed + "; ";
          EXPECT_EQ(line.compare(0, said.size(), said), 0) << line << "\n" << said;
          continue;
        }
        std::vector<int> short_layers;
        for (int la = 1; la < plan.tiers; ++la)
          if (most[la] < vias[la]) short_layers.push_back(la);
        ASSERT_EQ(found.short_layers.size(), short_layers.size()) << line;
        if (short_layers.empty()) {
          ++outcomes[2];
          EXPECT_EQ(line, std::string("No one via grid (") + keyword_x + " x " + keyword_y +
                              ") holds the vias of every layer at once, though each layer alone fits some grid; "
                              "more white space (sparearea) in fl.prm is needed.\n");
          continue;
        }
        ++outcomes[1];
        std::string said;
        for (size_t k = 0; k < short_layers.size(); ++k) {
          const ViaGridSearch::ShortLayer& s = found.short_layers[k];
          const int la = short_layers[k];
          EXPECT_EQ(s.la, la);
          EXPECT_EQ(s.vias, vias[la]);
          EXPECT_EQ(s.most, most[la]);
          const size_t at = index_of(s.x, s.y);
          ASSERT_LT(at, grids.size()) << s.x << " x " << s.y;
          EXPECT_EQ(positions[la][at], most[la]);
          for (size_t i = 0; i < grids.size(); ++i) {
            if (positions[la][i] != most[la]) continue;
            EXPECT_GE(key(i).first, key(at).first - 1e-12) << grids[i].x << " x " << grids[i].y << " is nearer";
          }
          said += std::string(k == 0 ? "No" : "; no") + " via grid holds all " + std::to_string(vias[la]) +
                  " vias of layer " + std::to_string(la) + " (at most " + std::to_string(most[la]) +
                  " positions, with " + keyword_x + " " + std::to_string(s.x) + ", " + keyword_y + " " +
                  std::to_string(s.y) + ")";
        }
        said += "; more white space (sparearea) in fl.prm is needed.\n";
        EXPECT_EQ(line, said);
      }
    }
  }
  // Each outcome came up.
  EXPECT_GT(outcomes[0], 0);
  EXPECT_GT(outcomes[1], 0);
  EXPECT_GT(outcomes[2], 0);
}

// A layer no grid gives a position (a block covers the whole chip): the line says so.
TEST(CapacityAdvice, SaysWhenNoGridGivesALayerAPosition) {
  ViaDesign d(60, 40);
  d.AddBlock(-3, -3, 66, 46, 1);
  const int vias[2] = {0, 5};
  FPPARAMETERS p = GridParams(0, 10, 10, 0, 0);
  EXPECT_EQ(ViaCapacityAdvice(d.design, 2, &p, 1.0, vias),
            "No via grid holds all 5 vias of layer 1 (no grid gives it a position); more white space (sparearea) "
            "in fl.prm is needed.\n");
}

}  // namespace
