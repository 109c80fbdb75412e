#include "platform/partition/bisection.h"

#include <algorithm>
#include <map>

namespace fp_partition {

namespace {

using i128 = __int128;

// Coarsening stops once a level has at most this many vertices.
constexpr int kCoarsestSize = 100;
// Hyperedges larger than this do not steer the matching (they say little about closeness).
constexpr int kMaxMatchEdge = 64;
// A coarsening step that keeps more than this share of the vertices is the last one.
constexpr double kMinShrink = 0.9;
// Gains whose range fits in this many buckets per sign use a bucket array, larger ones a map.
constexpr std::int64_t kDenseGainLimit = std::int64_t{1} << 16;
// Upper bound of FM passes per refinement.
constexpr int kMaxPasses = 16;

std::int64_t floorDiv(i128 a, i128 b) { return static_cast<std::int64_t>(a / b); }  // a, b >= 0
std::int64_t ceilDiv(i128 a, i128 b) { return static_cast<std::int64_t>((a + b - 1) / b); }

// Vertices of one side of a bisection, bucketed by gain. Each bucket is a doubly linked list
// threaded through per-vertex arrays; the heads sit in an array indexed by gain when the gain
// range is small, else in an ordered map.
class GainBuckets {
 public:
  void reset(int n, std::int64_t maxGain) {
    next_.assign(n, -1);
    prev_.assign(n, -1);
    gain_.assign(n, 0);
    in_.assign(n, 0);
    dense_ = maxGain <= kDenseGainLimit;
    sparse_.clear();
    head_.clear();
    if (dense_) {
      offset_ = maxGain;
      head_.assign(static_cast<std::size_t>(2 * maxGain + 1), -1);
      top_ = -1;
    }
  }

  bool contains(int v) const { return in_[v] != 0; }
  std::int64_t gain(int v) const { return gain_[v]; }

  void insert(int v, std::int64_t g) {
    gain_[v] = g;
    in_[v] = 1;
    prev_[v] = -1;
    int& h = headOf(g);
    next_[v] = h;
    if (h >= 0) prev_[h] = v;
    h = v;
    if (dense_) top_ = std::max(top_, g + offset_);
  }

  void remove(int v) {
    if (!in_[v]) return;
    in_[v] = 0;
    if (prev_[v] >= 0) {
      next_[prev_[v]] = next_[v];
    } else if (dense_) {
      head_[static_cast<std::size_t>(gain_[v] + offset_)] = next_[v];
    } else if (next_[v] >= 0) {
      sparse_[gain_[v]] = next_[v];
    } else {
      sparse_.erase(gain_[v]);
    }
    if (next_[v] >= 0) prev_[next_[v]] = prev_[v];
  }

  void add(int v, std::int64_t delta) {
    if (!in_[v] || delta == 0) return;
    std::int64_t g = gain_[v] + delta;
    remove(v);
    insert(v, g);
  }

  // First vertex, from the highest gain down, that `ok` accepts; -1 when none among the first
  // `maxChecks` vertices looked at.
  template <class Ok>
  int best(Ok ok, int maxChecks) {
    int checks = 0;
    if (dense_) {
      while (top_ >= 0 && head_[static_cast<std::size_t>(top_)] < 0) --top_;
      for (std::int64_t i = top_; i >= 0; --i) {
        for (int v = head_[static_cast<std::size_t>(i)]; v >= 0; v = next_[v]) {
          if (ok(v)) return v;
          if (++checks >= maxChecks) return -1;
        }
      }
    } else {
      for (auto it = sparse_.rbegin(); it != sparse_.rend(); ++it) {
        for (int v = it->second; v >= 0; v = next_[v]) {
          if (ok(v)) return v;
          if (++checks >= maxChecks) return -1;
        }
      }
    }
    return -1;
  }

 private:
  int& headOf(std::int64_t g) {
    if (dense_) return head_[static_cast<std::size_t>(g + offset_)];
    return sparse_.emplace(g, -1).first->second;
  }

