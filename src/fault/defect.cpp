/*
 * Raises the defect probability of TSVs near cluster centres and gathers, for each functional TSV,
 * the spares that may replace it. The functions share process-wide tables: the two probability
 * functions update pro in place, while the others empty and rebuild FtsvEdge, CandStsv and
 * S_Fmapping. Boundary loops start at 1, so entry 0 of these tables stays empty.
 * getCandidateStsvforFtsv must run before BuildSFmapping, which turns its lists into a 0/1 matrix.
 */
#include "fault/defect.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "core/globals.h"
#include "fault/tables.h"

namespace {

// Boundaries whose TSV tables exist: 1 .. min(tier_no, table size) - 1.
int Boundaries(std::size_t table_size) {
  // An exclusive loop end: tier_no 4 with a table of 3 entries gives 3, so la takes 1 and 2.
  return std::min(tier_no, static_cast<int>(table_size));
}

// The defect term of one centre at Manhattan distance d; a TSV on the centre counts at the TSV
// pitch.
double DefectTerm(double x, double y, const FaultFTSV& c) {
  double d = std::fabs(x - c.x) + std::fabs(y - c.y);
  // Keeps 1/d finite for a TSV that sits exactly on the centre.
  if (d == 0.0) d = signalvia_sizex;
  // With defect_pro 0.01, cluster_coef 2 and d = 2 the term is 0.01 · 0.25 = 0.0025.
  return defect_pro * std::pow(1.0 / d, cluster_coef);
}

// Adds the terms of the first `centres` centres of la to pro, keeping it at most 1.
double AddTerms(double pro, double x, double y, int la, int centres) {
  const std::vector<FaultFTSV>& cs = faultFtsv[static_cast<std::size_t>(la)];
  for (int c = 0; c < centres; ++c) pro += DefectTerm(x, y, cs[static_cast<std::size_t>(c)]);
  return std::min(pro, 1.0);
}

int Centres(int la) {
  // A boundary without a centre list counts as having none, which keeps AddTerms from indexing
  // past faultFtsv.
  if (la >= static_cast<int>(faultFtsv.size())) return 0;
  return static_cast<int>(faultFtsv[static_cast<std::size_t>(la)].size());
}

// Spares listed by cell (x, y) of tier la's grid.
int SparesIn(SIGGRID**** p_sgrid, int la, int x, int y) {
  int n = 0;
  for (const STSVLIST* p = p_sgrid[la][x][y]->s_nxt; p != nullptr; p = p->s_nxt) ++n;
  return n;
}

}  // namespace

void cal_defect_probability() {
  const int layers = Boundaries(f_TSV.size());
  for (int la = 1; la < layers; ++la) {
    const int centres = Centres(la);
    if (centres == 0) continue;
    for (SIGVIA* v : f_TSV[static_cast<std::size_t>(la)])
      if (v->center != 1) v->pro = AddTerms(v->pro, v->x, v->y, la, centres);
    // The loop end comes from f_TSV, so s_TSV may be shorter and needs its own check.
    if (la < static_cast<int>(s_TSV.size()))
      for (SIGSTSV* s : s_TSV[static_cast<std::size_t>(la)]) s->pro = AddTerms(s->pro, s->tsv_x, s->tsv_y, la, centres);
  }
}

void cal_ftsv_defect_probability(int la, int faultnum) {
  if (la < 1 || la >= static_cast<int>(f_TSV.size())) return;
  // A negative faultnum becomes 0, which leaves just the reset to defect_pro.
  const int centres = std::max(0, std::min(faultnum, Centres(la)));
  // Starting from defect_pro instead of v->pro means that repeated calls do not add up.
  for (SIGVIA* v : f_TSV[static_cast<std::size_t>(la)])
    if (v->center != 1) v->pro = AddTerms(defect_pro, v->x, v->y, la, centres);
}

void ConstructFtsvEdge() {
  FtsvEdge.clear();
  FtsvEdge.resize(static_cast<std::size_t>(std::max(tier_no, 0)));
  const int layers = Boundaries(f_TSV_num.size());
  for (int la = 1; la < layers; ++la) {
    const int F = f_TSV_num[static_cast<std::size_t>(la)];
    std::vector<std::pair<int, int>>& pairs = FtsvEdge[static_cast<std::size_t>(la)];
    // F TSVs give F(F-1)/2 pairs, 6 for F = 4; the product is taken in size_t because it can
    // outgrow an int.
    if (F >= 2) pairs.reserve(static_cast<std::size_t>(F) * static_cast<std::size_t>(F - 1) / 2);
    for (int i = 0; i + 1 < F; ++i)
      for (int j = i + 1; j < F; ++j) pairs.emplace_back(i, j);
  }
}

