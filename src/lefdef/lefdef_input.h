// The LEF/DEF input road of the run: a LEF cell library and a DEF design become the circuit
// records in the shape the bookshelf reader gives. The design record heads ten or so cluster
// blocks (clustering.h), the chip pads hold their positions as fractions of the chip size and
// belong to the design record, the nets join clusters and pads. The pad cells (fixed components
// of the LEF class PAD) and the component-level nets come back on separate lists.
//
// Scaling: the chip outline is the core box inside the pad ring (the die when there are no pad
// cells), scaled to a half-perimeter of 200; Normalize then finds the scale 1, so classes, pin
// classes, cluster areas and member sizes stay in microns, a fixed cluster's range is its DEF
// position in microns minus the scaled core corner, and NORMPARA ends with n_f = n_fr = n_frr = 1.
#ifndef FP_LEFDEF_LEFDEF_INPUT_H
#define FP_LEFDEF_LEFDEF_INPUT_H

#include "core/circuit.h"

// Reads the LEF file `inf` and the DEF file `deffile` into the design class p_blkc_head and the
// design record p_blk_head, clusters the components (by hypergraph partitioning, or by the
// partition file `parfile` when it is not null), shapes the clusters, derives the core box,
// places the pads and normalises. Returns 0. A chip outline without a positive width and height
// (no DIEAREA and no pad cells, a die of no width or height, pad cells that leave no box
// between their inner edges, as one pad cell alone does) ends the run with status 1 after one
// line naming the DEF file and the size.
int InputDataFromLefDef(char* inf, char* deffile, char* parfile, BLOCKCLASS* p_blkc_head, BLOCK* p_blk_head,
                        NORMPARA* p_normp, BLOCK** pp_pad_head, NET** pp_net_head);

// Normalises a whole design to the half-perimeter 200 of its class (see above). Returns 0 and
// changes nothing when either pointer is null; returns 1 otherwise. A class of zero
// half-perimeter ends the run with status 1.
int Normalize(BLOCK* p_blk_head, NORMPARA* p_normp);

#endif
