#include "core/initial.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "core/globals.h"
#include "core/random.h"
#include "floorplan/edits.h"
#include "floorplan/partition.h"

namespace {

[[noreturn]] void SetUpError(const char* msg) {
  printf("%s\n", msg);
  fflush(stdout);
  exit(1);
}

// The pair must hold blocks 1..n: n within the level capacity and the pair's arrays.
void CheckPairSize(const DualSeq* p, int n) {
  char msg[160];
  if (n < 0 || n > FP_MAX_BLOCKS) {
    snprintf(msg, sizeof msg, "The design has %d blocks; the floorplanner handles 0 to %d.", n, FP_MAX_BLOCKS);
    SetUpError(msg);
  }
  if (p == nullptr || n > p->len) {
    snprintf(msg, sizeof msg, "The sequence pair holds %d blocks, fewer than the design's %d.", p ? p->len : 0, n);
    SetUpError(msg);
  }
}

void SetHeads(DualSeq* p) {
  p->ps[0] = p->ms[0] = 1;
  p->r_ps[0] = p->r_ms[0] = 0;
  p->pps[0] = p->pms[0] = 2147483647;
}

// Level mirror map: a mirrored level of n blocks to its forward level. The head maps to the end
// level, beyond every real level, so that a design of the full capacity still has a sentinel.
void SetMirrorMap(int n) {
  nmate[0] = FP_LEVEL_END;
  nmate[FP_MAX_BLOCKS] = 0;
  for (int i = 1; i <= n && i <= FP_MAX_BLOCKS; i++) nmate[i] = n + 1 - i;
}

// Predecessor links from the successor links, then positions and mirrored positions along each
// sequence from its head; entry 0 of the four position arrays holds n+1.
void FinishPair(DualSeq* p, int n) {
  for (int i = 0; i <= n; i++) {
    p->r_ps[p->ps[i]] = i;
    p->r_ms[p->ms[i]] = i;
  }
  NumberSequence(p->ps, p->pps, p->pr_ps, n);
  NumberSequence(p->ms, p->pms, p->pr_ms, n);
  p->pps[0] = p->pms[0] = p->pr_ps[0] = p->pr_ms[0] = n + 1;
}

// Identity order 1..n in both sequences.
void IdentityOrder(DualSeq* p, int n) {
  p->ps[0] = p->ms[0] = n > 0 ? 1 : 0;
  for (int i = 1; i < n; i++) p->ps[i] = p->ms[i] = i + 1;
  if (n > 0) p->ps[n] = p->ms[n] = 0;
}

// Exchanges elements a and b of one sequence (links, positions and mirrored positions).
void SwapInSequence(int* s, int* r, int* pos, int* rpos, int a, int b) {
  if (a == b) return;
  if (s[b] == a) std::swap(a, b);
  if (s[a] == b) {
    int pa = r[a], nb = s[b];
    s[pa] = b;
    r[b] = pa;
    s[b] = a;
    r[a] = b;
    s[a] = nb;
    r[nb] = a;
  } else {
    int pa = r[a], na = s[a], pb = r[b], nb = s[b];
    s[pa] = b;
    r[na] = b;
    s[pb] = a;
    r[nb] = a;
    s[b] = na;
    r[b] = pa;
    s[a] = nb;
    r[a] = pb;
  }
  std::swap(pos[a], pos[b]);
  std::swap(rpos[a], rpos[b]);
}

// Rectangles that overlap or touch in both x and y.
bool Touch(const BLOCK* a, const BLOCK* b) {
  bool x = !(a->x > b->x + b->w) && !(b->x > a->x + a->w);
  bool y = !(a->y > b->y + b->h) && !(b->y > a->y + a->h);
  return x && y;
}

// One sweep over the neighbours of sequence (s, pos, rpos); `other` is compared and edited
// by position in the second sequence (os, or, opos, orpos).
void ImproveAlong(BLOCK** blka, int* s, int* r, int* pos, int* rpos, int* os, int* orr, int* opos, int* orpos) {
  int a = s[0];
  if (a == 0) return;
  int b = s[a];
  while (b != 0) {
    const BLOCK* ba = blka[a];
    const BLOCK* bb = blka[b];
    if (ba != nullptr && bb != nullptr && Touch(ba, bb)) {
      double hs = ba->h + bb->h, ws = ba->w + bb->w;
      bool a_first = opos[a] < opos[b];
      if ((a_first && hs > ws) || (!a_first && hs < ws)) {
        SwapInSequence(os, orr, opos, orpos, a, b);
        SwapInSequence(s, r, pos, rpos, a, b);
        b = s[a];  // go on after a
        continue;
      }
    }
    a = b;
    b = s[b];
  }
}

// The set-up shared by one and several tiers.
void SetUpOutline(BLOCK** blka, DualSeq* p_dualseq, NORMPARA* p_normp, FPPARAMETERS* p_param, bool multi) {
  char msg[200];
  BLOCK* design = blka != nullptr ? blka[0] : nullptr;
  if (design == nullptr) SetUpError("Initial set-up: no design record.");
  const int n = design->blk_no;
  if (n < 1) SetUpError("The design has no blocks; there is no outline to set up.");
  CheckPairSize(p_dualseq, n);
  if (!(p_param->aspect_ratio > 0)) {
    snprintf(msg, sizeof msg, "aspect_ratio is %g; it must be above 0 (set it in fl.prm).", p_param->aspect_ratio);
    SetUpError(msg);
  }
  if (tier_no < 1) {
    snprintf(msg, sizeof msg, "The tier count is %d; it must be at least 1.", tier_no);
    SetUpError(msg);
  }
  for (int i = 1; i <= n; i++) {
    if (blka[i] == nullptr || blka[i]->p_blkc == nullptr) {
      snprintf(msg, sizeof msg, "Initial set-up: block %d is missing or has no block class.", i);
      SetUpError(msg);
    }
  }
  const double n_fr = p_normp != nullptr ? p_normp->n_fr : 1.0;
  const double n_frr = p_normp != nullptr ? p_normp->n_frr : 1.0;

  // 1-3. Total area (each block's area taken positive), core area and the outline of one tier.
  optsize_h = optsize_v = 2147483647.0;
  zarea_all = 0.0;
  int d_sum = 0;
  for (int i = 1; i <= n; i++) {
    zarea_all += std::fabs(blka[i]->area);
    d_sum += blka[i]->d;
  }
  const double zcore = (1 + p_param->sparearea / 100) * zarea_all;
  const double W = std::sqrt(p_param->aspect_ratio * zcore / tier_no);
  const double H = std::sqrt(zcore / tier_no / p_param->aspect_ratio);
  if (!(zcore > 0) || !std::isfinite(W) || !std::isfinite(H) || !(W > 0) || !(H > 0)) {
    snprintf(msg, sizeof msg, "Total block area %g with sparearea %g gives no outline.", zarea_all,
             p_param->sparearea);
    SetUpError(msg);
  }
  design->w = W;
  design->h = H;
  shape_h = W;
  shape_v = H;

  // 4. One tier: every record may use the whole outline.
  if (!multi) {
    for (int i = 0; i <= n; i++) {
      blka[i]->x0_max = blka[i]->x_max = W;
      blka[i]->y0_max = blka[i]->y_max = H;
    }
  }

  // 5. Report.
  p_param->dltmin = 0;
  printf("Total  Cell Area = %14.0f\n", zarea_all * n_frr);
  printf("Active Core Area = %14.0f\n", zcore * n_frr);
  if (!multi) {
    // The one-tier outline is not expanded, and its expansion is reported as the cell area
    // over itself: 1.000 for every design (the set-up has rejected one without area).
    double ex = std::sqrt(zarea_all / zarea_all);
    printf("         Expand  = %6.3f X%6.3f\n\n", ex, ex);
  } else {
    printf("Fixed-outline: %f X  %f\n", W * n_fr, H * n_fr);
  }

  // 6. Sizes from the classes, negative sides made positive.
  double area_sum = 0.0;
  for (int i = 1; i <= n; i++) {
    BLOCK* b = blka[i];
    BLOCKCLASS* c = b->p_blkc;
    if (c->w < 0) c->w = -c->w;
    if (c->h < 0) c->h = -c->h;
    b->w = ndsiz1_x[i] = c->w;
    b->h = ndsiz1_y[i] = c->h;
    area_sum += b->w * b->h;
  }
  p_param->zarea_all_exp = area_sum;
  zarea_all = area_sum;
  design->area = zarea_all;
  design->d = d_sum;

  // 7. The first sequence pair.
  if (multi)
    GenMultiTierByPartition(p_dualseq, blka, tier_no, p_param);
  else
    Generate_SP(p_dualseq);

  // 8. Ranges for both orientations and the slack to the outline.
  for (int i = 1; i <= n; i++) {
    BLOCK* b = blka[i];
    const double cw = b->p_blkc->w, ch = b->p_blkc->h;
    ndofs0_x[i] = (ndsiz1_x[i] - cw) / 2;
    ndofs0_y[i] = (ndsiz1_y[i] - ch) / 2;
    const double x0min = b->x0_min, y0min = b->y0_min, x0max = b->x0_max, y0max = b->y0_max;
    ndpos1_x_min[i] = std::max(0.0, x0min - ndofs0_y[i]);
    ndpos1_y_min[i] = std::max(0.0, y0min - ndofs0_x[i]);
    ndpos1_x_max[i] = std::max(0.0, x0max - ndofs0_y[i] - ch);
    ndpos1_y_max[i] = std::max(0.0, y0max - ndofs0_x[i] - cw);
    b->x0_min = std::max(0.0, x0min - ndofs0_x[i]);
    b->y0_min = std::max(0.0, y0min - ndofs0_y[i]);
    b->x0_max = std::max(0.0, x0max - ndofs0_x[i] - cw);
    b->y0_max = std::max(0.0, y0max - ndofs0_y[i] - ch);
    if (b->fixed == 3) {
      b->x0_max = b->x0_min;
      b->y0_max = b->y0_min;
      ndpos1_x_max[i] = ndpos1_x_min[i];
      ndpos1_y_max[i] = ndpos1_y_min[i];
    }
    // Orientation: a movable block starts unturned; a fixed one keeps its own, turned with
    // its turned range when dir is 1.
    if (b->fixed < 2) b->dir = 0;
    SetBlockShape(b, b, i, b->fixed >= 2 && b->dir == 1 ? 1 : 0);
    ndpos_x_lft[i] = shape_h - b->x_max - b->w;
    ndpos_y_top[i] = shape_v - b->y_max - b->h;
  }
}

}  // namespace

