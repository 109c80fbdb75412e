/*
 * Turns a repair-graph file into the global tables that the solvers share, and writes such files.
 * GraphScanner matches the fixed formats character by character; the header is read and checked
 * first, because its counts size graphMatrix and bound the indices of the records.
 * SplitRepairGraph works from the graphMatrix left by a successful load and derives
 * splitgraphMatrix, EdgeNum and edgeData from it, so the order load, then split is required.
 * ReadRepairGraph does both for the file that the global graphnum selects.
 */
#include "fault/repair_graph.h"

#include <cctype>
#include <climits>
#include <cstdio>
#include <new>

#include "core/circuit.h"
#include "fault/records.h"

namespace {

// GraphScanner::Match and FormatRecord both take these formats, so text written here can be read
// back. Match knows %d and blanks only; another conversion would be compared as literal text.
const char* const kHeaderFormat = "Layer:%d, GroupId:%d, EdgeNum:%d, FtsvNum:%d, StsvNum:%d";
const char* const kFlowFormat = ", Flow:%d";
const char* const kRecordFormat = "EdgeId:%d, Source:%d, End:%d";

// Reads a graph file character by character with scanf's matching rules (a blank in a format
// matches any run of white space, %d skips white space first) and keeps the line number.
class GraphScanner {
 public:
  GraphScanner(FILE* fp, const char* path) : fp_(fp), path_(path) {}

  int line() const { return line_; }
  bool at_end() {
    int c = Get();
    Unget(c);
    return c == EOF;
  }

  void SkipSpace() {
    int c;
    while ((c = Get()) != EOF && isspace(c)) {
    }
    Unget(c);
  }

  // Matches fmt; each %d stores the next number into *values++. False on the first mismatch
  // (a number that does not fit int is a mismatch).
  bool Match(const char* fmt, int* values) {
    for (const char* p = fmt; *p != '\0'; ++p) {
      if (*p == '%' && p[1] == 'd') {
        if (!Number(values++)) return false;
        ++p;
      } else if (*p == ' ') {
        SkipSpace();
      } else {
        int c = Get();
        if (c != static_cast<unsigned char>(*p)) {
          // Pushing it back also restores the line count, so a line that ends too early is
          // reported under its own number.
          Unget(c);
          return false;
        }
      }
    }
    return true;
  }

  // One line naming the file and the current line; always returns -1.
  int Fail(const std::string& what) { return FailAt(line_, what); }
  int FailAt(int line, const std::string& what) {
    printf("%s: line %d: %s\n", path_, line, what.c_str());
    failed_at_ = line;
    return -1;
  }
  // The line of the rejection (0 while none).
  int failed_at() const { return failed_at_; }

 private:
  int Get() {
    int c = getc(fp_);
    if (c == '\n') ++line_;
    return c;
  }
  void Unget(int c) {
    if (c == EOF) return;
    if (c == '\n') --line_;
    ungetc(c, fp_);
  }
  bool Number(int* value) {
    SkipSpace();
    int c = Get();
    bool negative = false;
    if (c == '+' || c == '-') {
      negative = c == '-';
      c = Get();
    }
    if (c == EOF || !isdigit(c)) {
      Unget(c);
      return false;
    }
    long long v = 0;
    for (; c != EOF && isdigit(c); c = Get()) {
      v = v * 10 + (c - '0');
      // Stopping here keeps v * 10 within long long however many digits follow. The extra 1 lets
      // the size of INT_MIN pass: with 32-bit int, -2147483648 is accepted, while 2147483648 gets
      // this far and is refused by the range test below.
      if (v > static_cast<long long>(INT_MAX) + 1) {
        Unget(c);
        return false;
      }
    }
    Unget(c);
    if (negative) v = -v;
    if (v > INT_MAX || v < INT_MIN) return false;
    *value = static_cast<int>(v);
    return true;
  }

