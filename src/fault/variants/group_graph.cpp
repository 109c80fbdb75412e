/*
 * Turns the positions and candidate regions of one group into 0/1 adjacency matrices and edge
 * lists, and node-splits a finished matrix. The graphMatrix builders go through BuildGroupGraph,
 * which resolves the group's TSVs, fills the matrix by a spare rule and, except for
 * constructGraph2, lists its edges. The static record built notes which layer, group and list the
 * matrix came from; the split functions compare it with the request, so the matching builder must
 * run first, with no build of another group in between. constructFtsvGraph works in a local matrix
 * and leaves graphMatrix and built alone.
 */
#include "fault/variants/group_graph.h"

#include <cstdio>
#include <new>
#include <vector>

#include "core/circuit.h"
#include "fault/repair_graph.h"
#include "fault/tables.h"
#include "fault/variants/tsv_access.h"
#include "via/signalvia.h"

using namespace fault_variants;

namespace {

enum SpareRule {
  kSparesNearRegion,  // spares inside the region widened by one cell
  kEverySpare,        // every spare of the group
  kNoSpares           // functional-TSV edges only
};

enum SpareList { kInsertList, kIlpList };

// The group whose graph graphMatrix holds, and its size.
struct BuiltGraph {
  // True from the end of a completed build until the next build starts or the state is reset, so a
  // failed build leaves nothing that can be split.
  bool valid = false;
  int la = 0;
  int groupid = 0;
  SpareList list = kInsertList;
  int F = 0;
  int S = 0;
} built;

std::vector<std::vector<std::vector<int>>>& SpareTable(SpareList list) {
  return list == kInsertList ? GroupInsertStsv : GroupInsertStsvByIlp;
}
const char* SpareTableName(SpareList list) {
  return list == kInsertList ? "GroupInsertStsv" : "GroupInsertStsvByIlp";
}

// The group's functional TSVs and spares, checked against the tables. False after one line.
bool GroupTsvs(const char* who, int la, int g, const std::vector<int>* spare_list, std::vector<SIGVIA*>* ftsvs,
               std::vector<SIGSTSV*>* spares) {
  const std::vector<int>* members = GroupMembers(g);
  if (members == nullptr) {
    printf("%s: group %d does not exist\n", who, g);
    return false;
  }
  ftsvs->clear();
  spares->clear();
  // The list order is kept because a TSV's position here becomes its row and column number in the
  // matrix.
  for (int i : *members) {
    SIGVIA* v = FtsvAt(la, i);
    if (v == nullptr) {
      printf("%s: functional TSV %d of group %d is not on layer %d\n", who, i, g, la);
      return false;
    }
    ftsvs->push_back(v);
  }
  if (spare_list != nullptr)
    for (int k : *spare_list) {
      SIGSTSV* s = StsvAt(la, k);
      if (s == nullptr) {
        printf("%s: spare TSV %d of group %d is not on layer %d\n", who, k, g, la);
        return false;
      }
      spares->push_back(s);
    }
  return true;
}

// Zero margins give the plain region. With lx = 10, rx = 20 and wx = 2, x from 8 to 22 passes,
// both ends included.
bool Inside(double x, double y, const SIGVIA* r, double wx, double wy) {
  return r->lx - wx <= x && x <= r->rx + wx && r->ly - wy <= y && y <= r->ry + wy;
}

// Fills matrix (P rows of P+Q, or P x P with kNoSpares) by the rule; returns the edge count,
// or -1 after the allocation line.
int FillMatrix(const std::vector<SIGVIA*>& ftsvs, const std::vector<SIGSTSV*>& spares, SpareRule rule,
               std::vector<std::vector<int>>* matrix, const char* matrix_message, const char* row_message) {
  const std::size_t P = ftsvs.size();
  // Three functional TSVs and two spares give 3 rows of 5, with spare 1 in column 4; under
  // kNoSpares the rows are 3 wide.
  const std::size_t width = rule == kNoSpares ? P : P + spares.size();
  try {
    matrix->assign(P, std::vector<int>());
  } catch (const std::bad_alloc&) {
    matrix->clear();
    DclError(matrix_message);
    return -1;
  }
  int count = 0;
  for (std::size_t j = 0; j < P; ++j) {
    std::vector<int>& row = (*matrix)[j];
    try {
      row.assign(width, 0);
    } catch (const std::bad_alloc&) {
      // Rows already filled are dropped too, so a failure leaves an empty matrix rather than a
      // partial one.
      matrix->clear();
      DclError(row_message);
      return -1;
    }
    const SIGVIA* r = ftsvs[j];
    // Row j owns the region and k is the point tested, so an edge runs one way; the edge from k to
    // j needs its own hit in row k.
    for (std::size_t k = 0; k < P; ++k)
      if (k != j && Inside(ftsvs[k]->x, ftsvs[k]->y, r, 0.0, 0.0)) {
        row[k] = 1;
        ++count;
      }
    if (rule == kNoSpares) continue;
    for (std::size_t k = 0; k < spares.size(); ++k) {
      const SIGSTSV* s = spares[k];
      if (rule == kEverySpare || Inside(s->tsv_x, s->tsv_y, r, s->dx, s->dy)) {
        row[P + k] = 1;
        ++count;
      }
    }
  }
  return count;
}

// The edges of a matrix, row-major, id = position.
std::vector<tagEDGEVEK> MatrixEdges(const std::vector<std::vector<int>>& matrix, int count) {
  // The id is the list size just before the append. Rows {0, 1, 1} and {0, 0, 1} give edge 0 from
  // 0 to 1, edge 1 from 0 to 2 and edge 2 from 1 to 2.
  std::vector<tagEDGEVEK> edges;
  edges.reserve(static_cast<std::size_t>(count));
  for (std::size_t r = 0; r < matrix.size(); ++r)
    for (std::size_t c = 0; c < matrix[r].size(); ++c)
      if (matrix[r][c] == 1)
        edges.push_back(tagEDGEVEK{static_cast<int>(r), static_cast<int>(c), static_cast<int>(edges.size()), 0, 0});
  return edges;
}

// Builds graphMatrix of group g from the given spare list; with_edges also fills OriEdgeNum and
// OriedgeData.
int BuildGroupGraph(const char* who, int la, int g, SpareList list, SpareRule rule, bool with_edges) {
  // Done before the first check, so that a request for a group that does not exist also retires
  // the previous graph.
  built.valid = false;
  FreeRepairGraphMatrices();
  const std::vector<int>* spare_list = GroupEntry(SpareTable(list), la, g);
  if (spare_list == nullptr) {
    printf("%s: layer %d has no %s list of group %d\n", who, la, SpareTableName(list), g);
    return -1;
  }
  std::vector<SIGVIA*> ftsvs;
  std::vector<SIGSTSV*> spares;
  if (!GroupTsvs(who, la, g, spare_list, &ftsvs, &spares)) return -1;
  const int count = FillMatrix(ftsvs, spares, rule, &graphMatrix, "Failed to allocate memories(graphMatrix)!",
                               "Failed to allocate memories(graphMatrix[i]!)");
  if (count < 0) return -1;
  if (with_edges) {
    try {
      OriedgeData = MatrixEdges(graphMatrix, count);
    } catch (const std::bad_alloc&) {
      FreeRepairGraphMatrices();
      DclError("Failed to allocate memories(graphMatrix)!");
      return -1;
    }
    OriEdgeNum = count;
  }
  built = BuiltGraph{true, la, g, list, static_cast<int>(ftsvs.size()), static_cast<int>(spares.size())};
  return 0;
}

// Splits the matrix built for (la, g) from the given list.
int SplitGroupGraph(const char* who, int la, int g, SpareList list) {
  const std::vector<int>* members = GroupMembers(g);
  const std::vector<int>* spare_list = GroupEntry(SpareTable(list), la, g);
  // Equal layer, group and list are not enough: the size tests refuse a group whose member or
  // spare count changed after the build, and a graphMatrix that no longer has the recorded shape.
  // An empty group has no row 0 to measure, hence the built.F == 0 escape.
  const bool same = built.valid && built.la == la && built.groupid == g && built.list == list &&
                    members != nullptr && spare_list != nullptr &&
                    built.F == static_cast<int>(members->size()) && built.S == static_cast<int>(spare_list->size()) &&
                    graphMatrix.size() == static_cast<std::size_t>(built.F) &&
                    (built.F == 0 || graphMatrix[0].size() == static_cast<std::size_t>(built.F + built.S));
  if (!same) {
    printf("%s: no graph of group %d of layer %d on its %s list has been built\n", who, g, la, SpareTableName(list));
    return -1;
  }
  if (SplitRepairGraph(built.F, built.S) != 0) return -1;
  return 0;
}

}  // namespace

