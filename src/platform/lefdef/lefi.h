// Objects the LEF reader hands to its callbacks (read-only accessors).
//
// An object passed to a callback, and every string or sub-object reached from
// it, is valid only until the callback returns; a caller that keeps data
// copies it. has*() accessors return 1 when the statement or value was present
// in the file, else 0; the value accessors then return 0 or "". Indexed
// accessors accept any index: one outside 0..num*()-1 returns 0, "" or null.
// Sub-objects come as pointers, const ones from a const object.
// Orientation codes are 0..7 for N W S E FN FW FS FE.
// Property lists (PROPERTY name value ...) are described in objects.h.
#ifndef PLATFORM_LEFDEF_LEFI_H
#define PLATFORM_LEFDEF_LEFI_H

#include <string>
#include <vector>

#include "objects.h"

// Carries no type of its own, so code that turns it back into an object must cast to exactly the
// pointer type it was made from; the compiler cannot check this.
typedef void* lefiUserData;

namespace lefdef_detail {
// Has to be declared before the classes below, because a friend declaration that uses a qualified
// name can only refer to a class already declared in that namespace. The friendship is what lets
// the reader fill private fields directly while callers get the accessors.
class LefParser;

// FOREIGN name [pt [orient]] of a macro, pin or via.
struct Foreign {
  // An empty name doubles as the mark for "no FOREIGN statement": hasForeign() in the via, pin and
  // macro classes tests this string and keeps no separate flag.
  std::string name;
  // Needed because 0 0 is a legal point: without the flag, an omitted point and a written origin
  // would look the same. For FOREIGN cell 1 2 FS ; the fields are name "cell", hasPoint true, x 1,
  // y 2 and orient 6.
  bool hasPoint = false;
  double x = 0.0, y = 0.0;
  // Starts at -1 because 0 is the code for N. The hasForeignOrient() accessors test orient >= 0,
  // so resetting it to 0 would make an omitted orientation read as a written N.
  int orient = -1;
};
}  // namespace lefdef_detail

// A value that may be absent.
struct lefiOptNum {
  // Kept apart from the number so that a written 0 stays distinct from an absent value. The
  // accessors return this bool as int, which converts to exactly 0 or 1.
  bool has = false;
  double v = 0.0;
  // Sets flag and number together. Writing v directly would leave the has*() accessor at 0
  // although a number is stored; a second call replaces the earlier value.
  void set(double x) { has = true; v = x; }
};

// Gives the property interface of PropHolder a name in the lefi family. It adds no state; layers,
// vias, via rules, nondefault rules, pins and macros inherit from it, so one function taking a
// lefiPropHolder can read the properties of each of them.
class lefiPropHolder : public lefdef_detail::PropHolder {};

// UNITS ... END UNITS
class lefiUnits {
 public:
  // The name and the number of the DATABASE unit share this one flag; databaseName() has no has*()
  // accessor of its own and reads "" until a name is stored.
  int hasDatabase() const { return database_.has; }
  const char* databaseName() const { return databaseName_.c_str(); }  // "MICRONS"
  double databaseNumber() const { return database_.v; }
  int hasCapacitance() const { return capacitance_.has; }
  double capacitance() const { return capacitance_.v; }
  int hasResistance() const { return resistance_.has; }
  double resistance() const { return resistance_.v; }
  int hasPower() const { return power_.has; }
  double power() const { return power_.v; }
  int hasCurrent() const { return current_.has; }
  double current() const { return current_.v; }
  int hasVoltage() const { return voltage_.has; }
  double voltage() const { return voltage_.v; }
  int hasFrequency() const { return frequency_.has; }
  double frequency() const { return frequency_.v; }
  int hasTime() const { return time_.has; }
  double time() const { return time_.v; }

 private:
  std::string databaseName_;
  // Each quantity carries its own presence flag, so a UNITS block that gives just some of them
  // leaves the others at has false and v 0. A caller that divides by one of these numbers must
  // test its flag first, since an absent unit reads as 0 and not as a default scale.
  lefiOptNum database_, capacitance_, resistance_, power_, current_, voltage_, frequency_, time_;
  friend class lefdef_detail::LefParser;
};

// USEMINSPACING OBS|PIN ON|OFF ;
class lefiUseMinSpacing {
 public:
  const char* name() const { return name_.c_str(); }
  int value() const { return value_; }  // 1 for ON, 0 for OFF

 private:
  std::string name_;
  // The default equals OFF, so the value alone does not show that a statement was read; an object
  // that was never filled has an empty name as well.
  int value_ = 0;
  friend class lefdef_detail::LefParser;
};

// MINFEATURE x y ;
class lefiMinFeature {
 public:
  double one() const { return one_; }
  double two() const { return two_; }

 private:
  double one_ = 0.0, two_ = 0.0;
  friend class lefdef_detail::LefParser;
};

// One TABLE of an IRDROP block: TABLE name v1 v2 ... ;
class lefiIRDrop {
 public:
  const char* name() const { return name_.c_str(); }
  // The count comes from the first column alone, so the reader has to append to both columns for
  // each pair. For TABLE t 1 10 2 20 ; the count is 2, value1(1) is 2 and value2(1) is 20.
  int numValues() const { return static_cast<int>(v1_.size()); }
  double value1(int i) const { return lefdef_detail::valueAt(v1_, i); }
  double value2(int i) const { return lefdef_detail::valueAt(v2_, i); }

 private:
  std::string name_;
  // Parallel columns: index i in both belongs to the same pair of the TABLE statement. Sorting or
  // trimming one without the other would mismatch the pairs.
  std::vector<double> v1_, v2_;
  friend class lefdef_detail::LefParser;
};

// NOISEMARGIN, NOISETABLE and CORRECTIONTABLE are skipped by the reader; these
// types exist for the callback signatures only and are never passed.
class lefiNoiseMargin {};
class lefiNoiseTable {};
class lefiCorrectionTable {};

// One definition of PROPERTYDEFINITIONS; propType() is the object type in
// upper case: "LAYER", "MACRO", ...
class lefiProp : public lefdef_detail::PropDefinition {};

// SAMENET layer1 layer2 distance [STACK] ; (SPACING block or NONDEFAULTRULE)
class lefiSpacing {
 public:
  const char* name1() const { return name1_.c_str(); }
  const char* name2() const { return name2_.c_str(); }
  double distance() const { return distance_; }
  int hasStack() const { return stack_; }

 private:
  std::string name1_, name2_;
  double distance_ = 0.0;
  // True when the statement carries the optional STACK word. It has no value attached, so the flag
  // is the whole information.
  bool stack_ = false;
  friend class lefdef_detail::LefParser;
};

// Piecewise-linear antenna table: PWL ( ( diffusion ratio ) ... )
class lefiAntennaPWL {
 public:
  // Number of breakpoints, taken from the diffusion column. The class stores the points and does
  // not interpolate; that is left to the caller. For PWL ( ( 0 100 ) ( 2 400 ) ) the count is 2,
  // and a diffusion area of 1 lies halfway, which gives 100 + (1 / 2) * 300 = 250.
  int numPWL() const { return static_cast<int>(d_.size()); }
  double PWLdiffusion(int i) const { return lefdef_detail::valueAt(d_, i); }
  double PWLratio(int i) const { return lefdef_detail::valueAt(r_, i); }

 private:
  // Diffusion values and ratios at equal indexes form one breakpoint, so both vectors must keep
  // the same length and order.
  std::vector<double> d_, r_;
  friend class lefdef_detail::LefParser;
};

// ACCURRENTDENSITY / DCCURRENTDENSITY of a layer.
class lefiLayerDensity {
 public:
  const char* type() const { return type_.c_str(); }  // PEAK, AVERAGE, RMS
  // Tells the two forms of the statement apart: a single number is read through oneEntry(),
  // otherwise the frequency, width or cut area lists and the table are the place to look.
  int hasOneEntry() const { return oneEntry_.has; }
  double oneEntry() const { return oneEntry_.v; }
  int numFrequency() const { return static_cast<int>(freq_.size()); }
  double frequency(int i) const { return lefdef_detail::valueAt(freq_, i); }
  int numWidths() const { return static_cast<int>(width_.size()); }
  double width(int i) const { return lefdef_detail::valueAt(width_, i); }
  int numCutareas() const { return static_cast<int>(cut_.size()); }
  double cutArea(int i) const { return lefdef_detail::valueAt(cut_, i); }
  // Length of the flat table, which this class does not check against the axis lists. A caller
  // that computes an index should compare this count with the product of the axis counts first,
  // because an index past the end reads as 0 and looks like a real limit.
  int numTableEntries() const { return static_cast<int>(table_.size()); }
  // LEF writes the table with all widths (or cut areas) of one frequency before those of the next.
  // With 2 frequencies and 3 widths there are 6 entries, and the one for frequency 1 and width 2,
  // both counted from 0, is at 1 * 3 + 2 = 5.
  double tableEntry(int i) const { return lefdef_detail::valueAt(table_, i); }

 private:
  std::string type_;
  lefiOptNum oneEntry_;
  std::vector<double> freq_, width_, cut_, table_;
  friend class lefdef_detail::LefParser;
};

