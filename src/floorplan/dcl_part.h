// Quadratic placement: an analytical initial placement that the run does not call. Every
// movable block goes to the position that minimises a quadratic wire length over the nets
// (pads and fixed blocks are anchors); the blocks are then spread over the chip in three
// stages by forces computed from the block density on a square grid of bins. The placer works
// on its own normalised copy of the design (the records below) and writes block centres back
// into the blocks at the end.
//
// Node ids are the block ids 1..n followed by the pad ids n+1..n+p; net ids are 1..ntmax. All
// arrays are indexed from 1. The pin record is called `edge` like the graph layer's edge
// handle: never include this header in a unit that includes platform/graph/graph.h.
#ifndef FP_FLOORPLAN_DCL_PART_H
#define FP_FLOORPLAN_DCL_PART_H

#include "core/circuit.h"
#include "core/parameters.h"
#include "floorplan/qp_state.h"

// One pin: ptr_h chains the pins of a net, ptr_v the pins of a node; nxt_edge links only the
// two chain sentinels.
typedef struct edge {
  int node;
  int net;
  struct edge* ptr_h;
  struct edge* ptr_v;
  struct edge* nxt_edge;
} Edge;

// A block or a pad: pin chain, degree, normalised area, class id, fixed flag (0 movable, the
// block's fixed value, 3 for pads), input position and size (ext_x/ext_y are not used).
typedef struct {
  Edge* edge;
  int dgre;
  double area;
  int id;
  int fixfl;
  double pos_x, siz_x, ext_x;
  double pos_y, siz_y, ext_y;
} Node;

// One axis of a node in normalised units: its bin, its size and its centre.
typedef struct {
  int fld;
  double siz;
  double pos;
} Node_hv;

typedef struct {
  Edge* edge;  // pin chain
  int dgre;    // pin count
  double wght;
} Net;

typedef struct {
  double dv;         // sum of the weights of the node's nets, at least 0.0001 (movable blocks)
  double cnvg_fact;  // not set by any operation
  int queue;         // breadth-first queue link
  int dist;          // distance from the pads, -1 unreached
} Qp_Node;

typedef struct {
  double weight;  // net weight over pin count, scaled by distance from the pads
  int dist;
} Qp_Net;

typedef struct {
  double df_x, df_y;  // spreading force on a node, normalised
} Qp_Static;

// One bin: block area in it, area for which forces were last spread, centre, force.
typedef struct {
  double area, area_utd;
  double pos_x, pos_y;
  double frc_x, frc_y;
} Field;

enum { QP_FIELD_DIM = 252 };  // bins 1..250 per axis plus the outer ring 0 and max+1

extern Field field[QP_FIELD_DIM][QP_FIELD_DIM];  // indexed [x][y]
extern int fld_max_x, fld_max_y;                 // grid size (equal, 10..250)
extern double fld_width_x, fld_width_y, fld_width_z;
extern double fld_area_avr;   // mean block area per bin
extern double zr_cell, zr_area;  // scales of block sizes and of positions
extern double zarea_all_nrm;  // total normalised block and pad area
extern int fil_cnt;           // bins whose area exceeds fil_thrd times the mean
extern double frc_fld_cef, fix_cel_den;  // force coefficient, fixed-block density of the stage
extern double max_frc_fld;    // mean of the three largest force magnitudes
extern double deviation;      // relative deviation of the bin areas from their mean
extern int field_proc;        // 0 until the spreading starts, then 1 (selects the picture file)
extern int scn_fe_prm;        // base of the force-spreading radius, 15
extern double coef_frc_fld;   // set to 0, not used otherwise
extern Edge* ed_nil;          // end sentinel of every pin chain (net 500001)
extern Edge* first_edge;      // declared, not used

// Places the blocks of the design and writes their centres into x, y (input units). Ends the
// run with status 1 when memory or a picture file cannot be had.
int InitialSolution(BLOCK* p_blk_head, FPPARAMETERS* p_param);

// Node and net records with the pin chains; -1 after "Error: Null pointer!" for a null design.
int InputQp(BLOCK* p_blk_head, Node* node, Net* net);
// Scales (zr_cell, zr_area), the normalised positions, sizes and areas, and the chip size.
int InitDataQp(BLOCK* p_blk_head, Node* node, Node_hv* node_x, Node_hv* node_y);
// Writes the placed centres back (input units); -1 after "Error: Null Pointer!" for a null design.
int Epilog(BLOCK* p_blk_head, Node_hv* node_x, Node_hv* node_y);
// Net weights scaled by breadth-first distance from the pads, and every movable block's dv.
int InitQp(BLOCK* p_blk_head, Node* node, Net* net, Qp_Node* qp_node, Qp_Net* qp_net);
// Bin sizes, centres and start areas, when the grid size differs from the one prepared last.
int InitSetField(BLOCK* p_blk_head);
// Every block into the bin under its centre; fil_cnt.
int AssgnNodeToField(Node* node, Node_hv* node_x, Node_hv* node_y, FPPARAMETERS param, int ndmax);
// Bin areas from the block rectangles, the deviation and the incremental force field.
int SetField(Node* node, Node_hv* node_x, Node_hv* node_y, FPPARAMETERS param, int ndmax);
// The normalised force on every movable block, interpolated from the bins around it.
int SetXForce(Node* node, Node_hv* node_x, Node_hv* node_y, Qp_Static* qp_static, int ndmax);
// Moves every movable block by the displacement the solver left in lu_d, kept in the chip.
int Qp_AdjustPlac(Node* node, Node_hv* node_x, Node_hv* node_y, int ndmax, double core_x_delta,
                  double core_y_delta);
// Writes a picture file of the placement: "<name>-fp/<name>_qp.v" before the spreading, then
// "<name>-fp/<name>_isv<k>.v" (trace) or "<name>-fp/<name>_qpfld.v".
int OutQp(Node* node, Node_hv* node_x, Node_hv* node_y, Net* net, int trace, FPPARAMETERS param,
          BLOCK* p_blk_head);
// 1 when the stage is done: enough filled bins or a small enough deviation.
int Finished(int fil_lbd, double dev_ubd, FPPARAMETERS param);
// The placement: initial solve, then three spreading stages.
int Qp_LU(Node* node, Node_hv* node_x, Node_hv* node_y, Net* net, Qp_Node* qp_node, Qp_Net* qp_net,
          Qp_Static* qp_static, FPPARAMETERS param, BLOCK* p_blk_head);

// Re-centring of a spreading iteration: when the area-weighted centre of the blocks is off the
// chip centre (W/2, H/2) by more than grav_offset_prm, the point b beyond it (affin_trans_prm)
// is mapped onto the chip centre by a piecewise affine map over the four triangles that b forms
// with the chip sides, and every movable block moves with it; prints "." on a line. A block on
// a ray from b belongs to the triangle that starts with that ray counter-clockwise (bottom,
// right, top, left). Returns 1 when it moved the blocks.
int QpRecentre(Node* node, Node_hv* node_x, Node_hv* node_y, int ndmax, double W, double H,
               const FPPARAMETERS& param);

// Frees the pin chains that InputQp built (nodes 1..nodes) and the two chain sentinels.
void ReleaseQpEdges(Node* node, int nodes);

#endif
