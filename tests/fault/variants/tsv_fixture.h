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

}  // namespace vartest

#endif
