/*
 * Chooses where a block goes back into the sequence pair, and keeps a copy of the best solution. A
 * saved candidate is tried in place: the block is shaped, both axes are repacked incrementally,
 * the pushed blocks get their new corners, the touched nets are measured, and then the old
 * distances and corners are put back. The chains of pushed blocks and touched nets and the saved
 * distances are global arrays, so one trial has to finish its restore before the next begins. The
 * snapshot half copies blocks, pads and sequence arrays out and back as a matching pair.
 */
#include "floorplan/select.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/globals.h"
#include "core/random.h"
#include "floorplan/edits.h"
#include "floorplan/netbox.h"
#include "floorplan/objective.h"
#include "floorplan/search_cost.h"

namespace {

const double kUpper = 2147483647.0;
const int kUpperI = 2147483647;

inline double Max(double a, double b) { return a > b ? a : b; }

// A slot counts as empty only when all three figures hold the sentinel, so a candidate that
// reaches the limit in just one of them is still tried.
bool IsUpperSentinel(const InsPtCands* ip, int i) {
  return ip->optacost[i] == kUpper && ip->optntlen[i] == kUpper && ip->optcellvia[i] == kUpperI;
}

// Puts the nets of every block of a modified-block chain on the net chain, each net once.
void PushChainNets(const NetBoxes& boxes, const int* chain) {
  // Index 0 is the head of the chain and -1 its end. The moving block is on the chain too and is
  // not skipped here, because its nets change with each candidate.
  for (int k = chain[0]; k != -1; k = chain[k]) {
    for (const int* id = boxes.BlockNetsBegin(k); id != boxes.BlockNetsEnd(k); ++id) {
      // Zero means not on the chain. The last net holds the end mark -1, which is non-zero as
      // well, so it is recognised too. Pushing nets 4 and 7 onto an empty chain gives ntmodfl[4] =
      // -1, ntmodfl[7] = 4 and head 7.
      if (ntmodfl[*id] != 0) continue;
      ntmodfl[*id] = ntmodfl[0];
      ntmodfl[0] = *id;
    }
  }
}

// The pushed blocks at their new corners, with the overshoot of the fixed ones past their
// ranges; then the moving block at the corner of the candidate. Returns the overshoots.
void PlaceChains(BLOCK** blka, const DualSeq* q, const LevelList* L, const BLOCK* mc, double* gh, double* gv) {
  const int mv = mc->id;
  *gh = *gv = 0.0;
  for (int k = ndmodfl_h[0]; k != -1; k = ndmodfl_h[k]) {
    // The moving block's new edge is stored at level 0, not at the level of its own sequence
    // position, so it is left out here and placed after both loops.
    if (k == mv) continue;
    BLOCK* b = blka[k];
    // Distances are far edges, so the corner is the edge less the size: an edge of 30 and a width
    // of 12 give x = 18.
    b->x = L->ldst_r[q->pr_ms[k]] - b->w;
    if (b->fixed > 0) *gh += Max(0.0, b->x - b->x_max);
  }
  for (int k = ndmodfl_v[0]; k != -1; k = ndmodfl_v[k]) {
    if (k == mv) continue;
    BLOCK* b = blka[k];
    b->y = L->ldst_b[q->pms[k]] - b->h;
    if (b->fixed > 0) *gv += Max(0.0, b->y - b->y_max);
  }
  BLOCK* mb = blka[mv];
  mb->x = L->ldst_r[0] - mc->w;
  mb->y = L->ldst_b[0] - mc->h;
  if (mc->fixed) {
    *gh += Max(0.0, mb->x - mc->x_max);
    *gv += Max(0.0, mb->y - mc->y_max);
  }
}

// Level distances back to the packing without the moving block, and the pushed blocks back at
// their corners. The moving block keeps the corner of the last candidate: its own level is not
// part of that packing.
void RestoreChains(BLOCK** blka, const DualSeq* q, LevelList* L, int mv) {
  for (int k = ndmodfl_h[0]; k != -1; k = ndmodfl_h[k]) {
    if (k == mv) continue;
    const int lv = q->pr_ms[k];
    // Only the levels on the chain were raised by the last repacking, so only their saved values
    // are current; other entries of ldstr_sav may stem from an earlier candidate.
    L->ldst_r[lv] = ldstr_sav[lv];
    blka[k]->x = L->ldst_r[lv] - blka[k]->w;
  }
  for (int k = ndmodfl_v[0]; k != -1; k = ndmodfl_v[k]) {
    if (k == mv) continue;
    const int lv = q->pms[k];
    L->ldst_b[lv] = ldstb_sav[lv];
    blka[k]->y = L->ldst_b[lv] - blka[k]->h;
  }
}

// Both incremental repackings of one candidate.
void Repack(BLOCK** blka, DualSeq* q, LevelList* L, const BLOCK* mc, int ida, int idb, int tier, double dltmin,
            double* height, double* width) {
  // The horizontal axis counts ms from its other end, so its insertion level is n - idb: with n =
  // 10 and idb = 4 the vertical pass gets level 4 and the horizontal one level 6.
  const int n = blka[0]->blk_no;
  const int mv = mc->id;
  *height = static_cast<double>(UpDist(mv, blka, 1, q->ps, q->pps, q->pms, q->tier, L->ldst_b, ldstb_sav, ndmodfl_v,
                                       ida, idb, tier, mc->y_min, mc->h, dltmin));
  *width = static_cast<double>(UpDist(mv, blka, 0, q->ps, q->pps, q->pr_ms, q->tier, L->ldst_r, ldstr_sav, ndmodfl_h,
                                      ida, n - idb, tier, mc->x_min, mc->w, dltmin));
}

// Orientation in which the moving block's pins are measured: the candidate's, unless the block
// keeps its own (fixed above 1).
NetBoxes::Override MovingPinsFor(const BLOCK* mc, const BLOCK* mb, int d) {
  return NetBoxes::Override{mc->id, mc->fixed <= 1 ? d : mb->dir, mc->w, mc->h};
}

}  // namespace

