#include "lefdef/lefdef_input.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/pins.h"
#include "floorplan/clustering.h"
#include "lefdef/def_import.h"
#include "lefdef/lef_import.h"

namespace {

// The scale that brings a class of half-perimeter w + h to 200.
double ScaleTo200(const BLOCKCLASS* cls) {
  double hp = cls->w + cls->h;
  if (hp == 0 || !std::isfinite(hp)) {
    printf("The chip outline of the design has the half-perimeter %g (no DIEAREA and no pad cells?); it cannot be "
           "scaled.\n",
           hp);
    fflush(stdout);
    exit(1);
  }
  return 200.0 / hp;
}

void SetNormPara(NORMPARA* p_normp, double n_f) {
  p_normp->n_f = n_f;
  p_normp->n_fr = 1.0 / n_f;
  p_normp->n_frr = p_normp->n_fr * p_normp->n_fr;
  p_normp->extid = n_f * 9999999 * 0.999999;
}

// The design and its class take the class size times n_f; the design's ranges are scaled too.
void ScaleOutline(BLOCK* design, BLOCKCLASS* dc, double n_f) {
  design->w = dc->w * n_f;
  design->h = dc->h * n_f;
  dc->w = design->w;
  dc->h = design->h;
  design->x0_min *= n_f;
  design->y0_min *= n_f;
  design->x0_max *= n_f;
  design->y0_max *= n_f;
}

// The pad's cell: the first fixed PAD-class component on the last net that named the pad.
BLOCK* PadCellOf(const PIN* pad) {
  if (pad->p_net == nullptr) return nullptr;
  for (const PINLIST* pl = pad->p_net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
    const PIN* pin = pl->p_pin;
    if (pin == nullptr || pin->id != 0 || pin->p_blk == nullptr) continue;
    BLOCK* b = pin->p_blk;
    if (IsPadCell(b)) return b;
  }
  return nullptr;
}

// The box between the inner edges of the pad ring: the smallest far (right, top) edge of any pad
// cell to the largest near (left, bottom) edge.
void SetCoreBox(BLOCK* design, BLOCKCLASS* dc, BLOCK* pad_cells) {
  double minx = design->w, miny = design->h, maxx = 0, maxy = 0;
  for (BLOCK* cell = pad_cells; cell != nullptr; cell = cell->p_nxt) {
    cell->x = cell->x_min;
    cell->y = cell->y_min;
    const BLOCKCLASS* k = cell->p_blkc;
    double cw = k != nullptr ? k->w : 0.0, ch = k != nullptr ? k->h : 0.0;
    if (cell->dir >= 0 && cell->dir <= 7) {
      double fx = cell->x_min + (cell->dir % 2 == 1 ? ch : cw);
      double fy = cell->y_min + (cell->dir % 2 == 1 ? cw : ch);
      if (minx > fx) minx = fx;
      if (miny > fy) miny = fy;
    } else {
      printf("Warning: Error When processing IO PAD!\n");
    }
    if (cell->x_min > maxx) maxx = cell->x_min;
    if (cell->y_min > maxy) maxy = cell->y_min;
  }
  design->x0_min = minx;
  design->y0_min = miny;
  design->x0_max = dc->w;
  design->y0_max = dc->h;
  dc->w = maxx - minx;
  dc->h = maxy - miny;
}

// The chip outline must have a positive, finite width and height: a die of no width or height,
// or a pad ring whose cells leave no box between their inner edges (pad cells on one or
// two sides only), ends the run naming the DEF file.
void CheckOutline(const BLOCKCLASS* dc, const char* deffile, int pad_cells) {
  if (dc->w > 0 && dc->h > 0 && std::isfinite(dc->w) && std::isfinite(dc->h)) return;
  if (pad_cells > 0)
    printf("%s: the chip outline, the core box inside the %d pad cells, is %g x %g microns; it needs a positive "
           "width and height.\n",
           deffile, pad_cells, dc->w, dc->h);
  else
    printf("%s: the chip outline, the die (DIEAREA), is %g x %g microns; it needs a positive width and height.\n",
           deffile, dc->w, dc->h);
  fflush(stdout);
  exit(1);
}

// A fixed cluster holds one fixed component and takes its size from that component's macro: a
// macro missing from the library ends the run naming the component, its macro and both files.
void CheckFixedClasses(const BLOCK* design, const char* lef, const char* def) {
  for (const BLOCK* b = design->p_blk; b != nullptr; b = b->p_nxt) {
    if (b->fixed <= 0 || b->p_blkc != nullptr) continue;
    const BLOCK* comp = b->p_blk != nullptr ? b->p_blk : b;
    const char* macro = MissingMacroOf(comp);
    printf("Warning: Fixed block has no block class! (component %s of %s: its macro %s is not in %s)\n",
           comp->name != nullptr ? comp->name : "?", def, macro != nullptr ? macro : "?", lef);
    fflush(stdout);
    exit(1);
  }
}

}  // namespace

