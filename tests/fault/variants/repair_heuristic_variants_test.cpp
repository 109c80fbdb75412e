// Heuristic repair solver variants: every variant on the hand-made graphs and on random groups
// against the exhaustive optimum, the paths they write, their records, the group graph written
// and read back, the first hops, the split capacity, cost base and order of the variants, and
// the release of an unsolved group graph.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/random.h"
#include "fault/repair_fixture.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/tables.h"
#include "fault/variants/group_graph.h"
#include "fault/variants/repair_heuristic_variants.h"
#include "platform/graph/graph.h"
#include "tsv_fixture.h"
#include "variant_run.h"

namespace {

using faulttest::Graph;
using vartest::Lcg;
using vartest::MatrixGraph;
using vartest::TsvTables;
using vartest::VariantRun;

// ---- The variants as the tests call them --------------------------------------------------

struct Variant {
  const char* name;
  std::function<int(int, int)> solve;  // (la, groupid) -> Degree
  int (*build)(int, int);              // the builder whose graph the variant solves
  const char* flow_file;               // where its paths go, or null
};

std::vector<Variant> GroupVariants() {
  return {
      {"solve_heuristic", [](int la, int g) { return solve_heuristic(la, g, 1000); }, constructGraph,
       "n100-fp/n100_Heu_Flow.txt"},
      {"solve_heuristic_New", solve_heuristic_New, constructGraphNew, "n100-fp/n100_Heu_Flow.txt"},
      {"solve_heuristic2", solve_heuristic2, constructGraph, nullptr},
      {"solve_heuristic3", solve_heuristic3, constructGraph, nullptr},
      {"solve_heuristic4", solve_heuristic4, constructGraph2, nullptr},
  };
}

// A functional TSV at (x, y) with candidate region [lx, rx] x [ly, ry].
struct Tsv {
  double x, y, lx, ly, rx, ry;
};

// A group laid out so that constructGraph builds exactly `graph` (spares in 10 x 10 cells).
// Boundary 1 starts with an unused TSV and an unused spare, so group indexes and table indexes
// differ.
struct HandGroup {
  const char* name;
  std::vector<Tsv> ftsvs;
  std::vector<std::pair<double, double>> spares;
  Graph graph;
  int degree;  // the heuristic's Degree (tie-free layouts)
};

std::vector<HandGroup> HandGroups() {
  // Regions far from every TSV's position, around the spares at (1000, 1000) and nearby.
  const Tsv near_spares0{0, 0, 995, 995, 1005, 1005};
  const Tsv near_spares1{100, 0, 995, 995, 1005, 1005};
  const Tsv near_spares2{200, 0, 995, 995, 1005, 1005};
  return {
      // FTSV 1's region holds FTSV 0 and the spare; FTSV 0's only the spare (within a cell).
      {"chain", {{0, 0, 0, 0, 0, 0}, {100, 0, 0, 0, 100, 0}}, {{5, 0}}, faulttest::ChainGraph(), 1},
      {"star", {near_spares0, near_spares1, near_spares2}, {{1000, 1000}}, Graph{3, 1, {{0, 3}, {1, 3}, {2, 3}}}, 3},
      {"one TSV, two spares", {{0, 0, 0, 0, 0, 0}}, {{5, 0}, {0, 5}}, faulttest::DirectGraph(), 1},
      {"bipartite", {near_spares0, near_spares1, near_spares2}, {{1000, 1000}, {1000, 1004}},
       faulttest::BipartiteGraph(), 3},
      // FTSV 0 reaches the spares only through FTSV 1 (constructGraph); no disjoint pair exists.
      {"through another TSV", {{0, 0, 100, 0, 100, 0}, {100, 0, 995, 995, 1005, 1005}}, {{1000, 1000}, {1000, 1004}},
       faulttest::InfeasibleGraph(), 1},
  };
}

// Builds the hand group on boundary 1 (group 0); both spare lists are its spares.
void MakeHandGroup(TsvTables& t, const HandGroup& h) {
  t.Ftsv(1, 5000, 5000);
  t.Spare(1, 9000, 9000);
  std::vector<int> members, spares;
  for (const Tsv& v : h.ftsvs) members.push_back(t.Ftsv(1, v.x, v.y, v.lx, v.ly, v.rx, v.ry));
  for (const auto& s : h.spares) spares.push_back(t.Spare(1, s.first, s.second));
  t.Group(1, members, spares, spares);
}

// The paths of the last flow block, checked against the split graph left in edgeData; returns
// their in-degree.
int WrittenPathsDegree(const VariantRun& run, const char* file, int F, int S) {
  return faulttest::CheckHeuristicPaths(F, S, faulttest::LastHeuristicPaths(run.Read(file), F, S));
}

// Solves one group with a variant and checks: Degree not below the exhaustive optimum when every
// TSV can reach every spare, and the written paths are paths of the split graph with that
// Degree. Returns the Degree.
int SolveAndCheck(const Variant& v, const VariantRun& run, int F, int S) {
  if (v.build(1, 0) != 0) {
    ADD_FAILURE() << v.name << ": the group graph was not built";
    return -1;
  }
  const Graph g = MatrixGraph(F, S);
  SCOPED_TRACE(std::string(v.name) + " on " + faulttest::GraphText(g));
  testing::internal::CaptureStdout();  // solve_heuristic2 prints its record
  const int degree = v.solve(1, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(graphMatrix.empty());
  EXPECT_TRUE(splitgraphMatrix.empty());
  const int exact = faulttest::ExhaustiveDegree(g);
  if (exact >= 0) {
    EXPECT_GE(degree, exact);
  }
  if (v.flow_file != nullptr) {
    const RepairPaths paths = faulttest::LastHeuristicPaths(run.Read(v.flow_file), F, S);
    EXPECT_EQ(faulttest::CheckHeuristicPaths(F, S, paths), degree);
    if (exact >= 0) {
      EXPECT_EQ(faulttest::ReachedPaths(paths), F * S);
    }
  }
  return degree;
}

TEST(HeuristicVariants, HandMadeGroups) {
  VariantRun run;
  for (const HandGroup& h : HandGroups()) {
    for (const Variant& v : GroupVariants()) {
      TsvTables t(2, 2);
      VariantRun::NameCircuit();
      MakeHandGroup(t, h);
      const int F = static_cast<int>(h.ftsvs.size()), S = static_cast<int>(h.spares.size());
      ASSERT_EQ(constructGraph(1, 0), 0);
      const std::vector<std::pair<int, int>> built = MatrixGraph(F, S).edges;
      const std::set<std::pair<int, int>> built_set(built.begin(), built.end()),
          wanted(h.graph.edges.begin(), h.graph.edges.end());
      EXPECT_EQ(built_set, wanted) << h.name << ": the layout builds another graph";
      const int degree = SolveAndCheck(v, run, F, S);
      // constructGraphNew and constructGraph2 give every TSV every spare, which changes only the
      // last layout.
      if (v.build == constructGraph || std::string(h.name) != "through another TSV") {
        EXPECT_EQ(degree, h.degree) << h.name << ", " << v.name;
      }
    }
  }
}

TEST(HeuristicVariants, RandomGroupsAgainstTheExhaustiveOptimum) {
  Lcg rng{31};
  VariantRun run;
  for (int trial = 0; trial < 12; ++trial) {
    const int P = 1 + rng.Next(4), Q = 1 + rng.Next(2);
    const unsigned seed = 100u + static_cast<unsigned>(trial);
    for (const Variant& v : GroupVariants()) {
      Lcg layout{seed};
      TsvTables t(2, 2);
      VariantRun::NameCircuit();
      vartest::RandomGroup(t, layout, 1, P, Q, 30, 30, 40);
      ResetRandomState();
      init_genrand(seed);
      SolveAndCheck(v, run, P, Q);
    }
  }
}

// The file variant on the hand-made graphs, Flow = S: the same results as the run's solver.
TEST(HeuristicVariants, FileWithFlowOnTheHandMadeGraphs) {
  for (const HandGroup& h : HandGroups()) {
    const Graph& g = h.graph;
    ResetRunState();
    init_genrand(7);
    VariantRun run;
    run.PutWithFlow(g, g.S);
    const int degree = solve_heuristic_e1();
    EXPECT_EQ(degree, h.degree) << h.name;
    const int exact = faulttest::ExhaustiveDegree(g);
    if (exact >= 0) {
      EXPECT_GE(degree, exact) << h.name;
    }
    EXPECT_EQ(WrittenPathsDegree(run, "data/Heu_Flow.txt", g.F, g.S), degree) << h.name;
    const std::string flow = run.Read("data/Heu_Flow.txt");
    const std::string data = run.Read("data/Heu_data.txt");
    ASSERT_EQ(HeuristicUseStsv.size(), static_cast<std::size_t>(g.group) + 1) << h.name;
    EXPECT_EQ(data, "Layer:1, GroupId:" + std::to_string(g.group) + ", FtsvNum:" + std::to_string(g.F) +
                        ", StvsNum:" + std::to_string(g.S) + ", FlowNum:" + std::to_string(g.S) +
                        ", Degree:" + std::to_string(degree) +
                        ", UseStsvNum:" + std::to_string(HeuristicUseStsv[g.group]) + ", ")
        << h.name;

    ResetRunState();
    init_genrand(7);
    VariantRun plain;
    plain.Put(g);
    EXPECT_EQ(solve_heuristic_e2(), degree) << h.name;
    EXPECT_EQ(plain.Read("data/Heu_Flow.txt"), flow) << h.name;
  }
}

TEST(HeuristicVariants, FileFlowLimitsThePaths) {
  ResetRunState();
  VariantRun run;
  run.PutWithFlow(Graph{1, 3, {{0, 1}, {0, 2}, {0, 3}}, 1, 2}, 1);
  EXPECT_EQ(solve_heuristic_e1(), 1);
  EXPECT_EQ(faulttest::ReachedPaths(faulttest::LastHeuristicPaths(run.Read("data/Heu_Flow.txt"), 1, 3)), 1);
  EXPECT_EQ(run.Read("data/Heu_data.txt"),
            "Layer:1, GroupId:2, FtsvNum:1, StvsNum:3, FlowNum:1, Degree:1, UseStsvNum:1, ");
  EXPECT_EQ(HeuristicUseStsv, (std::vector<int>{0, 0, 1}));

  // Flow 0 routes nothing; a negative Flow is refused; a missing file writes nothing.
  run.PutWithFlow(faulttest::DirectGraph(), 0);
  EXPECT_EQ(solve_heuristic_e1(), 0);
  EXPECT_EQ(vartest::LastBlock(run.Read("data/Heu_Flow.txt")), "");
  const std::string data = run.Read("data/Heu_data.txt");
  run.PutWithFlow(faulttest::DirectGraph(), -1);
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_heuristic_e1(), -1);
  graphnum = 5;
  EXPECT_EQ(solve_heuristic_e1(), -1);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(out,
            "solve_heuristic_e1: data/G_1/G_1.txt asks for -1 repair paths per functional TSV; not solved\n"
            "Cannot open the repair graph file data/G_1/G_5.txt\n");
  EXPECT_EQ(run.Read("data/Heu_data.txt"), data);
  EXPECT_TRUE(graphMatrix.empty());
}

// Split capacity of solve_heuristic: flowvek below S limits the paths per TSV; from S on the
// records are those of capacity S.
TEST(HeuristicVariants, FlowvekLimitsThePaths) {
  std::string at_s;
  VariantRun run;
  for (int flowvek : {0, 1, 2, 3, 7}) {
    TsvTables t(2, 3);
    VariantRun::NameCircuit();
    const int f = t.Ftsv(1, 0, 0);
    const int g = t.Group(1, {f}, {t.Spare(1, 5, 0), t.Spare(1, 0, 5), t.Spare(1, -5, 0)});
    ResetRandomState();
    init_genrand(3);
    EXPECT_EQ(solve_heuristic(1, g, flowvek), flowvek > 0 ? 1 : 0) << flowvek;
    const std::string flow = "\n\n\n" + vartest::LastBlock(run.Read("n100-fp/n100_Heu_Flow.txt"));
    EXPECT_EQ(faulttest::ReachedPaths(faulttest::LastHeuristicPaths(flow, 1, 3)), std::min(flowvek, 3)) << flowvek;
    EXPECT_EQ(t.F(1, f)->num_count, std::min(flowvek, 3)) << flowvek;
    EXPECT_EQ(HeuristicUseStsv, (std::vector<int>{std::min(flowvek, 3)})) << flowvek;
    if (flowvek == 3) at_s = flow;
    if (flowvek > 3) {
      EXPECT_EQ(flow, at_s);
    }
  }
  TsvTables t(2, 1);
  VariantRun::NameCircuit();
  t.Group(1, {t.Ftsv(1, 0, 0)}, {t.Spare(1, 5, 0)});
  const std::string data = run.Read("n100-fp/n100_Heu_data.txt");
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_heuristic(1, 0, -1), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "solve_heuristic: -1 repair paths per functional TSV asked for; not solved\n");
  EXPECT_EQ(run.Read("n100-fp/n100_Heu_data.txt"), data);
}

