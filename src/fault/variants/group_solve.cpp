/*
 * Shared steps for handling one group: naming run files, preparing its split graph and writing
 * chosen paths back into its functional TSVs. RecordFirstHops looks up path edge ids in edgeData,
 * so the split graph that the paths were found on must still be in place when they are recorded.
 */
#include "fault/variants/group_solve.h"

#include <cstdio>

#include "core/globals.h"
#include "fault/repair_graph.h"
#include "fault/tables.h"
#include "fault/variants/tsv_access.h"
#include "via/signalvia.h"

namespace fault_variants {

// With infile "c1" and suffix ".lp" the result is "c1-fp/c1.lp".
std::string RunFile(const char* suffix) { return std::string(infile) + "-fp/" + infile + suffix; }

// table must be the spare table that build and split use. out->spares points into it and is valid
// as long as that list stays put. After success the matrices remain for the caller; after a
// failure out is unchanged.
bool BuildSplitGroup(int la, int g, int (*build)(int, int), int (*split)(int, int),
                     std::vector<std::vector<std::vector<int>>>& table, SplitGroup* out) {
  if (build(la, g) != 0 || split(la, g) != 0) {
    FreeRepairGraphMatrices();
    return false;
  }
  out->spares = GroupEntry(table, la, g);
  out->F = static_cast<int>(vParts[static_cast<std::size_t>(g)].size());
  out->S = static_cast<int>(out->spares->size());
  return true;
}

void RecordFirstHops(const char* who, int la, int g, const std::vector<int>& spares, const RepairPaths& paths) {
  const std::vector<int>& members = vParts[static_cast<std::size_t>(g)];
  const int F = static_cast<int>(members.size()), S = static_cast<int>(spares.size());
  int dropped = 0;
  for (int i = 0; i < F; ++i) {
    SIGVIA* v = FtsvAt(la, members[static_cast<std::size_t>(i)]);
    for (int k = 0; k < S; ++k)
      for (int id : paths[static_cast<std::size_t>(i)][static_cast<std::size_t>(k)]) {
        const tagEDGEVEK& e = edgeData[static_cast<std::size_t>(id)];
        // Keeps the edges that leave TSV i itself. With F = 3 and S = 2, TSV 1 leaves from node 6;
        // end 4 is then spare index 1 and end 2 is member 2.
        if (e.source != F + S + i) continue;
        const bool to_spare = e.end >= F;
        const int connect = to_spare ? spares[static_cast<std::size_t>(e.end - F)] : members[static_cast<std::size_t>(e.end)];
        // Hops are appended after the entries num_count already covers, so earlier records stay
        // and use up room.
        if (v != nullptr && v->label != nullptr && v->connect != nullptr && v->num_count >= 0 &&
            v->num_count < SparesPerGroup()) {
          v->label[v->num_count] = to_spare ? 1 : 0;
          v->connect[v->num_count] = connect;
          ++v->num_count;
        } else {
          ++dropped;
        }
      }
  }
  if (dropped > 0)
    printf("%s: %d first hops beyond the %d entries of their functional TSV were not recorded\n", who, dropped,
           SparesPerGroup());
}

}  // namespace fault_variants