  std::vector<int> next_, prev_;
  std::vector<std::int64_t> gain_;
  std::vector<char> in_;
  bool dense_ = true;
  std::int64_t offset_ = 0;
  std::int64_t top_ = -1;
  std::vector<int> head_;
  std::map<std::int64_t, int> sparse_;
};

class Fm {
 public:
  Fm(const Hypergraph& g, const BalanceWindow& win, std::vector<int>& side)
      : g_(g), win_(win), side_(side) {
    cnt_.assign(2 * static_cast<std::size_t>(g.edges()), 0);
    for (int v = 0; v < g.n; ++v) {
      std::int64_t s = 0;
      for (int j = g.vptr[v]; j < g.vptr[v + 1]; ++j) s += g.ewgt[g.vedges[j]];
      maxGain_ = std::max(maxGain_, s);
    }
    // Within a pass the balance may be off by one vertex weight, so that vertices can trade
    // sides even when the window is a single weight; a pass still ends at its best balance.
    for (std::int64_t w : g.vwgt) slack_ = std::max(slack_, w);
    // A pass gives up after this many moves without a new best.
    moveLimit_ = std::max(50, g.n / 8);
  }

  // The cut is computed once; the passes then track it through the gains of their moves.
  std::int64_t run() {
    std::int64_t cut = cutWeight(g_, side_);
    for (int pass = 0; pass < kMaxPasses; ++pass) {
      bool improved = false;
      cut = pass_(cut, improved);
      if (!improved) break;
    }
    return cut;
  }

 private:
  int& cnt(int e, int s) { return cnt_[2 * static_cast<std::size_t>(e) + s]; }

  // One pass: moves every vertex at most once, best admissible gain first, then returns to the
  // best prefix of the move sequence. Takes the cut it starts with, returns the one it ends with.
  std::int64_t pass_(std::int64_t cut, bool& improved) {
    const Hypergraph& g = g_;
    std::fill(cnt_.begin(), cnt_.end(), 0);
    for (int e = 0; e < g.edges(); ++e)
      for (int j = g.eptr[e]; j < g.eptr[e + 1]; ++j) ++cnt(e, side_[g.eind[j]]);
    std::int64_t w0 = sideWeight(g, side_);

    buckets_[0].reset(g.n, maxGain_);
    buckets_[1].reset(g.n, maxGain_);
    for (int v = 0; v < g.n; ++v) {
      int s = side_[v];
      std::int64_t gain = 0;
      for (int j = g.vptr[v]; j < g.vptr[v + 1]; ++j) {
        int e = g.vedges[j];
        if (cnt(e, s) == 1) gain += g.ewgt[e];
        if (cnt(e, 1 - s) == 0) gain -= g.ewgt[e];
      }
      buckets_[s].insert(v, gain);
    }

    std::int64_t viol = win_.violation(w0);
    std::int64_t bestViol = viol, bestCut = cut;
    std::size_t bestLen = 0;
    moves_.clear();
    const std::int64_t mid = win_.lo + (win_.hi - win_.lo) / 2;
    for (;;) {
      int cand[2];
      std::int64_t after[2];
      for (int s = 0; s < 2; ++s) {
        auto ok = [&](int v) {
          std::int64_t nw0 = s == 0 ? w0 - g.vwgt[v] : w0 + g.vwgt[v];
          return win_.violation(nw0) <= std::max(viol, slack_);
        };
        cand[s] = buckets_[s].best(ok, 32);
        if (cand[s] >= 0) after[s] = s == 0 ? w0 - g.vwgt[cand[s]] : w0 + g.vwgt[cand[s]];
      }
      int s;
      if (cand[0] < 0 && cand[1] < 0) break;
      if (cand[0] < 0) {
        s = 1;
      } else if (cand[1] < 0) {
        s = 0;
      } else {
        std::int64_t g0 = buckets_[0].gain(cand[0]), g1 = buckets_[1].gain(cand[1]);
        if (g0 != g1) {
          s = g0 > g1 ? 0 : 1;
        } else {
          std::int64_t v0 = win_.violation(after[0]), v1 = win_.violation(after[1]);
          if (v0 != v1) {
            s = v0 < v1 ? 0 : 1;
          } else {
            std::int64_t d0 = after[0] > mid ? after[0] - mid : mid - after[0];
            std::int64_t d1 = after[1] > mid ? after[1] - mid : mid - after[1];
            s = d0 <= d1 ? 0 : 1;
          }
        }
      }
      int v = cand[s];
      cut -= buckets_[s].gain(v);
      move(v, s);
      w0 = after[s];
      viol = win_.violation(w0);
      moves_.push_back(v);
      if (viol < bestViol || (viol == bestViol && cut < bestCut)) {
        bestViol = viol;
        bestCut = cut;
        bestLen = moves_.size();
      } else if (moves_.size() - bestLen > static_cast<std::size_t>(moveLimit_)) {
        break;
      }
    }
    for (std::size_t i = moves_.size(); i > bestLen; --i) side_[moves_[i - 1]] ^= 1;
    improved = bestLen > 0;
    return bestCut;
  }