// The running best lives in p_ipcands itself: its figures are overwritten when a candidate wins,
// and the next candidate is compared with them. Wire length is the base total plus the changes of
// the touched nets, so untouched nets need no work per candidate.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
double SelectInsPoint(BLOCK* p_movcell, InsPtCands* p_ipcands, BLOCK** blka, NET** neta, PIN** pada,
                      DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  BLOCK* mc = p_movcell;
  InsPtCands* ip = p_ipcands;
  DualSeq* q = p_dualseq;
  LevelList* L = p_llists;
  FPPARAMETERS* p = p_param;
  const int mv = mc->id;
  BLOCK* mb = blka[mv];
  const bool wire = p->opt_wire != 0;
  const bool nets = wire && blka[0]->p_inet != nullptr && neta != nullptr;
  NetBoxes& boxes = MoveNetBoxes();

  // Lengths are measured from lower-left corners of the packing without the moving block.
  SetCellPos(mxdsth, mxdstv, 0, blka, pada, q, L, p_normp);

  // Current length of every net.
  double Lh = 0.0, Lv = 0.0;
  if (nets) {
    AttachMoveNetBoxes(neta, ntmax, blka, blka[0]->blk_no);
    // This has to follow SetCellPos, so that the base lengths belong to the corners of the packing
    // without the moving block.
    boxes.Refresh(p->pin_at_center);
    for (int i = 1; i <= ntmax; ++i) {
      // PushChainNets takes a non-zero mark as already chained, so the marks must be zero before
      // the first candidate.
      ntmodfl[i] = 0;
      ntlna_h[i] = ntlna_v[i] = 0.0;
      if (!boxes.HasPins(i)) continue;
      ntlna_h[i] = Fnetlen(boxes.ExtentX(i), boxes.Weight(i), p);
      ntlna_v[i] = Fnetlen(boxes.ExtentY(i), boxes.Weight(i), p);
      Lh += ntlna_h[i];
      Lv += ntlna_v[i];
    }
  }

  ip->opopt = 0;
  // Slots are counted from 1, and the last one visited is at most FP_IPCAND_SLOTS - 2, however
  // large opmax is.
  const int top = ip->opmax < FP_IPCAND_SLOTS - 1 ? ip->opmax : FP_IPCAND_SLOTS - 2;
  for (int i = 1; i <= top; ++i) {
    if (IsUpperSentinel(ip, i)) continue;
    int d = ip->optdir[i];
    if (wire && !p->pin_at_center) {
      // The mask 6 can flip only bits 1 and 2. Bit 0, on which the shape depends, stays, so the
      // saved height and width still apply: orientation 1 becomes 1, 3, 5 or 7.
      d ^= static_cast<int>(genrand_int32() & 6);
      ip->optdir[i] = d;
    }
    const int ida = ip->optida[i], idb = ip->optidb[i], tier = ip->opttier[i], v = ip->optvia[i];
    // The area cost uses these sizes saved with the candidate; the repacking below is needed for
    // the corners, the overshoots and the list of touched nets.
    const double height = ip->optdstv[i], width = ip->optdsth[i];
    // Repack reads the size and lower range of mc, so the shape of this orientation has to be set
    // first.
    SetBlockShape(mc, mb, mc->id, d);

    ntmodfl[0] = -1;
    double hv, hh;
    Repack(blka, q, L, mc, ida, idb, tier, p->dltmin, &hv, &hh);
    if (nets) {
      PushChainNets(boxes, ndmodfl_v);
      PushChainNets(boxes, ndmodfl_h);
    }
    double gh, gv;
    PlaceChains(blka, q, L, mc, &gh, &gv);

    double lh = Lh, lv = Lv;
    if (nets) {
      const NetBoxes::Override mp = MovingPinsFor(mc, mb, d);
      for (int k = ntmodfl[0]; k != -1;) {
        double ex, ey;
        boxes.Extent(k, mp, p->pin_at_center, &ex, &ey);
        // With a base total of 100, a net going from 12 to 15 gives 103. The moving block's nets
        // are on the chain for each candidate, so whatever base length they were given cancels
        // out.
        lh += Fnetlen(ex, boxes.Weight(k), p) - ntlna_h[k];
        lv += Fnetlen(ey, boxes.Weight(k), p) - ntlna_v[k];
        const int nx = ntmodfl[k];
        // The link is read before it is cleared. A net left marked would be passed over by
        // PushChainNets for the next candidate.
        ntmodfl[k] = 0;
        k = nx;
      }
    }

    const double a = searchcost::MoveAreaCost(height, width, p);

    // The first usable candidate is taken without a comparison, because the list's figures are not
    // yet those of a candidate. After that the gain must be above 0, so a tie keeps the earlier
    // one. An area cost falling from 200 to 150 is a relative change of -50 / 200 = -0.25 and
    // counts as a gain of 0.25 times its weight.
    if (ip->opopt == 0 || improvement(ip->acost, a, ip->ntlen_h + ip->ntlen_v, lh + lv, ip->vias,
                                      v + inter_layer_vias, p) > 0) {
      ip->opopt = i;
      ip->ntlen_h = lh;
      ip->ntlen_v = lv;
      ip->ngap_h = gh;
      ip->ngap_v = gv;
      ip->vias = v + inter_layer_vias;
      ip->acost = a;
    }
    // UpDist compares with the edges of the packing without the moving block, so they must be back
    // before the next candidate is packed.
    RestoreChains(blka, q, L, mv);
  }

  if (ip->opopt == 0) return kUpper;
  const int c = ip->opopt;
  // The rest of the floorplan can be larger than the candidate's figure: 90 against an mxdstv of
  // 110 gives H = 110, and with shape_v = 100 an excess of 10.
  const double H = Max(ip->optdstv[c], mxdstv);
  const double W = Max(ip->optdsth[c], mxdsth);
  const double ev = Max(0.0, H - shape_v);
  const double eh = Max(0.0, W - shape_h);
  return ObjValueT(ev, eh, H, W, ip->ntlen_v, ip->ntlen_h, p) + ObjValueTF(ip->ngap_h, ip->ngap_v, p);
}

