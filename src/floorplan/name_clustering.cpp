/*
 * Groups a design's components by the part of their name before the last slash and puts the
 * resulting clusters in place of the design's block list. ClusterByName takes components off the
 * old list one at a time and routes each to the pad list, a one-member cluster or a shared cluster
 * found through a string table. Areas, ids and parents are set only once that list is complete,
 * because the dimension step, the net building and the text report all work on the finished
 * clusters.
 */
#include "floorplan/name_clustering.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "floorplan/clustering.h"
#include "platform/lefdef/strtab.h"

namespace {

// Pushes at the front, so members end up in reverse order of joining. It overwrites the member's
// p_nxt, which must therefore be unlinked already, and leaves blk_no for the caller to update.
void AddMember(BLOCK* cluster, BLOCK* member) {
  member->p_parent = cluster;
  member->p_nxt = cluster->p_blk;
  cluster->p_blk = member;
}

int WriteClusters(const BLOCK* p_design) {
  FILE* fp = fopen("cluster.txt", "w");
  if (fp == nullptr) {
    printf("Cannot open cluster.txt for writing; the clusters are not recorded.\n");
    return -1;
  }
  for (const BLOCK* c = p_design->p_blk; c != nullptr; c = c->p_nxt) {
    fprintf(fp, "\nCluster(%s)%d,Area:%.2f, blk_no:%d\n", c->name, c->id, c->area, c->blk_no);
    for (const BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt)
      fprintf(fp, "%s, area:%.2f\n", m->name != nullptr ? m->name : "", m->area);
  }
  fprintf(fp, "NETS Number:%d\n", p_design->net_no);
  for (const NET* n = p_design->p_inet; n != nullptr; n = n->p_nxt) {
    fprintf(fp, "id: %d, weight:%.2f, include:", n->id, n->w);
    for (const PINLIST* pl = n->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      const PIN* p = pl->p_pin;
      if (p == nullptr) continue;
      // Pins with a non-zero id are numbered after the clusters: with 5 clusters, pin 2 is written
      // as 7.
      if (p->id != 0)
        fprintf(fp, "%d ", p->id + p_design->blk_no);
      else
        fprintf(fp, "%d ", p->p_blk != nullptr ? p->p_blk->id : 0);
    }
    fprintf(fp, "\n");
  }
  return fclose(fp);
}

}  // namespace

int ClusterByName(BLOCK* p_design, BLOCK** pp_pad_head) {
  if (p_design == nullptr || pp_pad_head == nullptr) {
    DclError("Null Pointer!");
    return -1;
  }
  BLOCKCLASS* design_class = p_design->p_blkc;
  if (design_class == nullptr) {
    DclError("ClusterByName: the design has no class");
    return -1;
  }

  // Distribute the components; the table finds the cluster of a name path.
  STR_TABLE table = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&Clusters", TABLE_USE_CASE);
  BLOCK* clusters = nullptr;
  int pads = 0;
  while (p_design->p_blk != nullptr) {
    BLOCK* b = p_design->p_blk;
    p_design->p_blk = b->p_nxt;
    b->p_nxt = nullptr;
    if (IsPadCell(b)) {
      b->p_nxt = *pp_pad_head;
      *pp_pad_head = b;
      pads++;
      continue;
    }
    char* name = CopyName(b->name != nullptr ? b->name : "", "Failed to allocate memory for a cluster name!");
    BLOCK* c = nullptr;
    if (b->fixed != 0) {
      if (b->p_blkc == nullptr) {
        DclError("Warning: Fixed block has no block class!");
        fflush(stdout);
        exit(1);
      }
      c = SingleCluster(b);
      c->name = name;
    } else {
      // The last slash after the first character: "/x" has none.
      char* slash = name[0] != '\0' ? strrchr(name + 1, '/') : nullptr;
      // One-member clusters never enter the table, so two components both named "top" stay apart,
      // and "a" does not join the cluster made from "a/b".
      if (slash == nullptr) {
        c = SingleCluster(b);
        c->name = name;
      } else {
        *slash = '\0';
        // The table already holds this path, so the copied name is freed and the cluster, linked
        // earlier, is not linked again.
        if (STR_present_in_stringtab(table, name, &c)) {
          AddMember(c, b);
          c->blk_no++;
          free(name);
          continue;
        }
        c = NewBlk();
        c->blk_no = 1;
        c->name = name;
        AddMember(c, b);
        STR_add_to_stringtab(table, name, c);
      }
    }
    c->p_nxt = clusters;
    clusters = c;
  }
  p_design->p_blk = clusters;
  STR_destroy_stringtab(table);

  int count = 0, members = 0;
  for (BLOCK* c = p_design->p_blk; c != nullptr; c = c->p_nxt) {
    c->p_parent = p_design;
    c->area = 0;
    for (const BLOCK* m = c->p_blk; m != nullptr; m = m->p_nxt) c->area += m->area;
    if (c->p_blkc == nullptr) {
      BLOCKCLASS* k = NewBlkc();
      k->id = (design_class->p_blkc != nullptr ? design_class->p_blkc->id : 0) + 1;
      k->p_nxt = design_class->p_blkc;
      design_class->p_blkc = k;
      c->p_blkc = k;
    }
    c->id = ++count;
    members += c->blk_no;
  }

  SetBlockDimension(p_design);
  // Must precede the next assignment, which replaces the component count in blk_no with the
  // cluster count.
  if (pads + members != p_design->blk_no) DclError("Error when clustering by name");
  p_design->blk_no = count;
  CreateNetsForBlocks(p_design);
  return WriteClusters(p_design);
}
