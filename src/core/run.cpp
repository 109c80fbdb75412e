/*
 * Drives a run from the imported design to the planned vias. BuildIndexArrays turns the design's
 * lists into the global arrays indexed by id, and the limit checks must pass before those values
 * size or index anything. RunFloorplan allocates the work areas, optimises and leaves the packed
 * result in this unit's pointers and the globals; PlanSignalVias continues from them, so it must
 * come second. ReleaseRunWorkAreas belongs after both. Input errors end the process with status 1
 * instead of returning.
 */
#include "core/run.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/fileio.h"
#include "core/globals.h"
#include "core/initial.h"
#include "core/inputdata.h"
#include "core/random.h"
#include "floorplan/anneal.h"
#include "floorplan/clustering.h"
#include "floorplan/dcl.h"
#include "floorplan/edits.h"
#include "floorplan/fixed.h"
#include "floorplan/netbox.h"
#include "floorplan/objective.h"
#include "floorplan/optimizer.h"
#include "floorplan/qp_state.h"
#include "floorplan/search.h"
#include "floorplan/select.h"
#include "floorplan/sequence.h"
#include "fault/tables.h"
#include "fault/variants/graph_checks.h"
#include "fault/variants/group_graph.h"
#include "via/record_file.h"
#include "via/signalvia.h"
#include "via/via_planning.h"
#include "via/variants/variants.h"
#include "via/whitespace.h"
#include "lefdef/def_import.h"
#include "lefdef/lef_import.h"
#include "lefdef/lefdef_input.h"
#include "platform/partition/seed.h"

// Takes the LEF library from argv[1] and the DEF design from argv[2]; further arguments are
// ignored here.
void InputLefDefDesign(int argc, char** argv, BLOCKCLASS* p_design_lib, BLOCK* p_design, NORMPARA* p_normp,
                       BLOCK** p_padcells, NET** p_extra_nets) {
  if (argc < 3) {
    printf("LEF/DEF input needs the LEF library and the DEF design: floorplanner LIB.lef DESIGN.def\n");
    exit(1);
  }
  InputDataFromLefDef(argv[1], argv[2], nullptr, p_design_lib, p_design, p_normp, p_padcells, p_extra_nets);
}

void GuardStandardStreams() {
  if (fcntl(STDOUT_FILENO, F_GETFD) == -1) {
    fprintf(stderr, "floorplanner: standard output is closed; the run cannot report.\n");
    exit(1);
  }
  // A closed standard input or error would hand its number to the next file opened, and text
  // meant for the stream would go into that file.
  const int others[] = {STDIN_FILENO, STDERR_FILENO};
  // open returns the lowest free descriptor, so standard input is handled before standard error:
  // with both closed, the first open yields 0 and the second 2. Standard output is known to be
  // open by now.
  for (int fd : others) {
    if (fcntl(fd, F_GETFD) == -1) {
      int d = open("/dev/null", O_RDWR);
      if (d != fd && d >= 0) close(d);
    }
  }
}

// Builds the id-indexed arrays blka, pada and neta, each from index 1. It may run once per design,
// because it also shifts the pad ids.
void BuildIndexArrays(BLOCK* p_design) {
  int n = p_design->blk_no;
  int p = p_design->pin_no;
  // The whole of blka is zeroed: via planning appends white-space blocks behind the blocks.
  blka = CallocOrExit<BLOCK*>(static_cast<size_t>(n) + FP_MAX_WHITESPACE + 1, "Failed to calloc Memory for blka!");
  pada = CallocOrExit<PAD*>(static_cast<size_t>(p) + 1, "Failed to calloc memory for pada!");
  for (BLOCK* b = p_design->p_blk; b != nullptr; b = b->p_nxt) {
    // Ids index the arrays directly, so one outside the range would write past the end and a
    // shared one would hide a block. Pads and nets get the same test.
    if (b->id < 1 || b->id > n || blka[b->id] != nullptr) {
      printf("Block %s has the id %d outside 1..%d or shared with another block\n", b->name ? b->name : "?", b->id, n);
      exit(1);
    }
    blka[b->id] = b;
  }
  for (PIN* pad = p_design->p_pin; pad != nullptr; pad = pad->p_nxt) {
    if (pad->id < 1 || pad->id > p || pada[pad->id] != nullptr) {
      printf("Pad %s has the id %d outside 1..%d or shared with another pad\n", pad->name ? pad->name : "?", pad->id, p);
      exit(1);
    }
    pada[pad->id] = pad;
    // Blocks and pads share one number range from here on: with 100 blocks, pad 3 stays at pada[3]
    // but its id becomes 103.
    pad->id += n;
  }
  // Both bounds start equal, which means no group nets; nets with ids above ntmax0 up to ntmax
  // count as group nets later.
  ntmax0 = ntmax = p_design->net_no;
  // Entry 0 stands for the chip itself, so loops over blocks must start at 1.
  blka[0] = p_design;
  // The entries behind the blocks get size zero, so pads count as points.
  for (int i = n + 1; i <= 3500; i++) {
    ndsiz1_x[i] = 0;
    ndsiz1_y[i] = 0;
  }
  int m = p_design->net_no;
  neta = CallocOrExit<NET*>(static_cast<size_t>(m) + 1, "Failed to calloc memory for neta!\n");
  for (NET* net = p_design->p_inet; net != nullptr; net = net->p_nxt) {
    if (net->id < 1 || net->id > m || neta[net->id] != nullptr) {
      printf("Net %d has an id outside 1..%d or shared with another net\n", net->id, m);
      exit(1);
    }
    neta[net->id] = net;
  }
}

