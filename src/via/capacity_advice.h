// The line of advice that ends a run whose via grid offers a tier boundary fewer positions than
// it has vias. A cell holds one via per via area of its free area and at most four, so a finer
// grid gives fewer positions once its cells fall below four via areas of free space, and a
// coarser one fewer once its cells hold more than four: which way helps depends on the floorplan.
// The advice counts, with TierViaSlots (the capacity test's own count), the positions that finer
// and coarser grids would give the floorplan at hand, and names the grid that gives room to
// the most vias, or says that none of them helps. It always names sparearea.
#ifndef FP_VIA_CAPACITY_ADVICE_H
#define FP_VIA_CAPACITY_ADVICE_H

#include <string>

#include "core/circuit.h"
#include "core/parameters.h"
#include "via/signalvia.h"

// The line, ending in a line end, for the grid `grid` built from p_param over the design record's
// w x h, with la_cap[la] positions for la_sv_num[la] vias on via layers la = 1..tier_no-1.
// The grids weighed have 2/3, 3/2 and every power of two (1/2, 2, 1/4, 4, ...) times the cells
// per side of the grid in use (counts rounded to the nearest, at least 1; with setSizeOrDim 1 the
// cell sizes are divided by the factor instead), down to one cell and up to what the grid builder
// accepts; those with the counts of the grid in use or of a grid weighed before are left out. A grid gives room to min(positions,
// vias) vias per layer, summed over the layers; the grid that gives room to the most (then the
// most positions, then the nearest) is named, with its positions and vias per layer, when it gives
// room to more than the grid in use; otherwise the line lists the grids tried.
std::string ViaCapacityAdvice(BLOCK* p_blk_head, int tier_no, const SGDIM& grid, const FPPARAMETERS* p_param,
                              const int* la_cap, const int* la_sv_num);

#endif
