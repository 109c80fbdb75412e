// Helpers shared by the via assignment variants: the guard around an entry point, the walk back
// along a shortest-path tree, CPU seconds, the list of capacity cells and the capacity given
// back, and the net-by-net report.
#ifndef FP_VIA_VARIANTS_VARIANT_UTIL_H
#define FP_VIA_VARIANTS_VARIANT_UTIL_H

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>

#include "platform/graph/graph.h"
#include "via/signalvia.h"

namespace via_variants {

// Runs the body of an entry point. Whatever the graph layer or an allocation throws ends the
// run with one line naming the step and status 1, as on the assignment's main road.
template <class F>
auto Guarded(const char* step, F&& body) -> decltype(body()) {
  try {
    return body();
  } catch (const std::bad_alloc&) {
    printf("Failed to allocate memories (%s)!\n", step);
    exit(1);
  } catch (const std::exception& ex) {
    printf("Error: %s failed: %s\n", step, ex.what());
    exit(1);
  }
}

// How a walk back from a sink ended.
enum class WalkEnd { kSource, kNoPred, kStopped };

// Walks a shortest-path tree back from t to s: for every node v left of the path (t first)
// with pred edge e, visit(e, payload of v) is called; it returns false to stop the walk there.
// A node without pred edge before s is reached ends the walk with kNoPred.
template <class Visit>
WalkEnd WalkBack(const GRAPH<leda_pnode, leda_pedge>& G, node s, node t, const node_array<edge>& pred,
                 Visit visit) {
  node v = t;
  int steps = 0;
  while (v != s) {
    edge e = pred[v];
    if (e == nil || ++steps > G.number_of_nodes()) return WalkEnd::kNoPred;
    if (!visit(e, G.inf(v))) return WalkEnd::kStopped;
    v = source(e);
  }
  return WalkEnd::kSource;
}

// CPU seconds since `start` (milliseconds of GetCpuTime).
double SecondsSince(long start);

// The cells with via_cap > 0 of via layers 1..tier_no-1 of a gx x gy grid, linked through p_nxt
// (pushed at the head, so the last one first). Every cell of those layers, listed or not, gets
// via_num = 0 when reset_via_num and cvia_num = 0 when reset_cvia_num.
SIGGRID* ListCapacityCells(SIGGRID**** p_sgrid, int tier_no, int gx, int gy, bool reset_via_num, bool reset_cvia_num);

// Gives the capacity taken back: every cell of the list gets via_cap += via_num, via_num = 0.
void GiveCapacityBack(SIGGRID* p_cgrid_head);

// The line of a net-by-net assignment, "[NETBYNET][via_inserted:%d; wire:%.2f; time:%.2f;]\n";
// with `records` also appended to "via_assignment.txt" and, on the operation's first call of the
// run, without its line end to "via_rt.txt".
void ReportNetByNet(int via_inserted, double total_wl, double secs, bool records, bool first_call);

}  // namespace via_variants

// The cell list: over via layers 1..tier_no-1, columns 0..gx-1 and rows 0..gy-1, every cell with
// via_cap > 0 pushed at the head through p_nxt (so the list starts with the last one), its
// via_cap added to total_cap (reset to 0 first) and its via_num set to 0; every other cell gets
// p_nxt = null.
void BuildGridList(SIGGRID**** p_sgrid, SIGGRID*& p_cgrid_head, int& total_cap, int gx, int gy, int tier_no);

#endif
