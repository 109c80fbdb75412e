// Partitions the block/net hypergraphs of the GSRC circuits into k = 2, 4 and 9 parts (balance
// factor 10, 10 starts, as tier assignment calls it) and compares the cut with that of 20 random
// partitions of the same recursive balance. Blocks are vertices of weight 1, nets hyperedges of
// weight 1; pads are left out. Usage: partition_bench [data directory holding gsrc/].
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/partition/hmetis.h"

namespace {

struct Circuit {
  int n = 0;
  std::vector<int> eptr{0}, eind, hew;
  int edges() const { return static_cast<int>(hew.size()); }
};

// Reads lines without their line end (LF or CRLF) and surrounding blanks; the last line may lack
// its line end.
bool nextLine(std::ifstream& in, std::string& line) {
  if (!std::getline(in, line)) return false;
  const std::size_t b = line.find_first_not_of(" \t\r");
  const std::size_t e = line.find_last_not_of(" \t\r");
  line = b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
  return true;
}

// Value of a "Key : value" header line, or -1.
long headerValue(const std::string& line, const char* key) {
  if (line.compare(0, std::string(key).size(), key) != 0) return -1;
  const std::size_t c = line.find(':');
  return c == std::string::npos ? -1 : std::strtol(line.c_str() + c + 1, nullptr, 10);
}

bool readCircuit(const std::string& base, Circuit& c, std::string& err) {
  std::map<std::string, int> blocks;
  std::map<std::string, bool> terminals;
  {
    std::ifstream in(base + ".blocks");
    if (!in) return err = "cannot open " + base + ".blocks", false;
    std::string line;
    long declared = 0;
    while (nextLine(in, line)) {
      if (line.empty() || line[0] == '#' || line.compare(0, 4, "UCSC") == 0) continue;
      if (line.compare(0, 3, "Num") == 0) {
        if (headerValue(line, "NumSoftRectangularBlocks") > 0) declared += headerValue(line, "NumSoftRectangularBlocks");
        if (headerValue(line, "NumHardRectilinearBlocks") > 0) declared += headerValue(line, "NumHardRectilinearBlocks");
        continue;
      }
      std::istringstream ss(line);
      std::string name, kind;
      ss >> name >> kind;
      if (kind == "terminal") {
        terminals[name] = true;
      } else if (blocks.emplace(name, static_cast<int>(blocks.size())).second == false) {
        return err = base + ".blocks: block " + name + " listed twice", false;
      }
    }
    if (static_cast<long>(blocks.size()) != declared)
      return err = base + ".blocks: " + std::to_string(blocks.size()) + " blocks, header says " + std::to_string(declared),
             false;
    c.n = static_cast<int>(blocks.size());
  }
  std::ifstream in(base + ".nets");
  if (!in) return err = "cannot open " + base + ".nets", false;
  std::string line;
  long declaredNets = -1, nets = 0, lineNo = 0;
  while (nextLine(in, line)) {
    ++lineNo;
    if (line.empty() || line[0] == '#' || line.compare(0, 4, "UCLA") == 0) continue;
    if (headerValue(line, "NumNets") >= 0) {
      declaredNets = headerValue(line, "NumNets");
      continue;
    }
    if (headerValue(line, "NumPins") >= 0) continue;
    const long degree = headerValue(line, "NetDegree");
    if (degree < 0) return err = base + ".nets line " + std::to_string(lineNo) + ": expected NetDegree", false;
    ++nets;
    const std::size_t start = c.eind.size();
    for (long i = 0; i < degree; ++i) {
      if (!nextLine(in, line)) return err = base + ".nets: net " + std::to_string(nets) + " is cut short", false;
      ++lineNo;
      std::istringstream ss(line);
      std::string name;
      ss >> name;
      const auto b = blocks.find(name);
      if (b != blocks.end()) {
        c.eind.push_back(b->second);
      } else if (terminals.count(name) == 0) {
        return err = base + ".nets line " + std::to_string(lineNo) + ": unknown pin " + name, false;
      }
    }
    if (c.eind.size() > start) {  // a net of pads only gives no hyperedge
      c.eptr.push_back(static_cast<int>(c.eind.size()));
      c.hew.push_back(1);
    }
  }
  if (nets != declaredNets)
    return err = base + ".nets: " + std::to_string(nets) + " nets, header says " + std::to_string(declaredNets), false;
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
  const std::string dir = std::string(argc > 1 ? argv[1] : FP_SHARED_DATA_DIR) + "/gsrc/";
  const char* names[] = {"n10", "n30", "n50", "n100", "n200", "n300", "ami33", "ami49"};
  constexpr int kRandom = 20, kSeeds = 5;
  std::printf("Cut (nets of weight 1) and time of HMETIS_PartRecursive, ubfactor 10, 10 starts;\n");
  std::printf("ours over seeds 1..%d, random: %d random partitions of the same balance.\n\n", kSeeds, kRandom);
  std::printf("%-7s %5s %5s %2s | %9s %9s %9s %9s | %10s %10s\n", "circuit", "V", "E", "k", "cut seed1", "best", "mean",
              "ms/call", "random min", "random avg");
  for (const char* name : names) {
    Circuit c;
    std::string err;
    if (!readCircuit(dir + name, c, err)) {
      std::printf("%s\n", err.c_str());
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
  return 0;
}