// LAYER name ... END name
class lefiLayer : public lefiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }
  // Presence of text values is judged by a non-empty string, here and in the other string
  // accessors of this header that have no flag. Storing an empty string therefore has the same
  // effect as leaving the statement out.
  int hasType() const { return !type_.empty(); }
  const char* type() const { return type_.c_str(); }  // ROUTING, CUT, MASTERSLICE, ...
  int hasPitch() const { return pitch_.has; }
  double pitch() const { return pitch_.v; }
  int hasOffset() const { return offset_.has; }
  double offset() const { return offset_.v; }
  int hasWidth() const { return width_.has; }
  double width() const { return width_.v; }
  int hasArea() const { return area_.has; }
  double area() const { return area_.v; }
  int hasSlotWireWidth() const { return slotWireWidth_.has; }
  double slotWireWidth() const { return slotWireWidth_.v; }
  int hasSlotWireLength() const { return slotWireLength_.has; }
  double slotWireLength() const { return slotWireLength_.v; }
  int hasSlotWidth() const { return slotWidth_.has; }
  double slotWidth() const { return slotWidth_.v; }
  int hasSlotLength() const { return slotLength_.has; }
  double slotLength() const { return slotLength_.v; }
  int hasMaxAdjacentSlotSpacing() const { return maxAdjSlotSpacing_.has; }
  double maxAdjacentSlotSpacing() const { return maxAdjSlotSpacing_.v; }
  int hasMaxCoaxialSlotSpacing() const { return maxCoaxSlotSpacing_.has; }
  double maxCoaxialSlotSpacing() const { return maxCoaxSlotSpacing_.v; }
  int hasMaxEdgeSlotSpacing() const { return maxEdgeSlotSpacing_.has; }
  double maxEdgeSlotSpacing() const { return maxEdgeSlotSpacing_.v; }
  int hasSplitWireWidth() const { return splitWireWidth_.has; }
  double splitWireWidth() const { return splitWireWidth_.v; }
  int hasMinimumDensity() const { return minDensity_.has; }
  double minimumDensity() const { return minDensity_.v; }
  int hasMaximumDensity() const { return maxDensity_.has; }
  double maximumDensity() const { return maxDensity_.v; }
  // One flag covers both length and width, since the statement gives the two numbers together.
  // Test it before using either, because an absent window reads as 0 by 0.
  int hasDensityCheckWindow() const { return hasDensityWindow_; }
  double densityCheckWindowLength() const { return densityWindowLength_; }
  double densityCheckWindowWidth() const { return densityWindowWidth_; }
  int hasDensityCheckStep() const { return densityStep_.has; }
  double densityCheckStep() const { return densityStep_.v; }
  int hasFillActiveSpacing() const { return fillActiveSpacing_.has; }
  double fillActiveSpacing() const { return fillActiveSpacing_.v; }
  // Guards the cut count and minimumcutWidth() together; the layer has room for a single such
  // rule, so a later one can only replace it.
  int hasMinimumcut() const { return hasMinimumCut_; }
  int minimumcut() const { return minimumCut_; }
  double minimumcutWidth() const { return minimumCutWidth_; }

  // SPACING rules: SPACING value [LAYER name] [RANGE min max [USELENGTHTHRESHOLD
  // | INFLUENCE value [RANGE min max] | RANGE min max]] | [LENGTHTHRESHOLD value
  // [RANGE min max]] ;
  int numSpacing() const { return static_cast<int>(spacing_.size()); }
  // The bounds test in sp() runs before the subscript, and the accessors below follow the same
  // pattern. A result of 0.0 can mean a bad index or a written zero, so loop over
  // 0..numSpacing()-1 and do not use the value as an end mark.
  double spacing(int i) const { return sp(i) ? spacing_[i].value : 0.0; }
  // An empty layer name means the optional LAYER part was not given, so the rule names no second
  // layer.
  int hasSpacingName(int i) const { return sp(i) && !spacing_[i].layer.empty(); }
  const char* spacingName(int i) const { return sp(i) ? spacing_[i].layer.c_str() : ""; }
  // The flag is the only way to tell RANGE 0 0 from no range at all, as both leave the limits at
  // 0.
  int hasSpacingRange(int i) const { return sp(i) && spacing_[i].hasRange; }
  double spacingRangeMin(int i) const { return sp(i) ? spacing_[i].rangeMin : 0.0; }
  double spacingRangeMax(int i) const { return sp(i) ? spacing_[i].rangeMax : 0.0; }
  // USELENGTHTHRESHOLD, INFLUENCE and the second RANGE are alternatives that can follow the first
  // RANGE, so a caller tests these flags after hasSpacingRange() and normally finds one of them
  // set at most.
  int hasSpacingRangeUseLengthThreshold(int i) const { return sp(i) && spacing_[i].useLengthThreshold; }
  int hasSpacingRangeInfluence(int i) const { return sp(i) && spacing_[i].hasInfluence; }
  double spacingRangeInfluence(int i) const { return sp(i) ? spacing_[i].influence : 0.0; }
  // Belongs to INFLUENCE and not to the main range. SPACING 0.3 RANGE 0.5 1.0 INFLUENCE 2.0 RANGE
  // 0.1 0.2 ; maps to value 0.3, main range 0.5 to 1.0, influence 2.0 and influence range 0.1 to
  // 0.2.
  int hasSpacingRangeInfluenceRange(int i) const { return sp(i) && spacing_[i].hasInfluenceRange; }
  double spacingRangeInfluenceMin(int i) const { return sp(i) ? spacing_[i].influenceMin : 0.0; }
  double spacingRangeInfluenceMax(int i) const { return sp(i) ? spacing_[i].influenceMax : 0.0; }
  // The second range that directly follows the first, as in SPACING 0.3 RANGE 0.5 1.0 RANGE 2 4 ;
  // where rangeMin and rangeMax are 0.5 and 1.0, and these limits are 2 and 4.
  int hasSpacingRangeRange(int i) const { return sp(i) && spacing_[i].hasRangeRange; }
  double spacingRangeRangeMin(int i) const { return sp(i) ? spacing_[i].rangeRangeMin : 0.0; }
  double spacingRangeRangeMax(int i) const { return sp(i) ? spacing_[i].rangeRangeMax : 0.0; }
  // Starts the other branch of the grammar, which has no main RANGE. For SPACING 0.4
  // LENGTHTHRESHOLD 5 RANGE 0 0.2 ; the threshold is 5 and its own range, 0 to 0.2, is read
  // through the LengthThresholdRange accessors, not through spacingRangeMin().
  int hasSpacingLengthThreshold(int i) const { return sp(i) && spacing_[i].hasLengthThreshold; }
  double spacingLengthThreshold(int i) const { return sp(i) ? spacing_[i].lengthThreshold : 0.0; }
  int hasSpacingLengthThresholdRange(int i) const { return sp(i) && spacing_[i].hasLengthThresholdRange; }
  double spacingLengthThresholdRangeMin(int i) const { return sp(i) ? spacing_[i].ltRangeMin : 0.0; }
  double spacingLengthThresholdRangeMax(int i) const { return sp(i) ? spacing_[i].ltRangeMax : 0.0; }

  // CURRENTDEN value ;  or  CURRENTDEN ( width current ) ... ;
  int hasCurrentDensityPoint() const { return currentDensity_.has; }
  // Holds the single-number form only. The list form is kept in separate vectors, so a caller
  // handles both cases by testing hasCurrentDensityPoint() and hasCurrentDensityArray().
  double currentDensityPoint() const { return currentDensity_.v; }
  int hasCurrentDensityArray() const { return !cdWidth_.empty(); }
  // Counts the ( width current ) pairs by the width column; the current at the same index comes
  // from currentDensityValue().
  int numCurrentDensity() const { return static_cast<int>(cdWidth_.size()); }
  double currentDensityWidth(int i) const { return lefdef_detail::valueAt(cdWidth_, i); }
  double currentDensityValue(int i) const { return lefdef_detail::valueAt(cdValue_, i); }

  int hasDirection() const { return !direction_.empty(); }
  const char* direction() const { return direction_.c_str(); }  // HORIZONTAL, VERTICAL, ...
  // RESISTANCE RPERSQ value (routing layers) or RESISTANCE value (cut layers)
  int hasResistance() const { return resistance_.has; }
  // One field serves both statement forms and does not record which was written. The caller has to
  // look at type() to know whether the number is per square of a routing layer or for a cut.
  double resistance() const { return resistance_.v; }
  int hasCapacitance() const { return capacitance_.has; }
  double capacitance() const { return capacitance_.v; }
  int hasEdgeCap() const { return edgeCap_.has; }
  double edgeCap() const { return edgeCap_.v; }
  int hasHeight() const { return height_.has; }
  double height() const { return height_.v; }
  int hasThickness() const { return thickness_.has; }
  double thickness() const { return thickness_.v; }
  int hasWireExtension() const { return wireExtension_.has; }
  double wireExtension() const { return wireExtension_.v; }
  int hasShrinkage() const { return shrinkage_.has; }
  double shrinkage() const { return shrinkage_.v; }
  int hasCapMultiplier() const { return capMultiplier_.has; }
  double capMultiplier() const { return capMultiplier_.v; }

  // Antenna rules. ANTENNAAREAFACTOR sets antennaAreaFactor (with its
  // DIFFUSEONLY flag); antennaArea is the obsolete pre-5.4 area factor, which
  // LEF 5.5 and later no longer write, so it is never set.
  int hasAntennaArea() const { return antennaArea_.has; }
  double antennaArea() const { return antennaArea_.v; }
  int hasAntennaLength() const { return antennaLength_.has; }  // ANTENNALENGTHFACTOR
  double antennaLength() const { return antennaLength_.v; }
  int hasAntennaAreaRatio() const { return antennaAreaRatio_.has; }
  // This is the plain ratio. The diffusion variants below come either as one number or as a PWL
  // table, and each form has its own flag, so code that checks only the number would miss a rule
  // given as a table.
  double antennaAreaRatio() const { return antennaAreaRatio_.v; }
  int hasAntennaDiffAreaRatio() const { return antennaDiffAreaRatio_.has; }
  double antennaDiffAreaRatio() const { return antennaDiffAreaRatio_.v; }
  int hasAntennaDiffAreaRatioPWL() const { return hasDiffAreaRatioPWL_; }
  // Null unless a table was stored, although the member object itself is always there. The pointer
  // leads into this layer, so it lasts no longer than the layer does and must not be deleted.
  const lefiAntennaPWL* antennaDiffAreaRatioPWL() const { return hasDiffAreaRatioPWL_ ? &diffAreaRatioPWL_ : nullptr; }
  // Non-const twin for callers that hold a non-const layer. The other pairs of this kind differ in
  // constness alone and must keep the same test.
  lefiAntennaPWL* antennaDiffAreaRatioPWL() { return hasDiffAreaRatioPWL_ ? &diffAreaRatioPWL_ : nullptr; }
  int hasAntennaCumAreaRatio() const { return antennaCumAreaRatio_.has; }
  double antennaCumAreaRatio() const { return antennaCumAreaRatio_.v; }
  int hasAntennaCumDiffAreaRatio() const { return antennaCumDiffAreaRatio_.has; }
  double antennaCumDiffAreaRatio() const { return antennaCumDiffAreaRatio_.v; }
  int hasAntennaCumDiffAreaRatioPWL() const { return hasCumDiffAreaRatioPWL_; }
  const lefiAntennaPWL* antennaCumDiffAreaRatioPWL() const { return hasCumDiffAreaRatioPWL_ ? &cumDiffAreaRatioPWL_ : nullptr; }
  lefiAntennaPWL* antennaCumDiffAreaRatioPWL() { return hasCumDiffAreaRatioPWL_ ? &cumDiffAreaRatioPWL_ : nullptr; }
  int hasAntennaAreaFactor() const { return antennaAreaFactor_.has; }
  double antennaAreaFactor() const { return antennaAreaFactor_.v; }
  // Reports the DIFFUSEONLY word and not the factor, so a 1 here qualifies antennaAreaFactor(),
  // which has its own flag. The side area factor has a matching flag of its own.
  int hasAntennaAreaFactorDUO() const { return areaFactorDUO_; }
  int hasAntennaSideAreaRatio() const { return antennaSideAreaRatio_.has; }
  double antennaSideAreaRatio() const { return antennaSideAreaRatio_.v; }
  int hasAntennaDiffSideAreaRatio() const { return antennaDiffSideAreaRatio_.has; }
  double antennaDiffSideAreaRatio() const { return antennaDiffSideAreaRatio_.v; }
  int hasAntennaDiffSideAreaRatioPWL() const { return hasDiffSideAreaRatioPWL_; }
  const lefiAntennaPWL* antennaDiffSideAreaRatioPWL() const { return hasDiffSideAreaRatioPWL_ ? &diffSideAreaRatioPWL_ : nullptr; }
  lefiAntennaPWL* antennaDiffSideAreaRatioPWL() { return hasDiffSideAreaRatioPWL_ ? &diffSideAreaRatioPWL_ : nullptr; }
  int hasAntennaCumSideAreaRatio() const { return antennaCumSideAreaRatio_.has; }
  double antennaCumSideAreaRatio() const { return antennaCumSideAreaRatio_.v; }
  int hasAntennaCumDiffSideAreaRatio() const { return antennaCumDiffSideAreaRatio_.has; }
  double antennaCumDiffSideAreaRatio() const { return antennaCumDiffSideAreaRatio_.v; }
  int hasAntennaCumDiffSideAreaRatioPWL() const { return hasCumDiffSideAreaRatioPWL_; }
  const lefiAntennaPWL* antennaCumDiffSideAreaRatioPWL() const { return hasCumDiffSideAreaRatioPWL_ ? &cumDiffSideAreaRatioPWL_ : nullptr; }
  lefiAntennaPWL* antennaCumDiffSideAreaRatioPWL() { return hasCumDiffSideAreaRatioPWL_ ? &cumDiffSideAreaRatioPWL_ : nullptr; }
  int hasAntennaSideAreaFactor() const { return antennaSideAreaFactor_.has; }
  double antennaSideAreaFactor() const { return antennaSideAreaFactor_.v; }
  int hasAntennaSideAreaFactorDUO() const { return sideAreaFactorDUO_; }

  int numAccurrentDensity() const { return static_cast<int>(ac_.size()); }
  // The list keeps one entry for each stored density, told apart by type(), such as PEAK or RMS.
  // To find one kind, loop over the count and compare type(), since no position is tied to a kind.
  const lefiLayerDensity* accurrent(int i) const { return lefdef_detail::itemAt(ac_, i); }
  lefiLayerDensity* accurrent(int i) { return lefdef_detail::itemAt(ac_, i); }
  int numDccurrentDensity() const { return static_cast<int>(dc_.size()); }
  const lefiLayerDensity* dccurrent(int i) const { return lefdef_detail::itemAt(dc_, i); }
  lefiLayerDensity* dccurrent(int i) { return lefdef_detail::itemAt(dc_, i); }

 private:
  struct Spacing {
    // One SPACING statement with its optional parts flattened into fields. The initializers leave
    // a new entry with each option absent, so the reader has to touch only the parts it meets.
    double value = 0.0;
    std::string layer;
    // Each flag guards the numbers of the same name below, with ltRangeMin and ltRangeMax
    // belonging to hasLengthThresholdRange. A new optional part needs both a flag and a value,
    // because 0 is a legal number in a range.
    bool hasRange = false, useLengthThreshold = false, hasInfluence = false,
         hasInfluenceRange = false, hasRangeRange = false, hasLengthThreshold = false,
         hasLengthThresholdRange = false;
    double rangeMin = 0, rangeMax = 0, influence = 0, influenceMin = 0, influenceMax = 0,
           rangeRangeMin = 0, rangeRangeMax = 0, lengthThreshold = 0, ltRangeMin = 0, ltRangeMax = 0;
  };
  // Common index guard for the spacing accessors. It must be evaluated first in each of them, as
  // operator[] on a vector does no checking; the test for i >= 0 rejects negative indexes that
  // would otherwise turn into huge unsigned ones.
  bool sp(int i) const { return i >= 0 && i < numSpacing(); }

  std::string name_, type_, direction_;
  // Statements with a single number and an optional presence. Statements with two numbers, or with
  // a flag word, use the separate bool and double members below.
  lefiOptNum pitch_, offset_, width_, area_, slotWireWidth_, slotWireLength_, slotWidth_,
      slotLength_, maxAdjSlotSpacing_, maxCoaxSlotSpacing_, maxEdgeSlotSpacing_, splitWireWidth_,
      minDensity_, maxDensity_, densityStep_, fillActiveSpacing_, currentDensity_, resistance_,
      capacitance_, edgeCap_, height_, thickness_, wireExtension_, shrinkage_, capMultiplier_,
      antennaArea_, antennaLength_, antennaAreaRatio_, antennaDiffAreaRatio_, antennaCumAreaRatio_,
      antennaCumDiffAreaRatio_, antennaAreaFactor_, antennaSideAreaRatio_,
      antennaDiffSideAreaRatio_, antennaCumSideAreaRatio_, antennaCumDiffSideAreaRatio_,
      antennaSideAreaFactor_;
  // Flags for items that do not fit lefiOptNum. The four PWL flags decide whether the matching
  // accessor hands out a pointer, so filling a table without setting its flag leaves it
  // unreachable.
  bool hasDensityWindow_ = false, hasMinimumCut_ = false, areaFactorDUO_ = false,
       sideAreaFactorDUO_ = false, hasDiffAreaRatioPWL_ = false, hasCumDiffAreaRatioPWL_ = false,
       hasDiffSideAreaRatioPWL_ = false, hasCumDiffSideAreaRatioPWL_ = false;
  double densityWindowLength_ = 0, densityWindowWidth_ = 0, minimumCutWidth_ = 0;
  int minimumCut_ = 0;
  std::vector<Spacing> spacing_;
  // Filled in step: index i of both vectors is one ( width current ) pair, and the count is taken
  // from the widths.
  std::vector<double> cdWidth_, cdValue_;
  lefiAntennaPWL diffAreaRatioPWL_, cumDiffAreaRatioPWL_, diffSideAreaRatioPWL_,
      cumDiffSideAreaRatioPWL_;
  // Held by value, so copying a layer copies its densities as well, and pointers from accurrent()
  // or dccurrent() into the old object do not refer to the copy.
  std::vector<lefiLayerDensity> ac_, dc_;
  friend class lefdef_detail::LefParser;
};