int InputDataFromLefDef(char* inf, char* deffile, char* parfile, BLOCKCLASS* p_blkc_head, BLOCK* p_blk_head,
                        NORMPARA* p_normp, BLOCK** pp_pad_head, NET** pp_net_head) {
  printf("LEF/DEF reading ...\n");
  long t0 = GetCpuTime();
  InputLef(inf, p_blkc_head);
  p_blk_head->p_blkc = p_blkc_head;
  InputDef(deffile, p_blk_head);
  printf("Reading done.(Time consumed:%d s)\n", static_cast<int>((GetCpuTime() - t0) / 1000));
  printf("Number of Nets: %d\n", p_blk_head->net_no);
  printf("Number of Components: %d\n", p_blk_head->blk_no);
  printf("Number of Pins:%d\n", p_blk_head->pin_no);

  // Every chip pad finds its pad cell through the last net that named it.
  for (PIN* pad = p_blk_head->p_pin; pad != nullptr; pad = pad->p_nxt) {
    BLOCK* cell = PadCellOf(pad);
    if (cell != nullptr) pad->p_blk = cell;
  }

  SetClusteringSource(deffile);
  if (parfile != nullptr) {
    printf("Reading partition ......\n");
    ReadPartition(p_blk_head, parfile, pp_pad_head, pp_net_head);
    printf("Reading partition done.\n");
  } else {
    printf("Partitioning ......\n");
    long t1 = GetCpuTime();
    Partition(p_blk_head, 10, pp_pad_head, pp_net_head);
    printf("Partitioning done.(Time consumed:%d s)\n", static_cast<int>((GetCpuTime() - t1) / 1000));
  }

  CheckFixedClasses(p_blk_head, inf, deffile);
  SetBlockDimension(p_blk_head);
  p_blk_head->area = 0;
  for (const BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) p_blk_head->area += b->area;

  if (*pp_pad_head != nullptr) SetCoreBox(p_blk_head, p_blkc_head, *pp_pad_head);
  int pad_cells = 0;
  for (const BLOCK* cell = *pp_pad_head; cell != nullptr; cell = cell->p_nxt) pad_cells++;
  CheckOutline(p_blkc_head, deffile, pad_cells);

  SetExtPinPositions(p_blk_head);
  for (PIN* pad = p_blk_head->p_pin; pad != nullptr; pad = pad->p_nxt) pad->p_blk = p_blk_head;

  double n_f = ScaleTo200(p_blkc_head);
  SetNormPara(p_normp, n_f);
  ScaleOutline(p_blk_head, p_blkc_head, n_f);

  Normalize(p_blk_head, p_normp);
  return 0;
}

int Normalize(BLOCK* p_blk_head, NORMPARA* p_normp) {
  if (p_blk_head == nullptr || p_normp == nullptr || p_blk_head->p_blkc == nullptr) return 0;
  BLOCKCLASS* dc = p_blk_head->p_blkc;
  double n_f = ScaleTo200(dc);
  SetNormPara(p_normp, n_f);
  ScaleOutline(p_blk_head, dc, n_f);
  for (BLOCKCLASS* k = dc->p_blkc; k != nullptr; k = k->p_nxt) {
    k->w *= n_f;
    k->h *= n_f;
    for (PINCLASS* pc = k->p_pinc; pc != nullptr; pc = pc->p_nxt) {
      pc->x *= n_f;
      pc->y *= n_f;
    }
  }
  for (BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) {
    b->area *= n_f * n_f;
    b->w_min *= n_f;
    b->h_min *= n_f;
    if (b->fixed > 0) {
      b->x_min = b->x_min * n_f - p_blk_head->x0_min;
      b->x_max = b->x_max * n_f - p_blk_head->x0_min;
      b->y_min = b->y_min * n_f - p_blk_head->y0_min;
      b->y_max = b->y_max * n_f - p_blk_head->y0_min;
      b->x0_min = b->x_min;
      b->y0_min = b->y_min;
      b->x0_max = b->x_max;
      b->y0_max = b->y_max;
    } else {
      b->x0_max = p_blk_head->w;
      b->y0_max = p_blk_head->h;
    }
  }
  for (PIN* pad = p_blk_head->p_pin; pad != nullptr; pad = pad->p_nxt) {
    if (pad->p_pinc == nullptr) continue;
    pad->x = pad->p_pinc->x;
    pad->y = pad->p_pinc->y;
  }
  return 1;
}