// solve_heuristic2 routes with cost base 5 in the order F-1 .. 0: the same Degree and the same
// draws as the routing core so configured, on every random group; base 10 in ascending order
// differs on some of them.
TEST(HeuristicVariants, CostBaseFiveAndDescendingOrder) {
  const long long limit = MIN_COST_FLOW_COST_LIMIT(20);
  EXPECT_EQ(RepairShiftCost(5, 0, limit), 1);
  EXPECT_EQ(RepairShiftCost(5, 1, limit), 5);
  EXPECT_EQ(RepairShiftCost(5, 2, limit), 25);
  EXPECT_EQ(RepairShiftCost(5, 14, limit), 6103515625LL);  // beyond int: 64 bits
  Lcg rng{8};
  int differ = 0;
  VariantRun run;
  for (int trial = 0; trial < 25; ++trial) {
    const int P = 2 + rng.Next(5), Q = 1 + rng.Next(3);
    TsvTables t(2, 3);
    VariantRun::NameCircuit();
    vartest::RandomGroup(t, rng, 1, P, Q, 30, 40, 40);
    ResetRandomState();
    init_genrand(trial);
    const unsigned long long start = genrand_draw_count();
    testing::internal::CaptureStdout();
    const int degree = solve_heuristic2(1, 0);
    const std::string out = testing::internal::GetCapturedStdout();
    const unsigned long long draws = genrand_draw_count() - start;
    EXPECT_EQ(out, "Layer:1, GroupId:0, FtsvNum:" + std::to_string(P) + ", StvsNum:" + std::to_string(Q) +
                       ", Degree:" + std::to_string(degree) + "\n");
    auto core = [&](long long base, bool descending, unsigned long long* used) {
      EXPECT_EQ(constructGraph(1, 0), 0);
      EXPECT_EQ(splitGraph(1, 0), 0);
      ResetRandomState();
      init_genrand(trial);
      const unsigned long long from = genrand_draw_count();
      RepairRouter router(P, Q, edgeData, RepairRouteRule{Q, base});
      std::vector<int> order;
      for (int i = 0; i < P; ++i) order.push_back(descending ? P - 1 - i : i);
      const int d = RunRepairHeuristic(router, order).degree;
      *used = genrand_draw_count() - from;
      FreeRepairGraphMatrices();
      return d;
    };
    unsigned long long core_draws = 0, other_draws = 0;
    EXPECT_EQ(core(5, true, &core_draws), degree) << trial;
    EXPECT_EQ(core_draws, draws) << trial;
    if (core(10, false, &other_draws) != degree || other_draws != draws) ++differ;
  }
  EXPECT_GT(differ, 0);
  EXPECT_TRUE(HeuristicUseStsv.empty());

  // The chain: routed from TSV 1 first, both TSVs go straight into the spare (Degree 2) until a
  // rip-up of TSV 1 shifts it through TSV 0, so the loop draws more than eleven times; routed
  // from TSV 0 first, Degree 1 at once and exactly eleven draws.
  for (bool descending : {true, false}) {
    TsvTables t(2, 1);
    VariantRun::NameCircuit();
    MakeHandGroup(t, HandGroups()[0]);
    ResetRandomState();
    init_genrand(11);
    const unsigned long long start = genrand_draw_count();
    testing::internal::CaptureStdout();
    EXPECT_EQ(descending ? solve_heuristic2(1, 0) : solve_heuristic3(1, 0), 1);
    testing::internal::GetCapturedStdout();
    if (descending) {
      EXPECT_GT(genrand_draw_count() - start, 11u);
    } else {
      EXPECT_EQ(genrand_draw_count() - start, 11u);
    }
  }
}

