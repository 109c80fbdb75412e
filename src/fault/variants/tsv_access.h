// Checked access to the per-layer TSV tables and the group tables for the fault-tolerance
// variants: every index is tested against the table it reads, so a bad layer, group, TSV or
// spare number gives a null pointer or false instead of a read past a table.
#ifndef FP_FAULT_VARIANTS_TSV_ACCESS_H
#define FP_FAULT_VARIANTS_TSV_ACCESS_H

#include <cstddef>
#include <vector>

#include "fault/tables.h"
#include "via/signalvia.h"

namespace fault_variants {

template <class T>
bool InRange(const std::vector<T>& table, int index) {
  return index >= 0 && static_cast<std::size_t>(index) < table.size();
}

// Functional TSV i of boundary la, or null.
inline SIGVIA* FtsvAt(int la, int i) {
  if (!InRange(f_TSV, la) || !InRange(f_TSV[static_cast<std::size_t>(la)], i)) return nullptr;
  return f_TSV[static_cast<std::size_t>(la)][static_cast<std::size_t>(i)];
}

// Spare TSV k of boundary la, or null.
inline SIGSTSV* StsvAt(int la, int k) {
  if (!InRange(s_TSV, la) || !InRange(s_TSV[static_cast<std::size_t>(la)], k)) return nullptr;
  return s_TSV[static_cast<std::size_t>(la)][static_cast<std::size_t>(k)];
}

inline int FtsvCount(int la) {
  return InRange(f_TSV, la) ? static_cast<int>(f_TSV[static_cast<std::size_t>(la)].size()) : 0;
}
inline int StsvCount(int la) {
  return InRange(s_TSV, la) ? static_cast<int>(s_TSV[static_cast<std::size_t>(la)].size()) : 0;
}

// Entry [la][g] of a per-boundary, per-group (or per-TSV) table, or null when the table has none.
template <class T>
T* GroupEntry(std::vector<std::vector<T>>& table, int la, int g) {
  if (!InRange(table, la) || !InRange(table[static_cast<std::size_t>(la)], g)) return nullptr;
  return &table[static_cast<std::size_t>(la)][static_cast<std::size_t>(g)];
}

// Row la (>= 0) of a per-boundary table, the table first grown to la+1 rows (new rows empty).
template <class T>
std::vector<T>& LayerRow(std::vector<std::vector<T>>& table, int la) {
  if (table.size() <= static_cast<std::size_t>(la)) table.resize(static_cast<std::size_t>(la) + 1);
  return table[static_cast<std::size_t>(la)];
}

// Makes table[la][g] exist (new entries empty / zero) and returns it.
template <class T>
T& GrowGroupEntry(std::vector<std::vector<T>>& table, int la, int g) {
  std::vector<T>& row = LayerRow(table, la);
  if (row.size() <= static_cast<std::size_t>(g)) row.resize(static_cast<std::size_t>(g) + 1);
  return row[static_cast<std::size_t>(g)];
}

// The candidate spares of functional TSV i of boundary la (CandStsv[la][i]), or null.
inline const std::vector<int>* CandidatesOf(int la, int i) { return GroupEntry(CandStsv, la, i); }

// The members of group g (vParts[g]), or null.
inline const std::vector<int>* GroupMembers(int g) {
  return InRange(vParts, g) ? &vParts[static_cast<std::size_t>(g)] : nullptr;
}

// Spares per group as a size (Ngs, never negative).
inline int SparesPerGroup() { return Ngs > 0 ? Ngs : 0; }

}  // namespace fault_variants

#endif
