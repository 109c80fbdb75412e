// Hand-placed designs for the via-planning tests: a design record of a given chip size, placed
// blocks on tiers, pads and nets whose pins sit at given absolute positions.
#ifndef FP_TESTS_VIA_FIXTURE_H
#define FP_TESTS_VIA_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "core/circuit.h"
#include "via/signalvia.h"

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
      delete[] n->viaa;
      delete[] n->neta;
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

}  // namespace fptest

#endif
