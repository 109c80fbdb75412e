// Shared set-up of the repair-solver tests: a scratch run directory with "data/G_1" and
// "data/G_2", hand-made repair graphs, and an exhaustive oracle of the exact optimum.
#ifndef FP_TESTS_FAULT_REPAIR_FIXTURE_H
#define FP_TESTS_FAULT_REPAIR_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <sstream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/fp_test_util.h"
#include "core/random.h"
#include "core/run.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/tables.h"

namespace faulttest {

// A repair graph: F functional TSVs, S spares, shift edges (Source, End) with End >= F a spare.
struct Graph {
  int F;
  int S;
  std::vector<std::pair<int, int>> edges;
  int layer = 1;
  int group = 0;
};

// The text of a graph file, records in the given order, EdgeId = position.
inline std::string GraphText(const Graph& g) {
  std::string s = "Layer:" + std::to_string(g.layer) + ", GroupId:" + std::to_string(g.group) +
                  ", EdgeNum:" + std::to_string(g.edges.size()) + ", FtsvNum:" + std::to_string(g.F) +
                  ", StsvNum:" + std::to_string(g.S) + "\n";
  for (std::size_t n = 0; n < g.edges.size(); ++n)
    s += "EdgeId:" + std::to_string(n) + ", Source:" + std::to_string(g.edges[n].first) +
         ", End:" + std::to_string(g.edges[n].second) + "\n";
  return s;
}

// The hand-made graphs whose optimum is worked out by hand.
// A chain: FTSV 0 -> spare, FTSV 1 -> spare and FTSV 1 -> FTSV 0; shifting FTSV 1 through FTSV 0
// keeps every in-degree at 1.
inline Graph ChainGraph() { return Graph{2, 1, {{0, 2}, {1, 2}, {1, 0}}}; }
// A star: three FTSVs straight into one spare (in-degree 3).
inline Graph StarGraph() { return Graph{3, 1, {{0, 3}, {1, 3}, {2, 3}}, 1, 7}; }
// FTSV 0 reaches both spares only through FTSV 1: no disjoint paths for FTSV 0.
inline Graph InfeasibleGraph() { return Graph{2, 2, {{0, 1}, {1, 2}, {1, 3}}}; }
// One FTSV, two spares, direct.
inline Graph DirectGraph() { return Graph{1, 2, {{0, 1}, {0, 2}}}; }
// Complete bipartite: three FTSVs, each straight into both spares (in-degree 3 at each spare).
inline Graph BipartiteGraph() { return Graph{3, 2, {{0, 3}, {0, 4}, {1, 3}, {1, 4}, {2, 3}, {2, 4}}}; }

// A scratch directory made the working directory, with "data/G_1" and "data/G_2".
class RunDir {
 public:
  RunDir() : in_(dir_.path()) {
    fptest::MakeDir("data");
    fptest::MakeDir("data/G_1");
    fptest::MakeDir("data/G_2");
  }
  // Writes graph file data/G_2/G_<number>.txt and makes it the one the solvers read.
  void Put(const std::string& text, int number = 1) {
    fptest::WriteFile("data/G_2/G_" + std::to_string(number) + ".txt", text);
    graphnum = number;
  }
  void Put(const Graph& g, int number = 1) { Put(GraphText(g), number); }
  // Writes graph g as file 1 and loads and splits it (header in header()); false on failure.
  bool Load(const Graph& g) {
    Put(g);
    return ReadRepairGraph(kRepairGraphPlain, &header_) == 0;
  }
  // Loads and splits the current graph file again.
  bool Reload() { return ReadRepairGraph(kRepairGraphPlain, &header_) == 0; }
  const RepairGraphHeader& header() const { return header_; }
  std::string Read(const std::string& name) const { return fptest::ReadFile(name); }
  bool Exists(const std::string& name) const { return fptest::FileExists(name); }