  FILE* fp_;
  const char* path_;
  int line_ = 1;
  int failed_at_ = 0;
};

std::string Quoted(const char* format) { return std::string("\"") + format + "\""; }

// Reads and checks the header; fills *h. Returns 0 or -1 (message printed).
int ReadHeader(GraphScanner& in, RepairGraphForm form, RepairGraphHeader* h) {
  int v[5] = {0, 0, 0, 0, 0};
  std::string expected = Quoted(kHeaderFormat);
  if (form == kRepairGraphWithFlow) expected = Quoted((std::string(kHeaderFormat) + kFlowFormat).c_str());
  if (!in.Match(kHeaderFormat, v)) return in.Fail("expected the header " + expected);
  h->layer = v[0];
  h->group_id = v[1];
  h->edge_num = v[2];
  h->ftsv_num = v[3];
  h->stsv_num = v[4];
  h->flow = 0;
  if (form == kRepairGraphWithFlow && !in.Match(kFlowFormat, &h->flow))
    return in.Fail("expected the header " + expected);
  const int line = 1;
  if (h->group_id < 0 || h->group_id > kMaxRepairGroupId)
    return in.FailAt(line, "GroupId " + std::to_string(h->group_id) + " outside 0.." +
                               std::to_string(kMaxRepairGroupId));
  if (h->edge_num < 0) return in.FailAt(line, "EdgeNum " + std::to_string(h->edge_num) + " is negative");
  // RunRepairHeuristic draws a TSV number modulo F, so F = 0 must not get through.
  if (h->ftsv_num < 1) return in.FailAt(line, "FtsvNum " + std::to_string(h->ftsv_num) + " is below 1");
  if (h->stsv_num < 0) return in.FailAt(line, "StsvNum " + std::to_string(h->stsv_num) + " is negative");
  // Widened so that 2F+S cannot overflow; F >= 1 keeps the divisor above zero. With F = 3000 and S
  // = 1000 the quotient 25000000 / 4000 = 6250 is below 7000, so the file is rejected; with S =
  // 500 it is 7142 against 6500 and the file passes.
  const long long f = h->ftsv_num, s = h->stsv_num;
  if (2 * f + s > kMaxRepairGraphCells / (f + s))  // (2F+S)·(F+S) above the limit, without overflow
    return in.FailAt(line, "FtsvNum " + std::to_string(h->ftsv_num) + " and StsvNum " +
                               std::to_string(h->stsv_num) + " give a split graph above " +
                               std::to_string(kMaxRepairGraphCells) + " matrix cells");
  return 0;
}

// Reads the edge records into OriedgeData and graphMatrix. Returns 0 or -1 (message printed).
int ReadRecords(GraphScanner& in, const RepairGraphHeader& h) {
  const int f = h.ftsv_num, s = h.stsv_num;
  for (int n = 0; n < h.edge_num; ++n) {
    in.SkipSpace();
    const std::string which = "record " + std::to_string(n + 1) + " of " + std::to_string(h.edge_num);
    if (in.at_end())
      return in.Fail("unexpected end of file, expected " + which + " " + Quoted(kRecordFormat));
    // Taken before Match, whose blanks may cross line ends, so that a range error names the line
    // on which the record starts.
    const int line = in.line();
    int v[3] = {0, 0, 0};
    if (!in.Match(kRecordFormat, v)) return in.Fail("expected " + which + " " + Quoted(kRecordFormat));
    if (v[1] < 0 || v[1] >= f)
      return in.FailAt(line, "Source " + std::to_string(v[1]) + " outside 0.." + std::to_string(f - 1));
    if (v[2] < 0 || v[2] >= f + s)
      return in.FailAt(line, "End " + std::to_string(v[2]) + " outside 0.." + std::to_string(f + s - 1));
    tagEDGEVEK e = {v[1], v[2], v[0], 0, 0};
    OriedgeData.push_back(e);
    // A repeated pair sets the same cell again and so gives one shift edge, though OriedgeData and
    // OriEdgeNum count it twice.
    graphMatrix[static_cast<std::size_t>(v[1])][static_cast<std::size_t>(v[2])] = 1;
  }
  return 0;
}

}  // namespace

std::string RepairGraphFileName(RepairGraphForm form, int number) {
  return std::string(form == kRepairGraphWithFlow ? "data/G_1/G_" : "data/G_2/G_") + std::to_string(number) +
         ".txt";
}

std::string RepairProgressLine(const char* solver, const RepairGraphHeader& header, double seconds,
                               const std::string& state) {
  return FormatRecord("%s: still solving group %d (FtsvNum %d, StvsNum %d, EdgeNum %d) after %.0f s: ", solver,
                      header.group_id, header.ftsv_num, header.stsv_num, header.edge_num, seconds) +
         state + "\n";
}

int LoadRepairGraph(const char* path, RepairGraphForm form, RepairGraphHeader* header, int* rejected_line) {
  if (rejected_line != nullptr) *rejected_line = 0;
  // Emptied before the file is opened, so that a failed load leaves no earlier graph in these
  // tables; edgeData and EdgeNum are renewed by SplitRepairGraph.
  FreeRepairGraphMatrices();
  OriedgeData.clear();
  OriEdgeNum = 0;
  FILE* fp = fopen(path, "r");
  if (fp == nullptr) {
    printf("Cannot open the repair graph file %s\n", path);
    return -1;
  }
  GraphScanner in(fp, path);
  RepairGraphHeader h;
  int result = ReadHeader(in, form, &h);
  if (result == 0) {
    try {
      graphMatrix.assign(static_cast<std::size_t>(h.ftsv_num),
                         std::vector<int>(static_cast<std::size_t>(h.ftsv_num) + h.stsv_num, 0));
    } catch (const std::bad_alloc&) {
      graphMatrix.clear();
      DclError("Failed to allocate memories(graphMatrix)!");
      result = -1;
    }
  }
  if (result == 0) {
    // Caught here so that fclose below is still reached: ReadRecords allocates for OriedgeData and
    // for its message strings.
    try {
      result = ReadRecords(in, h);
    } catch (const std::bad_alloc&) {
      DclError("Failed to allocate memories(graphMatrix[i]!)");
      result = -1;
    }
  }
  fclose(fp);
  // Stays 0 after an allocation failure, since only FailAt notes a line.
  if (rejected_line != nullptr) *rejected_line = in.failed_at();
  if (result != 0) {
    FreeRepairGraphMatrices();
    OriedgeData.clear();
    return -1;
  }
  // Set on success only; after a failure the caller's header keeps what it held.
  OriEdgeNum = h.edge_num;
  *header = h;
  return 0;
}

