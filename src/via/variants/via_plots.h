// Plot files of a via assignment: per via layer a line file with a mark for every placed via,
// and per tier a gnuplot script of its blocks and of the grid cells that hold vias. All
// coordinates are written in input units (times n_fr), rounded to whole numbers.
#ifndef FP_VIA_VARIANTS_VIA_PLOTS_H
#define FP_VIA_VARIANTS_VIA_PLOTS_H

#include "core/circuit.h"
#include "via/signalvia.h"

// "via_placment_<design name>_<la>.txt" for la = 1..tier_no-1: the chip outline, then for every
// via of layervia[la] with a cell the left edge of that cell. A file that cannot be created is
// named on standard output and skipped.
void OutputViaPosition(BLOCK* p_blk_head, SIGVIA** layervia, int tier_no, NORMPARA* p_normp);

// "via_dist_<design name>_<t>.gp" for t = 0..tier_no-1: a gnuplot script drawing the chip
// outline, the tier's blocks shrunk by size_expand and the cells of grid t with via_num > 0.
void OutputViaDistribution(BLOCK* p_blk_head, SIGGRID**** p_sgrid, SGDIM* p_gdim, int tier_no, NORMPARA* p_normp);

#endif
