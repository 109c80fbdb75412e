/*
 * Runs two min-cost-flow assignments of signal vias to grid cells and writes a per-net wire length
 * report. Both assignments fill a LayerFlowSetup with a cell shape and the shared candidate range,
 * then hand it to the layer flow code: the first lets RunFlowLayers walk the layers, the second
 * loops over them itself and reuses one network. The report reads the cells stored in the vias, so
 * it shows positions only once an assignment has set them. File-wide counters carry capacities and
 * call numbers from call to call until ResetFlowVariantState clears them.
 */
#include "via/variants/flow_variants.h"

#include <cstdio>
#include <vector>

#include "via/demand.h"
#include "via/record_file.h"
#include "via/variants/layer_flow.h"
#include "via/variants/variant_util.h"
#include "via/vialist.h"

namespace {

int total_cap2 = 0;      // capacities summed over every call of SignalViaAssignment2
int call_ct2 = 0;        // calls of SignalViaAssignment2
int total_cap_cong = 0;  // capacities summed over every call of the congestion variant
int report_ct = 0;       // calls of the net length report

// The candidate range of the main assignment: the box region widened to expected capacity 1.0.
bool WidenedRange(SIGVIA* v, SIGGRID**** p_sgrid, SGDIM* p_gdim, via_variants::CellRange* r) {
  // The result is always true, so this callback never turns a via down; the range comes back
  // through r.
  CandidatePositionRange(v, p_sgrid, &r->c1, &r->c2, &r->r1, &r->r2, p_gdim, 1.0);
  return true;
}

}  // namespace

// ResetViaState does not touch these counters. Without this call a second run in the same process
// would append to the old netwl.inf, leave out its via_rt.txt record and add to the previous
// capacity sums.
void ResetFlowVariantState() {
  total_cap2 = call_ct2 = total_cap_cong = report_ct = 0;
}

int SignalViaAssignment2(SIGVIA** layervia, int* la_sv_num, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim,
                         NET* p_net_head) {
  return via_variants::Guarded("via assignment (one capacity edge per cell)", [&] {
    via_variants::LayerFlowSetup setup;
    setup.shape = via_variants::CellShape::kOneEdge;
    setup.range = [&](SIGVIA* v, via_variants::CellRange* r) { return WidenedRange(v, p_sgrid, p_gdim, r); };
    printf("Begin min-cost max-flow based assignment ...\n");
    const long start = GetCpuTime();
    via_variants::FlowTotals f = via_variants::RunFlowLayers(layervia, la_sv_num, tier_no, p_sgrid, p_gdim, setup);
    // The printed and recorded capacity is this running sum, not the call's own: calls with 120
    // and then 130 report 120 and 250.
    total_cap2 += f.cap;
    const int total = f.inserted;
    // Taken before CalNetLength, so the recorded time covers the flow but not the wire length
    // pass.
    const double secs = via_variants::SecondsSince(start);
    printf("[TOTAL][Time:%.2f\n", secs);
    const double w = CalNetLength(p_net_head, false);
    // The bound only ever goes down here; an equal or longer wire length leaves both it and
    // ub_change as they were.
    if (lm_upper_bound > w) {
      ub_change = true;
      lm_upper_bound = w;
    }
    const double vcg = via_variants::MeanCongestion(f.congestion, tier_no);
    via_variants::PrintFlowTotals(total, la_sv_num[0], total_cap2, w, vcg);
    AppendRecord("via_assignment.txt", "a",
                 "[LAYERBYLAYER][wire2(ub)1:%.2f;ubtime1:%.2f;viain1:%d;vcg:%.2f;cap1:%d;]\n", w, secs, total, vcg,
                 total_cap2);
    AppendRecord("vp_table1.txt", "a+", "%.2f; ", w);
    // Written on the first call after a reset only, which is why the counter goes up after this
    // test.
    if (call_ct2 == 0)
      AppendRecord("via_rt.txt", "a", "[LAYERBYLAYER][wire2(ub)1:%.2f;time:%.2f;via_inerted:%d;vcg:%.2f;cap:%d;]", w,
                   secs, total, vcg, total_cap2);
    call_ct2 += 1;
    return total;
  });
}

