/*
 * Runs a simulated-annealing loop on a sequence pair: each pass draws a block, takes it out,
 * searches for an insertion place and either inserts it there or undoes the removal. The cost that
 * SelectInsPoint returns is judged against a reference `ol`, while `og` tracks the best accepted
 * cost and triggers snapshots. Too many passes without a new best lead to a restart, which reloads
 * the snapshot, perturbs the weights and recomputes both values. Sizes and overshoots travel
 * through shared globals, so evaluation has to precede reading them.
 */
#include "floorplan/optimizer.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/globals.h"
#include "core/random.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/objective.h"

double nd_sel_cnt[3301];

namespace {

inline double Max(double a, double b) { return a > b ? a : b; }

// The current solution as the status line shows it (which prints the total wire length only).
struct Current {
  double size_h = 0, size_v = 0;  // width, height
  double len = 0;                 // wire length
  double gap_h = 0, gap_v = 0;    // overshoots of fixed blocks
};

}  // namespace

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int FindCellMoved(int ndmax, double* nd_sel_cnt_in, BLOCK** blka) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  (void)blka;
  double best = -99999;
  int choice = 0;
  for (int i = 1; i <= ndmax; ++i) {
    const double u = grandom();
    const double c = nd_sel_cnt_in[i];
    // The score below uses the penalty from before this decay. With ndmax 100 a penalty of 1 drops
    // to 0.9, yet a draw of 0.8 still scores 0.8 / 2 = 0.4.
    nd_sel_cnt_in[i] = Max(0.0, c - 10.0 / ndmax);
    const double d = u / (c + 1);
    if (d > best) {
      best = d;
      choice = i;
    }
  }
  return choice;
}

int SetNewWeight(FPPARAMETERS* p_param) {
  static const double kFactor[4] = {1.0, 0.9, 1.2, 0.8};
  FPPARAMETERS* p = p_param;
  p->writr = p->writr + 1;
  // Keeps the index inside kFactor, also when writr comes in negative.
  if (p->writr >= 4 || p->writr < 0) p->writr = 0;
  const double f = kFactor[p->writr];
  const double r1 = frandom();
  // Scaled from the `_b` base value, so repeated restarts do not compound the noise. A draw of 0.5
  // leaves the factor as it is.
  p->wgt_movarea = (1 + 0.2 * (r1 - 0.5)) * f * p->wgt_movarea_b;
  const double r2 = frandom();
  p->wgt_allarea = (1 + 0.2 * (r2 - 0.5)) * f * p->wgt_allarea_b;
  const double r3 = frandom();
  p->wgt_movnet = (1 + 0.3 * (r3 - 0.5)) * 5 * p->wgt_movnet_b;
  printf(" Solution Restored: New Wgts = (%7.2f %7.2f), (%7.2f %7.2f)\n", p->wgt_movarea, p->wgt_movnet,
         p->wgt_allarea, p->wgt_allnet);
  return 0;
}

