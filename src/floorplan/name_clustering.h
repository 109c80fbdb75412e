// Clustering of a LEF/DEF design by the hierarchy in its component names, an alternative to the
// clustering by parts (clustering.h) that the input road does not take.
//
// Every movable component whose name has a slash after its first character joins the cluster
// named by the part of its name before the last slash ("a/b/c1" and "a/b/c2" make "a/b"); a name
// without such a slash ("top", "/x") makes a one-member cluster of that name carrying the
// component's orientation, class and range. Fixed pad cells (class type 4) go to the pad list;
// every other fixed component makes a one-member cluster keeping its fixed state, orientation,
// class and range. Members point to their cluster (p_parent), clusters to the design.
//
// On exit the design's block list holds the clusters, numbered 1.. in list order (members keep
// their ids), each with the sum of its members' areas and its member count; a cluster without a
// class gets a new, empty one; then SetBlockDimension shapes them and CreateNetsForBlocks builds
// the cluster-level nets (clustering.h; its component-level net list is not kept). The result is
// written to "cluster.txt".
#ifndef FP_FLOORPLAN_NAME_CLUSTERING_H
#define FP_FLOORPLAN_NAME_CLUSTERING_H

#include "core/circuit.h"

// Clusters the design's components in place and pushes the pad cells onto *pp_pad_head. Returns
// the result of closing "cluster.txt": 0 on success, non-zero when it could not be written (one
// line on standard output). A null design or pad list, or a design without class, prints one line
// and returns -1 with nothing changed. A component count that differs from the design's blk_no
// prints "Error when clustering by name" and the clustering goes on. A fixed component that is no
// pad cell and has no class ends the run with status 1 ("Warning: Fixed block has no block
// class!"), as the clustering by parts does; so do the failures of CreateNetsForBlocks.
int ClusterByName(BLOCK* p_design, BLOCK** pp_pad_head);

#endif
