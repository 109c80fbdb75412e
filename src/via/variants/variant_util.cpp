/*
 * Threads the grid cells that have via capacity into one list through each cell's own p_nxt, so
 * later steps visit those cells without scanning the grid. Because the link lives in the cell, a
 * cell is in one list at a time, and building a new list over the same grid relinks the cells of
 * an earlier one.
 */
#include "via/variants/variant_util.h"

#include "core/circuit.h"
#include "via/record_file.h"

namespace via_variants {

double SecondsSince(long start) { return (GetCpuTime() - start) / 1000.0; }

SIGGRID* ListCapacityCells(SIGGRID**** p_sgrid, int tier_no, int gx, int gy, bool reset_via_num, bool reset_cvia_num) {
  SIGGRID* cells = nullptr;
  for (int la = 1; la < tier_no; la++) {
    for (int x = 0; x < gx; x++) {
      for (int y = 0; y < gy; y++) {
        SIGGRID* c = p_sgrid[la][x][y];
        if (reset_via_num) c->via_num = 0;
        if (reset_cvia_num) c->cvia_num = 0;
        // Tested while the capacity is still whole: a cell already drained here would be left out
        // and would miss GiveCapacityBack.
        if (c->via_cap > 0) {
          c->p_nxt = cells;
          cells = c;
        }
      }
    }
  }
  return cells;
}

void GiveCapacityBack(SIGGRID* p_cgrid_head) {
  for (SIGGRID* c = p_cgrid_head; c != nullptr; c = c->p_nxt) {
    // A cell with 3 slots left and 2 vias goes back to 5 and 0; a second call then changes
    // nothing.
    c->via_cap += c->via_num;
    c->via_num = 0;
  }
}

void ReportNetByNet(int via_inserted, double total_wl, double secs, bool records, bool first_call) {
  printf("[NETBYNET][via_inserted:%d; wire:%.2f; time:%.2f;]\n", via_inserted, total_wl, secs);
  if (!records) return;
  AppendRecord("via_assignment.txt", "a", "[NETBYNET][via_inserted:%d; wire:%.2f; time:%.2f;]\n", via_inserted,
               total_wl, secs);
  if (first_call)
    AppendRecord("via_rt.txt", "a", "[NETBYNET][via_inserted:%d; wire:%.2f; time:%.2f;]", via_inserted, total_wl,
                 secs);
}

}  // namespace via_variants

void BuildGridList(SIGGRID**** p_sgrid, SIGGRID*& p_cgrid_head, int& total_cap, int gx, int gy, int tier_no) {
  total_cap = 0;
  for (int la = 1; la < tier_no; la++) {
    for (int x = 0; x < gx; x++) {
      for (int y = 0; y < gy; y++) {
        SIGGRID* c = p_sgrid[la][x][y];
        if (c->via_cap <= 0) {
          c->p_nxt = nullptr;
          continue;
        }
        // The head is not cleared here, so a caller starting a new list passes null.
        c->p_nxt = p_cgrid_head;
        p_cgrid_head = c;
        total_cap += c->via_cap;
        c->via_num = 0;
      }
    }
  }
}