int OutStatus(int mvcel, int it, double obj_opt_g, double obj_opt_g_old, double obj_opt_l, double obj_opt_l_old,
              double obj_snap, double basengap_h, double basengap_v, double basesize_h, double basesize_v,
              double basentlen_h, double basentlen_v, FPPARAMETERS* p_param, int depth) {
  const double all = p_param->zarea_all_exp;
  const double usage = all != 0.0 ? 100 * basesize_h * basesize_v / all : 0.0;
  printf("%5d|%4d:", it, mvcel);
  if (p_param->trace == 1) printf("%7.2f", obj_snap);
  printf("%3d ", depth);
  // The star marks a reference that rose since the last restart's line.
  printf("%7.0f%c{A=(%5.1f) L=%7.0f G=%5.0f %5.0f", obj_opt_l, obj_opt_l > obj_opt_l_old ? '*' : ' ', usage,
         basentlen_h + basentlen_v, basengap_h, basengap_v);
  printf("} |");
  if (obj_opt_g != obj_opt_g_old) printf("%7.0f", obj_opt_g);
  printf("\n");
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int Optimize(int itr_lmt, BLOCK** blka, NET** neta, PIN** pada, DualSeq* p_dualseq, DualSeq* p_optdseq,
             OptSolution* p_optsol, InsPtCands* p_ipcands, LevelList* p_llists, NORMPARA* p_normp,
             FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  FPPARAMETERS* p = p_param;
  DualSeq* q = p_dualseq;
  InsPtCands* ip = p_ipcands;
  const int n = blka[0]->blk_no;
  // nd_sel_cnt has 3301 entries with index 0 unused, so blocks numbered above 3300 are never
  // drawn.
  const int slots = n < 3300 ? n : 3300;

  for (int i = 0; i <= 3300; ++i) nd_sel_cnt[i] = 0.0;
  double og = 2147483647.0, og_old = 2147483647.0;  // best objective, as last printed
  // Until the first restart the reference stays this large, so any cost below it gives a negative
  // `rel` and the move is accepted.
  double ol = 2147483647.0, ol_old = 2147483647.0;  // reference objective, as last printed
  double obj = 0.0;
  int idle = 0;
  int it = 0;
  int m = 0;
  Current cur;
  bool snapped = false;
  // The current solution after an applied move or a restart: size, overshoots and length len.
  auto take_current = [&](double len) { cur = Current{mxdstha, mxdstva, len, ngap_h, ngap_v}; };
  auto status = [&]() {
    OutStatus(m, it, og, og_old, ol, ol_old, obj, cur.gap_h, cur.gap_v, cur.size_h, cur.size_v, cur.len, 0.0, p, 0);
  };

  BLOCK* work = NewBlk();
  work->p_parent = blka[0];

  bool movable = false;
  // Without a movable block among the slots, the redraw loop below would never end.
  for (int i = 1; i <= slots && !movable; ++i) movable = blka[i]->fixed == 0;
  if (!movable && itr_lmt > 0) {
    printf("Insertion optimiser: every block is fixed; no move is made.\n");
    itr_lmt = 0;
  }

  while (it < itr_lmt) {
    if (p->trace == 1) status();
    ++it;
    ++idle;
    do {
      m = FindCellMoved(slots, nd_sel_cnt, blka);
    } while (blka[m]->fixed != 0);

    CopyMovingBlock(work, blka[m]);

    // From here the block is out of the pair; every path below must end in one InsertCell or
    // UndoRemove.
    RemoveCell(m, q, p_stacks);
    FindInsPoint(work, 0, ip, blka, pada, q, p_llists, p_normp, p);
    obj = SelectInsPoint(work, ip, blka, neta, pada, q, p_llists, p_normp, p);
    const int c = ip->opopt;
    if (c == 0) {
      // The search found no place: a rejected move.
      UndoRemove(m, q, p_stacks);
    } else {
      const int optdir = ip->optdir[c], optida = ip->optida[c], optidb = ip->optidb[c];
      const int opttier = ip->opttier[c];
      // These globals take the candidate's values before the decision; `cur` keeps those of the
      // last accepted solution for the status line.
      ngap_h = ip->ngap_h;
      ngap_v = ip->ngap_v;
      mxdstva = Max(ip->optdstv[c], mxdstv);
      mxdstha = Max(ip->optdsth[c], mxdsth);

      // Starts near 1 and reaches t_base in the last pass; with t_base 0.01 it is 0.1 halfway.
      const double b_t = std::pow(p->t_base, static_cast<double>(it) / itr_lmt);
      double rel;
      if (ol != 0.0)
        rel = obj / ol - 1;
      else
        rel = obj > 0.0 ? HUGE_VAL : 0.0;
      const double qd = 0.1 * rel;
      // For obj 110 against ol 100, qd is 0.01; with d_mult 100 the probability is exp(-1), about
      // 0.37, at b_t 1, but only exp(-10) at b_t 0.1.
      const double prob = qd > 0 ? std::exp(-p->d_mult * qd / b_t) : 1.0;
      const double u = grandom();
      if (prob > u) {
        InsertCell(m, optida, optidb, optdir, opttier, blka, q, p_stacks);
        ReLabel(q);
        take_current(ip->ntlen_h + ip->ntlen_v);
        if (og > obj) {
          SaveOptG(blka, pada, q, p_optdseq, p_optsol);
          snapped = true;
          nd_sel_cnt[m] = 0;
          idle = 0;
          og = obj;
        }
        if (og != og_old) {
          status();
          og_old = og;
        }
      } else {
        UndoRemove(m, q, p_stacks);
      }
    }

    if (idle > p->idle_g_lmt) {
      // Restart from the best solution (the current one stands in while there is none), with
      // its own wire length.
      if (snapped) RestoreOptG(blka, pada, q, p_optdseq, p_optsol);
      ReLabel(q);
      SetNewWeight(p);
      // Must follow SetNewWeight and precede the length: the old best cost was measured under
      // other weights, and SetNetLength needs the block positions set here.
      CalcObj(blka, neta, pada, q, p_llists, p_normp, p);
      const double len = SetNetLength(blka, neta, pada, 3, p);
      const double ev = Max(0.0, mxdstva - shape_v);
      const double eh = Max(0.0, mxdstha - shape_h);
      og = ObjValueT(ev, eh, mxdstva, mxdstha, len, 0.0, p) + ObjValueTF(ngap_h, ngap_v, p);
      // The 5% slack lets slightly worse moves pass unconditionally: with og 200, costs up to 210
      // are accepted.
      ol = 1.05 * og;
      take_current(len);
      idle = 0;
      status();
      ol_old = ol;
      og_old = og;
    }
  }

  // Without a snapshot the current solution is the best one.
  if (!snapped) {
    // Repacks first, so that the blocks and pins handed to SaveOptG match the current pair, even
    // when no pass ran.
    CalcObj(blka, neta, pada, q, p_llists, p_normp, p);
    SaveOptG(blka, pada, q, p_optdseq, p_optsol);
  }
  free(work);
  return 0;
}
