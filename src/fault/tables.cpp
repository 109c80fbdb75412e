/*
 * Defines the storage and start values of the process-wide grouping and repair tables. Other code
 * reads and writes them directly, so nothing here keeps their sizes in step; only the per-group
 * result tables have a helper that enlarges them on a store. The reset repeats every start value
 * by hand, so a new table needs a line there too.
 */
#include "fault/tables.h"

#include "fault/records.h"

int graphnum = 0;

std::vector<std::vector<std::pair<int, int>>> FtsvEdge;
std::vector<std::vector<std::vector<int>>> CandStsv;
std::vector<std::vector<std::vector<int>>> S_Fmapping;
std::vector<double> MaxStsvPro;

std::vector<std::vector<int>> vParts;
std::vector<int> vparts;
std::vector<int> groupNum;
std::vector<std::vector<std::vector<int>>> GroupStsvCand;
std::vector<std::vector<double>> GroupYield;
std::vector<std::vector<double>> GroupYieldByIlp;
std::vector<int> GroupLabel;
std::vector<std::vector<std::vector<int>>> GroupInsertStsv;
std::vector<std::vector<std::vector<int>>> GroupInsertStsvByIlp;
std::vector<int> ILPUseStsv;
std::vector<int> HeuristicUseStsv;
int temp_la = 0;

int npart = 2;
int ubfactor = 5;
int* vwgts = nullptr;
int* options = nullptr;
double lamda_a = 0.5;

std::vector<std::vector<int>> graphMatrix;
std::vector<std::vector<int>> splitgraphMatrix;
int EdgeNum = 0;
int OriEdgeNum = 0;
std::vector<tagEDGEVEK> edgeData;
std::vector<tagEDGEVEK> OriedgeData;
int OriFtsvEdgeNum = 0;
std::vector<tagEDGEVEK> OriFtsvedgeData;

GRID gridArray[300];
GRID gridArray1[300];
std::vector<ILPVariable> vILPVariables;
std::vector<ILPVariable1> vILPVariables1;

void StoreGroupResult(std::vector<int>& table, int g, int value) {
  // A negative group number is ignored, since the casts below would turn it into a huge index.
  if (g < 0) return;
  // An empty table with g = 2 and value = 5 becomes {0, 0, 5}; a longer table keeps its size.
  if (table.size() <= static_cast<std::size_t>(g)) table.resize(static_cast<std::size_t>(g) + 1, 0);
  table[static_cast<std::size_t>(g)] = value;
}

void ResetFaultState() {
  graphnum = 0;
  FtsvEdge.clear();
  CandStsv.clear();
  S_Fmapping.clear();
  MaxStsvPro.clear();
  vParts.clear();
  vparts.clear();
  groupNum.clear();
  GroupStsvCand.clear();
  GroupYield.clear();
  GroupYieldByIlp.clear();
  GroupLabel.clear();
  GroupInsertStsv.clear();
  GroupInsertStsvByIlp.clear();
  ILPUseStsv.clear();
  HeuristicUseStsv.clear();
  temp_la = 0;
  npart = 2;
  ubfactor = 5;
  // Both pointers are detached, not freed; the grouping sets options again before it bisects.
  vwgts = nullptr;
  options = nullptr;
  lamda_a = 0.5;
  graphMatrix.clear();
  splitgraphMatrix.clear();
  EdgeNum = 0;
  OriEdgeNum = 0;
  edgeData.clear();
  OriedgeData.clear();
  OriFtsvEdgeNum = 0;
  OriFtsvedgeData.clear();
  for (GRID& g : gridArray) g = GRID();
  for (GRID& g : gridArray1) g = GRID();
  vILPVariables.clear();
  vILPVariables1.clear();
  DropRepairDataRecord();
}
