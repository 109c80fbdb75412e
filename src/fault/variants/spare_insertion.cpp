#include "fault/variants/spare_insertion.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <new>
#include <vector>

#include "core/circuit.h"
#include "fault/tables.h"
#include "fault/variants/tsv_access.h"
#include "platform/graph/graph.h"
#include "via/signalvia.h"

using namespace fault_variants;

namespace {

struct Point {
  double x, y;
};

// A bounding box that points extend.
struct Box {
  double min_x, min_y, max_x, max_y;

  void Add(Point p) {
    min_x = std::min(min_x, p.x);
    max_x = std::max(max_x, p.x);
    min_y = std::min(min_y, p.y);
    max_y = std::max(max_y, p.y);
  }
  // hpwl of the box extended by p.
  double HpwlWith(Point p) const {
    Box b = *this;
    b.Add(p);
    return (b.max_x - b.min_x) + (b.max_y - b.min_y);
  }
};

Point At(const SIGVIA* v) { return Point{v->x, v->y}; }
Point At(const SIGSTSV* s) { return Point{s->tsv_x, s->tsv_y}; }

Box PinBox(const NET* n) { return Box{n->min_x, n->min_y, n->max_x, n->max_y}; }

// Via slot `slot` of sub-net n when n's sv_num is 2 or more and the via is there, else null.
const SIGVIA* ViaOf(const NET* n, int slot) {
  if (n->sv_num < 2 || n->viaa == nullptr) return nullptr;
  return n->viaa[slot];
}

// The sub-nets of a functional TSV: lower (neta[1]) and upper (neta[2]); either may be null.
struct SubNet {
  const NET* net;
  int other_via;  // slot of the other via: 0 below the lower sub-net, 1 above the upper
};
std::vector<SubNet> SubNets(const SIGVIA* t) { return {SubNet{t->neta[1], 0}, SubNet{t->neta[2], 1}}; }

// box(n): the pin box extended by the other via.
Box NetBox(const SubNet& n) {
  Box b = PinBox(n.net);
  if (const SIGVIA* v = ViaOf(n.net, n.other_via)) b.Add(At(v));
  return b;
}

// Sum over t's sub-nets with sv_num >= 1 of hpwl(box(n), p).
double WireWith(const SIGVIA* t, Point p) {
  double d = 0.0;
  for (const SubNet& n : SubNets(t))
    if (n.net != nullptr && n.net->sv_num >= 1) d += NetBox(n).HpwlWith(p);
  return d;
}

// v truncated toward zero into int, saturated.
int TruncatedCost(double v) {
  if (!(v < static_cast<double>(INT_MAX))) return INT_MAX;
  if (!(v > static_cast<double>(INT_MIN))) return INT_MIN;
  return static_cast<int>(v);
}

// The sum of term(t, spare position) over the members t of group gid that are on the layer,
// or 0 when the spare or the group does not exist.
template <class Term>
double SumOverMembers(int layer, int sid, int gid, Term term) {
  const SIGSTSV* s = StsvAt(layer, sid);
  const std::vector<int>* list = GroupMembers(gid);
  if (s == nullptr || list == nullptr) return 0.0;
  double sum = 0.0;
  for (int i : *list)
    if (const SIGVIA* t = FtsvAt(layer, i)) sum += term(t, At(s));
  return sum;
}

// The same with term(n, t, spare position) over the members' sub-nets that are there.
template <class Term>
double SumOverSubNets(int layer, int sid, int gid, Term term) {
  return SumOverMembers(layer, sid, gid, [&term](const SIGVIA* t, Point s) {
    double sum = 0.0;
    for (const SubNet& n : SubNets(t))
      if (n.net != nullptr) sum += term(n, t, s);
    return sum;
  });
}

double YieldOf(int g) {
  if (!InRange(GroupYield, temp_la)) return -std::numeric_limits<double>::infinity();
  const std::vector<double>& row = GroupYield[static_cast<std::size_t>(temp_la)];
  return InRange(row, g) ? row[static_cast<std::size_t>(g)] : -std::numeric_limits<double>::infinity();
}

}  // namespace

int CalEdgeCostVek(int layer, int sid, int gid) {
  const double sum = SumOverMembers(layer, sid, gid, [](const SIGVIA* t, Point s) {
    const double d = WireWith(t, s);
    return d * d;
  });
  return TruncatedCost(sum / 1000.0);
}

int CalEdgeCostVek1(int layer, int sid, int gid) {
  return TruncatedCost(SumOverSubNets(layer, sid, gid, [](const SubNet& n, const SIGVIA* t, Point s) {
    Box b = PinBox(n.net);
    if (const SIGVIA* v = ViaOf(n.net, 0)) b.Add(At(v));
    return std::max(0.0, b.HpwlWith(s) - b.HpwlWith(At(t)));
  }));
}

int CalEdgeCostVekTest(int layer, int sid, int gid) {
  return TruncatedCost(SumOverSubNets(layer, sid, gid, [](const SubNet& n, const SIGVIA* t, Point s) {
    const Box b = PinBox(n.net);
    return std::fabs(b.HpwlWith(s) - b.HpwlWith(At(t)));
  }));
}