  // Moves v from side s to the other side, locks it and updates the gains of the free vertices
  // on its hyperedges.
  void move(int v, int s) {
    const Hypergraph& g = g_;
    const int t = 1 - s;
    buckets_[s].remove(v);
    side_[v] = t;
    for (int j = g.vptr[v]; j < g.vptr[v + 1]; ++j) {
      const int e = g.vedges[j];
      const std::int64_t w = g.ewgt[e];
      const int* pb = g.eind.data() + g.eptr[e];
      const int* pe = g.eind.data() + g.eptr[e + 1];
      // Before the move: a hyperedge wholly on s becomes cut, so its other vertices lose the
      // penalty of cutting it; a lone vertex on t stops being the one that would uncut it.
      if (cnt(e, t) == 0) {
        for (const int* p = pb; p != pe; ++p)
          if (*p != v) buckets_[s].add(*p, w);
      } else if (cnt(e, t) == 1) {
        for (const int* p = pb; p != pe; ++p)
          if (*p != v && side_[*p] == t) {
            buckets_[t].add(*p, -w);
            break;
          }
      }
      --cnt(e, s);
      ++cnt(e, t);
      // After the move: a hyperedge wholly on t is uncut, so moving any vertex would cut it; a
      // lone vertex left on s would now uncut it by moving.
      if (cnt(e, s) == 0) {
        for (const int* p = pb; p != pe; ++p)
          if (*p != v) buckets_[t].add(*p, -w);
      } else if (cnt(e, s) == 1) {
        for (const int* p = pb; p != pe; ++p)
          if (side_[*p] == s) {
            buckets_[s].add(*p, w);
            break;
          }
      }
    }
  }

