// Lagrangian-relaxation via assignment. Every multi-tier net is routed as a whole, through all
// its via layers at once, as a shortest path in its own layered graph; the cell capacities that
// couple the nets are moved into the costs by one Lagrange multiplier per cell, which a
// subgradient method raises on over-used cells and lowers on under-used ones. The last paths are
// then mapped into the cells net by net, and the vias that found no room move to the nearest
// cell that still has room. Also the update rules and the relaxed-constraint evaluation that
// the other relaxations share.
//
// A cell is a relaxed constraint when via_cap < cvia_num (more vias may want it than it holds).
#ifndef FP_VIA_VARIANTS_LAGRANGIAN_H
#define FP_VIA_VARIANTS_LAGRANGIAN_H

#include <functional>

#include "core/circuit.h"
#include "via/record_file.h"
#include "via/signalvia.h"

// The new multiplier max(0, prelm + theta * (via_num - via_cap)): never negative.
double UpdateLM(double prelm, double theta, int via_num, int via_cap);
// The step size lambda * (ub - luk) / norm2; 0 when norm2 <= 0.
double UpdateTheta(double ub, double lambda, double luk, double norm2);

// Moves viaa[via_no] of the via's net from its cell to the cheapest cell with room (via_cap > 0)
// on the nearest ring around that cell that has one, rings clamped into the grid; the cost of a
// cell is EdgeCost with the cell of the net's via via_no-1 (none for via 0). Returns the new
// wire cost, or -1 when no cell of the layer has room, or when the via has no cell to start
// from. Changes neither valid nor any capacity.
double AdjustViaPosition(SIGVIA* p_via, int via_no, SIGGRID**** p_sgrid, SGDIM* p_gdim);

// Assigns every via of every net of the list (multi-tier nets; layervia is not read, only
// la_sv_num[0] for a report line) by relaxation over the graphs of ConstructGraphNetwork with
// acyclic shortest paths, at most 99 passes, the step factor halving at every odd pass, the
// upper bound lm_upper_bound. Writes "lm.txt" (one line per pass) and three lines to
// "via_assignment.txt". Afterwards every via has the cell of its net's last path (valid 1 when
// it had room), every cell keeps its multiplier, and via_cap is one lower for every via mapped
// or moved into the cell. A net whose path breaks off is mapped as far as the path goes and
// counts as failing, so that its vias without a cell are moved. Returns 0.
int MultiLayerSignalViaAssignment(NETLIST* p_nlist_head, SIGVIA** layervia, int* la_sv_num, int tier_no,
                                  SIGGRID**** p_sgrid, SGDIM* p_gdim);

// The relaxed-constraint evaluation over a cell list (linked through p_nxt): every relaxed cell
// takes lm * via_cap from L and has the subgradient d = via_num - via_cap (others 0); of sums
// max(0, d), norm2 sums d * d. With the two counters (not null): the number of relaxed cells and
// the sum of their cvia_num.
void EvaluateRelaxedConstraints(SIGGRID* p_cgrid_head, double& L, int& of, double& norm2, int* constraint_num,
                                int* constraint_var);

// The overflow of the last solution over a cell list, sum of max(0, via_num - via_cap), with
// via_num set back to 0 in every listed cell.
int OverflowAfterRelaxation(SIGGRID* p_cgrid_head);

namespace via_variants {

// The passes of the relaxations whose step factor halves after three passes in a row in which
// L did not fall below the previous pass's L: from theta 1.0, passes first_k..100, each
// update(theta) (the multiplier update, which also zeroes the listed cells' via_num), solve()
// (a new L and total_wl), the evaluation over the cell list and the line "Iteration %d: theta:
// %.5f, Total cost:%.3f (wire:%.2f), overflow:%d\n"; the loop ends once theta is below `stop`,
// else theta = UpdateTheta(ub, lambda, L, norm2).
struct RelaxationPasses {
  int first_k;
  double lambda;  // the step factor to start with
  double stop;
  double ub;
};
void RunRelaxationPasses(const RelaxationPasses& loop, SIGGRID* cells, double& L, double& total_wl, int& of,
                         double& norm2, const std::function<void(double)>& update, const std::function<void()>& solve);

// The record of the bounds before the passes (the relaxations with Dijkstra paths, on a level
// and over candidate lists): "[UPPERBOUND][%.2f];[LOWERBOUND][ofblr:%d;cost:%.2f;wire:%.2f;
// cntsnum:%d;varnum:%d;nodes:%d;edges:%d;]\n" to `rec`, and the [LOWERBOUND] part alone to
// "via_rt.txt" when first_call.
void WriteBoundsRecord(RecordFile& rec, bool first_call, double ub, int of, double L, double total_wl,
                       int constraint_num, int constraint_var, int nodes, int edges);

}  // namespace via_variants

#endif
