/*
 * Each net's graph is built only when its turn comes, so the candidate cells already reflect the
 * slots taken by the nets before it. The assignment hands RouteNetsOneByOne a callback that calls
 * ConstructGraphNetworkForOneNet, which in turn gives BuildNetGraph a callback for each via's cell
 * range. The list of capacity cells has to be taken before the first net is routed, because it is
 * what the final give-back works from. A call counter kept between runs decides how the result is
 * reported.
 */
#include "via/variants/netbynet.h"

#include <cstdio>

#include "via/demand.h"
#include "via/record_file.h"
#include "via/variants/netgraph_build.h"
#include "via/variants/relax_graph.h"
#include "via/variants/variant_util.h"

namespace {

// Rises only once an assignment has finished its report, so zero during the report means the first
// run since the start or the last reset.
int call_ct = 0;

}  // namespace

void ResetNetByNetState() { call_ct = 0; }

void NetByNetCandidatePositionRange(SIGVIA* p_via, SIGGRID**** p_sgrid, int* p_px1, int* p_px2, int* p_py1,
                                    int* p_py2, SGDIM* p_gdim) {
  // These are the last valid indices, not sizes: a grid of 10 columns gives gx = 9.
  const int gx = p_gdim->grid_x - 1, gy = p_gdim->grid_y - 1;
  SIGGRID*** grid = p_sgrid[p_via->layer];
  int c1, c2, r1, r2;
  ViaBoxRegion(p_via, p_sgrid, p_gdim, &c1, &c2, &r1, &r2);
  int found = 0;
  for (int x = c1; x <= c2; x++)
    for (int y = r1; y <= r2; y++)
      if (grid[x][y]->via_cap > 0) found++;
  // Both callbacks share found by reference, so the first ring that counts a cell with capacity
  // makes the stop test fail and ends the widening.
  WidenByRings(c1, c2, r1, r2, gx, gy, [&] { return found == 0; }, [&](int x, int y) {
    if (grid[x][y]->via_cap > 0) found++;
  });
  p_via->pos_num = found;
  *p_px1 = c1;
  *p_px2 = c2;
  *p_py1 = r1;
  *p_py2 = r2;
}

void ConstructGraphNetworkForOneNet(GRAPH<leda_pnode, leda_pedge>** NG, int ct, node* s, node* t, NETLIST* p_nlist,
                                    int /*tier_no*/, SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  via_variants::Guarded("net graph", [&] {
    NET* net = p_nlist->p_net;
    // RouteNetsOneByOne tests the graph pointer after the build, so a null here is the signal to
    // skip this net.
    if (net->sv_num <= 0) {
      delete NG[ct];
      NG[ct] = nullptr;
      return;
    }
    via_variants::NetGraphBuild how;
    how.net_node = true;
    how.range = [&](SIGVIA* v, int, via_variants::CellRange* r) {
      v->pos_num = 0;
      NetByNetCandidatePositionRange(v, p_sgrid, &r->c1, &r->c2, &r->r1, &r->r2, p_gdim);
      // The build still goes on after the warning: the via's layer stays empty, no edge can cross
      // it, and the net ends up without a path.
      if (v->pos_num == 0)
        printf("Warning: Via has no candidate position layer: %d (%d, %d, %d, %d)!\n", v->layer, r->c1, r->r1, r->c2,
               r->r2);
      return true;
    };
    via_variants::BuildNetGraph(*NG[ct], &s[ct], &t[ct], net, p_sgrid, how);
  });
}

int NetByNetMultiLayerSignalViaAssignment(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  if (p_nlist_head == nullptr) return 0;
  return via_variants::Guarded("net-by-net via assignment", [&] {
    SIGGRID* cells = via_variants::ListCapacityCells(p_sgrid, tier_no, p_gdim->grid_x, p_gdim->grid_y, true, false);
    printf("Beginning Signal Via Assignment Net by Net...\n");
    const long start = GetCpuTime();
    double total_wl = 0.0;
    const int via_inserted = via_variants::RouteNetsOneByOne(
        p_nlist_head,
        [&](GRAPH<leda_pnode, leda_pedge>** G, node* s, node* t, NETLIST* p) {
          // Index 0 fits because the router passes the addresses of one graph and one pair of end
          // nodes, not arrays over all nets.
          ConstructGraphNetworkForOneNet(G, 0, s, t, p, tier_no, p_sgrid, p_gdim);
        },
        via_variants::PathAlgo::kAcyclic, true, total_wl);
    const double secs = via_variants::SecondsSince(start);
    via_variants::ReportNetByNet(via_inserted, total_wl, secs, true, call_ct == 0);
    via_variants::GiveCapacityBack(cells);
    call_ct += 1;
    return via_inserted;
  });
}

void OutputPosVek(NETLIST* p_nlist_head) {
  FILE* fp = OpenRecord("PinPos.txt", "w");
  if (fp == nullptr) return;
  for (NETLIST* p = p_nlist_head; p != nullptr; p = p->p_nxt) {
    NET* net = p->p_net;
    if (net->neta == nullptr) continue;
    // The bound is inclusive since n vias cut a net into n + 1 sub-nets: 2 vias give 3 lines.
    for (int j = 0; j <= net->sv_num; j++) {
      const NET* sub = net->neta[j];
      fprintf(fp, "minx:%lf; maxx:%lf; miny:%lf; maxy:%lf\n", sub->min_x, sub->max_x, sub->min_y, sub->max_y);
    }
  }
  fclose(fp);
}
