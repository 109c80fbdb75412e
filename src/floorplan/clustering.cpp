/*
 * Turns a flat list of components into a two-level design, with clusters as blocks, components as
 * their members and nets rebuilt between the clusters. Part numbers come from hMETIS in Partition
 * or from a file in ReadPartition; both pass them to Grouping and then call CreateNetsForBlocks,
 * which relies on the parent links and cluster ids that Grouping sets. Nets that stay inside one
 * cluster are copied into it, and nets with equal pins are merged. SetBlockDimension derives
 * cluster sizes from the areas Grouping added up. Inconsistent input ends the run through Fail.
 */
#include "floorplan/clustering.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/limits.h"
#include "core/pins.h"
#include "core/random.h"
#include "floorplan/partition.h"
#include "platform/partition/hmetis.h"

// Receives the pad count that Grouping prints. ResetClustering points it back to stdout without
// closing it, so whoever redirects it keeps ownership of the stream.
FILE* outfp = stdout;
double sub_ar = 1.0;

namespace {

int nl_calls = 0;  // calls of OutputNetList
std::string source;  // the file the design was read from, for messages ("" when not known)

// " read from <file>" when the source is known.
std::string FromSource() { return source.empty() ? "" : " read from " + source; }

// The most parts a partition file may name (labels 0..kMaxParts-1).
constexpr int kMaxParts = FP_MAX_BLOCKS;

// Does not return, so callers need no path after it; they have to close their own files before the
// call.
[[noreturn]] void Fail(const std::string& msg) {
  DclError(msg.c_str());
  fflush(stdout);
  exit(1);
}

std::string DesignName(const BLOCK* p_design) {
  return p_design->name != nullptr && p_design->name[0] != '\0' ? p_design->name : "default";
}

// Part number of component b, checked against the part array and the part count.
int PartOf(const BLOCK* b, const int* part, int blk_no, int num_of_part) {
  if (b->id < 1 || b->id > blk_no)
    Fail("Grouping: component " + std::string(b->name != nullptr ? b->name : "?") + " has the id " +
         std::to_string(b->id) + " outside 1.." + std::to_string(blk_no));
  // Component ids start at 1 and the array at 0, so component 3 reads part[2]. This needs the ids
  // from before Grouping renumbers the members.
  int g = part[b->id - 1];
  if (g < 0 || g >= num_of_part)
    Fail("Grouping: component " + std::string(b->name != nullptr ? b->name : "?") + " has the part " +
         std::to_string(g) + " outside 0.." + std::to_string(num_of_part - 1));
  return g;
}

void WriteGroups(const BLOCK* p_design) {
  // Cleared so that a nonzero value after a failed fopen belongs to that call. Losing this record
  // is not fatal: the loss is noted and the run goes on.
  errno = 0;
  FILE* fp = fopen("default.blk", "w");
  if (fp == nullptr) {
    printf("Cannot open default.blk for writing (%s); the groups are not recorded.\n",
           errno != 0 ? strerror(errno) : "cannot open");
    NoteOutputLost("default.blk");
    return;
  }
  for (const BLOCK* c = p_design->p_blk; c != nullptr; c = c->p_nxt) {
    fprintf(fp, "group %d (block number:%d) ", c->id, c->blk_no);
    if (c->fixed != 0) fprintf(fp, "fixed %d", c->fixed);
    fprintf(fp, "\n");
    for (const BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt) {
      const BLOCKCLASS* k = m->p_blkc;
      fprintf(fp, "  %s(%d): %s   %4.2f,%4.2f\n", m->name != nullptr ? m->name : "-", m->id,
              k != nullptr && k->name != nullptr ? k->name : "-", k != nullptr ? k->w : 0.0, k != nullptr ? k->h : 0.0);
    }
    fprintf(fp, "\n");
  }
  CloseOutputFile(fp, "default.blk");
}

// The pad that stands for a pad cell: the first pad on the cell's nets, in the order of its net
// list and of each net's pin list.
PIN* PadOfCell(const BLOCK* cell) {
  for (const NETLIST* nl = cell->p_enet_list; nl != nullptr; nl = nl->p_nxt) {
    if (nl->p_net == nullptr) continue;
    for (const PINLIST* pl = nl->p_net->p_pin_list; pl != nullptr; pl = pl->p_nxt)
      if (pl->p_pin != nullptr && pl->p_pin->id != 0) return pl->p_pin;
  }
  // Reached when none of the cell's nets carries a pad; CreateNetsForBlocks then reports the pin
  // and leaves it out.
  return nullptr;
}

// A pin of the rebuilt net: pushed on its list and counted in its degree.
void PushPin(NET* net, PIN* pin) {
  PushPinList(net, pin, "Failed to malloc memory!");
  net->d++;
}

// Pads and pins without a block give 0, which cannot clash with a cluster since Grouping numbers
// clusters from 1.
int BlockIdOfPin(const PIN* p) { return p->id != 0 || p->p_blk == nullptr ? 0 : p->p_blk->id; }

// Walks both lists in step, so they must already be sorted by PinIdCompare: the same two blocks
// listed in opposite order would count as different. Pads match by pad id, block pins by the id of
// their block.
bool SamePins(const NET* a, const NET* b) {
  const PINLIST* x = a->p_pin_list;
  const PINLIST* y = b->p_pin_list;
  for (; x != nullptr && y != nullptr; x = x->p_nxt, y = y->p_nxt) {
    if (x->p_pin->id != y->p_pin->id) return false;
    if (x->p_pin->id == 0 && BlockIdOfPin(x->p_pin) != BlockIdOfPin(y->p_pin)) return false;
  }
  return x == nullptr && y == nullptr;
}

// Reads one part number of the partition file: a number must start on the line.
int ReadPartNumber(FILE* fp, const char* file, int line) {
  Skip(fp);
  int ch = getc(fp);
  if (ch != EOF) ungetc(ch, fp);
  // A minus sign is let through so that ReadPartition can reject a negative part with its own
  // message.
  if (ch == EOF || !(isdigit(ch) || ch == '-'))
    Fail(std::string(file) + ":" + std::to_string(line) + ": expected a part number");
  int v = GetInt(fp);
  SkipLine(fp);
  return v;
}

}  // namespace

