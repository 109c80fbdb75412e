/*
 * BuildNetGraph turns one net into a layered graph, keeping just the previous and the current
 * via's nodes while it joins them. ConstructGraphNetwork repeats this over a net list and lets all
 * the graphs append to one shared set of per-cell edge lists, where the net's index tells the
 * entries apart. FreeGraphNetwork takes the whole structure down again and needs the same net
 * count, tier count and grid size that were used to build it.
 */
#include "via/variants/netgraph.h"

#include <cstdio>
#include <vector>

#include "via/assign.h"
#include "via/demand.h"
#include "via/variants/netgraph_build.h"
#include "via/variants/variant_util.h"

namespace via_variants {

// With two vias of 3 and 4 candidates and no net node, the graph gets 2 + 3 + 4 = 9 nodes and 3 +
// 12 = 15 counted edges; the 4 edges into the sink exist but are left out of the returned size.
NetGraphSize BuildNetGraph(GRAPH<leda_pnode, leda_pedge>& G, node* s, node* t, NET* net, SIGGRID**** p_sgrid,
                           const NetGraphBuild& how) {
  NetGraphSize size;
  auto new_node = [&](NODETYPE kind, SIGGRID* cell, NET* n) {
    leda_pnode p;
    p.utype = kind;
    if (cell != nullptr) p.u.p_grid = cell;
    if (n != nullptr) p.u.p_net = n;
    // The id is read before the insertion, so ids follow creation order from 0: source 0, sink 1,
    // then the net node if there is one, then the cells.
    p.id = G.number_of_nodes();
    size.nodes++;
    return G.new_node(p);
  };
  // Does not touch size.edges; the callers count, which is how the sink edges stay out of the
  // total.
  auto new_edge = [&](node v, node w, double cost) {
    leda_pedge p;
    p.sp = v;
    p.ep = w;
    p.cap = 1;
    p.cost = cost;
    return G.new_edge(v, w, p);
  };

  *s = new_node(SOURCEND, nullptr, nullptr);
  *t = new_node(SINKND, nullptr, nullptr);
  // The first via's layer hangs on this node, so a net node slips in between without the loop
  // below knowing of it.
  node entry = *s;
  if (how.net_node) {
    entry = new_node(NETND, nullptr, net);
    new_edge(*s, entry, 0.0);
    size.edges++;
  }

  struct CellNode {
    SIGGRID* cell;
    node v;
    int x, y;
  };
  std::vector<CellNode> prev, cur;
  // Starts false for a net without vias; otherwise the source would be joined to nothing and the
  // sink step would still run.
  bool complete = net->sv_num > 0;
  for (int i = 0; i < net->sv_num; i++) {
    SIGVIA* via = net->viaa[i];
    CellRange r;
    if (!how.range(via, i, &r)) {
      complete = false;
      break;
    }
    const int la = via->layer;
    cur.clear();
    for (int x = r.c1; x <= r.c2; x++) {
      for (int y = r.r1; y <= r.r2; y++) {
        SIGGRID* cell = p_sgrid[la][x][y];
        // A full cell gets no node at all, so no path can choose it.
        if (cell->via_cap <= 0) continue;
        if (how.count_candidates) cell->cvia_num += 1;
        cur.push_back({cell, new_node(RGRIDND, cell, nullptr), x, y});
      }
    }
    // Puts the entry at the head of the cell's list. Only edges entering a cell are recorded, so a
    // price on that cell reaches each path through it exactly once.
    auto entering = [&](edge e, const CellNode& c) {
      size.edges++;
      if (how.edge_list == nullptr) return;
      leda_elist* item = new leda_elist{how.ct, e, how.edge_list[la][c.x][c.y]};
      how.edge_list[la][c.x][c.y] = item;
    };
    if (i == 0) {
      for (const CellNode& c : cur) entering(new_edge(entry, c.v, EdgeCost(net, c.cell, nullptr, 0)), c);
    } else {
      // Counts the pairs joined, 3 x 4 = 12 for layers of 3 and 4 nodes. It is zero when either
      // layer is empty, so one via without candidates can raise the warning twice: at its own
      // layer and at the next.
      int made = 0;
      for (const CellNode& p : prev) {
        for (const CellNode& c : cur) {
          entering(new_edge(p.v, c.v, EdgeCost(net, c.cell, p.cell, i)), c);
          made++;
        }
      }
      if (made == 0) printf("Warning: The graph is disconnected!\n");
    }
    if (cur.empty() && how.no_candidate_warning)
      printf("Warning: Some vias have no candidate position: layer:%d (%d, %d, %d, %d)!\n", la, r.c1, r.r1, r.c2, r.r2);
    // The finished layer becomes the previous one; the old vector is cleared and reused in the
    // next round.
    prev.swap(cur);
  }
  if (complete) {
    for (const CellNode& p : prev) new_edge(p.v, *t, 0.0);
  }
  return size;
}

leda_elist**** NewEdgeLists(int tier_no, int grid_x, int grid_y) {
  const int tiers = tier_no > 0 ? tier_no : 0;
  // The trailing parentheses set every head to null, which the prepending in BuildNetGraph and the
  // freeing loop rely on. Sizes of zero or less still allocate one entry.
  leda_elist**** lists = new leda_elist***[tiers > 0 ? tiers : 1]();
  for (int la = 1; la < tiers; la++) {
    lists[la] = new leda_elist**[grid_x > 0 ? grid_x : 1]();
    for (int x = 0; x < grid_x; x++) lists[la][x] = new leda_elist*[grid_y > 0 ? grid_y : 1]();
  }
  return lists;
}

leda_elist* CellEdgeList(leda_elist**** edge_list, const SIGGRID* cell, int tier_no, int grid_x, int grid_y) {
  // Layer 0 has no array behind it, so it is refused here along with layers from tier_no upwards,
  // before anything is indexed.
  if (edge_list == nullptr || cell->la < 1 || cell->la >= tier_no) return nullptr;
  if (cell->px < 0 || cell->px >= grid_x || cell->py < 0 || cell->py >= grid_y) return nullptr;
  return edge_list[cell->la][cell->px][cell->py];
}

}  // namespace via_variants

