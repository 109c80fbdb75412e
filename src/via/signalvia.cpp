#include "via/signalvia.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <istream>
#include <new>
#include <ostream>

#include "core/globals.h"

double sigvia_size = 25.0;
double signalvia_sizex = 5.0;
double signalvia_sizey = 5.0;
double lm_upper_bound = 2147483647.0;
bool ub_change = false;

double defect_pro = 0;
double cluster_coef = 0;
int Ngs = 0;
double Target_Yield = 0;

std::vector<std::vector<SIGVIA*>> f_TSV;
std::vector<int> f_TSV_num;
std::vector<std::vector<SIGSTSV*>> s_TSV;
std::vector<int> s_TSV_num;
std::vector<int> cluster_center_num;
std::vector<std::vector<FaultFTSV>> faultFtsv;

std::ostream& operator<<(std::ostream& os, const leda_pnode& p) { return os << static_cast<int>(p.utype) << p.id; }
std::istream& operator>>(std::istream& is, leda_pnode&) { return is; }
std::ostream& operator<<(std::ostream& os, const leda_pedge& p) { return os << p.cap << p.cost; }
std::istream& operator>>(std::istream& is, leda_pedge& p) { return is >> p.cap >> p.cost; }

namespace {

[[noreturn]] void OutOfMemory(const char* line) {
  fputs(line, stdout);
  exit(1);
}

// An array of n value-initialised T, or the end of the run after `line`.
template <class T>
T* NewArray(std::size_t n, const char* line) {
  T* p = new (std::nothrow) T[n == 0 ? 1 : n]();
  if (p == nullptr) OutOfMemory(line);
  return p;
}

SIGGRID* AllocCell() {
  SIGGRID* p = new (std::nothrow) SIGGRID();
  if (p == nullptr) OutOfMemory("Error: Failed to malloc memory!\n");
  return p;
}

void FreeSpareList(SIGGRID* p_grid) {
  for (STSVLIST* p = p_grid->s_nxt; p != nullptr;) {
    STSVLIST* nx = p->s_nxt;
    delete p;
    p = nx;
  }
  p_grid->s_nxt = nullptr;
}

// Largest grid count per dimension that the builder accepts from the parameters.
const double kMaxGridCount = 100000.0;

// A grid count given by "fl.prm" outside 1..kMaxGridCount ends the run naming the keyword.
void CheckGridCount(int count, const char* keyword) {
  if (count >= 1 && count <= kMaxGridCount) return;
  printf("Error: %s %d is outside 1..%.0f (via grid cells per side)\n", keyword, count, kMaxGridCount);
  exit(1);
}

// The count that a cell size of "fl.prm" (setSizeOrDim 1) gives on a chip side: likewise.
void CheckGridCount(double count, const char* keyword, double size, const char* what, double side) {
  if (count >= 1.0 && count <= kMaxGridCount) return;
  printf("Error: %s %g (setSizeOrDim 1) gives %.0f via grid %s on a chip side of %g; 1 to %.0f are allowed\n",
         keyword, size, count, what, side, kMaxGridCount);
  exit(1);
}

// Cells of one tier's grid (500 x 500): each cell is a record of its own, allocated one by one,
// so the product of the two counts bounds the grid's memory.
const double kMaxGridCells = 250000.0;

// A grid of more cells per tier than kMaxGridCells ends the run naming the keywords that size it.
void CheckGridCells(const FPPARAMETERS* p, double gx, double gy, double W, double H) {
  if (gx * gy <= kMaxGridCells) return;
  if (p->sv_gridsize_set != 0)
    printf("Error: signalvia_sizex %g x signalvia_sizey %g (setSizeOrDim 1) give %.0f x %.0f = %.0f via grid cells "
           "per tier on a chip of %g x %g; at most %.0f are allowed\n",
           p->sv_sizex, p->sv_sizey, gx, gy, gx * gy, W, H, kMaxGridCells);
  else
    printf("Error: signalvia_gridx %d x signalvia_gridy %d = %.0f via grid cells per tier; at most %.0f are "
           "allowed\n",
           p->sv_gridx, p->sv_gridy, gx * gy, kMaxGridCells);
  exit(1);
}

}  // namespace

bool ViaGridAllowed(double gx, double gy) {
  return gx >= 1.0 && gy >= 1.0 && gx <= kMaxGridCount && gy <= kMaxGridCount && gx * gy <= kMaxGridCells;
}

SIGGRID* NewSigGrid(int px, int py, int layer, double dx, double dy) {
  SIGGRID* p = AllocCell();
  p->dx = dx;
  p->dy = dy;
  p->ws = dx * dy;
  p->via_cap = p->via_num = p->cvia_num = 0;
  p->expected_via = 0.0;
  p->lm = 0.0;
  p->la = layer;
  p->lv = 0;
  p->x = px * dx;
  p->y = py * dy;
  p->p_nxt = nullptr;
  return p;
}

