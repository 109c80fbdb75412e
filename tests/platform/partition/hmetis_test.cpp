// HMETIS_PartRecursive against brute force, balance rules, planted clusters, seeds, edge cases
// and rejected arguments.
#include "platform/partition/hmetis.h"
#include "platform/partition/seed.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <set>

#include "test_util.h"

namespace {

using partition_test::checkRecursiveBalance;
using partition_test::cutOf;
using partition_test::draw;
using partition_test::Hg;
using partition_test::randomHg;
using partition_test::withinBalance;

// What one partitioner call gives back; edgecut stays -1 if the call never writes it.
struct Result {
  std::vector<int> part;
  int edgecut = -1;
};

// Runs the partitioner with explicit options: options[0] = 1 makes it read the rest, options[1] is
// the number of starts and options[7] the seed. Parts begin at -7, so a vertex left unwritten
// fails the range check in expectValid. Empty weight or pin arrays are passed as null.
Result run(Hg& h, int nparts, int ub, int seed, int runs = 10) {
  int options[9] = {1, runs, 5, 1, 3, 0, 0, seed, 24};
  Result r;
  r.part.assign(static_cast<std::size_t>(h.n), -7);
  HMETIS_PartRecursive(h.n, h.edges(), h.vw.empty() ? nullptr : h.vw.data(), h.eptr.data(),
                       h.eind.empty() ? nullptr : h.eind.data(), h.hew.empty() ? nullptr : h.hew.data(),
                       nparts, ub, options, r.part.data(), &r.edgecut);
  return r;
}

// Checks that part numbers are in range and that the reported cut agrees with one recomputed from
// the parts. A failed ASSERT leaves only this helper, so the calling test goes on.
void expectValid(const Hg& h, const Result& r, int nparts) {
  for (int v = 0; v < h.n; ++v) ASSERT_TRUE(r.part[v] >= 0 && r.part[v] < nparts) << "vertex " << v << " part " << r.part[v];
  const std::int64_t cut = cutOf(h, r.part);
  // The cut is summed in 64 bits but reported as an int, so a larger sum must come back as
  // INT_MAX: two cut hyperedges of weight INT_MAX still report INT_MAX.
  EXPECT_EQ(r.edgecut, cut > INT_MAX ? INT_MAX : cut);
}

// Sets an environment variable for one scope.
class ScopedEnv {
 public:
  // The old value is copied before the variable changes, because the pointer from getenv may not
  // survive setenv. had_ tells an unset variable from an empty one, and a null `value` unsets it.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    const char* old = std::getenv(name);
    had_ = old != nullptr;
    if (had_) old_ = old;
    if (value != nullptr)
      setenv(name, value, 1);
    else
      unsetenv(name);
  }
  // Scopes on the same variable nest: destructors run in reverse order, so the inner one brings
  // back the outer one's value first.
  ~ScopedEnv() {
    if (had_)
      setenv(name_, old_.c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Not copied, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  bool had_ = false;
  std::string old_;
};

// Smallest cut over all bisections whose sides both lie within (50 +/- ub)% of the total weight.
std::int64_t bruteForceBisection(const Hg& h, int ub, bool& feasible) {
  // Walks all 2^(n-1) assignments, 32768 for 16 vertices, so it suits only small graphs. It needs
  // at least one vertex, and n - 1 must stay below the 32 bits of the mask.
  std::int64_t W = 0;
  for (int v = 0; v < h.n; ++v) W += h.weight(v);
  std::int64_t best = -1;
  std::vector<int> part(static_cast<std::size_t>(h.n));
  // Vertex 0 stays on side 0: the window is symmetric, so a mirrored bisection is as good.
  for (std::uint32_t mask = 0; mask < (1u << (h.n - 1)); ++mask) {
    std::int64_t w0 = h.weight(0);
    part[0] = 0;
    for (int v = 1; v < h.n; ++v) {
      // Bit v - 1 holds the side of vertex v: mask 5 puts vertices 1 and 3 on side 1.
      part[v] = (mask >> (v - 1)) & 1;
      if (part[v] == 0) w0 += h.weight(v);
    }
    // Scaling by 100 keeps the test in integers with both ends included. For W = 15 and ub = 5 the
    // limits are 675 and 825, so w0 may be 7 or 8.
    if (100 * w0 < (50 - ub) * W || 100 * w0 > (50 + ub) * W) continue;
    const std::int64_t cut = cutOf(h, part);
    // Cuts are not negative, so -1 can stand for "none found yet".
    if (best < 0 || cut < best) best = cut;
  }
  feasible = best >= 0;
  return best;
}

TEST(HmetisPartRecursive, BisectionReachesExhaustiveOptimum) {
  // seed, vertices, hyperedges, largest hyperedge, largest vertex weight (0: none), ubfactor
  struct Case {
    int seed, n, m, maxSize, maxVw, ub;
  };
  const Case cases[] = {
      {1, 8, 14, 3, 0, 10},   {2, 10, 18, 4, 0, 10},  {3, 12, 20, 3, 0, 5},   {4, 12, 24, 4, 3, 10},
      {5, 13, 22, 3, 2, 15},  {6, 14, 26, 4, 0, 10},  {7, 14, 30, 5, 3, 10},  {8, 15, 28, 3, 0, 5},
      {9, 15, 24, 4, 4, 20},  {10, 16, 30, 3, 0, 10}, {11, 16, 32, 4, 3, 10}, {12, 16, 40, 6, 0, 5},
      {13, 16, 20, 2, 0, 1},  {14, 16, 28, 3, 2, 10}, {15, 11, 30, 5, 0, 10}, {16, 16, 36, 4, 5, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("case seed " + std::to_string(c.seed));
    Hg h = randomHg(static_cast<std::uint32_t>(c.seed), c.n, c.m, c.maxSize, 9, c.maxVw);
    bool feasible = false;
    const std::int64_t opt = bruteForceBisection(h, c.ub, feasible);
    // Without a bisection inside the window there would be no optimum to compare with.
    ASSERT_TRUE(feasible);
    const Result r = run(h, 2, c.ub, 1000 + c.seed);
    expectValid(h, r, 2);
    std::int64_t W = 0, w0 = 0;
    for (int v = 0; v < h.n; ++v) {
      W += h.weight(v);
      if (r.part[v] == 0) w0 += h.weight(v);
    }
    // Uses the same window as the brute force, so a lower cut bought by breaking the balance
    // cannot pass.
    EXPECT_TRUE(100 * w0 >= (50 - c.ub) * W && 100 * w0 <= (50 + c.ub) * W) << w0 << " of " << W;
    EXPECT_EQ(r.edgecut, opt);
  }
}

// Balance must hold at each level of the recursion, not just for the final parts;
// checkRecursiveBalance follows the same floor(k/2) splits. Two starts are enough here because the
// cut's quality is not judged.
TEST(HmetisPartRecursive, EveryBisectionIsBalanced) {
  // Unit weights on a small hypergraph, weights 1..3 on one large enough to be coarsened.
  Hg small = randomHg(21, 150, 300, 4, 3, 0);
  Hg large = randomHg(22, 700, 1400, 5, 4, 3);
  for (Hg* h : {&small, &large}) {
    for (int ub : {1, 5, 10}) {
      for (int k = 2; k <= 10; ++k) {
        SCOPED_TRACE("n " + std::to_string(h->n) + " ub " + std::to_string(ub) + " k " + std::to_string(k));
        const Result r = run(*h, k, ub, 7 * k + ub, 2);
        expectValid(*h, r, k);
        EXPECT_EQ(checkRecursiveBalance(*h, r.part, 0, k, ub), "");
      }
    }
  }
}

// Builds dense clusters joined by a few light bridges and expects the partitioner to cut exactly
// those bridges.
TEST(HmetisPartRecursive, RecoversPlantedClusters) {
  // clusters, vertices per cluster, parts
  struct Case {
    int clusters, size;
  };
  for (const Case& c : {Case{2, 130}, Case{3, 90}, Case{4, 70}, Case{5, 30}, Case{8, 40}}) {
    SCOPED_TRACE("clusters " + std::to_string(c.clusters));
    std::mt19937 r(static_cast<std::uint32_t>(c.clusters));
    Hg h;
    h.n = c.clusters * c.size;
    for (int q = 0; q < c.clusters; ++q) {
      const int b = q * c.size;
      // A path through the whole cluster keeps it connected, so splitting the cluster must cut at
      // least one hyperedge.
      for (int i = 0; i + 1 < c.size; ++i) h.add({b + i, b + i + 1}, 1);
      for (int e = 0; e < 3 * c.size; ++e) {
        std::vector<int> pins(static_cast<std::size_t>(draw(r, 2, 4)));
        for (int& p : pins) p = b + draw(r, 0, c.size - 1);
        h.add(pins, draw(r, 1, 3));
      }
    }
    const int bridges = 2 * c.clusters;
    for (int e = 0; e < bridges; ++e) {
      // The offset of 1 .. clusters - 1 guarantees two different clusters: with 5 clusters, q1 = 3
      // and offset 4 give q2 = 7 % 5 = 2.
      const int q1 = draw(r, 0, c.clusters - 1), q2 = (q1 + draw(r, 1, c.clusters - 1)) % c.clusters;
      h.add({q1 * c.size + draw(r, 0, c.size - 1), q2 * c.size + draw(r, 0, c.size - 1)}, 1);
    }
    const Result res = run(h, c.clusters, 5, 3);
    expectValid(h, res, c.clusters);
    // Bridges weigh 1 each and always join two clusters, so the planted cut equals their count.
    EXPECT_EQ(res.edgecut, bridges);
    std::set<int> seen;
    // Part numbers may come in any order, so each cluster is compared with its own first vertex;
    // the set then shows that no two clusters share a part.
    for (int q = 0; q < c.clusters; ++q) {
      const int p = res.part[q * c.size];
      for (int i = 0; i < c.size; ++i) ASSERT_EQ(res.part[q * c.size + i], p) << "cluster " << q;
      seen.insert(p);
    }
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.clusters));
  }
}

TEST(HmetisPartRecursive, SameSeedSameParts) {
  Hg h = randomHg(31, 400, 900, 4, 6, 2);
  EXPECT_EQ(run(h, 5, 10, 42).part, run(h, 5, 10, 42).part);

  // Seed -1 takes FLOORPLANNER_SEED; options[0] == 0 means 10 starts and that same seed.
  ScopedEnv env("FLOORPLANNER_SEED", "12345");
  const Result a = run(h, 4, 5, -1);
  EXPECT_EQ(a.part, run(h, 4, 5, -1).part);
  EXPECT_EQ(a.part, run(h, 4, 5, 12345).part);
  // The zero in options[1] would be refused if it were read, since runs must be at least 1;
  // options[0] = 0 makes the call use its defaults instead.
  int options[9] = {0, 0, 0, 0, 0, 0, 0, 0, 0};
  std::vector<int> part(static_cast<std::size_t>(h.n));
  int cut = -1;
  HMETIS_PartRecursive(h.n, h.edges(), h.vw.data(), h.eptr.data(), h.eind.data(), h.hew.data(), 4, 5,
                       options, part.data(), &cut);
  EXPECT_EQ(part, a.part);
  EXPECT_EQ(cut, a.edgecut);
}

// The default seed comes before FLOORPLANNER_SEED, an explicit options[7] before both, and
// ResetPartitionState (or a negative default) gives the variable back its place.
TEST(HmetisPartRecursive, DefaultSeedComesBeforeTheEnvironment) {
  Hg h = randomHg(32, 400, 900, 4, 6, 2);
  ScopedEnv env("FLOORPLANNER_SEED", "12345");
  // Reference results from explicit seeds; the later calls are matched against them to tell which
  // seed source was used.
  const Result fromEnv = run(h, 4, 5, 12345), fromDefault = run(h, 4, 5, 777), explicitSeed = run(h, 4, 5, 31);
  // If both seeds gave the same parts, the comparisons below could not tell the default seed from
  // the variable.
  ASSERT_NE(fromEnv.part, fromDefault.part) << "pick seeds that part the graph differently";
  SetPartitionDefaultSeed(777);
  EXPECT_EQ(run(h, 4, 5, -1).part, fromDefault.part);
  EXPECT_EQ(run(h, 4, 5, 31).part, explicitSeed.part);
  SetPartitionDefaultSeed(-1);
  EXPECT_EQ(run(h, 4, 5, -1).part, fromEnv.part);
  SetPartitionDefaultSeed(777);
  ResetPartitionState();
  EXPECT_EQ(run(h, 4, 5, -1).part, fromEnv.part);
  // With a default seed the variable is not read: a value it would refuse does no harm.
  ScopedEnv refused("FLOORPLANNER_SEED", "12x");
  // An explicit default is needed here, as a call with seed -1 would otherwise read the refused
  // value and exit.
  SetPartitionDefaultSeed(777);
  EXPECT_EQ(run(h, 4, 5, -1).part, fromDefault.part);
  // The default seed outlives the call that set it, so it is cleared before other tests use seed
  // -1.
  ResetPartitionState();
}

TEST(HmetisPartRecursive, SilentAndLeavesOtherGeneratorsAlone) {
  Hg h = randomHg(41, 300, 600, 4, 3, 0);
  // Records the first number after srand(99), then seeds again. The rand() after the partitioner
  // must repeat that number, which fails if the call drew from or reseeded the C generator.
  std::srand(99);
  const int expected = std::rand();
  std::srand(99);
  testing::internal::CaptureStdout();
  const Result r = run(h, 9, 10, -1);  // clock seed
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  EXPECT_EQ(std::rand(), expected);
  expectValid(h, r, 9);
}

// Gathers unusual graphs first, then runs them all through the same checks: valid parts, a
// matching cut, no write past the array and, where marked, balance.
TEST(HmetisPartRecursive, EdgeCasesGiveValidParts) {
  struct Case {
    const char* name;
    Hg h;
    int nparts;
    bool balanced;  // unit weights: every bisection can meet its window
  };
  std::vector<Case> cases;
  {
    Hg h;
    h.n = 7;
    cases.push_back({"no hyperedges", h, 3, true});
  }
  {
    Hg h;
    h.n = 6;
    // One-vertex hyperedges, and those that repeat a single vertex, can never be cut; the repeated
    // pins after them must count their weight once.
    h.add({0}, 5);
    h.add({1, 1, 1}, 4);
    h.add({2, 3, 2, 3}, 2);
    h.add({4, 5, 4}, 3);
    h.add({0, 5}, 1);
    cases.push_back({"one-vertex and repeated-vertex hyperedges", h, 2, true});
  }
  {
    Hg h = randomHg(51, 40, 60, 4, 3, 0);
    for (int e = 0; e < h.edges(); e += 2) h.hew[e] = 0;
    cases.push_back({"zero hyperedge weights", h, 4, true});
  }
  {
    Hg h = randomHg(52, 30, 50, 3, 3, 3);
    // Zero weights mixed with positive ones may leave a sub-bisection unable to meet its window,
    // so only validity is checked for this case.
    for (int v = 0; v < h.n; v += 3) h.vw[v] = 0;
    cases.push_back({"zero vertex weights", h, 3, false});
  }
  {
    Hg h = randomHg(53, 10, 20, 3, 3, 4);
    for (int& w : h.vw) w = 0;
    cases.push_back({"all vertex weights zero", h, 2, true});
  }
  {
    // Three vertices cannot fill ten parts, so some stay empty; expectValid checks the range of
    // part numbers, not that each is used.
    Hg h = randomHg(54, 3, 4, 2, 3, 0);
    cases.push_back({"fewer vertices than parts", h, 10, true});
  }
  {
    Hg h;
    h.n = 1;
    cases.push_back({"one vertex", h, 2, true});
  }
  {
    Hg h;
    // All the arrays but eptr are empty, so the call gets null for weights and pins, and the part
    // array holds just the guard element.
    h.n = 0;
    cases.push_back({"no vertices", h, 4, true});
  }
  {
    Hg h = randomHg(55, 25, 40, 3, 3, 0);
    cases.push_back({"null vertex weights, odd part count", h, 7, true});
  }
  {
    Hg h;
    h.n = 4;
    // The total weight, 4 * INT_MAX, does not fit an int. The hyperedges form a ring, so any
    // two-and-two split cuts at least two of them and the reported cut must saturate at INT_MAX.
    h.vw = {INT_MAX, INT_MAX, INT_MAX, INT_MAX};
    h.add({0, 1}, INT_MAX);
    h.add({2, 3}, INT_MAX);
    h.add({1, 2}, INT_MAX);
    h.add({0, 3}, INT_MAX);
    cases.push_back({"weights near INT_MAX", h, 2, true});
  }
  {
    Hg h = randomHg(56, 260, 500, 4, INT_MAX, 1);
    // Weights of INT_MAX, INT_MAX - 1 and INT_MAX - 2 make the sum of any two vertices overflow an
    // int, so merging vertices needs wider arithmetic.
    for (int v = 0; v < h.n; ++v) h.vw[v] = INT_MAX - v % 3;
    cases.push_back({"coarsened, weights near INT_MAX", h, 3, true});
  }
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One extra element stays at -7 as a guard behind the last vertex.
    std::vector<int> part(static_cast<std::size_t>(c.h.n) + 1, -7);
    int options[9] = {1, 10, 1, 1, 1, 0, 0, 5, 0};
    int cut = -1;
    HMETIS_PartRecursive(c.h.n, c.h.edges(), c.h.vw.empty() ? nullptr : c.h.vw.data(), c.h.eptr.data(),
                         c.h.eind.empty() ? nullptr : c.h.eind.data(), c.h.hew.empty() ? nullptr : c.h.hew.data(),
                         c.nparts, 5, options, part.data(), &cut);
    // Drops the guard element so that the checks see one part per vertex.
    Result r{std::vector<int>(part.begin(), part.begin() + c.h.n), cut};
    expectValid(c.h, r, c.nparts);
    EXPECT_EQ(part[static_cast<std::size_t>(c.h.n)], -7) << "wrote past part[nvtxs - 1]";
    if (c.balanced) {
      EXPECT_EQ(checkRecursiveBalance(c.h, r.part, 0, c.nparts, 5), "");
    }
  }
}