// Grouping and CreateNetsForBlocks must use the same test: a cell that Grouping moves to the pad
// list gets no cluster, so its pins have to be redirected to a pad when the nets are rebuilt.
bool IsPadCell(const BLOCK* b) { return b->fixed != 0 && b->p_blkc != nullptr && b->p_blkc->type == 4; }

// Wraps one fixed component in a cluster of its own that takes over its orientation, bounds and
// class pointer. The component becomes the whole member list, so its p_nxt must be null
// beforehand. Area, parent and list link are left to Grouping.
BLOCK* SingleCluster(BLOCK* comp) {
  BLOCK* c = NewBlk();
  c->blk_no = 1;
  c->fixed = comp->fixed;
  c->dir = comp->dir;
  c->p_blkc = comp->p_blkc;
  c->x_max = comp->x_max;
  c->y_max = comp->y_max;
  c->x_min = comp->x_min;
  c->y_min = comp->y_min;
  c->p_blk = comp;
  comp->p_parent = c;
  return c;
}

void Partition(BLOCK* p_design, int num_of_parts, BLOCK** pp_pad_head, NET** pp_net_head) {
  if (p_design == nullptr) Fail("Null Pointer!");
  HYPERGRAPH* hg = CreateHyperGraph(p_design);
  // Without a hypergraph the component count sizes the array, and its zero fill is what puts every
  // component into part 0.
  int nd_num = hg != nullptr ? hg->nd_num : (p_design->blk_no > 0 ? p_design->blk_no : 0);
  int* part = CallocOrExit<int>(static_cast<size_t>(nd_num), "Failed to allocate memroy!\n");
  int* cut = CallocOrExit<int>(1, "Failed to allocate memroy!\n");
  // Without nets there is nothing to partition: every component stays in part 0, and the net
  // rebuilding below ends the run.
  if (hg != nullptr) {
    int options[9] = {1, 10, 5, 1, 3, 0, 0, -1, 24};
    HMETIS_PartRecursive(hg->nd_num, hg->eg_num, hg->nd_wt, hg->egptr, hg->eg_nd_list, hg->eg_wt, num_of_parts, 5,
                         options, part, cut);
  }
  // An unnamed design cut into 4 parts writes default.part.4.
  std::string name = DesignName(p_design) + ".part." + std::to_string(num_of_parts);
  errno = 0;
  FILE* fp = fopen(name.c_str(), "w");
  if (fp == nullptr)
    Fail("Warning: Cannot open partition out file! (" + name + ", the parts of design " + DesignName(p_design) +
         FromSource() + ": " + (errno != 0 ? strerror(errno) : "cannot open") + ")");
  // One part number per line in vertex order, without a count in front.
  for (int v = 0; v < nd_num; v++) fprintf(fp, "%d\n", part[v]);
  CloseOutputFile(fp, name.c_str());
  // Must come before the net rebuilding, which finds the cluster of a pin through the parent links
  // set here.
  Grouping(p_design, num_of_parts, part, pp_pad_head);
  *pp_net_head = CreateNetsForBlocks(p_design);
  FreeHyperGraph(hg);
  free(cut);
  free(part);
}

