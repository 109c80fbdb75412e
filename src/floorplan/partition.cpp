#include "floorplan/partition.h"

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/random.h"
#include "platform/partition/hmetis.h"

namespace {

// Zero-filled ints (count checked below INT_MAX); the run cannot go on without them.
int* CallocInts(long long count) { return CallocOrExit<int>(static_cast<size_t>(count), "Failed to calloc memory!"); }

// Truncation toward zero, kept inside the range of int.
int TruncToInt(double v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// Vertex of a block with id `id`; a block outside 1..blk_no cannot be a vertex.
int VertexOf(const BLOCK* b, int blk_no) {
  if (b == nullptr || b->id < 1 || b->id > blk_no) {
    printf("Hypergraph: block %s has the id %d outside 1..%d\n", b != nullptr && b->name != nullptr ? b->name : "?",
           b != nullptr ? b->id : 0, blk_no);
    exit(1);
  }
  return b->id - 1;
}

void WriteDump(const BLOCK* p_design, const HYPERGRAPH* hg) {
  std::string name = p_design->name != nullptr && p_design->name[0] != '\0' ? p_design->name : "default";
  name += ".hg";
  FILE* fp = fopen(name.c_str(), "w");
  if (fp == nullptr) {
    printf("Cannot open %s for writing; the hypergraph is not dumped.\n", name.c_str());
    NoteOutputLost(name.c_str());
    return;
  }
  fprintf(fp, "nodes:%d, hedges:%d\n", hg->nd_num, hg->eg_num);
  for (int e = 0; e < hg->eg_num; e++) {
    fprintf(fp, "hyper edge:%d \n", e);
    for (int i = hg->egptr[e]; i < hg->egptr[e + 1]; i++) fprintf(fp, "%d  ", hg->eg_nd_list[i]);
    fprintf(fp, "\n");
  }
  CloseOutputFile(fp, name.c_str());
}

}  // namespace

HYPERGRAPH* CreateHyperGraph(const BLOCK* p_design) {
  if (p_design == nullptr) {
    printf("NULL Pointer!\n");
    exit(1);
  }
  if (p_design->p_inet == nullptr) {
    printf("No net information,no partition!\n");
    return nullptr;
  }
  HYPERGRAPH* hg = CallocOrExit<HYPERGRAPH>(1, "Failed to allocate memory!");
  const int blk_no = p_design->blk_no < 0 ? 0 : p_design->blk_no;

  // The arrays are sized from the nets and pins actually listed (a net's declared degree
  // included). The design's net count sizes nothing: on the LEF/DEF road it also counts the
  // special nets, which have no records.
  long long nets = 0, degree_sum = 0, listed_pins = 0;
  for (const NET* net = p_design->p_inet; net != nullptr; net = net->p_nxt) {
    nets++;
    if (net->d > 0) degree_sum += net->d;
    for (const PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) listed_pins++;
  }
  long long edge_slots = nets + 1;
  long long list_len = degree_sum > listed_pins ? degree_sum : listed_pins;
  if (list_len >= INT_MAX || edge_slots >= INT_MAX) {
    printf("Hypergraph: the design has too many pins (%lld) for the partitioner\n", list_len);
    exit(1);
  }
  hg->egptr = CallocInts(edge_slots);
  hg->eg_wt = CallocInts(edge_slots);
  hg->nd_wt = CallocInts(static_cast<long long>(blk_no) + 1);
  hg->nd_id = CallocInts(static_cast<long long>(blk_no) + 1);
  hg->eg_nd_list = CallocInts(list_len);
  hg->nd_num = blk_no;

  // Hyperedges: the block pins of every net, pads left out; a net without block pins leaves
  // no hyperedge and its slot goes to the next net.
  int k = 0, pos = 0;
  for (const NET* net = p_design->p_inet; net != nullptr; net = net->p_nxt) {
    hg->egptr[k] = pos;
    hg->eg_wt[k] = TruncToInt(net->w);
    for (const PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      const PIN* pin = pl->p_pin;
      if (pin == nullptr || pin->id != 0) continue;
      hg->eg_nd_list[pos++] = VertexOf(pin->p_blk, blk_no);
    }
    if (pos > hg->egptr[k]) k++;
  }
  hg->egptr[k] = pos;
  hg->eg_num = k;

  // Vertex weights: the block area truncated, clamped to 1..1000; a fixed block weighs 1.
  for (const BLOCK* b = p_design->p_blk; b != nullptr; b = b->p_nxt) {
    int v = VertexOf(b, blk_no);
    double a = b->area;
    int wt;
    if (b->fixed != 0)
      wt = 1;
    else if (!(a >= 1.0))
      wt = 1;
    else if (a >= 1000.0)
      wt = 1000;
    else
      wt = static_cast<int>(a);
    hg->nd_wt[v] = wt;
  }
  for (int v = 0; v < hg->nd_num; v++)
    if (hg->nd_wt[v] < 1) hg->nd_wt[v] = 1;

  WriteDump(p_design, hg);
  return hg;
}

void FreeHyperGraph(HYPERGRAPH* p_hgraph) {
  if (p_hgraph == nullptr) return;
  free(p_hgraph->nd_wt);
  free(p_hgraph->eg_wt);
  free(p_hgraph->egptr);
  free(p_hgraph->eg_nd_list);
  free(p_hgraph->nd_id);
  free(p_hgraph);
}

void PartitionIntoTiers(BLOCK* p_design, int num_of_ties, bool rand_flag) {
  if (num_of_ties < 1) {
    printf("Tier assignment needs at least one tier; %d were asked for.\n", num_of_ties);
    exit(1);
  }
  HYPERGRAPH* hg = CreateHyperGraph(p_design);
  if (hg == nullptr) {
    printf("Tier assignment into %d tiers needs the nets of the design, and the design has none.\n", num_of_ties);
    exit(1);
  }
  int* cut = CallocOrExit<int>(1, "Failed to allocate memroy!");
  int* part = CallocOrExit<int>(static_cast<size_t>(hg->nd_num), "Failed to allocate memroy!");

  if (rand_flag) {
    // One draw per block, in block id order whatever the order of the block list.
    for (int v = 0; v < hg->nd_num; v++) {
      uint32_t r = static_cast<uint32_t>(genrand_int32());
      part[v] = static_cast<int>(r % static_cast<uint32_t>(num_of_ties));
    }
  } else {
    int options[9] = {1, 10, 5, 1, 3, 0, 0, -1, 24};
    HMETIS_PartRecursive(hg->nd_num, hg->eg_num, hg->nd_wt, hg->egptr, hg->eg_nd_list, hg->eg_wt, num_of_ties, 10,
                         options, part, cut);
  }

  FILE* fp = fopen("layer_partition.txt", "w");
  if (fp == nullptr) {
    printf("Cannot open layer_partition.txt for writing; the tier assignment is not recorded.\n");
    NoteOutputLost("layer_partition.txt");
  }
  for (BLOCK* b = p_design->p_blk; b != nullptr; b = b->p_nxt) {
    int v = b->id - 1;  // checked while the hypergraph was built
    if (fp != nullptr) fprintf(fp, "%d %d\n", b->id, part[v]);
    b->tier = part[v];
  }
  CloseOutputFile(fp, "layer_partition.txt");

  FreeHyperGraph(hg);
  free(cut);
  free(part);
}
