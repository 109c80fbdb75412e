/*
 * Improves a floorplan by simulated annealing: a random block is taken out of the sequence, the
 * best place for it is searched, and the result is kept or undone. Losses are accepted with a
 * probability that shrinks as the global temperature T falls. Two sets of figures run side by
 * side, base for the current solution and best for the saved one. On return p_dualseq holds the
 * last accepted layout, while the best one was saved through p_optdseq and p_optsol.
 */
#include "floorplan/anneal.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/globals.h"
#include "core/random.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/objective.h"
#include "floorplan/search_cost.h"

// The current temperature, set and lowered by SimulatedAnnealing; the parameter T of acceptable
// hides it.
int T = 0;

namespace {

inline double Max(double a, double b) { return a > b ? a : b; }

// A block the annealing may draw: movable, and not alone in its tier run of ps (the ends of
// ps are block 0, which counts as tier 0).
inline bool Drawable(const BLOCK* b, int m, const DualSeq* q) {
  if (b->fixed != 0) return false;
  const int t = q->tier[m];
  // With neighbours 0, 3, 5, 0 in ps, block 3 on tier 0 and block 5 on tier 1, block 3 passes
  // because block 0 counts as tier 0, but block 5 has no neighbour on its tier.
  return q->tier[q->ps[m]] == t || q->tier[q->r_ps[m]] == t;
}

bool AnyDrawable(BLOCK** blka, const DualSeq* q, int n) {
  for (int m = 1; m <= n; ++m)
    if (Drawable(blka[m], m, q)) return true;
  return false;
}

// The figures of the current solution (base) and of the best one.
struct Figures {
  double acost;
  double ntlen;
  int via;
};

}  // namespace

// NewVal is a gain, so a positive one is taken without drawing a random number. A loss passes with
// probability exp(NewVal / T): -50 at T = 100 gives about 0.61, at T = 25 about 0.14.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int acceptable(float NewVal, int T) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  if (NewVal > 0) return 1;
  const long r = genrand_int31() % 100000;
  const float u = static_cast<float>(static_cast<double>(r) / 100000.0);
  const float p = static_cast<float>(std::exp(static_cast<double>(NewVal / static_cast<float>(T))));
  return p > u ? 1 : 0;
}

// Here the values are costs, lower being better: going from 10 to 12 is passed on as a gain of -2.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int acceptable(float NewVal, float CurVal, int T) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  if (CurVal >= NewVal) return 1;
  return acceptable(CurVal - NewVal, T);
}

int OutStatusImpVersion(int mvcel, int it, double imp_g, double imp_l, double base_acost, int base_via,
                        double base_ntlen, double basesize_h, double basesize_v, double basentlen_h,
                        double basentlen_v, FPPARAMETERS* p_param) {
  (void)basentlen_h;
  (void)basentlen_v;
  // Usage is a percentage of zarea_all_exp: 8 by 5 out of 50 prints 80. A zero total prints 0
  // instead of dividing by it.
  const double all = p_param->zarea_all_exp;
  const double usage = all != 0.0 ? 100 * basesize_h * basesize_v / all : 0.0;
  printf("%5d|%4d:", it, mvcel);
  if (p_param->trace == 1) printf("%7.4f", imp_l);
  printf("%7.4f%c{A=(%5.1f, acost=%5.0f) L=%7.0f V=%4d", imp_l, imp_l < 0 ? '*' : ' ', usage, base_acost, base_ntlen,
         base_via);
  printf("} |");
  if (imp_g != 0) printf("%7.4f", imp_g);
  printf("\n");
  return 0;
}