// Derives the search limits from the block count n, which must be at least 1 because it is a
// divisor through its fourth root.
void SetSearchDefaults(FPPARAMETERS* p_param, int n) {
  p_param->giveup = 5 * n;
  // Half of n^(3/4), at least 50 but not above n: 625 blocks give 62, 100 blocks give 50 and 30
  // blocks give 30.
  int depth = static_cast<int>(0.5 * n / std::sqrt(std::sqrt(static_cast<double>(n))));
  if (depth < 50) depth = 50;
  p_param->depthmax = n < depth ? n : depth;
  p_param->movenode_lmt = n;
}

namespace {

// The overrides scale the file's area weights: movarea x 100 and allarea x movarea x 100 stay
// ints (the result rows print them), so a value whose product does not fit is refused.
void CheckAreaWeights(const FPPARAMETERS* p) {
  // Computed in 64 bits so that the range test itself cannot overflow.
  const long long mov = 100LL * p->wgt_movarea_b;
  if (mov < INT_MIN || mov > INT_MAX) {
    printf("fl.prm: movarea %d is out of range: movarea x 100 must fit in an int.\n", p->wgt_movarea_b);
    exit(1);
  }
  // With movarea 10, mov is 1000, and an allarea of 3000000 gives 3000000000, which is refused.
  const long long all = static_cast<long long>(p->wgt_allarea_b) * mov;  // both factors below 2^31
  if (all < INT_MIN || all > INT_MAX) {
    printf("fl.prm: allarea %d is out of range with movarea %d: allarea x movarea x 100 must fit in an int.\n",
           p->wgt_allarea_b, p->wgt_movarea_b);
    exit(1);
  }
}

}  // namespace

// Checks the counts before they size or index the fixed arrays. The name in source serves just the
// message for an empty design.
void CheckDesignLimits(const BLOCK* p_design, const char* source) {
  int n = p_design->blk_no;
  int p = p_design->pin_no;
  if (n < 1) {
    printf("The design has no blocks: %s gives none.\n", source);
    exit(1);
  }
  if (n > FP_MAX_BLOCKS) {
    printf("The design has %d blocks; the limit is %d blocks.\n", n, FP_MAX_BLOCKS);
    exit(1);
  }
  // The sum counts as well as the blocks: 3300 blocks leave room for 201 pads.
  if (n + p > FP_MAX_NODES) {
    printf("The design has %d blocks and pads; the limit is %d.\n", n + p, FP_MAX_NODES);
    exit(1);
  }
}

// Must run before RunFloorplan, which sizes the tier records by tier_no and multiplies the area
// weights as ints.
void CheckRunLimits(FPPARAMETERS* p_param) {
  if (p_param->tier_no < 1 || p_param->tier_no > FP_MAX_TIERS) {
    printf("fl.prm: layers %d is outside 1..%d tiers.\n", p_param->tier_no, FP_MAX_TIERS);
    exit(1);
  }
  CheckAreaWeights(p_param);
}

