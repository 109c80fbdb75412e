#include "via/capacity_advice.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <vector>

namespace {

// A factor num/den of the cells per side.
struct ViaGridFactor {
  int num, den;
};

// 2/3, 3/2, then 1/2^k and 2^k for k = 1..20 (beyond 2^17 every count has reached 1 or the
// limit): nearest first, so that of two grids that do equally well the nearer is named.
std::vector<ViaGridFactor> GridFactors() {
  std::vector<ViaGridFactor> f = {{2, 3}, {3, 2}};
  for (int k = 1; k <= 20; ++k) {
    f.push_back({1, 1 << k});
    f.push_back({1 << k, 1});
  }
  return f;
}

// One grid weighed: its factor, its cells per side and its positions per via layer.
struct Option {
  ViaGridFactor f{1, 1};
  int gx = 0, gy = 0;
  std::vector<int> slots;  // entry la for via layer la; entry 0 unused
  long long room = 0;      // vias that find a position, summed over the via layers
  long long total = 0;     // positions, summed over the via layers
};

void Score(Option& o, int tier_no, const int* la_sv_num) {
  o.room = o.total = 0;
  for (int la = 1; la < tier_no; ++la) {
    const int slots = std::max(0, o.slots[static_cast<size_t>(la)]);
    o.room += std::min(slots, std::max(0, la_sv_num[la]));
    o.total += slots;
  }
}

// printf into a string, for the pieces of the line: the format is checked against the
// arguments at compile time, and the text is never cut.
std::string Format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  va_list again;
  va_copy(again, ap);
  const int n = vsnprintf(nullptr, 0, fmt, ap);
  va_end(ap);
  std::vector<char> buf(static_cast<size_t>(std::max(n, 0)) + 1, '\0');
  vsnprintf(buf.data(), buf.size(), fmt, again);
  va_end(again);
  return std::string(buf.data());
}

}  // namespace

std::string ViaCapacityAdvice(BLOCK* p_blk_head, int tier_no, const SGDIM& grid, const FPPARAMETERS* p_param,
                              const int* la_cap, const int* la_sv_num) {
  const double W = p_blk_head->w, H = p_blk_head->h;
  const bool by_size = p_param->sv_gridsize_set != 0;
  Option in_use;
  in_use.gx = grid.grid_x;
  in_use.gy = grid.grid_y;
  in_use.slots.assign(la_cap, la_cap + tier_no);
  Score(in_use, tier_no, la_sv_num);

  std::vector<Option> tried;
  for (const ViaGridFactor& f : GridFactors()) {
    Option o;
    o.f = f;
    // Cell sizes divided by the factor, or counts multiplied by it (to the nearest, at least 1).
    const auto count = [&f](int n) { return std::max(1.0, std::round(static_cast<double>(n) * f.num / f.den)); };
    const ViaGridShape g =
        by_size ? ViaGridSizing(W, H, true, p_param->sv_sizex * f.den / f.num, p_param->sv_sizey * f.den / f.num)
                : ViaGridSizing(W, H, false, count(grid.grid_x), count(grid.grid_y));
    if (!ViaGridAllowed(g.gx, g.gy)) continue;
    o.gx = static_cast<int>(g.gx);
    o.gy = static_cast<int>(g.gy);
    auto same_counts = [&o](const Option& q) { return q.gx == o.gx && q.gy == o.gy; };
    if (same_counts(in_use) || std::any_of(tried.begin(), tried.end(), same_counts)) continue;
    o.slots.assign(static_cast<size_t>(tier_no), 0);
    for (int la = 1; la < tier_no; ++la)
      o.slots[static_cast<size_t>(la)] = TierViaSlots(p_blk_head, la, o.gx, o.gy, g.sx, g.sy);
    Score(o, tier_no, la_sv_num);
    tried.push_back(o);
  }

  const Option* best = &in_use;
  for (const Option& o : tried)
    if (o.room > best->room || (o.room == best->room && best != &in_use && o.total > best->total)) best = &o;

  std::string line = "The run stops here (status 255): ";
  const char* keywords = by_size ? "signalvia_sizex, signalvia_sizey" : "signalvia_gridx, signalvia_gridy";
  if (best != &in_use) {
    const bool finer = best->f.num > best->f.den;
    line += std::string("a ") + (finer ? "finer" : "coarser") +
            " via grid gives this floorplan room for more of its vias (";
    if (by_size) {
      // The sizes are divided by the factor: multiplied by den/num.
      line += "signalvia_sizex and signalvia_sizey times " +
              (best->f.num == 1 ? Format("%d", best->f.den) : Format("%d/%d", best->f.den, best->f.num)) +
              Format(", %d x %d cells", best->gx, best->gy);
    } else {
      line += Format("signalvia_gridx %d, signalvia_gridy %d", best->gx, best->gy);
    }
    line += ": ";
    for (int la = 1; la < tier_no; ++la) {
      if (la > 1) line += ", ";
      line += Format("%d positions for %d vias on layer %d", best->slots[static_cast<size_t>(la)], la_sv_num[la], la);
    }
    line += "); so may more white space (sparearea) in fl.prm.\n";
    return line;
  }
  std::vector<const Option*> by_cells;
  for (const Option& o : tried) by_cells.push_back(&o);
  std::sort(by_cells.begin(), by_cells.end(), [](const Option* a, const Option* b) {
    return static_cast<long long>(a->gx) * a->gy < static_cast<long long>(b->gx) * b->gy;
  });
  line += std::string("neither a finer nor a coarser via grid (") + keywords;
  for (size_t k = 0; k < by_cells.size(); ++k) {
    line += k == 0 ? "; tried: " : k + 1 == by_cells.size() ? " and " : ", ";
    line += Format("%d x %d", by_cells[k]->gx, by_cells[k]->gy);
  }
  line += by_cells.empty() ? ")" : " cells)";
  line += " gives this floorplan room for more of its vias, as a cell holds one via per via area of free space "
          "and at most four; more white space (sparearea) in fl.prm may.\n";
  return line;
}
