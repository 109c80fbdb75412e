// Grouping of the functional TSVs of one boundary by recursive hypergraph bisection: every pair
// of functional TSVs is a two-vertex hyperedge weighted by the spares the two share and by
// whether each lies in the other's candidate region; a vertex set becomes a group once its TSVs
// have at least Ngs+1 common candidate spares and a repair yield above Target_Yield, or once it
// is down to one or two TSVs; otherwise it is bisected (HMETIS_PartRecursive, two parts) and
// both parts are grouped in turn, part 0 first, so groups are numbered depth first.
//
// Fills vParts, vparts, GroupStsvCand[la] and GroupYield[la] (one entry per group) and
// MaxStsvPro[la]. The bisection uses the parameters npart, ubfactor, vwgts and options of
// fault/tables.h and draws from its own generator, never from the run's stream.
#ifndef FP_FAULT_VARIANTS_BISECTION_H
#define FP_FAULT_VARIANTS_BISECTION_H

// Groups boundary la from scratch: MaxStsvPro[la] = getMaxStsvPro(la); per pair e of
// FtsvEdge[la] the shared count C[e] (CommonStsvNumforEdge) and containment K[e]
// (ConnectforEdge); the hypergraph with weights getEdgeWeightVek truncated to int; options
// {1, 10, 1, 1, 1, 0, 0, -1, 0}; vParts cleared, vparts = f_TSV_num[la] entries of -1; then
// recursiveVek over all functional TSVs.
void recursivePartitionVek(int la);

// Groups one vertex set: vertex v is functional TSV index[v]; hyperedge e joins eind[eptr[e]]
// and eind[eptr[e]+1] with weight hewgts[e]. A bisection with a part number other than 0 or 1
// prints "ERROR| more than 2 partitions" and ends the program with status -1; one that leaves
// a part empty is replaced by the split into the first and the second half in vertex order.
void recursiveVek(int la, int* index, int nvtxs, int nhedges, int* eptr, int* eind, int* hewgts);

// Weight of hyperedge i: lamda_a · 500 · C[i]/Cmax + (1 - lamda_a) · 1000 · K[i]/10, with
// C = edgecomStsvNum, K = edgeconnect and Cmax = maxnum; the shared-spare term is 0 when Cmax
// is 0. The pair and yield arguments take no part.
double getEdgeWeightVek(int la, int c1, int c2, double* edgeyield, int* edgecomStsvNum, double* edgeconnect, int i,
                        double maxedgeyield, int maxnum);

// The largest of the first nhedges entries, starting from 0.
int getMaxComStsvNum(int nhedges, int* edgecomStsvNum);
double getMaxEdgeYield(int nhedges, double* edgeyield);

#endif
