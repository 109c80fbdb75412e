#include "via/via_planning.h"

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <new>
#include <string>
#include <vector>

#include "core/circuit.h"
#include "core/globals.h"
#include "fault/defect.h"
#include "fault/records.h"
#include "fault/repair_graph.h"
#include "fault/repair_heuristic.h"
#include "fault/repair_ilp.h"
#include "fault/tables.h"
#include "floorplan/dcl.h"
#include "floorplan/objective.h"
#include "via/assign.h"
#include "via/capacity_advice.h"
#include "via/demand.h"
#include "via/record_file.h"
#include "via/signalvia.h"
#include "via/vialist.h"
#include "via/whitespace.h"

ViaFloorplanWriter via_floorplan_writer = nullptr;
void (*via_planning_step_observer)(const char* step) = nullptr;

void ResetViaPlanningState() {
  via_floorplan_writer = nullptr;
  via_planning_step_observer = nullptr;
}

namespace {

// The step in work, named in an error message and told to the observer.
void Enter(const char*& step, const char* name) {
  step = name;
  if (via_planning_step_observer != nullptr) via_planning_step_observer(name);
}

const char kVpTableHeader[] =
    "net; via; grid_size; MLlowerbound; MLLR; time; netbynet; time; layerbylayer; time; lowerbound; LR; time;\n";

// What one build of the grid and the via lists holds.
struct ViaBuild {
  SGDIM gdim{};
  SIGGRID**** grid = nullptr;
  std::vector<int> la_cap;
  int* la_sv_num = nullptr;
  SIGVIA** layervia = nullptr;
  NETLIST* nets = nullptr;  // the multi-tier nets by ascending hpwl
};

// Grid over the chip, free area and via capacity, via lists and sub-nets.
void BuildGridAndVias(ViaBuild& vb, BLOCK* design, int tiers, FPPARAMETERS* p_param) {
  vb.gdim = SGDIM{};
  vb.gdim.layer = tiers;
  vb.grid = BuildGridsForViaPlanning(design, &vb.gdim, p_param);
  if (vb.grid == nullptr) {
    printf("Failed to allocate memories!\n");
    exit(1);
  }
  vb.la_cap.assign(static_cast<size_t>(tiers), 0);
  CalWSDistribution(design, tiers, vb.grid, &vb.gdim, vb.la_cap.data());
  vb.la_sv_num = CallocOrExit<int>(static_cast<size_t>(tiers), "Failed to allocate memories!");
  vb.layervia = ConstructViaListForLayers(design->p_inet, tiers, vb.la_sv_num, vb.nets);
}

// The grid, the via records, their lists and the counts (not the sub-nets).
void FreeGridAndVias(ViaBuild& vb, int tiers) {
  FreeSigGrid(vb.grid, &vb.gdim);
  vb.grid = nullptr;
  FreeViaList(vb.layervia, tiers);
  free(vb.layervia);
  vb.layervia = nullptr;
  free(vb.la_sv_num);
  vb.la_sv_num = nullptr;
}

// The set-up block on standard output and its record in "via_assignment.txt".
void ReportSetup(const SGDIM& g, FPPARAMETERS* p, const NORMPARA* np) {
  const double r = np->n_fr, r2 = np->n_frr;
  printf("[SETUP]\n[Grid Dimension:%d X %d\n", g.grid_x, g.grid_y);
  printf("Signal Via Size: %.2f (Norm:%.2f)\n", sigvia_size * r * r, sigvia_size);
  printf("setDimOrSize %d\n", p->sv_gridsize_set);
  printf("Block size expand (size_expand)%.2f\n", size_expand);
  printf("sv_sizex %.2f (Norm:%.2f)\n", p->sv_sizex * r, p->sv_sizex);
  printf("sv_sizey %.2f (Norm:%.2f)\n", p->sv_sizey * r, p->sv_sizey);
  printf("Grid Size:%.2f (Norm:%.2f);]\n\n", p->sv_sizex * p->sv_sizey * r2, p->sv_sizex * p->sv_sizey);
  AppendRecord("via_assignment.txt", "a",
               "[SETUP][grid:%dx%d;viasize:%.2f;sv_sizex:%.2f;sv_sizey %.2f;size_expand:%.2f;Grid Size:%.2f;]\n",
               g.grid_x, g.grid_y, sigvia_size * r * r, p->sv_sizex * r, p->sv_sizey * r, size_expand * r,
               p->sv_sizex * p->sv_sizey * r2);
}

// Every via layer's slots against its vias; too few on any layer ends the run once every layer
// is reported, with a line of advice for this floorplan. The stop's status is 255, or 1 after an
// input read in part (the exit handler ends such a run with 1 whatever the stop): the line names
// the status the run ends with.
void CheckViaCapacity(const ViaBuild& vb, BLOCK* design, int tiers, const FPPARAMETERS* p_param,
                      const NORMPARA* p_normp) {
  bool short_of_slots = false;
  for (int la = 1; la < tiers; ++la) {
    printf("Layer %d: %d positions for %d vias\n", la, vb.la_cap[la], vb.la_sv_num[la]);
    if (vb.la_cap[la] < vb.la_sv_num[la]) {
      printf("Warning: via positions on layer %d is not enough\n", la);
      short_of_slots = true;
    }
  }
  if (short_of_slots) {
    const int status = IncompleteInputsNoted() ? 1 : 255;
    const std::string advice = ViaCapacityAdvice(design, tiers, p_param, p_normp->n_f, vb.la_sv_num);
    printf("The run stops here (status %d): %s", status, advice.c_str());
    exit(status);
  }
  printf("\n");
}

// The TSV groups of via layer 1 and what the repair solvers store per group, then both solvers
// on the repair graph, each data record completed with the solver's CPU seconds.
// The group lists of every tier are empty on entry (PlanVias gave them fresh).
void RepairLayerOne(RecordFile& log, FPPARAMETERS* p_param, const char*& step) {
  Enter(step, "grouping the TSVs of layer 1");
  const long t_start = GetCpuTime();
  const int groups = static_cast<int>(vParts.size());
  const int ftsv = static_cast<int>(f_TSV[1].size());
  for (int g = 0; g < groups; ++g)
    for (int f : vParts[static_cast<size_t>(g)])
      if (f >= 0 && f < ftsv) f_TSV[1][static_cast<size_t>(f)]->groupid = g;
  groupNum[1] = groups;
  temp_la = 1;
  GroupLabel.assign(static_cast<size_t>(groups), 0);
  log.Printf("Layer: %d, PartMergeTime:%.2f\n", 1, (GetCpuTime() - t_start) / 1000.0);

  GroupInsertStsv[1].assign(static_cast<size_t>(groups), {});
  GroupInsertStsvByIlp[1].assign(static_cast<size_t>(groups), {});
  // No step of the run gives a group candidate spares (GroupStsvCand[1] stays empty), so no spare
  // joins a group, none is inserted, and the insert time is that of two clock readings in a row.
  const long t_insert = GetCpuTime();
  const long t_inserted = GetCpuTime();
  log.Printf("Layer: %d, DetailInsertTime:%.6f\n", 1, (t_inserted - t_insert) / 1000.0);
  log.Printf("Layer: %d; Group Num: %d; Insert Stsv Num: %d\n", 1, groups, 0);

  ILPUseStsv.assign(static_cast<size_t>(groups), 0);
  HeuristicUseStsv.assign(static_cast<size_t>(groups), 0);
  graphnum = p_param->graphnum;

  const std::string graph = RepairGraphFileName(kRepairGraphPlain, graphnum);
  FILE* fp = fopen(graph.c_str(), "r");
  if (fp == nullptr) {
    printf("Cannot open the repair graph file %s; the repair solvers are not run\n", graph.c_str());
    return;
  }
  fclose(fp);
  // The graph is read and split once here and handed to both solvers; the exact solver's time
  // counts the reading, as when it reads the graph itself. A malformed file is reported by its
  // reader (one line), both solvers are left out, and the run ends with status 1 naming the file
  // and the line. A split graph that cannot be allocated is reported by the split (one line) and
  // both solvers are left out.
  long t0 = GetCpuTime();
  RepairGraphHeader header;
  int rejected_line = 0;
  if (LoadRepairGraph(graph.c_str(), kRepairGraphPlain, &header, &rejected_line) != 0) {
    NoteInputRejected(graph.c_str(), rejected_line, "the repair solvers were not run");
    return;
  }
  const bool split = SplitRepairGraph(header.ftsv_num, header.stsv_num) == 0;
  FreeRepairGraphMatrices();  // the solvers need the split graph's edges (edgeData) only
  if (!split) return;

  Enter(step, "solving the repair graph exactly");
  solve_ILP_e2(header, edgeData);
  AppendRepairDataRecord((GetCpuTime() - t0) / 1000.0);
  Enter(step, "solving the repair graph heuristically");
  t0 = GetCpuTime();
  solve_heuristic_e2(header, edgeData);
  AppendRepairDataRecord((GetCpuTime() - t0) / 1000.0);
}

void PlanVias(BLOCK* design, int tiers, FPPARAMETERS* p_param, NORMPARA* p_normp, BLOCK** blocks, PIN** pads,
              NET** nets, DualSeq* q, InsPtCands* ip, LevelList* L, const char*& step) {
  // The floorplan as packed, blocks at their lower-left corners, pins placed.
  Enter(step, "building the via grid and the via lists");
  CalCoords(blocks, q, 0, L, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstv, &mxdsth);
  SetCellPos(mxdsth, mxdstv, 0, blocks, pads, q, L, p_normp);
  SetNetLength(blocks, nets, pads, 1, p_param);

  ViaBuild vb;
  AppendRecord("vp_table1.txt", "a+", "%s", kVpTableHeader);
  BuildGridAndVias(vb, design, tiers, p_param);
  CheckViaCapacity(vb, design, tiers, p_param, p_normp);
  AppendRecord("vp_table1.txt", "a+", "%dx%d; ", vb.gdim.grid_x, vb.gdim.grid_y);
  ReportSetup(vb.gdim, p_param, p_normp);

  Enter(step, "inserting white space");
  SetExpectedValueForGridVia(vb.nets, vb.grid, &vb.gdim, tiers);
  CalCoords(blocks, q, 0, L, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstv, &mxdsth);
  const int blocks_before = design->blk_no;
  ndmaxvek = blocks_before;
  WSInsertion(vb.grid, &vb.gdim, blocks, pads, nets, q, ip, L, p_param, p_normp);
  // The result row shows the time since via planning started.
  et = GetCpuTime();
  if (via_floorplan_writer != nullptr)
    via_floorplan_writer(infile, 1, blocks, nets, pads, nullptr, q, L, p_normp, p_param, 20 * blocks_before);
  if (ip->opmax > 0) {
    FreeGridAndVias(vb, tiers);
    FreeSubNet(vb.nets);
    BuildGridAndVias(vb, design, tiers, p_param);
    SetExpectedValueForGridVia(vb.nets, vb.grid, &vb.gdim, tiers);
    printf("\n%d\n", 1);  // the rebuild's line: the number of white-space passes, always one
  }

  Enter(step, "assigning the vias");
  const int placed =
      SignalViaAssignment(vb.layervia, vb.la_sv_num, vb.la_cap.data(), tiers, vb.grid, &vb.gdim, design->p_inet);

  Enter(step, "computing the defect model and the candidate spares");
  cal_defect_probability();
  ConstructFtsvEdge();
  MaxStsvPro.assign(static_cast<size_t>(tiers), 0.0);
  groupNum.assign(static_cast<size_t>(tiers), 0);
  getCandidateStsvforFtsv(vb.grid, &vb.gdim);
  if (BuildSFmapping() != 0) exit(1);

  const size_t per_tier = static_cast<size_t>(tiers);
  GroupStsvCand.assign(per_tier, {});
  GroupYield.assign(per_tier, {});
  GroupYieldByIlp.assign(per_tier, {});
  GroupInsertStsv.assign(per_tier, {});
  GroupInsertStsvByIlp.assign(per_tier, {});
  char name[512];
  snprintf(name, sizeof name, "%s-fp/%s_%.4f_%d.txt", infile, infile, defect_pro, Ngs);
  RecordFile log(name, "a+");
  log.Printf("Ftsv Num:%d\n", placed);

  if (tiers >= 2) RepairLayerOne(log, p_param, step);

  Enter(step, "writing the via-planning records");
  snprintf(name, sizeof name, "%s-fp/%s_ILP_data.txt", infile, infile);
  AppendRecord(name, "a+", "\n\n");
  snprintf(name, sizeof name, "%s-fp/%s_Heu_data.txt", infile, infile);
  AppendRecord(name, "a+", "\n\n");

  double yield = 1.0;
  for (int la = 1; la < tiers && la < static_cast<int>(GroupYield.size()); ++la)
    for (double y : GroupYield[static_cast<size_t>(la)]) yield *= y;
  printf("Yield: %lf, Target Yield: %lf\n", yield, Target_Yield);
  log.Printf("Yield: %lf, Target Yield: %lf\n", yield, Target_Yield);

  CalNetLengthVek(design->p_inet);
  double wire = 0.0;
  for (NET* n = design->p_inet; n != nullptr; n = n->p_nxt) {
    if (n->sv_num <= 0) continue;
    wire += n->hpwl;
    if (n->hpwl <= 1e-6) printf("Warning: Some nets required vias have zero hpwl(%.2f)!\n", n->hpwl);
  }
  printf("Viaed Net Wire length: %.2f\n", wire);
  log.Printf("Viaed Net Wire length: %.2f\n", wire);

  FreeGridAndVias(vb, tiers);
  FreeNetListNodes(vb.nets);
  FreeFaultMaps();
  FreeVek();
}

}  // namespace

FP_PARAMS_NAMED_AS_GLOBALS_BEGIN
void SignalViaPlanning(BLOCK* p_blk_head, int tier_no, FPPARAMETERS* p_param, NORMPARA* p_normp, BLOCK** blka,
                       PIN** pada, NET** neta, DualSeq* p_dualseq, InsPtCands* p_ipcands, LevelList* p_llists) {
FP_PARAMS_NAMED_AS_GLOBALS_END
  const char* step = "starting via planning";
  try {
    PlanVias(p_blk_head, tier_no, p_param, p_normp, blka, pada, neta, p_dualseq, p_ipcands, p_llists, step);
    if (via_planning_step_observer != nullptr) via_planning_step_observer(nullptr);
  } catch (const std::bad_alloc&) {
    printf("Error: via planning ran out of memory while %s\n", step);
    exit(1);
  } catch (const std::exception& ex) {
    printf("Error: via planning failed while %s: %s\n", step, ex.what());
    exit(1);
  }
}
