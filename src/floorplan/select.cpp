#include "floorplan/select.h"

int SetCellPos(double dsth, double dstv, int fl, BLOCK** blka, PIN** pada, DualSeq* p_dualseq, LevelList* p_llists,
               NORMPARA* p_normp) {
  (void)p_normp;
  const int n = blka[0]->blk_no;
  const int* pms = p_dualseq->pms;
  const int* pr_ms = p_dualseq->pr_ms;
  const double* ldst_b = p_llists->ldst_b;
  const double* ldst_r = p_llists->ldst_r;
  for (int i = 1; i <= n; ++i) {
    BLOCK* b = blka[i];
    if (b == nullptr) continue;
    if (fl == 0) {
      b->x = ldst_r[pr_ms[i]] - b->w;
      b->y = ldst_b[pms[i]] - b->h;
    } else {
      b->x = ldst_r[pr_ms[i]] - b->w / 2;
      b->y = ldst_b[pms[i]] - b->h / 2;
    }
  }
  if (pada == nullptr) return 0;
  const int p = blka[0]->pin_no;
  for (int k = 1; k <= p; ++k) {
    PIN* pad = pada[k];
    if (pad == nullptr || pad->p_pinc == nullptr) continue;
    pad->x = pad->p_pinc->x * dsth;
    pad->y = pad->p_pinc->y * dstv;
  }
  return 0;
}