void ApplyOptimisationOverrides(FPPARAMETERS* p_param, int n) {
  // The insertion optimiser's acceptance scale is fixed whatever "fl.prm" gives: 2 x (10/20)^(1/4),
  // about 1.68. The keyword is still read and echoed, so a parameter file keeps its meaning.
  p_param->d_mult = 2.0 * std::pow(10.0 / 20.0, 0.25);
  // The order matters, since allarea is multiplied by the movarea already scaled: movarea 2 and
  // allarea 3 become 200 and 600. The fields change in place, so a second call would scale them
  // again.
  p_param->wgt_movarea_b *= 100;
  p_param->wgt_allarea_b *= p_param->wgt_movarea_b;
  p_param->wgt_movarea = p_param->wgt_movarea_b;
  p_param->wgt_allarea = p_param->wgt_allarea_b;
  p_param->wgt_movnet = 5.0 * p_param->wgt_movnet_b;
  // The search level follows the block count, held within 25..1000.
  int lvl = n < 25 ? 25 : n;
  if (lvl > 1000) lvl = 1000;
  p_param->srchlvl_a = lvl;
  p_param->srchlvl_b = lvl;
  // Covers the group nets alone; the loop is empty while ntmax equals ntmax0.
  for (int i = ntmax0 + 1; i <= ntmax; i++)
    if (neta != nullptr && neta[i] != nullptr) neta[i]->w = p_param->wgt_group;
}

namespace {

// The optimiser's records that live from start-up to the end of the run.
LevelList* p_llists = nullptr;
// The working sequence pair; p_optdseq below keeps the best one found, and RestoreOptG takes both.
DualSeq* p_dualseq = nullptr;
DualSeq* p_optdseq = nullptr;
OptSolution* p_optsol = nullptr;
InsPtCands* p_ipcands = nullptr;

// Needs tier_no and ntmax to be set already, since they size the tier records and the net arrays.
// A failed allocation ends the run, so later code need not test these pointers.
void AllocateWorkAreas(int n) {
  // Level lists first, then the scratch arrays of the move evaluation.
  p_llists = NewLevelList();
  if (p_llists == nullptr) exit(1);
  // ndpos_x_exs and ndpos_y_exs are allocated with the others but no unit reads them; they
  // stay so that the start-up allocates (and can fail on) exactly what the run always has.
  ndpos_x_exs = CallocOrExit<double>(static_cast<size_t>(n) + 1, "Failed to calloc memory!");
  ndpos_y_exs = CallocOrExit<double>(static_cast<size_t>(n) + 1, "Failed to calloc memory!");
  // One entry more than the per-block arrays around it, so index n + 1 is valid too.
  ldstb_sav = CallocOrExit<double>(static_cast<size_t>(n) + 2, "Failed to calloc memory!");
  ldstr_sav = CallocOrExit<double>(static_cast<size_t>(n) + 2, "Failed to calloc memory!");
  ndmodfl_h = CallocOrExit<int>(static_cast<size_t>(n) + 1, "Failed to calloc memory!");
  ndmodfl_v = CallocOrExit<int>(static_cast<size_t>(n) + 1, "Failed to calloc memory!");
  ntmodfl = CallocOrExit<int>(static_cast<size_t>(ntmax) + 1, "Failed to calloc memory!");
  ntlna_h = CallocOrExit<double>(static_cast<size_t>(ntmax) + 1, "Failed to calloc memory!");
  ntlna_v = CallocOrExit<double>(static_cast<size_t>(ntmax) + 1, "Failed to calloc memory!");
  // Per-tier outline records.
  tiera = CallocOrExit<BLOCK*>(static_cast<size_t>(tier_no), "Failed to calloc memory!");
  for (int i = 0; i < tier_no; i++) tiera[i] = CallocOrExit<BLOCK>(1, "Failed to calloc memory!");
  // Level trees, undo record, best-solution snapshot and insertion candidates, empty
  // pre-placed tables, the working pair and its best copy.
  if (!InitLevelTrees(n) || !InitUndoStack()) exit(1);
  if (!InitMoveWorkAreas(&p_optsol, &p_ipcands)) exit(1);
  ResetFixedTables();
  p_dualseq = NewDualSeq(n, 1, "Faile to malloc memory for p_dualseq!");
  if (p_dualseq == nullptr) exit(1);
  p_optdseq = NewDualSeq(n, 0, "Failed to malloc memeory for p_optdseq!");
  if (p_optdseq == nullptr) exit(1);
}

}  // namespace

