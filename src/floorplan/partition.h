// The block/net hypergraph of a design and the assignment of every block to a tier, either by
// an independent random draw per block or by partitioning the hypergraph into one part per tier.
#ifndef FP_FLOORPLAN_PARTITION_H
#define FP_FLOORPLAN_PARTITION_H

#include "core/circuit.h"

// A weighted hypergraph in the compressed form that the partitioner takes. Vertex v stands for
// the block with id v + 1. Every array is zero-filled at allocation.
typedef struct tagHYPERGRAPH {
  int nd_num;       // vertices: the design's block count
  int eg_num;       // hyperedges: the nets with at least one block pin
  int* nd_wt;       // vertex weights, indexed by vertex (blk_no + 1 entries)
  int* eg_wt;       // hyperedge weights, indexed by hyperedge (at least net_no + 1 entries)
  int* egptr;       // hyperedge e covers eg_nd_list[egptr[e] .. egptr[e+1]-1]; egptr[eg_num] = total
  int* eg_nd_list;  // the vertex lists of all hyperedges one after the other
  int* nd_id;       // vertex-to-block-id table (blk_no + 1 entries); not filled
} HYPERGRAPH;

// Builds the hypergraph of the design's blocks and nets and writes its dump (the design name
// followed by ".hg", or "default.hg"). Returns null, after "No net information,no partition!",
// for a design without nets. A null design, an allocation failure or a pin or block whose id is
// outside 1..blk_no ends the run with status 1.
HYPERGRAPH* CreateHyperGraph(const BLOCK* p_design);

// Releases the record and its arrays; null is ignored.
void FreeHyperGraph(HYPERGRAPH* p_hgraph);

// Sets the tier (0 .. num_of_ties-1) of every block of the design and writes
// "layer_partition.txt" ("%d %d" of block id and tier, in block-list order).
// rand_flag: tier of block id v+1 = the (v+1)-th genrand_int32() output modulo num_of_ties, for
// v = 0 .. blk_no-1 (exactly blk_no draws). Otherwise the hypergraph is partitioned into
// num_of_ties parts with balance factor 10. A design without nets, or fewer than one tier, ends
// the run with a message and status 1.
void PartitionIntoTiers(BLOCK* p_design, int num_of_ties, bool rand_flag);

#endif
