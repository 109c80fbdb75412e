// Shared by the tests of the via assignment variants: an independent wire-length oracle (the
// sub-nets' half-perimeters computed from the pins and the chosen cells' centres), exhaustive
// chains over candidate cells, and small helpers around the grid worlds of the via tests.
#ifndef FP_TESTS_VIA_VARIANTS_FIXTURE_H
#define FP_TESTS_VIA_VARIANTS_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <regex>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/circuit.h"
#include "core/run.h"
#include "via/signalvia.h"
#include "via/via_fixture.h"
#include "via/variants/woleda.h"
#include "via/vialist.h"

namespace fptest {

// Wire length of a multi-tier net with via i in cells[i]: per tier of its span the
// half-perimeter of that tier's pins and the centres of the cells of the vias just below and
// just above it. Computed from the pin list, not from the stored boxes or sub-nets.
inline double NetWireLength(const NET* net, const std::vector<const SIGGRID*>& cells) {
  int lo = 1 << 30, hi = -1;
  for (const PINLIST* p = net->p_pin_list; p != nullptr; p = p->p_nxt) {
    lo = std::min(lo, PinTier(p->p_pin));
    hi = std::max(hi, PinTier(p->p_pin));
  }
  double total = 0;
  for (int tier = lo; tier <= hi; tier++) {
    std::vector<std::pair<double, double>> pts;
    for (const PINLIST* p = net->p_pin_list; p != nullptr; p = p->p_nxt)
      if (PinTier(p->p_pin) == tier) pts.push_back({p->p_pin->x, p->p_pin->y});
    const int j = tier - lo;  // vias j-1 (below) and j (above)
    for (int i : {j - 1, j}) {
      if (i < 0 || i >= static_cast<int>(cells.size())) continue;
      const SIGGRID* c = cells[static_cast<size_t>(i)];
      pts.push_back({c->x + c->dx / 2, c->y + c->dy / 2});
    }
    if (pts.empty()) continue;
    double x0 = pts[0].first, x1 = x0, y0 = pts[0].second, y1 = y0;
    for (auto& q : pts) {
      x0 = std::min(x0, q.first);
      x1 = std::max(x1, q.first);
      y0 = std::min(y0, q.second);
      y1 = std::max(y1, q.second);
    }
    total += (x1 - x0) + (y1 - y0);
  }
  return total;
}

// The cheapest wire length of the net over every choice of one cell per via from its domain
// (infinity when a domain is empty).
inline double CheapestChain(const NET* net, const std::vector<std::vector<const SIGGRID*>>& domains) {
  double best = std::numeric_limits<double>::infinity();
  std::vector<const SIGGRID*> pick(domains.size());
  std::function<void(size_t)> rec = [&](size_t i) {
    if (i == domains.size()) {
      best = std::min(best, NetWireLength(net, pick));
      return;
    }
    for (const SIGGRID* c : domains[i]) {
      pick[i] = c;
      rec(i + 1);
    }
  };
  rec(0);
  return best;
}

// The cells with via_cap > 0 of tier la's grid.
inline std::vector<const SIGGRID*> CapacityCells(GridWorld& w, int la) {
  std::vector<const SIGGRID*> out;
  for (int x = 0; x < w.gx; x++)
    for (int y = 0; y < w.gy; y++)
      if (w.Cell(x, y, la)->via_cap > 0) out.push_back(w.Cell(x, y, la));
  return out;
}

// via_cap and via_num of every cell of every tier, for before/after comparisons.
inline std::vector<std::pair<int, int>> CellState(GridWorld& w) {
  std::vector<std::pair<int, int>> out;
  for (int t = 0; t < w.tiers; t++)
    for (int x = 0; x < w.gx; x++)
      for (int y = 0; y < w.gy; y++) out.push_back({w.Cell(x, y, t)->via_cap, w.Cell(x, y, t)->via_num});
  return out;
}

// A grid world whose end also frees what the variants leave to the caller: the relaxations take
// mapped nets out of the net list (their sub-nets would no longer be freed with the list) and
// leave the mapped nets' candidate lists on their vias.
struct VariantWorld : GridWorld {
  using GridWorld::GridWorld;
  ~VariantWorld() {
    FreeNetListNodes(multi);
    for (NET* n : d.nets) {
      if (n->sv_num <= 0 || n->neta == nullptr) continue;
      NETLIST* item = static_cast<NETLIST*>(calloc(1, sizeof(NETLIST)));
      item->p_net = n;
      item->p_nxt = multi;
      multi = item;
    }
    DeleteCandidateGridListForNets(multi);
  }
};

// Standard output of f.
template <class F>
std::string Captured(F f) {
  testing::internal::CaptureStdout();
  f();
  return testing::internal::GetCapturedStdout();
}

// Times printed as %.2f replaced by T, for comparing reports and records.
inline std::string MaskTimes(const std::string& s) {
  return std::regex_replace(s, std::regex("(time:|Time:|ubtime1:|lrtime:)[0-9]+\\.[0-9]+"), "$1T");
}

// A fresh run state and scratch working directory for every test.
class VariantTest : public ::testing::Test {
 protected:
  void SetUp() override { ResetRunState(); }
  void TearDown() override { ResetRunState(); }
  ScratchDir dir;
  InDir in{dir.path()};
};

}  // namespace fptest

#endif