TEST(HmetisPartRecursive, SmallBisectionsUseBothParts) {
  // Pairwise hyperedges, no vertex weights, balance 5: from 3 vertices on both parts are used.
  for (int n = 3; n <= 9; ++n) {
    Hg h;
    h.n = n;
    for (int v = 0; v + 1 < n; ++v) h.add({v, v + 1}, 750);
    const Result r = run(h, 2, 5, -1);
    expectValid(h, r, 2);
    int ones = 0;
    // Parts are 0 or 1, so their sum counts the vertices in part 1.
    for (int p : r.part) ones += p;
    // Odd counts have no exact half: for n = 5 the window is 2.25 .. 2.75, which holds no integer,
    // so 2 and 3 are both accepted.
    EXPECT_TRUE(ones >= n / 2 && ones <= (n + 1) / 2) << n << " vertices, " << ones << " in part 1";
  }
}

// Calls the partitioner with standard output sent to standard error, so that death tests can
// match its message.
void callToStderr(int nvtxs, int nhedges, int* vw, int* eptr, int* eind, int* hew, int nparts, int ub, int* options,
                  int* part, int* cut) {
  // Flush first, or text already buffered for standard output would come out on standard error
  // after the switch.
  std::fflush(stdout);
  // Death tests run this in a child process, so the parent's standard output keeps its target.
  dup2(STDERR_FILENO, STDOUT_FILENO);
  HMETIS_PartRecursive(nvtxs, nhedges, vw, eptr, eind, hew, nparts, ub, options, part, cut);
}

