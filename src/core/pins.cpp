/*
 * Ties pins to blocks and nets and gives them positions. SetPinListForBlocks must come first,
 * because it builds the pin lists and counts from which the block positions are spread over the
 * four sides. Block pin positions are stored as offsets in a PINCLASS record shared with the
 * block's class, while pad positions end up as fractions of the chip. FindExtNetsForBlocks adds
 * the way back from a pin or block to its nets.
 */
#include "core/pins.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

// Pushes each pin at the front of its block's list, so the list runs opposite to net order. The
// heads are cleared but pin_no is only incremented, so it must be zero beforehand. A pin may occur
// in one net pin list only, since it has a single p_nxt link.
void SetPinListForBlocks(BLOCK* p_design) {
  for (BLOCK* b = p_design->p_blk; b != nullptr; b = b->p_nxt) b->p_pin = nullptr;
  for (NET* net = p_design->p_inet; net != nullptr; net = net->p_nxt) {
    for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      PIN* pin = pl->p_pin;
      // Pins owned by the design itself are pads; their p_nxt already links the design's own pad
      // list and must not be overwritten.
      if (pin == nullptr || pin->p_blk == nullptr || pin->p_blk == p_design) continue;
      pin->p_nxt = pin->p_blk->p_pin;
      pin->p_blk->p_pin = pin;
      pin->p_blk->pin_no++;
    }
  }
}

void SetPinPositions(BLOCK* p_design, FPPARAMETERS* p_param) {
  for (BLOCK* b = p_design->p_blk; b != nullptr; b = b->p_nxt) SetBlockPinPositions(b, p_param);
}

namespace {

// Position of slot c of k per side on a cw x ch rectangle: left, top, bottom, right.
bool SidePosition(int c, int k, double cw, double ch, double* x, double* y) {
  // The slot number splits into side and place: with k = 2 and ch = 30, slots 0 and 1 lie on the
  // left at y = 10 and 20, and slot 2 starts the top side. Dividing by k + 1 keeps pins off the
  // corners. From slot 4k on, the result is false and x and y stay unwritten.
  int side = c / k;
  int j = c % k + 1;
  switch (side) {
    case 0:
      *x = 0;
      *y = j * ch / (k + 1);
      return true;
    case 1:
      *x = j * cw / (k + 1);
      *y = ch;
      return true;
    case 2:
      *x = j * cw / (k + 1);
      *y = 0;
      return true;
    case 3:
      *x = cw;
      *y = j * ch / (k + 1);
      return true;
    default:
      return false;
  }
}

}  // namespace

void SetBlockPinPositions(BLOCK* p_blk, FPPARAMETERS* p_param) {
  if (p_blk->pin_no == 0 || p_blk->p_blkc == nullptr) return;
  BLOCKCLASS* cls = p_blk->p_blkc;
  double cw = cls->w, ch = cls->h;
  // Rounds up so that four sides hold every pin: 5 pins give k = 2, that is 8 slots.
  int k = (p_blk->pin_no + 3) / 4;
  bool class_seen = false;
  int c = 0;
  // The slot counter also advances over pins that already have a position, so a pin's slot depends
  // on its place in the list alone.
  for (PIN* pin = p_blk->p_pin; pin != nullptr; pin = pin->p_nxt, c++) {
    if (pin->p_pinc != nullptr) {
      class_seen = true;
      continue;
    }
    if (class_seen) printf("Some pins have positions while some pins have no positions!\n");
    PINCLASS* pc = NewPinc();
    pc->id = pin->id;
    if (p_param->pin_at_center != 0) {
      pc->x = cw / 2;
      pc->y = ch / 2;
    } else if (!SidePosition(c, k, cw, ch, &pc->x, &pc->y)) {
      printf("There is something wrong with seting up pin position!\n");
    }
    // The record is linked into the class and referenced by the pin, so a later change of it shows
    // through both.
    pc->p_nxt = cls->p_pinc;
    cls->p_pinc = pc;
    pin->p_pinc = pc;
  }
}

void SetExtPinPositions(BLOCK* p_design) {
  int p = 0;
  for (PIN* pad = p_design->p_pin; pad != nullptr; pad = pad->p_nxt) p++;
  if (p == 0) return;
  double W = p_design->w, H = p_design->h;
  int k = (p + 3) / 4;
  int c = 0;
  BLOCKCLASS* design_class = p_design->p_blkc;
  for (PIN* pad = p_design->p_pin; pad != nullptr; pad = pad->p_nxt, c++) {
    PINCLASS* pc = NewPinc();
    pc->id = pad->id;
    // The old position survives only for a pad cell whose dir is outside 0..7; the other paths
    // overwrite it.
    if (pad->p_pinc != nullptr) {
      pc->x = pad->p_pinc->x;
      pc->y = pad->p_pinc->y;
    }
    BLOCK* cell = pad->p_blk;
    if (cell != nullptr && cell != p_design) {
      // A pad cell: the pad sits at the cell's centre, relative to the design's origin.
      double cw = cell->p_blkc != nullptr ? cell->p_blkc->w : cell->w;
      double ch = cell->p_blkc != nullptr ? cell->p_blkc->h : cell->h;
      if (cell->dir >= 0 && cell->dir <= 7) {
        // An odd dir swaps the sides: a 10 x 4 cell has its centre at (5, 2) for dir 0 and at (2,
        // 5) for dir 1.
        if (cell->dir % 2 == 0) {
          pc->x = cell->x_min + cw / 2 - p_design->x0_min;
          pc->y = cell->y_min + ch / 2 - p_design->y0_min;
        } else {
          pc->x = cell->x_min + ch / 2 - p_design->x0_min;
          pc->y = cell->y_min + cw / 2 - p_design->y0_min;
        }
        pad->x = pc->x;
        pad->y = pc->y;
      } else {
        printf("Warning: Error When processing IO PAD!\n");
      }
      // From here on the pad belongs to the design, so a second call would place it by side slot
      // instead of by its cell.
      pad->p_blk = p_design;
    } else {
      if (!SidePosition(c, k, W, H, &pc->x, &pc->y))
        printf("There is something wrong with seting up pin position!\n");
      pad->x = pc->x;
      pad->y = pc->y;
    }
    // Fractions of the chip; a degenerate chip side gives fraction 0.
    pc->x = W != 0 ? pc->x / W : 0.0;
    // The pad's own x and y were stored before this division and stay in chip units; only the
    // class record becomes a fraction.
    pc->y = H != 0 ? pc->y / H : 0.0;
    pad->p_pinc = pc;
    if (design_class != nullptr) {
      pc->p_nxt = design_class->p_pinc;
      design_class->p_pinc = pc;
    }
  }
}

