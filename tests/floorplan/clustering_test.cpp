// Clustering of a LEF/DEF design: grouping by a given part vector, the cluster-level nets
// (checked against a direct recomputation from the fixture's description), the files it writes,
// partition files, and the shaping of the clusters.
#include "floorplan/clustering.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "floorplan/def_like_design.h"
#include "common/fp_test_util.h"

namespace {

using deftest::DefLikeDesign;
using deftest::Dup;
using deftest::Ends;

// Movable c1..c6 in parts 0, 0, 2, 2, 9, 9; pad cells pc1 (its pad p3) and pc2 (no pad on its
// nets); a fixed BLOCK macro f1; pads p1..p3.
struct GroupingFixture : ::testing::Test {
  fptest::ScratchDir dir;
  fptest::InDir in{dir.path()};
  DefLikeDesign d;
  FILE* report = tmpfile();
  std::map<std::string, std::vector<std::string>> nets;  // the fixture's nets, for the oracle
  std::map<std::string, double> weight;
  std::map<std::string, int> part_of = {{"c1", 0}, {"c2", 0}, {"c3", 2}, {"c4", 2}, {"c5", 9}, {"c6", 9}};

  void SetUp() override {
    ResetClustering();
    outfp = report;
    d.Class("INV", 1, 2, 7);
    d.Class("PADC", 10, 4, 4);
    d.Class("RAM", 30, 20, 8);
    for (const char* c : {"c1", "c2", "c3", "c4", "c5", "c6"}) d.Comp(c, "INV");
    d.Comp("pc1", "PADC", 3, 0, 50);
    d.Comp("pc2", "PADC", 3, 100, 50);
    d.Comp("f1", "RAM", 3, 40, 30)->dir = 6;
    for (const char* p : {"p1", "p2", "p3"}) d.Pad(p);
    AddNet("n1", {"c1", "c2"});                 // inside cluster of part 0
    AddNet("n2", {"c1", "c3", "PIN:p1"});        // parts 0, 2 and p1
    AddNet("n3", {"PIN:p1", "c4", "c2"}, 2.5);   // the same ends as n2
    AddNet("n4", {"c5", "c6", "PIN:p2"});        // two members of one cluster and a pad
    AddNet("n6", {"PIN:p3", "pc1"});             // pad cell pc1 and its pad
    AddNet("n5", {"pc1", "c3"});                 // the pad cell stands for p3
    AddNet("n7", {"f1", "c5"});                  // fixed cluster and part 9
    AddNet("n8", {"pc2", "c6"});                 // pc2 has no pad: only part 9 is left
  }
  void TearDown() override {
    outfp = stdout;
    fclose(report);
  }
  void AddNet(const std::string& name, const std::vector<std::string>& ends, double w = 1.0) {
    d.Net(name, ends, w);
    nets[name] = ends;
    weight[name] = w;
  }