// VIA name [DEFAULT] ... END name (also the vias of a NONDEFAULTRULE)
class lefiVia : public lefiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }
  int hasDefault() const { return default_; }
  int hasTopOfStack() const { return topOfStack_; }
  // FOREIGN name [pt [orient]] ; (the first one when repeated)
  int hasForeign() const { return !foreign_.name.empty(); }
  const char* foreignName() const { return foreign_.name.c_str(); }
  // Spelled Pnt here, while pins and macros call the same test hasForeignPoint(); generic code
  // over these classes has to allow for the difference.
  int hasForeignPnt() const { return foreign_.hasPoint; }
  double foreignX() const { return foreign_.x; }
  double foreignY() const { return foreign_.y; }
  int hasForeignOrient() const { return foreign_.orient >= 0; }
  // Gives -1 when no orientation was written, so test hasForeignOrient() before using the result
  // as an index into a table of eight orientations.
  int foreignOrient() const { return foreign_.orient; }
  int hasResistance() const { return resistance_.has; }
  double resistance() const { return resistance_.v; }
  int numLayers() const { return static_cast<int>(layers_.size()); }
  // Layers are addressed by position, and the rectangle accessors take the same i. If the same
  // layer name is stored twice it shows as two entries, so a caller looking for a name should not
  // stop at the first match if it needs all shapes.
  const char* layerName(int i) const { return ly(i) ? layers_[i].name.c_str() : ""; }
  // Returns 0 for a bad layer index as well, which r() relies on for its own check.
  int numRects(int i) const { return ly(i) ? static_cast<int>(layers_[i].rects.size()) : 0; }
  // i selects the layer and j the rectangle within it. The last argument of r() picks the corner
  // value in storage order, so these four accessors and the order in Layer::rects must change
  // together.
  double xl(int i, int j) const { return r(i, j, 0); }
  double yl(int i, int j) const { return r(i, j, 1); }
  double xh(int i, int j) const { return r(i, j, 2); }
  double yh(int i, int j) const { return r(i, j, 3); }

 private:
  struct Layer {
    std::string name;
    // Each inner vector needs exactly four numbers. r() checks the layer and rectangle indexes but
    // not the length of this inner vector, so a shorter entry would be read past its end.
    std::vector<std::vector<double>> rects;  // xl yl xh yh
  };
  bool ly(int i) const { return i >= 0 && i < numLayers(); }
  // Checks both indexes in one test: numRects(i) is 0 for a layer out of range, so no j can pass
  // and layers_[i] is not touched. With 3 layers, r(5, 0, 0) compares 0 < 0, fails and returns
  // 0.0. The k argument is 0..3 in the four callers.
  double r(int i, int j, int k) const { return j >= 0 && j < numRects(i) ? layers_[i].rects[j][k] : 0.0; }
  std::string name_;
  lefdef_detail::Foreign foreign_;
  bool default_ = false, topOfStack_ = false;
  lefiOptNum resistance_;
  std::vector<Layer> layers_;
  friend class lefdef_detail::LefParser;
};

