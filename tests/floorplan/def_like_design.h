// A LEF/DEF design built in memory as the DEF import leaves it, for the tests of the clustering
// steps, with an oracle of the cluster-level nets.
#ifndef FP_TESTS_FLOORPLAN_DEF_LIKE_DESIGN_H
#define FP_TESTS_FLOORPLAN_DEF_LIKE_DESIGN_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "common/fp_test_util.h"
#include "core/circuit.h"

namespace deftest {

inline char* Dup(const std::string& s) {
  char* c = static_cast<char*>(calloc(s.size() + 1, 1));
  memcpy(c, s.data(), s.size());
  return c;
}

// A design shaped as the DEF import leaves it: components and pads pushed at the heads of the
// design's lists with ids 1, 2, ... in creation order; every connection gives the component a
// NETLIST entry (newest first) and the pad its p_net, NETLIST entry and degree.
struct DefLikeDesign {
  BLOCKCLASS* lib = NewBlkc();
  BLOCK* design = NewBlk();
  std::map<std::string, BLOCK*> comp;
  std::map<std::string, PIN*> pad;
  std::map<std::string, BLOCKCLASS*> cls;

  explicit DefLikeDesign(const char* name = "n100") {
    design->name = Dup(name);
    design->p_blkc = lib;
  }
  BLOCKCLASS* Class(const std::string& name, double w, double h, int type) {
    BLOCKCLASS* k = NewBlkc();
    k->name = Dup(name);
    k->w = w;
    k->h = h;
    k->type = type;
    k->id = static_cast<int>(cls.size()) + 1;
    k->p_nxt = lib->p_blkc;
    lib->p_blkc = k;
    cls[name] = k;
    return k;
  }
  BLOCK* Comp(const std::string& name, const std::string& macro, int fixed = 0, double x = 0, double y = 0) {
    BLOCK* b = NewBlk();
    b->name = Dup(name);
    b->id = ++design->blk_no;
    b->p_blkc = cls.count(macro) ? cls[macro] : nullptr;
    b->area = b->p_blkc != nullptr ? b->p_blkc->w * b->p_blkc->h : 0;
    b->fixed = fixed;
    b->x_min = b->x_max = x;
    b->y_min = b->y_max = y;
    b->p_nxt = design->p_blk;
    design->p_blk = b;
    comp[name] = b;
    return b;
  }
  PIN* Pad(const std::string& name) {
    PIN* p = NewPin();
    p->name = Dup(name);
    p->id = ++design->pin_no;
    p->p_nxt = design->p_pin;
    design->p_pin = p;
    pad[name] = p;
    return p;
  }
  // Connections: a component name, or "PIN:<pad>".
  NET* Net(const std::string& name, const std::vector<std::string>& ends, double w = 1.0) {
    NET* n = NewNet();
    n->name = Dup(name);
    n->id = ++design->net_no;
    n->w = w;
    n->d = static_cast<int>(ends.size());
    n->p_nxt = design->p_inet;
    design->p_inet = n;
    for (const std::string& e : ends) {
      PIN* pin;
      if (e.rfind("PIN:", 0) == 0) {
        pin = pad.at(e.substr(4));
        pin->p_net = n;
        NETLIST* nl = static_cast<NETLIST*>(calloc(1, sizeof(NETLIST)));
        nl->p_net = n;
        nl->p_nxt = pin->p_net_list;
        pin->p_net_list = nl;
        pin->d++;
      } else {
        BLOCK* b = comp.at(e);
        pin = NewPin();
        pin->name = Dup("A");
        pin->p_net = n;
        pin->p_blk = b;
        NETLIST* nl = static_cast<NETLIST*>(calloc(1, sizeof(NETLIST)));
        nl->p_net = n;
        nl->p_nxt = b->p_enet_list;
        b->p_enet_list = nl;
        b->d++;
      }
      PINLIST* pl = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
      pl->p_pin = pin;
      pl->p_nxt = n->p_pin_list;
      n->p_pin_list = pl;
    }
    return n;
  }
  // part[id - 1] from a name -> part table.
  std::vector<int> Parts(const std::map<std::string, int>& parts) const {
    std::vector<int> v(static_cast<size_t>(design->blk_no), 0);
    for (const auto& p : parts) v[static_cast<size_t>(comp.at(p.first)->id - 1)] = p.second;
    return v;
  }
};

// The ends of a cluster-level net: cluster names and pad names.
inline std::set<std::string> Ends(const NET* n) {
  std::set<std::string> s;
  for (const PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt)
    s.insert(pl->p_pin->id != 0 ? std::string("PIN:") + pl->p_pin->name : pl->p_pin->p_blk->name);
  return s;
}

// The cluster-level nets recomputed from a design's description: every end (a component name or
// "PIN:<pad>") mapped to its cluster's name (cluster_of) or, for a pad cell, to its pad
// (cell_pad); ends in neither map are left out; nets of fewer than two distinct ends dropped;
// nets with equal end sets merged, their weights summed.
inline std::map<std::set<std::string>, double> ClusterLevelNets(
    const std::map<std::string, std::vector<std::string>>& nets, const std::map<std::string, double>& weight,
    const std::map<std::string, std::string>& cluster_of, const std::map<std::string, std::string>& cell_pad) {
  std::map<std::set<std::string>, double> out;
  for (const auto& n : nets) {
    std::set<std::string> ends;
    for (const std::string& e : n.second) {
      if (e.rfind("PIN:", 0) == 0) ends.insert(e);
      else if (cell_pad.count(e)) ends.insert(cell_pad.at(e));
      else if (cluster_of.count(e)) ends.insert(cluster_of.at(e));
    }
    if (ends.size() >= 2) out[ends] += weight.at(n.first);
  }
  return out;
}

// The cluster-level nets a design holds, keyed by their ends as above.
inline std::map<std::set<std::string>, double> NetsByEnds(const BLOCK* design) {
  std::map<std::set<std::string>, double> got;
  for (const NET* n = design->p_inet; n != nullptr; n = n->p_nxt) got[Ends(n)] += n->w;
  return got;
}

}  // namespace deftest

#endif