// Thirty TSVs into one spare: in-degree 30, where 5^d passes the graph layer's cost limit.
TEST(HeuristicVariants, CostsSaturateWithoutOverflow) {
  TsvTables t(2, 1);
  std::vector<int> members;
  for (int i = 0; i < 30; ++i) members.push_back(t.Ftsv(1, 10.0 * i, 0, 995, 995, 1005, 1005));
  t.Group(1, members, {t.Spare(1, 1000, 1000)}, {0});
  VariantRun run;
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_heuristic2(1, 0), 30);
  EXPECT_EQ(solve_heuristic3(1, 0), 30);
  testing::internal::GetCapturedStdout();
}

// Member A reaches spare S0 only through member B and the spares S1, S2 directly; B reaches S0.
class FirstHops : public ::testing::Test {
 protected:
  explicit FirstHops(int ngs = 6) : t_(2, ngs) {
    t_.Ftsv(1, 500, 500);
    a_ = t_.Ftsv(1, 0, 0, 0, 0, 30, 0);
    b_ = t_.Ftsv(1, 30, 0, 200, 0, 200, 0);
    t_.Spare(1, 900, 900);
    s0_ = t_.Spare(1, 200, 5);
    s1_ = t_.Spare(1, -5, 5);
    s2_ = t_.Spare(1, 5, -5);
    t_.Group(1, {a_, b_}, {s0_, s1_, s2_}, {s0_, s1_, s2_});
  }
  // The hops of a TSV as (label, connect).
  std::vector<std::pair<int, int>> Hops(int f) {
    const SIGVIA* v = t_.F(1, f);
    std::vector<std::pair<int, int>> h;
    for (int j = 0; j < v->num_count; ++j) h.push_back({v->label[j], v->connect[j]});
    return h;
  }
  TsvTables t_;
  int a_, b_, s0_, s1_, s2_;
};

