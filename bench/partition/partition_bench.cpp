// Partitions the block/net hypergraphs of the GSRC circuits into k = 2, 4 and 9 parts (balance
// factor 10, 10 starts, as tier assignment calls it) and compares the cut with that of 20 random
// partitions of the same recursive balance. The circuits are read by the system's bookshelf
// reader and their hypergraphs built as tier assignment builds them (nets of weight 1, pads left
// out); every block weighs 1 here, so that random partitions of equal block counts keep the same
// balance. The hypergraph dumps go to a scratch directory that is removed at the end.
// Usage: partition_bench [data directory holding gsrc/].
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/bookshelf.h"
#include "core/circuit.h"
#include "floorplan/partition.h"
#include "platform/partition/hmetis.h"

namespace {

struct Circuit {
  int n = 0;
  std::vector<int> eptr, eind, hew;
  int edges() const { return static_cast<int>(hew.size()); }
};

// Reads "<base>.blocks", ".pl" and ".nets" and takes the hyperedges of the design's hypergraph.
bool readCircuit(const std::string& base, Circuit& c) {
  std::vector<char> name(base.begin(), base.end());
  name.push_back('\0');
  NORMPARA np{};
  BLOCK* design = NewBlk();
  InputGSRCFiles(name.data(), NewBlkc(), design, &np, nullptr);
  HYPERGRAPH* hg = CreateHyperGraph(design);
  if (hg == nullptr) return false;
  c.n = hg->nd_num;
  c.eptr.assign(hg->egptr, hg->egptr + hg->eg_num + 1);
  c.eind.assign(hg->eg_nd_list, hg->eg_nd_list + hg->egptr[hg->eg_num]);
  c.hew.assign(hg->eg_wt, hg->eg_wt + hg->eg_num);
  FreeHyperGraph(hg);
  return true;
}

long long cutOf(const Circuit& c, const std::vector<int>& part) {
  long long cut = 0;
  for (int e = 0; e < c.edges(); ++e) {
    for (int j = c.eptr[e] + 1; j < c.eptr[e + 1]; ++j) {
      if (part[c.eind[j]] != part[c.eind[c.eptr[e]]]) {
        cut += c.hew[e];
        break;
      }
    }
  }
  return cut;
}

// Random partition with the recursive proportions: the shuffled vertices are dealt out in runs
// whose sizes follow the floor(k/2) : ceil(k/2) splits.
void dealRuns(const std::vector<int>& order, std::size_t from, std::size_t count, int first, int k, std::vector<int>& part) {
  if (k == 1) {
    for (std::size_t i = from; i < from + count; ++i) part[order[i]] = first;
    return;
  }
  const int k0 = k / 2;
  const std::size_t c0 = (count * k0 + k / 2) / k;
  dealRuns(order, from, c0, first, k0, part);
  dealRuns(order, from + c0, count - c0, first + k0, k - k0, part);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string data = std::string(argc > 1 ? argv[1] : FP_TEST_DATA_DIR) + "/gsrc";
  char* abs = realpath(data.c_str(), nullptr);  // the working directory changes below
  char scratch[] = "/tmp/partition_bench.XXXXXX";
  if (abs == nullptr || mkdtemp(scratch) == nullptr || chdir(scratch) != 0) {
    std::printf("cannot find %s or set up a scratch directory\n", data.c_str());
    return 1;
  }
  const std::string dir = std::string(abs) + "/";
  free(abs);
  const char* names[] = {"n10", "n30", "n50", "n100", "n200", "n300", "ami33", "ami49"};
  constexpr int kRandom = 20, kSeeds = 5;
  std::printf("Cut (nets of weight 1) and time of HMETIS_PartRecursive, ubfactor 10, 10 starts;\n");
  std::printf("ours over seeds 1..%d, random: %d random partitions of the same balance.\n\n", kSeeds, kRandom);
  std::printf("%-7s %5s %5s %2s | %9s %9s %9s %9s | %10s %10s\n", "circuit", "V", "E", "k", "cut seed1", "best", "mean",
              "ms/call", "random min", "random avg");
  for (const char* name : names) {
    Circuit c;
    const bool read = readCircuit(dir + name, c);
    std::remove("default.hg");
    if (!read) {
      rmdir(scratch);
      return 1;
    }
    for (int k : {2, 4, 9}) {
      std::vector<int> part(static_cast<std::size_t>(c.n));
      long long best = -1, sum = 0, first = 0;
      double ms = 0;
      for (int seed = 1; seed <= kSeeds; ++seed) {
        int options[9] = {1, 10, 5, 1, 3, 0, 0, seed, 24};
        int cut = 0;
        const auto t0 = std::chrono::steady_clock::now();
        HMETIS_PartRecursive(c.n, c.edges(), nullptr, c.eptr.data(), c.eind.data(), c.hew.data(), k, 10, options,
                             part.data(), &cut);
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        if (cut != cutOf(c, part)) std::printf("edgecut mismatch on %s k %d\n", name, k);
        if (seed == 1) first = cut;
        best = best < 0 ? cut : std::min<long long>(best, cut);
        sum += cut;
      }
      std::mt19937 rng(12345);
      std::vector<int> order(static_cast<std::size_t>(c.n));
      for (int v = 0; v < c.n; ++v) order[v] = v;
      long long rmin = -1, rsum = 0;
      for (int t = 0; t < kRandom; ++t) {
        std::shuffle(order.begin(), order.end(), rng);
        dealRuns(order, 0, order.size(), 0, k, part);
        const long long cut = cutOf(c, part);
        rmin = rmin < 0 ? cut : std::min(rmin, cut);
        rsum += cut;
      }
      std::printf("%-7s %5d %5d %2d | %9lld %9lld %9.1f %9.2f | %10lld %10.1f\n", name, c.n, c.edges(), k, first, best,
                  static_cast<double>(sum) / kSeeds, ms / kSeeds, rmin, static_cast<double>(rsum) / kRandom);
    }
  }
  rmdir(scratch);
  return 0;
}
