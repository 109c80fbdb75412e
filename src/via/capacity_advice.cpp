#include "via/capacity_advice.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <limits>
#include <memory>

#include "core/globals.h"
#include "via/signalvia.h"

// Why the search finds what counting every grid finds. A grid's positions on a tier are the sum,
// over its cells, of min(4, trunc(ws / via area)) for the cells of positive free area ws. Every
// block of the tier takes from a cell at least the part of its shrunk box (size_expand in from
// every side) that lies in the cell: a block that spans cells takes exactly that part (more where
// it reaches past the chip), a block inside one cell its whole area. So, with U the shrunk boxes
// of the tier's blocks, a cell's free area is at most its area minus its part of U, and:
//   - a cell holds at most cap = min(4, floor(largest cell area / via area)) vias, none when every
//     cell is smaller than one via area;
//   - a tier holds at most floor((chip area - |U|) / via area) vias (the cells' free areas add up
//     to at most the chip outside U);
//   - the cells of one column (row) hold at most min(cap x cells in it, floor((column area - its
//     part of U) / via area)), and so the grid at most the sum over its columns (rows).
// The last two need the shrunk boxes to be disjoint (a legal floorplan's are); where they overlap
// only the largest counts towards |U| and the strips are not used. A block whose area is below
// its shrunk box's counts with that fraction of the box. Each bound gets a relative slack of
// 1e-9 of the chip area against rounding. A grid whose bound on some layer is below what is
// sought is never counted; every other grid is, in order of distance from the grid in use, so
// the nearest grid that holds every via is found, and, when none does, a layer's most positions.

