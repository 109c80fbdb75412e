/*
 * Flattens the nets' linked pin lists into index arrays and keeps each net's extent between moves.
 * Attach gives every distinct block or free-standing pin a place and records which nets reach that
 * place. Refresh compares each place with its last seen state, marks the nets of the changed ones
 * and measures only those through Extent. Extent can also be called directly with an override,
 * which leaves the stored values alone. One shared table serves all callers of the free functions
 * at the end.
 */
#include "floorplan/netbox.h"

#include <cstring>
#include <unordered_map>

#include "floorplan/objective.h"

namespace {

// Which of a pin's four offset values (class x, class y, width - x, height - y) is its x and
// which its y offset in orientations 0..7, as PinOffset computes them.
const int kOffX[8] = {0, 1, 0, 1, 2, 3, 2, 3};
// Orientation 5, for example, picks entry 3 (height - y) for x and entry 2 (width - x) for y.
const int kOffY[8] = {1, 2, 3, 0, 1, 2, 3, 0};

// Compares representations, not values: 0.0 and -0.0 differ, while a NaN equals an identical NaN.
// A spurious difference costs just one more measurement.
bool SameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Appends `net` to the list of `place` unless it is already the last one there (the nets are
// visited in order, so this keeps each net once per place).
void AddOnce(std::vector<std::vector<int>>& lists, int place, int net) {
  std::vector<int>& l = lists[static_cast<size_t>(place)];
  if (l.empty() || l.back() != net) l.push_back(net);
}

// Lists of places as one array with first indices.
void Flatten(const std::vector<std::vector<int>>& lists, std::vector<int>* first, std::vector<int>* all) {
  // List p occupies first[p] .. first[p+1]-1, which is why first starts with a 0: the lists {4},
  // {}, {2,7} give first = 0,1,1,3.
  first->assign(1, 0);
  all->clear();
  for (const std::vector<int>& l : lists) {
    all->insert(all->end(), l.begin(), l.end());
    first->push_back(static_cast<int>(all->size()));
  }
}

}  // namespace

// Extent takes its override by reference, so before C++17 this constant needs a definition outside
// the class.
constexpr NetBoxes::Override NetBoxes::kNone;

// The vectors keep their old contents; Attach refills them. With n_ at 0, ListsTableNets answers
// false for every k.
void NetBoxes::Clear() {
  attached_ = measured_ = false;
  ntmax_ = n_ = 0;
}

void NetBoxes::Attach(NET** nets_in, int count, BLOCK** blocks, int n) {
  ntmax_ = count;
  n_ = n;
  attached_ = true;
  measured_ = false;

  // Nets are indexed by id from 1, so slot 0 is a filler, and pin_first_ has one more entry to
  // close the last net's range.
  const size_t nets = static_cast<size_t>(count) + 1;
  pin_first_.assign(nets + 1, 0);
  pin_place_.clear();
  pin_off_.clear();
  pin_ptr_.clear();
  weight_.assign(nets, 0.0);
  blocks_.clear();
  block_has_class_.clear();
  points_.clear();
  std::unordered_map<const BLOCK*, int> block_place;
  std::unordered_map<const PIN*, int> point_place;
  std::vector<std::vector<int>> block_lists, point_lists;
  for (int i = 1; i <= count; ++i) {
    // Set before the null check, so a missing net gets an empty pin range instead of a stale one.
    pin_first_[static_cast<size_t>(i)] = static_cast<int>(pin_place_.size());
    const NET* net = nets_in != nullptr ? nets_in[i] : nullptr;
    if (net == nullptr) continue;
    weight_[static_cast<size_t>(i)] = net->w;
    for (const PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      PIN* pin = pl->p_pin;
      if (pin == nullptr) continue;
      double off[4] = {0.0, 0.0, 0.0, 0.0};
      int place;
      if (pin->id == 0 && pin->p_blk != nullptr) {
        const BLOCK* b = pin->p_blk;
        if (b->p_blkc != nullptr) {
          off[0] = pin->p_pinc != nullptr ? pin->p_pinc->x : 0.0;
          off[1] = pin->p_pinc != nullptr ? pin->p_pinc->y : 0.0;
          off[2] = b->p_blkc->w - off[0];
          off[3] = b->p_blkc->h - off[1];
        }
        // emplace returns the existing index for a known block. The index equals blocks_.size()
        // only when the block is new, and then its parallel entries are appended.
        place = block_place.emplace(b, static_cast<int>(blocks_.size())).first->second;
        if (place == static_cast<int>(blocks_.size())) {
          blocks_.push_back(b);
          block_has_class_.push_back(b->p_blkc != nullptr ? 1 : 0);
          block_lists.emplace_back();
        }
        AddOnce(block_lists, place, i);
      } else {
        const int s = point_place.emplace(pin, static_cast<int>(points_.size())).first->second;
        if (s == static_cast<int>(points_.size())) {
          points_.push_back(pin);
          point_lists.emplace_back();
        }
        AddOnce(point_lists, s, i);
        // Maps point 0 to -1 and point 2 to -3, so the sign alone tells points from blocks.
        place = -1 - s;
      }
      pin_place_.push_back(place);
      // Points store four zeros as well, which keeps the offsets of pin k at 4k.
      pin_off_.insert(pin_off_.end(), off, off + 4);
      pin_ptr_.push_back(pin);
    }
  }
  pin_first_[nets] = static_cast<int>(pin_place_.size());
  Flatten(block_lists, &block_place_net_first_, &block_place_nets_);
  Flatten(point_lists, &point_net_first_, &point_nets_);
  block_state_.assign(blocks_.size(), BlockState{});
  point_state_.assign(points_.size(), PointState{});
  has_pins_.assign(nets, 0);
  ex_.assign(nets, 0.0);
  ey_.assign(nets, 0.0);
  dirty_.assign(nets, 0);
  dirty_list_.clear();
  dirty_list_.reserve(nets);

  block_net_first_.assign(static_cast<size_t>(n) + 2, 0);
  block_nets_.clear();
  block_list_whole_.assign(static_cast<size_t>(n) + 1, 0);
  for (int k = 1; k <= n; ++k) {
    block_net_first_[static_cast<size_t>(k)] = static_cast<int>(block_nets_.size());
    const BLOCK* b = blocks != nullptr ? blocks[k] : nullptr;
    if (b == nullptr) continue;
    bool whole = true;
    for (const NETLIST* nl = b->p_enet_list; nl != nullptr; nl = nl->p_nxt) {
      if (nl->p_net == nullptr) continue;
      const int id = nl->p_net->id;
      if (id >= 1 && id <= count) block_nets_.push_back(id);
      // The pointer must match too: a net with a valid id that is not the one in nets_in makes the
      // list incomplete for the table's users.
      if (id < 1 || id > count || nets_in == nullptr || nets_in[id] != nl->p_net) whole = false;
    }
    block_list_whole_[static_cast<size_t>(k)] = whole ? 1 : 0;
  }
  block_net_first_[static_cast<size_t>(n) + 1] = static_cast<int>(block_nets_.size());
}

bool NetBoxes::Extent(int i, const Override& mp, int pin_at_center, double* ex, double* ey) const {
  double min_x = 2147483647.0, min_y = 2147483647.0, max_x = -1.0, max_y = -1.0;
  const int first = pin_first_[static_cast<size_t>(i)], last = pin_first_[static_cast<size_t>(i) + 1];
  for (int k = first; k < last; ++k) {
    const int place = pin_place_[static_cast<size_t>(k)];
    double x, y;
    if (place < 0) {
      const PIN* pin = points_[static_cast<size_t>(-1 - place)];
      x = pin->x;
      y = pin->y;
    } else {
      const BLOCK* b = blocks_[static_cast<size_t>(place)];
      // The override replaces orientation and size only; the position is still the block's own.
      const bool moving = b->id == mp.id;
      const int dir = moving ? mp.dir : b->dir;
      const double bw = moving ? mp.w : b->w;
      const double bh = moving ? mp.h : b->h;
      // An orientation outside 0..7 would index past the offset tables, and centred pins or blocks
      // without a class have no usable stored offsets, so these go through BlockPinPosition.
      if (pin_at_center || !block_has_class_[static_cast<size_t>(place)] || dir < 0 || dir > 7) {
        BlockPinPosition(pin_ptr_[static_cast<size_t>(k)], b, dir, bw, bh, pin_at_center, &x, &y);
      } else {
        const double* off = &pin_off_[4 * static_cast<size_t>(k)];
        const double px = b->p_parent != nullptr ? b->p_parent->x : 0.0;
        const double py = b->p_parent != nullptr ? b->p_parent->y : 0.0;
        x = b->x + px + off[kOffX[dir]];
        y = b->y + py + off[kOffY[dir]];
      }
    }
    if (x < min_x) min_x = x;
    if (x > max_x) max_x = x;
    if (y < min_y) min_y = y;
    if (y > max_y) max_y = y;
  }
  const bool any = first < last;
  *ex = any ? max_x - min_x : 0.0;
  *ey = any ? max_y - min_y : 0.0;
  return any;
}

NetBoxes::BlockState NetBoxes::StateOf(const BLOCK* b) {
  const double px = b->p_parent != nullptr ? b->p_parent->x : 0.0;
  const double py = b->p_parent != nullptr ? b->p_parent->y : 0.0;
  return BlockState{b->x, b->y, px, py, b->w, b->h, b->dir};
}

bool NetBoxes::Same(const BlockState& a, const BlockState& b) {
  return SameBits(a.x, b.x) && SameBits(a.y, b.y) && SameBits(a.px, b.px) && SameBits(a.py, b.py) &&
         SameBits(a.w, b.w) && SameBits(a.h, b.h) && a.dir == b.dir;
}

bool NetBoxes::Same(const PointState& a, const PointState& b) { return SameBits(a.x, b.x) && SameBits(a.y, b.y); }

void NetBoxes::MarkNets(const std::vector<int>& first, const std::vector<int>& nets, int place) {
  for (int k = first[static_cast<size_t>(place)]; k < first[static_cast<size_t>(place) + 1]; ++k) {
    const int i = nets[static_cast<size_t>(k)];
    // The flag keeps a net reached from several changed places in the list once.
    if (dirty_[static_cast<size_t>(i)]) continue;
    dirty_[static_cast<size_t>(i)] = 1;
    dirty_list_.push_back(i);
  }
}

void NetBoxes::Refresh(int pin_at_center) {
  // The stored extents depend on the pin mode, so a switch of pin_at_center invalidates all of
  // them, just as a first measurement does.
  const bool all = !measured_ || pin_at_center != pin_at_center_;
  for (size_t s = 0; s < blocks_.size(); ++s) {
    const BlockState st = StateOf(blocks_[s]);
    if (all || !Same(st, block_state_[s])) {
      block_state_[s] = st;
      MarkNets(block_place_net_first_, block_place_nets_, static_cast<int>(s));
    }
  }
  for (size_t s = 0; s < points_.size(); ++s) {
    const PointState st{points_[s]->x, points_[s]->y};
    if (all || !Same(st, point_state_[s])) {
      point_state_[s] = st;
      MarkNets(point_net_first_, point_nets_, static_cast<int>(s));
    }
  }
  // Nets without pins belong to no place and would never be marked, so a full pass lists every net
  // itself. Clearing first avoids measuring the marked ones twice.
  if (all) {
    dirty_list_.clear();
    for (int i = 1; i <= ntmax_; ++i) dirty_list_.push_back(i);
  }
  for (const int i : dirty_list_) {
    has_pins_[static_cast<size_t>(i)] =
        Extent(i, kNone, pin_at_center, &ex_[static_cast<size_t>(i)], &ey_[static_cast<size_t>(i)]) ? 1 : 0;
    // Must be reset here, or MarkNets would skip this net in the next Refresh.
    dirty_[static_cast<size_t>(i)] = 0;
  }
  dirty_list_.clear();
  measured_ = true;
  pin_at_center_ = pin_at_center;
}

NetBoxes& MoveNetBoxes() {
  static NetBoxes boxes;
  return boxes;
}

NetBoxes& AttachMoveNetBoxes(NET** nets, int count, BLOCK** blocks, int n) {
  NetBoxes& boxes = MoveNetBoxes();
  // Once attached, the arguments are ignored, even if they name another circuit; ResetMoveNetBoxes
  // has to come first.
  if (!boxes.Attached()) boxes.Attach(nets, count, blocks, n);
  return boxes;
}

const NetBoxes* AttachedMoveNetBoxes() {
  const NetBoxes& boxes = MoveNetBoxes();
  return boxes.Attached() ? &boxes : nullptr;
}

void ResetMoveNetBoxes() { MoveNetBoxes().Clear(); }
