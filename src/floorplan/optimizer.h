// The insertion optimiser: the annealing's move (take a block out, search, select, insert) with
// an acceptance probability that falls as the run proceeds, and restarts from the best solution
// with perturbed objective weights after a run of moves without a new best.
#ifndef FP_FLOORPLAN_OPTIMIZER_H
#define FP_FLOORPLAN_OPTIMIZER_H

#include "core/circuit.h"
#include "core/parameters.h"
#include "floorplan/search.h"
#include "floorplan/select.h"
#include "floorplan/sequence.h"

// Per-block selection penalty of FindCellMoved (cleared at the start of Optimize and for the
// moved block at every new best; nothing raises it).
extern double nd_sel_cnt[3301];

// Makes itr_lmt moves. A move is accepted with probability exp(-d_mult * q / b) when its
// objective exceeds the reference ol (q = 0.1 * (obj / ol - 1), b = t_base ^ (it / itr_lmt)),
// always otherwise; an accepted move below the best objective is snapshotted. After more than
// idle_g_lmt moves without a new best the best solution is restored, the weights are perturbed
// (SetNewWeight) and the reference becomes 1.05 times the restored solution's objective. On
// return the snapshot holds the best solution (the current one when no move was snapshotted).
// A design without a movable block prints one line and makes no move. Returns 0.
int Optimize(int itr_lmt, BLOCK** blka, NET** neta, PIN** pada, DualSeq* p_dualseq, DualSeq* p_optdseq,
             OptSolution* p_optsol, InsPtCands* p_ipcands, LevelList* p_llists, NORMPARA* p_normp,
             FPPARAMETERS* p_param);

// The block to move: for i = 1..ndmax one grandom() draw u, d = u / (nd_sel_cnt[i] + 1) (the
// penalty then decays by 10 / ndmax, not below 0); the block with the largest d, the lower index
// on equal values. blka is not used.
int FindCellMoved(int ndmax, double* nd_sel_cnt, BLOCK** blka);

// Cyclic re-weighting with noise: the factor 0.9, 1.2, 0.8, 1.0, 0.9, ... (writr advances
// before use) times a noisy wgt_movarea_b and wgt_allarea_b, and a noisy 5 * wgt_movnet_b, the
// noise from frandom(). Prints the new weights. Returns 0.
int SetNewWeight(FPPARAMETERS* p_param);

// One progress line of the optimiser. Returns 0.
int OutStatus(int mvcel, int it, double obj_opt_g, double obj_opt_g_old, double obj_opt_l, double obj_opt_l_old,
              double obj_snap, double basengap_h, double basengap_v, double basesize_h, double basesize_v,
              double basentlen_h, double basentlen_v, FPPARAMETERS* p_param, int depth);

#endif