TEST_F(FirstHops, OnePerPathInSpareOrderAppended) {
  const std::vector<std::pair<int, int>> a = {{0, b_}, {1, s1_}, {1, s2_}}, b = {{1, s0_}};
  const std::vector<std::pair<int, int>> spares = {{1, s0_}, {1, s1_}, {1, s2_}};
  for (const Variant& v : GroupVariants()) {
    if (std::string(v.name) == "solve_heuristic2") continue;  // records no hops
    VariantRun run;
    for (SIGVIA* f : f_TSV[1]) f->num_count = 0;
    if (v.build == constructGraph) {
      EXPECT_EQ(v.solve(1, 0), 1) << v.name;
      EXPECT_EQ(Hops(a_), a) << v.name;
      EXPECT_EQ(Hops(b_), b) << v.name;
      EXPECT_EQ(v.solve(1, 0), 1) << v.name;  // the second call appends
      std::vector<std::pair<int, int>> twice = a;
      twice.insert(twice.end(), a.begin(), a.end());
      EXPECT_EQ(Hops(a_), twice) << v.name;
      EXPECT_EQ(Hops(b_), (std::vector<std::pair<int, int>>{b[0], b[0]})) << v.name;
    } else {
      // Every TSV is joined to every spare: both reach all three, each hop an edge of the graph.
      v.solve(1, 0);
      ASSERT_EQ(Hops(a_).size(), 3u) << v.name;
      for (const auto& h : Hops(a_))
        EXPECT_TRUE(h == std::make_pair(0, b_) || std::count(spares.begin(), spares.end(), h) == 1) << v.name;
      std::vector<std::pair<int, int>> hb = Hops(b_);
      std::sort(hb.begin(), hb.end());
      EXPECT_EQ(hb, spares) << v.name;
    }
  }
  for (SIGVIA* f : f_TSV[1]) f->num_count = 0;
  testing::internal::CaptureStdout();
  solve_heuristic2(1, 0);
  testing::internal::GetCapturedStdout();
  EXPECT_TRUE(Hops(a_).empty());
}

