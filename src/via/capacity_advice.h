// The advice that ends a run whose via grid offers a tier boundary fewer positions than it has
// vias. It weighs every grid that fl.prm can name and the grid builder accepts: with
// setSizeOrDim 0 every pair of whole counts signalvia_gridx x signalvia_gridy (1 to 100000 per
// side, at most 250000 cells); with setSizeOrDim 1 every pair of whole cell sizes
// signalvia_sizex x signalvia_sizey, as written in fl.prm (the run multiplies them by n_f), whose
// grid the builder accepts. A grid's positions per via layer are counted as the capacity test
// counts them (TierSlotCounter) for the floorplan at hand, so a run with the values named finds
// exactly the positions named.
//
// The grids that give room to the most vias come first: when some grid holds every via of every
// layer, the advice names the one nearest the grid in use (the smallest largest ratio between a
// new and the old value of a keyword, then the smallest product of the two ratios, then the most
// positions, then the smaller values) with its positions per layer. When none does, it names each
// layer whose vias no grid holds, with the most positions any grid gives that layer and the
// nearest grid that gives them; when each layer alone fits some grid but none fits them all, it
// says so. It always names sparearea: more white space is what a floorplan needs that no grid
// fits. (The grid with the most positions of all is not sought: on a chip of many via areas no
// bound short of counting the cells prunes the many fine grids near the top, and counting them
// all takes seconds to minutes.)
//
// The search is exact without counting every grid: grids are visited in order of distance from
// the grid in use, and one is counted only where upper bounds on its positions allow what is
// sought (the bounds are argued in capacity_advice.cpp; tests check the search against counting
// every grid on small floorplans).
#ifndef FP_VIA_CAPACITY_ADVICE_H
#define FP_VIA_CAPACITY_ADVICE_H

#include <string>
#include <vector>

#include "core/circuit.h"
#include "core/parameters.h"

// A grid by the values fl.prm gives its two keywords (counts, or whole cell sizes), with its
// positions per via layer (entry la for layer la = 1..tier_no-1; entry 0 unused).
struct ViaGridValues {
  int x = 0, y = 0;
  std::vector<int> slots;
};

// What the search found for a floorplan whose grid in use stops the run.
struct ViaGridSearch {
  bool holds = false;    // some grid holds every via of every layer
  ViaGridValues nearest;  // when holds: the nearest such grid
  // When none holds: each layer that no grid holds, with the most positions a grid gives it
  // and the nearest grid that gives them (most, x and y 0 when no grid gives it a position).
  // Empty when each layer alone fits some grid.
  struct ShortLayer {
    int la = 0, vias = 0, most = 0;
    int x = 0, y = 0;
  };
  std::vector<ShortLayer> short_layers;
};

// The search over the design record's w x h for via layers 1..tier_no-1 with la_sv_num[la] vias;
// the grid in use and the mode are p_param's (cell sizes scaled by n_f, as the run has them).
ViaGridSearch SearchViaGrids(BLOCK* p_blk_head, int tier_no, const FPPARAMETERS* p_param, double n_f,
                             const int* la_sv_num);

// The advice as one sentence ending in a line end, for the capacity stop's line.
std::string ViaCapacityAdvice(BLOCK* p_blk_head, int tier_no, const FPPARAMETERS* p_param, double n_f,
                              const int* la_sv_num);

#endif