int SignalViaAssignmentWithViaCong(SIGVIA** layervia, int* la_sv_num, int* la_cap, int tier_no, SIGGRID**** p_sgrid,
                                   SGDIM* p_gdim) {
  return via_variants::Guarded("via assignment with via congestion", [&] {
    via_variants::LayerFlowSetup setup;
    setup.shape = via_variants::CellShape::kLinearSegments;
    setup.reset_every_cell = true;
    setup.exit_on_shortage = false;
    setup.range = [&](SIGVIA* v, via_variants::CellRange* r) { return WidenedRange(v, p_sgrid, p_gdim, r); };
    int largest_cap = 0;
    // Starts at 1 because via layer la places its vias in the grid of tier la, so tier 0 takes
    // none.
    for (int la = 1; la < tier_no; la++)
      if (la_cap[la] > largest_cap) largest_cap = la_cap[la];
    // Widened before multiplying, so that the edge bound below, vias times cells, is also computed
    // in 64 bits.
    const long long cells = static_cast<long long>(p_gdim->grid_x) * p_gdim->grid_y;
    ViaFlowNetwork net;
    int total = 0;
    double cost = 0.0, congestion = 0.0;
    for (int la = 1; la < tier_no; la++) {
      SIGVIA* head = layervia[la];
      if (head == nullptr) continue;
      // Ids count from 0 in creation order, so this is the layer's via count only while the list
      // head is the newest via.
      const int vias = head->id + 1;
      via_variants::LayerFlow f = via_variants::RunLayerFlow(net, la, head, vias, p_sgrid, p_gdim, setup);
      // With a largest capacity of 100, 10 vias and 400 cells the bound is 200 + 4000 + 10 = 4210
      // edges. Going over it only prints the warning.
      if (net.G().number_of_edges() > 2LL * largest_cap + vias * cells + vias)
        printf("Warning: edge number larger than expected!\n");
      total_cap_cong += f.layer_cap;
      total += f.inserted;
      cost += f.cost;
      congestion += f.congestion;
      printf("[WITHVIACONG][layer %d: via_inserted: %d (Total:%d, layer_cap:%d) wire:%.2f;\n", la, f.inserted, vias,
             f.layer_cap, f.cost);
      printf("Via Congestion Cost:%.2f;\n", f.congestion);
      printf("Mincost-Maxflow Model:\nThe number of nodes:%d\n", net.G().number_of_nodes());
      printf("The number of edges:%d]\n", net.G().number_of_edges());
      // Has to follow the node and edge counts printed above, and empties the network before the
      // next layer uses it.
      net.Clear();
    }
    for (int la = 1; la < tier_no; la++)
      for (int x = 0; x < p_gdim->grid_x; x++)
        for (int y = 0; y < p_gdim->grid_y; y++) p_sgrid[la][x][y]->cvia_num = 0;
    printf("[TOTAL][via_inserted:%d (total_vias:%d, total_cap:%d); cost:%.2f;\nVia Congestion Cost:%.2f;]\n\n", total,
           la_sv_num[0], total_cap_cong, cost, via_variants::MeanCongestion(congestion, tier_no));
    return total;
  });
}

int OutputNetLengthInfo(NET* p_net_head) {
  FILE* fp = OpenRecord("netwl.inf", report_ct == 0 ? "w" : "a+");
  // Counted even when the open failed, so the next call appends instead of starting the file
  // afresh.
  report_ct += 1;
  if (fp == nullptr) return report_ct;
  for (NET* n = p_net_head; n != nullptr; n = n->p_nxt) {
    const double wo_via = NetBoxHalfPerimeter(n, false);
    if (n->name != nullptr)
      fprintf(fp, "net %s (%d pins, %d vias): hpwl_wo_via %.2f; hpwl_w_via %.2f\n", n->name, n->d, n->sv_num,
              wo_via, n->hpwl);
    else
      fprintf(fp, "net %d (%d pins, %d vias): hpwl_wo_via %.2f; hpwl_w_via %.2f\n", n->id, n->d, n->sv_num,
              wo_via, n->hpwl);
    for (const PINLIST* p = n->p_pin_list; p != nullptr; p = p->p_nxt)
      fprintf(fp, "p(%.2f, %.2f, %d) ", p->p_pin->x, p->p_pin->y, PinTier(p->p_pin));
    fprintf(fp, "\n");
    if (n->sv_num <= 0 || n->neta == nullptr) {
      fprintf(fp, "\n");
      continue;
    }
    double total = 0.0;
    // A net with sv_num vias has sv_num + 1 sub-nets, hence the inclusive bound: 2 vias give
    // sub-nets 0, 1 and 2.
    for (int vn = 0; vn <= n->sv_num; vn++) {
      const NET* sub = n->neta[vn];
      fprintf(fp, "  sub_net_%d (pin_num %d+%d):", vn, sub->d, sub->sv_num);
      for (const PINLIST* p = sub->p_pin_list; p != nullptr; p = p->p_nxt)
        fprintf(fp, " p(%.2f, %.2f)", p->p_pin->x, p->p_pin->y);
      for (int k = 0; k < sub->sv_num; k++) {
        const SIGGRID* g = sub->viaa[k] != nullptr ? sub->viaa[k]->p_grid : nullptr;
        if (g == nullptr) {
          fprintf(fp, " g(unknown)");
          continue;
        }
        // A via is shown at the centre of its cell, not at its exact TSV position: a cell at x 10
        // with width 5 prints 12.50.
        fprintf(fp, " g(%.2f, %.2f)", g->x + g->dx / 2, g->y + g->dy / 2);
      }
      fprintf(fp, "\n");
      total += NetBoxHalfPerimeter(sub, true);
    }
    fprintf(fp, "total_sub_net_hpwl: %.2f\n\n", total);
  }
  fclose(fp);
  return report_ct;
}
