// Random hypergraphs and independent checks shared by the partitioner tests.
#ifndef TESTS_PLATFORM_PARTITION_TEST_UTIL_H
#define TESTS_PLATFORM_PARTITION_TEST_UTIL_H

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace partition_test {

// A hypergraph in the partitioner's array form.
struct Hg {
  int n = 0;
  std::vector<int> vw;  // empty: no vertex weights (null)
  std::vector<int> eptr{0};
  std::vector<int> eind;
  std::vector<int> hew;

  int edges() const { return static_cast<int>(hew.size()); }
  void add(const std::vector<int>& pins, int w) {
    eind.insert(eind.end(), pins.begin(), pins.end());
    eptr.push_back(static_cast<int>(eind.size()));
    hew.push_back(w);
  }
  std::int64_t weight(int v) const { return vw.empty() ? 1 : vw[v]; }
};

inline int draw(std::mt19937& r, int lo, int hi) {  // uniform-ish in lo .. hi
  return lo + static_cast<int>(r() % static_cast<unsigned>(hi - lo + 1));
}

// n vertices, m hyperedges of 2..maxSize distinct-or-not pins, weights 1..maxW; vertex weights
// 1..maxVw (none when maxVw is 0).
inline Hg randomHg(std::uint32_t seed, int n, int m, int maxSize, int maxW, int maxVw) {
  std::mt19937 r(seed);
  Hg h;
  h.n = n;
  if (maxVw > 0)
    for (int v = 0; v < n; ++v) h.vw.push_back(draw(r, 1, maxVw));
  for (int e = 0; e < m; ++e) {
    std::vector<int> pins(static_cast<std::size_t>(draw(r, 2, maxSize)));
    for (int& p : pins) p = draw(r, 0, n - 1);
    h.add(pins, draw(r, 1, maxW));
  }
  return h;
}

// Summed weight of hyperedges with vertices in more than one part.
inline std::int64_t cutOf(const Hg& h, const std::vector<int>& part) {
  std::int64_t cut = 0;
  for (int e = 0; e < h.edges(); ++e) {
    bool split = false;
    for (int j = h.eptr[e]; j < h.eptr[e + 1]; ++j) split = split || part[h.eind[j]] != part[h.eind[h.eptr[e]]];
    if (split) cut += h.hew[e];
  }
  return cut;
}

// True when weight w0 of side 0 (k0 of k parts, total W) lies within each side's share times
// (50 +/- ub)/50; when no integer does, the integers next to that range are admitted.
inline bool withinBalance(std::int64_t w0, std::int64_t W, int k0, int k, int ub) {
  using i128 = __int128;
  auto ok = [&](std::int64_t x) {
    const i128 a = i128{50} * k * x, b = i128{50} * k * (W - x);
    return a >= i128{W} * k0 * (50 - ub) && a <= i128{W} * k0 * (50 + ub) &&
           b >= i128{W} * (k - k0) * (50 - ub) && b <= i128{W} * (k - k0) * (50 + ub);
  };
  if (ok(w0)) return true;
  // Smallest and largest integers meeting both sides' bounds.
  const i128 d = i128{50} * k, k1 = k - k0;
  const i128 lo = std::max((i128{W} * k0 * (50 - ub) + d - 1) / d, W - i128{W} * k1 * (50 + ub) / d);
  const i128 hi = std::min(i128{W} * k0 * (50 + ub) / d, W - (i128{W} * k1 * (50 - ub) + d - 1) / d);
  if (lo <= hi) return false;  // an integer fits, and w0 is not one
  // No integer fits: the range lies between two neighbouring integers around k0/k of W.
  const long double t = static_cast<long double>(W) * k0 / k;
  return w0 >= static_cast<std::int64_t>(t) - 1 && w0 <= static_cast<std::int64_t>(t) + 1 &&
         (w0 - t) * (w0 - t) < 1.0L;
}

// Checks every bisection of a k-part result: parts first .. first+k-1 split into the first
// floor(k/2) and the rest. Returns an empty string or a description of the first failure.
inline std::string checkRecursiveBalance(const Hg& h, const std::vector<int>& part, int first, int k, int ub) {
  if (k < 2) return "";
  const int k0 = k / 2;
  std::int64_t W = 0, w0 = 0;
  for (int v = 0; v < h.n; ++v) {
    if (part[v] >= first && part[v] < first + k) W += h.weight(v);
    if (part[v] >= first && part[v] < first + k0) w0 += h.weight(v);
  }
  if (!withinBalance(w0, W, k0, k, ub))
    return "parts " + std::to_string(first) + ".." + std::to_string(first + k - 1) + ": side 0 weighs " +
           std::to_string(w0) + " of " + std::to_string(W);
  std::string s = checkRecursiveBalance(h, part, first, k0, ub);
  return s.empty() ? checkRecursiveBalance(h, part, first + k0, k - k0, ub) : s;
}

}  // namespace partition_test

#endif
