// Via planning on a placed design for tests and benchmarks: the grids of a gx x gy dimension
// grid with their capacities, the via lists (their records appended in the working directory)
// and the expected demand; Assign() runs the flow assignment. Everything is freed with the object.
#ifndef FP_TESTS_COMMON_VIA_PLAN_H
#define FP_TESTS_COMMON_VIA_PLAN_H

#include <cstdlib>
#include <vector>

#include "core/circuit.h"
#include "core/parameters.h"
#include "via/assign.h"
#include "via/demand.h"
#include "via/signalvia.h"
#include "via/vialist.h"

namespace fptest {

struct ViaPlan {
  ViaPlan(BLOCK* design_, int tiers_, int gx, int gy)
      : design(design_), tiers(tiers_), la_cap(static_cast<size_t>(tiers_)), la_sv_num(static_cast<size_t>(tiers_)) {
    FPPARAMETERS prm{};
    prm.sv_gridx = gx;
    prm.sv_gridy = gy;
    dim.layer = tiers;
    grid = BuildGridsForViaPlanning(design, &dim, &prm);
    CalWSDistribution(design, tiers, grid, &dim, la_cap.data());
    layervia = ConstructViaListForLayers(design->p_inet, tiers, la_sv_num.data(), multi);
    SetExpectedValueForGridVia(multi, grid, &dim, tiers);
  }
  ~ViaPlan() {
    FreeVek();
    FreeSubNet(multi);
    FreeViaList(layervia, tiers);
    free(layervia);
    FreeSigGrid(grid, &dim);
  }
  ViaPlan(const ViaPlan&) = delete;
  ViaPlan& operator=(const ViaPlan&) = delete;

  // Every via layer has at least as many slots as vias (else the assignment ends the run).
  bool Enough() const {
    for (int la = 1; la < tiers; la++)
      if (la_cap[static_cast<size_t>(la)] < la_sv_num[static_cast<size_t>(la)]) return false;
    return true;
  }
  int Assign() {
    return SignalViaAssignment(layervia, la_sv_num.data(), la_cap.data(), tiers, grid, &dim, design->p_inet);
  }

  BLOCK* design;
  int tiers;
  SGDIM dim{};
  SIGGRID**** grid = nullptr;
  std::vector<int> la_cap, la_sv_num;
  NETLIST* multi = nullptr;
  SIGVIA** layervia = nullptr;
};

}  // namespace fptest

#endif
