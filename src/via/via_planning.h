// The via-planning driver: the one entry of signal-via planning, called once by the run after the
// floorplan is final. It builds the via grids and the via lists, checks that every via layer has
// enough via slots, reports the set-up, runs one white-space insertion pass (rebuilding grid,
// lists and demand when blocks went in), assigns the vias by min-cost max-flow, hands the
// functional and spare TSVs to fault-tolerant planning (defect model, candidate spares and, for
// via layer 1 with two or more tiers, the exact and the heuristic repair solver on the repair
// graph "data/G_2/G_<graphnum>.txt", read once and handed to both), reports yield and the
// via-aware wire length, and frees what it built. The white-space blocks and the sub-nets of the
// last via-list build stay.
//
// Records (all appended; the directories "data" and "<circuit>-fp" must exist): "vp_table1.txt"
// (the column header, then "%dx%d; " after the via counts of each list build), the [SETUP]
// record of "via_assignment.txt", the fault-tolerance log "<c>-fp/<c>_<defect_pro>_<Ngs>.txt",
// each solver's data record with its "Time:%lf\n" (one append; CPU seconds, the exact solver's
// counting the reading of the graph), "\n\n" to
// "<c>-fp/<c>_ILP_data.txt" and "<c>-fp/<c>_Heu_data.txt". A record file that cannot be opened is
// named and skipped (the run then ends with status 1).
//
// Ends the run with status 255 when a via layer has fewer via slots than vias (after a line per
// layer and one of advice naming the status; 1 after an input read in part), and with status 1
// on an allocation failure or an error of the graph or solver layers (one line naming the step).
// A missing repair graph is one line; the solvers are then not run. A malformed one is reported
// once by its reader and the solvers are not run either; it is noted (NoteInputRejected) so that
// the run ends with status 1 naming the file and the line. A split graph that cannot be
// allocated is one line (the split's), and the solvers are not run.
#ifndef FP_VIA_VIA_PLANNING_H
#define FP_VIA_VIA_PLANNING_H

#include "core/circuit.h"
#include "core/parameters.h"
#include "floorplan/candidates.h"
#include "floorplan/sequence.h"

// The run's floorplan writer (OutputCellsForMultiTiers of the result writers), which the driver
// calls once after the white-space pass (a second result row, rewritten per-tier plots). The
// writers sit above via planning, so the run sets this before it calls SignalViaPlanning;
// left unset (null), the driver writes no floorplan.
typedef int (*ViaFloorplanWriter)(char* infile, int fin, BLOCK** blka, NET** neta, PIN** pada, BLOCK* p_pad_head,
                                  DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp,
                                  FPPARAMETERS* p_param, int itr_lmt);
extern ViaFloorplanWriter via_floorplan_writer;

// Told the name of every step of the driver as it begins, and null when the driver is done
// (benchmarks time the steps with it); unset (null) by default. The steps: "building the via
// grid and the via lists" (with the capacity test and the set-up records), "inserting white
// space" (expected demand, the pass, the floorplan written again, the rebuild), "assigning the
// vias", "computing the defect model and the candidate spares", "grouping the TSVs of layer 1",
// "solving the repair graph exactly", "solving the repair graph heuristically", "writing the
// via-planning records" (the appends, yield, wire length, freeing).
extern void (*via_planning_step_observer)(const char* step);

// p_blk_head is the design record (w and h the chip, p_inet the nets, p_blk the blocks); the
// others are the run's index arrays and work areas. The defect parameters (defect_pro,
// cluster_coef, Ngs, Target_Yield of signalvia.h) must be set.
void SignalViaPlanning(BLOCK* p_blk_head, int tier_no, FPPARAMETERS* p_param, NORMPARA* p_normp, BLOCK** blka,
                       PIN** pada, NET** neta, DualSeq* p_dualseq, InsPtCands* p_ipcands, LevelList* p_llists);

// The writer hook and the step observer back to unset (tests).
void ResetViaPlanningState();

#endif