using via_variants::CellRange;
using via_variants::NetGraphBuild;
using via_variants::NetGraphSize;

void ConstructGraphNetwork(GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& edge_list,
                           NETLIST* p_nlist_head, int net_ct, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  via_variants::Guarded("per-net via graphs", [&] {
    const int n = net_ct > 0 ? net_ct : 0;
    edge_list = via_variants::NewEdgeLists(tier_no, p_gdim->grid_x, p_gdim->grid_y);
    NG = new GRAPH<leda_pnode, leda_pedge>*[n > 0 ? n : 1]();
    for (int i = 0; i < n; i++) NG[i] = new GRAPH<leda_pnode, leda_pedge>();
    s = new node[n > 0 ? n : 1]();
    t = new node[n > 0 ? n : 1]();
    printf("Beginning construct the graph network ...\n");
    NetGraphSize total;
    int ct = 0;
    // Stops at whichever ends first, the list or net_ct. Graphs past the end of a shorter list
    // remain allocated but empty.
    for (NETLIST* p = p_nlist_head; p != nullptr && ct < n; p = p->p_nxt, ct++) {
      NetGraphBuild how;
      how.edge_list = edge_list;
      how.ct = ct;
      how.no_candidate_warning = true;
      // The lambda always returns true, so a via without candidates does not cut the build short;
      // it shows up as an empty layer and a warning.
      how.range = [&](SIGVIA* v, int, CellRange* r) {
        v->pos_num = 0;
        CandidatePositionRange(v, p_sgrid, &r->c1, &r->c2, &r->r1, &r->r2, p_gdim, 0.1);
        return true;
      };
      NetGraphSize one = via_variants::BuildNetGraph(*NG[ct], &s[ct], &t[ct], p->p_net, p_sgrid, how);
      total.nodes += one.nodes;
      total.edges += one.edges;
    }
    printf("Total number nodes and edges: %d, %d\n", total.nodes, total.edges);
  });
}

void FreeGraphNetwork(GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& edge_list,
                      int net_ct, int tier_no, int grid_x, int grid_y) {
  if (NG != nullptr) {
    for (int i = 0; i < net_ct; i++) delete NG[i];
    delete[] NG;
  }
  delete[] s;
  delete[] t;
  if (edge_list != nullptr) {
    for (int la = 1; la < tier_no; la++) {
      if (edge_list[la] == nullptr) continue;
      for (int x = 0; x < grid_x; x++) {
        for (int y = 0; y < grid_y; y++) {
          for (leda_elist* p = edge_list[la][x][y]; p != nullptr;) {
            // The successor must be read before the entry is deleted.
            leda_elist* nx = p->p_nxt;
            delete p;
            p = nx;
          }
        }
        delete[] edge_list[la][x];
      }
      delete[] edge_list[la];
    }
    delete[] edge_list;
  }
  // Clearing the caller's pointers means a second call finds nothing left to free.
  NG = nullptr;
  s = t = nullptr;
  edge_list = nullptr;
}