// One LAYER of a VIARULE.
class lefiViaRuleLayer {
 public:
  const char* name() const { return name_.c_str(); }
  int hasDirection() const { return !direction_.empty(); }
  // An exact comparison with the upper-case word, so the stored text must already be in upper
  // case. Without a DIRECTION statement both this and isVertical() return 0, which means a 0 here
  // does not imply vertical.
  int isHorizontal() const { return direction_ == "HORIZONTAL"; }
  int isVertical() const { return direction_ == "VERTICAL"; }
  // Covers minimum and maximum together, as the range is one statement.
  int hasWidth() const { return hasWidth_; }
  double widthMin() const { return widthMin_; }
  double widthMax() const { return widthMax_; }
  int hasResistance() const { return resistance_.has; }
  double resistance() const { return resistance_.v; }
  int hasOverhang() const { return overhang_.has; }
  double overhang() const { return overhang_.v; }
  int hasMetalOverhang() const { return metalOverhang_.has; }
  double metalOverhang() const { return metalOverhang_.v; }
  int hasSpacing() const { return hasSpacing_; }
  // Step in x, to be used only when hasSpacing() is 1. An absent spacing reads as a step of 0, and
  // a loop that advances by it would not end.
  double spacingStepX() const { return stepX_; }
  double spacingStepY() const { return stepY_; }
  int hasRect() const { return hasRect_; }
  double xl() const { return rect_[0]; }
  double yl() const { return rect_[1]; }
  double xh() const { return rect_[2]; }
  double yh() const { return rect_[3]; }

 private:
  std::string name_, direction_;
  bool hasWidth_ = false, hasSpacing_ = false, hasRect_ = false;
  // rect_ holds xl, yl, xh, yh in that order. In the layers of a via rule, the width range
  // describes the wires and the rectangle with its steps describes the cuts, so which flags are
  // set shows the role of the layer.
  double widthMin_ = 0, widthMax_ = 0, stepX_ = 0, stepY_ = 0, rect_[4] = {0, 0, 0, 0};
  lefiOptNum resistance_, overhang_, metalOverhang_;
  friend class lefdef_detail::LefParser;
};

// VIARULE name [GENERATE] ... END name
class lefiViaRule : public lefiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }
  // In LEF, a GENERATE rule gives a recipe for building vias from its layers, while a rule without
  // it lists ready-made vias by name. Use this flag to decide whether the layer formulas or
  // viaName() matter.
  int hasGenerate() const { return generate_; }
  int numLayers() const { return static_cast<int>(layers_.size()); }
  // The layer object belongs to this rule; the pointer stays usable only as long as the rule
  // exists and its layer list does not change.
  const lefiViaRuleLayer* layer(int i) const { return lefdef_detail::itemAt(layers_, i); }
  lefiViaRuleLayer* layer(int i) { return lefdef_detail::itemAt(layers_, i); }
  int numVias() const { return static_cast<int>(vias_.size()); }
  const char* viaName(int i) const { return lefdef_detail::textAt(vias_, i); }

 private:
  std::string name_;
  bool generate_ = false;
  std::vector<lefiViaRuleLayer> layers_;
  // Names only. The caller looks them up among the vias it has collected, as this class holds no
  // link to the lefiVia objects.
  std::vector<std::string> vias_;
  friend class lefdef_detail::LefParser;
};

// NONDEFAULTRULE name ... END name
class lefiNonDefault : public lefiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }
  int numLayers() const { return static_cast<int>(layers_.size()); }
  const char* layerName(int i) const { return ly(i) ? layers_[i].name.c_str() : ""; }
  // Each value is optional for each layer, so two layers of one rule can answer differently. A 0
  // means the rule does not state the value, and the number that layerWidth() then returns is not
  // a width.
  int hasLayerWidth(int i) const { return ly(i) && layers_[i].width.has; }
  double layerWidth(int i) const { return ly(i) ? layers_[i].width.v : 0.0; }
  int hasLayerSpacing(int i) const { return ly(i) && layers_[i].spacing.has; }
  double layerSpacing(int i) const { return ly(i) ? layers_[i].spacing.v : 0.0; }
  int hasLayerWireExtension(int i) const { return ly(i) && layers_[i].wireExtension.has; }
  double layerWireExtension(int i) const { return ly(i) ? layers_[i].wireExtension.v : 0.0; }
  int hasLayerResistance(int i) const { return ly(i) && layers_[i].resistance.has; }
  double layerResistance(int i) const { return ly(i) ? layers_[i].resistance.v : 0.0; }
  int hasLayerCapacitance(int i) const { return ly(i) && layers_[i].capacitance.has; }
  double layerCapacitance(int i) const { return ly(i) ? layers_[i].capacitance.v : 0.0; }
  int hasLayerEdgeCap(int i) const { return ly(i) && layers_[i].edgeCap.has; }
  double layerEdgeCap(int i) const { return ly(i) ? layers_[i].edgeCap.v : 0.0; }
  int numVias() const { return static_cast<int>(vias_.size()); }
  // Returns a complete via with its own layers and rectangles, not a VIARULE. It is a member of
  // this rule, so its name and shapes are read from here without a lookup elsewhere.
  const lefiVia* viaRule(int i) const { return lefdef_detail::itemAt(vias_, i); }
  lefiVia* viaRule(int i) { return lefdef_detail::itemAt(vias_, i); }
  int numSpacingRules() const { return static_cast<int>(spacing_.size()); }
  // Entries are of the same type as those of a SPACING block, so one routine can handle SAMENET
  // rules from both places.
  const lefiSpacing* spacingRule(int i) const { return lefdef_detail::itemAt(spacing_, i); }
  lefiSpacing* spacingRule(int i) { return lefdef_detail::itemAt(spacing_, i); }

 private:
  struct Layer {
    std::string name;
    // The layer values are independent of each other, which is why each has a flag of its own
    // here; the index guard is added by the accessors through ly().
    lefiOptNum width, spacing, wireExtension, resistance, capacitance, edgeCap;
  };
  bool ly(int i) const { return i >= 0 && i < numLayers(); }
  std::string name_;
  std::vector<Layer> layers_;
  std::vector<lefiVia> vias_;
  std::vector<lefiSpacing> spacing_;
  friend class lefdef_detail::LefParser;
};

// SITE name ... END name
class lefiSite {
 public:
  const char* name() const { return name_.c_str(); }
  int hasClass() const { return !class_.empty(); }
  const char* siteClass() const { return class_.c_str(); }  // PAD or CORE
  // The three symmetries are separate flags since a SYMMETRY statement may list several. For
  // SYMMETRY X Y ; this and hasYSymmetry() are 1 and has90Symmetry() is 0.
  int hasXSymmetry() const { return symX_; }
  int hasYSymmetry() const { return symY_; }
  int has90Symmetry() const { return sym90_; }
  // Covers both dimensions. Check it before dividing a row or a cell width by sizeX(), which is 0
  // when no SIZE was given.
  int hasSize() const { return hasSize_; }
  double sizeX() const { return sizeX_; }
  double sizeY() const { return sizeY_; }

