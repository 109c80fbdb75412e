// The repair-graph file of one TSV group, its loading and its node-split graph.
//
// File: line 1 "Layer:%d, GroupId:%d, EdgeNum:%d, FtsvNum:%d, StsvNum:%d" (the "data/G_1" form
// adds ", Flow:%d"), then EdgeNum records "EdgeId:%d, Source:%d, End:%d". Functional TSVs are
// 0..F-1 (F = FtsvNum), spare TSVs 0..S-1 (S = StsvNum); End is a functional TSV (< F) or the
// spare End-F. The header starts at the first byte; after a comma and before a number any white
// space is skipped; white space (CRLF or LF line ends, trailing blanks) separates the records. A
// pair (Source, End) listed twice is one edge. Every count and index is checked: F >= 1, S >= 0,
// EdgeNum >= 0, GroupId 0..1000000, 0 <= Source < F, 0 <= End < F+S, all EdgeNum records present,
// and the split graph's matrix at most kMaxRepairGraphCells cells; a file that breaks a rule is
// rejected with one line naming the file, the line and what was expected.
//
// Split graph, 2F+2S nodes: in-nodes 0..F-1 (functional TSVs) and F..F+S-1 (spares); the out-node
// of in-node v is v+F+S. Edge ids: 0..F+S-1 the split edges (id v for node v: v -> v+F+S, type 1
// for a functional TSV, 4 for a spare), then the shift edges from the out-node F+S+i of
// functional TSV i to in-node j (type 2 when j < F, 3 when j is a spare), ordered by i, then j.
#ifndef FP_FAULT_REPAIR_GRAPH_H
#define FP_FAULT_REPAIR_GRAPH_H

#include <string>
#include <utility>
#include <vector>

#include "fault/tables.h"

// [i][k]: the repair path from functional TSV i to spare k as split-graph edge ids; empty when
// there is none. What both repair solvers produce: the heuristic lists a path from the spare
// back to i (fault/repair_heuristic.h), the exact solver in ascending ids (fault/repair_ilp.h).
typedef std::vector<std::vector<std::vector<int>>> RepairPaths;

// Largest split-graph matrix ((2F+S) rows of F+S) that a graph file may ask for.
constexpr long long kMaxRepairGraphCells = 25000000;
// Largest group number that a graph file may carry (it indexes the per-group result tables).
constexpr int kMaxRepairGroupId = 1000000;

enum RepairGraphForm {
  kRepairGraphPlain,    // "data/G_2/G_%d.txt": the header without Flow
  kRepairGraphWithFlow  // "data/G_1/G_%d.txt": the header with Flow
};

// The header values of a graph file.
struct RepairGraphHeader {
  int layer = 0;
  int group_id = 0;
  int edge_num = 0;  // records in the file (OriEdgeNum)
  int ftsv_num = 0;  // F
  int stsv_num = 0;  // S
  int flow = 0;      // the "data/G_1" form only
};

// "data/G_2/G_<number>.txt" or "data/G_1/G_<number>.txt".
std::string RepairGraphFileName(RepairGraphForm form, int number);

// The progress line of a repair solver still running on the graph of header after seconds
// (wall clock): "<solver>: still solving group G (FtsvNum F, StvsNum S, EdgeNum E) after T s:
// <state>" and a line end (T rounded to whole seconds).
std::string RepairProgressLine(const char* solver, const RepairGraphHeader& header, double seconds,
                               const std::string& state);

// Reads the graph file at path into OriEdgeNum, OriedgeData and graphMatrix (F rows of F+S) and
// its header into *header. Returns 0, or -1 after one line on standard output (file missing,
// malformed, out of range, or an allocation failure); graphMatrix is then empty. *rejected_line,
// when given, is the line at which a malformed file was rejected, else 0.
int LoadRepairGraph(const char* path, RepairGraphForm form, RepairGraphHeader* header,
                    int* rejected_line = nullptr);

// Builds splitgraphMatrix, EdgeNum and edgeData (haveflow 0) from graphMatrix with F functional
// and S spare TSVs. Returns 0, or -1 after one line when the matrices cannot be allocated.
int SplitRepairGraph(int F, int S);

// Loads graph file number graphnum of the given form and splits it; what the solvers call
// first. Returns 0, or -1 (message printed, both matrices empty).
int ReadRepairGraph(RepairGraphForm form, RepairGraphHeader* header);

// Releases graphMatrix and splitgraphMatrix (edgeData and OriedgeData stay until the next load).
void FreeRepairGraphMatrices();

// The text of a graph file of the given form: the header (edge_num is taken from edges.size())
// and one record per edge (Source, End), EdgeId its position, every line ended by one line feed.
std::string RepairGraphText(RepairGraphForm form, const RepairGraphHeader& header,
                            const std::vector<std::pair<int, int>>& edges);

// Writes RepairGraphText to a new file at path. Returns 0, or -1 after one line when the file
// cannot be written.
int WriteRepairGraph(const char* path, RepairGraphForm form, const RepairGraphHeader& header,
                     const std::vector<std::pair<int, int>>& edges);

#endif
