// Via-planning records and the via grid: one regular grid per tier over the chip, whose
// cells know their free area and via capacity; the signal via (functional TSV), the spare
// TSV, a cell's spare list and the defect-cluster centre; the node and edge payloads of every
// flow graph; and the process-wide per-layer TSV tables that fault-tolerant planning reads.
//
// Indexes: tiers 0..tier_no-1; via layer la = 1..tier_no-1 joins tiers la-1 and la, and its
// vias go into the grid of tier la. A grid is p_sgrid[tier][column][row], cell number
// column * grid_y + row. The per-layer tables use entries 1..tier_no-1, entry 0 never.
//
// Allocation failures print their line and end the run with status 1.
#ifndef FP_VIA_SIGNALVIA_H
#define FP_VIA_SIGNALVIA_H

#include <iosfwd>
#include <vector>

#include "core/circuit.h"
#include "core/parameters.h"
#include "platform/graph/graph.h"

struct tagCPLIST;  // candidate list of the assignment without the graph library
struct tagSTSVLIST;

// One cell of the via grid of one tier.
typedef struct tagSIGGRID {
  int id;              // x * grid_y + y
  double x, y;         // lower-left corner
  double dx, dy;       // width and height
  double ws;           // free area: dx*dy minus the blocks' shrunk overlap
  int via_cap;         // via slots: trunc(ws / sigvia_size), at most 4, negative when overfull
  int via_num;         // vias the flow put here
  int cvia_num;        // vias whose candidate region covers the cell
  double expected_via; // expected via demand
  double v_cg, h_cg;   // not used
  int la;              // tier of the grid
  int lv;              // grid level, 0 for the finest
  int py, px;          // row and column
  double routes;       // relaxation variants only
  double lm;           // Lagrange multiplier (relaxation variants)
  struct tagSIGGRID* p_nxt;  // relaxation variants' link
  double pro, tsv_x, tsv_y;  // not used
  int f_num;           // functional TSVs placed so far: the offset counter of their positions
  struct tagSTSVLIST* s_nxt;  // head of the cell's spare list (newest first)
  std::vector<int> groupid;   // not used on cells
} SIGGRID;

// Grid dimensions.
typedef struct tagSIGGRIDDIM {
  int grid_x;  // columns
  int grid_y;  // rows
  int layer;   // number of tiers
  int level;   // coarsened grids (multilevel variant)
  int times;   // merge factor of a coarsened level
} SGDIM;

// A signal via of one net across one tier boundary; once placed, a functional TSV.
typedef struct tagSIGVIA {
  int id;                     // 0-based in its via layer, creation order
  int layer;                  // via layer: joins tiers layer-1 and layer
  double lx, ly, rx, ry;      // the net's pin box, its candidate region
  struct tagNET* neta[3];     // the whole net, the sub-net below, the sub-net above
  SIGGRID* p_grid;            // assigned cell, null until assigned
  struct tagCPLIST* p_fcp;
  struct tagCPLIST* p_cpl;
  int valid;
  int pos_num;                // candidate cells with capacity
  double expected_pos;        // expected capacity available to the via
  struct tagSIGVIA* p_nxt;    // next via of the same layer
  double x, y;                // exact TSV position
  double pro;                 // defect probability
  int center;                 // 1 for a defect-cluster centre
  int groupid;                // TSV group
  int* label;                 // Ngs zeroed entries (repair variants)
  int* connect;               // Ngs zeroed entries (repair variants)
  int num_count;
} SIGVIA;

// A spare TSV: the centre of its cell.
typedef struct tagSIGSTSV {
  int id;                     // index in its layer's spare table
  double dx, dy;              // size of its cell
  double pro;                 // defect probability
  double tsv_x, tsv_y;        // position
  int f_num;                  // not used
  struct tagSTSVLIST* s_nxt;  // not used
  std::vector<int> groupid;   // TSV groups whose candidate set holds the spare
} SIGSTSV;

// One node of a cell's spare list.
typedef struct tagSTSVLIST {
  int id;  // index in the layer's spare table
  struct tagSTSVLIST* s_nxt;
} STSVLIST;