 private:
  fptest::ScratchDir dir_;
  fptest::InDir in_;
  RepairGraphHeader header_;
};

// The exact optimum by exhaustive search, independent of the solver: every FTSV picks one simple
// path to every spare (through FTSVs other than itself), the paths of one FTSV sharing no TSV;
// the Degree of a choice is the largest number of distinct used edges entering one node of the
// split graph (a used split edge gives its out-node 1). -1 when some FTSV has no such paths.
inline int ExhaustiveDegree(const Graph& g) {
  const int F = g.F, S = g.S;
  std::set<std::pair<int, int>> distinct(g.edges.begin(), g.edges.end());
  std::vector<std::pair<int, int>> edges(distinct.begin(), distinct.end());
  if (S == 0) return 0;
  // Simple paths from FTSV i to spare node F+k, as (edge indexes, intermediate FTSVs).
  struct Path {
    std::vector<int> edge;
    std::vector<int> via;
  };
  std::vector<std::vector<std::vector<Path>>> paths(F, std::vector<std::vector<Path>>(S));
  for (int i = 0; i < F; ++i) {
    std::vector<Path> stack{Path{}};
    while (!stack.empty()) {
      Path p = stack.back();
      stack.pop_back();
      const int at = p.via.empty() ? i : p.via.back();
      for (int e = 0; e < static_cast<int>(edges.size()); ++e) {
        if (edges[e].first != at) continue;
        const int to = edges[e].second;
        Path q = p;
        q.edge.push_back(e);
        if (to >= F) {
          paths[i][to - F].push_back(q);
        } else if (to != i && std::find(p.via.begin(), p.via.end(), to) == p.via.end()) {
          q.via.push_back(to);
          stack.push_back(q);
        }
      }
    }
  }
  // Per FTSV every disjoint choice of one path per spare, as the set of shift edges it uses.
  std::vector<std::vector<std::vector<int>>> systems(F);
  for (int i = 0; i < F; ++i) {
    std::vector<int> pick(S, 0);
    std::function<void(int, std::set<int>, std::vector<int>)> choose = [&](int k, std::set<int> used,
                                                                           std::vector<int> es) {
      if (k == S) {
        systems[i].push_back(es);
        return;
      }
      for (const Path& p : paths[i][k]) {
        bool clash = false;
        for (int v : p.via) clash = clash || used.count(v) > 0;
        if (clash) continue;
        std::set<int> u = used;
        u.insert(p.via.begin(), p.via.end());
        std::vector<int> e2 = es;
        e2.insert(e2.end(), p.edge.begin(), p.edge.end());
        choose(k + 1, u, e2);
      }
    };
    choose(0, {}, {});
    if (systems[i].empty()) return -1;
  }
  int best = -1;
  std::vector<char> used(edges.size(), 0);
  std::function<void(int)> combine = [&](int i) {
    if (i == F) {
      std::map<int, int> indeg;
      for (std::size_t e = 0; e < edges.size(); ++e)
        if (used[e]) indeg[edges[e].second]++;
      int d = 1;
      for (const auto& kv : indeg) d = std::max(d, kv.second);
      if (best < 0 || d < best) best = d;
      return;
    }
    for (const auto& sys : systems[i]) {
      std::vector<char> saved = used;
      for (int e : sys) used[e] = 1;
      combine(i + 1);
      used = saved;
    }
  };
  combine(0);
  return best;
}

// A random graph of F functional and S spare TSVs; every possible shift edge (including an FTSV
// to itself) is present with probability percent/100, drawn from a test-local generator.
inline Graph RandomGraph(unsigned& state, int F, int S, int percent) {
  auto next = [&state]() {
    state = state * 1103515245u + 12345u;
    return (state >> 16) & 0x7fff;
  };
  Graph g{F, S, {}};
  for (int i = 0; i < F; ++i)
    for (int j = 0; j < F + S; ++j)
      if (static_cast<int>(next() % 100) < percent) g.edges.push_back({i, j});
  return g;
}

// A graph whose heuristic paths are one above the lower bound (Degree 4, optimum 3), its
// searches taking well over a limit of a few hundred milliseconds.
inline Graph AboveTheBoundGraph() {
  unsigned state = 3;
  return RandomGraph(state, 12, 4, 80);
}

// A graph of 20 functional TSVs and one spare whose heuristic paths are one above the optimum
// and whose searches run far beyond a limit of a few seconds (GLPK's proximity search, left to
// its own limit, proves the optimum in half a minute).
inline Graph HardGraph() {
  unsigned state = 6;
  return RandomGraph(state, 20, 1, 50);
}

// ---- Checks of the written paths (against the split graph in edgeData) ----

struct FlowLine {
  int ftsv, spare_node, edge;
};

// Parses the flow lines after the last "\n\n\n" of an exact flow file.
inline std::vector<FlowLine> LastFlowBlock(const std::string& text) {
  std::size_t at = text.rfind("\n\n\n");
  EXPECT_NE(at, std::string::npos);
  std::istringstream in(text.substr(at + 3));
  std::vector<FlowLine> lines;
  std::string line;
  while (std::getline(in, line)) {
    FlowLine f;
    EXPECT_EQ(sscanf(line.c_str(), "FtsvId:%d, SplitStsvId:%d, EdgeId:%d", &f.ftsv, &f.spare_node, &f.edge), 3)
        << line;
    lines.push_back(f);
  }
  return lines;
}

// Checks that the listed edges of every (FTSV, spare) form a path of the split graph from the
// FTSV's out-node to the spare's out-node, that an FTSV's paths share no in-node, and returns
// the largest number of distinct listed edges entering one node.
inline int CheckPathsAndDegree(const Graph& g, const std::vector<FlowLine>& lines) {
  const int F = g.F, S = g.S;
  std::map<std::pair<int, int>, std::vector<int>> paths;
  for (const FlowLine& f : lines) paths[{f.ftsv, f.spare_node}].push_back(f.edge);
  EXPECT_EQ(static_cast<int>(paths.size()), F * S);
  std::set<int> used;
  for (int i = 0; i < F; ++i) {
    std::set<int> nodes_of_i;
    for (int k = 0; k < S; ++k) {
      const std::vector<int>& ids = paths[{i, 2 * F + S + k}];
      EXPECT_TRUE(std::is_sorted(ids.begin(), ids.end()));
      // Walk from the out-node of i using each listed edge once.
      std::multiset<int> left(ids.begin(), ids.end());
      int v = F + S + i;
      while (!left.empty()) {
        auto it = std::find_if(left.begin(), left.end(), [&](int e) { return edgeData[e].source == v; });
        if (it == left.end()) break;
        v = edgeData[*it].end;
        if (v < F + S) {
          EXPECT_TRUE(nodes_of_i.insert(v).second) << "FTSV " << i << " passes node " << v << " twice";
        }
        used.insert(*it);
        left.erase(it);
      }
      EXPECT_TRUE(left.empty()) << "FTSV " << i << " spare " << k << ": edges off the path";
      EXPECT_EQ(v, 2 * F + S + k) << "FTSV " << i << " spare " << k << ": path does not end at the spare";
    }
  }
  std::map<int, int> indeg;
  for (int e : used) indeg[edgeData[e].end]++;
  int d = 0;
  for (const auto& kv : indeg) d = std::max(d, kv.second);
  return d;
}

// How many of the paths [i][k] are not empty (the spares reached, counted per functional TSV).
inline int ReachedPaths(const RepairPaths& paths) {
  int n = 0;
  for (const auto& per_ftsv : paths)
    for (const auto& p : per_ftsv) n += p.empty() ? 0 : 1;
  return n;
}

// Paths of the last block of a heuristic flow file: [i][k] lists in file order.
inline RepairPaths LastHeuristicPaths(const std::string& text, int F, int S) {
  RepairPaths paths(F, std::vector<std::vector<int>>(S));
  std::size_t at = text.rfind("\n\n\n");
  EXPECT_NE(at, std::string::npos);
  std::istringstream in(text.substr(at + 3));
  std::string line;
  while (std::getline(in, line)) {
    int i, node, e;
    EXPECT_EQ(sscanf(line.c_str(), "FtsvId:%d,SplitStsvId:%d,EdgeId:%d", &i, &node, &e), 3) << line;
    paths[i][node - (2 * F + S)].push_back(e);
  }
  return paths;
}

// Checks every path against the split graph in edgeData: read backwards it is a chain from
// in-node i through i's out-node to the spare's out-node; the paths of one FTSV share no node
// but i. Returns the largest number of distinct path edges entering one in-node.
inline int CheckHeuristicPaths(int F, int S, const RepairPaths& paths) {
  std::set<int> used;
  for (int i = 0; i < F; ++i) {
    std::set<int> nodes;
    for (int k = 0; k < S; ++k) {
      const std::vector<int>& p = paths[i][k];
      if (p.empty()) continue;
      EXPECT_GE(p.size(), 3u);
      EXPECT_EQ(edgeData[p.back()].source, i);
      EXPECT_EQ(edgeData[p.back()].end, F + S + i);
      EXPECT_EQ(edgeData[p.front()].end, 2 * F + S + k);
      for (std::size_t n = p.size() - 1; n > 0; --n) EXPECT_EQ(edgeData[p[n]].end, edgeData[p[n - 1]].source);
      for (int e : p) {
        used.insert(e);
        const int v = edgeData[e].end;
        if (v < F + S) {
          EXPECT_TRUE(nodes.insert(v).second) << "FTSV " << i << " enters node " << v << " twice";
        }
      }
    }
  }
  std::map<int, int> indeg;
  for (int e : used)
    if (edgeData[e].end < F + S) indeg[edgeData[e].end]++;
  int d = 0;
  for (const auto& kv : indeg) d = std::max(d, kv.second);
  return d;
}

}  // namespace faulttest

#endif
