// Simulated annealing, the default floorplan optimiser: each move takes one randomly drawn block
// out of the sequence pair, searches its best re-insertion places, selects one and accepts or
// rejects it by its relative gain over the current solution at the current temperature. The
// best accepted solution is kept in the snapshot.
#ifndef FP_FLOORPLAN_ANNEAL_H
#define FP_FLOORPLAN_ANNEAL_H

#include <cstdio>

#include "core/circuit.h"
#include "core/parameters.h"
#include "floorplan/search.h"
#include "floorplan/select.h"
#include "floorplan/sequence.h"

// The current temperature of the annealing.
extern int T;

// Runs the whole schedule: from start_t, (int)(iteration / 100.0 * n) - 1 moves per temperature,
// cooling by sa_cool_r (in single precision) while the temperature is above end_t. Prints one
// "Temperature" line and one status line per temperature and the best solution's figures at
// the end. On return the snapshot (p_optsol, p_optdseq) holds the best accepted solution, or
// the current one when no move was accepted; inter_layer_vias, mxdstha and mxdstva describe
// the last accepted move. A design without a movable block that shares its tier run with
// another block, a schedule of fewer than one move per temperature, or a cooling ratio that does
// not lower the temperature (1 or more) prints one line and makes no move. Returns 0.
int SimulatedAnnealing(BLOCK** blka, NET** neta, PIN** pada, DualSeq* p_dualseq, DualSeq* p_optdseq,
                       OptSolution* p_optsol, InsPtCands* p_ipcands, LevelList* p_llists, NORMPARA* p_normp,
                       FPPARAMETERS* p_param);

// Acceptance of a move with relative gain NewVal (positive = better) at temperature T: a gain
// above 0 is accepted without a draw; otherwise u = (genrand_int31() mod 100000) / 100000 and
// p = exp(NewVal / T), both in single precision, and the move is accepted when p > u.
int acceptable(float NewVal, int T);
// The same on two costs: 1 when CurVal >= NewVal, else the draw above with the gain
// CurVal - NewVal.
int acceptable(float NewVal, float CurVal, int T);

// The status line printed once per temperature. Returns 0.
int OutStatusImpVersion(int mvcel, int it, double imp_g, double imp_l, double base_acost, int base_via,
                        double base_ntlen, double basesize_h, double basesize_v, double basentlen_h,
                        double basentlen_v, FPPARAMETERS* p_param);

// Writes the three relative changes of a new solution over an old one (area, wire length
// whatever opt_wire says, vias) with their weighted sum as one line to opfp. Returns 0.
int OutputImp(double preacost, double acost, double prentlen, double ntlen, int previa, int via,
              FPPARAMETERS* p_param, FILE* opfp);

#endif
