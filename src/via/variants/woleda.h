// Via assignment without the graph layer: every via of a multi-tier net gets a list of
// candidate cells, and the cheapest chain of cells through all the net's vias is found by
// dynamic programming over its via layers (the shortest path of its layered graph, computed
// directly on the lists). A relaxation adds each cell's Lagrange multiplier to the cost of using
// it and then maps the nets all or nothing in order of wire length; a net-by-net assignment
// routes the nets one after another on the capacity the nets before them left.
#ifndef FP_VIA_VARIANTS_WOLEDA_H
#define FP_VIA_VARIANTS_WOLEDA_H

#include "core/circuit.h"
#include "via/signalvia.h"

// One candidate cell of one via.
typedef struct tagCPLIST {
  int id;                    // 0-based among its via's candidates, in creation order
  SIGGRID* p_grid;           // the cell
  double* cost;              // first via: one wire cost; via i > 0: one per candidate id b of the
                             // previous via, EdgeCost(net, cell, cell of b, i)
  double spcost;             // cost of the cheapest chain ending here
  struct tagCPLIST* p_pre;   // the previous via's candidate on that chain (none for the first via)
  struct tagCPLIST* p_nxt;   // next candidate of the same via
} CPLIST;

// Candidate lists of every via of every net of the list (hung from p_cpl, the last created
// first; pos_num their count): the cells with capacity of the box region widened with
// threshold 0.1. Prints "Beginning construct the graph network ..." and, for a via without
// candidate, "Warning: Some vias have no candidate position: layer:%d (%d, %d, %d, %d)!\n".
// A list the via already had is freed first.
void ConstructCandidateGridListForVias(NETLIST* p_nlist_head, SIGGRID**** p_sgrid, SGDIM* p_gdim);
// The same for the net of one list node, with the range of NetByNetCandidatePositionRange and
// without the first line.
void ConstructCandidateGridListForNetVias(NETLIST* p_nlist, SIGGRID**** p_sgrid, SGDIM* p_gdim);
// Free the candidate lists of the vias of one node's net, or of every net of a list; p_cpl and
// p_fcp become null.
void DeleteCandidateGridListForNetVias(NETLIST* p_nlist);
void DeleteCandidateGridListForNets(NETLIST* p_nlist_head);

// The end of the net's cheapest chain (costs plus the cells' multipliers): the candidate of the
// top via, the chain back through p_pre; among equal costs the first candidate in list order.
// None for a net without vias and for a net with a via without candidate (no complete chain).
CPLIST* FindPositionForViasOnNet(NET* p_net);

// Maps the chains recorded in the top vias' p_fcp: every via takes its chain's cell, the net's
// hpwl its chain's wire length, then the nets take their cells all or nothing in ascending order
// of hpwl (the list is sorted so). On return the list holds exactly the failing nets (a net
// without a complete chain fails), ascending; their accepted vias lost their cells again.
// valid is not read or written.
void AssignViaToGridWithPriority(NETLIST*& p_nlist_head, int* valid, int& via_inserted, int& failed,
                                 double& total_wl);

// The relaxation without the graph layer (at most 100 passes from theta 1.0, upper bound
// lm_upper_bound), then AssignViaToGridWithPriority; the mapped nets' slots stay taken. On return
// the list holds the nets that failed, with their candidate lists freed. Returns 0.
int SignalViaAssignmentByLagragianRelaxationWOLEDA(NETLIST*& p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                                   SGDIM* p_gdim);

// Routes the nets in list order, each on its cheapest chain over the cells with capacity left;
// a chain that meets a full cell stops there (the vias placed so far keep their cells, hpwl 0)
// and a net without chain stays unrouted. Gives all capacity back at the end. Prints and
// records "[NETBYNET]..." (to "via_rt.txt" on its first call of the run). Returns the vias placed.
int NetByNetMultiLayerSignalViaAssignmentWOLEDA(NETLIST* p_nlist_head, int tier_no, SIGGRID**** p_sgrid,
                                                SGDIM* p_gdim);

// Puts both call counters back to their start-of-run values.
void ResetWoledaState();

#endif
