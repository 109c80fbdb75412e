// Repair-graph file: loading, checks of malformed input, and the node-split graph.
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/repair_ilp.h"
#include "repair_fixture.h"

using faulttest::Graph;
using faulttest::GraphText;
using faulttest::RunDir;

namespace {

// (source, end, type) of every split edge; the id must equal the position.
std::vector<std::tuple<int, int, int>> SplitEdges() {
  // Solvers and path checks look edges up by id as an index into edgeData, so id and position must
  // agree. haveflow must be 0 after every load, since a leftover mark would tell the router that
  // the edge is already in use.
  std::vector<std::tuple<int, int, int>> out;
  for (std::size_t n = 0; n < edgeData.size(); ++n) {
    EXPECT_EQ(edgeData[n].id, static_cast<int>(n));
    EXPECT_EQ(edgeData[n].haveflow, 0);
    out.emplace_back(edgeData[n].source, edgeData[n].end, edgeData[n].type);
  }
  return out;
}

// Loads and splits text as graph file 1; returns the loader's result.
int LoadText(RunDir& run, const std::string& text, RepairGraphHeader* h) {
  // Put also sets graphnum to 1, which is how ReadRepairGraph, taking no path, finds
  // data/G_2/G_1.txt. The split graph is left in the global edgeData, so a test must inspect it
  // before its next load.
  run.Put(text);
  return ReadRepairGraph(kRepairGraphPlain, h);
}

// Node numbering for F = 2 and S = 1: in-nodes are 0 and 1 for the FTSVs and 2 for the spare, and
// each out-node is its in-node plus F+S = 3. Record 1 -> 0 thus becomes 4 -> 0 (type 2, into an
// FTSV) and 0 -> 2 becomes 3 -> 2 (type 3, into a spare). The in-to-out edges have type 1 for an
// FTSV and type 4 for a spare.
TEST(RepairGraph, ChainSplitsIntoNumberedIdsAndTypes) {
  ResetRunState();
  RunDir run;
  RepairGraphHeader h;
  ASSERT_EQ(LoadText(run, GraphText(faulttest::ChainGraph()), &h), 0);
  EXPECT_EQ(h.layer, 1);
  EXPECT_EQ(h.group_id, 0);
  EXPECT_EQ(h.ftsv_num, 2);
  EXPECT_EQ(h.stsv_num, 1);
  EXPECT_EQ(OriEdgeNum, 3);
  // Three in-to-out edges, one per TSV, plus three distinct shift edges.
  EXPECT_EQ(EdgeNum, 6);
  // Split edges by node, then shift edges by source FTSV and target (FTSVs before spares).
  std::vector<std::tuple<int, int, int>> want = {{0, 3, 1}, {1, 4, 1}, {2, 5, 4}, {3, 2, 3}, {4, 0, 2}, {4, 2, 3}};
  EXPECT_EQ(SplitEdges(), want);
  ASSERT_EQ(OriedgeData.size(), 3u);
  // OriedgeData keeps the file's order, where 1 -> 0 is the last record; in the split graph the
  // same edge sorts ahead of 1 -> 2.
  EXPECT_EQ(OriedgeData[2].source, 1);
  EXPECT_EQ(OriedgeData[2].end, 0);
  EXPECT_EQ(OriedgeData[2].type, 0);
  EXPECT_EQ(graphMatrix.size(), 2u);
  // 2F+S = 5 rows: nodes 0 to 4 can have outgoing edges, while the spare's out-node 5 has none.
  EXPECT_EQ(splitgraphMatrix.size(), 5u);
  FreeRepairGraphMatrices();
  EXPECT_TRUE(graphMatrix.empty());
  EXPECT_TRUE(splitgraphMatrix.empty());
}

// Files that must give the same split graph as the chain: records shuffled with one pair listed
// twice, other EdgeIds, CRLF line ends, trailing blanks, no final line end, tabs and blanks after
// the commas, records separated by blank lines.
TEST(RepairGraph, EquivalentFilesGiveTheSameSplitGraph) {
  ResetRunState();
  RunDir run;
  RepairGraphHeader h;
  ASSERT_EQ(LoadText(run, GraphText(faulttest::ChainGraph()), &h), 0);
  // A copy, because each later load replaces edgeData.
  const auto chain = SplitEdges();
  struct Case {
    const char* name;
    std::string text;
    int ori_edges;
  };
  const std::string lf = GraphText(faulttest::ChainGraph());
  std::string crlf;
  for (char c : lf) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  std::string blanks;
  for (char c : lf) blanks += c == '\n' ? std::string("  \n") : std::string(1, c);
  // EdgeIds may repeat or be negative because the split graph takes its ids from position alone.
  // The last case also breaks the header across two lines, so a line end counts as a blank between
  // fields there.
  const Case cases[] = {
      {"shuffled with a duplicate",
       "Layer:1, GroupId:0, EdgeNum:4, FtsvNum:2, StsvNum:1\nEdgeId:0, Source:1, End:0\n"
       "EdgeId:1, Source:1, End:2\nEdgeId:2, Source:0, End:2\nEdgeId:3, Source:1, End:0\n",
       4},
      {"other EdgeIds",
       "Layer:1, GroupId:0, EdgeNum:3, FtsvNum:2, StsvNum:1\nEdgeId:70, Source:0, End:2\n"
       "EdgeId:-5, Source:1, End:2\nEdgeId:70, Source:1, End:0\n",
       3},
      {"CRLF", crlf, 3},
      {"trailing blanks", blanks, 3},
      {"no final line end", lf.substr(0, lf.size() - 1), 3},
      {"tabs and blank lines",
       "Layer:1,GroupId:0,\tEdgeNum: 3,\n FtsvNum:2, StsvNum:1\n\nEdgeId:0,Source:0,  End:2\n\n"
       "EdgeId:1, Source:\t1, End:2\nEdgeId:2, Source:1, End:0\n",
       3},
  };
  // All cases load into the same globals, so a load that appended to the previous graph instead of
  // replacing it would fail from the first case on.
  for (const Case& c : cases) {
    ASSERT_EQ(LoadText(run, c.text, &h), 0) << c.name;
    EXPECT_EQ(SplitEdges(), chain) << c.name;
    EXPECT_EQ(EdgeNum, 6) << c.name;
    // OriEdgeNum counts records as listed, so the duplicate makes it 4, while EdgeNum stays at 6
    // because the split graph holds each pair once.
    EXPECT_EQ(OriEdgeNum, c.ori_edges) << c.name;
  }
}

TEST(RepairGraph, NoShiftEdgesAndSelfEdge) {
  ResetRunState();
  RunDir run;
  RepairGraphHeader h;
  ASSERT_EQ(LoadText(run, "Layer:2, GroupId:5, EdgeNum:0, FtsvNum:2, StsvNum:1\n", &h), 0);
  std::vector<std::tuple<int, int, int>> split_only = {{0, 3, 1}, {1, 4, 1}, {2, 5, 4}};
  EXPECT_EQ(SplitEdges(), split_only);
  EXPECT_EQ(OriEdgeNum, 0);
  // A record whose End equals its Source: a type-2 edge from that FTSV's out-node to its in-node.
  ASSERT_EQ(LoadText(run, "Layer:1, GroupId:0, EdgeNum:1, FtsvNum:2, StsvNum:1\nEdgeId:0, Source:1, End:1\n", &h), 0);
  std::vector<std::tuple<int, int, int>> self = {{0, 3, 1}, {1, 4, 1}, {2, 5, 4}, {4, 1, 2}};
  EXPECT_EQ(SplitEdges(), self);
  // No spares at all.
  ASSERT_EQ(LoadText(run, "Layer:1, GroupId:0, EdgeNum:1, FtsvNum:2, StsvNum:0\nEdgeId:0, Source:0, End:1\n", &h), 0);
  // With S = 0 the out-nodes start at F = 2, so shift 0 -> 1 becomes 2 -> 1.
  std::vector<std::tuple<int, int, int>> no_spare = {{0, 2, 1}, {1, 3, 1}, {2, 1, 2}};
  EXPECT_EQ(SplitEdges(), no_spare);
}

TEST(RepairGraph, FlowFormReadsTheFlowField) {
  ResetRunState();
  RunDir run;
  fptest::WriteFile("data/G_1/G_4.txt",
                    "Layer:1, GroupId:3, EdgeNum:1, FtsvNum:1, StsvNum:2, Flow:2\nEdgeId:0, Source:0, End:2\n");
  // Set by hand because the file was not written through Put. The flow form looks in data/G_1, the
  // plain form in data/G_2.
  graphnum = 4;
  RepairGraphHeader h;
  ASSERT_EQ(ReadRepairGraph(kRepairGraphWithFlow, &h), 0);
  EXPECT_EQ(h.flow, 2);
  EXPECT_EQ(h.group_id, 3);
  // F+S = 3 in-to-out edges plus one shift edge.
  EXPECT_EQ(EdgeNum, 4);
  // The plain form stops at the Flow field.
  testing::internal::CaptureStdout();
  EXPECT_EQ(LoadRepairGraph("data/G_1/G_4.txt", kRepairGraphPlain, &h), -1);
  EXPECT_NE(testing::internal::GetCapturedStdout().find("data/G_1/G_4.txt: line 1: expected record 1 of 1"),
            std::string::npos);
}

TEST(RepairGraph, WriterOutputReadsBack) {
  ResetRunState();
  RunDir run;
  RepairGraphHeader h;
  h.layer = 3;
  h.group_id = 9;
  h.ftsv_num = 2;
  h.stsv_num = 1;
  // The header carries no edge count here: EdgeNum comes from the length of the edge list, and
  // EdgeIds are positions in it.
  ASSERT_EQ(WriteRepairGraph("data/G_2/G_2.txt", kRepairGraphPlain, h, faulttest::ChainGraph().edges), 0);
  EXPECT_EQ(run.Read("data/G_2/G_2.txt"),
            "Layer:3, GroupId:9, EdgeNum:3, FtsvNum:2, StsvNum:1\nEdgeId:0, Source:0, End:2\n"
            "EdgeId:1, Source:1, End:2\nEdgeId:2, Source:1, End:0\n");
  h.flow = 1;
  ASSERT_EQ(WriteRepairGraph("data/G_1/G_2.txt", kRepairGraphWithFlow, h, {}), 0);
  EXPECT_EQ(run.Read("data/G_1/G_2.txt"), "Layer:3, GroupId:9, EdgeNum:0, FtsvNum:2, StsvNum:1, Flow:1\n");
  RepairGraphHeader back;
  // Both directories now hold a G_2.txt; reading back Flow 1 shows that the form, not only the
  // number, selects the file.
  graphnum = 2;
  ASSERT_EQ(ReadRepairGraph(kRepairGraphWithFlow, &back), 0);
  EXPECT_EQ(back.flow, 1);
  EXPECT_EQ(back.layer, 3);
}

// Malformed files: one line naming the file and the line, loader -1, and no solver writes a
// record (nor asks for the time line that completes one).
TEST(RepairGraph, MalformedFilesAreRejectedWithFileAndLine) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;  // expected part of the printed line
  };
  const std::string head = "Layer:1, GroupId:0, EdgeNum:2, FtsvNum:2, StsvNum:1\n";
  const std::string rec0 = "EdgeId:0, Source:0, End:2\n";
  const Case cases[] = {
      {"End = F+S", head + rec0 + "EdgeId:1, Source:1, End:3\n", "G_1.txt: line 3: End 3 outside 0..2"},
      {"negative Source", head + rec0 + "EdgeId:1, Source:-1, End:2\n", "G_1.txt: line 3: Source -1 outside 0..1"},
      {"Source = F", head + "EdgeId:0, Source:2, End:0\n" + rec0, "G_1.txt: line 2: Source 2 outside 0..1"},
      {"FtsvNum 0", "Layer:1, GroupId:0, EdgeNum:0, FtsvNum:0, StsvNum:1\n", "G_1.txt: line 1: FtsvNum 0 is below 1"},
      {"negative StsvNum", "Layer:1, GroupId:0, EdgeNum:0, FtsvNum:1, StsvNum:-1\n", "line 1: StsvNum -1 is negative"},
      {"negative EdgeNum", "Layer:1, GroupId:0, EdgeNum:-1, FtsvNum:1, StsvNum:1\n", "line 1: EdgeNum -1 is negative"},
      {"negative GroupId", "Layer:1, GroupId:-1, EdgeNum:0, FtsvNum:1, StsvNum:1\n", "line 1: GroupId -1 outside"},
      {"GroupId too large", "Layer:1, GroupId:1000001, EdgeNum:0, FtsvNum:1, StsvNum:1\n", "line 1: GroupId 1000001"},
      {"graph too large", "Layer:1, GroupId:0, EdgeNum:0, FtsvNum:4000, StsvNum:1000\n", "matrix cells"},
      {"size product beyond 64 bits", "Layer:1, GroupId:0, EdgeNum:0, FtsvNum:2147483647, StsvNum:2\n",
       "line 1: FtsvNum 2147483647 and StsvNum 2 give a split graph above"},
      {"both counts at the end of int", "Layer:1, GroupId:0, EdgeNum:0, FtsvNum:2147483647, StsvNum:2147483647\n",
       "matrix cells"},
      {"header not a number", "Layer: x, GroupId:0, EdgeNum:0, FtsvNum:1, StsvNum:1\n", "G_1.txt: line 1: expected the header"},
      {"header with blank line before", "\n" + head + rec0 + rec0, "line 1: expected the header"},
      {"number beyond int", "Layer:1, GroupId:0, EdgeNum:99999999999, FtsvNum:1, StsvNum:1\n", "line 1: expected the header"},
      {"fewer records than EdgeNum", head + rec0, "G_1.txt: line 3: unexpected end of file, expected record 2 of 2"},
      {"truncated record", head + rec0 + "EdgeId:1, Source:1, En", "G_1.txt: line 3: expected record 2 of 2"},
      {"misspelt record", head + rec0 + "EdgeId:1, Sorce:1, End:2\n", "line 3: expected record 2 of 2"},
      {"empty file", "", "G_1.txt: line 1: expected the header"},
  };
  for (const Case& c : cases) {
    // A new directory and reset globals per case, so that any record file or held record found
    // below comes from this case.
    ResetRunState();
    RunDir run;
    run.Put(c.text);
    RepairGraphHeader h;
    testing::internal::CaptureStdout();
    EXPECT_EQ(LoadRepairGraph("data/G_2/G_1.txt", kRepairGraphPlain, &h), -1) << c.name;
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find(c.message), std::string::npos) << c.name << ": " << out;
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 1) << c.name << ": " << out;
    // A rejected file must leave no partly loaded graph behind, even when its first record was
    // valid.
    EXPECT_TRUE(graphMatrix.empty()) << c.name;
    EXPECT_TRUE(OriedgeData.empty()) << c.name;
    testing::internal::CaptureStdout();
    EXPECT_EQ(solve_ILP_e2(), -1) << c.name;
    EXPECT_FALSE(RepairDataRecordHeld()) << c.name;
    // Planted so that the failing solver has something to drop: a record still held could later be
    // completed by AppendRepairDataRecord as if it belonged to this run.
    HoldRepairDataRecord("data/Heu_data.txt", "stale");
    EXPECT_EQ(solve_heuristic_e2(), -1) << c.name;
    testing::internal::GetCapturedStdout();
    EXPECT_FALSE(RepairDataRecordHeld()) << c.name;
    EXPECT_FALSE(run.Exists("data/ILP_data.txt")) << c.name;
    EXPECT_FALSE(run.Exists("data/ILP_Flow.txt")) << c.name;
    EXPECT_FALSE(run.Exists("data/Heu_data.txt")) << c.name;
    EXPECT_FALSE(run.Exists("data/Heu_Flow.txt")) << c.name;
  }
}

TEST(RepairGraph, MissingFileIsNamed) {
  ResetRunState();
  RunDir run;
  graphnum = 12;
  RepairGraphHeader h;
  testing::internal::CaptureStdout();
  EXPECT_EQ(ReadRepairGraph(kRepairGraphPlain, &h), -1);
  // Compares the whole output, so a second message would fail too; no line number is given, as no
  // line was read.
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Cannot open the repair graph file data/G_2/G_12.txt\n");
}

}  // namespace
