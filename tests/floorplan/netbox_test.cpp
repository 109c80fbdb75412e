// The selection's net boxes: the flat pin table measures every net as its pin list does, and
// the stored extents stay those of the blocks and pins as they stand, whatever moves between
// two refreshes.
#include "floorplan/netbox.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "common/tier_design.h"
#include "core/run.h"
#include "floorplan/move_fixture.h"
#include "floorplan/objective.h"
#include "floorplan/wirefunc.h"

namespace {

using fptest::TierDesign;

bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// The extent of a net measured along its pin list, with block `mp.id` in the override's
// orientation and size.
bool ListExtent(const NET* net, const NetBoxes::Override& mp, int pin_at_center, double* ex, double* ey) {
  double min_x = 2147483647.0, min_y = 2147483647.0, max_x = -1.0, max_y = -1.0;
  bool any = false;
  for (const PINLIST* pl = net != nullptr ? net->p_pin_list : nullptr; pl != nullptr; pl = pl->p_nxt) {
    const PIN* pin = pl->p_pin;
    if (pin == nullptr) continue;
    double x = pin->x, y = pin->y;
    if (pin->id == 0 && pin->p_blk != nullptr) {
      const BLOCK* b = pin->p_blk;
      const bool moving = b->id == mp.id;
      BlockPinPosition(pin, b, moving ? mp.dir : b->dir, moving ? mp.w : b->w, moving ? mp.h : b->h, pin_at_center,
                       &x, &y);
    }
    any = true;
    if (x < min_x) min_x = x;
    if (x > max_x) max_x = x;
    if (y < min_y) min_y = y;
    if (y > max_y) max_y = y;
  }
  *ex = any ? max_x - min_x : 0.0;
  *ey = any ? max_y - min_y : 0.0;
  return any;
}

// A random design whose blocks stand at random places in random orientations (sizes swapped
// in the odd ones), with a net without pins, a pin list entry without a pin and a block without
// a class among them.
struct BoxWorld {
  explicit BoxWorld(unsigned seed) : rng(seed) {
    fptest::BuildRandomDesign(d, 14, 5, 30, seed, true);
    d.AddNet({});
    d.Finish();
    PINLIST* hole = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
    hole->p_nxt = d.nets[0]->p_pin_list;
    d.nets[0]->p_pin_list = hole;
    d.blocks[3]->p_blkc = nullptr;  // measured through its current size
    d.design->x = 2.5;
    d.design->y = -1.0;
    for (int i = 1; i <= d.n(); ++i) Shuffle(i);
  }
  // New place, orientation and size of block i.
  void Shuffle(int i) {
    BLOCK* b = d.blocks[static_cast<size_t>(i)];
    b->x = std::uniform_real_distribution<double>(0, 100)(rng);
    b->y = std::uniform_real_distribution<double>(0, 100)(rng);
    b->dir = static_cast<int>(rng() % 8);
    const double cw = b->p_blkc != nullptr ? b->p_blkc->w : 7.0, ch = b->p_blkc != nullptr ? b->p_blkc->h : 3.0;
    b->w = (b->dir & 1) ? ch : cw;
    b->h = (b->dir & 1) ? cw : ch;
  }
  // Every net's stored extent against its pin list.
  void ExpectCurrent(const NetBoxes& boxes, int pin_at_center, const std::string& where) const {
    for (int i = 1; i <= ntmax; ++i) {
      double ex, ey;
      const bool any = ListExtent(neta[i], NetBoxes::kNone, pin_at_center, &ex, &ey);
      EXPECT_EQ(boxes.HasPins(i), any) << where << " net " << i;
      EXPECT_TRUE(SameBits(boxes.ExtentX(i), ex) && SameBits(boxes.ExtentY(i), ey))
          << where << " net " << i << ": stored " << boxes.ExtentX(i) << " x " << boxes.ExtentY(i) << ", pins " << ex
          << " x " << ey;
      EXPECT_EQ(boxes.Weight(i), neta[i]->w) << where << " net " << i;
    }
  }
  TierDesign d;
  std::mt19937 rng;
};

// Each net measured through the table, with and without the moving block's override, in both
// pin modes and every orientation, is its pin list's measure bit for bit.
TEST(NetBoxes, TableMeasuresAsThePinLists) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    BoxWorld w(seed);
    NetBoxes boxes;
    boxes.Attach(neta, ntmax, blka, w.d.n());
    for (int pac = 0; pac <= 1; ++pac)
      for (int dir = -1; dir < 8; ++dir) {
        const int mv = 1 + static_cast<int>(seed % 5);
        const BLOCK* b = blka[mv];
        const NetBoxes::Override mp =
            dir < 0 ? NetBoxes::kNone : NetBoxes::Override{mv, dir, (dir & 1) ? b->h : b->w, (dir & 1) ? b->w : b->h};
        for (int i = 1; i <= ntmax; ++i) {
          double ex, ey, rx, ry;
          const bool any = boxes.Extent(i, mp, pac, &ex, &ey);
          EXPECT_EQ(any, ListExtent(neta[i], mp, pac, &rx, &ry));
          EXPECT_TRUE(SameBits(ex, rx) && SameBits(ey, ry))
              << "seed " << seed << " pin_at_center " << pac << " dir " << dir << " net " << i;
        }
      }
  }
}

