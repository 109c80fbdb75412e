// Process-wide tables of fault-tolerant TSV planning: the functional-TSV pairs and candidate
// spares of every tier boundary, the spare groups of the boundary in work with their yields,
// the parameters of the hypergraph bisection, the per-group results of the repair solvers and
// the buffers of the repair graph that the solvers read.
//
// Index conventions: la is a tier boundary 1 .. tier_no-1 (entry 0 of every per-boundary table
// stays empty); i, j index the functional TSVs f_TSV[la], k the spare TSVs s_TSV[la]; g is a
// group number of the boundary in work. Every table starts empty (or zero, or null) and lives
// until the process ends; ResetFaultState() puts all of them back to that state.
#ifndef FP_FAULT_TABLES_H
#define FP_FAULT_TABLES_H

#include <utility>
#include <vector>

// One edge of a repair graph (fields in this order). In the unsplit list of the file, type is
// 0; in the split graph id equals the edge's position in edgeData.
struct tagEDGEVEK {
  int source;    // tail node
  int end;       // head node
  int id;        // edge id
  int haveflow;  // 1 while a repair path uses the edge; 0 after splitting
  int type;      // 1 FTSV split edge, 2 FTSV -> FTSV, 3 FTSV -> spare, 4 spare split edge
};

// Grid and model records that no operation uses; kept for the shared layout.
struct GRID {
  int cap;
  int tier;
  double x;
  double y;
  double cnges;
  GRID() : cap(0), tier(0), x(0), y(0), cnges(100.0) {}
};
struct ILPVariable {
  int type, i, m, j, k, s;
};
struct ILPVariable1 {
  int type, i, m, j, s;
};

// Number of the repair-graph file "data/G_2/G_<graphnum>.txt" (copied by the via-planning
// driver from the parameter graphnum before it calls the solvers).
extern int graphnum;

// Lists of the defect and candidate steps.
extern std::vector<std::vector<std::pair<int, int>>> FtsvEdge;  // [la][n]: pairs (i, j), i < j
extern std::vector<std::vector<std::vector<int>>> CandStsv;     // [la][i][n]: candidate spares k
// [la][k][i]: 1 when spare k is a candidate of functional TSV i (BuildSFmapping fills it).
extern std::vector<std::vector<std::vector<int>>> S_Fmapping;
extern std::vector<double> MaxStsvPro;  // [la]: largest defect probability of la's spares

// Groups of the boundary in work.
extern std::vector<std::vector<int>> vParts;  // [g][n]: the functional TSVs of group g
extern std::vector<int> vparts;               // [i]: group of functional TSV i, -1 before grouping
extern std::vector<int> groupNum;             // [la]: number of groups
extern std::vector<std::vector<std::vector<int>>> GroupStsvCand;         // [la][g][n]
extern std::vector<std::vector<double>> GroupYield;                      // [la][g]
extern std::vector<std::vector<double>> GroupYieldByIlp;                 // [la][g] (nothing fills it)
extern std::vector<int> GroupLabel;                                      // [g]: 1 when merged away
extern std::vector<std::vector<std::vector<int>>> GroupInsertStsv;       // [la][g][n]
extern std::vector<std::vector<std::vector<int>>> GroupInsertStsvByIlp;  // [la][g][n]
// [g]: spares that the exact / heuristic solution uses in group g. The driver gives them one
// zero per group; a solver that stores at a larger group number enlarges them first
// (StoreGroupResult).
extern std::vector<int> ILPUseStsv;
extern std::vector<int> HeuristicUseStsv;
extern int temp_la;  // boundary whose groups the group order compares

// Parameters of the hypergraph bisection.
extern int npart;       // parts per bisection (2)
extern int ubfactor;    // balance factor in percent (5)
extern int* vwgts;      // vertex weights: none (null)
extern int* options;    // the bisection's nine option values (set by the grouping)
extern double lamda_a;  // share of the shared-spare term in a hyperedge weight (0.5)

// Repair-graph buffers. graphMatrix: F rows of F+S (1 = edge from functional TSV i to node j);
// splitgraphMatrix: 2F+S rows of F+S (row = tail, column = head in-node). Both are empty
// outside a solver call.
extern std::vector<std::vector<int>> graphMatrix;
extern std::vector<std::vector<int>> splitgraphMatrix;
extern int EdgeNum;                        // edges of the split graph
extern int OriEdgeNum;                     // edge count of the file's header
extern std::vector<tagEDGEVEK> edgeData;   // the split graph's edges in id order
extern std::vector<tagEDGEVEK> OriedgeData;  // the file's edge records in file order
extern int OriFtsvEdgeNum;
extern std::vector<tagEDGEVEK> OriFtsvedgeData;

extern GRID gridArray[300];
extern GRID gridArray1[300];
extern std::vector<ILPVariable> vILPVariables;
extern std::vector<ILPVariable1> vILPVariables1;

// Stores value at group g of a per-group result table, first enlarging the table to g+1
// entries (the new ones 0) when it is shorter. g must be >= 0.
void StoreGroupResult(std::vector<int>& table, int g, int value);

// Every table above back to its start-of-process state.
void ResetFaultState();

#endif
