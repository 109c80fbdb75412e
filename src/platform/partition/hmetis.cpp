/*
 * Validates the caller's arrays, builds a Hypergraph from them and bisects it recursively until
 * each piece stands for one part number. The leaves of the recursion write straight into the
 * caller's part array, and the cut is computed once at the end from that array and the whole
 * graph. One Rng is threaded through the bisections, so a result depends on the seed and on the
 * order in which sides are visited. check() must run first, because split() indexes without tests
 * of its own.
 */
#include "platform/partition/hmetis.h"

#include <chrono>
#include <climits>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/partition/bisection.h"
#include "platform/partition/seed.h"

namespace {

using fp_partition::BalanceWindow;
using fp_partition::Hypergraph;
using fp_partition::Rng;

constexpr int kDefaultRuns = 10;

// Does not return, so each test in check() may rely on the ones above it having passed.
[[noreturn]] void fail(const char* fmt, ...) {
  std::fputs("HMETIS_PartRecursive: ", stdout);
  va_list ap;
  va_start(ap, fmt);
  std::vprintf(fmt, ap);
  va_end(ap);
  std::fputc('\n', stdout);
  std::fflush(stdout);
  std::exit(1);
}

// The seed given to SetPartitionDefaultSeed, else FLOORPLANNER_SEED (same range as the run's own
// seed), else the clock.
std::uint64_t defaultSeed() {
  // Zero is a real seed; only a negative value means that none is set.
  if (PartitionDefaultSeed() >= 0) return static_cast<std::uint64_t>(PartitionDefaultSeed());
  const char* env = std::getenv("FLOORPLANNER_SEED");
  if (env != nullptr) {
    int seed = 0;
    // A variable that is set but malformed, even empty, ends the run rather than falling through
    // to the clock.
    if (!ParseSeedText(env, &seed))
      fail("%s", SeedRefusal(env).c_str());
    return static_cast<std::uint64_t>(seed);
  }
  return static_cast<std::uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

void check(int nvtxs, int nhedges, const int* vwgts, const int* eptr, const int* eind,
           const int* hewgts, int nparts, int ubfactor, const int* options, const int* part,
           const int* edgecut) {
  if (nvtxs < 0) fail("negative vertex count %d", nvtxs);
  if (nhedges < 0) fail("negative hyperedge count %d", nhedges);
  if (nparts < 2) fail("nparts must be at least 2, not %d", nparts);
  if (ubfactor < 1 || ubfactor > 49) fail("ubfactor must be 1 to 49, not %d", ubfactor);
  if (options == nullptr) fail("null options");
  if (edgecut == nullptr) fail("null edgecut");
  if (nvtxs > 0 && part == nullptr) fail("null part array");
  // The other options are read only when options[0] is nonzero, so a caller who wants the defaults
  // may leave them unset.
  if (options[0] != 0) {
    if (options[1] < 1) fail("options[1] (runs) must be at least 1, not %d", options[1]);
    if (options[6] != 0) fail("fixed vertices (options[6] = %d) are not supported", options[6]);
  }
  if (vwgts != nullptr)
    for (int v = 0; v < nvtxs; ++v)
      if (vwgts[v] < 0) fail("negative weight %d of vertex %d", vwgts[v], v);
  if (nhedges == 0) return;
  if (eptr == nullptr) fail("null eptr with %d hyperedges", nhedges);
  if (hewgts == nullptr) fail("null hewgts with %d hyperedges", nhedges);
  if (eptr[0] < 0) fail("eptr[0] is negative (%d)", eptr[0]);
  // Reads eptr[nhedges], so eptr needs nhedges + 1 entries. Once the offsets are known not to
  // decrease, the pins can be checked in one pass below.
  for (int e = 0; e < nhedges; ++e) {
    if (eptr[e + 1] < eptr[e]) fail("eptr decreases at hyperedge %d (%d, %d)", e, eptr[e], eptr[e + 1]);
    if (hewgts[e] < 0) fail("negative weight %d of hyperedge %d", hewgts[e], e);
  }
  if (eptr[nhedges] > eptr[0] && eind == nullptr) fail("null eind with %d pins", eptr[nhedges] - eptr[0]);
  for (int j = eptr[0]; j < eptr[nhedges]; ++j)
    if (eind[j] < 0 || eind[j] >= nvtxs) fail("eind[%d] = %d is not a vertex (0 to %d)", j, eind[j], nvtxs - 1);
}

// Splits g (whose vertex i is the caller's vertex ids[i]) into k parts numbered first ..
// first + k - 1: bisect floor(k/2) : ceil(k/2), drop the cut hyperedges, recurse on each side.
void split(const Hypergraph& g, const std::vector<int>& ids, int k, int first, int ub, int runs,
           Rng& rng, int* part) {
  // With more parts than vertices some pieces come out empty; their part numbers are simply not
  // used.
  if (g.n == 0) return;
  if (k == 1) {
    for (int id : ids) part[id] = first;
    return;
  }
  // For k = 5 and first = 0, side 0 gets parts 0 and 1, side 1 parts 2 to 4.
  const int k0 = k / 2, k1 = k - k0;
  const BalanceWindow win = fp_partition::balanceWindow(g.totalWeight(), k0, k1, ub);
  const std::vector<int> side = fp_partition::bisect(g, win, runs, rng);

  Hypergraph sub[2];
  std::vector<int> subIds[2];
  std::vector<int> local(static_cast<std::size_t>(g.n));
  for (int v = 0; v < g.n; ++v) {
    Hypergraph& h = sub[side[v]];
    // The new index is the number of vertices already on that side, so vwgt and subIds must be
    // appended in this same pass. Sides 0, 1, 1, 0 give local indices 0, 0, 1, 1.
    local[v] = h.n++;
    h.vwgt.push_back(g.vwgt[v]);
    subIds[side[v]].push_back(ids[v]);
  }
  std::vector<int> scratch[2] = {std::vector<int>(static_cast<std::size_t>(sub[0].n), -1),
                                 std::vector<int>(static_cast<std::size_t>(sub[1].n), -1)};
  std::vector<int> pins;
  for (int e = 0; e < g.edges(); ++e) {
    // Reads the first pin unconditionally: every hyperedge of g must have at least one.
    const int s = side[g.eind[g.eptr[e]]];
    pins.clear();
    bool cut = false;
    // Stops at the first pin on the other side; the partly filled pins are then discarded with the
    // hyperedge.
    for (int j = g.eptr[e]; j < g.eptr[e + 1] && !cut; ++j) {
      cut = side[g.eind[j]] != s;
      pins.push_back(local[g.eind[j]]);
    }
    if (!cut) sub[s].addEdge(pins.data(), static_cast<int>(pins.size()), g.ewgt[e], scratch[s]);
  }
  sub[0].finish();
  sub[1].finish();
  // Both calls draw from the same rng, so swapping them would change the partition a given seed
  // yields.
  split(sub[0], subIds[0], k0, first, ub, runs, rng, part);
  split(sub[1], subIds[1], k1, first + k0, ub, runs, rng, part);
}

}  // namespace

void HMETIS_PartRecursive(int nvtxs, int nhedges, int* vwgts, int* eptr, int* eind, int* hewgts,
                          int nparts, int ubfactor, int* options, int* part, int* edgecut) {
  check(nvtxs, nhedges, vwgts, eptr, eind, hewgts, nparts, ubfactor, options, part, edgecut);
  int runs = kDefaultRuns;
  std::uint64_t seed = 0;
  if (options[0] != 0) {
    runs = options[1];
    // defaultSeed() is called only when needed, so a malformed environment variable cannot end a
    // run that brings its own seed.
    seed = options[7] >= 0 ? static_cast<std::uint64_t>(options[7]) : defaultSeed();
  } else {
    seed = defaultSeed();
  }

  const Hypergraph g = fp_partition::makeHypergraph(nvtxs, nhedges, vwgts, eptr, eind, hewgts);
  std::vector<int> ids(static_cast<std::size_t>(nvtxs));
  for (int v = 0; v < nvtxs; ++v) ids[v] = v;
  Rng rng(seed);
  split(g, ids, nparts, 0, ubfactor, runs, rng, part);

  // The hyperedges left out of g (one vertex, weight 0) are never cut or weigh nothing.
  const std::int64_t cut = fp_partition::cutWeight(g, std::vector<int>(part, part + nvtxs));
  *edgecut = cut > INT_MAX ? INT_MAX : static_cast<int>(cut);
}