double Wire_Increment(int layer, int gid) {
  double maxwire = 0.0;
  const std::vector<int>* list = GroupMembers(gid);
  if (list == nullptr) return maxwire;
  for (int i : *list) {
    SIGVIA* t = FtsvAt(layer, i);
    if (t == nullptr) continue;
    const int hops = t->label != nullptr && t->connect != nullptr ? std::min(t->num_count, SparesPerGroup()) : 0;
    for (int j = 0; j < hops; ++j) {
      Point p;
      if (t->label[j] == 0) {
        const SIGVIA* f = FtsvAt(layer, t->connect[j]);
        if (f == nullptr) continue;
        p = At(f);
      } else if (t->label[j] == 1) {
        const SIGSTSV* s = StsvAt(layer, t->connect[j]);
        if (s == nullptr) continue;
        p = At(s);
      } else {
        continue;
      }
      maxwire = std::max(maxwire, WireWith(t, p) - WireWith(t, At(t)));
    }
    t->num_count = 0;
  }
  return maxwire;
}

int InsertStsv(int la) {
  if (la < 0) {
    printf("InsertStsv: there is no layer %d\n", la);
    return 0;
  }
  const int groups = static_cast<int>(vParts.size());
  const int spares = StsvCount(la);
  std::vector<std::vector<int>>& lists = LayerRow(GroupInsertStsv, la);
  lists.assign(static_cast<std::size_t>(groups), std::vector<int>());
  printf("\nBegin min-cost max-flow Stsv Insertion \n");

  GRAPH<leda_pnode, leda_pedge> G;
  std::vector<node> group_nodes, spare_nodes;
  int unknown = 0;
  node src = nil, sink = nil;
  try {
    leda_pnode inf;
    inf.utype = SOURCEND;
    src = G.new_node(inf);
    inf.utype = SINKND;
    sink = G.new_node(inf);
    auto add_edge = [&](node v, node w, int cap, int cost) {
      leda_pedge e;
      e.sp = v;
      e.ep = w;
      e.cap = cap;
      e.cost = cost;
      G.new_edge(v, w, e);
    };
    for (int g = 0; g < groups; ++g) {
      inf.utype = GRIDND;
      inf.id = g;
      group_nodes.push_back(G.new_node(inf));
      add_edge(group_nodes.back(), sink, SparesPerGroup(), 0);
    }
    for (int s = 0; s < spares; ++s) {
      inf.utype = VIAND;
      inf.id = s;
      spare_nodes.push_back(G.new_node(inf));
      add_edge(src, spare_nodes.back(), 1, 0);
      for (int g : StsvAt(la, s)->groupid) {
        if (g < 0 || g >= groups) {
          ++unknown;
          continue;
        }
        add_edge(spare_nodes.back(), group_nodes[static_cast<std::size_t>(g)], 1, CalEdgeCostVek(la, s, g));
      }
    }
  } catch (const std::bad_alloc&) {
    DclError("Warning: Generate Graph Node Error!");
    return 0;  // every group keeps the empty list it was given above
  }
  if (unknown > 0) printf("InsertStsv: %d group numbers in the spares' lists name no group; left out\n", unknown);

  edge_array<int> cap(G, 0), cost(G, 0), flow(G, 0);
  edge e;
  forall_edges(e, G) {
    cap[e] = G.inf(e).cap;
    cost[e] = static_cast<int>(G.inf(e).cost);  // an int cost, held as a double
  }
  const int handed = MIN_COST_MAX_FLOW(G, src, sink, cap, cost, flow);

  // Flow may leave a spare only toward a group and enter a group only from a spare.
  for (node v : spare_nodes) {
    forall_out_edges(e, v) {
      if (flow[e] > 0 && G.inf(target(e)).utype != GRIDND) DclError("Error:Something is wrong (during the insert stsv)!");
    }
  }
  for (node v : group_nodes) {
    forall_in_edges(e, v) {
      if (flow[e] > 0 && G.inf(source(e)).utype != VIAND) DclError("Error:Something is wrong (during the insert stsv)!");
    }
  }
  for (int g = 0; g < groups; ++g) {
    forall_in_edges(e, group_nodes[static_cast<std::size_t>(g)]) {
      if (flow[e] > 0 && G.inf(source(e)).utype == VIAND)
        lists[static_cast<std::size_t>(g)].push_back(G.inf(source(e)).id);
    }
  }
  for (std::vector<int>& l : lists) std::sort(l.begin(), l.end());

  printf("\nLayer: %d; Group Num: %d; Insert Stsv Num: %d\n", la, groups, handed);
  G.clear();
  return handed;
}

int cmp1(const void* p, const void* q) {
  const double yp = YieldOf(*static_cast<const int*>(p)), yq = YieldOf(*static_cast<const int*>(q));
  if (yq > yp) return 1;
  if (yq < yp) return -1;
  return 0;
}