SIGGRID* NewSigGrid(int px, int py, int layer, int level, double dx, double dy) {
  SIGGRID* p = NewSigGrid(px, py, layer, dx, dy);
  p->ws = 0.0;
  p->lv = level;
  p->routes = 0.0;
  p->px = px;
  p->py = py;
  return p;
}

SIGGRID*** XYGridding(SGDIM* p_gdim, int layer, double dx, double dy, double chipx, double chipy) {
  const int gx = p_gdim->grid_x, gy = p_gdim->grid_y;
  SIGGRID*** cols = NewArray<SIGGRID**>(gx, "Error: Failed to calloc memory!\n");
  for (int x = 0; x < gx; x++) cols[x] = NewArray<SIGGRID*>(gy, "Error: Failed to calloc memory!\n");
  for (int x = 0; x < gx; x++) {
    for (int y = 0; y < gy; y++) {
      SIGGRID* c = NewSigGrid(x, y, layer, dx, dy);
      c->id = x * gy + y;
      c->px = x;
      c->py = y;
      cols[x][y] = c;
    }
  }
  // The last column and row take the rest of the chip.
  const double rdx = chipx - (gx - 1) * dx;
  const double rdy = chipy - (gy - 1) * dy;
  for (int x = 0; x < gx - 1; x++) {
    SIGGRID* c = cols[x][gy - 1];
    c->dy = rdy;
    c->ws = dx * rdy;
  }
  for (int y = 0; y < gy - 1; y++) {
    SIGGRID* c = cols[gx - 1][y];
    c->dx = rdx;
    c->ws = rdx * dy;
  }
  SIGGRID* corner = cols[gx - 1][gy - 1];
  corner->dx = rdx;
  corner->dy = rdy;
  corner->ws = rdx * rdy;
  return cols;
}

ViaGridShape ViaGridSizing(double w, double h, bool by_size, double a, double b) {
  ViaGridShape g;
  if (by_size) {
    g.sx = a;
    g.sy = b;
    // A chip of zero size still gets its one cell.
    g.gx = std::max(1.0, std::ceil(w / a));
    g.gy = std::max(1.0, std::ceil(h / b));
  } else {
    g.gx = a;
    g.gy = b;
    g.sx = w / a;
    g.sy = h / b;
  }
  return g;
}

SIGGRID**** BuildGridsForViaPlanning(BLOCK* p_blk_head, SGDIM* p_gdim, FPPARAMETERS* p_param) {
  const double W = p_blk_head->w, H = p_blk_head->h;
  ViaGridShape g;
  if (p_param->sv_gridsize_set != 0) {
    const double sx = p_param->sv_sizex, sy = p_param->sv_sizey;
    if (!(sx > 0.0) || !(sy > 0.0)) {
      printf("Error: the via grid cell size must be positive (signalvia_sizex %g, signalvia_sizey %g)\n", sx, sy);
      exit(1);
    }
    g = ViaGridSizing(W, H, true, sx, sy);
    CheckGridCount(g.gx, "signalvia_sizex", sx, "columns", W);
    CheckGridCount(g.gy, "signalvia_sizey", sy, "rows", H);
  } else {
    CheckGridCount(p_param->sv_gridx, "signalvia_gridx");
    CheckGridCount(p_param->sv_gridy, "signalvia_gridy");
    g = ViaGridSizing(W, H, false, p_param->sv_gridx, p_param->sv_gridy);
  }
  CheckGridCells(p_param, g.gx, g.gy, W, H);
  p_gdim->grid_x = static_cast<int>(g.gx);
  p_gdim->grid_y = static_cast<int>(g.gy);
  const int tiers = p_gdim->layer;
  SIGGRID**** grids = NewArray<SIGGRID***>(tiers, "Error: Failed to calloc memories!\n");
  for (int t = 0; t < tiers; t++) grids[t] = XYGridding(p_gdim, t, g.sx, g.sy, W, H);
  return grids;
}

void GridStep(SIGGRID**** p_sgrid, int tier, double* sx, double* sy) {
  const SIGGRID* c = p_sgrid[tier][0][0];
  *sx = c->dx;
  *sy = c->dy;
}

int GridIndex(double v, double s, int last) {
  double k = std::ceil(v / s) - 1.0;
  if (!(k > 0.0)) return 0;  // also a NaN from a zero step
  if (k > last) return last;
  return static_cast<int>(k);
}

