// Objects the DEF reader hands to its callbacks (read-only accessors).
//
// An object passed to a callback, and every string or sub-object reached from
// it, is valid only until the callback returns; a caller that keeps data
// copies it. has*() accessors return 1 when the item was present in the file,
// else 0; the value accessors then return 0 or "". Indexed accessors accept
// any index: one outside 0..num*()-1 returns 0, "" or null. Sub-objects come
// as pointers, const ones from a const object. Coordinates are in
// database units as written. Orientation codes are 0..7 for
// N W S E FN FW FS FE.
// Property lists (+ PROPERTY name value ...) are described in objects.h.
#ifndef PLATFORM_LEFDEF_DEFI_H
#define PLATFORM_LEFDEF_DEFI_H

#include <cstdio>
#include <string>
#include <vector>

#include "objects.h"

typedef void* defiUserData;

namespace lefdef_detail {
class DefParser;
}

class defiPropHolder : public lefdef_detail::PropHolder {};

// A rectangle (DIEAREA: the bounding box of its points).
class defiBox {
 public:
  int xl() const { return xl_; }
  int yl() const { return yl_; }
  int xh() const { return xh_; }
  int yh() const { return yh_; }

 private:
  int xl_ = 0, yl_ = 0, xh_ = 0, yh_ = 0;
  friend class lefdef_detail::DefParser;
};

// One definition of PROPERTYDEFINITIONS; propType() is the object kind in
// lower case: "design", "net", "specialnet", "component", "group", "row",
// "componentpin", "region", "nondefaultrule".
class defiProp : public lefdef_detail::PropDefinition {};

// SITE, CANPLACE or CANNOTOCCUPY name x y orient DO xNum BY yNum STEP xStep yStep ;
class defiSite {
 public:
  const char* name() const { return name_.c_str(); }
  double x_orig() const { return x_; }
  double y_orig() const { return y_; }
  int orient() const { return orient_; }
  const char* orientStr() const;
  double x_num() const { return xNum_; }
  double y_num() const { return yNum_; }
  double x_step() const { return xStep_; }
  double y_step() const { return yStep_; }

 private:
  std::string name_;
  double x_ = 0, y_ = 0, xNum_ = 0, yNum_ = 0, xStep_ = 0, yStep_ = 0;
  int orient_ = 0;
  friend class lefdef_detail::DefParser;
};

// ROW name site x y orient [DO xNum BY yNum [STEP xStep yStep]] [+ PROPERTY ...] ;
class defiRow : public defiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }
  const char* macro() const { return site_.c_str(); }  // the site name
  double x() const { return x_; }
  double y() const { return y_; }
  int orient() const { return orient_; }
  const char* orientStr() const;
  int hasDo() const { return hasDo_; }
  double xNum() const { return xNum_; }
  double yNum() const { return yNum_; }
  int hasDoStep() const { return hasDoStep_; }
  double xStep() const { return xStep_; }
  double yStep() const { return yStep_; }

 private:
  std::string name_, site_;
  double x_ = 0, y_ = 0, xNum_ = 0, yNum_ = 0, xStep_ = 0, yStep_ = 0;
  int orient_ = 0;
  bool hasDo_ = false, hasDoStep_ = false;
  friend class lefdef_detail::DefParser;
};

// TRACKS X|Y start DO num STEP step [LAYER name ...] ;
class defiTrack {
 public:
  const char* macro() const { return dir_.c_str(); }  // "X" or "Y"
  double x() const { return start_; }
  double xNum() const { return num_; }
  double xStep() const { return step_; }
  int numLayers() const { return static_cast<int>(layers_.size()); }
  const char* layer(int i) const { return lefdef_detail::textAt(layers_, i); }

 private:
  std::string dir_;
  double start_ = 0, num_ = 0, step_ = 0;
  std::vector<std::string> layers_;
  friend class lefdef_detail::DefParser;
};

// GCELLGRID X|Y start DO num STEP step ;
class defiGcellGrid {
 public:
  const char* macro() const { return dir_.c_str(); }  // "X" or "Y"
  int x() const { return start_; }
  int xNum() const { return num_; }
  double xStep() const { return step_; }