// Unlike the selection, this packs the whole pair first and sums the nets from scratch, so it
// needs no distances, net marks or base lengths from an earlier call.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
double EvaluateInsPoint(BLOCK* p_movcell, InsPtCands* p_ipcands, BLOCK** blka, NET** neta, PIN** pada,
                        DualSeq* p_dualseq, LevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  static int vpred[FP_LEVELS];
  static int hpred[FP_LEVELS];
  BLOCK* mc = p_movcell;
  InsPtCands* ip = p_ipcands;
  DualSeq* q = p_dualseq;
  LevelList* L = p_llists;
  FPPARAMETERS* p = p_param;
  const int mv = mc->id;
  BLOCK* mb = blka[mv];
  if (IsUpperSentinel(ip, 1)) return kUpper;

  // Besides the level distances this sets mxdstv and mxdsth, which both SetCellPos and the excess
  // further down read.
  CalCoords(blka, q, mv, L, p_btree, p_rtree, vpred, hpred, &mxdstv, &mxdsth);
  SetCellPos(mxdsth, mxdstv, 0, blka, pada, q, L, p_normp);

  const int tier = ip->opttier[1];
  int v = 0;
  // The via change is the difference between the counts on the two tiers, and stays 0 when the
  // block keeps its tier.
  if (tier != q->tier[mv])
    v = CountInterLayerViasForCell(mc, q, tier, tier_no) - CountInterLayerViasForCell(mc, q, q->tier[mv], tier_no);
  ip->optvia[1] = v;

  const int d = ip->optdir[1];
  SetBlockShape(mc, mb, mc->id, d);
  double height, width;
  Repack(blka, q, L, mc, ip->optida[1], ip->optidb[1], tier, p->dltmin, &height, &width);
  ip->optdstv[1] = height;
  ip->optdsth[1] = width;
  double gh, gv;
  PlaceChains(blka, q, L, mc, &gh, &gv);

  double lh = 0.0, lv = 0.0;
  if (neta != nullptr) {
    const NetBoxes& boxes = AttachMoveNetBoxes(neta, ntmax, blka, blka[0]->blk_no);
    const NetBoxes::Override mp = MovingPinsFor(mc, mb, d);
    for (int i = 1; i <= ntmax; ++i) {
      double ex, ey;
      if (!boxes.Extent(i, mp, p->pin_at_center, &ex, &ey)) continue;
      lh += Fnetlen(ex, boxes.Weight(i), p);
      lv += Fnetlen(ey, boxes.Weight(i), p);
    }
  }
  RestoreChains(blka, q, L, mv);

  const double eh = Max(0.0, Max(mxdsth - shape_h, width - shape_h));
  const double ev = Max(0.0, Max(mxdstv - shape_v, height - shape_v));
  // The via weight enters squared: 20 vias, a change of 3 and a weight of 0.5 add 23 * 0.25 =
  // 5.75.
  const double obj = ObjValueTF(gh, gv, p) + ObjValueT(ev, eh, height, width, lv, lh, p) +
                     (inter_layer_vias + v) * static_cast<double>(p->wgt_via) * p->wgt_via;
  // The limit is one below the sentinel. A larger objective is still returned, but opopt, lengths
  // and overshoots in the list keep their former values.
  if (obj < 2147483646.0) {
    ip->opopt = 1;
    ip->ntlen_h = lh;
    ip->ntlen_v = lv;
    ip->ngap_h = gh;
    ip->ngap_v = gv;
  }
  return obj;
}