void ReadPartition(BLOCK* p_design, char* par, BLOCK** pp_pad_head, NET** pp_net_head) {
  if (p_design == nullptr) Fail("Null Pointer!");
  FILE* fp = par != nullptr ? fopen(par, "r") : nullptr;
  if (fp == nullptr) Fail("cannot open partition file!");
  int n = ReadPartNumber(fp, par, 1);
  // Widened to long long so that the sum of both counts cannot overflow in the check below.
  const long long blk_no = p_design->blk_no, pin_no = p_design->pin_no;
  // The file may cover the components alone or the components followed by the pads. Grouping looks
  // up entries by component id only, so the additional entries are checked and copied but not used
  // for clusters.
  if (n != blk_no && n != blk_no + pin_no) {
    fclose(fp);
    Fail("Vertice Number was not setup properly!");
  }
  int* part = CallocOrExit<int>(static_cast<size_t>(n), "Failed to calloc memory!");
  int m = 0;
  for (int i = 0; i < n; i++) {
    int v = ReadPartNumber(fp, par, i + 2);
    const std::string where = std::string(par) + ":" + std::to_string(i + 2) + ": part number " + std::to_string(v);
    if (v < 0) {
      fclose(fp);
      Fail(where + " is negative");
    }
    // Every part may become a cluster block: the parts are bounded by the block capacity, which
    // also bounds the cluster table that Grouping allocates for them.
    if (v >= kMaxParts) {
      fclose(fp);
      Fail(where + " is beyond the largest part " + std::to_string(kMaxParts - 1) + " (at most " +
           std::to_string(kMaxParts) + " parts, the block capacity)");
    }
    part[i] = v;
    if (v > m) m = v;
  }
  fclose(fp);
  // Writes back the count and the part numbers as they were understood, in the layout of the
  // input, so the two can be compared. Unlike default.blk, failing to open it ends the run.
  FILE* bak = fopen("par.diff", "w");
  if (bak == nullptr) Fail("cannot open partition bak file!");
  fprintf(bak, "%d\n", n);
  for (int i = 0; i < n; i++) fprintf(bak, "%d\n", part[i]);
  fclose(bak);
  // Labels start at 0, so the largest one plus 1 is the part count. Labels that no component uses
  // are harmless, as Grouping creates clusters on demand.
  Grouping(p_design, m + 1, part, pp_pad_head);
  *pp_net_head = CreateNetsForBlocks(p_design);
  free(part);
}

