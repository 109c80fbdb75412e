// Defect probabilities of the TSVs under the clustered defect model, the pairs of functional
// TSVs of every tier boundary, and the candidate spares of every functional TSV: the spares of a
// window of grid cells around its candidate region, widened until it holds 4·Ngs of them.
//
// All work on the per-layer TSV tables of via planning (f_TSV, s_TSV, faultFtsv and their
// counts) for the boundaries la = 1 .. tier_no-1, and fill the tables of fault/tables.h.
#ifndef FP_FAULT_DEFECT_H
#define FP_FAULT_DEFECT_H

#include "via/signalvia.h"

// For every boundary, every functional TSV that is not a cluster centre and then every spare
// TSV: pro += defect_pro · (1/d)^cluster_coef per cluster centre of the boundary, d the
// Manhattan distance to the centre (a TSV on a centre is taken at the TSV pitch,
// signalvia_sizex); pro stays at most 1. Centres keep their value. Accumulates onto the values
// that the via assignment set, so it is called once per assignment.
void cal_defect_probability();

// Resets pro of every non-centre functional TSV of boundary la to defect_pro and adds the terms
// of centres 0..faultnum-1 (faultnum is bounded by the boundary's centre count). Spares are
// untouched.
void cal_ftsv_defect_probability(int la, int faultnum);

// FtsvEdge = tier_no lists; list la holds (i, j) for i = 0..F-2, j = i+1..F-1 in that order.
void ConstructFtsvEdge();

// CandStsv = tier_no entries; entry la gets one list per functional TSV: the spares of the
// widened window, column by column, row by row, within a cell in its list order (newest
// first). The initial window is the grid cells of the TSV's candregion (ceil(v/step)-1, clamped;
// step = the regular grid step of tier la).
void getCandidateStsvforFtsv(SIGGRID**** p_sgrid, SGDIM* p_gdim);

// Widens the window *p_px1..*p_px2 x *p_py1..*p_py2 of tier la's grid, which holds candstsv_num
// spares, one ring at a time while the count is below 4·Ngs: every side moves out by one cell,
// the loop stops when all four sides have left the grid, the sides are clamped, and the spares
// of the window's border cells are added (a side held at the grid border is counted again).
// Returns the final window, clamped, through the pointers.
void CandidatePositionRangeVek(int candstsv_num, int la, SIGVIA* p_via, SIGGRID**** p_sgrid, int* p_px1,
                               int* p_px2, int* p_py1, int* p_py2, SGDIM* p_gdim);

// S_Fmapping = tier_no entries; entry la: s_TSV_num[la] rows of f_TSV_num[la] zeros, then 1 at
// [k][i] for every spare k of CandStsv[la][i]. Returns 0, or -1 after one line when the table
// cannot be allocated (S_Fmapping is then empty).
int BuildSFmapping();

// Empties the tables that the via-planning driver allocates per run and frees when via
// planning ends: MaxStsvPro, S_Fmapping and groupNum.
void FreeFaultMaps();

#endif
