// The steps of one run that the driver's main calls in order; kept apart from main so that
// tests can run them on their own.
#ifndef FP_CORE_RUN_H
#define FP_CORE_RUN_H

#include "core/circuit.h"
#include "core/parameters.h"

// Makes sure that no file the run opens takes the number of a standard stream: a closed
// standard output ends the run at once (status 1), a closed standard input or error is opened on
// /dev/null.
void GuardStandardStreams();

// Reads a LEF library and a DEF design named on the command line.
void InputLefDefDesign(int argc, char** argv, BLOCKCLASS* p_design_lib, BLOCK* p_design, NORMPARA* p_normp,
                       BLOCK** p_padcells, NET** p_extra_nets);

// Allocates blka, pada and neta, stores every block, pad and net at its id, renumbers the
// pads after the blocks (n+1..n+p) and sets ntmax0, ntmax and the unused node sizes.
void BuildIndexArrays(BLOCK* p_design);

// giveup, depthmax and movenode_lmt from the block count n.
void SetSearchDefaults(FPPARAMETERS* p_param, int n);

// The design's block count against the optimiser's capacities (at least one block, at most the
// blocks and the blocks and pads it holds). Ends the run when outside them; checked before
// anything is sized or derived from the count. `source` names the input that holds the blocks
// (the ".blocks" file, or the DEF design), for the message of a design without any.
void CheckDesignLimits(const BLOCK* p_design, const char* source);

// The tier count and the area weights of the parameters, whose overrides must stay ints. Ends
// the run when exceeded.
void CheckRunLimits(FPPARAMETERS* p_param);

// The parameter overrides of the optimisation pass (area and wire weights, d_mult,
// search levels, group-net weights), on weights that CheckRunLimits has accepted.
void ApplyOptimisationOverrides(FPPARAMETERS* p_param, int n);

// Allocates the work areas, runs the optimisation pass and prepares the hand-over to via
// planning (repacked, every block's tier set, the chip sized); PlanSignalVias goes on from there.
// The pad cells of a LEF/DEF design (null otherwise) are drawn by the writers.
void RunFloorplan(BLOCK* p_design, BLOCKCLASS* p_design_lib, NORMPARA* p_normp, FPPARAMETERS* p_param,
                  BLOCK* p_padcells);

// Via planning after RunFloorplan: via sizes into internal units, the circuit's line in "via_assignment.txt" and
// "via_rt.txt", the defect parameters (Ngs at least 1, defect_pro within 0..1, else status 1),
// then SignalViaPlanning, timed, with the run's floorplan writer.
void PlanSignalVias(BLOCK* p_design, NORMPARA* p_normp, FPPARAMETERS* p_param);

// Frees the insertion candidates and the best-solution snapshot.
void ReleaseRunWorkAreas();

// Puts the process-wide state of every subsystem back to its start-of-run value (the run's
// index arrays and scalars, the generators, the writers' call counters, the optimiser's work
// areas and scratch state, the caches its moves keep between calls), so that tests can run
// several set-ups in one process. Frees nothing.
void ResetRunState();

#endif