// Leaves opmax at 0, so a loop over 1..opmax visits nothing; slot 1 is for a caller that reads it
// directly, as EvaluateInsPoint does. When there is no other block, slot 1 is not touched.
int FindRandomInsPoint(DualSeq* p_dualseq, int ndmax, int tier_no_in, int mvcel, InsPtCands* p_ipcands) {
  (void)tier_no_in;
  const DualSeq* q = p_dualseq;
  InsPtCands* ip = p_ipcands;
  ip->opmax = ip->opopt = 0;
  // Another block must exist to be drawn.
  if (ndmax < 1 || (ndmax == 1 && mvcel == 1)) return 0;
  int r;
  do {
    r = static_cast<int>(genrand_int31() % ndmax) + 1;
  } while (r == mvcel);
  const int rt = q->tier[r];
  // The block drawn can lie anywhere in its run, while the offsets count from the run's start, so
  // the walk goes back to the first block of the tier.
  int first = r;
  while (q->r_ps[first] != 0 && q->tier[q->r_ps[first]] == rt) first = q->r_ps[first];
  int c = 0;
  for (int x = first; x != 0 && q->tier[x] == rt; x = q->ps[x]) ++c;
  // A run of 4 blocks gives c = 5, or 6 on the moving block's own tier. If the run starts after
  // position 10, the positions drawn are 10..14 or 10..15.
  c += rt == q->tier[mvcel] ? 2 : 1;
  const int before = q->r_ps[first];
  const int a = before != 0 ? q->pps[before] : 0;
  // Both positions start from a, which is taken from ps alone; this relies on the tier filling the
  // same stretch of ms.
  ip->optida[1] = a + static_cast<int>(genrand_int31() % c);
  ip->optidb[1] = a + static_cast<int>(genrand_int31() % c);
  ip->optdir[1] = static_cast<int>(genrand_int31() % 8);
  ip->opttier[1] = rt;
  if (ip->optida[1] > ndmax) printf("ida:%d\n", ip->optida[1]);
  return 0;
}