// A defect-cluster centre: the position of the functional TSV chosen as centre.
typedef struct tagFaultFTSV {
  double x, y;
  int id;  // index among the layer's centres
} FaultFTSV;

// Node kinds of every flow graph. GRIDND is a grid cell or one capacity segment of it.
enum NODETYPE { SOURCEND = 0, SINKND = 1, GRIDND = 2, NETND = 3, VIAND = 4, RGRIDND = 5, DEFAULTND = 6 };

// Node payload: the node kind and the via, cell or net it stands for.
class leda_pnode {
 public:
  NODETYPE utype;
  union {
    SIGVIA* p_via;
    SIGGRID* p_grid;
    NET* p_net;
  } u;
  int id;

  leda_pnode() : utype(DEFAULTND), id(0) { u.p_via = nullptr; }
  // A fresh copy of a source, sink or default node has a null payload.
  leda_pnode(const leda_pnode& o) : utype(o.utype), id(o.id) {
    u.p_via = nullptr;
    if (CarriesPayload(o.utype)) u = o.u;
  }
  // Assignment copies the payload only for the kinds that carry one; a source, sink or
  // default node leaves the target's payload as it was.
  leda_pnode& operator=(const leda_pnode& o) {
    utype = o.utype;
    id = o.id;
    if (CarriesPayload(o.utype)) u = o.u;
    return *this;
  }
  ~leda_pnode() {}

  static bool CarriesPayload(NODETYPE t) { return t == GRIDND || t == NETND || t == VIAND || t == RGRIDND; }
};
// Writes utype and id with no separator; reading reads nothing.
std::ostream& operator<<(std::ostream& os, const leda_pnode& p);
std::istream& operator>>(std::istream& is, leda_pnode& p);

// Edge payload: the two ends, capacity and cost.
class leda_pedge {
 public:
  node sp, ep;  // unset by the default constructor
  int cap;
  double cost;

  leda_pedge() : cap(0), cost(0.0) {}
};
// Writes cap then cost with no separator; reading reads cap then cost.
std::ostream& operator<<(std::ostream& os, const leda_pedge& p);
std::istream& operator>>(std::istream& is, leda_pedge& p);

// ---- Process-wide values -------------------------------------------------------------------

extern double sigvia_size;     // area of one signal via: 25.0, times n_f squared by the run driver
extern double signalvia_sizex; // offset step of a cell's TSVs and white-space block width, 5.0
extern double signalvia_sizey; // the same vertically, 5.0
extern double lm_upper_bound;  // wire length bound of the relaxation variants, 2147483647.0
extern bool ub_change;         // set when the flow assignment lowers lm_upper_bound

// Defect parameters, copied from the run parameters by the run driver before via planning.
extern double defect_pro;      // base defect probability of a TSV
extern double cluster_coef;    // exponent of the clustered defect model's distance term
extern int Ngs;                // spare TSVs per group (entries of a TSV's label and connect)
extern double Target_Yield;    // yield a group must exceed

// Per-layer TSV tables, filled by the flow assignment and freed by FreeVek. Each outer table
// holds tier_no entries once the assignment has run; entry la (1..tier_no-1) of
//   f_TSV       the functional TSVs in placement order (the via records of the via lists),
//   s_TSV       the spare TSVs by id (records owned by this table),
//   faultFtsv   the defect-cluster centres by id (empty when there is none),
// and f_TSV_num[la] == f_TSV[la].size(), s_TSV_num[la] == s_TSV[la].size(),
// cluster_center_num[la] == faultFtsv[la].size(). The tables grow with the TSV count.
extern std::vector<std::vector<SIGVIA*>> f_TSV;
extern std::vector<int> f_TSV_num;
extern std::vector<std::vector<SIGSTSV*>> s_TSV;
extern std::vector<int> s_TSV_num;
extern std::vector<int> cluster_center_num;
extern std::vector<std::vector<FaultFTSV>> faultFtsv;

// ---- The via grid --------------------------------------------------------------------------

