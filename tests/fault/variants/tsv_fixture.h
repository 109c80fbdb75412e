// Hand-made TSV tables for the fault-tolerance variant tests: functional TSVs with candidate
// regions and first-hop arrays, spare TSVs at given positions, and the group tables. The whole
// run state is reset when the fixture starts and ends.
#ifndef FP_TESTS_FAULT_VARIANTS_TSV_FIXTURE_H
#define FP_TESTS_FAULT_VARIANTS_TSV_FIXTURE_H

#include <memory>
#include <vector>

#include "core/globals.h"
#include "core/run.h"
#include "fault/tables.h"
#include "via/signalvia.h"

namespace vartest {

class TsvTables {
 public:
  explicit TsvTables(int tiers = 2, int ngs = 1) {
    ResetRunState();
    tier_no = tiers;
    f_TSV.assign(tiers, {});
    s_TSV.assign(tiers, {});
    faultFtsv.assign(tiers, {});
    f_TSV_num.assign(tiers, 0);
    s_TSV_num.assign(tiers, 0);
    cluster_center_num.assign(tiers, 0);
    groupNum.assign(tiers, 0);
    defect_pro = 1e-4;
    cluster_coef = 1.0;
    Ngs = ngs;
    Target_Yield = 0.9999;
  }
  ~TsvTables() { ResetRunState(); }
  TsvTables(const TsvTables&) = delete;
  TsvTables& operator=(const TsvTables&) = delete;

  // A functional TSV at (x, y) whose candidate region is [lx, rx] x [ly, ry] (by default the
  // point itself), with zeroed first-hop arrays of Ngs entries. Returns its index.
  int Ftsv(int la, double x, double y, double lx, double ly, double rx, double ry) {
    vias_.push_back(std::make_unique<SIGVIA>());
    SIGVIA* v = vias_.back().get();
    *v = SIGVIA{};
    v->id = f_TSV_num[la];
    v->layer = la;
    v->x = x;
    v->y = y;
    v->lx = lx;
    v->ly = ly;
    v->rx = rx;
    v->ry = ry;
    v->pro = defect_pro;
    v->groupid = -1;
    hops_.push_back(std::vector<int>(2 * static_cast<std::size_t>(Ngs > 0 ? Ngs : 1), 0));
    v->label = hops_.back().data();
    v->connect = hops_.back().data() + (Ngs > 0 ? Ngs : 1);
    f_TSV[la].push_back(v);
    return f_TSV_num[la]++;
  }
  int Ftsv(int la, double x, double y) { return Ftsv(la, x, y, x, y, x, y); }

  // A spare at (x, y) in a cell of dx x dy. Returns its index.
  int Spare(int la, double x, double y, double dx = 10.0, double dy = 10.0) {
    SIGSTSV* s = new SIGSTSV();
    s->id = s_TSV_num[la];
    s->dx = dx;
    s->dy = dy;
    s->tsv_x = x;
    s->tsv_y = y;
    s->pro = defect_pro;
    s_TSV[la].push_back(s);
    return s_TSV_num[la]++;
  }

  // A new group of boundary la with the given members and spare lists; returns its number.
  int Group(int la, const std::vector<int>& members, const std::vector<int>& spares = {},
            const std::vector<int>& ilp_spares = {}) {
    const int g = static_cast<int>(vParts.size());
    vParts.push_back(members);
    if (vparts.size() < f_TSV[la].size()) vparts.resize(f_TSV[la].size(), -1);
    for (int m : members) {
      vparts[m] = g;
      f_TSV[la][m]->groupid = g;
    }
    Row(GroupInsertStsv, la).push_back(spares);
    Row(GroupInsertStsvByIlp, la).push_back(ilp_spares);
    Row(GroupStsvCand, la).resize(g + 1);
    Row(GroupYield, la).resize(g + 1, 0.0);
    GroupLabel.resize(g + 1, 0);
    groupNum[la] = g + 1;
    return g;
  }

  SIGVIA* F(int la, int i) { return f_TSV[la][i]; }
  SIGSTSV* S(int la, int k) { return s_TSV[la][k]; }

 private:
  template <class T>
  std::vector<T>& Row(std::vector<std::vector<T>>& table, int la) {
    if (table.size() <= static_cast<std::size_t>(la)) table.resize(la + 1);
    return table[la];
  }

  std::vector<std::unique_ptr<SIGVIA>> vias_;
  std::vector<std::vector<int>> hops_;
};

// A generator of the tests' own (the run's stream stays untouched).
struct Lcg {
  unsigned state;
  int Next(int n) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<unsigned>(n));
  }
};

// A new group of boundary la: P functional TSVs at random points of [0, span)^2, each with a
// region from r left of and below it to r/2 right of and above it (r random below reach), and
// Q spares at random points of [0, spare_span)^2 in cells of cell x cell, given to the group
// (both spare lists). Returns the group's number.
inline int RandomGroup(TsvTables& t, Lcg& rng, int la, int P, int Q, int span, int reach, int spare_span,
                       double cell = 10.0) {
  std::vector<int> members, spares;
  for (int i = 0; i < P; ++i) {
    const double x = rng.Next(span), y = rng.Next(span), r = rng.Next(reach);
    members.push_back(t.Ftsv(la, x, y, x - r, y - r, x + r / 2, y + r / 2));
  }
  for (int k = 0; k < Q; ++k) spares.push_back(t.Spare(la, rng.Next(spare_span), rng.Next(spare_span), cell, cell));
  return t.Group(la, members, spares, spares);
}

}  // namespace vartest

#endif
