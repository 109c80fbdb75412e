// Shared set-up of the group solver tests: a scratch run directory for the circuit "n100" with
// "data/G_1", "data/G_2" and "n100-fp", and reading back what the solvers wrote and built.
#ifndef FP_TESTS_FAULT_VARIANTS_VARIANT_RUN_H
#define FP_TESTS_FAULT_VARIANTS_VARIANT_RUN_H

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/globals.h"
#include "fault/repair_fixture.h"
#include "fault/repair_graph.h"
#include "fault/tables.h"

namespace vartest {

class VariantRun {
 public:
  VariantRun() {
    fptest::MakeDir("n100-fp");
    NameCircuit();
  }
  // The circuit name again (ResetRunState, which every TsvTables calls, clears it).
  static void NameCircuit() { strcpy(infile, "n100"); }
  std::string Read(const std::string& name) const { return run_.Read(name); }
  bool Exists(const std::string& name) const { return run_.Exists(name); }
  // Writes g as "data/G_1/G_1.txt" with the given Flow.
  void PutWithFlow(const faulttest::Graph& g, int flow) {
    RepairGraphHeader h;
    h.layer = g.layer;
    h.group_id = g.group;
    h.ftsv_num = g.F;
    h.stsv_num = g.S;
    h.flow = flow;
    ASSERT_EQ(WriteRepairGraph("data/G_1/G_1.txt", kRepairGraphWithFlow, h, g.edges), 0);
    graphnum = 1;
  }
  void Put(const faulttest::Graph& g) { run_.Put(g); }
  void Put(const std::string& text) { run_.Put(text); }

 private:
  faulttest::RunDir run_;
};

// The text after the last "\n\n\n" of a flow file.
inline std::string LastBlock(const std::string& text) {
  const std::size_t at = text.rfind("\n\n\n");
  return at == std::string::npos ? "<none>" : text.substr(at + 3);
}

// The group graph that the last builder left in OriedgeData, as a file graph.
inline faulttest::Graph BuiltGraph(int P, int Q) {
  faulttest::Graph g{P, Q, {}};
  for (const tagEDGEVEK& e : OriedgeData) g.edges.push_back({e.source, e.end});
  return g;
}

// The group graph that the last builder left in graphMatrix (every builder fills it).
inline faulttest::Graph MatrixGraph(int P, int Q) {
  faulttest::Graph g{P, Q, {}};
  for (int r = 0; r < static_cast<int>(graphMatrix.size()); ++r)
    for (int c = 0; c < static_cast<int>(graphMatrix[r].size()); ++c)
      if (graphMatrix[r][c] == 1) g.edges.push_back({r, c});
  return g;
}

}  // namespace vartest

#endif