class FirstHopsTwoEntries : public FirstHops {
 protected:
  FirstHopsTwoEntries() : FirstHops(2) {}
};

// With Ngs 2 the arrays hold two hops: the third path's hop is counted on one line, not written.
TEST_F(FirstHopsTwoEntries, StayWithinTheArrays) {
  VariantRun run;
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_heuristic3(1, 0), 1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "solve_heuristic3: 1 first hops beyond the 2 entries of their functional TSV were not recorded\n");
  EXPECT_EQ(Hops(a_), (std::vector<std::pair<int, int>>{{0, b_}, {1, s1_}}));
}

// solve_heuristic_New writes the group's graph; the block cut out of the file is a graph file
// that the reader loads into the split graph the solver used.
TEST(HeuristicVariants, GraphWriterRoundTrip) {
  Lcg rng{55};
  for (int trial = 0; trial < 8; ++trial) {
    const int P = 1 + rng.Next(4), Q = 1 + rng.Next(3);
    TsvTables t(2, 3);
    t.Ftsv(1, 700, 700);
    t.Group(1, {0});
    const int g = vartest::RandomGroup(t, rng, 1, P, Q, 30, 30, 40);
    VariantRun run;
    ASSERT_EQ(constructGraphNew(1, g), 0);
    const std::vector<tagEDGEVEK> file_edges = OriedgeData;
    testing::internal::CaptureStdout();  // the second call finds the hop arrays full
    const int degree = solve_heuristic_New(1, g);
    const std::vector<tagEDGEVEK> split = edgeData;
    const std::string data = "Layer:1, GroupId:1, FtsvNum:" + std::to_string(P) + ", StvsNum:" + std::to_string(Q) +
                             ", EdgeNum:" + std::to_string(file_edges.size()) + ", Degree:" + std::to_string(degree) +
                             ", ";
    EXPECT_EQ(run.Read("n100-fp/n100_Heu_data.txt"), data);
    solve_heuristic_New(1, g);  // a second block follows the first
    testing::internal::GetCapturedStdout();
    const std::string text = run.Read("n100-fp/n100_Graph.txt");
    ASSERT_EQ(text.compare(0, 2, "\n\n"), 0);
    const std::size_t second = text.find("\n\nLayer:", 2);
    ASSERT_NE(second, std::string::npos);
    EXPECT_EQ(text.substr(second), text.substr(0, second));
    std::string block = "Layer:1, GroupId:1, EdgeNum:" + std::to_string(file_edges.size()) +
                        ", FtsvNum:" + std::to_string(P) + ", StsvNum:" + std::to_string(Q) + "\n";
    for (const tagEDGEVEK& e : file_edges)
      block += "EdgeId:" + std::to_string(e.id) + ", Source:" + std::to_string(e.source) +
               ", End:" + std::to_string(e.end) + "\n";
    EXPECT_EQ(text.substr(2, second - 2), block);

    run.Put(text.substr(2, second - 2));
    RepairGraphHeader h;
    ASSERT_EQ(ReadRepairGraph(kRepairGraphPlain, &h), 0);
    EXPECT_EQ(h.group_id, 1);
    ASSERT_EQ(edgeData.size(), split.size());
    for (std::size_t n = 0; n < split.size(); ++n) {
      EXPECT_EQ(edgeData[n].source, split[n].source) << n;
      EXPECT_EQ(edgeData[n].end, split[n].end) << n;
      EXPECT_EQ(edgeData[n].id, split[n].id) << n;
      EXPECT_EQ(edgeData[n].type, split[n].type) << n;
    }
    FreeRepairGraphMatrices();
    const int exact = faulttest::ExhaustiveDegree(vartest::BuiltGraph(P, Q));
    EXPECT_GE(solve_heuristic_e2(), exact);
  }
}