 private:
  std::string dir_;
  int start_ = 0, num_ = 0;
  double step_ = 0;
  friend class lefdef_detail::DefParser;
};

// One via of the VIAS section: - name [+ PATTERNNAME p] [+ RECT layer pt pt]... ;
class defiVia {
 public:
  const char* name() const { return name_.c_str(); }
  int hasPattern() const { return !pattern_.empty(); }
  const char* pattern() const { return pattern_.c_str(); }
  int numLayers() const { return static_cast<int>(rects_.size()); }  // one per + RECT
  const char* layerName(int i) const { return lefdef_detail::textAt(layers_, i); }
  const defiBox* layerRect(int i) const { return lefdef_detail::itemAt(rects_, i); }
  defiBox* layerRect(int i) { return lefdef_detail::itemAt(rects_, i); }

 private:
  std::string name_, pattern_;
  std::vector<std::string> layers_;
  std::vector<defiBox> rects_;
  friend class lefdef_detail::DefParser;
};

// Rectangle list of regions, blockages, slots and fills.
class defiRectList {
 public:
  int numRectangles() const { return static_cast<int>(rects_.size()); }
  int xl(int i) const { return ok(i) ? rects_[i].xl() : 0; }
  int yl(int i) const { return ok(i) ? rects_[i].yl() : 0; }
  int xh(int i) const { return ok(i) ? rects_[i].xh() : 0; }
  int yh(int i) const { return ok(i) ? rects_[i].yh() : 0; }

 protected:
  bool ok(int i) const { return i >= 0 && i < numRectangles(); }
  std::vector<defiBox> rects_;
  friend class lefdef_detail::DefParser;
};

// - name pt pt [pt pt]... [+ TYPE FENCE|GUIDE] [+ PROPERTY ...] ;
class defiRegion : public defiPropHolder, public defiRectList {
 public:
  const char* name() const { return name_.c_str(); }
  int hasType() const { return !type_.empty(); }
  const char* type() const { return type_.c_str(); }

 private:
  std::string name_, type_;
  friend class lefdef_detail::DefParser;
};

// - name member... [+ SOFT [MAXHALFPERIMETER v] [MAXX v] [MAXY v]]
//   [+ REGION name | pt pt] [+ PROPERTY ...] ;
class defiGroup : public defiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }
  int hasPerim() const { return hasPerim_; }
  int perim() const { return perim_; }
  int hasMaxX() const { return hasMaxX_; }
  int maxX() const { return maxX_; }
  int hasMaxY() const { return hasMaxY_; }
  int maxY() const { return maxY_; }
  int hasRegionName() const { return !region_.empty(); }
  const char* regionName() const { return region_.c_str(); }
  int hasRegionBox() const { return !regionRects_.empty(); }
  int numRegionRects() const { return static_cast<int>(regionRects_.size()); }
  const defiBox* regionRect(int i) const { return lefdef_detail::itemAt(regionRects_, i); }
  defiBox* regionRect(int i) { return lefdef_detail::itemAt(regionRects_, i); }

 private:
  std::string name_, region_;
  bool hasPerim_ = false, hasMaxX_ = false, hasMaxY_ = false;
  int perim_ = 0, maxX_ = 0, maxY_ = 0;
  std::vector<defiBox> regionRects_;
  friend class lefdef_detail::DefParser;
};

enum {
  DEFI_COMPONENT_UNPLACED = 1,
  DEFI_COMPONENT_PLACED = 2,
  DEFI_COMPONENT_FIXED = 3,
  DEFI_COMPONENT_COVER = 4
};