// Empties the design's component list and refills it with clusters. Components with fixed of 0 or
// less join the cluster of their part, pad cells go to the caller's pad list, and other fixed
// components get a cluster each. Returns the number of clusters, which also becomes the design's
// blk_no.
int Grouping(BLOCK* p_design, int num_of_part, int* part, BLOCK** pp_pad_head) {
  if (p_design == nullptr || part == nullptr || pp_pad_head == nullptr) Fail("Null Pointer!");
  if (num_of_part < 1) Fail("Grouping: " + std::to_string(num_of_part) + " parts; at least one is needed");
  BLOCK** clusters = CallocOrExit<BLOCK*>(static_cast<size_t>(num_of_part), "Failed to calloc memeory!");
  const int blk_no = p_design->blk_no;
  BLOCK* fixed_head = nullptr;
  int pads = 0;
  while (p_design->p_blk != nullptr) {
    BLOCK* b = p_design->p_blk;
    p_design->p_blk = b->p_nxt;
    // Unlinked before it is filed, because each branch below puts the component at the head of a
    // different list or makes it a list of its own.
    b->p_nxt = nullptr;
    if (b->fixed <= 0) {
      int g = PartOf(b, part, blk_no, num_of_part);
      if (clusters[g] == nullptr) {
        clusters[g] = NewBlk();
        // Provisional; the final ids are given once the cluster list is complete.
        clusters[g]->id = g + 1;
      }
      BLOCK* c = clusters[g];
      b->p_parent = c;
      b->p_nxt = c->p_blk;
      c->p_blk = b;
      c->blk_no++;
      // This sum is what SetBlockDimension later turns into a width and a height.
      c->area += b->area;
    } else if (IsPadCell(b)) {
      // Pushed in front of whatever the caller's list already holds, so that pointer must be
      // initialised before the call.
      b->p_nxt = *pp_pad_head;
      *pp_pad_head = b;
      pads++;
    } else {
      BLOCK* c = SingleCluster(b);
      c->area = b->area;
      c->p_parent = p_design;
      c->p_nxt = fixed_head;
      fixed_head = c;
    }
  }
  fprintf(outfp, "Number of Fixed Pads:%d\n", pads);
  if (p_design->p_blk != nullptr) Fail("Grouping Error!");

  // Part clusters from the highest part down, in front of the fixed clusters.
  p_design->p_blk = fixed_head;
  // Pushing at the front reverses the order. With labels 0 and 2 in use, part 2 ends up first with
  // id 1 and part 0 second with id 2; the unused part 1 takes no id.
  for (int g = 0; g < num_of_part; g++) {
    if (clusters[g] == nullptr) continue;
    clusters[g]->p_parent = p_design;
    clusters[g]->p_nxt = p_design->p_blk;
    p_design->p_blk = clusters[g];
  }
  int count = 0;
  for (BLOCK* c = p_design->p_blk; c != nullptr; c = c->p_nxt) {
    c->id = ++count;
    if (c->name == nullptr) {
      std::string nm = "sub-block-" + std::to_string(c->id);
      c->name = CopyName(nm.c_str(), "Failed to allocate memroy!");
    }
    int k = 0;
    // Members are renumbered from 1 within their cluster, so the part array can no longer be
    // indexed by component id after this point.
    for (BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt) m->id = ++k;
  }
  // From here on blk_no counts clusters instead of components, and the net rebuilding uses it as
  // the upper bound of cluster ids.
  p_design->blk_no = count;
  WriteGroups(p_design);
  // Frees only the lookup table; the clusters themselves now belong to the design's list.
  free(clusters);
  return count;
}