namespace {

// The cells of a grid as the block subtraction reads and writes them: corner, size and free
// area of the cell at column k, row r. One subtraction serves the grid of linked cells that via
// planning builds and the flat grids that only count slots, so both give the same bits.
struct LinkedCells {
  SIGGRID*** g;
  double X(int k, int r) const { return g[k][r]->x; }
  double Y(int k, int r) const { return g[k][r]->y; }
  double DX(int k, int r) const { return g[k][r]->dx; }
  double DY(int k, int r) const { return g[k][r]->dy; }
  double& Ws(int k, int r) { return g[k][r]->ws; }
};

// A grid as XYGridding lays it out (cell (k, r) at k * sx, r * sy; the last column and row take
// the rest of the chip), its free areas in one column-major array and its columns' and rows'
// corners and sizes in four more.
struct FlatCells {
  double* ws;
  size_t gy;
  const double *x, *dx, *y, *dy;
  double X(int k, int) const { return x[k]; }
  double Y(int, int r) const { return y[r]; }
  double DX(int k, int) const { return dx[k]; }
  double DY(int, int r) const { return dy[r]; }
  double& Ws(int k, int r) { return ws[static_cast<size_t>(k) * gy + static_cast<size_t>(r)]; }
};

// AssignBlkToGrids without its error line, on a grid of gx x gy cells.
template <class Cells>
void SubtractBlock(const BLOCK* p_blk, Cells& cells, int grid_x, int grid_y) {
  const double e = size_expand;
  const int gx = grid_x - 1, gy = grid_y - 1;
  const double sx = cells.DX(0, 0), sy = cells.DY(0, 0);
  const double lx = p_blk->x + e, ly = p_blk->y + e;
  const double rx = p_blk->x + p_blk->w - e, ry = p_blk->y + p_blk->h - e;
  int c1 = GridIndex(lx, sx, gx), c2 = GridIndex(rx, sx, gx);
  int r1 = GridIndex(ly, sy, gy), r2 = GridIndex(ry, sy, gy);

  // A block whose shrunk box is empty (narrower or lower than 2*size_expand) takes its whole
  // area from the cell under its centre, as a block inside one cell does.
  if (rx < lx || ry < ly) {
    c1 = c2 = GridIndex(p_blk->x + p_blk->w / 2, sx, gx);
    r1 = r2 = GridIndex(p_blk->y + p_blk->h / 2, sy, gy);
  }

  // Inside one cell the block takes its whole area, not the shrunk box's, so a small block can
  // leave the cell overfull (negative ws and capacity).
  if (c1 == c2 && r1 == r2) {
    cells.Ws(c1, r1) -= p_blk->area;
    return;
  }
  if (c1 == c2) {
    const double sw = p_blk->w - 2 * e;
    for (int r = r1; r <= r2; r++) {
      double& ws = cells.Ws(c1, r);
      if (r == r1) ws -= (cells.Y(c1, r) + cells.DY(c1, r) - ly) * sw;
      else if (r == r2) ws -= (ry - cells.Y(c1, r)) * sw;
      else ws -= cells.DY(c1, r) * sw;
    }
    return;
  }
  if (r1 == r2) {
    const double sh = p_blk->h - 2 * e;
    for (int k = c1; k <= c2; k++) {
      double& ws = cells.Ws(k, r1);
      if (k == c1) ws -= (cells.X(k, r1) + cells.DX(k, r1) - lx) * sh;
      else if (k == c2) ws -= (rx - cells.X(k, r1)) * sh;
      else ws -= cells.DX(k, r1) * sh;
    }
    return;
  }
  // The cells of a column share their x and width, those of a row their y and height.
  for (int k = c1; k <= c2; k++) {
    const double w =
        k == c1 ? cells.X(k, r1) + cells.DX(k, r1) - lx : k == c2 ? rx - cells.X(k, r1) : cells.DX(k, r1);
    for (int r = r1; r <= r2; r++) {
      const double h =
          r == r1 ? cells.Y(c1, r) + cells.DY(c1, r) - ly : r == r2 ? ry - cells.Y(c1, r) : cells.DY(c1, r);
      cells.Ws(k, r) -= w * h;
    }
  }
}

// Via slots of a cell of free area ws: toward zero, at most 4; a cell far overfull (blocks near
// 2^31) lies below the range of int.
int CellViaCapacity(double ws) {
  const double q = ws / sigvia_size;
  return q >= 4.0 ? 4 : q > -2147483648.0 ? static_cast<int>(q) : -2147483647 - 1;
}

// Sets the via capacity of every cell of one tier's grid from its free area and returns the
// tier's via slots: the sum of the positive capacities (a cell that the blocks overfill has a
// negative capacity but holds no via, so it takes no slot from the others).
int TierSlots(SIGGRID*** tier, const SGDIM* p_sdim) {
  int slots = 0;
  for (int x = 0; x < p_sdim->grid_x; x++) {
    for (int y = 0; y < p_sdim->grid_y; y++) {
      SIGGRID* c = tier[x][y];
      c->via_cap = CellViaCapacity(c->ws);
      if (c->via_cap > 0) slots += c->via_cap;
    }
  }
  return slots;
}

}  // namespace