 private:
  std::string name_, class_;
  bool symX_ = false, symY_ = false, sym90_ = false, hasSize_ = false;
  double sizeX_ = 0, sizeY_ = 0;
  friend class lefdef_detail::LefParser;
};

// name x y orient DO xStart BY yStart STEP xStep yStep (xStart/yStart are the
// DO counts).
class lefiSitePattern {
 public:
  const char* name() const { return name_.c_str(); }
  double x() const { return x_; }
  double y() const { return y_; }
  int orient() const { return orient_; }
  const char* orientStr() const;
  // Despite its name this is a repeat count, stored as a double like the other numbers. For a site
  // at 0 0 with DO 4 BY 1 STEP 2 0, xStart is 4 and xStep is 2, so the sites stand at x = 0, 2, 4
  // and 6.
  double xStart() const { return xStart_; }
  double yStart() const { return yStart_; }
  double xStep() const { return xStep_; }
  double yStep() const { return yStep_; }

 private:
  std::string name_;
  double x_ = 0, y_ = 0, xStart_ = 0, yStart_ = 0, xStep_ = 0, yStep_ = 0;
  // The default is N, not an "absent" mark. This differs from Foreign, where -1 stands for an
  // omitted orientation, so the code here is within 0..7 unless the reader stores something else.
  int orient_ = 0;
  friend class lefdef_detail::LefParser;
};

// A set of evenly spaced tracks, given by first position, count and distance. With start 5, 4
// tracks and space 10, the tracks lie at 5, 15, 25 and 35, so the last one is at start +
// (numTracks - 1) * space. In this header lefiArray is the only class that holds such patterns.
class lefiTrackPattern {
 public:
  const char* name() const { return name_.c_str(); }  // X or Y
  double start() const { return start_; }
  int numTracks() const { return numTracks_; }
  double space() const { return space_; }
  int numLayers() const { return static_cast<int>(layers_.size()); }
  const char* layerName(int i) const { return lefdef_detail::textAt(layers_, i); }

 private:
  std::string name_;
  double start_ = 0, space_ = 0;
  int numTracks_ = 0;
  // Layers that the tracks apply to, in stored order. The list is separate from the track count;
  // it does not hold one layer for each track.
  std::vector<std::string> layers_;
  friend class lefdef_detail::LefParser;
};

// Evenly spaced grid lines in one direction, kept in the same form as a track pattern but without
// layers. The DO count of a LEF cell grid counts lines, so 5 lines starting at 0 with space 10 run
// from 0 to 40 and bound 4 cells.
class lefiGcellPattern {
 public:
  const char* name() const { return name_.c_str(); }  // X or Y
  double start() const { return start_; }
  int numCRs() const { return numCRs_; }
  double space() const { return space_; }

 private:
  std::string name_;
  double start_ = 0, space_ = 0;
  int numCRs_ = 0;
  friend class lefdef_detail::LefParser;
};

// ARRAY name ... END name. The reader skips ARRAY statements (they are counted
// as unused); this type exists for the callback signature and is never passed.
class lefiArray {
 public:
  const char* name() const { return name_.c_str(); }
  int numSitePattern() const { return static_cast<int>(sites_.size()); }
  const lefiSitePattern* sitePattern(int i) const { return lefdef_detail::itemAt(sites_, i); }
  lefiSitePattern* sitePattern(int i) { return lefdef_detail::itemAt(sites_, i); }
  int numCanPlace() const { return static_cast<int>(canPlace_.size()); }
  const lefiSitePattern* canPlace(int i) const { return lefdef_detail::itemAt(canPlace_, i); }
  lefiSitePattern* canPlace(int i) { return lefdef_detail::itemAt(canPlace_, i); }
  int numCannotOccupy() const { return static_cast<int>(cannotOccupy_.size()); }
  const lefiSitePattern* cannotOccupy(int i) const { return lefdef_detail::itemAt(cannotOccupy_, i); }
  lefiSitePattern* cannotOccupy(int i) { return lefdef_detail::itemAt(cannotOccupy_, i); }
  int numTracks() const { return static_cast<int>(tracks_.size()); }
  const lefiTrackPattern* track(int i) const { return lefdef_detail::itemAt(tracks_, i); }
  lefiTrackPattern* track(int i) { return lefdef_detail::itemAt(tracks_, i); }
  int numGcell() const { return static_cast<int>(gcells_.size()); }
  const lefiGcellPattern* gcell(int i) const { return lefdef_detail::itemAt(gcells_, i); }
  lefiGcellPattern* gcell(int i) { return lefdef_detail::itemAt(gcells_, i); }
  int numFloorPlans() const { return static_cast<int>(floorplans_.size()); }
  const char* floorPlanName(int i) const { return fp(i) ? floorplans_[i].name.c_str() : ""; }
  int numSites(int i) const { return fp(i) ? static_cast<int>(floorplans_[i].sites.size()) : 0; }
  // i selects the floorplan and j the site within it. fp(i) must come first, as floorplans_[i] is
  // evaluated before textAt() can check j.
  const char* siteType(int i, int j) const { return fp(i) ? lefdef_detail::textAt(floorplans_[i].types, j) : ""; }
  const lefiSitePattern* site(int i, int j) const { return fp(i) ? lefdef_detail::itemAt(floorplans_[i].sites, j) : nullptr; }
  // Same lookup as the const overload, giving write access. Loop j over 0..numSites(i)-1, which is
  // 0 for an unknown floorplan, so such a loop simply does not run.
  lefiSitePattern* site(int i, int j) { return fp(i) ? lefdef_detail::itemAt(floorplans_[i].sites, j) : nullptr; }
  int numDefaultCaps() const { return static_cast<int>(capPins_.size()); }
  double defaultCapMinPins(int i) const { return lefdef_detail::valueAt(capPins_, i); }
  double defaultCap(int i) const { return lefdef_detail::valueAt(caps_, i); }

 private:
  struct Floorplan {
    std::string name;
    // Runs parallel to sites: types[j] is the kind of sites[j]. numSites() counts the sites, so a
    // missing type would read as "" instead of shortening the list.
    std::vector<std::string> types;
    std::vector<lefiSitePattern> sites;
  };
  bool fp(int i) const { return i >= 0 && i < numFloorPlans(); }
  std::string name_;
  std::vector<lefiSitePattern> sites_, canPlace_, cannotOccupy_;
  std::vector<lefiTrackPattern> tracks_;
  std::vector<lefiGcellPattern> gcells_;
  std::vector<Floorplan> floorplans_;
  // Parallel columns of the default capacitance table: capPins_[i] is the pin count and caps_[i]
  // the capacitance that goes with it. The number of rows is taken from capPins_.
  std::vector<double> capPins_, caps_;
  friend class lefdef_detail::LefParser;
};

// ---------------------------------------------------------------- geometries

enum lefiGeomEnum {
  // Zero is both the initial type of a new item and the answer of itemType() for an index out of
  // range. No get* accessor asks for this value, so an item left at it yields no data.
  lefiGeomUnknown = 0,
  // In LEF a layer stays in force for the shapes that follow it until the next one. A caller
  // therefore walks the items in order and remembers the latest LAYER: for LAYER M1 ; RECT ... ;
  // LAYER M2 ; RECT ... ; the second rectangle is on M2.
  lefiGeomLayerE,            // LAYER name
  lefiGeomLayerMinSpacingE,  // LAYER name SPACING value
  lefiGeomLayerRuleWidthE,   // LAYER name DESIGNRULEWIDTH value
  // Like LAYER this is a setting and not a shape: in LEF it gives the width of the paths after it,
  // so it has to be remembered while walking the items.
  lefiGeomWidthE,            // WIDTH value
  lefiGeomPathE,
  // The Iter kinds are separate types and not flags on the plain ones. A switch that handles only
  // the plain path, rectangle, polygon and via would silently drop repeated shapes.
  lefiGeomPathIterE,
  lefiGeomRectE,
  lefiGeomRectIterE,
  lefiGeomPolygonE,
  lefiGeomPolygonIterE,
  lefiGeomViaE,
  lefiGeomViaIterE,
  lefiGeomClassE,  // CLASS of a PORT
  // Closes the list, so new kinds go before it. The values are consecutive from 0, which makes
  // this one 14.
  lefiGeomEnd
};

// The DO/STEP part of an iterated item: DO xStart BY yStart STEP xStep yStep
// (xStart and yStart are the repeat counts).
struct lefiGeomPath {
  // Length of both coordinate arrays; point k is (x[k], y[k]). The arrays have no end mark, so
  // this count is the only limit.
  int numPoints;
  // Borrowed from the xs and ys vectors of the item that contains this view. The struct owns
  // nothing, so copying it copies just the pointers, which then depend on the life of the
  // lefiGeometries object.
  const double* x;
  const double* y;
};
struct lefiGeomPathIter {
  int numPoints;
  const double* x;
  const double* y;
  // DO 3 BY 2 STEP 10 20 gives xStart 3, yStart 2, xStep 10 and yStep 20: copies at x offsets 0,
  // 10, 20 and y offsets 0, 20, six in all. The points above describe the first copy, and the
  // caller does the expansion.
  double xStart, yStart, xStep, yStep;
};
struct lefiGeomRect {
  // Plain numbers with no pointers, so unlike the path and polygon views a copy of this struct can
  // outlive its source.
  double xl, yl, xh, yh;
};
struct lefiGeomRectIter {
  double xl, yl, xh, yh;
  // Applies to the rectangle as a whole: copy (i, j) adds i * xStep to both x values and j * yStep
  // to both y values, with i below xStart and j below yStart.
  double xStart, yStart, xStep, yStep;
};
struct lefiGeomPolygon {
  // Same layout as a path, but the points bound a closed area. In LEF the closing edge from the
  // last point back to the first is implied, so code that walks the edges must add it.
  int numPoints;
  const double* x;
  const double* y;
};
struct lefiGeomPolygonIter {
  int numPoints;
  const double* x;
  const double* y;
  double xStart, yStart, xStep, yStep;
};
struct lefiGeomVia {
  // Points at the name string of the owning item, so it has the same limited life as the
  // coordinate pointers.
  const char* name;
  double x, y;
};
struct lefiGeomViaIter {
  const char* name;
  double x, y;
  double xStart, yStart, xStep, yStep;
};

