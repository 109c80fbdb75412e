// Hypergraph of a design and the assignment of blocks to tiers.
#include "floorplan/partition.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "common/tier_design.h"
#include "core/globals.h"
#include "core/random.h"

namespace {

using fptest::TierDesign;

// Blocks of area 0.4, 17.9, 5000.7 and a fixed one; nets covering the hyperedge rules.
void BuildHypergraphFixture(TierDesign& d) {
  d.AddBlock(0.4, 1.0);
  d.AddBlock(17.9, 1.0);
  d.AddBlock(5000.7, 1.0);
  d.AddBlock(30.0, 10.0)->fixed = 1;
  d.AddPad(0, 0);
  d.AddPad(5, 5);
  d.AddNet({-1, -2}, 3.0);        // pads only: no hyperedge, its slot goes to the next net
  d.AddNet({2}, 2.7);             // one block pin: a hyperedge of one vertex
  d.AddNet({3, -1, 3, 4}, 0.5);   // a block listed twice stays twice
  d.AddNet({1, 4}, 1.0);
  d.AddNet({-2}, 1.0);            // pads only, last
  d.Finish();
}

TEST(Hypergraph, EdgesWeightsAndDump) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  TierDesign d("hgtest");
  BuildHypergraphFixture(d);
  HYPERGRAPH* hg = CreateHyperGraph(d.design);
  ASSERT_NE(hg, nullptr);
  EXPECT_EQ(hg->nd_num, 4);
  ASSERT_EQ(hg->eg_num, 3);
  std::vector<int> ptr(hg->egptr, hg->egptr + 4);
  EXPECT_EQ(ptr, (std::vector<int>{0, 1, 4, 6}));
  std::vector<int> list(hg->eg_nd_list, hg->eg_nd_list + 6);
  EXPECT_EQ(list, (std::vector<int>{1, 2, 2, 3, 0, 3}));
  EXPECT_EQ(hg->eg_wt[0], 2);  // 2.7 truncated
  EXPECT_EQ(hg->eg_wt[1], 0);  // 0.5 truncated
  EXPECT_EQ(hg->eg_wt[2], 1);
  std::vector<int> wt(hg->nd_wt, hg->nd_wt + 4);
  EXPECT_EQ(wt, (std::vector<int>{1, 17, 1000, 1}));
  FreeHyperGraph(hg);
  FreeHyperGraph(nullptr);

  EXPECT_EQ(fptest::ReadFile(dir / "hgtest.hg"),
            "nodes:4, hedges:3\n"
            "hyper edge:0 \n1  \n"
            "hyper edge:1 \n2  2  3  \n"
            "hyper edge:2 \n0  3  \n");
}

TEST(Hypergraph, UnnamedDesignDumpsToDefault) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  TierDesign d(nullptr);
  d.AddBlock(2, 2);
  d.AddBlock(3, 3);
  d.AddNet({1, 2});
  d.Finish();
  FreeHyperGraph(CreateHyperGraph(d.design));
  EXPECT_EQ(fptest::ReadFile(dir / "default.hg"), "nodes:2, hedges:1\nhyper edge:0 \n0  1  \n");
}

TEST(Hypergraph, DesignWithoutNetsGivesNone) {
  TierDesign d;
  d.AddBlock(1, 1);
  d.Finish();
  testing::internal::CaptureStdout();
  HYPERGRAPH* hg = CreateHyperGraph(d.design);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(hg, nullptr);
  EXPECT_EQ(out, "No net information,no partition!\n");
}