TEST(HeuristicVariants, GroupRecordsAndTables) {
  const HandGroup star = HandGroups()[1];
  TsvTables t(2, 1);
  MakeHandGroup(t, star);
  t.Group(1, {});
  VariantRun run;
  EXPECT_EQ(solve_heuristic(1, 0, 1), 3);
  EXPECT_EQ(run.Read("n100-fp/n100_Heu_data.txt"), "Layer:1, GroupId:0, FtsvNum:3, StvsNum:1, Degree:3, ");
  EXPECT_EQ(vartest::LastBlock(run.Read("n100-fp/n100_Heu_Flow.txt")),
            "FtsvId:0,SplitStsvId:7,EdgeId:3\nFtsvId:0,SplitStsvId:7,EdgeId:4\nFtsvId:0,SplitStsvId:7,EdgeId:0\n"
            "FtsvId:1,SplitStsvId:7,EdgeId:3\nFtsvId:1,SplitStsvId:7,EdgeId:5\nFtsvId:1,SplitStsvId:7,EdgeId:1\n"
            "FtsvId:2,SplitStsvId:7,EdgeId:3\nFtsvId:2,SplitStsvId:7,EdgeId:6\nFtsvId:2,SplitStsvId:7,EdgeId:2\n");
  EXPECT_EQ(HeuristicUseStsv, (std::vector<int>{1}));
  testing::internal::CaptureStdout();  // the hop arrays (one entry each) are full from here on
  EXPECT_EQ(solve_heuristic_New(1, 0), 3);
  EXPECT_EQ(run.Read("n100-fp/n100_Heu_data.txt"),
            "Layer:1, GroupId:0, FtsvNum:3, StvsNum:1, Degree:3, "
            "Layer:1, GroupId:0, FtsvNum:3, StvsNum:1, EdgeNum:3, Degree:3, ");

  // The variants that keep no table leave it alone.
  HeuristicUseStsv.assign(1, 9);
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_heuristic2(1, 0), 3);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Layer:1, GroupId:0, FtsvNum:3, StvsNum:1, Degree:3\n");
  testing::internal::CaptureStdout();
  EXPECT_EQ(solve_heuristic3(1, 0), 3);
  EXPECT_EQ(solve_heuristic4(1, 0), 3);
  testing::internal::GetCapturedStdout();
  EXPECT_EQ(HeuristicUseStsv, (std::vector<int>{9}));

  // A group without TSVs routes nothing and draws nothing.
  const unsigned long long before = genrand_draw_count();
  EXPECT_EQ(solve_heuristic(1, 1, 1), 0);
  EXPECT_EQ(genrand_draw_count(), before);
  EXPECT_EQ(HeuristicUseStsv, (std::vector<int>{9, 0}));
}