// The items of a PORT or OBS in file order. The get* accessor matching
// itemType(i) returns the item; another one returns 0, "" or null.
class lefiGeometries {
 public:
  // Counts settings such as LAYER and WIDTH along with shapes, so it is larger than the number of
  // shapes whenever such settings are present.
  int numItems() const { return static_cast<int>(items_.size()); }
  // The usual entry point of a loop: switch on this result, then call the matching get* accessor
  // with the same i.
  lefiGeomEnum itemType(int i) const { return it(i) ? items_[i].type : lefiGeomUnknown; }
  // Here "" can mean a bad index or an item of another kind; is() makes no difference between the
  // two. LAYER with SPACING or DESIGNRULEWIDTH has another type, and this accessor returns "" for
  // it.
  const char* getLayer(int i) const { return is(i, lefiGeomLayerE) ? items_[i].name.c_str() : ""; }
  double getLayerMinSpacing(int i) const { return is(i, lefiGeomLayerMinSpacingE) ? items_[i].value : 0.0; }
  double getLayerRuleWidth(int i) const { return is(i, lefiGeomLayerRuleWidthE) ? items_[i].value : 0.0; }
  double getWidth(int i) const { return is(i, lefiGeomWidthE) ? items_[i].value : 0.0; }
  // The address leads into items_, so it becomes invalid when this object is assigned to,
  // destroyed or given more items. The other view accessors share this limit.
  const lefiGeomPath* getPath(int i) const { return is(i, lefiGeomPathE) ? &items_[i].path : nullptr; }
  lefiGeomPath* getPath(int i) { return is(i, lefiGeomPathE) ? &items_[i].path : nullptr; }
  const lefiGeomPathIter* getPathIter(int i) const { return is(i, lefiGeomPathIterE) ? &items_[i].pathIter : nullptr; }
  lefiGeomPathIter* getPathIter(int i) { return is(i, lefiGeomPathIterE) ? &items_[i].pathIter : nullptr; }
  const lefiGeomRect* getRect(int i) const { return is(i, lefiGeomRectE) ? &items_[i].rect : nullptr; }
  lefiGeomRect* getRect(int i) { return is(i, lefiGeomRectE) ? &items_[i].rect : nullptr; }
  const lefiGeomRectIter* getRectIter(int i) const { return is(i, lefiGeomRectIterE) ? &items_[i].rectIter : nullptr; }
  lefiGeomRectIter* getRectIter(int i) { return is(i, lefiGeomRectIterE) ? &items_[i].rectIter : nullptr; }
  const lefiGeomPolygon* getPolygon(int i) const { return is(i, lefiGeomPolygonE) ? &items_[i].polygon : nullptr; }
  lefiGeomPolygon* getPolygon(int i) { return is(i, lefiGeomPolygonE) ? &items_[i].polygon : nullptr; }
  const lefiGeomPolygonIter* getPolygonIter(int i) const { return is(i, lefiGeomPolygonIterE) ? &items_[i].polygonIter : nullptr; }
  lefiGeomPolygonIter* getPolygonIter(int i) { return is(i, lefiGeomPolygonIterE) ? &items_[i].polygonIter : nullptr; }
  const lefiGeomVia* getVia(int i) const { return is(i, lefiGeomViaE) ? &items_[i].via : nullptr; }
  lefiGeomVia* getVia(int i) { return is(i, lefiGeomViaE) ? &items_[i].via : nullptr; }
  const lefiGeomViaIter* getViaIter(int i) const { return is(i, lefiGeomViaIterE) ? &items_[i].viaIter : nullptr; }
  lefiGeomViaIter* getViaIter(int i) { return is(i, lefiGeomViaIterE) ? &items_[i].viaIter : nullptr; }
  const char* getClass(int i) const { return is(i, lefiGeomClassE) ? items_[i].name.c_str() : ""; }

  // Has to be spelled out, because declaring the copy constructor below suppresses the implicit
  // default constructor.
  lefiGeometries() = default;
  // A member-wise copy would leave the copied views pointing at the coordinates and names inside
  // o, dangling once o is gone. relink() redirects them to the new storage. Declaring this
  // constructor also suppresses the implicit move, so a vector of lefiGeometries that grows copies
  // and relinks its elements.
  lefiGeometries(const lefiGeometries& o) : items_(o.items_) { relink(); }
  lefiGeometries& operator=(const lefiGeometries& o) {
    items_ = o.items_;
    // Needed after the assignment for the same reason as in the copy constructor: items_ now has
    // its own vectors and strings, while the views still hold the addresses found in o. Assigning
    // an object to itself is harmless, as the views are just set again.
    relink();
    return *this;
  }

 private:
  struct Item {
    // Selects which of the fields below are meaningful. The views are ordinary members and not a
    // union, so each has a fixed address and the unused ones stay zero, at the price of a larger
    // item.
    lefiGeomEnum type = lefiGeomUnknown;
    std::string name;  // layer, via or class name
    // Shared by the kinds with a single number: minimum spacing, design rule width and WIDTH. The
    // type tells which one it is, and the three accessors check it before reading.
    double value = 0.0;
    // Owns the points of paths and polygons, with the two vectors of equal length. The views hold
    // raw pointers into them, so adding a point after linking may move the storage and leave the
    // views stale.
    std::vector<double> xs, ys;
    lefiGeomPath path{};
    lefiGeomPathIter pathIter{};
    lefiGeomRect rect{};
    lefiGeomRectIter rectIter{};
    lefiGeomPolygon polygon{};
    lefiGeomPolygonIter polygonIter{};
    lefiGeomVia via{};
    lefiGeomViaIter viaIter{};
  };
  bool it(int i) const { return i >= 0 && i < numItems(); }
  // Combines the bounds test and the type test, in this order so that items_ is not read with a
  // bad index. Each get* accessor goes through it, which is why a wrong kind gives an empty result
  // and not the data of an unrelated view.
  bool is(int i, lefiGeomEnum t) const { return it(i) && items_[i].type == t; }
  // Points the item views at the item's own point and name storage.
  void relink();
  // Growth may move the items, and a short name can live inside the string object itself, so its
  // address changes with the item. The views are therefore reliable only if relink() runs after
  // the last item has been added.
  std::vector<Item> items_;
  friend class lefdef_detail::LefParser;
};

// ---------------------------------------------------------------- macros

