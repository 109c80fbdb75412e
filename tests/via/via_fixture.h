// Hand-placed designs for the via-planning tests: a design record of a given chip size, placed
// blocks on tiers, pads and nets whose pins sit at given absolute positions.
#ifndef FP_TESTS_VIA_FIXTURE_H
#define FP_TESTS_VIA_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/circuit.h"
#include "via/demand.h"
#include "via/signalvia.h"
#include "via/vialist.h"

namespace fptest {

class ViaDesign {
 public:
  ViaDesign(double w, double h) {
    ResetViaState();
    design = NewBlk();
    design->w = w;
    design->h = h;
  }
  ~ViaDesign() {
    for (NET* n : nets) {
      for (PINLIST* p = n->p_pin_list; p != nullptr;) {
        PINLIST* nx = p->p_nxt;
        if (p->p_pin->id == 0) free(p->p_pin);
        free(p);
        p = nx;
      }
      free(n->viaa);
      free(n->neta);
      free(n);
    }
    for (PIN* p : pads) free(p);
    for (BLOCK* b : blocks) free(b);
    free(design);
    ResetViaState();
  }
  ViaDesign(const ViaDesign&) = delete;
  ViaDesign& operator=(const ViaDesign&) = delete;

  // A placed block, appended at the end of the design's block list.
  BLOCK* AddBlock(double x, double y, double w, double h, int tier) {
    BLOCK* b = NewBlk();
    b->id = static_cast<int>(blocks.size()) + 1;
    b->x = x;
    b->y = y;
    b->w = w;
    b->h = h;
    b->area = w * h;
    b->tier = tier;
    b->p_parent = design;
    if (blocks.empty()) design->p_blk = b;
    else blocks.back()->p_nxt = b;
    blocks.push_back(b);
    design->blk_no = static_cast<int>(blocks.size());
    return b;
  }

  // A pad at (x, y) (tier 0).
  PIN* AddPad(double x, double y) {
    PIN* p = NewPin();
    p->id = 1000 + static_cast<int>(pads.size());
    p->p_blk = design;
    p->x = x;
    p->y = y;
    pads.push_back(p);
    return p;
  }

  struct PinAt {
    int block;  // 1-based block number, or 0 for a pad
    double x, y;
  };

  // A net whose pins are the given block pins (block >= 1) or pads (block 0), in that order in
  // its pin list; appended at the end of the design's net list.
  NET* AddNet(const std::vector<PinAt>& pins) {
    NET* n = NewNet();
    n->id = static_cast<int>(nets.size()) + 1;
    n->w = 1.0;
    PINLIST** tail = &n->p_pin_list;
    for (const PinAt& at : pins) {
      PIN* p;
      if (at.block == 0) {
        p = AddPad(at.x, at.y);
      } else {
        p = NewPin();
        p->p_blk = blocks[static_cast<size_t>(at.block - 1)];
        p->p_net = n;
        p->x = at.x;
        p->y = at.y;
      }
      PINLIST* node = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
      node->p_pin = p;
      *tail = node;
      tail = &node->p_nxt;
      n->d++;
    }
    if (nets.empty()) design->p_inet = n;
    else nets.back()->p_nxt = n;
    nets.push_back(n);
    design->net_no = static_cast<int>(nets.size());
    return n;
  }

  BLOCK* design = nullptr;
  std::vector<BLOCK*> blocks;
  std::vector<PIN*> pads;
  std::vector<NET*> nets;
};

// Parameters of a grid of gx x gy cells (dimension mode) or of sx x sy cells (size mode).
inline FPPARAMETERS GridParams(int set, int gx, int gy, double sx, double sy) {
  FPPARAMETERS p{};
  p.sv_gridsize_set = set;
  p.sv_gridx = gx;
  p.sv_gridy = gy;
  p.sv_sizex = sx;
  p.sv_sizey = sy;
  return p;
}

// The grids of `tiers` tiers over the design's chip, gx x gy cells each (dimension mode).
inline SIGGRID**** DimensionGrid(BLOCK* design, int gx, int gy, int tiers, SGDIM* dim) {
  FPPARAMETERS p = GridParams(0, gx, gy, 0, 0);
  *dim = SGDIM{};
  dim->layer = tiers;
  return BuildGridsForViaPlanning(design, dim, &p);
}

// A design of `tiers` tiers on a gx x gy grid of 10 x 10 cells whose capacities on every tier
// above 0 are given column by column (caps[x * gy + y]); block t+1 sits on tier t for the nets'
// pins. The test adds nets, then Build() makes the grid, the via lists and the expected demand.
struct GridWorld {
  GridWorld(int gx_, int gy_, const std::vector<int>& caps, int tiers_ = 2)
      : d(10.0 * gx_, 10.0 * gy_), gx(gx_), gy(gy_), tiers(tiers_), caps_(caps), la_sv_num(tiers_ > 0 ? tiers_ : 1, 0) {
    for (int t = 0; t < tiers; t++) d.AddBlock(0, 0, 1, 1, t);
  }
  ~GridWorld() {
    FreeSubNet(multi);
    FreeViaList(layervia, tiers);
    free(layervia);
    FreeSigGrid(grid, &dim);
  }
  GridWorld(const GridWorld&) = delete;
  GridWorld& operator=(const GridWorld&) = delete;

  // A two-tier net between a pad at (x0, y0) and a pin of the tier-1 block at (x1, y1).
  NET* Net(double x0, double y0, double x1, double y1) { return d.AddNet({{0, x0, y0}, {2, x1, y1}}); }
  void Build() {
    grid = DimensionGrid(d.design, gx, gy, tiers, &dim);
    for (int t = 1; t < tiers; t++)
      for (int x = 0; x < gx; x++)
        for (int y = 0; y < gy; y++) grid[t][x][y]->ws = caps_[static_cast<size_t>(x * gy + y)] * 25.0 + 1.0;
    la_cap.assign(static_cast<size_t>(tiers), 0);
    BLOCK* keep = d.design->p_blk;
    d.design->p_blk = nullptr;  // capacities come from the ws values set above
    CalWSDistribution(d.design, tiers, grid, &dim, la_cap.data());
    d.design->p_blk = keep;
    testing::internal::CaptureStdout();
    layervia = ConstructViaListForLayers(d.design->p_inet, tiers, la_sv_num.data(), multi);
    testing::internal::GetCapturedStdout();
    SetExpectedValueForGridVia(multi, grid, &dim, tiers);
  }
  SIGGRID* Cell(int x, int y, int t = 1) { return grid[t][x][y]; }

  ViaDesign d;
  int gx, gy, tiers;
  std::vector<int> caps_;
  SGDIM dim{};
  SIGGRID**** grid = nullptr;
  SIGVIA** layervia = nullptr;
  NETLIST* multi = nullptr;
  std::vector<int> la_sv_num;
  std::vector<int> la_cap;
};

}  // namespace fptest

#endif