int InitData(BLOCK** blka, PIN** pada, DualSeq* p_dualseq, NORMPARA* p_normp, FPPARAMETERS* p_param) {
  (void)pada;
  SetUpOutline(blka, p_dualseq, p_normp, p_param, false);
  return 0;
}

int InitDataForMultiTiers(BLOCK** blka, PIN** pada, DualSeq* p_dualseq, NORMPARA* p_normp, FPPARAMETERS* p_param) {
  (void)pada;
  SetUpOutline(blka, p_dualseq, p_normp, p_param, true);
  return 0;
}

int Generate_SP(DualSeq* p_dualseq) {
  const int n = p_dualseq->len;
  CheckPairSize(p_dualseq, n);
  int* ps = p_dualseq->ps;
  int* ms = p_dualseq->ms;
  SetHeads(p_dualseq);
  SetMirrorMap(n);
  IdentityOrder(p_dualseq, n);
  // n/2 exchanges, the last (k = 0) on the positive sequence. Exchanging the successors of c
  // and d swaps the two elements that follow them, so each sequence stays one cycle through 0.
  for (int k = n / 2 - 1; k >= 0; k--) {
    int c = static_cast<int>(genrand_int31() % (n + 1));
    int d = static_cast<int>(genrand_int31() % (n + 1));
    if (c == d) continue;
    int* s = k % 2 == 0 ? ps : ms;
    std::swap(s[c], s[d]);
    std::swap(s[s[c]], s[s[d]]);
  }
  FinishPair(p_dualseq, n);
  for (int i = 0; i <= n; i++) p_dualseq->tier[i] = 0;
  return 0;
}