// PIN name ... END name of a MACRO
class lefiPin : public lefiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }
  // FOREIGN name [STRUCTURE] [pt [orient]] ; (the first one when repeated)
  int hasForeign() const { return !foreign_.name.empty(); }
  const char* foreignName() const { return foreign_.name.c_str(); }
  int hasForeignPoint() const { return foreign_.hasPoint; }
  double foreignX() const { return foreign_.x; }
  double foreignY() const { return foreign_.y; }
  int hasForeignOrient() const { return foreign_.orient >= 0; }
  // Gives -1 when the orientation is absent, since 0 already stands for N.
  int foreignOrient() const { return foreign_.orient; }
  int hasLEQ() const { return !leq_.empty(); }
  const char* LEQ() const { return leq_.c_str(); }
  // INPUT, OUTPUT, OUTPUT TRISTATE, INOUT, FEEDTHRU (upper case)
  int hasDirection() const { return !direction_.empty(); }
  // Can hold two words. A comparison with "OUTPUT" alone does not match "OUTPUT TRISTATE", so code
  // that looks for drivers must test both.
  const char* direction() const { return direction_.c_str(); }
  int hasUse() const { return !use_.empty(); }
  const char* use() const { return use_.c_str(); }  // SIGNAL, POWER, GROUND, ... (upper case)
  int hasShape() const { return !shape_.empty(); }
  const char* shape() const { return shape_.c_str(); }
  int hasMustjoin() const { return !mustjoin_.empty(); }
  const char* mustjoin() const { return mustjoin_.c_str(); }
  int hasOutMargin() const { return hasOutMargin_; }
  // Index 0 is the high value and index 1 the low one, and the two resistances and input margins
  // use the same order. One flag covers each pair.
  double outMarginHigh() const { return outMargin_[0]; }
  double outMarginLow() const { return outMargin_[1]; }
  int hasOutResistance() const { return hasOutResistance_; }
  double outResistanceHigh() const { return outResistance_[0]; }
  double outResistanceLow() const { return outResistance_[1]; }
  int hasInMargin() const { return hasInMargin_; }
  double inMarginHigh() const { return inMargin_[0]; }
  double inMarginLow() const { return inMargin_[1]; }
  int hasPower() const { return power_.has; }
  double power() const { return power_.v; }
  int hasLeakage() const { return leakage_.has; }
  double leakage() const { return leakage_.v; }
  int hasMaxload() const { return maxload_.has; }
  double maxload() const { return maxload_.v; }
  int hasCapacitance() const { return capacitance_.has; }
  double capacitance() const { return capacitance_.v; }
  int hasResistance() const { return resistance_.has; }
  double resistance() const { return resistance_.v; }
  int hasPulldownres() const { return pulldownres_.has; }
  double pulldownres() const { return pulldownres_.v; }
  int hasTieoffr() const { return tieoffr_.has; }
  double tieoffr() const { return tieoffr_.v; }
  int hasVHI() const { return vhi_.has; }
  double VHI() const { return vhi_.v; }
  int hasVLO() const { return vlo_.has; }
  double VLO() const { return vlo_.v; }
  int hasRiseVoltage() const { return riseVoltage_.has; }  // RISEVOLTAGETHRESHOLD
  double riseVoltage() const { return riseVoltage_.v; }
  int hasFallVoltage() const { return fallVoltage_.has; }  // FALLVOLTAGETHRESHOLD
  double fallVoltage() const { return fallVoltage_.v; }
  int hasRiseThresh() const { return riseThresh_.has; }
  double riseThresh() const { return riseThresh_.v; }
  int hasFallThresh() const { return fallThresh_.has; }
  double fallThresh() const { return fallThresh_.v; }
  int hasRiseSatcur() const { return riseSatcur_.has; }
  double riseSatcur() const { return riseSatcur_.v; }
  int hasFallSatcur() const { return fallSatcur_.has; }
  double fallSatcur() const { return fallSatcur_.v; }
  int hasRiseSlewLimit() const { return riseSlewLimit_.has; }
  double riseSlewLimit() const { return riseSlewLimit_.v; }
  int hasFallSlewLimit() const { return fallSlewLimit_.has; }
  double fallSlewLimit() const { return fallSlewLimit_.v; }
  int hasCurrentSource() const { return !currentSource_.empty(); }
  const char* currentSource() const { return currentSource_.c_str(); }
  // IV_TABLES lowName highName ;
  int hasTables() const { return hasTables_; }
  // The statement lists the low table first, while the accessors here start with the high one. The
  // two names have separate strings, so the order of reading does not matter to callers.
  const char* tableHighName() const { return tableHigh_.c_str(); }
  const char* tableLowName() const { return tableLow_.c_str(); }

  // Antenna lists: value [LAYER name] per statement; the layer is null when the
  // statement names none.
  int numAntennaSize() const { return an(kSize); }
  // The eleven antenna lists follow one pattern: a count, a value and a layer for the same index
  // i. Each statement adds its own entry, so one pin can have several values of a kind for
  // different layers.
  double antennaSize(int i) const { return av(kSize, i); }
  // May be null for a valid index, unlike the name accessors that return "". Test the pointer
  // before making a std::string from it or comparing it.
  const char* antennaSizeLayer(int i) const { return al(kSize, i); }
  int numAntennaMetalArea() const { return an(kMetalArea); }
  double antennaMetalArea(int i) const { return av(kMetalArea, i); }
  const char* antennaMetalAreaLayer(int i) const { return al(kMetalArea, i); }
  int numAntennaMetalLength() const { return an(kMetalLength); }
  double antennaMetalLength(int i) const { return av(kMetalLength, i); }
  const char* antennaMetalLengthLayer(int i) const { return al(kMetalLength, i); }
  int numAntennaPartialMetalArea() const { return an(kPartialMetalArea); }
  double antennaPartialMetalArea(int i) const { return av(kPartialMetalArea, i); }
  const char* antennaPartialMetalAreaLayer(int i) const { return al(kPartialMetalArea, i); }
  int numAntennaPartialMetalSideArea() const { return an(kPartialMetalSideArea); }
  double antennaPartialMetalSideArea(int i) const { return av(kPartialMetalSideArea, i); }
  const char* antennaPartialMetalSideAreaLayer(int i) const { return al(kPartialMetalSideArea, i); }
  int numAntennaGateArea() const { return an(kGateArea); }
  double antennaGateArea(int i) const { return av(kGateArea, i); }
  const char* antennaGateAreaLayer(int i) const { return al(kGateArea, i); }
  int numAntennaDiffArea() const { return an(kDiffArea); }
  double antennaDiffArea(int i) const { return av(kDiffArea, i); }
  const char* antennaDiffAreaLayer(int i) const { return al(kDiffArea, i); }
  int numAntennaMaxAreaCar() const { return an(kMaxAreaCar); }
  double antennaMaxAreaCar(int i) const { return av(kMaxAreaCar, i); }
  const char* antennaMaxAreaCarLayer(int i) const { return al(kMaxAreaCar, i); }
  int numAntennaMaxSideAreaCar() const { return an(kMaxSideAreaCar); }
  double antennaMaxSideAreaCar(int i) const { return av(kMaxSideAreaCar, i); }
  const char* antennaMaxSideAreaCarLayer(int i) const { return al(kMaxSideAreaCar, i); }
  int numAntennaPartialCutArea() const { return an(kPartialCutArea); }
  double antennaPartialCutArea(int i) const { return av(kPartialCutArea, i); }
  const char* antennaPartialCutAreaLayer(int i) const { return al(kPartialCutArea, i); }
  int numAntennaMaxCutCar() const { return an(kMaxCutCar); }
  double antennaMaxCutCar(int i) const { return av(kMaxCutCar, i); }
  const char* antennaMaxCutCarLayer(int i) const { return al(kMaxCutCar, i); }

  // PORT ... END, in file order.
  int numPorts() const { return static_cast<int>(ports_.size()); }
  // Each PORT is a separate geometry list with its own item numbering. The LAYER in force does not
  // carry over from one port to the next, so start afresh for each.
  const lefiGeometries* port(int i) const { return lefdef_detail::itemAt(ports_, i); }
  lefiGeometries* port(int i) { return lefdef_detail::itemAt(ports_, i); }

 private:
  enum AntennaKind {
    // The values are used as indexes into antenna_, so they must stay consecutive from 0.
    kSize, kMetalArea, kMetalLength, kPartialMetalArea, kPartialMetalSideArea, kGateArea,
    // kNumAntennaKinds must stay last, because it gives the size of the antenna_ array; a new kind
    // goes before it.
    kDiffArea, kMaxAreaCar, kMaxSideAreaCar, kPartialCutArea, kMaxCutCar, kNumAntennaKinds
  };
  struct Antenna {
    double value = 0.0;
    std::string layer;
    // Separate from the string because an absent layer has to come back as null: al() tests this
    // flag, so a stored name without the flag stays invisible.
    bool hasLayer = false;
  };
  // k is not checked, so it must be one of the kinds before kNumAntennaKinds; the public accessors
  // pass such constants. The index i is checked by av() and al().
  int an(int k) const { return static_cast<int>(antenna_[k].size()); }
  double av(int k, int i) const { return i >= 0 && i < an(k) ? antenna_[k][i].value : 0.0; }
  const char* al(int k, int i) const {
    // The tests run from left to right, so the entry is read only after the index has passed. A
    // bad index and a statement without LAYER both give null; compare i with the count to tell
    // them apart.
    return i >= 0 && i < an(k) && antenna_[k][i].hasLayer ? antenna_[k][i].layer.c_str() : nullptr;
  }
  std::string name_, leq_, direction_, use_, shape_, mustjoin_, currentSource_, tableHigh_,
      tableLow_;
  lefdef_detail::Foreign foreign_;
  bool hasOutMargin_ = false, hasOutResistance_ = false, hasInMargin_ = false, hasTables_ = false;
  double outMargin_[2] = {0, 0}, outResistance_[2] = {0, 0}, inMargin_[2] = {0, 0};
  lefiOptNum power_, leakage_, maxload_, capacitance_, resistance_, pulldownres_, tieoffr_, vhi_,
      vlo_, riseVoltage_, fallVoltage_, riseThresh_, fallThresh_, riseSatcur_, fallSatcur_,
      riseSlewLimit_, fallSlewLimit_;
  // An array of vectors, one for each kind. The lists are independent and can differ in length, so
  // an index from one has no meaning in another.
  std::vector<Antenna> antenna_[kNumAntennaKinds];
  // Copying a pin copies these lists through the copy constructor of lefiGeometries, which relinks
  // the views; this is what lets the pin do without a copy constructor of its own.
  std::vector<lefiGeometries> ports_;
  friend class lefdef_detail::LefParser;
};

// OBS ... END of a MACRO
class lefiObstruction {
 public:
  // Returns the address of a member, so it is not null even for an empty OBS; check numItems()
  // instead.
  const lefiGeometries* geometries() const { return &geometries_; }
  lefiGeometries* geometries() { return &geometries_; }

 private:
  lefiGeometries geometries_;
  friend class lefdef_detail::LefParser;
};