// The invariant of the stored extents: after every refresh each one is what the pin list gives
// now, whatever changed since the last refresh (a few blocks moved, turned or resized, the
// parent moved, a pad moved, the block without a class resized, the pin mode switched).
TEST(NetBoxes, RefreshKeepsEveryExtentCurrent) {
  BoxWorld w(7);
  NetBoxes boxes;
  boxes.Attach(neta, ntmax, blka, w.d.n());
  int pac = 0;
  boxes.Refresh(pac);
  w.ExpectCurrent(boxes, pac, "first refresh");
  for (int round = 0; round < 40; ++round) {
    const std::string where = "round " + std::to_string(round);
    switch (round % 6) {
      case 0:
        w.Shuffle(1 + static_cast<int>(w.rng() % 14));
        break;
      case 1:
        blka[2]->x += 0.125;  // one coordinate of one block
        break;
      case 2:
        pada[1 + static_cast<int>(w.rng() % 5)]->y += 3.0;
        break;
      case 3:
        blka[3]->w += 1.0;  // no class: its pins follow its size
        break;
      case 4:
        w.d.design->x += 1.0;
        break;
      default:
        pac = 1 - pac;
        break;
    }
    boxes.Refresh(pac);
    w.ExpectCurrent(boxes, pac, where);
    // An unchanged design keeps every extent.
    boxes.Refresh(pac);
    w.ExpectCurrent(boxes, pac, where + " again");
  }
}

// Every Attach builds the table again, after Clear or over another circuit, and it reads the
// circuit as it is then.
TEST(NetBoxes, AttachFollowsTheCircuit) {
  BoxWorld a(11);
  NetBoxes boxes;
  boxes.Attach(neta, ntmax, blka, a.d.n());
  boxes.Refresh(0);
  a.ExpectCurrent(boxes, 0, "first design");
  neta[2]->w = 9.0;
  boxes.Clear();
  boxes.Attach(neta, ntmax, blka, a.d.n());
  boxes.Refresh(0);
  a.ExpectCurrent(boxes, 0, "after Clear");
  BoxWorld b(12);
  boxes.Attach(neta, ntmax, blka, b.d.n());
  boxes.Refresh(0);
  b.ExpectCurrent(boxes, 0, "second design");
}

// The moves' table across ResetRunState, as a test set-up or a later run in one process meets
// it: after the reset nothing reads the first circuit. The readers find no table, and the
// selection's attach builds the second circuit's table. The two circuits have the same counts,
// so a table left attached to the first would pass for the second's by its size.
TEST(NetBoxes, ResetRunStateForgetsTheCircuit) {
  ResetRunState();
  BoxWorld first(1);
  AttachMoveNetBoxes(neta, ntmax, blka, first.d.n()).Refresh(0);
  ASSERT_NE(AttachedMoveNetBoxes(), nullptr);
  const int blocks_first = first.d.n(), nets_first = ntmax;

  ResetRunState();
  EXPECT_EQ(AttachedMoveNetBoxes(), nullptr);
  BoxWorld second(51);
  ASSERT_EQ(second.d.n(), blocks_first);
  ASSERT_EQ(ntmax, nets_first);
  const NetBoxes& boxes = AttachMoveNetBoxes(neta, ntmax, blka, second.d.n());
  MoveNetBoxes().Refresh(0);
  second.ExpectCurrent(boxes, 0, "second circuit");
  for (int k = 1; k <= second.d.n(); ++k) {
    std::vector<int> want;
    for (const NETLIST* nl = blka[k]->p_enet_list; nl != nullptr; nl = nl->p_nxt) want.push_back(nl->p_net->id);
    EXPECT_EQ(std::vector<int>(boxes.BlockNetsBegin(k), boxes.BlockNetsEnd(k)), want) << "block " << k;
  }
  ResetRunState();
}

// A block's net ids are those of its net list, in list order, repeats kept.
TEST(NetBoxes, BlockNetsFollowTheNetLists) {
  BoxWorld w(5);
  NetBoxes boxes;
  boxes.Attach(neta, ntmax, blka, w.d.n());
  for (int k = 1; k <= w.d.n(); ++k) {
    std::vector<int> want;
    for (const NETLIST* nl = blka[k]->p_enet_list; nl != nullptr; nl = nl->p_nxt)
      if (nl->p_net != nullptr) want.push_back(nl->p_net->id);
    EXPECT_EQ(std::vector<int>(boxes.BlockNetsBegin(k), boxes.BlockNetsEnd(k)), want) << "block " << k;
  }
}