int OutputImp(double preacost, double acost, double prentlen, double ntlen, int previa, int via,
              FPPARAMETERS* p_param, FILE* opfp) {
  // The terms of improvement(), the wire term whatever opt_wire says.
  const double dA = (acost < 1e-6 && preacost < 1e-6) ? 0.0 : searchcost::RelChange(preacost, acost);
  const double dN = searchcost::RelChange(prentlen, ntlen);
  const double dV = searchcost::ViaChange(previa, via);
  // Each change is printed with its sign reversed, and so is the weighted sum in the last column.
  const double sum = p_param->deltac_wgt * dA + p_param->deltnt_wgt * dN + p_param->deltvia_wgt * dV;
  fprintf(opfp, "%15.4f %15.0f, %15.0f; %15.4f %15.0f, %15.0f; %15.4f %5d, %5d; %15.4f\n", -dA, preacost, acost, -dN,
          prentlen, ntlen, -dV, previa, via, -sum);
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int SimulatedAnnealing(BLOCK** blka, NET** neta, PIN** pada, DualSeq* p_dualseq, DualSeq* p_optdseq,
                       OptSolution* p_optsol, InsPtCands* p_ipcands, LevelList* p_llists, NORMPARA* p_normp,
                       FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  FPPARAMETERS* p = p_param;
  DualSeq* q = p_dualseq;
  InsPtCands* ip = p_ipcands;
  const int n = blka[0]->blk_no;

  // Moves per temperature and the cooling factor in single precision.
  const double moves = p->iteration / 100.0 * n;
  // Iteration is a percentage of the block count: 500 with 20 blocks gives M = 100, and the loop
  // below makes M - 1 = 99 tries. The cap keeps the conversion to int in range.
  const int M = moves < 2147483647.0 ? static_cast<int>(moves) : 2147483647;
  // Single precision affects the schedule: 0.9 is stored slightly low, so T = 100 is followed by
  // 89, not 90.
  const float cool = static_cast<float>(p->sa_cool_r);
  T = p->start_t;

  // These are not the starting layout's figures; the first accepted move replaces them.
  Figures base{2147483647.0, 2147483647.0, 2147483647};
  double basesize_h = 0, basesize_v = 0, basentlen_h = 0, basentlen_v = 0;
  Figures best{0.0, 0.0, 0};
  int snapshots = 0;
  double imp_l = 0.0;  // gain of the last move over the current solution
  double imp_g = 0.0;  // gain of the last new best over the previous best
  int mvcel = 1;
  int it = 0;

  // The working copy of the moving block, reused by every move.
  BLOCK* work = NewBlk();
  work->p_parent = blka[0];

  // The checks clear a flag instead of returning, so the final save and the release of work still
  // run. Without a drawable block the draw loop below would not end.
  bool movable = true;
  if (T > p->end_t) {
    if (M - 1 < 1) {
      printf("Annealing: fewer than one move per temperature (iterations %d%% of %d blocks); no move is made.\n",
             p->iteration, n);
      movable = false;
    } else if (!(cool >= 0.0f && cool < 1.0f)) {
      printf("Annealing: cooling ratio %.2f does not lower the temperature; no move is made.\n", p->sa_cool_r);
      movable = false;
    } else if (!AnyDrawable(blka, q, n)) {
      printf("Annealing: no movable block shares its tier with another block; no move is made.\n");
      movable = false;
    }
  }
  // Fitting the given shape may end the search only when these other goals are switched off.
  const bool early_stop_allowed = p->opt_wire == 0 && p->wgt_via == 0 && p->opt_ws_dist == 0;
  bool stop = !movable;

  while (!stop && T > p->end_t) {
    printf("Temperature: %d\n", T);
    OutStatusImpVersion(mvcel, it, imp_g, imp_l, base.acost, base.via, base.ntlen, basesize_h, basesize_v,
                        basentlen_h, basentlen_v, p);
    for (int k = 0; k < M - 1 && !stop; ++k) {
      ++it;
      int m;
      do {
        m = static_cast<int>(genrand_int31() % n) + 1;
      } while (!Drawable(blka[m], m, q));
      mvcel = m;

      CopyMovingBlock(work, blka[m]);

      // From here the block is out of the sequence, so each path must end in one UndoRemove or
      // InsertCell before the next draw.
      RemoveCell(m, q, p_stacks);
      FindInsPoint(work, 0, ip, blka, pada, q, p_llists, p_normp, p);
      SelectInsPoint(work, ip, blka, neta, pada, q, p_llists, p_normp, p);
      const int c = ip->opopt;
      if (c == 0) {
        // The search found no place: the block goes back where it was.
        UndoRemove(m, q, p_stacks);
        continue;
      }

      const int optdir = ip->optdir[c], optida = ip->optida[c], optidb = ip->optidb[c];
      const int opttier = ip->opttier[c], optvia = ip->optvia[c];
      ngap_h = ip->ngap_h;
      ngap_v = ip->ngap_v;
      const double acost = ip->acost;
      // Set before the acceptance test, so after a rejected move these hold the figures of the
      // attempt; basesize_h and basesize_v change only on acceptance.
      mxdstva = Max(ip->optdstv[c], mxdstv);
      mxdstha = Max(ip->optdsth[c], mxdsth);
      const double len = ip->ntlen_h + ip->ntlen_v;
      // optvia is a change, not a total: -3 on 40 vias gives 37. The running total is updated only
      // if the move is accepted.
      const int via = optvia + inter_layer_vias;

      const double g = improvement(base.acost, acost, base.ntlen, len, base.via, via, p);
      imp_l = g;
      if (!acceptable(static_cast<float>(g), T)) {
        UndoRemove(m, q, p_stacks);
        continue;
      }

      InsertCell(m, optida, optidb, optdir, opttier, blka, q, p_stacks);
      base = Figures{acost, len, via};
      basentlen_h = ip->ntlen_h;
      basentlen_v = ip->ntlen_v;
      inter_layer_vias = via;
      basesize_h = mxdstha;
      basesize_v = mxdstva;
      // The per-tier totals are kept by adding changes, so this must happen once per accepted move
      // and not for a rejected one.
      if (p->opt_ws_dist) {
        for (int t = 0; t < tier_no && t < FP_MAX_TIERS; ++t) {
          la_sv_num[t] += ip->sv_change[c][t];
          la_net_area[t] += ip->area_change[c][t];
        }
      }

      const double gb = improvement(best.acost, acost, best.ntlen, len, best.via, inter_layer_vias, p);
      // best starts at zeros, which are no real solution, so the first accepted move is saved
      // whatever gb says.
      if (snapshots == 0 || gb > 0) {
        imp_g = gb;
        SaveOptG(blka, pada, q, p_optdseq, p_optsol);
        best = Figures{acost, len, inter_layer_vias};
        ++snapshots;
      }
      if (early_stop_allowed && shape_h >= optsize_h && shape_v >= optsize_v) stop = true;
    }
    if (!stop) {
      // With a ratio in 0..1 the product lies between 0 and T, so it fits an int. At or below 0
      // (an end temperature below 0) it no longer falls, and the schedule ends there.
      const int next = static_cast<int>(T * static_cast<double>(cool));
      if (next >= T) {
        printf("Annealing: the temperature %d no longer falls; the schedule ends.\n", T);
        stop = true;
      }
      T = next;
    }
  }

  const double area = optsize_h * optsize_v;
  printf("\nOptimal Area: %6.2f(normalized), %8.2f\n", area, p_normp->n_frr * area);
  printf("Optimal Wire-length: %6.2f(normalized), %8.2f\n", best.ntlen, best.ntlen * p_normp->n_fr);
  printf("Optimal Via Number: %d\n\n", best.via);

  // Without an accepted move the current solution is the best one.
  if (snapshots == 0) {
    // No move has evaluated the layout in this case, so CalcObj runs before the save, and the
    // caller still receives a solution.
    CalcObj(blka, neta, pada, q, p_llists, p_normp, p);
    SaveOptG(blka, pada, q, p_optdseq, p_optsol);
  }
  free(work);
  return 0;
}
