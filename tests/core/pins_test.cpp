/*
 * Checks where pins without a position are placed on a block's sides or around the chip, and how a
 * block's nets and pins are gathered into lists. Each test links a small circuit by hand, runs the
 * function on it and compares coordinates or list order with values worked out beforehand.
 * Positions are read back through p_pinc, which the placement functions fill in for pins that lack
 * one.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "core/circuit.h"
#include "core/parameters.h"
#include "core/pins.h"

namespace {

// A block of class cw x ch with the given number of pins, none with a class.
BLOCK* MakeBlock(double cw, double ch, int pins) {
  BLOCK* b = NewBlk();
  b->p_blkc = NewBlkc();
  b->p_blkc->w = cw;
  b->p_blkc->h = ch;
  for (int i = 0; i < pins; i++) {
    PIN* p = NewPin();
    p->p_blk = b;
    // Appended at the end so that list order is creation order.
    PIN** tail = &b->p_pin;
    while (*tail != nullptr) tail = &(*tail)->p_nxt;
    *tail = p;
    b->pin_no++;
  }
  return b;
}

// Reads the pins' offsets in list order. MakeBlock leaves p_pinc null, so this may be called only
// after SetBlockPinPositions has given every pin a class.
std::vector<std::pair<double, double>> Offsets(BLOCK* b) {
  std::vector<std::pair<double, double>> r;
  for (PIN* p = b->p_pin; p != nullptr; p = p->p_nxt) r.push_back({p->p_pinc->x, p->p_pinc->y});
  return r;
}

TEST(SetBlockPinPositions, DefaultPinsGoAroundTheSides) {
  FPPARAMETERS prm;
  memset(&prm, 0, sizeof prm);
  prm.pin_at_center = 0;
  // The expected order is left, top, then bottom. Three pins take one slot per side, at its
  // middle; with five there are two slots per side, at thirds, so the left pins sit at 20/3 and
  // 40/3 and the fifth pin takes the bottom's first slot, at 40/3 and not at 20.
  struct Case {
    int pins;
    std::vector<std::pair<double, double>> expect;
  } cases[] = {
      {3, {{0, 10}, {20, 20}, {20, 0}}},
      {5, {{0, 20.0 / 3}, {0, 40.0 / 3}, {40.0 / 3, 20}, {80.0 / 3, 20}, {40.0 / 3, 0}}},
  };
  for (const Case& c : cases) {
    BLOCK* b = MakeBlock(40, 20, c.pins);
    SetBlockPinPositions(b, &prm);
    auto got = Offsets(b);
    ASSERT_EQ(got.size(), c.expect.size());
    for (size_t i = 0; i < got.size(); i++) {
      EXPECT_DOUBLE_EQ(got[i].first, c.expect[i].first) << c.pins << " pins, pin " << i;
      EXPECT_DOUBLE_EQ(got[i].second, c.expect[i].second) << c.pins << " pins, pin " << i;
    }
  }
}

TEST(SetBlockPinPositions, PinsAtCentreAndExistingClassesKept) {
  FPPARAMETERS prm;
  memset(&prm, 0, sizeof prm);
  prm.pin_at_center = 1;
  BLOCK* b = MakeBlock(40, 20, 3);
  PINCLASS* own = NewPinc();
  own->x = 1;
  own->y = 2;
  // Only the first pin has a class; the other two must get the centre of 40 x 20, (20, 10), and
  // the mix must print the message checked below.
  b->p_pin->p_pinc = own;
  testing::internal::CaptureStdout();
  SetBlockPinPositions(b, &prm);
  std::string out = testing::internal::GetCapturedStdout();
  auto got = Offsets(b);
  EXPECT_EQ(got[0], std::make_pair(1.0, 2.0));
  EXPECT_EQ(got[1], std::make_pair(20.0, 10.0));
  EXPECT_EQ(got[2], std::make_pair(20.0, 10.0));
  EXPECT_NE(out.find("Some pins have positions while some pins have no positions!"), std::string::npos);
}

TEST(SetExtPinPositions, PadsWithoutCellsGoAroundTheChip) {
  BLOCK* design = NewBlk();
  design->p_blkc = NewBlkc();
  design->w = 100;
  design->h = 50;
  std::vector<PIN*> pads;
  for (int i = 0; i < 8; i++) {
    PIN* p = NewPin();
    p->id = i + 1;
    p->p_blk = design;
    PIN** tail = &design->p_pin;
    while (*tail != nullptr) tail = &(*tail)->p_nxt;
    *tail = p;
    pads.push_back(p);
  }
  SetExtPinPositions(design);
  EXPECT_DOUBLE_EQ(pads[0]->x, 0);
  EXPECT_DOUBLE_EQ(pads[0]->y, 50.0 / 3);
  EXPECT_DOUBLE_EQ(pads[0]->p_pinc->x, 0);
  // The class holds the position as a fraction of the chip: 50/3 of 50 is 1/3.
  EXPECT_DOUBLE_EQ(pads[0]->p_pinc->y, 1.0 / 3);
  EXPECT_DOUBLE_EQ(pads[2]->x, 100.0 / 3);  // top side
  EXPECT_DOUBLE_EQ(pads[2]->y, 50);
  EXPECT_DOUBLE_EQ(pads[7]->x, 100);  // right side, second slot
  EXPECT_DOUBLE_EQ(pads[7]->p_pinc->y, 2.0 / 3);
  int classes = 0;
  for (PINCLASS* pc = design->p_blkc->p_pinc; pc != nullptr; pc = pc->p_nxt) classes++;
  EXPECT_EQ(classes, 8);
}

TEST(SetExtPinPositions, PadOfATurnedPadCellSitsAtItsCentre) {
  BLOCK* design = NewBlk();
  design->p_blkc = NewBlkc();
  design->w = 400;
  design->h = 200;
  BLOCK* cell = NewBlk();
  cell->p_blkc = NewBlkc();
  cell->p_blkc->w = 10;
  cell->p_blkc->h = 4;
  // Turned, the 10 x 4 cell is 4 wide and 10 high, so its centre is (100 + 2, 50 + 5).
  cell->dir = 1;
  cell->x_min = 100;
  cell->y_min = 50;
  PIN* pad = NewPin();
  pad->id = 1;
  pad->p_blk = cell;
  design->p_pin = pad;
  SetExtPinPositions(design);
  EXPECT_DOUBLE_EQ(pad->x, 102);
  EXPECT_DOUBLE_EQ(pad->y, 55);
  EXPECT_EQ(pad->p_blk, design);
  EXPECT_DOUBLE_EQ(pad->p_pinc->x, 102.0 / 400);
}

TEST(FindExtNetsForBlocks, BlockNetsFollowTheNetListOrder) {
  BLOCK* design = NewBlk();
  BLOCK* b = NewBlk();
  design->p_blk = b;
  NET* nets[3];
  for (int i = 0; i < 3; i++) {
    nets[i] = NewNet();
    nets[i]->id = i + 1;
    nets[i]->w = 2.0;
    PIN* pin = NewPin();
    pin->p_blk = b;
    pin->p_net = nets[i];
    PINLIST* pl = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
    pl->p_pin = pin;
    nets[i]->p_pin_list = pl;
  }
  nets[0]->p_nxt = nets[1];
  nets[1]->p_nxt = nets[2];
  design->p_inet = nets[0];
  FindExtNetsForBlocks(design);
  NETLIST* l = b->p_enet_list;
  for (int i = 0; i < 3; i++, l = l->p_nxt) {
    ASSERT_NE(l, nullptr);
    EXPECT_EQ(l->p_net, nets[i]);
  }
  EXPECT_EQ(l, nullptr);
  // Three nets of weight 2.0, each with one pin on the block, add up to 6.
  EXPECT_EQ(b->d, 6);

  // The test sets p_blk in the pins but never links them into p_pin, so the list and pin_no must
  // come from the calls.
  SetPinListForBlocks(design);
  EXPECT_EQ(b->pin_no, 3);
  int pins = 0;
  for (PIN* p = b->p_pin; p != nullptr; p = p->p_nxt) pins++;
  EXPECT_EQ(pins, 3);
}

}  // namespace
