// Internal pieces of the hypergraph partitioner: the hypergraph it works on, its private random
// generator, the balance window of one bisection, Fiduccia-Mattheyses refinement and the
// multilevel multi-start bisection. Only the partitioner and its tests include this header.
#ifndef PLATFORM_PARTITION_BISECTION_H
#define PLATFORM_PARTITION_BISECTION_H

#include <cstdint>
#include <vector>

namespace fp_partition {

// Small private generator (splitmix64-seeded xorshift64*); the same seed gives the same stream
// on every platform, and it shares no state with any other generator of the process.
class Rng {
 public:
  explicit Rng(std::uint64_t seed);
  std::uint64_t next();
  // Uniform draw in 0 .. bound - 1 (bound >= 1).
  std::uint64_t below(std::uint64_t bound);
  template <class T>
  void shuffle(std::vector<T>& v) {
    for (std::size_t i = v.size(); i > 1; --i) {
      std::size_t j = static_cast<std::size_t>(below(i));
      T t = v[i - 1];
      v[i - 1] = v[j];
      v[j] = t;
    }
  }

 private:
  std::uint64_t state_;
};

// A weighted hypergraph. Every hyperedge has at least two distinct vertices and a positive
// weight (hyperedges that can never be cut, or cost nothing when cut, are left out).
struct Hypergraph {
  int n = 0;
  std::vector<std::int64_t> vwgt;   // n entries, >= 0
  std::vector<int> eptr{0};         // hyperedge e has pins eind[eptr[e] .. eptr[e+1]-1]
  std::vector<int> eind;
  std::vector<std::int64_t> ewgt;   // one entry per hyperedge, > 0
  std::vector<int> vptr;            // incidence: vertex v lies on vedges[vptr[v] .. vptr[v+1]-1]
  std::vector<int> vedges;

  int edges() const { return static_cast<int>(ewgt.size()); }
  std::int64_t totalWeight() const;
  // Appends a hyperedge: duplicate pins are merged; it is dropped when fewer than two distinct
  // pins remain or its weight is 0. `scratch` must hold n entries of -1 (it is restored).
  void addEdge(const int* pins, int count, std::int64_t weight, std::vector<int>& scratch);
  // Builds the vertex-to-hyperedge incidence; call once all hyperedges are added.
  void finish();
};

// The hypergraph given in the partitioner's arrays (vwgts null: every vertex weighs 1), its
// hyperedges filtered as addEdge does.
Hypergraph makeHypergraph(int nvtxs, int nhedges, const int* vwgts, const int* eptr, const int* eind,
                          const int* hewgts);

// Admissible weight of side 0 of one bisection: lo .. hi (inclusive).
struct BalanceWindow {
  std::int64_t lo = 0;
  std::int64_t hi = 0;
  // Distance of a side-0 weight from the window (0 inside it).
  std::int64_t violation(std::int64_t w0) const {
    if (w0 < lo) return lo - w0;
    if (w0 > hi) return w0 - hi;
    return 0;
  }
};

// Window for splitting weight `total` into k0 : k1 parts with balance factor ub (1..49): each side
// within its proportional share times (50 +/- ub)/50, i.e. (50 +/- ub)% of the total when
// k0 == k1. When no integer weight fits, the window is widened to the two nearest integers.
BalanceWindow balanceWindow(std::int64_t total, int k0, int k1, int ub);

// Weight of side 0 of a bisection (side[v] in {0, 1}).
std::int64_t sideWeight(const Hypergraph& g, const std::vector<int>& side);
// Summed weight of the hyperedges whose vertices lie on more than one side (or part).
std::int64_t cutWeight(const Hypergraph& g, const std::vector<int>& side);

// Fiduccia-Mattheyses refinement with gain buckets, passes until one brings no gain. It never
// ends worse than it starts: (violation of the window, cut) only decreases lexicographically.
// Returns the final cut.
std::int64_t refineFm(const Hypergraph& g, const BalanceWindow& win, std::vector<int>& side);

// Multi-start bisection (runs >= 1): each start coarsens large hypergraphs by matching,
// partitions the coarsest one, then projects and refines level by level; the best start, by
// window violation and then cut, is kept. Returns side[v] in {0, 1}.
std::vector<int> bisect(const Hypergraph& g, const BalanceWindow& win, int runs, Rng& rng);

// Hypergraphs with more vertices than this are coarsened before they are partitioned.
constexpr int kCoarsenAbove = 200;

}  // namespace fp_partition

#endif