// - compName macroName [netName...] [+ options] ;
class defiComponent : public defiPropHolder {
 public:
  const char* id() const { return id_.c_str(); }      // the component (instance) name
  const char* name() const { return macro_.c_str(); }  // the macro name
  int numNets() const { return static_cast<int>(nets_.size()); }
  const char* net(int i) const { return lefdef_detail::textAt(nets_, i); }
  // DEFI_COMPONENT_* or 0 when the component gives no placement status.
  int placementStatus() const { return status_; }
  int isUnplaced() const { return status_ == DEFI_COMPONENT_UNPLACED; }
  int isPlaced() const { return status_ == DEFI_COMPONENT_PLACED; }
  int isFixed() const { return status_ == DEFI_COMPONENT_FIXED; }
  int isCover() const { return status_ == DEFI_COMPONENT_COVER; }
  int placementX() const { return x_; }
  int placementY() const { return y_; }
  // 0..7, or -1 without a placement.
  int placementOrient() const { return orient_; }
  const char* placementOrientStr() const;
  int hasSource() const { return !source_.empty(); }
  const char* source() const { return source_.c_str(); }
  int hasGenerate() const { return !generate_.empty(); }
  const char* generateName() const { return generate_.c_str(); }
  const char* macroName() const { return generateMacro_.c_str(); }  // macro of GENERATE, or ""
  int hasWeight() const { return hasWeight_; }
  int weight() const { return weight_; }
  int hasEEQ() const { return !eeq_.empty(); }
  const char* EEQ() const { return eeq_.c_str(); }
  int hasRegionName() const { return !region_.empty(); }
  const char* regionName() const { return region_.c_str(); }
  int hasRegionBounds() const { return !regionRects_.empty(); }
  int numRegionRects() const { return static_cast<int>(regionRects_.size()); }
  const defiBox* regionRect(int i) const { return lefdef_detail::itemAt(regionRects_, i); }
  defiBox* regionRect(int i) { return lefdef_detail::itemAt(regionRects_, i); }
  int hasForeignName() const { return !foreign_.empty(); }
  const char* foreignName() const { return foreign_.c_str(); }
  int foreignX() const { return foreignX_; }
  int foreignY() const { return foreignY_; }
  int foreignOri() const { return foreignOrient_; }
  const char* foreignOriStr() const;

 private:
  std::string id_, macro_, source_, generate_, generateMacro_, eeq_, region_, foreign_;
  std::vector<std::string> nets_;
  int status_ = 0, x_ = 0, y_ = 0, orient_ = -1, weight_ = 0, foreignX_ = 0, foreignY_ = 0,
      foreignOrient_ = -1;
  bool hasWeight_ = false;
  std::vector<defiBox> regionRects_;
  friend class lefdef_detail::DefParser;
};

// Antenna values of a pin: value [LAYER name] per statement.
class defiAntennaList {
 public:
  int num() const { return static_cast<int>(v_.size()); }
  int value(int i) const { return lefdef_detail::valueAt(v_, i); }
  int hasLayer(int i) const { return i >= 0 && i < num() && !l_[i].empty(); }
  const char* layer(int i) const { return lefdef_detail::textAt(l_, i); }

 private:
  std::vector<int> v_;
  std::vector<std::string> l_;
  friend class lefdef_detail::DefParser;
};

// + ANTENNAMODEL OXIDEn and the gate/CAR values that follow it.
class defiPinAntennaModel {
 public:
  const char* oxide() const { return oxide_.c_str(); }
  int numAPinGateArea() const { return gate_.num(); }
  int APinGateArea(int i) const { return gate_.value(i); }
  int hasAPinGateAreaLayer(int i) const { return gate_.hasLayer(i); }
  const char* APinGateAreaLayer(int i) const { return gate_.layer(i); }
  int numAPinMaxAreaCar() const { return maxArea_.num(); }
  int APinMaxAreaCar(int i) const { return maxArea_.value(i); }
  int hasAPinMaxAreaCarLayer(int i) const { return maxArea_.hasLayer(i); }
  const char* APinMaxAreaCarLayer(int i) const { return maxArea_.layer(i); }
  int numAPinMaxSideAreaCar() const { return maxSide_.num(); }
  int APinMaxSideAreaCar(int i) const { return maxSide_.value(i); }
  int hasAPinMaxSideAreaCarLayer(int i) const { return maxSide_.hasLayer(i); }
  const char* APinMaxSideAreaCarLayer(int i) const { return maxSide_.layer(i); }
  int numAPinMaxCutCar() const { return maxCut_.num(); }
  int APinMaxCutCar(int i) const { return maxCut_.value(i); }
  int hasAPinMaxCutCarLayer(int i) const { return maxCut_.hasLayer(i); }
  const char* APinMaxCutCarLayer(int i) const { return maxCut_.layer(i); }