// Random assignment: block id v+1 gets the (v+1)-th genrand_int32() output modulo the tier
// count, whatever the list order; exactly one draw per block; the file follows the list.
TEST(TierAssignment, RandomDrawsFollowBlockIds) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  for (int tiers : {2, 3, 4}) {
    for (unsigned long seed : {1UL, 77UL, 123456UL}) {
      TierDesign d;
      const int n = 7;
      for (int i = 0; i < n; i++) d.AddBlock(2 + i, 3);
      d.AddNet({1, 2, 3});
      d.AddNet({4, 5, 6, 7});
      d.SetListOrder({7, 6, 5, 4, 3, 2, 1});
      d.Finish();

      init_genrand(seed);
      std::vector<int> expected(n + 1);
      for (int id = 1; id <= n; id++) expected[id] = static_cast<int>(genrand_int32() % static_cast<unsigned>(tiers));
      unsigned long next = genrand_int32();

      init_genrand(seed);
      unsigned long long before = genrand_draw_count();
      PartitionIntoTiers(d.design, tiers, true);
      EXPECT_EQ(genrand_draw_count() - before, static_cast<unsigned long long>(n));
      EXPECT_EQ(genrand_int32(), next);  // the stream continues right after the n draws

      std::ostringstream file;
      for (int id = n; id >= 1; id--) {
        EXPECT_EQ(d.blocks[id]->tier, expected[id]) << "tiers " << tiers << " seed " << seed << " id " << id;
        file << id << " " << expected[id] << "\n";
      }
      EXPECT_EQ(fptest::ReadFile(dir / "layer_partition.txt"), file.str());
    }
  }
}

// Partitioning: tiers in range, each bisection within the balance factor, no draw from the run's
// stream, and the same result for the same partitioner seed.
TEST(TierAssignment, PartitionerRespectsBalance) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  setenv("FLOORPLANNER_SEED", "11", 1);
  for (int tiers : {2, 4}) {
    TierDesign d;
    fptest::BuildRandomDesign(d, 80, 6, 140, 5u + static_cast<unsigned>(tiers), false);
    // Vertex weights are the truncated areas clamped to 1..1000.
    std::vector<double> wt(d.n() + 1);
    double total = 0;
    for (int id = 1; id <= d.n(); id++) {
      double a = d.blocks[id]->area;
      wt[id] = a < 1 ? 1 : (a > 1000 ? 1000 : static_cast<int>(a));
      total += wt[id];
    }
    init_genrand(3);
    unsigned long long before = genrand_draw_count();
    PartitionIntoTiers(d.design, tiers, false);
    EXPECT_EQ(genrand_draw_count(), before);
    std::vector<double> part_wt(tiers, 0.0);
    std::vector<int> first(d.n() + 1);
    for (int id = 1; id <= d.n(); id++) {
      int t = d.blocks[id]->tier;
      ASSERT_GE(t, 0);
      ASSERT_LT(t, tiers);
      part_wt[t] += wt[id];
      first[id] = t;
    }
    if (tiers == 2) {
      for (double w : part_wt) {
        EXPECT_GE(w, 0.40 * total);
        EXPECT_LE(w, 0.60 * total);
      }
    } else {
      // Two levels of bisection: parts 0,1 and 2,3 form the halves.
      double h0 = part_wt[0] + part_wt[1], h1 = part_wt[2] + part_wt[3];
      EXPECT_GE(h0, 0.40 * total);
      EXPECT_LE(h0, 0.60 * total);
      for (int t = 0; t < 4; t++) {
        double half = t < 2 ? h0 : h1;
        EXPECT_GE(part_wt[t], 0.40 * half) << "part " << t;
        EXPECT_LE(part_wt[t], 0.60 * half) << "part " << t;
      }
    }
    PartitionIntoTiers(d.design, tiers, false);
    for (int id = 1; id <= d.n(); id++) EXPECT_EQ(d.blocks[id]->tier, first[id]);
  }
  unsetenv("FLOORPLANNER_SEED");
}

TEST(TierAssignment, DesignWithoutNetsStops) {
  for (bool rand_flag : {true, false}) {
    EXPECT_EXIT(
        {
          TierDesign d;
          d.AddBlock(1, 1);
          d.AddBlock(2, 2);
          d.Finish();
          fflush(stdout);
          dup2(2, 1);
          PartitionIntoTiers(d.design, 2, rand_flag);
        },
        testing::ExitedWithCode(1), "No net information,no partition!\n.*needs the nets of the design");
  }
}

}  // namespace