  const Hypergraph& g_;
  const BalanceWindow& win_;
  std::vector<int>& side_;
  std::vector<int> cnt_;
  std::int64_t maxGain_ = 0;
  std::int64_t slack_ = 0;
  int moveLimit_ = 50;
  GainBuckets buckets_[2];
  std::vector<int> moves_;
};

// Random start: vertices in random order join side 0 while they fit below a target weight drawn
// from the window (optima often lie at its edges).
std::vector<int> randomStart(const Hypergraph& g, const BalanceWindow& win, Rng& rng) {
  std::vector<int> order(static_cast<std::size_t>(g.n));
  for (int v = 0; v < g.n; ++v) order[v] = v;
  rng.shuffle(order);
  std::vector<int> side(static_cast<std::size_t>(g.n), 1);
  const std::int64_t target = win.lo + static_cast<std::int64_t>(rng.below(static_cast<std::uint64_t>(win.hi - win.lo) + 1));
  std::int64_t w0 = 0;
  for (int v : order) {
    if (w0 + g.vwgt[v] <= target) {
      side[v] = 0;
      w0 += g.vwgt[v];
    }
  }
  return side;
}

// One coarsening step: heavy-hyperedge matching in random order, each vertex paired with the
// unmatched neighbour it shares the most weight with (hyperedge weight / (size - 1)), as long as
// the pair stays within maxWeight. map[v] receives the coarse vertex of v.
Hypergraph coarsen(const Hypergraph& g, std::int64_t maxWeight, Rng& rng, std::vector<int>& map) {
  std::vector<int> order(static_cast<std::size_t>(g.n));
  for (int v = 0; v < g.n; ++v) order[v] = v;
  rng.shuffle(order);
  map.assign(static_cast<std::size_t>(g.n), -1);
  std::vector<double> score(static_cast<std::size_t>(g.n), 0.0);
  std::vector<int> touched;
  int nc = 0;
  for (int v : order) {
    if (map[v] >= 0) continue;
    for (int j = g.vptr[v]; j < g.vptr[v + 1]; ++j) {
      const int e = g.vedges[j];
      const int size = g.eptr[e + 1] - g.eptr[e];
      if (size > kMaxMatchEdge) continue;
      const double r = static_cast<double>(g.ewgt[e]) / (size - 1);
      for (int k = g.eptr[e]; k < g.eptr[e + 1]; ++k) {
        const int u = g.eind[k];
        if (u == v || map[u] >= 0 || g.vwgt[v] + g.vwgt[u] > maxWeight) continue;
        if (score[u] == 0.0) touched.push_back(u);
        score[u] += r;
      }
    }
    int mate = -1;
    double bestScore = 0.0;
    for (int u : touched) {
      if (score[u] > bestScore) {
        bestScore = score[u];
        mate = u;
      }
      score[u] = 0.0;
    }
    touched.clear();
    map[v] = nc;
    if (mate >= 0) map[mate] = nc;
    ++nc;
  }

  Hypergraph c;
  c.n = nc;
  c.vwgt.assign(static_cast<std::size_t>(nc), 0);
  for (int v = 0; v < g.n; ++v) c.vwgt[map[v]] += g.vwgt[v];
  std::vector<int> scratch(static_cast<std::size_t>(nc), -1);
  std::vector<int> pins;
  for (int e = 0; e < g.edges(); ++e) {
    pins.clear();
    for (int k = g.eptr[e]; k < g.eptr[e + 1]; ++k) pins.push_back(map[g.eind[k]]);
    c.addEdge(pins.data(), static_cast<int>(pins.size()), g.ewgt[e], scratch);
  }
  c.finish();
  return c;
}

// One start: coarsen (when large), partition the coarsest level, refine level by level.
std::vector<int> oneStart(const Hypergraph& g, const BalanceWindow& win, Rng& rng) {
  std::vector<Hypergraph> levels;  // levels[i] is coarser than levels[i - 1] (and than g)
  std::vector<std::vector<int>> maps;
  if (g.n > kCoarsenAbove) {
    // A coarse vertex may weigh up to 1.5 times the average of the coarsest level.
    const std::int64_t maxWeight = std::max<std::int64_t>(1, g.totalWeight() / (2 * kCoarsestSize) * 3);
    for (;;) {
      const Hypergraph& cur = levels.empty() ? g : levels.back();
      if (cur.n <= kCoarsestSize) break;
      std::vector<int> map;
      Hypergraph c = coarsen(cur, maxWeight, rng, map);
      if (c.n >= cur.n) break;
      const bool last = c.n > kMinShrink * cur.n;
      levels.push_back(std::move(c));
      maps.push_back(std::move(map));
      if (last) break;
    }
  }
  const Hypergraph& coarsest = levels.empty() ? g : levels.back();
  std::vector<int> side = randomStart(coarsest, win, rng);
  refineFm(coarsest, win, side);
  for (std::size_t i = levels.size(); i > 0; --i) {
    const Hypergraph& finer = i >= 2 ? levels[i - 2] : g;
    const std::vector<int>& map = maps[i - 1];
    std::vector<int> fine(static_cast<std::size_t>(finer.n));
    for (int v = 0; v < finer.n; ++v) fine[v] = side[map[v]];
    side.swap(fine);
    refineFm(finer, win, side);
  }
  return side;
}

}  // namespace

Rng::Rng(std::uint64_t seed) {
  std::uint64_t z = seed + 0x9E3779B97F4A7C15ULL;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  z ^= z >> 31;
  state_ = z != 0 ? z : 0x9E3779B97F4A7C15ULL;
}

std::uint64_t Rng::next() {
  std::uint64_t x = state_;
  x ^= x >> 12;
  x ^= x << 25;
  x ^= x >> 27;
  state_ = x;
  return x * 0x2545F4914F6CDD1DULL;
}

std::uint64_t Rng::below(std::uint64_t bound) {
  return static_cast<std::uint64_t>((static_cast<unsigned __int128>(next()) * bound) >> 64);
}

std::int64_t Hypergraph::totalWeight() const {
  std::int64_t s = 0;
  for (std::int64_t w : vwgt) s += w;
  return s;
}

void Hypergraph::addEdge(const int* pins, int count, std::int64_t weight, std::vector<int>& scratch) {
  const std::size_t start = eind.size();
  for (int i = 0; i < count; ++i) {
    const int p = pins[i];
    if (scratch[p] < 0) {
      scratch[p] = 1;
      eind.push_back(p);
    }
  }
  for (std::size_t j = start; j < eind.size(); ++j) scratch[eind[j]] = -1;
  if (eind.size() - start < 2 || weight <= 0) {
    eind.resize(start);
    return;
  }
  ewgt.push_back(weight);
  eptr.push_back(static_cast<int>(eind.size()));
}

void Hypergraph::finish() {
  vptr.assign(static_cast<std::size_t>(n) + 1, 0);
  for (int p : eind) ++vptr[p + 1];
  for (int v = 0; v < n; ++v) vptr[v + 1] += vptr[v];
  vedges.assign(eind.size(), 0);
  std::vector<int> fill(vptr.begin(), vptr.end() - 1);
  for (int e = 0; e < edges(); ++e)
    for (int j = eptr[e]; j < eptr[e + 1]; ++j) vedges[fill[eind[j]]++] = e;
}

Hypergraph makeHypergraph(int nvtxs, int nhedges, const int* vwgts, const int* eptr, const int* eind,
                          const int* hewgts) {
  Hypergraph g;
  g.n = nvtxs;
  g.vwgt.resize(static_cast<std::size_t>(nvtxs));
  for (int v = 0; v < nvtxs; ++v) g.vwgt[v] = vwgts != nullptr ? vwgts[v] : 1;
  std::vector<int> scratch(static_cast<std::size_t>(nvtxs), -1);
  for (int e = 0; e < nhedges; ++e) g.addEdge(eind + eptr[e], eptr[e + 1] - eptr[e], hewgts[e], scratch);
  g.finish();
  return g;
}

BalanceWindow balanceWindow(std::int64_t total, int k0, int k1, int ub) {
  const i128 t = total, den = i128{50} * (k0 + static_cast<i128>(k1));
  const std::int64_t lo0 = ceilDiv(t * k0 * (50 - ub), den);
  const std::int64_t hi0 = floorDiv(t * k0 * (50 + ub), den);
  const std::int64_t lo1 = ceilDiv(t * k1 * (50 - ub), den);
  const std::int64_t hi1 = floorDiv(t * k1 * (50 + ub), den);
  BalanceWindow w;
  w.lo = std::max(lo0, total - hi1);
  w.hi = std::min(hi0, total - lo1);
  if (w.lo > w.hi) std::swap(w.lo, w.hi);  // no integer inside: take the two around it
  return w;
}

std::int64_t sideWeight(const Hypergraph& g, const std::vector<int>& side) {
  std::int64_t w0 = 0;
  for (int v = 0; v < g.n; ++v)
    if (side[v] == 0) w0 += g.vwgt[v];
  return w0;
}

std::int64_t cutWeight(const Hypergraph& g, const std::vector<int>& side) {
  std::int64_t cut = 0;
  for (int e = 0; e < g.edges(); ++e) {
    const int s = side[g.eind[g.eptr[e]]];
    for (int j = g.eptr[e] + 1; j < g.eptr[e + 1]; ++j) {
      if (side[g.eind[j]] != s) {
        cut += g.ewgt[e];
        break;
      }
    }
  }
  return cut;
}

std::int64_t refineFm(const Hypergraph& g, const BalanceWindow& win, std::vector<int>& side) {
  if (g.n == 0) return 0;
  Fm fm(g, win, side);
  return fm.run();
}

std::vector<int> bisect(const Hypergraph& g, const BalanceWindow& win, int runs, Rng& rng) {
  std::vector<int> best;
  std::int64_t bestViol = 0, bestCut = 0;
  for (int r = 0; r < std::max(1, runs); ++r) {
    std::vector<int> side = oneStart(g, win, rng);
    const std::int64_t viol = win.violation(sideWeight(g, side));
    const std::int64_t cut = cutWeight(g, side);
    if (r == 0 || viol < bestViol || (viol == bestViol && cut < bestCut)) {
      best.swap(side);
      bestViol = viol;
      bestCut = cut;
    }
  }
  return best;
}

}  // namespace fp_partition
