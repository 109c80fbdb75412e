// Clustering by hierarchical name: the clusters a table of names gives, the golden "cluster.txt"
// of a small design, the cluster-level nets of a random design against a recomputation from its
// description, and the failures.
#include "floorplan/name_clustering.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "common/fp_test_util.h"
#include "floorplan/clustering.h"
#include "floorplan/def_like_design.h"

namespace {

using deftest::DefLikeDesign;

// Checks what holds for every clustering by name: every component once, in a cluster or on the
// pad list; clusters numbered 1.. with their members' count and area sum, pointing to the design;
// members pointing to their cluster. Returns the clusters as (name, member names in list order).
std::vector<std::pair<std::string, std::vector<std::string>>> CheckClusters(const DefLikeDesign& d,
                                                                            const BLOCK* pads, int components) {
  std::vector<std::pair<std::string, std::vector<std::string>>> out;
  int id = 0, seen = 0;
  for (const BLOCK* c = d.design->p_blk; c != nullptr; c = c->p_nxt) {
    EXPECT_EQ(c->id, ++id);
    EXPECT_EQ(c->p_parent, d.design);
    EXPECT_NE(c->p_blkc, nullptr);
    std::vector<std::string> names;
    double area = 0;
    for (const BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt) {
      EXPECT_EQ(m->p_parent, c) << m->name;
      names.push_back(m->name);
      area += m->area;
    }
    EXPECT_EQ(c->blk_no, static_cast<int>(names.size())) << c->name;
    EXPECT_DOUBLE_EQ(c->area, area) << c->name;
    seen += c->blk_no;
    out.push_back({c->name, names});
  }
  for (const BLOCK* b = pads; b != nullptr; b = b->p_nxt) seen++;
  EXPECT_EQ(seen, components);
  EXPECT_EQ(d.design->blk_no, id);
  return out;
}

struct NameCase {
  std::vector<std::string> names;                          // movable components, in creation order
  std::multiset<std::pair<std::string, std::multiset<std::string>>> clusters;  // name -> members
};

TEST(NameClustering, ClustersFollowTheLastSlashAfterTheFirstCharacter) {
  const NameCase cases[] = {
      {{"a/b/c1", "a/b/c2"}, {{"a/b", {"a/b/c1", "a/b/c2"}}}},
      {{"a/b/c1", "a/b/c2", "a/d/e"}, {{"a/b", {"a/b/c1", "a/b/c2"}}, {"a/d", {"a/d/e"}}}},
      {{"a/b", "a/c"}, {{"a", {"a/b", "a/c"}}}},
      {{"top"}, {{"top", {"top"}}}},
      {{"/x"}, {{"/x", {"/x"}}}},
      {{"/x/y", "/x/z", "/w"}, {{"/x", {"/x/y", "/x/z"}}, {"/w", {"/w"}}}},
      {{"a//c", "a/"}, {{"a/", {"a//c"}}, {"a", {"a/"}}}},
      {{""}, {{"", {""}}}},
      // Duplicate names: a path joins one cluster, a plain name makes a cluster each time, and a
      // plain name equal to a path's cluster name stays apart from it.
      {{"a/b/c", "a/b/c"}, {{"a/b", {"a/b/c", "a/b/c"}}}},
      {{"top", "top"}, {{"top", {"top"}}, {"top", {"top"}}}},
      {{"a", "a/x", "a/y"}, {{"a", {"a"}}, {"a", {"a/x", "a/y"}}}},
  };
  for (const NameCase& c : cases) {
    std::string label;
    for (const std::string& n : c.names) label += "'" + n + "' ";
    SCOPED_TRACE(label);
    fptest::ScratchDir dir;
    fptest::InDir in(dir.path());
    DefLikeDesign d;
    d.Class("INV", 1, 2, 7);
    std::vector<BLOCK*> comps;
    for (const std::string& n : c.names) comps.push_back(d.Comp(n, "INV"));
    d.Pad("p1");
    d.Net("n1", {c.names.front(), "PIN:p1"});
    BLOCK* pads = nullptr;
    testing::internal::CaptureStdout();
    EXPECT_EQ(ClusterByName(d.design, &pads), 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(pads, nullptr);
    std::multiset<std::pair<std::string, std::multiset<std::string>>> got;
    for (const auto& cl : CheckClusters(d, pads, static_cast<int>(c.names.size())))
      got.insert({cl.first, std::multiset<std::string>(cl.second.begin(), cl.second.end())});
    EXPECT_EQ(got, c.clusters);
    // Members keep their design-wide ids.
    for (size_t i = 0; i < comps.size(); i++) EXPECT_EQ(comps[i]->id, static_cast<int>(i) + 1);
  }
}

// Movable a/b/c1, a/b/c2, a/d/e, top, /x, a/b/c3; the pad cell pc1 (its pad p2); the fixed RAM
// blk/ram0; pads p1, p2.
struct NameFixture : ::testing::Test {
  fptest::ScratchDir dir;
  fptest::InDir in{dir.path()};
  DefLikeDesign d;

  void SetUp() override {
    d.Class("INV", 1, 2, 7);    // id 1
    d.Class("NAND", 2, 2, 7);   // id 2
    d.Class("PADC", 10, 4, 4);  // id 3
    d.Class("RAM", 30, 20, 8);  // id 4
    d.Comp("a/b/c1", "INV");
    d.Comp("a/b/c2", "NAND");
    d.Comp("a/d/e", "INV");
    d.Comp("top", "NAND")->dir = 1;
    d.Comp("/x", "INV");
    d.Comp("pc1", "PADC", 3, 0, 50);
    BLOCK* ram = d.Comp("blk/ram0", "RAM", 3, 40, 30);
    ram->dir = 6;
    ram->x_max = 45;
    d.Comp("a/b/c3", "INV");
    d.Pad("p1");
    d.Pad("p2");
    d.Net("nA", {"top", "/x"});
    d.Net("nB", {"a/b/c1", "a/d/e", "PIN:p1"});
    d.Net("nB2", {"a/b/c3", "a/d/e", "PIN:p1"}, 2.0);  // the same ends as nB
    d.Net("nC", {"pc1", "blk/ram0", "a/b/c2", "top"});
    d.Net("nI", {"a/b/c1", "a/b/c2"});  // inside a/b
    d.Net("nP", {"pc1", "PIN:p2"});     // the pad cell and its pad: one pad end only
  }
};

TEST_F(NameFixture, GoldenClusterFile) {
  BLOCK* earlier = NewBlk();  // a pad cell already on the list stays behind the new ones
  BLOCK* pads = earlier;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ClusterByName(d.design, &pads), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  // The design list ran a/b/c3, blk/ram0, pc1, /x, top, a/d/e, a/b/c2, a/b/c1; clusters are
  // pushed as they are made, members as they join.
  auto clusters = CheckClusters(d, pads, 9);
  EXPECT_EQ(clusters, (std::vector<std::pair<std::string, std::vector<std::string>>>{
                          {"a/d", {"a/d/e"}},
                          {"top", {"top"}},
                          {"/x", {"/x"}},
                          {"blk/ram0", {"blk/ram0"}},
                          {"a/b", {"a/b/c1", "a/b/c2", "a/b/c3"}}}));
  ASSERT_EQ(pads, d.comp["pc1"]);
  EXPECT_EQ(pads->p_nxt, earlier);
  EXPECT_EQ(d.comp["pc1"]->p_parent, nullptr);

  BLOCK* ad = d.design->p_blk;
  BLOCK* top = ad->p_nxt;
  BLOCK* ram = top->p_nxt->p_nxt;
  BLOCK* ab = ram->p_nxt;
  // A plain name carries the component's orientation; a fixed component its state and range.
  EXPECT_EQ(top->dir, 1);
  EXPECT_EQ(top->fixed, 0);
  EXPECT_EQ(ram->fixed, 3);
  EXPECT_EQ(ram->dir, 6);
  EXPECT_DOUBLE_EQ(ram->x_min, 40);
  EXPECT_DOUBLE_EQ(ram->x_max, 45);
  EXPECT_DOUBLE_EQ(ram->y_min, 30);
  EXPECT_EQ(ad->dir, 0);

  // The two path clusters got empty classes 5 and 6 (one above the list's head each); then every
  // cluster got its own copy, 7..11 in list order.
  std::vector<int> ids;
  for (const BLOCKCLASS* k = d.lib->p_blkc; k != nullptr; k = k->p_nxt) ids.push_back(k->id);
  EXPECT_EQ(ids, (std::vector<int>{11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1}));
  EXPECT_EQ(ad->p_blkc->id, 7);
  EXPECT_EQ(ab->p_blkc->id, 11);
  EXPECT_DOUBLE_EQ(ram->p_blkc->w, 30);  // a copy of RAM
  EXPECT_DOUBLE_EQ(ad->p_blkc->w, 1);    // area 2 shaped to hold its 1 x 2 member
  EXPECT_DOUBLE_EQ(ad->p_blkc->h, 2);

  // nI stays inside a/b as its internal net.
  ASSERT_EQ(ab->net_no, 1);
  EXPECT_STREQ(ab->p_inet->name, "nI");

  // Nets by ascending pin count, numbered from the last; pins sorted (clusters by id, then pads
  // as id + 5); nB and nB2 merged; nP left with one pad end is dropped.
  EXPECT_EQ(fptest::ReadFile(dir / "cluster.txt"),
            "\nCluster(a/d)1,Area:2.00, blk_no:1\n"
            "a/d/e, area:2.00\n"
            "\nCluster(top)2,Area:4.00, blk_no:1\n"
            "top, area:4.00\n"
            "\nCluster(/x)3,Area:2.00, blk_no:1\n"
            "/x, area:2.00\n"
            "\nCluster(blk/ram0)4,Area:600.00, blk_no:1\n"
            "blk/ram0, area:600.00\n"
            "\nCluster(a/b)5,Area:8.00, blk_no:3\n"
            "a/b/c1, area:2.00\n"
            "a/b/c2, area:4.00\n"
            "a/b/c3, area:2.00\n"
            "NETS Number:3\n"
            "id: 3, weight:1.00, include:2 3 \n"
            "id: 2, weight:3.00, include:1 5 6 \n"
            "id: 1, weight:1.00, include:2 4 5 7 \n");
}

TEST_F(NameFixture, CountOtherThanTheDesignsIsReportedAndTheClusteringGoesOn) {
  d.design->blk_no = 7;  // one short of the eight components
  BLOCK* pads = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ClusterByName(d.design, &pads), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error when clustering by name\n");
  CheckClusters(d, pads, 8);
  EXPECT_EQ(d.design->net_no, 3);
}

TEST_F(NameFixture, UnwritableClusterFileIsReportedAfterTheClustering) {
  ASSERT_EQ(mkdir((dir / "cluster.txt").c_str(), 0755), 0);
  BLOCK* pads = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_NE(ClusterByName(d.design, &pads), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Cannot open cluster.txt for writing; the clusters are not recorded.\n");
  CheckClusters(d, pads, 8);
}

TEST_F(NameFixture, MissingDesignPartsChangeNothing) {
  BLOCK* pads = nullptr;
  BLOCK* head = d.design->p_blk;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ClusterByName(nullptr, &pads), -1);
  EXPECT_EQ(ClusterByName(d.design, nullptr), -1);
  d.design->p_blkc = nullptr;
  EXPECT_EQ(ClusterByName(d.design, &pads), -1);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Null Pointer!\nNull Pointer!\nClusterByName: the design has no class\n");
  EXPECT_EQ(d.design->p_blk, head);
  EXPECT_EQ(d.design->blk_no, 8);
}

TEST_F(NameFixture, FixedComponentWithoutClassEndsTheRun) {
  BLOCK* bare = d.Comp("blk/bare", "none", 3, 1, 1);
  ASSERT_EQ(bare->p_blkc, nullptr);
  BLOCK* pads = nullptr;
  EXPECT_EXIT_STDOUT(ClusterByName(d.design, &pads), 1, "Warning: Fixed block has no block class!");
}

TEST(NameClustering, DesignWithoutNetsEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  DefLikeDesign d;
  d.Class("INV", 1, 2, 7);
  d.Comp("a/b", "INV");
  BLOCK* pads = nullptr;
  EXPECT_EXIT_STDOUT(ClusterByName(d.design, &pads), 1, "Null pointer: no net information!");
}

// Cluster name of a movable component by the rule, written independently of the code under test.
std::string PathOf(const std::string& name) {
  size_t at = name.size() > 1 ? name.find_last_of('/') : std::string::npos;
  return at == std::string::npos || at == 0 ? name : name.substr(0, at);
}

TEST(NameClustering, RandomDesignNetsMatchTheirRecomputation) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  std::mt19937 rng(7);
  auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };
  DefLikeDesign d;
  d.Class("INV", 1, 2, 7);
  d.Class("NAND", 3, 2, 7);
  d.Class("PADC", 10, 4, 4);
  d.Class("RAM", 30, 20, 8);
  std::vector<std::string> comps;
  std::map<std::string, std::string> cluster_of, cell_pad;
  const char* parts[] = {"a", "b", "c"};
  for (int i = 0; i < 60; i++) {
    std::string name;
    for (int depth = 1 + pick(3); depth > 0; depth--) name += std::string(parts[pick(3)]) + "/";
    name += "u" + std::to_string(i);
    d.Comp(name, pick(2) ? "INV" : "NAND");
    comps.push_back(name);
    cluster_of[name] = PathOf(name);
  }
  for (int i = 0; i < 3; i++) {
    std::string name = "ram" + std::to_string(i);
    d.Comp(name, "RAM", 3, 10.0 * i, 5);
    comps.push_back(name);
    cluster_of[name] = name;
  }
  for (int i = 1; i <= 4; i++) d.Pad("p" + std::to_string(i));
  for (int i = 1; i <= 3; i++) {
    std::string name = "pc" + std::to_string(i);
    d.Comp(name, "PADC", 3, 0, 10.0 * i);
    comps.push_back(name);
    cell_pad[name] = "PIN:p" + std::to_string(i);
  }
  std::map<std::string, std::vector<std::string>> nets;
  std::map<std::string, double> weight;
  for (int i = 0; i < 80; i++) {
    std::vector<std::string> ends;
    for (int k = 2 + pick(4); k > 0; k--) {
      if (pick(6) == 0)
        ends.push_back("PIN:p" + std::to_string(1 + pick(4)));
      else
        ends.push_back(comps[static_cast<size_t>(pick(static_cast<int>(comps.size())))]);
    }
    std::string name = "n" + std::to_string(i);
    nets[name] = ends;
    weight[name] = 1 + pick(3);
    d.Net(name, ends, weight[name]);
  }
  // Each pad cell's own net comes last, so its pad is the first one found on its nets.
  for (int i = 1; i <= 3; i++) {
    std::string name = "np" + std::to_string(i), cell = "pc" + std::to_string(i);
    nets[name] = {cell, cell_pad[cell]};
    weight[name] = 1;
    d.Net(name, nets[name]);
  }
  const int components = d.design->blk_no;
  BLOCK* pads = nullptr;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ClusterByName(d.design, &pads), 0);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  auto clusters = CheckClusters(d, pads, components);
  std::set<std::string> names;
  for (const auto& c : clusters) {
    EXPECT_TRUE(names.insert(c.first).second) << "two clusters named " << c.first;
    for (const std::string& m : c.second) EXPECT_EQ(cluster_of[m], c.first) << m;
  }
  std::set<std::string> want_names;
  for (const auto& c : cluster_of) want_names.insert(c.second);
  EXPECT_EQ(names, want_names);
  std::set<std::string> padcells;
  for (const BLOCK* b = pads; b != nullptr; b = b->p_nxt) padcells.insert(b->name);
  EXPECT_EQ(padcells, (std::set<std::string>{"pc1", "pc2", "pc3"}));

  EXPECT_EQ(deftest::NetsByEnds(d.design), deftest::ClusterLevelNets(nets, weight, cluster_of, cell_pad));
  int count = 0;
  for (const NET* n = d.design->p_inet; n != nullptr; n = n->p_nxt) count++;
  EXPECT_EQ(d.design->net_no, count);
  // A net whose component ends all lie in one cluster, without pads or pad cells, is that
  // cluster's internal net.
  std::map<std::string, int> internal;
  for (const auto& n : nets) {
    std::set<std::string> ends;
    for (const std::string& e : n.second) ends.insert(cell_pad.count(e) || e.rfind("PIN:", 0) == 0 ? e : cluster_of[e]);
    if (ends.size() == 1 && cluster_of.count(n.second.front())) internal[*ends.begin()]++;
  }
  for (const BLOCK* c = d.design->p_blk; c != nullptr; c = c->p_nxt)
    EXPECT_EQ(c->net_no, internal.count(c->name) ? internal[c->name] : 0) << c->name;
}

}  // namespace