// A file that cannot be opened is passed over silently, with the same return value as success.
int OutputCIPs(InsPtCands* p_ipcands) {
  const InsPtCands* ip = p_ipcands;
  FILE* fp = fopen("cips.txt", "a");
  if (fp == nullptr) return 0;
  fprintf(fp, "opt:%d\n", ip->opopt);
  const int top = ip->opmax < FP_IPCAND_SLOTS ? ip->opmax : FP_IPCAND_SLOTS;
  for (int i = 1; i <= top - 1; ++i) {
    fprintf(fp, "%2d: ", i);
    fprintf(fp, "%8.2f; ", ip->objval[i]);
    fprintf(fp, "%d; %3d; %3d; %4d; ", ip->opttier[i], ip->optida[i], ip->optidb[i], ip->optvia[i]);
    fprintf(fp, "%8.2f; %8.2f; ", ip->optdstv[i], ip->optdsth[i]);
    fprintf(fp, "%16.2f;\n", ip->optdstv[i] * ip->optdsth[i]);
  }
  fprintf(fp, "\n\n");
  fclose(fp);
  return 0;
}

namespace {

// The nine arrays of a pair, entries 0..last.
void CopyPair(DualSeq* to, const DualSeq* from, int last) {
  const size_t bytes = sizeof(int) * static_cast<size_t>(last + 1);
  memcpy(to->ps, from->ps, bytes);
  memcpy(to->ms, from->ms, bytes);
  memcpy(to->r_ps, from->r_ps, bytes);
  memcpy(to->r_ms, from->r_ms, bytes);
  memcpy(to->pps, from->pps, bytes);
  memcpy(to->pms, from->pms, bytes);
  memcpy(to->pr_ps, from->pr_ps, bytes);
  memcpy(to->pr_ms, from->pr_ms, bytes);
  memcpy(to->tier, from->tier, bytes);
}

// Blocks 1..n and pads 1..p that fit the snapshot's arrays.
void SnapshotCounts(BLOCK** blka, int* n, int* p) {
  *n = blka[0]->blk_no;
  if (*n > FP_MAX_BLOCKS) *n = FP_MAX_BLOCKS;
  if (*n < 0) *n = 0;
  *p = blka[0]->pin_no;
  // Pads follow the blocks in the same x and y arrays, so they may take only the entries the
  // blocks leave.
  if (*p > FP_MAX_NODES - *n) *p = FP_MAX_NODES - *n;
  if (*p < 0) *p = 0;
}

}  // namespace

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int SaveOptG(BLOCK** blka, PIN** pada, DualSeq* p_dualseq, DualSeq* p_optdseq, OptSolution* p_optsol) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  optsize_h = mxdstha;
  optsize_v = mxdstva;
  optngap_h = ngap_h;
  optngap_v = ngap_v;
  optngap = ngap_h + ngap_v;
  int n, p;
  SnapshotCounts(blka, &n, &p);
  OptSolution* s = p_optsol;
  for (int i = 1; i <= n; ++i) {
    const BLOCK* b = blka[i];
    s->dir[i] = b->dir;
    s->x[i] = b->x;
    s->y[i] = b->y;
    s->w[i] = b->w;
    s->h[i] = b->h;
  }
  if (pada != nullptr) {
    for (int k = 1; k <= p; ++k) {
      if (pada[k] == nullptr) continue;
      // With 50 blocks, pad 3 is kept at index 53. Null pads leave their entries as they were.
      s->x[n + k] = pada[k]->x;
      s->y[n + k] = pada[k]->y;
    }
  }
  CopyPair(p_optdseq, p_dualseq, n + 1);
  return 0;
}

