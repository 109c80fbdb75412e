// A second Lagrangian relaxation over the per-net layered graphs, with Dijkstra's shortest
// paths and a step factor that halves when the Lagrangian stops falling, together with what the
// relaxations share: the list of capacity cells, edge-cost access and update through the cells'
// edge lists, the mappings of the relaxed paths into cells under capacity, the removal of mapped
// nets from a net list and two dumps of the grid's constraint state. A combined driver runs the
// relaxation without the graph layer and then routes the nets it could not map one by one.
#ifndef FP_VIA_VARIANTS_MULTIRELAX_H
#define FP_VIA_VARIANTS_MULTIRELAX_H

#include "core/circuit.h"
#include "platform/graph/graph.h"
#include "via/signalvia.h"
#include "via/variants/netgraph.h"
#include "via/variants/variant_util.h"

// ec_wire[ct][e].
double GetEdgeCost(int ct, edge_array<double>** ec_wire, edge e);
// The wire cost of edge e of G (its payload cost).
double GetEdgeCost1(GRAPH<leda_pnode, leda_pedge>* G, edge e);
// ecost[ct][e] = cost.
void SetEdgeCost(edge_array<double>** ecost, int ct, edge e, double cost);

// When the cell's multiplier differs from newlm by more than 1e-6: the cell takes newlm and
// every edge {nt, e} of the list costs newlm + its wire cost in ecost[nt]. lm is not touched.
void UpdateCostOnly(SIGGRID* p_grid, leda_elist* p_elist, double newlm, GRAPH<leda_pnode, leda_pedge>** NG,
                    edge_array<double>** ecost, edge_array<double>** lm);

// One multiplier update over a cell list: every relaxed cell (via_cap < cvia_num) with a
// non-empty edge list gets UpdateCostOnly with UpdateLM(cell.lm, theta, via_num, via_cap); then
// via_num = 0 in every listed cell. The list's cells must belong to the grid the edge lists
// were built on (layers 1.. of it, their px and py inside it), as BuildGridList makes them.
void UpdateEdgeCost(GRAPH<leda_pnode, leda_pedge>** NG, SIGGRID* p_cgrid_head, double theta,
                    leda_elist**** edge_list, edge_array<double>** ecost, edge_array<double>** ec_wire,
                    edge_array<double>** lm);

// Keeps in the list, in their order, the nets whose valid entry (by position) is not 1 and
// frees the other nodes; failed becomes the number kept. The head is null when all were mapped.
void RemoveFullViaedNets(NETLIST*& p_nlist_head, int& failed, const int* valid);

// Priority mapping of the current shortest paths of the net_ct graphs: every net's vias take
// the cells of its path (walked back from t[ct]; hpwl = the path's wire cost), then the nets in
// ascending order of hpwl (the list is sorted so) take their cells all or nothing: a net whose
// vias do not all have room, or whose path broke off, gives back what it took, its accepted vias
// lose their cells and its hpwl is 0, and it stays in the list; a mapped net adds its hpwl to
// total_wl and its node is freed. valid, ecost and dist are not read.
void MappingViaToGridWithPriority(NETLIST*& p_nlist_head, int* valid, int net_ct, node const* s, node const* t,
                                  GRAPH<leda_pnode, leda_pedge>**& NG, edge_array<double>** ecost,
                                  node_array<double>** dist, node_array<edge>** pred, int& via_inserted, int& failed,
                                  double& total_wl);

// Net-by-net mapping in list order that keeps what mapped nets take: a net whose path meets a
// full cell, or breaks off, fails (valid 0): every via it placed is undone along the walked part
// of its path, the slot that each refused via had taken is given back, every via on that part
// loses its cell and its hpwl is 0. A mapped net (valid 1) has its graph deleted (NG entry null).
// Then RemoveFullViaedNets and "%d nets have not been viaed!\n".
void MappingViaToGridPartly(NETLIST*& p_nlist_head, int* valid, int net_ct, node const* s, node const* t,
                            GRAPH<leda_pnode, leda_pedge>**& NG, edge_array<double>** ecost,
                            node_array<double>** dist, node_array<edge>** pred, int& via_inserted, int& failed,
                            double& total_cost, double& total_wl);

// Appends the state of the cells of a cell list to "grid.inf" (created by the first call).
void OutputGridInfo(SIGGRID* p_cgrid_head);
// Appends the state of every cell of via layers 1..layer-1 to "grid_lv_<level>.inf" (created by
// the first call of this form).
void OutputGridInfo(SIGGRID**** p_sgrid, SGDIM* p_gdim);

// The relaxation with Dijkstra paths over the graphs of ConstructGraphNetwork (at most 99
// passes, upper bound lm_upper_bound), then MappingViaToGridWithPriority. On return the list
// holds the nets that failed in the mapping; the mapped nets' slots stay taken. Returns 0.
int SignalViaAssignmentByLagragianRelaxation(NETLIST*& p_nlist_head, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_gdim);

// Expected demand, the relaxation without the graph layer once, then net-by-net assignment of
// the nets it could not map. Returns 0.
int MultiLayerSignalViaAssignmentByMultiRelaxation(NETLIST*& p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                                   SGDIM* p_gdim);

// Puts the relaxation's and the dumps' call counters back to their start-of-run values.
void ResetMultiRelaxationState();

#endif