// Rebuilds each component-level net with at most one pin per cluster and one per pad. The result
// is kept as a net between clusters when it has two or more pins; a net reaching a single cluster
// becomes internal to it, and other nets are dropped. The old list is detached from the design and
// returned intact, so the caller has to take it over.
NET* CreateNetsForBlocks(BLOCK* p_design) {
  if (p_design == nullptr) Fail("warning: null pointer!");
  if (p_design->p_inet == nullptr)
    Fail("Null pointer: no net information! (design " + DesignName(p_design) + FromSource() + " has no nets)");
  const int blk_no = p_design->blk_no, pin_no = p_design->pin_no;
  // One flag per id with index 0 unused, since cluster and pad ids start at 1. The flags are
  // cleared for each net.
  std::vector<char> blk_flag(static_cast<size_t>(blk_no < 0 ? 0 : blk_no) + 1);
  std::vector<char> pad_flag(static_cast<size_t>(pin_no < 0 ? 0 : pin_no) + 1);
  NET* old_nets = p_design->p_inet;
  NET* kept = nullptr;
  int kept_no = 0;
  int next_id = 1;
  for (NET* old = old_nets; old != nullptr; old = old->p_nxt) {
    std::fill(blk_flag.begin(), blk_flag.end(), 0);
    std::fill(pad_flag.begin(), pad_flag.end(), 0);
    NET* net = NewNet();
    net->id = next_id;
    net->w = old->w;
    for (PINLIST* pl = old->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      PIN* pin = pl->p_pin;
      if (pin == nullptr) continue;
      // Pad cells are not in any cluster, so a pin on one is replaced by the pad it stands for and
      // then handled like a direct pad pin.
      if (pin->id == 0 && pin->p_blk != nullptr && IsPadCell(pin->p_blk)) {
        pin = PadOfCell(pin->p_blk);
        if (pin == nullptr) {
          DclError("Cannot find Corresponding External Pins!");
          continue;
        }
      }
      if (pin->id != 0) {
        if (pin->id < 1 || pin->id > pin_no)
          Fail("Net " + std::string(old->name != nullptr ? old->name : "?") + ": pad id " + std::to_string(pin->id) +
               " outside 1.." + std::to_string(pin_no));
        if (pad_flag[pin->id]) continue;
        // The pad's own pin object is shared by the nets, whereas a cluster gets a new pin for
        // each net.
        PushPin(net, pin);
        pad_flag[pin->id] = 1;
      } else {
        const BLOCK* comp = pin->p_blk;
        BLOCK* cluster = comp != nullptr ? comp->p_parent : nullptr;
        if (cluster == nullptr || cluster == p_design || cluster->id < 1 || cluster->id > blk_no)
          Fail("Net " + std::string(old->name != nullptr ? old->name : "?") + ": a pin of a component outside the clusters");
        // Only the first pin met in a cluster counts: three pins on two members of one cluster add
        // 1 to the degree.
        if (blk_flag[cluster->id]) continue;
        PIN* np = NewPin();
        np->p_net = net;
        np->p_blk = cluster;
        // The pin class is carried over for fixed components only, whose cluster holds nothing but
        // that component.
        if (comp->fixed != 0 && pin->p_pinc != nullptr) np->p_pinc = pin->p_pinc;
        PushPin(net, np);
        blk_flag[cluster->id] = 1;
      }
    }
    // Pads count too: a net within one cluster that also reaches a pad has degree 2 and stays at
    // the design level.
    if (net->d >= 2) {
      net->p_nxt = kept;
      kept = net;
      kept_no++;
      next_id++;
      continue;
    }
    if (net->d == 1 && net->p_pin_list->p_pin->id == 0) {
      // A net inside one cluster: a copy of the component-level net becomes its internal net.
      BLOCK* cluster = net->p_pin_list->p_pin->p_blk;
      // Copied instead of moved, because the loop still follows the old list and the caller
      // receives it. The copy's pins refer to components, not to the cluster.
      NET* copy = NetCopy(old);
      if (copy == nullptr) Fail("Failed to malloc memory!");
      copy->p_nxt = cluster->p_inet;
      cluster->p_inet = copy;
      cluster->net_no++;
    }
    FreePinList(net);
    free(net);
  }
  p_design->p_inet = kept;
  p_design->net_no = kept_no;
  // Merging comes first, so that the calls after it see only the surviving nets with their final
  // ids.
  GroupNetsConnectSameBlocks(p_design);
  FindExtNetsForBlocks(p_design);
  SetInternalNetIdForBlocks(p_design);
  // Each cluster is then treated as a design of its own, with its members as blocks and its
  // internal nets.
  for (BLOCK* c = p_design->p_blk; c != nullptr; c = c->p_nxt) FindExtNetsForBlocks(c);
  return old_nets;
}

