// Graph checks of a spare group against small independent computations: transitive closure for
// the components and the reachability, a minimum cut over every node set for the flow, and
// every spanning forest for the tree's busiest node.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "fault/tables.h"
#include "fault/variants/graph_checks.h"
#include "fault/variants/group_graph.h"
#include "tsv_fixture.h"

namespace {

using vartest::Lcg;
using vartest::TsvTables;

// reach[a][b]: b is reachable from a (a itself included) over the directed edges.
std::vector<std::vector<bool>> Closure(int n, const std::vector<std::pair<int, int>>& edges) {
  std::vector<std::vector<bool>> r(n, std::vector<bool>(n, false));
  for (int v = 0; v < n; ++v) r[v][v] = true;
  for (const auto& e : edges) r[e.first][e.second] = true;
  for (int k = 0; k < n; ++k)
    for (int i = 0; i < n; ++i)
      for (int j = 0; j < n; ++j)
        if (r[i][k] && r[k][j]) r[i][j] = true;
  return r;
}

int ComponentsOracle(int P, const std::vector<std::pair<int, int>>& edges) {
  std::vector<std::pair<int, int>> ftsv_edges;
  for (const auto& e : edges)
    if (e.second < P) ftsv_edges.push_back(e);
  const auto r = Closure(P, ftsv_edges);
  int count = 0;
  for (int v = 0; v < P; ++v) {
    bool first = true;  // no earlier node in its component
    for (int u = 0; u < v; ++u)
      if (r[u][v] && r[v][u]) first = false;
    if (first) ++count;
  }
  return count;
}

int ConnectOracle(int P, int Q, const std::vector<std::pair<int, int>>& edges) {
  const auto r = Closure(P + Q, edges);
  for (int b = 0; b < P; ++b) {
    bool reaches = false;
    for (int d = P; d < P + Q; ++d) reaches = reaches || r[b][d];
    if (!reaches) return 0;
  }
  return 1;
}

// Smallest cut between a source (edge of capacity Q into b) and a sink (capacity 1 from every
// spare) over every split of the group's nodes; the smallest over all b.
int MaxFlowOracle(int P, int Q, const std::vector<std::pair<int, int>>& edges) {
  int smallest = 1000;
  const int n = P + Q;
  for (int b = 0; b < P; ++b) {
    int best = INT_MAX;
    for (int mask = 0; mask < (1 << n); ++mask) {  // mask: the nodes on the source side
      int cut = (mask >> b & 1) ? 0 : Q;
      for (const auto& e : edges)
        if ((mask >> e.first & 1) && !(mask >> e.second & 1)) cut += 1;
      for (int d = P; d < n; ++d)
        if (mask >> d & 1) cut += 1;
      best = std::min(best, cut);
    }
    smallest = std::min(smallest, best);
  }
  return smallest;
}

struct WeightedEdge {
  int a, b, w;
};

// The least and the largest busiest-node degree over all minimum spanning forests.
std::pair<int, int> MspOracle(int n, const std::vector<WeightedEdge>& edges) {
  auto find = [](std::vector<int>& p, int v) {
    while (p[v] != v) v = p[v] = p[p[v]];
    return v;
  };
  std::vector<int> parent(n);
  std::iota(parent.begin(), parent.end(), 0);
  int comps = n;
  for (const auto& e : edges)
    if (find(parent, e.a) != find(parent, e.b)) {
      parent[find(parent, e.a)] = find(parent, e.b);
      --comps;
    }
  const int need = n - comps, m = static_cast<int>(edges.size());
  long long best_weight = -1;
  std::pair<int, int> range{INT_MAX, -1};
  for (int mask = 0; mask < (1 << m); ++mask) {
    if (__builtin_popcount(mask) != need) continue;
    std::vector<int> p(n), deg(n, 0);
    std::iota(p.begin(), p.end(), 0);
    long long weight = 0;
    bool forest = true;
    for (int i = 0; i < m && forest; ++i)
      if (mask >> i & 1) {
        const int x = find(p, edges[i].a), y = find(p, edges[i].b);
        if (x == y) forest = false;
        p[x] = y;
        weight += edges[i].w;
        ++deg[edges[i].a];
        ++deg[edges[i].b];
      }
    if (!forest) continue;
    const int busiest = n > 0 ? *std::max_element(deg.begin(), deg.end()) : 0;
    if (best_weight < 0 || weight < best_weight) {
      best_weight = weight;
      range = {busiest, busiest};
    } else if (weight == best_weight) {
      range = {std::min(range.first, busiest), std::max(range.second, busiest)};
    }
  }
  if (best_weight < 0) return {0, 0};
  return range;
}

int Dist(double x1, double y1, double x2, double y2) { return static_cast<int>(std::fabs(x1 - x2) + std::fabs(y1 - y2)); }

TEST(GraphChecks, RandomGroupsAgainstTheOracles) {
  Lcg rng{7};
  std::vector<int> connected(2, 0);  // how many groups the oracle found (not) connected
  for (int trial = 0; trial < 40; ++trial) {
    TsvTables t(2, 1);
    const int P = 1 + rng.Next(4), Q = trial % 8 == 0 ? 0 : 1 + rng.Next(2);
    vartest::RandomGroup(t, rng, 1, P, Q, 30, 30, 40, 8.0);
    ASSERT_EQ(constructGraph(1, 0), 0);
    std::vector<std::pair<int, int>> edges;
    for (const tagEDGEVEK& e : OriedgeData) edges.push_back({e.source, e.end});
    const std::vector<std::vector<int>> matrix = graphMatrix;
    SCOPED_TRACE("trial " + std::to_string(trial) + " P " + std::to_string(P) + " Q " + std::to_string(Q));

    EXPECT_EQ(solve_connected_components(1, 0), ComponentsOracle(P, edges));
    EXPECT_EQ(solve_connect(1, 0), ConnectOracle(P, Q, edges));
    ++connected[ConnectOracle(P, Q, edges)];
    EXPECT_EQ(solve_num_maxflow(1, 0), MaxFlowOracle(P, Q, edges));
    EXPECT_TRUE(graphMatrix.empty());

    std::vector<WeightedEdge> tree_edges;
    for (int i = 0; i < P; ++i)
      for (int j = i + 1; j < P; ++j)
        if (matrix[i][j] && matrix[j][i])
          tree_edges.push_back({i, j, Dist(t.F(1, i)->x, t.F(1, i)->y, t.F(1, j)->x, t.F(1, j)->y)});
    for (int i = 0; i < P; ++i)
      for (int d = 0; d < Q; ++d)
        tree_edges.push_back({i, P + d, Dist(t.F(1, i)->x, t.F(1, i)->y, t.S(1, d)->tsv_x, t.S(1, d)->tsv_y)});
    const std::pair<int, int> range = MspOracle(P + Q, tree_edges);
    const int busiest = solve_msp(1, 0);
    EXPECT_GE(busiest, range.first);
    EXPECT_LE(busiest, range.second);
  }
  EXPECT_GT(connected[0], 5);
  EXPECT_GT(connected[1], 5);
}

TEST(GraphChecks, HandMadeGroups) {
  {
    SCOPED_TRACE("one TSV, one spare");
    TsvTables t;
    t.Ftsv(1, 0, 0, -5, -5, 5, 5);
    t.Spare(1, 3, 3);
    t.Group(1, {0}, {0});
    EXPECT_EQ(solve_msp(1, 0), 1);
    EXPECT_EQ(solve_connect(1, 0), 1);
    EXPECT_EQ(solve_num_maxflow(1, 0), 1);
    EXPECT_EQ(solve_connected_components(1, 0), 1);
  }
  {
    SCOPED_TRACE("a one-way chain of three, the last reaching the spare");
    TsvTables t;
    t.Ftsv(1, 0, 0, 0, 0, 10, 0);    // region holds TSV 1
    t.Ftsv(1, 10, 0, 10, 0, 20, 0);  // region holds TSV 2
    t.Ftsv(1, 20, 0, 20, 0, 21, 0);  // region near the spare only
    t.Spare(1, 25, 0, 4, 4);
    t.Group(1, {0, 1, 2}, {0});
    EXPECT_EQ(solve_connected_components(1, 0), 3);
    EXPECT_EQ(solve_connect(1, 0), 1);
    EXPECT_EQ(solve_num_maxflow(1, 0), 1);
  }
  {
    SCOPED_TRACE("one TSV without a way to a spare");
    TsvTables t;
    t.Ftsv(1, 0, 0);
    t.Ftsv(1, 500, 500, 490, 490, 510, 510);
    t.Spare(1, 5, 0, 10, 10);
    t.Group(1, {0, 1}, {0});
    EXPECT_EQ(solve_connect(1, 0), 0);
    EXPECT_EQ(solve_num_maxflow(1, 0), 0);
  }
  {
    SCOPED_TRACE("empty group");
    TsvTables t;
    t.Spare(1, 0, 0);
    t.Group(1, {}, {0});
    EXPECT_EQ(solve_num_maxflow(1, 0), 1000);
    EXPECT_EQ(solve_connect(1, 0), 1);
    EXPECT_EQ(solve_connected_components(1, 0), 0);
    EXPECT_EQ(solve_msp(1, 0), 0);
  }
  {
    SCOPED_TRACE("no such group");
    TsvTables t;
    testing::internal::CaptureStdout();
    EXPECT_EQ(solve_msp(1, 0), -1);
    EXPECT_EQ(solve_connect(1, 0), -1);
    EXPECT_EQ(solve_num_maxflow(1, 0), -1);
    EXPECT_EQ(solve_connected_components(1, 0), -1);
    testing::internal::GetCapturedStdout();
  }
}

// The tree check keeps the largest busiest-node count of the run with the group's size.
TEST(GraphChecks, LargestTreeDegreeIsKept) {
  TsvTables t;
  for (int i = 0; i < 3; ++i) t.Ftsv(1, 10.0 * i, 0);
  t.Spare(1, 10, 1);
  t.Spare(1, 500, 500);
  t.Group(1, {0, 1, 2}, {0});  // a star around the spare: degree 3
  t.Group(1, {0}, {0, 1});     // a path: degree 2
  EXPECT_EQ(solve_msp(1, 0), 3);
  EXPECT_EQ(solve_msp(1, 1), 2);
  EXPECT_EQ(msp_max_degree, 3);
  EXPECT_EQ(msp_ftsv_num, 3);
  EXPECT_EQ(msp_stsv_num, 1);
}

}  // namespace
