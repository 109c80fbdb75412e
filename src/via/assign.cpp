/*
 * Places vias layer by layer: each layer becomes a min-cost flow problem, and the cells its vias
 * get are read back from the solved flow. AssignLayer then fills the functional TSVs, the spare
 * TSVs and the defect centres in that order, since the spares need the flow's count per cell and
 * the centres need the finished functional table. One network object serves all layers and is
 * cleared after each. SignalViaAssignment empties the shared per-layer tables before the first
 * layer and turns exceptions into a message and exit status 1. The wire cost, congestion and
 * Poisson functions keep no state of their own, though the Poisson draw advances the shared random
 * stream.
 */
#include "via/assign.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <new>
#include <vector>

#include "core/random.h"
#include "via/demand.h"
#include "via/flow_network.h"
#include "via/vialist.h"

namespace {

// One entry per layer that had vias, in layer order, so an entry's index is not its layer number.
std::vector<ViaLayerStats> last_stats;

// CPU time of the calling thread in milliseconds.
double CpuMs() {
  timespec ts;
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

struct Point {
  double x, y;
};

Point Centre(const SIGGRID* c) { return {c->x + c->dx / 2, c->y + c->dy / 2}; }

// Half-perimeter of a sub-net's stored pin box extended by the given points (at least one, so
// an empty pin box becomes a point).
double ExtendedHalfPerimeter(const NET* sub, const Point* pts, int n) {
  double min_x = sub->min_x, min_y = sub->min_y, max_x = sub->max_x, max_y = sub->max_y;
  for (int i = 0; i < n; i++) {
    // Four separate tests, not else-if: in an empty box, whose minimum lies above its maximum, one
    // point has to set both ends.
    if (pts[i].x < min_x) min_x = pts[i].x;
    if (pts[i].y < min_y) min_y = pts[i].y;
    if (pts[i].x > max_x) max_x = pts[i].x;
    if (pts[i].y > max_y) max_y = pts[i].y;
  }
  return (max_x - min_x) + (max_y - min_y);
}

[[noreturn]] void OutOfMemory(const char* line) {
  fputs(line, stdout);
  exit(1);
}

// The defect-cluster centres of layer la: a Poisson count (at most the functional TSVs) of
// distinct functional TSVs, each drawn until one is not yet a centre.
void ChooseCentres(int la) {
  const int n = f_TSV_num[la];
  int count = possion(n, defect_pro);
  // A Poisson draw can exceed n. Without this cap the redraw loop below would never end once all n
  // vias were centres.
  if (count > n) count = n;
  cluster_center_num[la] = count;
  // Also covers n == 0, which would otherwise be the divisor of the modulo below.
  if (count <= 0) return;
  faultFtsv[la].assign(static_cast<size_t>(count), FaultFTSV{0.0, 0.0, 0});
  for (int r = 0; r < count; r++) {
    SIGVIA* v;
    do {
      v = f_TSV[la][static_cast<size_t>(genrand_int31() % n)];
    } while (v->center != 0);
    // A via becomes a centre at most once, so its probability is tripled once from the defect_pro
    // set at placement.
    v->pro *= 3;
    v->center = 1;
    faultFtsv[la][static_cast<size_t>(r)] = FaultFTSV{v->x, v->y, r};
  }
}

// One via layer with vias: network, flow, functional and spare TSVs, centres, report.
// Returns the layer's flow value.
int AssignLayer(ViaFlowNetwork& net, int la, SIGVIA* head, int vias, SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  const int gx = p_gdim->grid_x, gy = p_gdim->grid_y;
  SIGGRID*** grid = p_sgrid[la];
  // Indexed x * gy + y; a cell without capacity keeps nil.
  std::vector<node> cell_node(static_cast<size_t>(gx) * gy, nil);
  std::vector<node> via_node(static_cast<size_t>(vias), nil);
  int layer_cap = 0, cell_nodes = 0;
  ViaLayerStats stats{la, vias, 0, 0, 0.0, 0.0};
  const double build_start = CpuMs();

  node s = net.NewNode(SOURCEND, nullptr, nullptr);
  node t = net.NewNode(SINKND, nullptr, nullptr);
  for (int x = 0; x < gx; x++) {
    for (int y = 0; y < gy; y++) {
      SIGGRID* c = grid[x][y];
      if (c->via_cap <= 0) continue;
      c->via_num = 0;
      node cn = net.NewNode(GRIDND, c, nullptr);
      cell_node[static_cast<size_t>(x) * gy + y] = cn;
      cell_nodes++;
      layer_cap += c->via_cap;
      // A cell can never take more vias than the layer has, so further segments would only enlarge
      // the network. The segment count also sets the costs: capacity 4 with 2 vias gives costs 16
      // and 2.
      const int segs = c->via_cap < vias ? c->via_cap : vias;
      for (int k = 0; k < segs; k++) {
        node sn = net.NewNode(GRIDND, c, nullptr);
        // Each unit of capacity gets its own path from cell to sink, so that each can carry its
        // own cost.
        net.NewEdge(cn, sn, 1, SegmentCost(k, segs));
        net.NewEdge(sn, t, 1, 0);
      }
    }
  }
  // Compares totals only. A via can reach just the cells in its candidate range, so some may still
  // stay unplaced; the warning at the end reports those.
  if (layer_cap < vias) {
    printf("Warning: The inter-layer via resource on layer %d is not enough!\n", la);
    exit(1);
  }

  for (SIGVIA* v = head; v != nullptr; v = v->p_nxt) {
    int c1, c2, r1, r2;
    CandidatePositionRange(v, p_sgrid, &c1, &c2, &r1, &r2, p_gdim, 1.0);
    // Via ids must lie in 0 .. vias - 1. at() throws on any other, which SignalViaAssignment
    // reports with the layer number.
    via_node.at(static_cast<size_t>(v->id)) = AddViaNode(net, s, v, grid, cell_node, gy, c1, c2, r1, r2);
  }

  stats.build_ms = CpuMs() - build_start;
  const double solve_start = CpuMs();
  const int value = net.Solve(s, t);
  stats.solve_ms = CpuMs() - solve_start;
  stats.nodes = net.G().number_of_nodes();
  stats.edges = net.G().number_of_edges();
  last_stats.push_back(stats);

  // Functional TSVs, in via id order.
  const double total_cost = ReadViaCells(net, via_node, [la](SIGVIA* v, SIGGRID* c) {
    // Vias sharing a cell are shifted diagonally by one via size each: the third, with f_num 2,
    // sits two sizes from the corner. f_num must therefore be raised only after both coordinates
    // are set.
    v->x = c->x + c->f_num * signalvia_sizex;
    v->y = c->y + c->f_num * signalvia_sizey;
    v->pro = defect_pro;
    v->center = 0;
    // Releases the arrays of an earlier placement, so both pointers must be null or heap-allocated
    // on entry.
    free(v->label);
    free(v->connect);
    v->label = CallocOrExit<int>(Ngs > 0 ? Ngs : 0, "Failed to allocate memories (functional TSV label)!");
    v->connect = CallocOrExit<int>(Ngs > 0 ? Ngs : 0, "Failed to allocate memories (functional TSV connect)!");
    v->num_count = 0;
    c->f_num += 1;
    f_TSV[la].push_back(v);
  });
  f_TSV_num[la] = static_cast<int>(f_TSV[la].size());

  // Vias per cell: the flow leaving its cell node.
  AddCellFlows(net, cell_node);

  // Must follow AddCellFlows, as it reads the via_num of each cell.
  const double congestion = CalViaCongCost(p_sgrid, p_gdim, la, cell_nodes);

  // Spare TSVs: the free slots, at the cell centres.
  for (int x = 0; x < gx; x++) {
    for (int y = 0; y < gy; y++) {
      SIGGRID* c = grid[x][y];
      if (c->via_cap <= 0) continue;
      // A cell of capacity 4 holding 1 via yields 3 spares.
      for (int k = c->via_num; k < c->via_cap; k++) {
        SIGSTSV* sp = new (std::nothrow) SIGSTSV();
        STSVLIST* node_s = new (std::nothrow) STSVLIST();
        if (sp == nullptr || node_s == nullptr) OutOfMemory("Failed to allocate memories (STSV Node)!\n");
        const int m = static_cast<int>(s_TSV[la].size());
        sp->id = m;
        sp->tsv_x = c->x + c->dx / 2;
        sp->tsv_y = c->y + c->dy / 2;
        sp->pro = defect_pro;
        sp->dx = c->dx;
        sp->dy = c->dy;
        s_TSV[la].push_back(sp);
        // The list node refers to the spare by its index in s_TSV[la]; nodes are put in front, so
        // a cell lists its newest spare first.
        node_s->id = m;
        node_s->s_nxt = c->s_nxt;
        c->s_nxt = node_s;
      }
    }
  }
  s_TSV_num[la] = static_cast<int>(s_TSV[la].size());

  ChooseCentres(la);

  PrintLayerFlowReport(la, value, head->id + 1, layer_cap, total_cost, congestion, net);
  if (f_TSV_num[la] < vias) printf("Warning: %d of %d vias on layer %d have no cell\n", vias - f_TSV_num[la], vias, la);
  // Comes after the report, which still reads the network, and leaves it empty for the next layer.
  net.Clear();
  return value;
}

}  // namespace

const std::vector<ViaLayerStats>& LastAssignmentStats() { return last_stats; }

int SegmentCost(int k, int s) {
  // With s = 4 the costs are 12, 16, 21 and 2. A min-cost flow uses the cheapest segment first, so
  // a cell's first via pays 2 and the later ones 12, 16 and 21.
  if (k == s - 1) return 2;
  return static_cast<int>(10.0 * std::exp(static_cast<double>(k + 1) / s));
}

int SignalViaAssignment(SIGVIA** layervia, int* la_sv_num, int* /*la_cap*/, int tier_no, SIGGRID**** p_sgrid,
                        SGDIM* p_gdim, NET* p_net_head) {
  int total = 0;
  // Declared outside the try block so that the handler can name the layer that failed.
  int la = 0;
  try {
    last_stats.clear();
    // Has to precede the assignments below: the tables hold raw pointers, which assign() would
    // drop without freeing.
    FreeViaTables();
    const size_t n = static_cast<size_t>(tier_no > 0 ? tier_no : 0);
    f_TSV.assign(n, {});
    s_TSV.assign(n, {});
    faultFtsv.assign(n, {});
    f_TSV_num.assign(n, 0);
    s_TSV_num.assign(n, 0);
    cluster_center_num.assign(n, 0);

    ViaFlowNetwork net;
    printf("Begin min-cost max-flow based assignment ...\n");
    const long start = GetCpuTime();
    for (la = 1; la < tier_no; la++) {
      if (layervia[la] == nullptr) continue;
      total += AssignLayer(net, la, layervia[la], la_sv_num[la], p_sgrid, p_gdim);
    }
    // A failure after the loop is no longer tied to a layer.
    la = 0;
    printf("[TOTAL][Time:%.2f\n", (GetCpuTime() - start) / 1000.0);
    const double w = CalNetLength(p_net_head, false);
    // The bound only ever goes down here, and ub_change is raised only when it does.
    if (lm_upper_bound > w) {
      ub_change = true;
      lm_upper_bound = w;
    }
    printf("Ftsv Num:%d\n", total);
  } catch (const std::bad_alloc&) {
    OutOfMemory("Failed to allocate memories (via assignment)!\n");
  } catch (const std::exception& ex) {
    printf("Error: the via assignment failed on layer %d: %s\n", la, ex.what());
    exit(1);
  }
  return total;
}

int CalEdgeCostModified(SIGVIA* p_via, SIGGRID* p_grid) {
  if (p_via == nullptr || p_grid == nullptr) {
    printf("Warning: Null Pointer\n");
    return 0;
  }
  const NET* net = p_via->neta[0];
  // The via's position in its net, which assumes one via on each consecutive layer: with the
  // lowest on layer 1, a via on layer 3 has i = 2, between neta[2] and neta[3].
  const int i = p_via->layer - net->viaa[0]->layer;
  const NET* below = net->neta[i];
  Point pts[2] = {Centre(p_grid), {0, 0}};
  int n = 1;
  if (below->sv_num == 2 && below->viaa[0]->p_grid != nullptr) pts[n++] = Centre(below->viaa[0]->p_grid);
  // Each term truncated, the sum held at the end of int: a chip of blocks near 2^31 wide must not
  // wrap the cost.
  auto trunc = [](double v) { return v < 2147483647.0 ? static_cast<long long>(v) : 2147483647LL; };
  long long cost = trunc(ExtendedHalfPerimeter(below, pts, n));
  // Only the topmost via also pays for the sub-net above it. For a lower via, that sub-net is the
  // next via's "below" and would be counted twice.
  if (net->sv_num == i + 1) cost += trunc(ExtendedHalfPerimeter(net->neta[i + 1], pts, 1));
  return cost < 2147483647LL ? static_cast<int>(cost) : 2147483647;
}

double EdgeCost(NET* p_o_net, SIGGRID* p_grid, SIGGRID* p_gridp, int via_no) {
  if (p_grid == nullptr) {
    printf("Warning: Null Pointer\n");
    return 0.0;
  }
  const NET* below = p_o_net->neta[via_no];
  Point pts[2] = {Centre(p_grid), {0, 0}};
  int n = 1;
  if (p_gridp != nullptr) pts[n++] = Centre(p_gridp);
  double cost = ExtendedHalfPerimeter(below, pts, n);
  if (p_o_net->sv_num == via_no + 1) cost += ExtendedHalfPerimeter(p_o_net->neta[via_no + 1], pts, 1);
  return cost;
}

// The signs are reversed from a usual comparison so that sort() puts the largest values first.
int cmp(const int& d1, const int& d2) {
  if (d1 < d2) return 1;
  if (d1 == d2) return 0;
  return -1;
}

double CalViaCongCost(SIGGRID**** p_sgrid, SGDIM* p_gdim, int la, int grid_cnt) {
  // 25 cells give ceil(2.5) = 3. If only 2 cells hold vias, n drops to 2 below, which keeps
  // get_item within the list.
  int n = static_cast<int>(std::ceil(0.1 * grid_cnt));
  list<int> nums;
  for (int x = 0; x < p_gdim->grid_x; x++) {
    for (int y = 0; y < p_gdim->grid_y; y++) {
      if (p_sgrid[la][x][y]->via_num > 0) nums.append(p_sgrid[la][x][y]->via_num);
    }
  }
  nums.sort(cmp);
  if (n > nums.size()) n = nums.size();
  if (n <= 0) return 0.0;
  double sum = 0;
  for (int i = 0; i < n; i++) sum += nums.contents(nums.get_item(i));
  return sum / n;
}

int possion(int capacity, double p) {
  const double lambda = capacity * p;
  const double u = (genrand_int31() % 100000) / 100000.0;
  double term = std::exp(-lambda);
  double F = term;
  int k = 0;
  if (term > 0.0) {
    while (u >= F) {
      k += 1;
      term *= lambda / k;
      const double before = F;
      F += term;
      // Rounding can leave F just below u for good. The test k > lambda is needed because terms
      // before the mean are still growing, so an unchanged F there does not mean convergence.
      if (F == before && k > lambda) break;  // the tail adds nothing more: F has converged
    }
    return k;
  }
  // e^-lambda underflows: the same search with the terms kept as logarithms.
  double log_term = -lambda;
  // The first terms may still underflow to 0 in exp(); F then stays 0 and the search goes on until
  // the terms near the mean count.
  while (u >= F) {
    k += 1;
    log_term += std::log(lambda / k);
    const double before = F;
    F += std::exp(log_term);
    if (F == before && k > lambda) break;
  }
  return k;
}