// A qsort order over PINLIST pointers. Block pins have id 0 and so come before pads, sorted by
// block id: blocks 2 and 5 precede pad 1.
int PinIdCompare(const void* a, const void* b) {
  const PIN* p = (*static_cast<PINLIST* const*>(a))->p_pin;
  const PIN* q = (*static_cast<PINLIST* const*>(b))->p_pin;
  if (p->id != q->id) return p->id < q->id ? -1 : 1;
  int bp = BlockIdOfPin(p), bq = BlockIdOfPin(q);
  return bp < bq ? -1 : (bp > bq ? 1 : 0);
}

// Orders by degree alone. That is enough to bring nets that could be equal next to each other, and
// the order within one degree is left open.
int NetPinNoCompare(const void* a, const void* b) {
  const NET* p = *static_cast<NET* const*>(a);
  const NET* q = *static_cast<NET* const*>(b);
  return p->d < q->d ? -1 : (p->d > q->d ? 1 : 0);
}

// Relinks the existing nodes in sorted order without allocating. The caller provides plista with
// room for the whole pin list; an empty net is left unchanged.
void SortPinsIDForNet(NET* p_net, PINLIST** plista) {
  int k = 0;
  for (PINLIST* pl = p_net->p_pin_list; pl != nullptr; pl = pl->p_nxt) plista[k++] = pl;
  if (k == 0) return;
  qsort(plista, static_cast<size_t>(k), sizeof(PINLIST*), PinIdCompare);
  for (int i = 0; i + 1 < k; i++) plista[i]->p_nxt = plista[i + 1];
  plista[k - 1]->p_nxt = nullptr;
  p_net->p_pin_list = plista[0];
}

// Merges nets that connect the same clusters and pads. Pins are sorted first so that SamePins can
// compare lists in step, then nets are sorted by degree so that only neighbours need comparing.
void GroupNetsConnectSameBlocks(BLOCK* p_design) {
  // Scratch room for the longest pin list (at most blk_no + pin_no after the rebuilding).
  long long room = static_cast<long long>(p_design->blk_no) + p_design->pin_no;
  int nets = 0;
  for (NET* net = p_design->p_inet; net != nullptr; net = net->p_nxt) {
    nets++;
    long long len = 0;
    for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) len++;
    if (len > room) room = len;
  }
  PINLIST** plista = static_cast<PINLIST**>(calloc(static_cast<size_t>(room > 0 ? room : 1), sizeof(PINLIST*)));
  if (plista == nullptr) {
    DclError("Failed to calloc memeory");
    // Running out of memory here is not fatal: the nets stay unmerged and keep the ids they had.
    return;
  }
  for (NET* net = p_design->p_inet; net != nullptr; net = net->p_nxt) SortPinsIDForNet(net, plista);
  free(plista);

  NET** arr = static_cast<NET**>(calloc(static_cast<size_t>(nets > 0 ? nets : 1), sizeof(NET*)));
  if (arr == nullptr) {
    DclError("Failed to calloc memory when sort nets!");
    return;
  }
  int k = 0;
  for (NET* net = p_design->p_inet; net != nullptr; net = net->p_nxt) arr[k++] = net;
  qsort(arr, static_cast<size_t>(nets), sizeof(NET*), NetPinNoCompare);
  for (int i = 0; i < nets; i++) {
    if (arr[i] == nullptr) continue;
    for (int j = i + 1; j < nets; j++) {
      if (arr[j] == nullptr) continue;
      // The array is sorted by degree, so no later net can match once the degree differs.
      if (arr[j]->d != arr[i]->d) break;
      if (!SamePins(arr[i], arr[j])) continue;
      // The survivor takes the sum of the weights, so two equal nets of weight 1 and 2.5 become
      // one of 3.5.
      arr[i]->w += arr[j]->w;
      FreePinList(arr[j]);
      arr[j] = nullptr;
    }
  }
  NET* head = nullptr;
  int count = 0;
  // Going backwards while pushing at the front leaves the list in ascending degree, but the ids
  // run the other way: of three nets the last in the list gets id 1 and the first id 3.
  for (int i = nets - 1; i >= 0; i--) {
    if (arr[i] == nullptr) continue;
    arr[i]->id = ++count;
    arr[i]->p_nxt = head;
    head = arr[i];
  }
  p_design->p_inet = head;
  p_design->net_no = count;
  free(arr);
}