 private:
  std::string oxide_;
  defiAntennaList gate_, maxArea_, maxSide_, maxCut_;
  friend class lefdef_detail::DefParser;
};

// One pin of the PINS section (a chip pin).
class defiPin {
 public:
  const char* pinName() const { return name_.c_str(); }
  const char* netName() const { return net_.c_str(); }
  int hasDirection() const { return !direction_.empty(); }
  const char* direction() const { return direction_.c_str(); }
  int hasUse() const { return !use_.empty(); }
  const char* use() const { return use_.c_str(); }
  // + LAYER name pt pt (the last one when a pin gives several)
  int hasLayer() const { return !layer_.empty(); }
  const char* layer() const { return layer_.c_str(); }
  void bounds(int* xl, int* yl, int* xh, int* yh) const;
  int hasPlacement() const { return status_ != 0; }
  int isUnplaced() const { return status_ == DEFI_COMPONENT_UNPLACED; }
  int isPlaced() const { return status_ == DEFI_COMPONENT_PLACED; }
  int isFixed() const { return status_ == DEFI_COMPONENT_FIXED; }
  int isCover() const { return status_ == DEFI_COMPONENT_COVER; }
  int placementX() const { return x_; }
  int placementY() const { return y_; }
  int orient() const { return orient_; }  // 0..7, -1 without a placement
  const char* orientStr() const;
  int hasSpecial() const { return special_; }
  int numAPinPartialMetalArea() const { return pma_.num(); }
  int APinPartialMetalArea(int i) const { return pma_.value(i); }
  int hasAPinPartialMetalAreaLayer(int i) const { return pma_.hasLayer(i); }
  const char* APinPartialMetalAreaLayer(int i) const { return pma_.layer(i); }
  int numAPinPartialMetalSideArea() const { return pmsa_.num(); }
  int APinPartialMetalSideArea(int i) const { return pmsa_.value(i); }
  int hasAPinPartialMetalSideAreaLayer(int i) const { return pmsa_.hasLayer(i); }
  const char* APinPartialMetalSideAreaLayer(int i) const { return pmsa_.layer(i); }
  int numAPinDiffArea() const { return diff_.num(); }
  int APinDiffArea(int i) const { return diff_.value(i); }
  int hasAPinDiffAreaLayer(int i) const { return diff_.hasLayer(i); }
  const char* APinDiffAreaLayer(int i) const { return diff_.layer(i); }
  int numAPinPartialCutArea() const { return pca_.num(); }
  int APinPartialCutArea(int i) const { return pca_.value(i); }
  int hasAPinPartialCutAreaLayer(int i) const { return pca_.hasLayer(i); }
  const char* APinPartialCutAreaLayer(int i) const { return pca_.layer(i); }
  int numAntennaModel() const { return static_cast<int>(models_.size()); }
  const defiPinAntennaModel* antennaModel(int i) const { return lefdef_detail::itemAt(models_, i); }
  defiPinAntennaModel* antennaModel(int i) { return lefdef_detail::itemAt(models_, i); }

 private:
  std::string name_, net_, direction_, use_, layer_;
  defiBox rect_;
  int status_ = 0, x_ = 0, y_ = 0, orient_ = -1;
  bool special_ = false;
  defiAntennaList pma_, pmsa_, diff_, pca_;
  std::vector<defiPinAntennaModel> models_;
  friend class lefdef_detail::DefParser;
};

// MINPINS n WIRECAP c ; of DEFAULTCAP
class defiPinCap {
 public:
  int pin() const { return minPins_; }
  double cap() const { return cap_; }

 private:
  int minPins_ = 0;
  double cap_ = 0;
  friend class lefdef_detail::DefParser;
};

// - PIN name | instance pin [+ PROPERTY ...] ; of PINPROPERTIES
class defiPinProp : public defiPropHolder {
 public:
  int isPin() const { return inst_ == "PIN"; }
  const char* instName() const { return inst_.c_str(); }
  const char* pinName() const { return pin_.c_str(); }

 private:
  std::string inst_, pin_;
  friend class lefdef_detail::DefParser;
};