TEST(HmetisPartRecursiveDeathTest, BadArgumentsExitWithStatusOne) {
  // This style starts the test binary anew for each death check instead of only forking, so the
  // child does not inherit a partly copied set of threads.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // A valid base call with the hyperedges {0, 1} and {2}; each check below changes one argument,
  // so the message can be traced to that change.
  int vw[3] = {1, 1, 1}, eptr[3] = {0, 2, 3}, eind[3] = {0, 1, 2}, hew[2] = {1, 1};
  int part[3], cut;
  int opt[9] = {1, 10, 1, 1, 1, 0, 0, 1, 0};
  int optNoRuns[9] = {1, 0, 1, 1, 1, 0, 0, 1, 0};
  int optFixed[9] = {1, 10, 1, 1, 1, 0, 1, 1, 0};
  // eptr falls from 2 to 1, eind names vertex 3 where 2 is the last, and negW serves both as
  // vertex weights and, through its first two entries, as hyperedge weights.
  int badEptr[3] = {0, 2, 1}, badEind[3] = {0, 3, 2}, negW[3] = {1, -1, 1};
  const auto dies = [](const std::function<void()>& f, const char* msg) {
    // The message is matched as a regular expression, which is why brackets and parentheses in the
    // expected texts are escaped.
    EXPECT_EXIT(f(), testing::ExitedWithCode(1), msg) << msg;
  };
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, 1, 5, opt, part, &cut); }, "nparts must be at least 2");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, -4, 5, opt, part, &cut); }, "nparts must be at least 2");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, 2, 0, opt, part, &cut); }, "ubfactor must be 1 to 49");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, 2, 50, opt, part, &cut); }, "ubfactor must be 1 to 49");
  dies([&] { callToStderr(-1, 2, vw, eptr, eind, hew, 2, 5, opt, part, &cut); }, "negative vertex count");
  dies([&] { callToStderr(3, -2, vw, eptr, eind, hew, 2, 5, opt, part, &cut); }, "negative hyperedge count");
  dies([&] { callToStderr(3, 2, vw, nullptr, eind, hew, 2, 5, opt, part, &cut); }, "null eptr");
  dies([&] { callToStderr(3, 2, vw, eptr, nullptr, hew, 2, 5, opt, part, &cut); }, "null eind");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, nullptr, 2, 5, opt, part, &cut); }, "null hewgts");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, 2, 5, nullptr, part, &cut); }, "null options");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, 2, 5, opt, nullptr, &cut); }, "null part");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, 2, 5, opt, part, nullptr); }, "null edgecut");
  dies([&] { callToStderr(3, 2, vw, badEptr, eind, hew, 2, 5, opt, part, &cut); }, "eptr decreases");
  dies([&] { callToStderr(3, 2, vw, eptr, badEind, hew, 2, 5, opt, part, &cut); }, "eind\\[1\\] = 3 is not a vertex");
  dies([&] { callToStderr(3, 2, negW, eptr, eind, hew, 2, 5, opt, part, &cut); }, "negative weight -1 of vertex 1");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, negW, 2, 5, opt, part, &cut); }, "negative weight -1 of hyperedge 1");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, 2, 5, optNoRuns, part, &cut); }, "runs\\) must be at least 1");
  dies([&] { callToStderr(3, 2, vw, eptr, eind, hew, 2, 5, optFixed, part, &cut); }, "fixed vertices");
  // One FLOORPLANNER_SEED that ParseSeedText refuses; the parser's table of values is tested
  // through the run's seed (tests/core/records_test.cpp).
  int optEnv[9] = {1, 10, 1, 1, 1, 0, 0, -1, 0};
  dies(
      [&] {
        // Set inside the death statement, so only the child's environment changes and later tests
        // do not see the value.
        setenv("FLOORPLANNER_SEED", "12x", 1);
        callToStderr(3, 2, vw, eptr, eind, hew, 2, 5, optEnv, part, &cut);
      },
      "FLOORPLANNER_SEED must be a non-negative integer below 2147483648, not \"12x\"");
}

}  // namespace