  // The cluster-level nets of the description; pad cell pc1 stands for p3.
  std::map<std::set<std::string>, double> ExpectedNets(const std::map<std::string, std::string>& cluster_of) {
    return deftest::ClusterLevelNets(nets, weight, cluster_of, {{"pc1", "PIN:p3"}});
  }
};

TEST_F(GroupingFixture, ClustersPadCellsNetsAndTheirFiles) {
  std::vector<int> part = d.Parts(part_of);
  BLOCK* pads = nullptr;
  ASSERT_EQ(Grouping(d.design, 10, part.data(), &pads), 4);

  // Part 9 first (id 1), then parts 2 and 0, then the fixed cluster; part 3 and the others
  // without members have no cluster.
  std::vector<std::string> names;
  for (BLOCK* c = d.design->p_blk; c != nullptr; c = c->p_nxt) {
    names.push_back(c->name);
    EXPECT_EQ(c->p_parent, d.design);
    double area = 0;
    int k = 0;
    for (BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt) {
      EXPECT_EQ(m->p_parent, c);
      EXPECT_EQ(m->id, ++k);
      area += m->area;
    }
    EXPECT_EQ(c->blk_no, k);
    EXPECT_DOUBLE_EQ(c->area, area);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"sub-block-1", "sub-block-2", "sub-block-3", "sub-block-4"}));
  EXPECT_EQ(d.design->blk_no, 4);
  BLOCK* fixed = d.design->p_blk->p_nxt->p_nxt->p_nxt;
  EXPECT_EQ(fixed->fixed, 3);
  EXPECT_EQ(fixed->dir, 6);
  EXPECT_EQ(fixed->p_blkc, d.cls["RAM"]);
  EXPECT_DOUBLE_EQ(fixed->x_min, 40);
  EXPECT_DOUBLE_EQ(fixed->y_max, 30);
  EXPECT_DOUBLE_EQ(fixed->area, 600);
  EXPECT_EQ(fixed->p_blk, d.comp["f1"]);

  std::vector<std::string> padcells;
  for (BLOCK* b = pads; b != nullptr; b = b->p_nxt) padcells.push_back(b->name);
  EXPECT_EQ(padcells, (std::vector<std::string>{"pc1", "pc2"}));
  rewind(report);
  char line[100] = "";
  ASSERT_NE(fgets(line, sizeof line, report), nullptr);
  EXPECT_STREQ(line, "Number of Fixed Pads:2\n");

  // Members list last-taken first: the design list ran f1, pc2, pc1, c6, ..., c1.
  EXPECT_EQ(fptest::ReadFile(dir / "default.blk"),
            "group 1 (block number:2) \n  c5(1): INV   1.00,2.00\n  c6(2): INV   1.00,2.00\n\n"
            "group 2 (block number:2) \n  c3(1): INV   1.00,2.00\n  c4(2): INV   1.00,2.00\n\n"
            "group 3 (block number:2) \n  c1(1): INV   1.00,2.00\n  c2(2): INV   1.00,2.00\n\n"
            "group 4 (block number:1) fixed 3\n  f1(1): RAM   30.00,20.00\n\n");

  NET* old = d.design->p_inet;
  testing::internal::CaptureStdout();
  NET* returned = CreateNetsForBlocks(d.design);
  std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(returned, old);
  EXPECT_EQ(out, "Cannot find Corresponding External Pins!\n");

  std::map<std::string, std::string> cluster_of = {{"c5", "sub-block-1"}, {"c6", "sub-block-1"},
                                                   {"c3", "sub-block-2"}, {"c4", "sub-block-2"},
                                                   {"c1", "sub-block-3"}, {"c2", "sub-block-3"},
                                                   {"f1", "sub-block-4"}};
  std::map<std::set<std::string>, double> got;
  int count = 0, last_d = 0;
  std::vector<int> ids;
  for (NET* n = d.design->p_inet; n != nullptr; n = n->p_nxt, count++) {
    EXPECT_GE(n->d, last_d) << "nets in ascending pin count";
    last_d = n->d;
    int listed = 0;
    for (PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt) listed++;
    EXPECT_EQ(listed, n->d);
    EXPECT_EQ(got.count(Ends(n)), 0u) << "two nets with the same ends";
    got[Ends(n)] = n->w;
    ids.push_back(n->id);
  }
  EXPECT_EQ(got, ExpectedNets(cluster_of));
  EXPECT_EQ(d.design->net_no, count);
  std::vector<int> want_ids;
  for (int i = count; i >= 1; i--) want_ids.push_back(i);
  EXPECT_EQ(ids, want_ids) << "numbered from the last net";

  // Internal nets: n1 in part 0's cluster; n8 (its pad cell has no pad) in part 9's.
  BLOCK* c9 = d.design->p_blk;
  BLOCK* c0 = c9->p_nxt->p_nxt;
  ASSERT_EQ(c0->net_no, 1);
  EXPECT_STREQ(c0->p_inet->name, "n1");
  EXPECT_EQ(c0->p_inet->id, 1);
  ASSERT_EQ(c9->net_no, 1);
  EXPECT_STREQ(c9->p_inet->name, "n8");
  EXPECT_EQ(c9->p_inet->p_nxt, nullptr);
  // The copy has pins of its own, on the components.
  for (PINLIST* pl = c0->p_inet->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
    EXPECT_EQ(pl->p_pin->p_net, c0->p_inet);
    EXPECT_EQ(pl->p_pin->p_blk->p_parent, c0);
  }
  // Every cluster lists the cluster-level nets on it.
  for (BLOCK* c = d.design->p_blk; c != nullptr; c = c->p_nxt) {
    int on = 0, listed = 0;
    for (NET* n = d.design->p_inet; n != nullptr; n = n->p_nxt)
      for (PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt)
        if (pl->p_pin->id == 0 && pl->p_pin->p_blk == c) on++;
    for (NETLIST* nl = c->p_enet_list; nl != nullptr; nl = nl->p_nxt) listed++;
    EXPECT_EQ(listed, on) << c->name;
  }
}