// Runs one pass: initial placement, first report, optimisation, return to the best solution, final
// reports and the hand-over to via planning. The design's ids and index arrays must be in place
// before the call.
void RunFloorplan(BLOCK* p_design, BLOCKCLASS* /*p_design_lib*/, NORMPARA* p_normp, FPPARAMETERS* p_param,
                  BLOCK* p_padcells) {
  int n = p_design->blk_no;
  tier_no = p_param->tier_no;
  AllocateWorkAreas(n);

  // One optimisation pass.
  ResetLevelLists(p_llists);
  if (tier_no < 2)
    InitData(blka, pada, p_dualseq, p_normp, p_param);
  else
    InitDataForMultiTiers(blka, pada, p_dualseq, p_normp, p_param);
  // Taken after the initial placement, so the bounds use the chip size as it stands at that point.
  p_param->ntlubd1 = (p_design->w + p_design->h) / 2;
  p_param->ntlubd2 = 2 * p_param->ntlubd1;
  p_param->ntpenalty1 = 2.0;
  p_param->ntpenalty2 = 4.0;
  if (tier_no > 1) {
    // Counted on the initial tiers, so the first report can show the count; it is counted again
    // after optimisation.
    inter_layer_vias = CountInterLayerVias(p_design->p_inet, p_dualseq, tier_no, la_sv_num);
    printf("Initial Inter Layer Via Number: %d\n", inter_layer_vias);
    CountNetBlockAreaForEachLayer(p_design, p_dualseq, tier_no, la_net_area);
    OutputCellsForMultiTiers(infile, 0, blka, neta, pada, p_padcells, p_dualseq, p_llists, p_normp, p_param, 0);
  } else {
    Output(infile, 0, blka, neta, pada, p_padcells, p_dualseq, p_llists, p_normp, p_param, 0);
  }
  // Comes after the first report, which therefore still sees the weights as the parameter file
  // gave them.
  ApplyOptimisationOverrides(p_param, n);
  // Limits Optimize; the annealing path does not receive it, though the final reports get it in
  // both cases.
  int itr_lmt = 20 * n;
  bt = GetCpuTime();
  // Brings coordinates and packing extents in line with the working pair before the search starts
  // from them.
  CalCoords(blka, p_dualseq, 0, p_llists, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstva, &mxdstha);
  p_param->writr = 0;
  sa_flag = p_param->opt_method;
  if (sa_flag != 0)
    SimulatedAnnealing(blka, neta, pada, p_dualseq, p_optdseq, p_optsol, p_ipcands, p_llists, p_normp, p_param);
  else
    Optimize(itr_lmt, blka, neta, pada, p_dualseq, p_optdseq, p_optsol, p_ipcands, p_llists, p_normp, p_param);
  // The search may end on a worse arrangement than its best, so the best one is put back before
  // anything is counted or reported.
  RestoreOptG(blka, pada, p_dualseq, p_optdseq, p_optsol);
  if (tier_no > 1) inter_layer_vias = CountInterLayerVias(p_design->p_inet, p_dualseq, tier_no);
  et = GetCpuTime();
  // The difference is divided by 1000 to print seconds, so GetCpuTime is taken to count
  // milliseconds.
  printf("Time consumed: %f seconds.\n", (et - bt) / 1000.0);
  if (tier_no == 1) Output(infile, 1, blka, neta, pada, p_padcells, p_dualseq, p_llists, p_normp, p_param, itr_lmt);
  OutputCellsForMultiTiers(infile, 1, blka, neta, pada, p_padcells, p_dualseq, p_llists, p_normp, p_param, itr_lmt);
  OutputCellsData(infile, 1, blka, neta, pada, p_padcells, p_dualseq, p_llists, p_normp, p_param, itr_lmt);

  // Hand-over to via planning: repack, fix every block's tier and the chip size.
  CalCoords(blka, p_dualseq, 0, p_llists, p_btree, p_rtree, ldt_pred_v, ldt_pred_h, &mxdstva, &mxdstha);
  // Via planning works on the blocks, while the optimiser keeps the tiers in the sequence pair, so
  // they are copied over here.
  for (int i = 1; i <= n; i++) blka[i]->tier = p_dualseq->tier[i];
  // Uses the extents that CalCoords has just stored, so it must follow that call.
  FitChipToPacking(p_design, mxdstha, mxdstva);
  printf("\nBegin inter-layer via planning......\n");
}