// TIMING ... END TIMING of a MACRO. The reader skips TIMING blocks (they are
// counted as unused); this type exists for the callback signature and is never
// passed. Absent values read 0.
class lefiTiming {
 public:
  int numFromPins() const { return static_cast<int>(from_.size()); }
  const char* fromPin(int i) const { return lefdef_detail::textAt(from_, i); }
  int numToPins() const { return static_cast<int>(to_.size()); }
  const char* toPin(int i) const { return lefdef_detail::textAt(to_, i); }
  int hasRiseSlew() const { return hasRiseSlew_; }
  int hasRiseSlew2() const { return hasRiseSlew2_; }
  int hasFallSlew() const { return hasFallSlew_; }
  int hasFallSlew2() const { return hasFallSlew2_; }
  // The numbered accessors map to fixed array slots, One to index 0 up to Seven to index 6. They
  // do not look at a flag, so the matching has*() accessor has to be asked first.
  double riseSlewOne() const { return riseSlew_[0]; }
  double riseSlewTwo() const { return riseSlew_[1]; }
  double riseSlewThree() const { return riseSlew_[2]; }
  double riseSlewFour() const { return riseSlew_[3]; }
  double riseSlewFive() const { return riseSlew_[4]; }
  double riseSlewSix() const { return riseSlew_[5]; }
  double riseSlewSeven() const { return riseSlew_[6]; }
  double fallSlewOne() const { return fallSlew_[0]; }
  double fallSlewTwo() const { return fallSlew_[1]; }
  double fallSlewThree() const { return fallSlew_[2]; }
  double fallSlewFour() const { return fallSlew_[3]; }
  double fallSlewFive() const { return fallSlew_[4]; }
  double fallSlewSix() const { return fallSlew_[5]; }
  double fallSlewSeven() const { return fallSlew_[6]; }
  int hasRiseIntrinsic() const { return hasRiseIntrinsic_; }
  double riseIntrinsicOne() const { return riseIntrinsic_[0]; }
  double riseIntrinsicTwo() const { return riseIntrinsic_[1]; }
  double riseIntrinsicThree() const { return riseIntrinsic_[2]; }
  double riseIntrinsicFour() const { return riseIntrinsic_[3]; }
  int hasFallIntrinsic() const { return hasFallIntrinsic_; }
  double fallIntrinsicOne() const { return fallIntrinsic_[0]; }
  double fallIntrinsicTwo() const { return fallIntrinsic_[1]; }
  double fallIntrinsicThree() const { return fallIntrinsic_[2]; }
  double fallIntrinsicFour() const { return fallIntrinsic_[3]; }
  int hasRiseRS() const { return hasRiseRS_; }
  double riseRSOne() const { return riseRS_[0]; }
  double riseRSTwo() const { return riseRS_[1]; }
  int hasRiseCS() const { return hasRiseCS_; }
  double riseCSOne() const { return riseCS_[0]; }
  double riseCSTwo() const { return riseCS_[1]; }
  int hasFallRS() const { return hasFallRS_; }
  double fallRSOne() const { return fallRS_[0]; }
  double fallRSTwo() const { return fallRS_[1]; }
  int hasFallCS() const { return hasFallCS_; }
  double fallCSOne() const { return fallCS_[0]; }
  double fallCSTwo() const { return fallCS_[1]; }
  int hasUnateness() const { return !unateness_.empty(); }
  const char* unateness() const { return unateness_.c_str(); }
  int hasRiseAtt1() const { return hasRiseAtt1_; }
  double riseAtt1One() const { return riseAtt1_[0]; }
  double riseAtt1Two() const { return riseAtt1_[1]; }
  int hasFallAtt1() const { return hasFallAtt1_; }
  double fallAtt1One() const { return fallAtt1_[0]; }
  double fallAtt1Two() const { return fallAtt1_[1]; }
  int hasRiseTo() const { return hasRiseTo_; }
  double riseToOne() const { return riseTo_[0]; }
  double riseToTwo() const { return riseTo_[1]; }
  int hasFallTo() const { return hasFallTo_; }
  double fallToOne() const { return fallTo_[0]; }
  double fallToTwo() const { return fallTo_[1]; }
  int hasSDFonePinTrigger() const { return hasOnePinTrigger_; }
  int hasSDFtwoPinTrigger() const { return hasTwoPinTrigger_; }
  const char* SDFonePinTriggerType() const { return triggerType_.c_str(); }
  // Reads the same string as SDFonePinTriggerType(). The two flags above decide which of the names
  // applies, and the text alone does not show it.
  const char* SDFtwoPinTriggerType() const { return triggerType_.c_str(); }
  const char* SDFfromTrigger() const { return fromTrigger_.c_str(); }
  const char* SDFtoTrigger() const { return toTrigger_.c_str(); }
  double SDFtriggerOne() const { return trigger_[0]; }
  double SDFtriggerTwo() const { return trigger_[1]; }
  double SDFtriggerThree() const { return trigger_[2]; }

 private:
  std::vector<std::string> from_, to_;
  bool hasRiseSlew_ = false, hasRiseSlew2_ = false, hasFallSlew_ = false, hasFallSlew2_ = false,
       hasRiseIntrinsic_ = false, hasFallIntrinsic_ = false, hasRiseRS_ = false,
       hasRiseCS_ = false, hasFallRS_ = false, hasFallCS_ = false, hasRiseAtt1_ = false,
       hasFallAtt1_ = false, hasRiseTo_ = false, hasFallTo_ = false, hasOnePinTrigger_ = false,
       hasTwoPinTrigger_ = false;
  // Each initializer sets the first element and the language zeroes the rest, so an untouched
  // entry reads 0 in each slot.
  double riseSlew_[7] = {0}, fallSlew_[7] = {0}, riseIntrinsic_[4] = {0},
         fallIntrinsic_[4] = {0}, riseRS_[2] = {0}, riseCS_[2] = {0}, fallRS_[2] = {0},
         fallCS_[2] = {0}, riseAtt1_[2] = {0}, fallAtt1_[2] = {0}, riseTo_[2] = {0},
         fallTo_[2] = {0}, trigger_[3] = {0};
  std::string unateness_, triggerType_, fromTrigger_, toTrigger_;
};

// MACRO name ... END name (passed at its END; pins and obstructions come
// before it in their own callbacks).
class lefiMacro : public lefiPropHolder {
 public:
  const char* name() const { return name_.c_str(); }
  // CLASS as written, keywords in upper case and blank-separated, e.g. "CORE",
  // "PAD INPUT", "CORE TIEHIGH".
  int hasClass() const { return !class_.empty(); }
  // May hold a subclass after a blank, so test the first word to find the main class: "CORE
  // TIEHIGH" is a CORE macro but is not equal to "CORE".
  const char* macroClass() const { return class_.c_str(); }
  int hasEEQ() const { return !eeq_.empty(); }
  const char* EEQ() const { return eeq_.c_str(); }
  int hasLEQ() const { return !leq_.empty(); }
  const char* LEQ() const { return leq_.c_str(); }
  int hasSource() const { return !source_.empty(); }
  const char* source() const { return source_.c_str(); }
  // Symmetry flags are independent of each other, and all three at 0 means that none was recorded.
  int hasXSymmetry() const { return symX_; }
  int hasYSymmetry() const { return symY_; }
  int has90Symmetry() const { return sym90_; }
  // SITE name ;
  int hasSiteName() const { return !siteName_.empty(); }
  // Filled by the plain form only. A SITE with a position and repeat goes to the pattern list
  // below, so code that wants each site of a macro has to look at both.
  const char* siteName() const { return siteName_.c_str(); }
  // SITE name x y orient DO n BY m STEP dx dy ;
  int hasSitePattern() const { return !sitePatterns_.empty(); }
  int numSitePattern() const { return static_cast<int>(sitePatterns_.size()); }
  // A pattern carries its own site name, so siteName() is not needed to read it.
  const lefiSitePattern* sitePattern(int i) const { return lefdef_detail::itemAt(sitePatterns_, i); }
  lefiSitePattern* sitePattern(int i) { return lefdef_detail::itemAt(sitePatterns_, i); }
  int hasSize() const { return hasSize_; }
  // Valid together with sizeY() when hasSize() is 1. Test that before computing an area or a
  // placement, as the default of 0 is not an error mark.
  double sizeX() const { return sizeX_; }
  double sizeY() const { return sizeY_; }
  // FOREIGN name [pt [orient]] ; (the first one when repeated)
  int hasForeign() const { return !foreign_.name.empty(); }
  const char* foreignName() const { return foreign_.name.c_str(); }
  int hasForeignPoint() const { return foreign_.hasPoint; }
  double foreignX() const { return foreign_.x; }
  double foreignY() const { return foreign_.y; }
  int hasForeignOrient() const { return foreign_.orient >= 0; }
  // Yields -1 without an orientation, so it should be used after hasForeignOrient().
  int foreignOrient() const { return foreign_.orient; }
  const char* foreignOrientStr() const;
  int hasOrigin() const { return hasOrigin_; }
  // A written ORIGIN 0 0 and a missing one give the same numbers, and hasOrigin() tells them
  // apart.
  double originX() const { return originX_; }
  double originY() const { return originY_; }
  int hasPower() const { return power_.has; }
  double power() const { return power_.v; }

 private:
  // Except for name_, presence of these texts is judged by the string being non-empty, so clearing
  // one also withdraws the statement.
  std::string name_, class_, eeq_, leq_, source_, siteName_;
  lefdef_detail::Foreign foreign_;
  bool symX_ = false, symY_ = false, sym90_ = false, hasSize_ = false, hasOrigin_ = false;
  double sizeX_ = 0, sizeY_ = 0, originX_ = 0, originY_ = 0;
  lefiOptNum power_;
  // Kept in a vector because SITE with a pattern may occur more than once; the macro holds the
  // patterns by value, and pointers from sitePattern() lead into this storage.
  std::vector<lefiSitePattern> sitePatterns_;
  friend class lefdef_detail::LefParser;
};

#endif