TEST_F(GroupingFixture, PartitionWritesOneLinePerComponentAndClustersEverything) {
  BLOCK* pads = nullptr;
  NET* old = nullptr;
  const int blk_no = d.design->blk_no;
  Partition(d.design, 10, &pads, &old);
  std::string text = fptest::ReadFile(dir / "n100.part.10");
  int n = 0;
  for (size_t at = 0; at < text.size(); n++) {
    size_t nl = text.find('\n', at);
    ASSERT_NE(nl, std::string::npos);
    int v = atoi(text.substr(at, nl - at).c_str());
    EXPECT_TRUE(v >= 0 && v < 10);
    at = nl + 1;
  }
  EXPECT_EQ(n, blk_no);
  EXPECT_TRUE(fptest::FileExists(dir / "n100.hg"));
  // Every component once: in a cluster or on the pad list.
  std::multiset<std::string> seen;
  for (BLOCK* c = d.design->p_blk; c != nullptr; c = c->p_nxt)
    for (BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt) seen.insert(m->name);
  for (BLOCK* b = pads; b != nullptr; b = b->p_nxt) seen.insert(b->name);
  EXPECT_EQ(seen, (std::multiset<std::string>{"c1", "c2", "c3", "c4", "c5", "c6", "f1", "pc1", "pc2"}));
  EXPECT_NE(old, nullptr);
  for (NET* net = d.design->p_inet; net != nullptr; net = net->p_nxt) EXPECT_GE(net->d, 2);
}

TEST_F(GroupingFixture, PartitionFileWithPadEntriesIsReadAndCopied) {
  // blk_no + pin_no entries: the pad entries are read, copied and otherwise unused.
  std::vector<int> part = d.Parts(part_of);
  std::string text = std::to_string(part.size() + 3) + "\r\n";
  for (int v : part) text += std::to_string(v) + "\n";
  text += "1\n1\n1";  // pads; no final line end
  fptest::WriteFile(dir / "parts.txt", text);
  BLOCK* pads = nullptr;
  NET* old = nullptr;
  std::string name = dir / "parts.txt";
  ReadPartition(d.design, &name[0], &pads, &old);
  std::string copy = std::to_string(part.size() + 3) + "\n";
  for (int v : part) copy += std::to_string(v) + "\n";
  copy += "1\n1\n1\n";
  EXPECT_EQ(fptest::ReadFile(dir / "par.diff"), copy);
  EXPECT_EQ(d.design->blk_no, 4);  // parts 0, 2 and 9, and the fixed cluster
  EXPECT_STREQ(d.design->p_blk->p_blk->name, "c5");
}

// Any label up to the block capacity names a part, however many components there are: the
// largest label m gives m + 1 parts, and only the parts with members become clusters.
TEST_F(GroupingFixture, PartitionFileLabelsBeyondTheComponentCountMakeTheirParts) {
  std::map<std::string, int> labels = part_of;
  labels["c5"] = labels["c6"] = 3299;  // the largest label allowed
  labels["c3"] = 12;                   // beyond the 9 components
  std::vector<int> part = d.Parts(labels);
  std::string text = std::to_string(part.size()) + "\n";
  for (int v : part) text += std::to_string(v) + "\n";
  fptest::WriteFile(dir / "parts.txt", text);
  BLOCK* pads = nullptr;
  NET* old = nullptr;
  char name[] = "parts.txt";
  testing::internal::CaptureStdout();
  ReadPartition(d.design, name, &pads, &old);
  testing::internal::GetCapturedStdout();
  // Highest part first: 3299 (c5, c6), 12 (c3), 2 (c4), 0 (c1, c2), then the fixed f1.
  std::vector<std::vector<std::string>> members;
  for (BLOCK* c = d.design->p_blk; c != nullptr; c = c->p_nxt) {
    members.emplace_back();
    for (BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt) members.back().push_back(m->name);
  }
  EXPECT_EQ(members, (std::vector<std::vector<std::string>>{{"c5", "c6"}, {"c3"}, {"c4"}, {"c1", "c2"}, {"f1"}}));
  EXPECT_EQ(d.design->blk_no, 5);
  EXPECT_EQ(fptest::ReadFile(dir / "par.diff"), text);
}