// - LAYER name [+ options] RECT pt pt ... ;  or  - PLACEMENT [+ options] RECT ... ;
class defiBlockage : public defiRectList {
 public:
  int hasLayer() const { return !layer_.empty(); }
  const char* layerName() const { return layer_.c_str(); }
  int hasPlacement() const { return placement_; }
  int hasComponent() const { return !component_.empty(); }
  const char* componentName() const { return component_.c_str(); }
  const char* layerComponentName() const { return component_.c_str(); }
  const char* placementComponentName() const { return component_.c_str(); }
  int hasSlots() const { return slots_; }
  int hasFills() const { return fills_; }
  int hasPushdown() const { return pushdown_; }

 private:
  std::string layer_, component_;
  bool placement_ = false, slots_ = false, fills_ = false, pushdown_ = false;
  friend class lefdef_detail::DefParser;
};

// - LAYER name RECT pt pt ... ; of SLOTS and FILLS
class defiSlot : public defiRectList {
 public:
  int hasLayer() const { return !layer_.empty(); }
  const char* layerName() const { return layer_.c_str(); }

 private:
  std::string layer_;
  friend class lefdef_detail::DefParser;
};
class defiFill : public defiRectList {
 public:
  int hasLayer() const { return !layer_.empty(); }
  const char* layerName() const { return layer_.c_str(); }

 private:
  std::string layer_;
  friend class lefdef_detail::DefParser;
};

// ---------------------------------------------------------------- nets

// Items of a routing path, in file order.
enum defiPath_e {
  DEFIPATH_DONE = 0,
  DEFIPATH_LAYER,
  DEFIPATH_VIA,
  DEFIPATH_VIAROTATION,
  DEFIPATH_WIDTH,
  DEFIPATH_POINT,
  DEFIPATH_FLUSHPOINT,  // a point with an extension value
  DEFIPATH_TAPER,
  DEFIPATH_SHAPE,
  DEFIPATH_STYLE,
  DEFIPATH_TAPERRULE,
  DEFIPATH_VIADATA  // DO numX BY numY STEP stepX stepY of a via array
};

// One path of a wire: a layer and its points, vias and options. Walk it with
// initTraverse() and next(); the get* accessor of the item type next()
// returned reads that item ('*' coordinates are given their repeated value).
class defiPath {
 public:
  void initTraverse() { cursor_ = 0; }
  int next();
  const char* getLayer() const { return cur() ? cur()->text.c_str() : ""; }
  const char* getVia() const { return cur() ? cur()->text.c_str() : ""; }
  int getViaRotation() const { return cur() ? cur()->v[0] : 0; }
  const char* getViaRotationStr() const;
  int getWidth() const { return cur() ? cur()->v[0] : 0; }
  void getPoint(int* x, int* y) const;
  void getFlushPoint(int* x, int* y, int* ext) const;
  const char* getTaperRule() const { return cur() ? cur()->text.c_str() : ""; }
  const char* getShape() const { return cur() ? cur()->text.c_str() : ""; }
  int getStyle() const { return cur() ? cur()->v[0] : 0; }
  void getViaData(int* numX, int* numY, int* stepX, int* stepY) const;
  // Writes the path in DEF syntax on one line.
  void print(FILE* f) const;

 private:
  struct Item {
    int type = DEFIPATH_DONE;
    std::string text;
    int v[4] = {0, 0, 0, 0};
  };
  const Item* cur() const { return cursor_ > 0 && cursor_ <= static_cast<int>(items_.size()) ? &items_[cursor_ - 1] : nullptr; }
  std::vector<Item> items_;
  int cursor_ = 0;
  friend class lefdef_detail::DefParser;
};

// + ROUTED|FIXED|COVER|NOSHIELD path [NEW path]..., and in a special net
// + SHIELD shieldNetName path [NEW path]...
class defiWire {
 public:
  const char* wireType() const { return type_.c_str(); }
  // The net a SHIELD wire shields; "" for every other wire.
  const char* wireShieldNetName() const { return shieldNet_.c_str(); }
  int numPaths() const { return static_cast<int>(paths_.size()); }
  defiPath* path(int i) { return lefdef_detail::itemAt(paths_, i); }