// A move world of 16 blocks, 5 pads and 40 nets that may reach a block twice.
movetest::WorldSpec Spec(unsigned seed, int tiers) {
  movetest::WorldSpec spec;
  spec.seed = seed;
  spec.n = 16;
  spec.tiers = tiers;
  spec.pads = 5;
  spec.nets = 40;
  spec.repeats = true;
  return spec;
}

// Every pin's position, net by net.
std::vector<double> PinPositions(const fptest::TierDesign& d) {
  std::vector<double> at;
  for (const NET* net : d.nets)
    for (const PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      at.push_back(pl->p_pin->x);
      at.push_back(pl->p_pin->y);
    }
  return at;
}

// The search builds the moving block's wire functions from the moves' table where the table
// holds the circuit and the block's whole net list, from the lists otherwise: the functions are
// the same bit for bit, and so are the places where the pins are left. One world has a net
// missing from the net array, so the blocks on it take the lists.
TEST(NetBoxes, WireFunctionsFromTheTableAreThoseOfTheLists) {
  static NetRel from_lists, from_table;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    movetest::MoveWorld w(Spec(seed, 1));
    std::mt19937 rng(seed);
    std::uniform_real_distribution<double> pos(0.0, 60.0);
    for (int i = 1; i <= w.n; ++i) {
      blka[i]->x = pos(rng);
      blka[i]->y = pos(rng);
    }
    for (size_t k = 1; k < w.d.pads.size(); ++k) {
      w.d.pads[k]->x = pos(rng);
      w.d.pads[k]->y = pos(rng);
    }
    if (seed == 4) neta[5] = nullptr;
    int table_blocks = 0;
    // Block pins start every build at one mark, so those a build writes show.
    auto mark_block_pins = [&w] {
      for (const NET* net : w.d.nets)
        for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt)
          if (pl->p_pin->id == 0) pl->p_pin->x = pl->p_pin->y = -7.0;
    };
    for (int m = 1; m <= w.n; ++m) {
      MoveNetBoxes().Clear();
      mark_block_pins();
      std::memset(&from_lists, 0, sizeof from_lists);
      SetPLfunc(m, 50.0, 40.0, blka, pada, &from_lists, &w.prm);
      const std::vector<double> pins_lists = PinPositions(w.d);

      MoveNetBoxes().Attach(neta, ntmax, blka, w.n);
      ASSERT_NE(AttachedMoveNetBoxes(), nullptr);
      if (MoveNetBoxes().ListsTableNets(m)) ++table_blocks;
      mark_block_pins();
      std::memset(&from_table, 0, sizeof from_table);
      SetPLfunc(m, 50.0, 40.0, blka, pada, &from_table, &w.prm);
      EXPECT_EQ(std::memcmp(&from_lists, &from_table, sizeof from_table), 0) << "seed " << seed << " block " << m;
      EXPECT_EQ(PinPositions(w.d), pins_lists) << "seed " << seed << " block " << m;
    }
    if (seed == 4) {
      EXPECT_GT(table_blocks, 0);
      EXPECT_LT(table_blocks, w.n);
    } else {
      EXPECT_EQ(table_blocks, w.n);
    }
  }
}

// The via count of a block's nets at each tier, from the moves' table and from the lists, for
// the block and for its working copy; one world has a net missing from the net array.
TEST(NetBoxes, CellViaCountFromTheTableIsThatOfTheLists) {
  for (unsigned seed = 1; seed <= 4; ++seed) {
    movetest::MoveWorld w(Spec(seed, 3));
    if (seed == 4) neta[5] = nullptr;
    for (int m = 1; m <= w.n; ++m) {
      CopyMovingBlock(w.work, blka[m]);
      for (int t = 0; t < 3; ++t) {
        MoveNetBoxes().Clear();
        const int lists = CountInterLayerViasForCell(blka[m], w.q, t, 3);
        const int lists_copy = CountInterLayerViasForCell(w.work, w.q, t, 3);
        MoveNetBoxes().Attach(neta, ntmax, blka, w.n);
        EXPECT_EQ(CountInterLayerViasForCell(blka[m], w.q, t, 3), lists) << "seed " << seed << " block " << m;
        EXPECT_EQ(CountInterLayerViasForCell(w.work, w.q, t, 3), lists_copy) << "seed " << seed << " block " << m;
        EXPECT_EQ(lists, lists_copy);
      }
    }
  }
}

}  // namespace