TEST_F(GroupingFixture, BadPartitionFilesEndTheRun) {
  const int n = d.design->blk_no;
  struct Case {
    std::string text, message;
  } cases[] = {
      {"5\n", "Vertice Number was not setup properly!"},
      {std::to_string(n) + "\n0\n0\n", "parts.txt:4: expected a part number"},
      {std::to_string(n) + "\n0\n0\nx\n", "parts.txt:4: expected a part number"},
      {std::to_string(n) + "\n0\n3300\n",
       "parts.txt:3: part number 3300 is beyond the largest part 3299 \\(at most 3300 parts, the block capacity\\)"},
      {std::to_string(n) + "\n0\n2147483647\n", "parts.txt:3: part number 2147483647 is beyond the largest part 3299"},
      {std::to_string(n) + "\n-1\n", "parts.txt:2: part number -1 is negative"},
  };
  for (const Case& c : cases) {
    fptest::WriteFile(dir / "parts.txt", c.text);
    BLOCK* pads = nullptr;
    NET* old = nullptr;
    char name[] = "parts.txt";
    EXPECT_EXIT_STDOUT(ReadPartition(d.design, name, &pads, &old), 1, c.message)
        << c.text;
  }
  char missing[] = "none.txt";
  BLOCK* pads = nullptr;
  NET* old = nullptr;
  EXPECT_EXIT_STDOUT(ReadPartition(d.design, missing, &pads, &old), 1, "cannot open partition file!");
}

TEST_F(GroupingFixture, PartOutsideThePartsEndsTheRun) {
  std::vector<int> part = d.Parts(part_of);
  BLOCK* pads = nullptr;
  EXPECT_EXIT_STDOUT(Grouping(d.design, 5, part.data(), &pads), 1, "has the part 9 outside 0..4");
}

TEST(Clustering, DesignWithoutNetsEndsTheRun) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  DefLikeDesign d;
  d.Class("INV", 1, 2, 7);
  d.Comp("c1", "INV");
  d.Comp("c2", "INV");
  BLOCK* pads = nullptr;
  NET* old = nullptr;
  EXPECT_EXIT_STDOUT(Partition(d.design, 10, &pads, &old), 1,
                     "Null pointer: no net information! \\(design n100 has no nets\\)");
  SetClusteringSource("d.def");
  EXPECT_EXIT_STDOUT(Partition(d.design, 10, &pads, &old), 1,
                     "Null pointer: no net information! \\(design n100 read from d.def has no nets\\)");
  ResetClustering();
}

TEST(Clustering, SortAndMergeCompareBlockIdsOfBlockPins) {
  // Nets over the same clusters in another order merge; nets that differ in one cluster do not.
  DefLikeDesign d;
  BLOCK* b[4];
  for (int i = 1; i <= 3; i++) {
    b[i] = NewBlk();
    b[i]->id = i;
  }
  PIN* p1 = d.Pad("p1");
  auto make = [&](std::vector<int> ends, double w) {
    NET* n = NewNet();
    n->w = w;
    for (int e : ends) {
      PIN* pin = e > 0 ? NewPin() : p1;
      if (e > 0) pin->p_blk = b[e];
      PINLIST* pl = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
      pl->p_pin = pin;
      pl->p_nxt = n->p_pin_list;
      n->p_pin_list = pl;
      n->d++;
    }
    n->p_nxt = d.design->p_inet;
    d.design->p_inet = n;
    d.design->net_no++;
    return n;
  };
  make({1, 2, -1}, 1.0);
  make({-1, 2, 1}, 2.0);
  make({1, 3, -1}, 4.0);
  make({2, 1}, 8.0);
  d.design->blk_no = 3;
  GroupNetsConnectSameBlocks(d.design);
  std::vector<std::pair<std::vector<int>, double>> got;
  for (NET* n = d.design->p_inet; n != nullptr; n = n->p_nxt) {
    std::vector<int> ids;
    for (PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt)
      ids.push_back(pl->p_pin->id != 0 ? -pl->p_pin->id : pl->p_pin->p_blk->id);
    got.push_back({ids, n->w});
  }
  // Sorted pins: block pins by block id, then pads; nets by pin count.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0], (std::pair<std::vector<int>, double>{{1, 2}, 8.0}));
  std::set<std::pair<std::vector<int>, double>> three(got.begin() + 1, got.end());
  EXPECT_EQ(three, (std::set<std::pair<std::vector<int>, double>>{{{1, 2, -1}, 3.0}, {{1, 3, -1}, 4.0}}));
  EXPECT_EQ(d.design->net_no, 3);
  EXPECT_EQ(d.design->p_inet->id, 3);
}

