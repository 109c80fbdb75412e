/*
 * Turns parsed DEF records into the values callers read: orientation codes become names, and pin
 * rectangles, path elements and aliases are handed out through getters. A path is read by calling
 * next(), which returns an element's type, and then the getter that fits that type. Aliases come
 * from one table shared by all iterators, each of which holds only an index into it.
 */
#include "defi.h"

#include "reader_core.h"

using lefdef_detail::orientName;

const char* defiSite::orientStr() const { return orientName(orient_); }
const char* defiRow::orientStr() const { return orientName(orient_); }
const char* defiComponent::placementOrientStr() const { return orientName(orient_); }
const char* defiComponent::foreignOriStr() const { return orientName(foreignOrient_); }
const char* defiPin::orientStr() const { return orientName(orient_); }
const char* defiVpin::orientStr() const { return orientName(orient_); }

// Each output pointer may be null, so a caller can ask for just the edges it needs.
void defiPin::bounds(int* xl, int* yl, int* xh, int* yh) const {
  if (xl) *xl = rect_.xl();
  if (yl) *yl = rect_.yl();
  if (xh) *xh = rect_.xh();
  if (yh) *yh = rect_.yh();
}

// Returns the current type and leaves cursor_ one past that item. With 3 items, the third call
// leaves cursor_ at 3; the fourth sets it to 4 and returns DEFIPATH_DONE, as do later calls, so a
// finished path stays distinct from one on its last item.
int defiPath::next() {
  if (cursor_ >= static_cast<int>(items_.size())) {
    cursor_ = static_cast<int>(items_.size()) + 1;
    return DEFIPATH_DONE;
  }
  return items_[cursor_++].type;
}

const char* defiPath::getViaRotationStr() const { return cur() ? orientName(cur()->v[0]) : ""; }

// The type is not checked: v holds different values per type, so call this only after next()
// returned a point type. Without a current item the outputs are 0.
void defiPath::getPoint(int* x, int* y) const {
  const Item* it = cur();
  if (x) *x = it ? it->v[0] : 0;
  if (y) *y = it ? it->v[1] : 0;
}

void defiPath::getFlushPoint(int* x, int* y, int* ext) const {
  const Item* it = cur();
  if (x) *x = it ? it->v[0] : 0;
  if (y) *y = it ? it->v[1] : 0;
  if (ext) *ext = it ? it->v[2] : 0;
}

void defiPath::getViaData(int* numX, int* numY, int* stepX, int* stepY) const {
  const Item* it = cur();
  if (numX) *numX = it ? it->v[0] : 0;
  if (numY) *numY = it ? it->v[1] : 0;
  if (stepX) *stepX = it ? it->v[2] : 0;
  if (stepY) *stepY = it ? it->v[3] : 0;
}

// Walks items_ directly, so printing does not disturb a traversal in progress.
void defiPath::print(FILE* f) const {
  if (!f) return;
  for (const Item& it : items_) {
    switch (it.type) {
      case DEFIPATH_LAYER: fprintf(f, "%s ", it.text.c_str()); break;
      case DEFIPATH_VIA: fprintf(f, "%s ", it.text.c_str()); break;
      case DEFIPATH_VIAROTATION: fprintf(f, "%s ", orientName(it.v[0])); break;
      case DEFIPATH_WIDTH: fprintf(f, "%d ", it.v[0]); break;
      case DEFIPATH_POINT: fprintf(f, "( %d %d ) ", it.v[0], it.v[1]); break;
      case DEFIPATH_FLUSHPOINT: fprintf(f, "( %d %d %d ) ", it.v[0], it.v[1], it.v[2]); break;
      case DEFIPATH_TAPER: fprintf(f, "TAPER "); break;
      case DEFIPATH_TAPERRULE: fprintf(f, "TAPERRULE %s ", it.text.c_str()); break;
      case DEFIPATH_SHAPE: fprintf(f, "+ SHAPE %s ", it.text.c_str()); break;
      case DEFIPATH_STYLE: fprintf(f, "STYLE %d ", it.v[0]); break;
      case DEFIPATH_VIADATA:
        fprintf(f, "DO %d BY %d STEP %d %d ", it.v[0], it.v[1], it.v[2], it.v[3]);
        break;
      default: break;
    }
  }
  fprintf(f, "\n");
}

void defiNet::widthRule(int, const char** layer, double* dist) const {
  if (layer) *layer = "";
  if (dist) *dist = 0.0;
}

void defiNet::spacingRule(int, const char** layer, double* dist, double* left, double* right) const {
  if (layer) *layer = "";
  if (dist) *dist = 0.0;
  if (left) *left = 0.0;
  if (right) *right = 0.0;
}

// Stops at the table size: with 2 aliases, index_ 1 moves to 2 and returns 0, and further calls
// stay there.
int defiAlias_itr::Next() {
  int n = static_cast<int>(lefdef_detail::defAliases().size());
  if (index_ < n) ++index_;
  return index_ < n;
}

// The text belongs to the table entry; copy it if it must outlive that entry.
const char* defiAlias_itr::Key() const {
  const auto* a = lefdef_detail::itemAt(lefdef_detail::defAliases(), index_);
  return a ? a->key.c_str() : "";
}

const char* defiAlias_itr::Data() const {
  const auto* a = lefdef_detail::itemAt(lefdef_detail::defAliases(), index_);
  return a ? a->data.c_str() : "";
}

int defiAlias_itr::Marked() const {
  const auto* a = lefdef_detail::itemAt(lefdef_detail::defAliases(), index_);
  return a ? a->marked : 0;
}
