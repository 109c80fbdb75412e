// The nets of the optimisers' moves in flat arrays: every net's pins in one table (block pins
// with their offsets for every orientation, other pins read at their position), each block's
// net ids, and each net's extent kept from one selection to the next.
//
// The table is a cache that outlives a move. It holds a copy of what the moves read of one
// circuit's nets (pins, offsets, weights, the blocks' net ids) and the nets' extents as of its
// last Refresh. Attach builds it for the arrays it is given, and from then on it is that
// circuit's table until Clear: it never compares addresses to tell circuits apart, so whoever
// frees, replaces or rewires the circuit's records (nets, pins, blocks, classes) clears it
// first. Refresh brings the extents up to the places of the blocks and pins.
#ifndef FP_FLOORPLAN_NETBOX_H
#define FP_FLOORPLAN_NETBOX_H

#include <vector>

#include "core/circuit.h"

class NetBoxes {
 public:
  // A block measured in another orientation and size than its own: the moving block at a
  // candidate. An id of no block (-1) measures every block as it stands.
  struct Override {
    int id;
    int dir;
    double w, h;
  };
  static constexpr Override kNone{-1, 0, 0.0, 0.0};

  // Builds the table for nets 1..count of nets_in and blocks 1..n of blocks, replacing whatever
  // it held. The nets' pin lists and weights, the pins' class offsets, the blocks' net lists,
  // classes and parents must stay as they are, and none of them may be freed, until Clear().
  void Attach(NET** nets_in, int count, BLOCK** blocks, int n);
  // Forgets the table (a new circuit or new work areas follow).
  void Clear();
  // Whether Attach built the table and no Clear came since.
  bool Attached() const { return attached_; }

  // Horizontal and vertical extent of net i (1..ntmax): a block pin at the block's position
  // plus its parent's plus the offset of its orientation (half its size with pin_at_center),
  // any other pin at its position. False, with 0 x 0, for a net without pins.
  bool Extent(int i, const Override& mp, int pin_at_center, double* ex, double* ey) const;

  // Brings the stored extents up to the blocks and pins as they stand (no override).
  void Refresh(int pin_at_center);
  // HasPins, ExtentX and ExtentY hold the values of the last Refresh (Extent(i, kNone) then).
  bool HasPins(int i) const { return has_pins_[i] != 0; }
  double ExtentX(int i) const { return ex_[i]; }
  double ExtentY(int i) const { return ey_[i]; }
  // Weight of net i as it was when the table was built.
  double Weight(int i) const { return weight_[i]; }

  // Ids of the nets of block k's net list (1..n), in list order, those outside 1..ntmax left out.
  const int* BlockNetsBegin(int k) const { return block_nets_.data() + block_net_first_[k]; }
  const int* BlockNetsEnd(int k) const { return block_nets_.data() + block_net_first_[k + 1]; }
  // Whether k is a block of the table (1..n) and every entry of its net list is a net of the
  // table (neta[its id]), so that BlockNets gives the whole list.
  bool ListsTableNets(int k) const { return k >= 1 && k <= n_ && block_list_whole_[k] != 0; }

  // The pins of net i are PinsBegin(i) .. PinsEnd(i) - 1, in the order of its pin list: pin k
  // is PinOf(k), and PinBlock(k) its block for a block pin (null for a pin at its own position).
  int PinsBegin(int i) const { return pin_first_[i]; }
  int PinsEnd(int i) const { return pin_first_[i + 1]; }
  PIN* PinOf(int k) const { return pin_ptr_[k]; }
  const BLOCK* PinBlock(int k) const { return pin_place_[k] >= 0 ? blocks_[pin_place_[k]] : nullptr; }

 private:
  // What a block's pins are measured from, as last seen by Refresh.
  struct BlockState {
    double x, y, px, py, w, h;
    int dir;
  };
  struct PointState {
    double x, y;
  };

  static BlockState StateOf(const BLOCK* b);
  static bool Same(const BlockState& a, const BlockState& b);
  static bool Same(const PointState& a, const PointState& b);
  void MarkNets(const std::vector<int>& first, const std::vector<int>& nets, int place);

  bool attached_ = false;
  int ntmax_ = 0, n_ = 0;

  // Net i's pins are k = pin_first_[i] .. pin_first_[i+1]-1. pin_place_[k] >= 0 is a block pin
  // of blocks_[pin_place_[k]], otherwise a pin measured at its own position,
  // points_[-1 - pin_place_[k]]. A block pin keeps the four values its offsets take in the eight
  // orientations, pin_off_[4k..4k+3] (class x, class y, class width - x, class height - y); the
  // pins of a block without a class are measured through the block as it stands (pin_ptr_).
  std::vector<int> pin_first_;
  std::vector<int> pin_place_;
  std::vector<double> pin_off_;
  std::vector<PIN*> pin_ptr_;
  std::vector<double> weight_;  // net weights (constant while attached)
  std::vector<int> block_net_first_;
  std::vector<int> block_nets_;
  std::vector<char> block_list_whole_;

  // The stored extents. Invariant: after Refresh, for every net, has_pins_, ex_ and ey_ are
  // what Extent(i, kNone) gives with the blocks and pins as they stand. Each block or other
  // pin a net reaches keeps the inputs of the last measure (BlockState: position, parent's
  // position, size, orientation; PointState: position); Refresh measures again exactly the
  // nets of the places whose inputs changed bit for bit (or all when pin_at_center changed),
  // and everything else an extent reads is constant while the table is attached.
  bool measured_ = false;
  int pin_at_center_ = 0;
  std::vector<const BLOCK*> blocks_;  // places that are blocks, with their states and nets
  std::vector<char> block_has_class_;
  std::vector<BlockState> block_state_;
  std::vector<int> block_place_net_first_, block_place_nets_;
  std::vector<const PIN*> points_;  // places that are other pins
  std::vector<PointState> point_state_;
  std::vector<int> point_net_first_, point_nets_;
  std::vector<char> has_pins_;
  std::vector<double> ex_, ey_;
  std::vector<char> dirty_;
  std::vector<int> dirty_list_;
};

// The table of the optimisers' moves. The selection attaches it to the run's circuit on its
// first move after the table was cleared and refreshes it on every move; InitMoveWorkAreas,
// ReleaseMoveWorkAreas and ResetRunState (through ResetMoveNetBoxes) clear it.
NetBoxes& MoveNetBoxes();
// The table of the moves, attached first to nets 1..count and blocks 1..n of these arrays when
// it is not attached: the selection's call on every move.
NetBoxes& AttachMoveNetBoxes(NET** nets, int count, BLOCK** blocks, int n);
// The table of the moves while it is attached, otherwise null. The search's wire functions and
// via counts read it in place of the net lists: they run inside a move, on the circuit the
// selection attached.
const NetBoxes* AttachedMoveNetBoxes();
// Forgets the table of the moves (tests, between circuits).
void ResetMoveNetBoxes();

#endif
