/*
 * Writes one plot file per layer or tier, each built from closed boxes and short lines separated
 * by blank lines. Both entry points name the file from the design and the index, open it, draw the
 * chip outline first and then add their marks, scaling every coordinate by n_fr on the way out.
 * They only read the grid and the via lists, so the plots show the state at the moment of the
 * call.
 */
#include "via/variants/via_plots.h"

#include <cstdio>
#include <string>

#include "core/globals.h"
#include "via/record_file.h"

namespace {

std::string PlotName(const char* format, const BLOCK* design, int k) {
  const char* name = design->name != nullptr ? design->name : "";
  // The first call has no buffer and just returns the length needed, so a long design name is not
  // cut. A negative result, an encoding error, ends as an empty name.
  const int n = snprintf(nullptr, 0, format, name, k);
  std::string out(static_cast<size_t>(n > 0 ? n : 0) + 1, '\0');
  snprintf(&out[0], out.size(), format, name, k);
  out.resize(out.size() - 1);
  return out;
}

// A point; the cell marks write their y value with the zero flag ("%0.f", the same digits).
void WritePoint(FILE* fp, double x, double y, bool zero_flag) {
  if (zero_flag) fprintf(fp, "%.0f %0.f\n", x, y);
  else fprintf(fp, "%.0f %.0f\n", x, y);
}

// The closed polygon (lx, ly), (lx, ry), (rx, ry), (rx, ly), (lx, ly), then the blank lines
// that end a data block.
void WriteBox(FILE* fp, double lx, double ly, double rx, double ry, bool zero_flag) {
  WritePoint(fp, lx, ly, zero_flag);
  WritePoint(fp, lx, ry, zero_flag);
  WritePoint(fp, rx, ry, zero_flag);
  WritePoint(fp, rx, ly, zero_flag);
  WritePoint(fp, lx, ly, zero_flag);
  fprintf(fp, "\n\n");
}

void WriteOutline(FILE* fp, const BLOCK* design, double n_fr) {
  WriteBox(fp, 0.0, 0.0, design->w * n_fr, design->h * n_fr, false);
}

}  // namespace

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
void OutputViaPosition(BLOCK* p_blk_head, SIGVIA** layervia, int tier_no, NORMPARA* p_normp) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const double f = p_normp->n_fr;
  for (int i = 1; i < tier_no; i++) {
    const std::string path = PlotName("via_placment_%s_%d.txt", p_blk_head, i);
    FILE* fp = OpenRecord(path.c_str(), "w");
    if (fp == nullptr) continue;
    WriteOutline(fp, p_blk_head, f);
    for (const SIGVIA* v = layervia[i]; v != nullptr; v = v->p_nxt) {
      const SIGGRID* g = v->p_grid;
      if (g == nullptr) continue;
      WritePoint(fp, g->x * f, g->y * f, true);
      WritePoint(fp, g->x * f, (g->y + g->dy) * f, true);
      fprintf(fp, "\n\n");
    }
    fclose(fp);
  }
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
void OutputViaDistribution(BLOCK* p_blk_head, SIGGRID**** p_sgrid, SGDIM* p_gdim, int tier_no, NORMPARA* p_normp) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const double f = p_normp->n_fr;
  for (int i = 0; i < tier_no; i++) {
    const std::string path = PlotName("via_dist_%s_%d.gp", p_blk_head, i);
    FILE* fp = OpenRecord(path.c_str(), "w");
    if (fp == nullptr) continue;
    fprintf(fp, "set nokey\n\n\n");
    fprintf(fp, "plot '-' w l\n");
    WriteOutline(fp, p_blk_head, f);
    for (const BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) {
      if (b->tier != i) continue;
      // Both sides move in by size_expand: with x 10, w 8 and size_expand 1 the box runs from 11
      // to 17 before scaling.
      const double lx = (b->x + size_expand) * f, ly = (b->y + size_expand) * f;
      const double rx = (b->x + b->w - size_expand) * f, ry = (b->y + b->h - size_expand) * f;
      WriteBox(fp, lx, ly, rx, ry, false);
    }
    for (int x = 0; x < p_gdim->grid_x; x++) {
      for (int y = 0; y < p_gdim->grid_y; y++) {
        const SIGGRID* c = p_sgrid[i][x][y];
        // Cells whose count GiveCapacityBack has already set to 0 are not drawn.
        if (c->via_num <= 0) continue;
        WriteBox(fp, c->x * f, c->y * f, (c->x + c->dx) * f, (c->y + c->dy) * f, true);
      }
    }
    // The points are inline data of plot '-'; this line ends them so that the pause is read as a
    // command.
    fprintf(fp, "EOF\n\n");
    fprintf(fp, "pause -1 'Press any key'\n");
    fclose(fp);
  }
}
