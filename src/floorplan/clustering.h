// Clustering of a LEF/DEF design: thousands of components become a few cluster blocks.
//
// Partition (hypergraph partitioning) or ReadPartition (parts read from a file) assign every
// component a part; Grouping turns each part into a cluster block holding its components, gives
// every fixed component that is not a pad cell a cluster of its own and moves the pad cells
// (fixed, class type 4) to a pad list; CreateNetsForBlocks rebuilds the nets at cluster level,
// keeps a net that stays inside one cluster as that cluster's internal net and merges nets that
// reach the same ends. SetBlockDimension then gives every block its own class and shapes the
// movable clusters.
//
// On entry the design record (block id 0) lists the components with ids 1..blk_no, the
// component-level nets and the pads with ids 1..pin_no. On exit its block list holds the
// clusters (ids 1..new blk_no, named "sub-block-<id>", members under p_blk with p_parent set,
// members renumbered 1.. per cluster), its net list the cluster-level nets (ids 1..new net_no),
// and the component-level nets are handed back to the caller. Files written: the hypergraph
// dump, "<design>.part.<k>", "default.blk" and, from a partition file, "par.diff".
//
// Failures print one line on standard output and end the run with status 1: unreadable or
// malformed partition files, a part number outside the parts, a component id outside
// 1..blk_no, a part file that cannot be opened ("Warning: Cannot open partition out file!"), a
// design without nets ("Null pointer: no net information!"), a fixed block without class in
// SetBlockDimension; each names the file or the design and object concerned. A "default.blk"
// that cannot be opened or written is named and counts as lost: the run goes on and ends with
// status 1.
#ifndef FP_FLOORPLAN_CLUSTERING_H
#define FP_FLOORPLAN_CLUSTERING_H

#include <cstdio>

#include "core/circuit.h"

// Stream of the clustering's report line ("Number of Fixed Pads:%d"): standard output.
extern FILE* outfp;
// Factor applied to a movable cluster's area before its shape is derived (1.0).
extern double sub_ar;

// The file the design was read from ("design.def"), named with the design in the clustering's
// messages; none by default and after ResetClustering.
void SetClusteringSource(const char* file);

// Clusters by hypergraph partitioning into num_of_parts parts (balance factor 5). On return
// *pp_pad_head heads the pad cells and *pp_net_head the component-level nets. A design without
// nets is not partitioned (every component in part 0) and ends in CreateNetsForBlocks.
void Partition(BLOCK* p_design, int num_of_parts, BLOCK** pp_pad_head, NET** pp_net_head);

// The same with the parts read from the file `par`: a count (blk_no or blk_no + pin_no), then one
// part number per line; the parts are copied to "par.diff". Only the first blk_no are used. A
// part number is any label 0..FP_MAX_BLOCKS-1 (the block capacity); the largest one read, m,
// gives m + 1 parts, of which those without members make no cluster.
void ReadPartition(BLOCK* p_design, char* par, BLOCK** pp_pad_head, NET** pp_net_head);

// A pad cell: a fixed component of the LEF class PAD (class type 4), never a cluster member.
bool IsPadCell(const BLOCK* b);
// A new cluster whose only member is comp (its p_parent set), carrying the component's fixed
// state, orientation, class and range; no name, area or parent.
BLOCK* SingleCluster(BLOCK* comp);

// Makes the clusters; part[id - 1] (0..num_of_part-1) is the part of component id. Pad cells are
// pushed onto *pp_pad_head. Writes "default.blk" and returns the number of clusters.
int Grouping(BLOCK* p_design, int num_of_part, int* part, BLOCK** pp_pad_head);

// Builds the cluster-level nets on the design (pad-cell pins stand for their pads, a cluster
// counted once per net, one-cluster nets become that cluster's internal nets, equal nets
// merged) and returns the component-level net list it took off the design.
NET* CreateNetsForBlocks(BLOCK* p_design);

// Merges the design's nets that reach the same ends (weights summed), orders them by ascending
// pin count and numbers them from the last (the last net gets id 1).
void GroupNetsConnectSameBlocks(BLOCK* p_design);

// Sorts the net's pin list by pin id, then block id (pads 0); plista is scratch room for one
// pointer per pin.
void SortPinsIDForNet(NET* p_net, PINLIST** plista);
// qsort comparators: pointers to PINLIST* and to NET* (by pin count d).
int PinIdCompare(const void* a, const void* b);
int NetPinNoCompare(const void* a, const void* b);

// A new net with the fields of p_net, no successor and a pin list of its own; null when no
// memory is left.
NET* NetCopy(NET* p_net);
// Gives p_net one node per node of p_pin_list, in reverse order; block pins are copied (new
// PIN with p_net = p_net), pads are shared.
void PPinListCopy(NET* p_net, PINLIST* p_pin_list);

// Numbers every cluster's internal nets 1.. in list order and sets its net_no.
void SetInternalNetIdForBlocks(BLOCK* p_design);

// Writes the nets from p_net_head to "<design>_<call>.nl" ("default.nl" without a name).
void OutputNetList(BLOCK* p_design, NET* p_net_head);
// Walks the clusters and nets; changes nothing.
void BuildInternalNetListForBlocks(BLOCK* p_design, NET* p_net_head);

// Gives every block of the design its own class (a copy of its class sharing the pin classes,
// name cleared, next id after the head of the design class's class list, pushed at its head)
// and shapes the movable clusters: a square of the cluster's area (times sub_ar), widened or
// heightened to hold its widest and tallest member. Sets w_min, h_min of every movable cluster.
void SetBlockDimension(BLOCK* p_blk_head);

// Puts outfp, sub_ar and OutputNetList's call counter back to their start values (tests).
void ResetClustering();

#endif