// Copies the fields and then builds a separate pin list. Other pointers such as the name stay
// shared with the original. Returns null when the net itself cannot be allocated.
NET* NetCopy(NET* p_net) {
  NET* copy = static_cast<NET*>(malloc(sizeof(NET)));
  if (copy == nullptr) return nullptr;
  *copy = *p_net;
  // The structure copy brought along the original's links; both are cleared so that the copy
  // neither continues the old list nor shares its pin nodes.
  copy->p_nxt = nullptr;
  copy->p_pin_list = nullptr;
  PPinListCopy(copy, p_net->p_pin_list);
  return copy;
}

// Block pins are duplicated with p_net set to the new net, while pads are entered as the same
// objects. The degree is not counted here, as NetCopy has already copied it.
void PPinListCopy(NET* p_net, PINLIST* p_pin_list) {
  p_net->p_pin_list = nullptr;
  for (PINLIST* pl = p_pin_list; pl != nullptr; pl = pl->p_nxt) {
    PIN* pin = pl->p_pin;
    if (pin != nullptr && pin->id == 0) {
      PIN* np = NewPin();
      np->p_net = p_net;
      np->p_blk = pin->p_blk;
      np->p_pinc = pin->p_pinc;
      pin = np;
    }
    PushPinList(p_net, pin, "Failed to malloc memory!");
  }
}

// The copied nets still carry ids from the design level, so they are renumbered from 1 within each
// cluster and net_no is set to match.
void SetInternalNetIdForBlocks(BLOCK* p_design) {
  for (BLOCK* c = p_design->p_blk; c != nullptr; c = c->p_nxt) {
    int k = 0;
    for (NET* net = c->p_inet; net != nullptr; net = net->p_nxt) net->id = ++k;
    c->net_no = k;
  }
}

void OutputNetList(BLOCK* p_design, NET* p_net_head) {
  // Counted even when the file cannot be opened. For a design named d the second call writes
  // d_2.nl, while unnamed designs use the same file each time.
  int call = ++nl_calls;
  std::string name = p_design->name != nullptr && p_design->name[0] != '\0'
                         ? std::string(p_design->name) + "_" + std::to_string(call) + ".nl"
                         : "default.nl";
  FILE* fp = fopen(name.c_str(), "w");
  if (fp == nullptr) {
    printf("Cannot open %s for writing; the net list is not written.\n", name.c_str());
    return;
  }
  fprintf(fp, "Net Number:%d\n", p_design->net_no);
  for (NET* net = p_net_head; net != nullptr; net = net->p_nxt) {
    fprintf(fp, "Net:%d, wgt:%.2f \n Pins(%d):", net->id, net->w, net->d);
    int listed = 0;
    for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      const PIN* pin = pl->p_pin;
      if (pin == nullptr) continue;
      // Pads are numbered after the blocks to keep the two apart: with 10 blocks, pad 3 is listed
      // as 13.
      fprintf(fp, "%d ", pin->id != 0 ? pin->id + p_design->blk_no : BlockIdOfPin(pin));
      listed++;
    }
    fprintf(fp, "\n");
    // Only a message: the file keeps the stored degree in front of the pins actually listed.
    if (listed != net->d) printf("Warning: Wrong degree %d vs. %d!\n", listed, net->d);
  }
  fclose(fp);
}