int GenMultiTierByPartition(DualSeq* p_dualseq, BLOCK** blka, int tier_no, FPPARAMETERS* p_param) {
  PartitionIntoTiers(blka[0], tier_no, p_param->init_rand > 0);
  BuildTierGroupedPair(p_dualseq, blka, tier_no);
  return 0;
}

int BuildTierGroupedPair(DualSeq* p_dualseq, BLOCK** blka, int tier_no) {
  BLOCK* design = blka[0];
  const int n = design->blk_no;
  CheckPairSize(p_dualseq, n);
  char msg[160];
  if (tier_no < 1 || tier_no > FP_MAX_TIERS) {
    snprintf(msg, sizeof msg, "The tier count is %d; the floorplanner handles 1 to %d.", tier_no, FP_MAX_TIERS);
    SetUpError(msg);
  }
  // Every block 1..n exactly once in the list, each on a tier 0..tier_no-1.
  std::vector<char> seen(static_cast<size_t>(n) + 1, 0);
  int count = 0;
  for (BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) {
    if (b->id < 1 || b->id > n || seen[b->id]) {
      snprintf(msg, sizeof msg, "Initial set-up: block id %d is outside 1..%d or listed twice.", b->id, n);
      SetUpError(msg);
    }
    seen[b->id] = 1;
    count++;
    if (b->tier < 0 || b->tier >= tier_no) SetUpError("Something wrong when initializing the layer assignment!");
  }
  if (count != n) {
    snprintf(msg, sizeof msg, "Initial set-up: the block list holds %d blocks, the design %d.", count, n);
    SetUpError(msg);
  }
  SetHeads(p_dualseq);
  SetMirrorMap(n);
  int* ps = p_dualseq->ps;
  int* ms = p_dualseq->ms;
  int prev = 0;
  for (int t = 0; t < tier_no; t++) {
    for (BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) {
      if (b->tier != t) continue;
      ps[prev] = b->id;
      prev = b->id;
    }
  }
  ps[prev] = 0;
  for (int i = 0; i <= n; i++) ms[i] = ps[i];
  p_dualseq->tier[0] = 0;
  for (BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) p_dualseq->tier[b->id] = b->tier;
  FinishPair(p_dualseq, n);
  return 0;
}