int SplitRepairGraph(int F, int S) {
  const std::size_t f = static_cast<std::size_t>(F), s = static_cast<std::size_t>(S);
  const std::size_t width = f + s;
  try {
    // Rows are the nodes that edges leave, in-nodes first, then the out-nodes of functional TSVs;
    // out-nodes of spares have no outgoing edge and get no row. With F = 2 and S = 1 there are 5
    // rows of 3, and the edge from TSV 1 to spare 0 (End 2) is cell [3+1][2], later edge 4 -> 2 of
    // type 3.
    splitgraphMatrix.assign(2 * f + s, std::vector<int>(width, 0));
  } catch (const std::bad_alloc&) {
    splitgraphMatrix.clear();
    DclError("Failed to allocate memories(splitgraphMatrix)!");
    return -1;
  }
  EdgeNum = 0;
  for (std::size_t v = 0; v < width; ++v) {
    // The diagonal cell stands for the edge from in-node v to its out-node v+F+S, whose own number
    // would not fit the F+S columns.
    splitgraphMatrix[v][v] = 1;
    ++EdgeNum;
  }
  for (std::size_t i = 0; i < f; ++i)
    for (std::size_t j = 0; j < width; ++j)
      if (graphMatrix[i][j] == 1) {
        splitgraphMatrix[width + i][j] = 1;
        ++EdgeNum;
      }
  edgeData.clear();
  edgeData.reserve(static_cast<std::size_t>(EdgeNum));
  // The first F+S rows hold one cell each, so split edge v gets id v.
  for (std::size_t v = 0; v < 2 * f + s; ++v)
    for (std::size_t w = 0; w < width; ++w) {
      if (splitgraphMatrix[v][w] != 1) continue;
      tagEDGEVEK e;
      e.id = static_cast<int>(edgeData.size());
      e.haveflow = 0;
      e.source = static_cast<int>(v);
      if (v < width) {
        e.end = static_cast<int>(v + width);
        e.type = v < f ? 1 : 4;
      } else {
        e.end = static_cast<int>(w);
        e.type = w < f ? 2 : 3;
      }
      edgeData.push_back(e);
    }
  return 0;
}

int ReadRepairGraph(RepairGraphForm form, RepairGraphHeader* header) {
  const std::string path = RepairGraphFileName(form, graphnum);
  if (LoadRepairGraph(path.c_str(), form, header) != 0) return -1;
  if (SplitRepairGraph(header->ftsv_num, header->stsv_num) != 0) {
    FreeRepairGraphMatrices();
    return -1;
  }
  return 0;
}

void FreeRepairGraphMatrices() {
  std::vector<std::vector<int>>().swap(graphMatrix);
  std::vector<std::vector<int>>().swap(splitgraphMatrix);
}

std::string RepairGraphText(RepairGraphForm form, const RepairGraphHeader& header,
                            const std::vector<std::pair<int, int>>& edges) {
  std::string text = FormatRecord(kHeaderFormat, header.layer, header.group_id, static_cast<int>(edges.size()),
                                  header.ftsv_num, header.stsv_num);
  if (form == kRepairGraphWithFlow) text += FormatRecord(kFlowFormat, header.flow);
  text += '\n';
  for (std::size_t n = 0; n < edges.size(); ++n) {
    text += FormatRecord(kRecordFormat, static_cast<int>(n), edges[n].first, edges[n].second);
    text += '\n';
  }
  return text;
}

int WriteRepairGraph(const char* path, RepairGraphForm form, const RepairGraphHeader& header,
                     const std::vector<std::pair<int, int>>& edges) {
  FILE* fp = fopen(path, "w");
  if (fp == nullptr) {
    printf("Cannot write the repair graph file %s\n", path);
    return -1;
  }
  fputs(RepairGraphText(form, header, edges).c_str(), fp);
  const bool failed = ferror(fp) != 0;
  // Buffered text may fail only when fclose flushes it, so both results count; testing fclose
  // first closes the file even when ferror was set.
  if (fclose(fp) != 0 || failed) {
    printf("Cannot write the repair graph file %s\n", path);
    return -1;
  }
  return 0;
}