void CandidatePositionRangeVek(int candstsv_num, int la, SIGVIA* /*p_via*/, SIGGRID**** p_sgrid, int* p_px1,
                               int* p_px2, int* p_py1, int* p_py2, SGDIM* p_gdim) {
  const int gx = p_gdim->grid_x - 1, gy = p_gdim->grid_y - 1;
  int px1 = *p_px1, px2 = *p_px2, py1 = *p_py1, py2 = *p_py2;
  long long count = candstsv_num;
  while (count < 4LL * Ngs) {
    --px1;
    --py1;
    ++px2;
    ++py2;
    // Tested before the clamping, which would hide that all sides have left the grid; without this
    // exit a grid with too few spares would loop forever. On a 3x3 grid, window 1..1 grows to
    // 0..2, then to -1..3 and stops.
    if (px1 < 0 && py1 < 0 && px2 > gx && py2 > gy) break;
    px1 = std::max(px1, 0);
    py1 = std::max(py1, 0);
    px2 = std::min(px2, gx);
    py2 = std::min(py2, gy);
    for (int x = px1; x <= px2; ++x) count += SparesIn(p_sgrid, la, x, py1) + SparesIn(p_sgrid, la, x, py2);
    // The corner cells were already counted with the rows py1 and py2, so the columns leave them
    // out.
    for (int y = py1 + 1; y <= py2 - 1; ++y) count += SparesIn(p_sgrid, la, px1, y) + SparesIn(p_sgrid, la, px2, y);
  }
  *p_px1 = std::max(px1, 0);
  *p_py1 = std::max(py1, 0);
  *p_px2 = std::min(px2, gx);
  *p_py2 = std::min(py2, gy);
}

void getCandidateStsvforFtsv(SIGGRID**** p_sgrid, SGDIM* p_gdim) {
  CandStsv.clear();
  CandStsv.resize(static_cast<std::size_t>(std::max(tier_no, 0)));
  const int layers = Boundaries(f_TSV.size());
  const int gx = p_gdim->grid_x - 1, gy = p_gdim->grid_y - 1;
  for (int la = 1; la < layers; ++la) {
    const std::vector<SIGVIA*>& vias = f_TSV[static_cast<std::size_t>(la)];
    std::vector<std::vector<int>>& lists = CandStsv[static_cast<std::size_t>(la)];
    // List i belongs to f_TSV[la][i], and BuildSFmapping uses the same i as its column.
    lists.assign(vias.size(), std::vector<int>());
    if (vias.empty()) continue;
    double W = 0.0, H = 0.0;
    GridStep(p_sgrid, la, &W, &H);
    for (std::size_t i = 0; i < vias.size(); ++i) {
      SIGVIA* v = vias[i];
      int px1 = GridIndex(v->lx, W, gx), px2 = GridIndex(v->rx, W, gx);
      int py1 = GridIndex(v->ly, H, gy), py2 = GridIndex(v->ry, H, gy);
      int count = 0;
      for (int x = px1; x <= px2; ++x)
        for (int y = py1; y <= py2; ++y) count += SparesIn(p_sgrid, la, x, y);
      CandidatePositionRangeVek(count, la, v, p_sgrid, &px1, &px2, &py1, &py2, p_gdim);
      // Collects afresh from the final window, so each cell is read once even if the widening
      // counted it repeatedly.
      for (int x = px1; x <= px2; ++x)
        for (int y = py1; y <= py2; ++y)
          for (const STSVLIST* p = p_sgrid[la][x][y]->s_nxt; p != nullptr; p = p->s_nxt) lists[i].push_back(p->id);
    }
  }
}

int BuildSFmapping() {
  try {
    S_Fmapping.clear();
    S_Fmapping.resize(static_cast<std::size_t>(std::max(tier_no, 0)));
    const int layers = std::min(Boundaries(s_TSV_num.size()), Boundaries(f_TSV_num.size()));
    for (int la = 1; la < layers; ++la) {
      const std::size_t S = static_cast<std::size_t>(s_TSV_num[static_cast<std::size_t>(la)]);
      const std::size_t F = static_cast<std::size_t>(f_TSV_num[static_cast<std::size_t>(la)]);
      std::vector<std::vector<int>>& map = S_Fmapping[static_cast<std::size_t>(la)];
      map.assign(S, std::vector<int>(F, 0));
      // Without candidate lists the boundary keeps its all-zero matrix.
      if (static_cast<std::size_t>(la) >= CandStsv.size()) continue;
      const std::vector<std::vector<int>>& cands = CandStsv[static_cast<std::size_t>(la)];
      // Candidates outside the S x F matrix are skipped; spare 5 in list 2 sets map[5][2].
      for (std::size_t f = 0; f < cands.size() && f < F; ++f)
        for (int s : cands[f])
          if (s >= 0 && static_cast<std::size_t>(s) < S) map[static_cast<std::size_t>(s)][f] = 1;
    }
  } catch (const std::bad_alloc&) {
    // Swapping with an empty temporary gives back the partly built table's memory, which clear()
    // would not promise.
    std::vector<std::vector<std::vector<int>>>().swap(S_Fmapping);
    printf("Failed to allocate memories(S_Fmapping)!\n");
    return -1;
  }
  return 0;
}

void FreeFaultMaps() {
  std::vector<double>().swap(MaxStsvPro);
  std::vector<std::vector<std::vector<int>>>().swap(S_Fmapping);
  std::vector<int>().swap(groupNum);
}
