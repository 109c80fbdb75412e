/*
 * Looks up orientation names and re-points each geometry item's views at its own storage.
 */
#include "lefi.h"

#include "reader_core.h"

const char* lefiSitePattern::orientStr() const { return lefdef_detail::orientName(orient_); }

const char* lefiMacro::foreignOrientStr() const {
  return lefdef_detail::orientName(foreign_.orient);
}

void lefiGeometries::relink() {
  for (Item& it : items_) {
    // The count comes from xs alone, so ys must be as long.
    int n = static_cast<int>(it.xs.size());
    const double* x = it.xs.data();
    const double* y = it.ys.data();
    it.path.numPoints = it.pathIter.numPoints = it.polygon.numPoints = it.polygonIter.numPoints = n;
    it.path.x = it.pathIter.x = it.polygon.x = it.polygonIter.x = x;
    it.path.y = it.pathIter.y = it.polygon.y = it.polygonIter.y = y;
    // Copying or moving an item can leave this pointer stale.
    it.via.name = it.viaIter.name = it.name.c_str();
  }
}