 private:
  std::string type_, shieldNet_;
  std::vector<defiPath> paths_;
  friend class lefdef_detail::DefParser;
};

// + VPIN name [LAYER l] pt pt [PLACED|FIXED|COVER pt orient]
class defiVpin {
 public:
  const char* name() const { return name_.c_str(); }
  const char* layer() const { return layer_.empty() ? nullptr : layer_.c_str(); }
  int xl() const { return rect_.xl(); }
  int yl() const { return rect_.yl(); }
  int xh() const { return rect_.xh(); }
  int yh() const { return rect_.yh(); }
  char status() const { return status_; }  // 'P', 'F', 'C' or ' ' without placement
  int xLoc() const { return x_; }
  int yLoc() const { return y_; }
  int orient() const { return orient_; }  // -1 without placement
  const char* orientStr() const;

 private:
  std::string name_, layer_;
  defiBox rect_;
  char status_ = ' ';
  int x_ = 0, y_ = 0, orient_ = -1;
  friend class lefdef_detail::DefParser;
};

// + SUBNET name [( comp pin )]... [NONDEFAULTRULE r] [wiring]
class defiSubnet {
 public:
  const char* name() const { return name_.c_str(); }
  int numConnections() const { return static_cast<int>(inst_.size()); }
  const char* instance(int i) const { return ok(i) ? inst_[i].c_str() : ""; }
  const char* pin(int i) const { return ok(i) ? pin_[i].c_str() : ""; }
  int pinIsMustJoin(int i) const { return ok(i) && mustJoin_[i]; }
  int pinIsSynthesized(int i) const { return ok(i) && synth_[i]; }
  int hasNonDefaultRule() const { return !ndr_.empty(); }
  const char* nonDefaultRule() const { return ndr_.c_str(); }
  int numWires() const { return static_cast<int>(wires_.size()); }
  defiWire* wire(int i) { return lefdef_detail::itemAt(wires_, i); }

 private:
  bool ok(int i) const { return i >= 0 && i < numConnections(); }
  std::string name_, ndr_;
  std::vector<std::string> inst_, pin_;
  std::vector<char> mustJoin_, synth_;
  std::vector<defiWire> wires_;
  friend class lefdef_detail::DefParser;
};

// A SHIELD route of a special net read without defrSetAddPathToNet: the
// shielded net's name and the route's paths.
class defiShield {
 public:
  const char* shieldName() const { return name_.c_str(); }
  int numPaths() const { return static_cast<int>(paths_.size()); }
  defiPath* path(int i) { return lefdef_detail::itemAt(paths_, i); }

 private:
  std::string name_;
  std::vector<defiPath> paths_;
  friend class lefdef_detail::DefParser;
};

