// Steps that every repair solver on a TSV group shares: the group's record files, building and
// splitting its graph, and recording the first hop of its repair paths on the functional TSVs.
#ifndef FP_FAULT_VARIANTS_GROUP_SOLVE_H
#define FP_FAULT_VARIANTS_GROUP_SOLVE_H

#include <string>
#include <vector>

#include "fault/repair_graph.h"

namespace fault_variants {

// "<circuit>-fp/<circuit><suffix>" (the circuit name infile twice).
std::string RunFile(const char* suffix);

// A group's split graph as the group solvers use it: F members, S spares (the list it was
// built from).
struct SplitGroup {
  int F = 0;
  int S = 0;
  const std::vector<int>* spares = nullptr;
};

// Builds group g's graph with `build` from the spares of `table` and splits it with `split`.
// False, with the matrices released, when either step fails (it printed why).
bool BuildSplitGroup(int la, int g, int (*build)(int, int), int (*split)(int, int),
                     std::vector<std::vector<std::vector<int>>>& table, SplitGroup* out);

// Records the first hop of every path of group g on its functional TSVs. paths[i][k] holds the
// split-graph edge ids of member i's path to spare k (any order; empty without a path); the
// one edge that leaves member i's out-node is its first hop. Visiting i, then k ascending, it
// appends to f_TSV[la][vParts[g][i]] at num_count: label 0 and connect = the functional TSV's
// number for a shift to a group member, label 1 and connect = spares[k'] for a shift to the
// group's spare k'. Only while num_count < Ngs (the size of the arrays); further hops are not
// recorded and one line, naming `who`, counts them.
void RecordFirstHops(const char* who, int la, int g, const std::vector<int>& spares, const RepairPaths& paths);

}  // namespace fault_variants

#endif
