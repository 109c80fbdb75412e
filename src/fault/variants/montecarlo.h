// Monte Carlo fault trials: one trial draws the defective functional TSVs of every tier boundary
// (the defect-cluster centres, center 1, with their records in faultFtsv) and tells whether
// every group is still repairable, i.e. no group holds more defective TSVs than Ngs. A caller
// repeats a trial and counts the successes. Draws come from the run's Mersenne Twister stream
// in program order.
//
// Boundaries are examined from 1 upward and the walk stops at the first one that fails. A
// defective TSV whose groupid names no group of its boundary (0..groupNum[la]-1) has no spares
// to repair it: its boundary fails.
#ifndef FP_FAULT_VARIANTS_MONTECARLO_H
#define FP_FAULT_VARIANTS_MONTECARLO_H

// Clustered trial: every functional TSV back to center 0 and pro = defect_pro; per boundary a
// fresh count of centres possion(f_TSV_num[la], defect_pro), at most the TSV count; the first
// centre uniform, every further one drawn in proportion to the non-centre TSVs' current pro
// (clustered around the centres placed so far; the weights are computed apart, pro keeps the
// defect probabilities); a placed centre's pro is tripled (at most 1) and the others are
// recomputed from the placed centres (cal_ftsv_defect_probability). A draw that picks no TSV
// places no centre. Returns 1 when every boundary is repairable, else 0; 0 after
// "Failed to allocate memories(groupRepair)!" or
// "Failed to allocate memories (fault functional TSV i)!".
int MonteCarloSimulatedCluster();

// Uniform trial: every functional TSV back to center 0 (pro unchanged); per boundary the
// current count cluster_center_num[la] (at most the TSV count, with one line when it is
// larger) of distinct TSVs, each drawn uniformly again while it is already a centre; record i
// gets the TSV's number and position. Same result as the clustered trial.
int MonteCarloSimulatedRandom();

#endif