// A new cell at column px, row py of tier `layer`: ws = dx*dy, x = px*dx, y = py*dy, counters
// and expected demand 0, lv 0, p_nxt null; the other fields zero.
SIGGRID* NewSigGrid(int px, int py, int layer, double dx, double dy);
// The coarsened-grid form: ws 0, lv = level, routes 0, px and py stored.
SIGGRID* NewSigGrid(int px, int py, int layer, int level, double dx, double dy);
// The grid of one tier ([column][row]) with regular step (dx, dy); the last column and row
// take the rest of the chip (chipx, chipy).
SIGGRID*** XYGridding(SGDIM* p_gdim, int layer, double dx, double dy, double chipx, double chipy);
// The cells per side (gx, gy) and the regular step (sx, sy) of a via grid over a chip of w x h.
// By cell size (by_size): cells of a x b, ceil(w / a) columns and ceil(h / b) rows, at least one
// each; by count: a x b cells of w / a x h / b. The caller checks the ranges.
struct ViaGridShape {
  double gx = 0, gy = 0, sx = 0, sy = 0;
};
ViaGridShape ViaGridSizing(double w, double h, bool by_size, double a, double b);
// The grids of p_gdim->layer tiers over the design record's w x h; sets grid_x and grid_y.
// sv_gridsize_set != 0: cells of sv_sizex x sv_sizey; else sv_gridx x sv_gridy cells.
SIGGRID**** BuildGridsForViaPlanning(BLOCK* p_blk_head, SGDIM* p_gdim, FPPARAMETERS* p_param);
// The regular step (sx, sy) of a tier's grid: the size of its cell (0, 0). On a grid of one
// column (row) that is the chip width (height) over the count of one.
void GridStep(SIGGRID**** p_sgrid, int tier, double* sx, double* sy);
// Subtracts one block, shrunk by size_expand on every side, from the free area of its tier's
// grid: every cell loses its overlap with the shrunk box, except that a shrunk box inside one
// cell takes the block's whole unshrunk area from that cell (an empty shrunk box from the cell
// under the block's centre). Returns 0.
// Indexes outside the grid are clamped into it after the error line.
int AssignBlkToGrids(BLOCK* p_blk, SIGGRID*** p_sgrid, SGDIM* p_sdim);
// Free area of every cell (blocks of the design's block list), its via capacity, and
// la_cap[t] = the via slots of tier t: the sum of its positive cell capacities (a cell that the
// blocks overfill has a negative capacity but holds no via, so it takes no slot from the others).
void CalWSDistribution(BLOCK* p_blk_head, int tier_no, SIGGRID**** p_sgrid, SGDIM* p_sdim, int* la_cap);
// The via slots of one tier, counted as CalWSDistribution counts them, on a grid of gx x gy cells
// of regular step (sx, sy) over the design record's w x h (the last column and row take the
// rest): the blocks of that tier subtracted as AssignBlkToGrids does, without its error line.
// The counter keeps the tier's blocks and one array of free areas, reused from grid to grid;
// it reads the blocks' positions when it counts, so it must not outlive the design record.
class TierSlotCounter {
 public:
  TierSlotCounter(BLOCK* p_blk_head, int tier);
  int Slots(int gx, int gy, double sx, double sy);

 private:
  double w_, h_;
  std::vector<const BLOCK*> blocks_;
  std::vector<double> ws_;
  std::vector<double> lines_;  // the columns' x and width, the rows' y and height
};
// The same, for one grid.
int TierViaSlots(BLOCK* p_blk_head, int tier, int gx, int gy, double sx, double sy);
// Whether the grid builder accepts a grid of gx x gy cells per tier (1 to 100000 per side, at
// most 250000 cells).
bool ViaGridAllowed(double gx, double gy);
// Frees every cell with its spare list, the columns, the tier arrays and the top array (null
// entries skipped, freed entries set null). Returns 0. The caller's pointer dangles afterwards.
int FreeSigGrid(SIGGRID**** p_cgrid, SGDIM* p_gdim);

// The column (or row) of coordinate v on a grid of step s: max(0, ceil(v/s) - 1), clamped to
// at most last. A coordinate on a cell border belongs to the lower cell.
int GridIndex(double v, double s, int last);

// Frees the per-layer TSV tables (the spare records; not the via records, which belong to the
// via lists) and empties them. Part of FreeVek; subsystem 4 frees its own maps.
void FreeViaTables();

// Frees the per-layer TSV tables and puts every value above back to its start-of-run value.
void ResetViaState();

#endif
