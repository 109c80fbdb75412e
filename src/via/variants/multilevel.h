// Multilevel via assignment. Level 0 is the via grid; each coarser level lv merges times x times
// cells of level lv-1 (mlgdim[lv].times) into one cell whose capacity is their sum. The vias are
// placed on the coarsest level with the whole level as candidate region (top_flag 1), then level
// by level towards level 0, where a via chooses only among the times x times cells under the
// cell it got one level up. Three engines work on one level each: a min-cost max-flow per via
// layer, a net-by-net shortest-path assignment, and a Lagrangian relaxation followed by
// net-by-net assignment of the nets its mapping could not place. The caller runs the levels.
//
// Every operation takes p_sgrid = the grid of its level lvl, the whole mlgdim array (level lvl+1
// must exist when top_flag is not 1), lvl and top_flag.
#ifndef FP_VIA_VARIANTS_MULTILEVEL_H
#define FP_VIA_VARIANTS_MULTILEVEL_H

#include "core/circuit.h"
#include "core/parameters.h"
#include "platform/graph/graph.h"
#include "via/signalvia.h"
#include "via/variants/netgraph.h"

// Builds levels 1..level_num-1 into p_mlgrid[lv] from p_mlgrid[0] (the finest grid, mlgdim[0]
// its dimensions and tier count) and the merge factors mlgdim[lv].times: every level's
// dimensions are the previous level's divided by times (truncated: a level that times does not
// divide prints "The row/column of grid structure should be an even numer\n" and leaves out the
// cells past its last whole block), its cells (coarse NewSigGrid, cell size multiplied by times
// from the regular cell size of tier 1 of level 0) hold the sum of the via_cap of their
// times x times cells below, and free area 0. Returns level_num; -1 with nothing built when
// level 0 is missing ("You must first construct the finest grid structure!\n") or when a level's
// merge factor is below 1 ("Error: merge factor %d of grid level %d is not positive\n"); -1 after
// "Error: Failed to calloc memories!\n" when a level array cannot be allocated (the levels before
// it stay built). Free each level with FreeSigGrid(p_mlgrid[lv], &mlgdim[lv]).
int BuildCoarseningGridsFromAdjacentLevelGrid(SIGGRID***** p_mlgrid, SGDIM* mlgdim, int level_num,
                                              FPPARAMETERS* p_param);

// The per-net graphs and edge lists of all nets on level lvl (as ConstructGraphNetwork, with the
// multilevel candidate ranges); every candidate node adds 1 to its cell's cvia_num. A via
// without a cell (top_flag not 1) ends the run with status -1 after "Warning: Some via has no
// position on coarsening level!", a via whose cell is on neither level lvl+1 nor lvl after
// "Warning: Level Ambiguous". Free with FreeGraphNetwork on the level's dimensions.
void MLConstructGraphNetwork(GRAPH<leda_pnode, leda_pedge>**& NG, node*& s, node*& t, leda_elist****& edge_list,
                             NETLIST* p_nlist_head, int net_ct, int tier_no, SIGGRID**** p_sgrid, SGDIM* mlgdim,
                             int lvl, int top_flag);

// The graph of the net of list node p_nlist into the empty graph NG[ct] with a net node; a via
// without a cell ends this graph there (no path); a cell on another level ends the run (-1).
void MLConstructGraphNetworkForOneNet(GRAPH<leda_pnode, leda_pedge>** NG, int ct, node* s, node* t, NETLIST* p_nlist,
                                      int tier_no, SIGGRID**** p_sgrid, SGDIM* mlgdim, int lvl, int top_flag);

// Min-cost max-flow per via layer on level lvl, each cell's capacity on one edge to the sink;
// no TSV records. A layer short of capacity ends the run (status 1). A via (top_flag not 1)
// without a cell on level lvl+1 prints "Warning: Level Ambiguous!" and the call returns 0 there.
// Returns the vias placed.
int MLSignalViaAssignment(SIGVIA** layervia, int* la_sv_num, int tier_no, SIGGRID**** p_sgrid, SGDIM* mlgdim, int lvl,
                          NET* p_net_head, int top_flag);

// Net-by-net Dijkstra routing on level lvl (la_sv_num is not read); zeroes via_num and cvia_num
// of the level's via layers first and gives the capacity back at the end. Returns the wire
// length placed (0 for an empty list).
double MLNetByNetMultiLayerSignalViaAssignment(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                               int* la_sv_num, SGDIM* mlgdim, int lvl, int top_flag);

// The same for the nets that the level's relaxation could not map: zeroes only cvia_num and
// keeps the capacity it takes (the relaxation gives the level's capacity back).
double LRMLNetByNetMultiLayerSignalViaAssignment(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                                 SGDIM* mlgdim, int lvl, int top_flag);

// Priority mapping of the current shortest paths (as MappingViaToGridWithPriority) that keeps
// the input list whole (sorted by ascending hpwl): a failing net's accepted vias give their
// slots back and keep their cells, its hpwl is 0 and it goes into the returned list of failing
// nets (new nodes, the last one first; null when all were mapped). A path that breaks off prints
// "Warning: Disconnected Shortest Path!" and its net fails.
NETLIST* MLMappingViaToGridWithPriority(NETLIST*& p_nlist_head, int* valid, int net_ct, node const* s, node const* t,
                                        GRAPH<leda_pnode, leda_pedge>**& NG, edge_array<double>** ecost,
                                        node_array<double>** dist, node_array<edge>** pred, int& via_inserted,
                                        int& failed, double& total_wl);

// The Dijkstra relaxation's loop on level lvl with acyclic paths and the upper bound lm_ub
// (passes only when the first solution overflows; step factor from 0.6, stop below 1e-3), the
// mapping, net-by-net assignment of the nets it could not place, and all the level's capacity
// given back: the vias keep their cells for the next finer level. Returns 0.
int MLSignalViaAssignmentByLagragianRelaxation(NETLIST*& p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                               SGDIM* mlgdim, int lvl, double lm_ub, int top_flag);

// Puts the multilevel operations' call counters and capacity total back to their start-of-run
// values.
void ResetMultilevelState();

#endif