int FindExtNetsForBlocks(BLOCK* p_design) {
  for (NET* net = p_design->p_inet; net != nullptr; net = net->p_nxt) {
    for (PINLIST* pl = net->p_pin_list; pl != nullptr; pl = pl->p_nxt) {
      PIN* pin = pl->p_pin;
      if (pin == nullptr) continue;
      NETLIST* node = CallocOrExit<NETLIST>(1, "Allocat memeory failed!");
      node->p_net = net;
      // A pin with a non-zero id keeps its own net list, newest first, and d counts its nets. Pins
      // with id 0 stand for the block itself.
      if (pin->id != 0) {
        node->p_nxt = pin->p_net_list;
        pin->p_net_list = node;
        pin->d++;
      } else {
        BLOCK* b = pin->p_blk;
        if (b == nullptr) {
          free(node);
          continue;
        }
        // Appending at the tail keeps the block's nets in design order. The block's d grows by the
        // net weight cut to an integer, so a weight of 2.7 adds 2.
        NETLIST** tail = &b->p_enet_list;
        while (*tail != nullptr) tail = &(*tail)->p_nxt;
        *tail = node;
        b->d += static_cast<int>(net->w);
      }
    }
  }
  return 0;
}

// Copies a single node, not the rest of the list; the copy refers to the same pin. Returns null
// when memory runs out.
PINLIST* PinListCopy(PINLIST* p_node) {
  PINLIST* copy = static_cast<PINLIST*>(calloc(1, sizeof(PINLIST)));
  if (copy == nullptr) return nullptr;
  copy->p_pin = p_node->p_pin;
  copy->p_nxt = nullptr;
  return copy;
}

int SetPinLocations(BLOCK* p_design, double shape_w, double shape_h, double extid) {
  BLOCKCLASS* dc = p_design->p_blkc;
  for (PIN* pad = p_design->p_pin; pad != nullptr; pad = pad->p_nxt) {
    PINCLASS* pc = pad->p_pinc;
    if (pc == nullptr || dc == nullptr) continue;
    // Values below extid are rescaled in place from the class size to the new shape: x = 50 in a
    // class 200 wide becomes 25 for shape_w = 100. Values from extid up, and axes with a zero
    // class size, stay as they are.
    if (pc->x < extid && dc->w != 0) pc->x = pc->x / dc->w * shape_w;
    if (pc->y < extid && dc->h != 0) pc->y = pc->y / dc->h * shape_h;
  }
  return 0;
}

int OutputPinPositions(BLOCK* p_design, NORMPARA* p_normp) {
  FILE* fp = fopen("pinposition.txt", "w");
  if (fp == nullptr) {
    printf("Cannot open pinposition.txt\n");
    return -1;
  }
  double fr = p_normp->n_fr;
  for (BLOCK* b = p_design->p_blk; b != nullptr; b = b->p_nxt) {
    double cw = b->p_blkc != nullptr ? b->p_blkc->w : 0;
    double ch = b->p_blkc != nullptr ? b->p_blkc->h : 0;
    fprintf(fp, "Block:%d (%8.2f, %8.2f)(%8.2f, %8.2f) dir:%d, Pin No.:%d\n", b->id, cw * fr, ch * fr,
            b->w * fr, b->h * fr, b->dir, b->pin_no);
    int c = 0;
    for (PIN* pin = b->p_pin; pin != nullptr; pin = pin->p_nxt, c++) {
      double ox = pin->p_pinc != nullptr ? pin->p_pinc->x : 0;
      double oy = pin->p_pinc != nullptr ? pin->p_pinc->y : 0;
      // Prints the class offset beside the placed offset from the block's corner, both scaled by
      // n_fr, so the two can be compared pin by pin.
      fprintf(fp, "%d: (%8.2f, %8.2f) (%8.2f,%8.2f)\n", c, ox * fr, oy * fr, (pin->x - b->x) * fr,
              (pin->y - b->y) * fr);
    }
    fprintf(fp, "\n");
  }
  fclose(fp);
  return 0;
}