// Continues from the pair, level lists and candidates that RunFloorplan left behind.
void PlanSignalVias(BLOCK* p_design, NORMPARA* p_normp, FPPARAMETERS* p_param) {
  // Via sizes in internal units.
  const double nf = p_normp->n_f;
  // An area scales with the square of the factor and a length with the factor itself: for n_f =
  // 10, an area of 4 becomes 400 and a side of 2 becomes 20. The values change in place, so this
  // may happen once per run.
  sigvia_size *= nf * nf;
  p_param->sv_sizex *= nf;
  p_param->sv_sizey *= nf;

  // Values go back to file units for the record, areas by n_frr and lengths by n_fr. The file is
  // opened for appending, so the records of successive runs collect in it.
  AppendRecord("via_assignment.txt", "a", "%s;nets:%d;area:%.2f; wire0:%.2f;\n", p_design->name, p_design->net_no,
               p_design->w * p_design->h * p_normp->n_frr,
               SetNetLength(blka, neta, pada, 1, p_param) * p_normp->n_fr);
  // Writes the design name and a colon without a line end, which leaves the line open for more
  // text.
  AppendRecord("via_rt.txt", "a", "%s:", p_design->name);

  // The defect parameters of fault-tolerant planning.
  if (p_param->Ngs < 1) {
    printf("fl.prm: Ngs %d: a group needs at least 1 spare TSV.\n", p_param->Ngs);
    exit(1);
  }
  // Every functional TSV keeps two arrays of Ngs first hops: the value sizes allocations.
  if (p_param->Ngs > FP_MAX_NGS) {
    printf("fl.prm: Ngs %d exceeds the limit of %d spare TSVs per group.\n", p_param->Ngs, FP_MAX_NGS);
    exit(1);
  }
  // Written as a negated range test so that NaN, for which both comparisons are false, is refused
  // as well.
  if (!(p_param->defect_pro >= 0.0 && p_param->defect_pro <= 1.0)) {
    printf("fl.prm: defect_pro %g is not a probability (0..1).\n", p_param->defect_pro);
    exit(1);
  }
  defect_pro = p_param->defect_pro;
  cluster_coef = p_param->cluster_coef;
  Ngs = p_param->Ngs;
  Target_Yield = p_param->Target_Yield;

  bt = GetCpuTime();
  // Set before planning starts, so the writer is in place for the whole of SignalViaPlanning.
  via_floorplan_writer = OutputCellsForMultiTiers;
  SignalViaPlanning(p_design, tier_no, p_param, p_normp, blka, pada, neta, p_dualseq, p_ipcands, p_llists);
  et = GetCpuTime();
  printf("Inter-layer Via Planning Time:%.2f\n", (et - bt) / 1000.0);
  printf("Inter-layer Via Numbers:%d\n", inter_layer_vias);
}

// Call it after PlanSignalVias, which still uses p_ipcands. Clearing the pointers keeps a later
// use from reaching released memory.
void ReleaseRunWorkAreas() {
  ReleaseMoveWorkAreas(p_optsol, p_ipcands);
  p_optsol = nullptr;
  p_ipcands = nullptr;
}

// Lets one process run several designs in turn. A unit that keeps state between calls needs its
// reset listed here, or the next run would start from the previous one's values. The pointers of
// this unit are not touched, because AllocateWorkAreas assigns them anew.
void ResetRunState() {
  ResetGlobals();
  ResetRandomState();
  ResetWriterCounters();
  ResetWorkAreas();
  ResetFixedTables();
  ResetLevelPointers();
  ResetSearchState();
  ResetMoveNetBoxes();
  ResetObjectiveState();
  ResetQpState();
  ResetInputDataState();
  ResetViaState();
  ResetViaVariantState();
  ResetWhiteSpaceState();
  ResetViaPlanningState();
  ResetFaultState();
  ResetGroupGraphState();
  ResetGraphCheckState();
  ResetClustering();
  ResetLefImport();
  ResetDefImport();
  ResetRunFailures();
  ResetPartitionState();
}
