// The nets of the optimisers' moves in flat arrays: every net's pins in one table (block pins
// with their offsets for every orientation, other pins read at their position), each block's
// net ids, and each net's extent kept from one selection to the next.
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

  // Builds the table for nets 1..count of nets_in and blocks 1..n of blocks, unless it was
  // built for these arrays since the last Clear(). The nets' pin lists and weights, the pins'
  // class offsets, the blocks' net lists, classes and parents must stay as they are until the
  // next Clear().
  void Attach(NET** nets_in, int count, BLOCK** blocks, int n);
  // Forgets the table (a new circuit or new work areas follow).
  void Clear();
  // Whether the table was built for these arrays and not forgotten since.
  bool AttachedTo(NET** nets, int count, BLOCK** blocks, int n) const {
    return attached_ && nets == neta_ && count == ntmax_ && blocks == blka_ && n == n_;
  }

  // Horizontal and vertical extent of net i (1..ntmax): a block pin at the block's position
  // plus its parent's plus the offset of its orientation (half its size with pin_at_center),
  // any other pin at its position. False, with 0 x 0, for a net without pins.
  bool Extent(int i, const Override& mp, int pin_at_center, double* ex, double* ey) const;

  // Brings the stored extents up to the blocks and pins as they stand (no override).
  void Refresh(int pin_at_center);
  bool HasPins(int i) const { return has_pins_[i] != 0; }
  double ExtentX(int i) const { return ex_[i]; }
  double ExtentY(int i) const { return ey_[i]; }
  // Weight of net i as it was when the table was built.
  double Weight(int i) const { return weight_[i]; }

  // Ids of the nets of block k's net list (1..n), in list order, those outside 1..ntmax left out.
  const int* BlockNetsBegin(int k) const { return block_nets_.data() + block_net_first_[k]; }
  const int* BlockNetsEnd(int k) const { return block_nets_.data() + block_net_first_[k + 1]; }
  // Whether every entry of block k's net list is a net of the table (neta[its id]), so that
  // BlockNets gives the whole list.
  bool ListsTableNets(int k) const { return block_list_whole_[k] != 0; }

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
  NET** neta_ = nullptr;
  BLOCK** blka_ = nullptr;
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

// The table of the optimisers' moves: the selection attaches it on its first move after
// InitMoveWorkAreas, ReleaseMoveWorkAreas and InitMoveWorkAreas forget it, and the search reads
// it while it is attached to the circuit it works on.
NetBoxes& MoveNetBoxes();
// The table of the moves when it is attached to the run's nets (neta, ntmax) and to the blocks
// `blocks` (blocks[0] the design record), otherwise null.
const NetBoxes* MoveNetBoxesFor(BLOCK** blocks);

#endif