TEST(HeuristicVariants, GroupThatCannotBeBuiltIsNotSolved) {
  TsvTables t(2, 1);
  t.Group(1, {t.Ftsv(1, 0, 0)}, {t.Spare(1, 5, 0)});
  vParts.push_back({7});  // group 1: a TSV that does not exist
  VariantRun run;
  for (const Variant& v : GroupVariants()) {
    testing::internal::CaptureStdout();
    EXPECT_EQ(v.solve(1, 1), -1) << v.name;
    EXPECT_EQ(v.solve(1, 5), -1) << v.name;
    EXPECT_EQ(v.solve(-1, 0), -1) << v.name;
    EXPECT_NE(testing::internal::GetCapturedStdout(), "") << v.name;
  }
  EXPECT_FALSE(run.Exists("n100-fp/n100_Heu_data.txt"));
  EXPECT_FALSE(run.Exists("n100-fp/n100_Graph.txt"));
  EXPECT_TRUE(HeuristicUseStsv.empty());
  EXPECT_TRUE(graphMatrix.empty());
}

// A graph built from the exact choice's spare list (longer than GroupInsertStsv) and split is
// released whole; nothing is left to split afterwards.
TEST(HeuristicVariants, FreeGraphMatrixReleasesTheGraphAsBuilt) {
  TsvTables t(2, 1);
  const int f0 = t.Ftsv(1, 0, 0), f1 = t.Ftsv(1, 50, 0);
  const int a = t.Spare(1, 5, 0), b = t.Spare(1, 0, 5), c = t.Spare(1, 9, 9);
  t.Group(1, {f0, f1}, {a}, {a, b, c});
  ASSERT_EQ(constructGraph2(1, 0), 0);
  ASSERT_EQ(splitGraph2(1, 0), 0);
  EXPECT_EQ(splitgraphMatrix.size(), 2u * 2 + 3);
  free_graphMatrix(1, 0);
  EXPECT_TRUE(graphMatrix.empty());
  EXPECT_TRUE(splitgraphMatrix.empty());
  testing::internal::CaptureStdout();
  EXPECT_EQ(splitGraph2(1, 0), -1);
  testing::internal::GetCapturedStdout();
  free_graphMatrix(1, 0);  // nothing left: no effect
  EXPECT_TRUE(graphMatrix.empty());
}

}  // namespace