int AssignBlkToGrids(BLOCK* p_blk, SIGGRID*** p_sgrid, SGDIM* p_sdim) {
  const double e = size_expand;
  const double sx = p_sgrid[0][0]->dx, sy = p_sgrid[0][0]->dy;
  // Unclamped indexes, only to see whether the block reaches past the grid.
  if (std::ceil((p_blk->x + p_blk->w - e) / sx) - 1.0 > p_sdim->grid_x - 1 ||
      std::ceil((p_blk->y + p_blk->h - e) / sy) - 1.0 > p_sdim->grid_y - 1)
    printf("Error: Exceed Grid Dimension!\n");
  LinkedCells cells{p_sgrid};
  SubtractBlock(p_blk, cells, p_sdim->grid_x, p_sdim->grid_y);
  return 0;
}

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
void CalWSDistribution(BLOCK* p_blk_head, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_sdim, int* la_cap) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  for (BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) AssignBlkToGrids(b, p_sgrid[b->tier], p_sdim);
  for (int t = 0; t < tier_no; t++) la_cap[t] = TierSlots(p_sgrid[t], p_sdim);
}

TierSlotCounter::TierSlotCounter(BLOCK* p_blk_head, int tier) : w_(p_blk_head->w), h_(p_blk_head->h) {
  for (BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt)
    if (b->tier == tier) blocks_.push_back(b);
}

int TierSlotCounter::Slots(int gx, int gy, double sx, double sy) {
  const size_t nx = static_cast<size_t>(gx), ny = static_cast<size_t>(gy);
  ws_.resize(nx * ny);
  lines_.resize(2 * (nx + ny));
  double* x = lines_.data();
  double* dx = x + nx;
  double* y = dx + nx;
  double* dy = y + ny;
  for (int k = 0; k < gx; k++) {
    x[k] = k * sx;
    dx[k] = sx;
  }
  dx[gx - 1] = w_ - (gx - 1) * sx;
  for (int r = 0; r < gy; r++) {
    y[r] = r * sy;
    dy[r] = sy;
  }
  dy[gy - 1] = h_ - (gy - 1) * sy;
  FlatCells cells{ws_.data(), ny, x, dx, y, dy};
  for (size_t k = 0; k < nx; k++)
    for (size_t r = 0; r < ny; r++) ws_[k * ny + r] = dx[k] * dy[r];
  for (const BLOCK* b : blocks_) SubtractBlock(b, cells, gx, gy);
  int slots = 0;
  for (double ws : ws_) {
    const int cap = CellViaCapacity(ws);
    if (cap > 0) slots += cap;
  }
  return slots;
}

int TierViaSlots(BLOCK* p_blk_head, int tier, int gx, int gy, double sx, double sy) {
  return TierSlotCounter(p_blk_head, tier).Slots(gx, gy, sx, sy);
}

int FreeSigGrid(SIGGRID**** p_cgrid, SGDIM* p_gdim) {
  if (p_cgrid == nullptr) return 0;
  for (int t = 0; t < p_gdim->layer; t++) {
    SIGGRID*** cols = p_cgrid[t];
    if (cols == nullptr) continue;
    for (int x = 0; x < p_gdim->grid_x; x++) {
      SIGGRID** rows = cols[x];
      if (rows == nullptr) continue;
      for (int y = 0; y < p_gdim->grid_y; y++) {
        if (rows[y] == nullptr) continue;
        FreeSpareList(rows[y]);
        delete rows[y];
        rows[y] = nullptr;
      }
      delete[] rows;
      cols[x] = nullptr;
    }
    delete[] cols;
    p_cgrid[t] = nullptr;
  }
  delete[] p_cgrid;
  return 0;
}

void FreeViaTables() {
  for (auto& layer : s_TSV) {
    for (SIGSTSV* s : layer) delete s;
  }
  f_TSV.clear();
  f_TSV_num.clear();
  s_TSV.clear();
  s_TSV_num.clear();
  cluster_center_num.clear();
  faultFtsv.clear();
}

void ResetViaState() {
  FreeViaTables();
  sigvia_size = 25.0;
  signalvia_sizex = signalvia_sizey = 5.0;
  lm_upper_bound = 2147483647.0;
  ub_change = false;
  defect_pro = cluster_coef = 0;
  Ngs = 0;
  Target_Yield = 0;
}