int constructGraph(int la, int groupid) {
  return BuildGroupGraph("constructGraph", la, groupid, kInsertList, kSparesNearRegion, true);
}

int constructGraphNew(int la, int groupid) {
  return BuildGroupGraph("constructGraphNew", la, groupid, kInsertList, kEverySpare, true);
}

int constructGraph2(int la, int groupid) {
  return BuildGroupGraph("constructGraph2", la, groupid, kIlpList, kEverySpare, false);
}

int constructFtsvGraph(int la, int groupid) {
  std::vector<SIGVIA*> ftsvs;
  std::vector<SIGSTSV*> spares;
  // No spare list is passed, so the group needs none in the tables and spares stays empty.
  if (!GroupTsvs("constructFtsvGraph", la, groupid, nullptr, &ftsvs, &spares)) return -1;
  std::vector<std::vector<int>> matrix;
  const int count = FillMatrix(ftsvs, spares, kNoSpares, &matrix, "Failed to allocate memories(graphmatrix)!",
                               "Failed to allocate memories(graphmatrix[i]!)");
  if (count < 0) return -1;
  // The list is replaced once it is complete and the count follows it, so after an allocation
  // failure both still describe the previous graph.
  try {
    OriFtsvedgeData = MatrixEdges(matrix, count);
  } catch (const std::bad_alloc&) {
    DclError("Failed to allocate memories(graphmatrix)!");
    return -1;
  }
  OriFtsvEdgeNum = count;
  return 0;
}

int splitGraph(int la, int groupid) { return SplitGroupGraph("splitGraph", la, groupid, kInsertList); }

int splitGraph2(int la, int groupid) { return SplitGroupGraph("splitGraph2", la, groupid, kIlpList); }

// graphMatrix itself is untouched; a split is refused until the next successful build.
void ResetGroupGraphState() { built = BuiltGraph(); }