void BuildInternalNetListForBlocks(BLOCK* p_design, NET* p_net_head) {
  // Marks, per net, the clusters its pins reach; the marks are not kept.
  std::vector<char> flag(static_cast<size_t>(p_design->blk_no < 0 ? 0 : p_design->blk_no) + 1);
  for (NET* net = p_net_head; net != nullptr; net = net->p_nxt) {
    std::fill(flag.begin(), flag.end(), 0);
    for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      const PIN* pin = pl->p_pin;
      if (pin == nullptr || pin->id != 0 || pin->p_blk == nullptr || pin->p_blk->p_parent == nullptr) continue;
      int id = pin->p_blk->p_parent->id;
      if (id >= 0 && id <= p_design->blk_no) flag[static_cast<size_t>(id)] = 1;
    }
  }
}

// Gives every cluster a block class of its own and a size. The argument is the design, whose class
// receives the new ones. Fixed clusters keep the size of their class; the others start as a square
// of their area and are stretched when a member is wider or higher.
void SetBlockDimension(BLOCK* p_blk_head) {
  BLOCKCLASS* design_class = p_blk_head->p_blkc;
  if (design_class == nullptr) Fail("SetBlockDimension: the design has no class");
  // Numbering continues from the first class in the list, which stays the most recent one because
  // new classes are pushed at the front.
  int next_id = design_class->p_blkc != nullptr ? design_class->p_blkc->id : 0;
  for (BLOCK* b = p_blk_head->p_blk; b != nullptr; b = b->p_nxt) {
    if (b->fixed > 0 && b->p_blkc == nullptr)
      Fail("Warning: Fixed block has no block class! (block " + std::string(b->name != nullptr ? b->name : "?") +
           (b->p_blk != nullptr && b->p_blk->name != nullptr ? ", component " + std::string(b->p_blk->name) : "") +
           FromSource() + ")");
    // SingleCluster shares the component's class, so the cluster gets a private copy here before
    // its id and list link are changed.
    BLOCKCLASS* nc = NewBlkc();
    if (b->p_blkc != nullptr) {
      *nc = *b->p_blkc;
      // The copy must not hold the same name pointer as the class it came from.
      nc->name = nullptr;
    }
    nc->id = ++next_id;
    b->p_blkc = nc;
    nc->p_nxt = design_class->p_blkc;
    design_class->p_blkc = nc;
    if (b->fixed != 0) continue;
    double maxw = 0, maxh = 0;
    for (const BLOCK* m = b->p_blk; m != nullptr; m = m->p_nxt) {
      if (m->p_blkc == nullptr) continue;
      if (m->p_blkc->w > maxw) maxw = m->p_blkc->w;
      if (m->p_blkc->h > maxh) maxh = m->p_blkc->h;
    }
    b->w_min = maxw;
    b->h_min = maxh;
    // Scaled in place, so a second call on the same design would apply sub_ar again.
    b->area *= sub_ar;
    double side = std::sqrt(b->area);
    nc->w = nc->h = side;
    if (maxw > side && maxh > side) DclError("Warning: Not proper block size!");
    // The area is preserved when the shape changes: with area 100 the side is 10, and a widest
    // member of 20 gives 20 by 5.
    if (maxw > nc->w) {
      nc->w = maxw;
      nc->h = b->area / maxw;
    }
    if (maxh > nc->h) {
      nc->h = maxh;
      nc->w = b->area / maxh;
    }
  }
}

// Used only in messages, so it has to be set before clustering starts for them to name the file.
// Null clears it.
void SetClusteringSource(const char* file) { source = file != nullptr ? file : ""; }

void ResetClustering() {
  source.clear();
  outfp = stdout;
  sub_ar = 1.0;
  // Restarts the numbering of the net list files, so a later run in the same process begins again
  // with 1.
  nl_calls = 0;
}