// - name ( comp pin [+ SYNTHESIZED] )... [+ options] ;  or  - MUSTJOIN ( comp pin ) ... ;
class defiNet : public defiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }  // "" for a MUSTJOIN net
  int numConnections() const { return static_cast<int>(inst_.size()); }
  const char* instance(int i) const { return ok(i) ? inst_[i].c_str() : ""; }  // "PIN" for a chip pin
  const char* pin(int i) const { return ok(i) ? pin_[i].c_str() : ""; }
  int pinIsMustJoin(int i) const { return ok(i) && mustJoin_[i]; }
  int pinIsSynthesized(int i) const { return ok(i) && synth_[i]; }
  int hasNonDefaultRule() const { return !ndr_.empty(); }
  const char* nonDefaultRule() const { return ndr_.c_str(); }
  int numVpins() const { return static_cast<int>(vpins_.size()); }
  const defiVpin* vpin(int i) const { return lefdef_detail::itemAt(vpins_, i); }
  defiVpin* vpin(int i) { return lefdef_detail::itemAt(vpins_, i); }
  // Wires with their paths when defrSetAddPathToNet() was called, else the
  // wires without paths.
  int numWires() const { return static_cast<int>(wires_.size()); }
  defiWire* wire(int i) { return lefdef_detail::itemAt(wires_, i); }
  int numShieldNets() const { return static_cast<int>(shieldNets_.size()); }
  const char* shieldNet(int i) const { return lefdef_detail::textAt(shieldNets_, i); }
  int numSubnets() const { return static_cast<int>(subnets_.size()); }
  defiSubnet* subnet(int i) { return lefdef_detail::itemAt(subnets_, i); }
  int hasWeight() const { return hasWeight_; }
  int weight() const { return weight_; }
  int hasCap() const { return hasCap_; }
  double cap() const { return cap_; }  // ESTCAP
  int hasSource() const { return !source_.empty(); }
  const char* source() const { return source_.c_str(); }
  int hasFixedbump() const { return fixedbump_; }
  int hasFrequency() const { return hasFrequency_; }
  double frequency() const { return frequency_; }
  int hasPattern() const { return !pattern_.empty(); }
  const char* pattern() const { return pattern_.c_str(); }
  int hasOriginal() const { return !original_.empty(); }
  const char* original() const { return original_.c_str(); }
  int hasUse() const { return !use_.empty(); }
  const char* use() const { return use_.c_str(); }
  // Special-net data (special nets are read only for an SNet callback): the
  // shields; width rules, spacing rules and the voltage are not kept.
  int numShields() const { return static_cast<int>(shields_.size()); }
  defiShield* shield(int i) { return lefdef_detail::itemAt(shields_, i); }
  int numWidthRules() const { return 0; }
  void widthRule(int i, const char** layer, double* dist) const;
  int numSpacingRules() const { return 0; }
  void spacingRule(int i, const char** layer, double* dist, double* left, double* right) const;
  int hasVoltage() const { return 0; }
  double voltage() const { return 0.0; }

 private:
  bool ok(int i) const { return i >= 0 && i < numConnections(); }
  std::string name_, ndr_, source_, pattern_, original_, use_;
  std::vector<std::string> inst_, pin_, shieldNets_;
  std::vector<char> mustJoin_, synth_;
  std::vector<defiVpin> vpins_;
  std::vector<defiWire> wires_;
  std::vector<defiSubnet> subnets_;
  std::vector<defiShield> shields_;
  bool hasWeight_ = false, hasCap_ = false, fixedbump_ = false, hasFrequency_ = false;
  int weight_ = 0;
  double cap_ = 0, frequency_ = 0;
  friend class lefdef_detail::DefParser;
};

// ---------------------------------------------------------------- skipped sections
//
// SCANCHAINS, IOTIMINGS, FLOORPLANCONSTRAINTS, TIMINGDISABLES, PARTITIONS,
// ASSERTIONS and CONSTRAINTS are skipped by the reader (counted as unused).
// The following types exist for the callback signatures and are never passed;
// all their accessors read empty values.

class defiScanchain {
 public:
  const char* name() const { return ""; }
  int hasStart() const { return 0; }
  void start(const char** inst, const char** pin) const { *inst = ""; *pin = ""; }
  int hasStop() const { return 0; }
  void stop(const char** inst, const char** pin) const { *inst = ""; *pin = ""; }
  int hasCommonInPin() const { return 0; }
  const char* commonInPin() const { return ""; }
  int hasCommonOutPin() const { return 0; }
  const char* commonOutPin() const { return ""; }
  int numFloating() const { return 0; }
  const char* floatingInst(int) const { return ""; }
  const char* floatingIn(int) const { return nullptr; }
  const char* floatingOut(int) const { return nullptr; }
  int floatingBits(int) const { return -1; }
  int numOrderedLists() const { return 0; }
  int numOrdered(int) const { return 0; }
  const char* orderedInst(int, int) const { return ""; }
  const char* orderedIn(int, int) const { return nullptr; }
  const char* orderedOut(int, int) const { return nullptr; }
  int orderedBits(int, int) const { return -1; }
  int hasPartition() const { return 0; }
  const char* partitionName() const { return ""; }
  int hasPartitionMaxBits() const { return 0; }
  int partitionMaxBits() const { return 0; }
};