TEST(Clustering, NetListFileListsPadsAfterTheBlocks) {
  fptest::ScratchDir dir;
  fptest::InDir in(dir.path());
  ResetClustering();
  DefLikeDesign d("small");
  d.Class("INV", 1, 2, 7);
  d.Comp("c1", "INV");
  d.Pad("p1");
  NET* n = d.Net("n1", {"c1", "PIN:p1"}, 1.5);
  n->d = 3;  // one pin more than listed
  testing::internal::CaptureStdout();
  OutputNetList(d.design, d.design->p_inet);
  OutputNetList(d.design, d.design->p_inet);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Warning: Wrong degree 2 vs. 3!\nWarning: Wrong degree 2 vs. 3!\n");
  EXPECT_EQ(fptest::ReadFile(dir / "small_1.nl"), "Net Number:1\nNet:1, wgt:1.50 \n Pins(3):2 1 \n");
  EXPECT_TRUE(fptest::FileExists(dir / "small_2.nl"));
}

// ---- SetBlockDimension ----

struct ShapeCase {
  double area;
  std::vector<std::pair<double, double>> members;
  double w, h;
  bool warning;
};

TEST(Clustering, ClusterShapesHoldTheirWidestAndTallestMember) {
  const ShapeCase cases[] = {
      {100, {{5, 5}, {5, 5}}, 10, 10, false},
      {100, {{20, 1}}, 20, 5, false},
      {100, {{1, 20}}, 5, 20, false},
      {100, {{20, 1}, {1, 20}}, 5, 20, true},
      {100, {}, 10, 10, false},
  };
  for (const ShapeCase& c : cases) {
    DefLikeDesign d;
    BLOCKCLASS* head = d.Class("M", 1, 1, 7);  // id 1
    BLOCK* cl = NewBlk();
    cl->area = c.area;
    for (const auto& m : c.members) {
      BLOCK* b = NewBlk();
      b->p_blkc = NewBlkc();
      b->p_blkc->w = m.first;
      b->p_blkc->h = m.second;
      b->p_nxt = cl->p_blk;
      cl->p_blk = b;
    }
    d.design->p_blk = cl;
    testing::internal::CaptureStdout();
    SetBlockDimension(d.design);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, c.warning ? "Warning: Not proper block size!\n" : "") << c.w << "x" << c.h;
    ASSERT_NE(cl->p_blkc, nullptr);
    EXPECT_DOUBLE_EQ(cl->p_blkc->w, c.w);
    EXPECT_DOUBLE_EQ(cl->p_blkc->h, c.h);
    EXPECT_EQ(cl->p_blkc->id, 2);
    EXPECT_EQ(d.lib->p_blkc, cl->p_blkc);
    EXPECT_EQ(cl->p_blkc->p_nxt, head);
  }
}

TEST(Clustering, FixedClustersGetACopyOfTheirClass) {
  DefLikeDesign d;
  BLOCKCLASS* ram = d.Class("RAM", 30, 20, 8);
  PINCLASS* pc = NewPinc();
  ram->p_pinc = pc;
  BLOCK* f = NewBlk();
  f->fixed = 3;
  f->p_blkc = ram;
  f->area = 600;
  BLOCK* m = NewBlk();
  m->area = 4;
  m->p_blkc = NewBlkc();
  m->p_blkc->w = m->p_blkc->h = 2;
  BLOCK* c = NewBlk();
  c->area = 4;
  c->p_blk = m;
  f->p_nxt = c;
  d.design->p_blk = f;
  SetBlockDimension(d.design);
  ASSERT_NE(f->p_blkc, ram);
  EXPECT_EQ(f->p_blkc->name, nullptr);
  EXPECT_DOUBLE_EQ(f->p_blkc->w, 30);
  EXPECT_EQ(f->p_blkc->type, 8);
  EXPECT_EQ(f->p_blkc->p_pinc, pc);
  EXPECT_EQ(f->p_blkc->id, 2);
  EXPECT_EQ(c->p_blkc->id, 3);
  EXPECT_DOUBLE_EQ(c->w_min, 2);
  EXPECT_DOUBLE_EQ(c->h_min, 2);
  // Newest first: the movable cluster's class, the fixed one's, then the library.
  EXPECT_EQ(d.lib->p_blkc, c->p_blkc);
  EXPECT_EQ(c->p_blkc->p_nxt, f->p_blkc);
  EXPECT_EQ(f->p_blkc->p_nxt, ram);

  BLOCK* bare = NewBlk();
  bare->fixed = 3;
  bare->name = deftest::Dup("sub-block-4");
  bare->p_blk = NewBlk();
  bare->p_blk->name = deftest::Dup("f9");
  d.design->p_blk = bare;
  EXPECT_EXIT_STDOUT(SetBlockDimension(d.design), 1,
                     "Warning: Fixed block has no block class! \\(block sub-block-4, component f9\\)");
}

}  // namespace