namespace {

constexpr double kSlack = 1e-9;
constexpr int kMaxPerSide = 100000;  // the grid builder's limits (ViaGridAllowed)
constexpr double kMaxCells = 250000.0;

// printf into a string, for the pieces of the advice.
std::string StrPrintf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
std::string StrPrintf(const char* fmt, ...) {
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

// At most how many vias a cell of `area` holds (with slack against rounding).
int CellCapBound(double area) {
  const double q = std::floor(area * (1 + kSlack) / sigvia_size);
  return q >= 4.0 ? 4 : q > 0.0 ? static_cast<int>(q) : 0;
}

// floor((area + slack) / via area), at least 0.
long long SlotsOfArea(double area, double slack) {
  const double q = std::floor((area + slack) / sigvia_size);
  return q > 0.0 ? static_cast<long long>(std::min(q, 1e18)) : 0;
}

// One side of the grids weighed: the whole values that fl.prm can give its keyword (cells per
// side, or with setSizeOrDim 1 a cell size before the run's scaling by n_f) and the cells each
// gives on a chip side, as ViaGridSizing lays them out. Values lo()..hi() are weighed; with cell
// sizes every value from hi() up gives one cell (the same grid), so hi() stands for them and is
// named as the value in use when that lies above it.
class Axis {
 public:
  Axis(bool by_size, double side, double n_f, double in_use, double other_side)
      : by_size_(by_size), side_(side), n_f_(n_f) {
    if (!by_size_) {
      v0_ = static_cast<int>(std::min<double>(kMaxPerSide, std::max(1.0, std::round(in_use))));
      lo_ = 1;
      // With more columns than the chip has via areas every cell is below one via area, even
      // one as high as the chip: such counts are not weighed.
      const double useful = std::floor(side_ * other_side / sigvia_size * (1 + 1e-6)) + 1;
      hi_ = static_cast<int>(std::min<double>(kMaxPerSide, std::max<double>(v0_, useful)));
      return;
    }
    v0_ = static_cast<int>(std::min<double>(INT_MAX, std::max(1.0, std::round(in_use / n_f_))));
    // The first value that gives one cell, and the first that gives at most kMaxPerSide.
    hi_ = static_cast<int>(std::min<double>(INT_MAX, std::max(1.0, std::floor(side_ / n_f_))));
    while (hi_ < INT_MAX && Count(hi_) > 1) ++hi_;
    while (hi_ > 1 && Count(hi_ - 1) == 1) --hi_;
    lo_ = static_cast<int>(std::min<double>(hi_, std::max(1.0, std::floor(side_ / (n_f_ * kMaxPerSide)))));
    while (lo_ < hi_ && Count(lo_) > kMaxPerSide) ++lo_;
    while (lo_ > 1 && Count(lo_ - 1) <= kMaxPerSide) --lo_;
  }

  int lo() const { return lo_; }
  int hi() const { return hi_; }
  int center() const { return std::min(std::max(v0_, lo_), hi_); }
  bool by_size() const { return by_size_; }
  // Cells per side, regular step and widest cell for value v (as the grid builder has them).
  int Count(int v) const {
    if (!by_size_) return v;
    return static_cast<int>(std::min(2e9, ViaGridSizing(side_, side_, true, Step(v), Step(v)).gx));
  }
  double Step(int v) const { return by_size_ ? static_cast<double>(v) * n_f_ : side_ / static_cast<double>(v); }
  double Last(int v) const { return side_ - (Count(v) - 1) * Step(v); }
  double Widest(int v) const { return Count(v) == 1 ? Last(v) : std::max(Step(v), Last(v)); }
  double side() const { return side_; }
  // The value fl.prm is given for v, and its distance from the value in use: the log of their
  // ratio, larger over smaller.
  int Name(int v) const { return v == hi_ && v0_ > hi_ ? v0_ : v; }
  double Dist(int v) const {
    const double a = Name(v), b = v0_;
    return std::log(std::max(a, b) / std::min(a, b));
  }

 private:
  bool by_size_;
  double side_, n_f_;
  int v0_ = 1, lo_ = 1, hi_ = 1;
};

// The area of the tier's shrunk boxes left of t (or below t), as a piecewise linear function.
class CoverProfile {
 public:
  // Boxes as intervals [a, b] along this side with weight = their extent across times their
  // density.
  void Add(double a, double b, double weight) {
    starts_.push_back({a, weight});
    ends_.push_back({b, weight});
  }
  void Finish() {
    Prefix(starts_, &start_sums_);
    Prefix(ends_, &end_sums_);
  }
  // Below(t) for t that never decreases from call to call: one pass over the edges in all.
  class Cursor {
   public:
    explicit Cursor(const CoverProfile& p) : p_(p) {}
    double Below(double t) {
      while (i_ < p_.starts_.size() && p_.starts_[i_].at < t) ++i_;
      while (j_ < p_.ends_.size() && p_.ends_[j_].at < t) ++j_;
      const Sums& a = p_.start_sums_[i_];
      const Sums& b = p_.end_sums_[j_];
      return (a.weight * t - a.moment) - (b.weight * t - b.moment);
    }

   private:
    const CoverProfile& p_;
    size_t i_ = 0, j_ = 0;
  };

 private:
  struct Edge {
    double at, weight;
  };
  struct Sums {
    double weight, moment;
  };
  static void Prefix(std::vector<Edge>& e, std::vector<Sums>* sums) {
    std::sort(e.begin(), e.end(), [](const Edge& p, const Edge& q) { return p.at < q.at; });
    sums->assign(e.size() + 1, Sums{0, 0});
    for (size_t i = 0; i < e.size(); ++i)
      (*sums)[i + 1] = {(*sums)[i].weight + e[i].weight, (*sums)[i].moment + e[i].weight * e[i].at};
  }
  std::vector<Edge> starts_, ends_;
  std::vector<Sums> start_sums_, end_sums_;
};

// Upper bounds on the positions of any grid on one tier (see the note at the top).
class TierBound {
 public:
  TierBound(BLOCK* p_blk_head, int tier) : w_(p_blk_head->w), h_(p_blk_head->h), slack_(kSlack * w_ * h_) {
    struct Box {
      double lx, ly, rx, ry, density;
    };
    std::vector<Box> boxes;
    const double e = size_expand;
    for (const BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) {
      if (b->tier != tier) continue;
      const double bw = b->w - 2 * e, bh = b->h - 2 * e;
      if (!(bw > 0.0) || !(bh > 0.0)) continue;
      const double density = std::min(1.0, std::max(0.0, b->area / (bw * bh)));
      Box x{std::max(0.0, b->x + e), std::max(0.0, b->y + e), std::min(w_, b->x + b->w - e),
            std::min(h_, b->y + b->h - e), density};
      if (x.rx > x.lx && x.ry > x.ly && density > 0.0) boxes.push_back(x);
    }
    std::sort(boxes.begin(), boxes.end(), [](const Box& p, const Box& q) { return p.lx < q.lx; });
    double covered = 0, largest = 0;
    for (size_t i = 0; i < boxes.size() && disjoint_; ++i) {
      const Box& p = boxes[i];
      covered += (p.rx - p.lx) * (p.ry - p.ly) * p.density;
      largest = std::max(largest, (p.rx - p.lx) * (p.ry - p.ly) * p.density);
      for (size_t j = i + 1; j < boxes.size() && boxes[j].lx < p.rx; ++j)
        if (boxes[j].ly < p.ry && p.ly < boxes[j].ry) disjoint_ = false;
    }
    if (!disjoint_) {
      largest = 0;
      for (const Box& p : boxes) largest = std::max(largest, (p.rx - p.lx) * (p.ry - p.ly) * p.density);
      covered = largest;
    }
    free_slots_ = SlotsOfArea(w_ * h_ - covered, slack_);
    if (!disjoint_) return;
    for (const Box& p : boxes) {
      by_x_.Add(p.lx, p.rx, (p.ry - p.ly) * p.density);
      by_y_.Add(p.ly, p.ry, (p.rx - p.lx) * p.density);
    }
    by_x_.Finish();
    by_y_.Finish();
  }

  // At most this many positions on any grid.
  long long FreeSlots() const { return free_slots_; }

  // Whether the bounds allow `need` positions on the grid of values (vx, vy), whose cells hold
  // at most `cap` vias each.
  bool MayReach(const Axis& ax, int vx, const Axis& ay, int vy, int cap, long long need) const {
    const long long cx = ax.Count(vx), cy = ay.Count(vy);
    if (std::min(cx * cy * cap, free_slots_) < need) return false;
    if (!disjoint_) return true;
    return Strips(ax, vx, by_x_, h_, cy * cap, need) >= need && Strips(ay, vy, by_y_, w_, cx * cap, need) >= need;
  }

 private:
  // The sum over the strips along one side of min(per_strip, their free slots), up to `need`.
  long long Strips(const Axis& a, int v, const CoverProfile& cover, double across, long long per_strip,
                   long long need) const {
    const int n = a.Count(v);
    const double step = a.Step(v);
    long long sum = 0;
    double before = 0;  // cover below the strip's start
    CoverProfile::Cursor cursor(cover);
    for (int k = 0; k < n && sum < need; ++k) {
      const double end = k == n - 1 ? a.side() : (k + 1) * step;
      const double width = k == n - 1 ? a.Last(v) : step;
      const double upto = cursor.Below(end);
      sum += std::min(per_strip, SlotsOfArea(width * across - (upto - before), slack_));
      before = upto;
    }
    return sum;
  }

  double w_, h_, slack_;
  bool disjoint_ = true;
  long long free_slots_ = 0;
  CoverProfile by_x_, by_y_;
};

// The grids in order of distance from the grid in use: the values seen on each axis form an
// interval around its centre that grows one value at a time, the nearer of the next value below
// and above on either axis first; a new value on one axis makes grids with every value seen on
// the other, all at the new value's distance (the larger of the two). Only grids that the grid
// builder accepts and whose cells can hold a via are visited.
class GridWalk {
 public:
  GridWalk(const Axis& ax, const Axis& ay) : ax_(ax), ay_(ay) {
    // Nothing seen yet: the first value taken on each axis is its centre, at the least distance.
    x_.lo = ax.center() + 1;
    x_.hi = ax.center();
    y_.lo = ay.center() + 1;
    y_.hi = ay.center();
  }

  // Calls proceed(d) before each new value at distance d (false ends the walk) and
  // visit(vx, vy, d, dsum) for each grid; visit returns false to end the walk.
  template <class Proceed, class Visit>
  void Run(Proceed&& proceed, Visit&& visit) {
    for (;;) {
      const double inf = std::numeric_limits<double>::infinity();
      const double d[4] = {x_.lo - 1 >= ax_.lo() ? ax_.Dist(x_.lo - 1) : inf,
                           x_.hi + 1 <= ax_.hi() ? ax_.Dist(x_.hi + 1) : inf,
                           y_.lo - 1 >= ay_.lo() ? ay_.Dist(y_.lo - 1) : inf,
                           y_.hi + 1 <= ay_.hi() ? ay_.Dist(y_.hi + 1) : inf};
      const int next = static_cast<int>(std::min_element(d, d + 4) - d);
      if (d[next] == inf || !proceed(d[next])) return;
      const bool on_x = next < 2;
      Seen& s = on_x ? x_ : y_;
      const int v = next % 2 == 0 ? --s.lo : ++s.hi;
      if (on_x) {
        if (!Pair(ax_, v, ay_, y_, [&](int w) { return visit(v, w, d[next], d[next] + ay_.Dist(w)); })) return;
      } else {
        if (!Pair(ay_, v, ax_, x_, [&](int w) { return visit(w, v, d[next], d[next] + ax_.Dist(w)); })) return;
      }
    }
  }

 private:
  struct Seen {
    int lo, hi;
  };
  // Whether value v of axis a and value w of axis b make a grid worth visiting. Along b's values
  // the cell count rises and the widest cell narrows (counts) or the reverse (sizes), so the
  // values that qualify form one end of the interval.
  static bool Fits(const Axis& a, int v, const Axis& b, int w) {
    return static_cast<double>(a.Count(v)) * b.Count(w) <= kMaxCells && CellCapBound(a.Widest(v) * b.Widest(w)) > 0;
  }
  // The first value in [lo, hi] where pred holds (hi + 1 when none), pred being false and then
  // true along the values.
  template <class Pred>
  static int FirstWhere(int lo, int hi, Pred&& pred) {
    ++hi;
    while (lo < hi) {
      const int mid = lo + (hi - lo) / 2;
      if (pred(mid)) hi = mid;
      else lo = mid + 1;
    }
    return lo;
  }
  template <class Each>
  static bool Pair(const Axis& a, int v, const Axis& b, const Seen& s, Each&& each) {
    if (s.lo > s.hi) return true;
    int from = s.lo, to = s.hi;
    if (!b.by_size())  // qualifying values: a prefix
      to = FirstWhere(s.lo, s.hi, [&](int w) { return !Fits(a, v, b, w); }) - 1;
    else  // a suffix
      from = FirstWhere(s.lo, s.hi, [&](int w) { return Fits(a, v, b, w); });
    for (int w = from; w <= to; ++w)
      if (ViaGridAllowed(a.Count(v), b.Count(w)) && !each(w)) return false;
    return true;
  }

  const Axis& ax_;
  const Axis& ay_;
  Seen x_{}, y_{};
};

class Search {
 public:
  Search(BLOCK* p_blk_head, int tiers, const FPPARAMETERS* p_param, double n_f, const int* la_sv_num)
      : ax_(p_param->sv_gridsize_set != 0, p_blk_head->w, n_f,
            p_param->sv_gridsize_set != 0 ? p_param->sv_sizex : p_param->sv_gridx, p_blk_head->h),
        ay_(p_param->sv_gridsize_set != 0, p_blk_head->h, n_f,
            p_param->sv_gridsize_set != 0 ? p_param->sv_sizey : p_param->sv_gridy, p_blk_head->w),
        tiers_(tiers) {
    for (int la = 1; la < tiers; ++la) {
      Layer l;
      l.la = la;
      l.vias = std::max(0, la_sv_num[la]);
      l.bound.reset(new TierBound(p_blk_head, la));
      l.counter.reset(new TierSlotCounter(p_blk_head, la));
      layers_.push_back(std::move(l));
    }
  }

  ViaGridSearch Run() {
    ViaGridSearch out;
    bool hopeless = false;  // a layer has more vias than its free area has room for
    for (const Layer& l : layers_) hopeless = hopeless || l.bound->FreeSlots() < l.vias;
    if (!hopeless && FindNearestThatHolds(&out.nearest)) {
      out.holds = true;
      return out;
    }
    // A layer that some grid has held stays settled; the others start again, so that each
    // names the first grid in order of distance that gives its most positions.
    for (Layer& l : layers_)
      if (l.most < l.vias) l.most = -1;
    FindMostPerLayer();
    for (const Layer& l : layers_) {
      if (l.most >= l.vias) continue;
      ViaGridSearch::ShortLayer s;
      s.la = l.la;
      s.vias = l.vias;
      if (l.most > 0) {
        s.most = l.most;
        s.x = l.most_x;
        s.y = l.most_y;
      }
      out.short_layers.push_back(s);
    }
    return out;
  }

 private:
  struct Layer {
    int la = 0, vias = 0;
    std::unique_ptr<TierBound> bound;
    std::unique_ptr<TierSlotCounter> counter;
    int most = -1, most_x = 0, most_y = 0;  // the most positions counted so far, and where
  };

  int Cap(int vx, int vy) const { return CellCapBound(ax_.Widest(vx) * ay_.Widest(vy)); }

  int Count(Layer& l, int vx, int vy) {
    const int slots = l.counter->Slots(ax_.Count(vx), ay_.Count(vy), ax_.Step(vx), ay_.Step(vy));
    if (slots > l.most) {
      l.most = slots;
      l.most_x = ax_.Name(vx);
      l.most_y = ay_.Name(vy);
    }
    return slots;
  }

  // A grid that holds every via, and how near it lies: the larger and the sum of the two values'
  // distances, then (negated) its positions over all layers, then its values.
  struct Holding {
    double d = 0, dsum = 0;
    long long total = 0;
    ViaGridValues values;
    bool NearerThan(const Holding& o) const {
      if (d != o.d) return d < o.d;
      if (dsum != o.dsum) return dsum < o.dsum;
      if (total != o.total) return total > o.total;
      if (values.x != o.values.x) return values.x < o.values.x;
      return values.y < o.values.y;
    }
  };

  // Counts grid (vx, vy) for every layer into *h when it holds every via: only where every
  // layer's bounds allow its vias, and layer by layer, the one found short last time first.
  bool Holds(int vx, int vy, std::vector<size_t>* order, Holding* h) {
    const int cap = Cap(vx, vy);
    for (size_t i : *order)
      if (!layers_[i].bound->MayReach(ax_, vx, ay_, vy, cap, layers_[i].vias)) return false;
    h->values.slots.assign(static_cast<size_t>(tiers_), 0);
    for (size_t i = 0; i < order->size(); ++i) {
      Layer& l = layers_[(*order)[i]];
      const int slots = Count(l, vx, vy);
      if (slots < l.vias) {
        std::rotate(order->begin(), order->begin() + static_cast<long>(i), order->begin() + static_cast<long>(i) + 1);
        return false;
      }
      h->values.slots[static_cast<size_t>(l.la)] = slots;
    }
    h->total = 0;
    for (Layer& l : layers_) {
      if (l.vias == 0) h->values.slots[static_cast<size_t>(l.la)] = Count(l, vx, vy);
      h->total += h->values.slots[static_cast<size_t>(l.la)];
    }
    h->values.x = ax_.Name(vx);
    h->values.y = ay_.Name(vy);
    return true;
  }

  // The nearest grid that holds every via: the walk ends once it has passed the distance of the
  // nearest found.
  bool FindNearestThatHolds(ViaGridValues* found) {
    std::vector<size_t> order;  // the layers with vias
    for (size_t i = 0; i < layers_.size(); ++i)
      if (layers_[i].vias > 0) order.push_back(i);
    bool have = false;
    Holding best, h;
    GridWalk(ax_, ay_).Run([&](double d) { return !have || d <= best.d; },
                           [&](int vx, int vy, double d, double dsum) {
                             if (have && dsum > best.dsum) return true;
                             h.d = d;
                             h.dsum = dsum;
                             if (Holds(vx, vy, &order, &h) && (!have || h.NearerThan(best))) {
                               best = h;
                               have = true;
                             }
                             return true;
                           });
    if (have) *found = best.values;
    return have;
  }

  // Each layer's most positions, until it is known to fit some grid alone: a grid is counted
  // for a layer only where its bounds allow more than the most counted so far.
  void FindMostPerLayer() {
    auto open = [this](const Layer& l) { return l.vias > 0 && l.most < l.vias; };
    GridWalk(ax_, ay_).Run(
        [&](double) { return std::any_of(layers_.begin(), layers_.end(), open); },
        [&](int vx, int vy, double, double) {
          const int cap = Cap(vx, vy);
          bool any = false;
          for (Layer& l : layers_) {
            if (!open(l)) continue;
            any = true;
            if (l.bound->MayReach(ax_, vx, ay_, vy, cap, static_cast<long long>(l.most) + 1)) Count(l, vx, vy);
          }
          return any;
        });
  }

  Axis ax_, ay_;
  int tiers_;
  std::vector<Layer> layers_;
};

}  // namespace

ViaGridSearch SearchViaGrids(BLOCK* p_blk_head, int tiers, const FPPARAMETERS* p_param, double n_f,
                             const int* la_sv_num) {
  return Search(p_blk_head, tiers, p_param, n_f, la_sv_num).Run();
}

std::string ViaCapacityAdvice(BLOCK* p_blk_head, int tiers, const FPPARAMETERS* p_param, double n_f,
                              const int* la_sv_num) {
  const ViaGridSearch found = SearchViaGrids(p_blk_head, tiers, p_param, n_f, la_sv_num);
  const bool by_size = p_param->sv_gridsize_set != 0;
  auto grid = [by_size](int x, int y) {
    return by_size ? StrPrintf("signalvia_sizex %d, signalvia_sizey %d", x, y)
                   : StrPrintf("signalvia_gridx %d, signalvia_gridy %d", x, y);
  };
  std::string line;
  if (found.holds) {
    line = "the nearest via grid that holds every via of this floorplan is " +
           grid(found.nearest.x, found.nearest.y) + ": ";
    for (int la = 1; la < tiers; ++la) {
      if (la > 1) line += ", ";
      line += StrPrintf("%d positions for %d vias on layer %d", found.nearest.slots[static_cast<size_t>(la)],
                        la_sv_num[la], la);
    }
    return line + "; more white space (sparearea) in fl.prm may also give room.\n";
  }
  if (found.short_layers.empty())
    return std::string("No one via grid (") +
           (by_size ? "signalvia_sizex x signalvia_sizey" : "signalvia_gridx x signalvia_gridy") +
           ") holds the vias of every layer at once, though each layer alone fits some grid; more white space "
           "(sparearea) in fl.prm is needed.\n";
  for (const ViaGridSearch::ShortLayer& s : found.short_layers) {
    line += line.empty() ? "No" : "; no";
    line += StrPrintf(" via grid holds all %d vias of layer %d", s.vias, s.la);
    line += s.most > 0 ? StrPrintf(" (at most %d positions, with ", s.most) + grid(s.x, s.y) + ")"
                       : std::string(" (no grid gives it a position)");
  }
  return line + "; more white space (sparearea) in fl.prm is needed.\n";
}