class defiIOTiming {
 public:
  const char* inst() const { return ""; }
  const char* pin() const { return ""; }
  int hasSlewRise() const { return 0; }
  double slewRiseMin() const { return 0; }
  double slewRiseMax() const { return 0; }
  int hasSlewFall() const { return 0; }
  double slewFallMin() const { return 0; }
  double slewFallMax() const { return 0; }
  int hasVariableRise() const { return 0; }
  double variableRiseMin() const { return 0; }
  double variableRiseMax() const { return 0; }
  int hasVariableFall() const { return 0; }
  double variableFallMin() const { return 0; }
  double variableFallMax() const { return 0; }
  int hasCapacitance() const { return 0; }
  double capacitance() const { return 0; }
  int hasDriveCell() const { return 0; }
  const char* driveCell() const { return ""; }
  int hasFrom() const { return 0; }
  const char* from() const { return ""; }
  int hasTo() const { return 0; }
  const char* to() const { return ""; }
  int hasParallel() const { return 0; }
  double parallel() const { return 0; }
};

class defiFPC {
 public:
  const char* name() const { return ""; }
  int isVertical() const { return 0; }
  int isHorizontal() const { return 0; }
  int isAlign() const { return 0; }
  int hasMax() const { return 0; }
  double maxLength() const { return 0; }
  int hasMin() const { return 0; }
  double minLength() const { return 0; }
  int hasEqual() const { return 0; }
  double equal() const { return 0; }
  int numParts() const { return 0; }
  char partCorner(int) const { return ' '; }  // 'B' bottom-left, 'T' top-right
  char partType(int) const { return ' '; }    // 'R' rows, 'C' components
  const char* partName(int) const { return ""; }
};

class defiTimingDisable {
 public:
  int hasFromTo() const { return 0; }
  const char* fromInst() const { return ""; }
  const char* fromPin() const { return ""; }
  const char* toInst() const { return ""; }
  const char* toPin() const { return ""; }
  int hasThru() const { return 0; }
  const char* thruInst() const { return ""; }
  const char* thruPin() const { return ""; }
  int hasMacroFromTo() const { return 0; }
  int hasMacroThru() const { return 0; }
  const char* macroName() const { return ""; }
};

class defiPartition {
 public:
  const char* name() const { return ""; }
  char direction() const { return ' '; }   // 'T' to, 'F' from
  const char* itemType() const { return ""; }  // "CLOCK", "IO" or "COMP"
  const char* instName() const { return ""; }
  const char* pinName() const { return ""; }
  int hasSetupRise() const { return 0; }
  int hasSetupFall() const { return 0; }
  int hasHoldRise() const { return 0; }
  int hasHoldFall() const { return 0; }
  int hasMin() const { return 0; }
  double minRise() const { return 0; }
  double minFall() const { return 0; }
  int hasMax() const { return 0; }
  double maxRise() const { return 0; }
  double maxFall() const { return 0; }
  int numPins() const { return 0; }
  const char* pin(int) const { return ""; }
};

class defiAssertion {
 public:
  int isAssertion() const { return 0; }
  int isConstraint() const { return 0; }
  int isWiredlogic() const { return 0; }
  const char* netName() const { return ""; }
  int isSum() const { return sum_; }
  void setSum() { sum_ = 1; }
  void unsetSum() { sum_ = 0; }
  int numItems() const { return 0; }
  int isNet(int) const { return 0; }
  int isPath(int) const { return 0; }
  void net(int, const char** name) const { *name = ""; }
  void path(int, const char** fromInst, const char** fromPin, const char** toInst,
            const char** toPin) const {
    *fromInst = *fromPin = *toInst = *toPin = "";
  }
  int hasRiseMax() const { return 0; }
  double riseMax() const { return 0; }
  int hasFallMax() const { return 0; }
  double fallMax() const { return 0; }
  int hasRiseMin() const { return 0; }
  double riseMin() const { return 0; }
  int hasFallMin() const { return 0; }
  double fallMin() const { return 0; }

 private:
  int sum_ = 0;
};

// ---------------------------------------------------------------- aliases

// Walks the aliases stored with defrAddAlias, in the order they were first
// added: while (it.Next()) { it.Key(); it.Data(); it.Marked(); }
class defiAlias_itr {
 public:
  defiAlias_itr() = default;
  int Next();
  const char* Key() const;
  const char* Data() const;
  int Marked() const;

 private:
  int index_ = -1;
};

#endif