int GenInitSolForMultiTier(DualSeq* p_dualseq, BLOCK** blka, int tier_no) {
  const int n = blka[0]->blk_no;
  CheckPairSize(p_dualseq, n);
  if (tier_no < 1) SetUpError("The tier count must be at least 1.");
  SetHeads(p_dualseq);
  SetMirrorMap(n);
  IdentityOrder(p_dualseq, n);
  const int q = n / tier_no;
  for (int t = 0; t < tier_no; t++)
    for (int id = q * t + 1; id <= q * t + q; id++) p_dualseq->tier[id] = t;
  for (int id = q * tier_no + 1; id <= n; id++) p_dualseq->tier[id] = tier_no - 1;
  p_dualseq->tier[0] = 0;
  FinishPair(p_dualseq, n);
  return 0;
}

int SetNodeLevel(BLOCK** blka, DualSeq* p_dualseq, FPPARAMETERS* p_param) {
  const int n = blka[0]->blk_no;
  CheckPairSize(p_dualseq, n);
  std::vector<double> kp(static_cast<size_t>(n) + 1), km(static_cast<size_t>(n) + 1);
  for (int i = 1; i <= n; i++) {
    kp[i] = std::trunc(blka[i]->x + blka[i]->y);
    km[i] = std::trunc(blka[i]->y - blka[i]->x);
  }
  // Insertion in id order before the first block whose key is not smaller; the end of the
  // sequence counts as the largest key.
  auto build = [n](int* s, int* r, const std::vector<double>& key) {
    s[0] = 0;
    r[0] = 0;
    for (int id = 1; id <= n; id++) {
      int prev = 0, nd = s[0];
      while (nd != 0 && key[nd] < key[id]) {
        prev = nd;
        nd = s[nd];
      }
      LinkBetween(s, r, prev, id, nd);
    }
  };
  build(p_dualseq->ps, p_dualseq->r_ps, kp);
  build(p_dualseq->ms, p_dualseq->r_ms, km);
  FinishPair(p_dualseq, n);
  SetMirrorMap(n);
  ImproveNodeLevel(blka, p_dualseq, p_param);
  return 0;
}

int ImproveNodeLevel(BLOCK** blka, DualSeq* p_dualseq, FPPARAMETERS* p_param) {
  DualSeq* q = p_dualseq;
  for (int pass = 0; pass < p_param->itrlvl_max; pass++) {
    ImproveAlong(blka, q->ps, q->r_ps, q->pps, q->pr_ps, q->ms, q->r_ms, q->pms, q->pr_ms);
    ImproveAlong(blka, q->ms, q->r_ms, q->pms, q->pr_ms, q->ps, q->r_ps, q->pps, q->pr_ps);
  }
  return 0;
}