// The block count must still be the one of the save, because pads are looked up at n + k and the
// sequence arrays are copied up to n + 1.
FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
int RestoreOptG(BLOCK** blka, PIN** pada, DualSeq* p_dualseq, DualSeq* p_optdseq, OptSolution* p_optsol) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  mxdstha = optsize_h;
  mxdstva = optsize_v;
  int n, p;
  SnapshotCounts(blka, &n, &p);
  const OptSolution* s = p_optsol;
  for (int i = 1; i <= n; ++i) {
    BLOCK* b = blka[i];
    b->x = s->x[i];
    b->y = s->y[i];
    // Going from orientation 0 to 5 changes bit 0 and so needs the other range; 0 to 6 does not.
    // The test needs the old dir, so it comes before the saved orientation and size are assigned.
    if (b->fixed <= 1 && (s->dir[i] & 1) != (b->dir & 1)) {
      // The range goes with the orientation, as when the block was inserted.
      SetBlockShape(b, b, i, s->dir[i]);
    }
    b->dir = s->dir[i];
    b->w = s->w[i];
    b->h = s->h[i];
  }
  if (pada != nullptr) {
    for (int k = 1; k <= p; ++k) {
      if (pada[k] == nullptr) continue;
      pada[k]->x = s->x[n + k];
      pada[k]->y = s->y[n + k];
    }
  }
  CopyPair(p_dualseq, p_optdseq, n + 1);
  return 0;
}

OptSolution* NewOptSolution() {
  OptSolution* p = static_cast<OptSolution*>(calloc(1, sizeof(OptSolution)));
  if (p == nullptr) DclError("Failed to allocate memory for the best-solution snapshot!");
  return p;
}

int InitMoveWorkAreas(OptSolution** pp_optsol, InsPtCands** pp_ipcands) {
  MoveNetBoxes().Clear();
  *pp_optsol = NewOptSolution();
  // In this case *pp_ipcands is left unset, so the caller must not use it.
  if (*pp_optsol == nullptr) return 0;
  *pp_ipcands = NewInsPtCands();
  if (*pp_ipcands == nullptr) {
    free(*pp_optsol);
    *pp_optsol = nullptr;
    return 0;
  }
  return 1;
}

void ReleaseMoveWorkAreas(OptSolution* p_optsol, InsPtCands* p_ipcands) {
  MoveNetBoxes().Clear();
  free(p_optsol);
  free(p_ipcands);
}

// The net list is copied as a pointer, so the working copy shares it with the block and does not
// own it. The position is not copied; trial corners are written to the block in blka.
void CopyMovingBlock(BLOCK* work, const BLOCK* b) {
  work->id = b->id;
  work->fixed = b->fixed;
  work->dir = b->dir;
  work->x_min = b->x_min;
  work->x_max = b->x_max;
  work->y_min = b->y_min;
  work->y_max = b->y_max;
  work->w = b->w;
  work->h = b->h;
  work->p_enet_list = b->p_enet_list;
  work->area = b->area;
}
