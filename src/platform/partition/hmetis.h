// Hypergraph partitioning by recursive bisection.
#ifndef PLATFORM_PARTITION_HMETIS_H
#define PLATFORM_PARTITION_HMETIS_H

// Splits a weighted hypergraph into nparts parts by recursive bisection and writes the part
// (0 .. nparts - 1) of every vertex to part[0 .. nvtxs - 1].
//
// - Vertex v has weight vwgts[v] (vwgts may be null: every weight 1). Hyperedge e holds the
//   vertices eind[eptr[e] .. eptr[e + 1] - 1] and weighs hewgts[e]. Weights are non-negative;
//   hyperedges of one vertex, repeated vertices and zero weights are accepted.
// - A k-part split bisects into floor(k/2) : ceil(k/2) parts; each side's weight stays within its
//   proportional share times (50 +/- ubfactor)/50 of the weight being split, i.e. within
//   (50 +/- ubfactor)% for an even split (widened to the two nearest integers when no integer
//   weight fits; when no set of vertices fits, the split closest to it that the search finds is
//   taken). Each bisection is a multi-start multilevel Fiduccia-Mattheyses search; cut
//   hyperedges are left out of the sub-problems.
// - options[0] == 0: defaults (10 starts, seed as for options[7] == -1). Otherwise options[1] is
//   the number of starts per bisection (at least 1), options[6] must be 0 (no fixed vertices),
//   options[7] the seed when 0 or more, else the default seed (platform/partition/seed.h).
//   options[2..5] and options[8] are accepted and not used.
// - *edgecut receives the summed weight of the hyperedges whose vertices lie in more than one
//   part (at most INT_MAX).
// - Prints nothing. Arguments it cannot handle (nparts < 2, ubfactor outside 1..49, negative
//   counts or weights, null arrays that are needed, vertex indices out of range, a decreasing
//   eptr, an invalid FLOORPLANNER_SEED) print one line on standard output and end the program
//   with status 1.
void HMETIS_PartRecursive(int nvtxs, int nhedges, int* vwgts, int* eptr, int* eind, int* hewgts,
                          int nparts, int ubfactor, int* options, int* part, int* edgecut);

#endif
