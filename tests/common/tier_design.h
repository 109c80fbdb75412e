// Small hand-built designs for the tier-assignment, set-up and objective tests: blocks with their
// classes, pads, nets with pin offsets, the index arrays and a sequence pair.
#ifndef FP_TESTS_COMMON_TIER_DESIGN_H
#define FP_TESTS_COMMON_TIER_DESIGN_H

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "core/circuit.h"
#include "core/globals.h"
#include "core/pins.h"
#include "floorplan/sequence.h"

namespace fptest {

class TierDesign {
 public:
  explicit TierDesign(const char* name = "tdesign") {
    lib = NewBlkc();
    design = NewBlk();
    design->p_blkc = lib;
    if (name != nullptr) {
      design->name = static_cast<char*>(calloc(strlen(name) + 1, 1));
      strcpy(design->name, name);
    }
    blocks.push_back(design);
    pads.push_back(nullptr);
  }

  // A block of class w x h with the next id; appended at the end of the block list.
  BLOCK* AddBlock(double w, double h) {
    BLOCKCLASS* c = NewBlkc();
    c->w = w;
    c->h = h;
    BLOCK* b = NewBlk();
    b->id = static_cast<int>(blocks.size());
    b->p_blkc = c;
    b->w = w;
    b->h = h;
    b->area = w * h;
    b->p_parent = design;
    blocks.push_back(b);
    RelinkBlocks();
    return b;
  }

  // A pad at (x, y); pads are numbered 1..p here and get id n+k in Finish().
  PIN* AddPad(double x, double y) {
    PIN* pad = NewPin();
    pad->id = static_cast<int>(pads.size());
    pad->p_blk = design;
    pad->p_pinc = NewPinc();
    pad->x = x;
    pad->y = y;
    pads.push_back(pad);
    return pad;
  }

  // A net over nodes: k > 0 block id k (offset (cx, cy) from `offsets`, default the origin),
  // k < 0 pad -k. Nets get ids 1, 2, ... in the order they are added.
  NET* AddNet(const std::vector<int>& nodes, double weight = 1.0,
              const std::vector<std::pair<double, double>>& offsets = {}) {
    NET* net = NewNet();
    net->id = static_cast<int>(nets.size()) + 1;
    net->w = weight;
    net->d = static_cast<int>(nodes.size());
    PINLIST** tail = &net->p_pin_list;
    for (size_t i = 0; i < nodes.size(); i++) {
      PIN* pin;
      if (nodes[i] > 0) {
        pin = NewPin();
        pin->id = 0;
        pin->p_blk = blocks[static_cast<size_t>(nodes[i])];
        pin->p_net = net;
        pin->p_pinc = NewPinc();
        if (i < offsets.size()) {
          pin->p_pinc->x = offsets[i].first;
          pin->p_pinc->y = offsets[i].second;
        }
      } else {
        pin = pads[static_cast<size_t>(-nodes[i])];
      }
      PINLIST* pl = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
      pl->p_pin = pin;
      *tail = pl;
      tail = &pl->p_nxt;
    }
    nets.push_back(net);
    return net;
  }

  // Block list in the given id order (default: 1..n).
  void SetListOrder(const std::vector<int>& ids) {
    BLOCK** tail = &design->p_blk;
    for (int id : ids) {
      *tail = blocks[static_cast<size_t>(id)];
      tail = &(*tail)->p_nxt;
    }
    *tail = nullptr;
  }

  // Counts, net list, pad ids n+k, each block's net list, and the process-wide index arrays.
  void Finish() {
    int n = static_cast<int>(blocks.size()) - 1;
    design->blk_no = n;
    design->pin_no = static_cast<int>(pads.size()) - 1;
    design->net_no = static_cast<int>(nets.size());
    design->p_inet = nullptr;
    NET** tail = &design->p_inet;
    for (NET* net : nets) {
      *tail = net;
      tail = &net->p_nxt;
    }
    *tail = nullptr;
    design->p_pin = nullptr;
    for (size_t k = pads.size() - 1; k >= 1; k--) {
      pads[k]->p_nxt = design->p_pin;
      design->p_pin = pads[k];
      pads[k]->id = n + static_cast<int>(k);
    }
    FindExtNetsForBlocks(design);
    neta_v.assign(nets.size() + 1, nullptr);
    for (NET* net : nets) neta_v[static_cast<size_t>(net->id)] = net;
    blka = blocks.data();
    pada = pads.data();
    neta = neta_v.data();
    ntmax0 = ntmax = design->net_no;
  }

  // A sequence pair of the design's size; its tier array from tiers[id] (tiers[0] ignored).
  DualSeq* NewPair(const std::vector<int>& tiers = {}) {
    DualSeq* p = static_cast<DualSeq*>(calloc(1, sizeof(DualSeq)));
    DualSeqInit(p, static_cast<int>(blocks.size()) - 1, 0);
    for (size_t i = 1; i < tiers.size() && i < blocks.size(); i++) p->tier[i] = tiers[i];
    return p;
  }

  int n() const { return static_cast<int>(blocks.size()) - 1; }

  BLOCKCLASS* lib;
  BLOCK* design;
  std::vector<BLOCK*> blocks;  // index = id; 0 the design record
  std::vector<PIN*> pads;      // index = pad number 1..p
  std::vector<NET*> nets;
  std::vector<NET*> neta_v;

 private:
  void RelinkBlocks() {
    std::vector<int> ids;
    for (size_t i = 1; i < blocks.size(); i++) ids.push_back(static_cast<int>(i));
    SetListOrder(ids);
  }
};

// A random design: n blocks (sides 1..20), p pads, m nets of 2..6 pins; with repeats, a block can
// appear several times in one net.
inline void BuildRandomDesign(TierDesign& d, int n, int p, int m, unsigned seed, bool repeats) {
  std::mt19937 rng(seed);
  std::uniform_real_distribution<double> side(1.0, 20.0);
  for (int i = 0; i < n; i++) d.AddBlock(side(rng), side(rng));
  for (int k = 0; k < p; k++) d.AddPad(side(rng) * 5, side(rng) * 5);
  for (int j = 0; j < m; j++) {
    int deg = 2 + static_cast<int>(rng() % 5);
    std::vector<int> nodes;
    std::vector<std::pair<double, double>> offs;
    for (int k = 0; k < deg; k++) {
      int node;
      if (p > 0 && rng() % 5 == 0) {
        node = -(1 + static_cast<int>(rng() % static_cast<unsigned>(p)));
      } else {
        node = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
        if (!repeats)
          for (int other : nodes)
            if (other == node) node = 0;
      }
      if (node == 0) continue;
      nodes.push_back(node);
      offs.push_back({std::uniform_real_distribution<double>(0, 1)(rng), std::uniform_real_distribution<double>(0, 1)(rng)});
    }
    // Offsets as fractions of the block class become absolute offsets inside it.
    for (size_t k = 0; k < nodes.size(); k++)
      if (nodes[k] > 0) {
        BLOCKCLASS* c = d.blocks[static_cast<size_t>(nodes[k])]->p_blkc;
        offs[k].first *= c->w;
        offs[k].second *= c->h;
      }
    d.AddNet(nodes, 1.0 + static_cast<double>(rng() % 3), offs);
  }
  d.Finish();
}

}  // namespace fptest

#endif
