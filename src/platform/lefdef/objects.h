// What the objects of the LEF and the DEF reader share (internal to the layer;
// the accessors are part of the lefi*/defi* interface): property lists and
// property definitions, which are the same in LEF and DEF, and the
// bounds-checked element access of the indexed accessors.
#ifndef PLATFORM_LEFDEF_OBJECTS_H
#define PLATFORM_LEFDEF_OBJECTS_H

#include <string>
#include <vector>

namespace lefdef_detail {

class PropReader;

// Element i of v; an index outside v gives null, a zero value or "".
template <class T>
const T* itemAt(const std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[i] : nullptr;
}
template <class T>
T* itemAt(std::vector<T>& v, int i) {
  return i >= 0 && i < static_cast<int>(v.size()) ? &v[i] : nullptr;
}
template <class T>
T valueAt(const std::vector<T>& v, int i) {
  const T* p = itemAt(v, i);
  return p ? *p : T();
}
inline const char* textAt(const std::vector<std::string>& v, int i) {
  const std::string* p = itemAt(v, i);
  return p ? p->c_str() : "";
}

// PROPERTY name value ... of an object. propType(i) is the type letter of the
// property's definition in PROPERTYDEFINITIONS ('I' integer, 'R' real,
// 'S' string); an undefined property gets 'N' for a number and 'Q' for a
// string.
class PropHolder {
 public:
  int numProps() const { return static_cast<int>(props_.size()); }
  const char* propName(int i) const { return ok(i) ? props_[i].name.c_str() : ""; }
  // The value as written (a number in its file text).
  const char* propValue(int i) const { return ok(i) ? props_[i].value.c_str() : ""; }
  double propNumber(int i) const { return ok(i) ? props_[i].number : 0.0; }
  char propType(int i) const { return ok(i) ? props_[i].type : '\0'; }
  int propIsNumber(int i) const { return ok(i) && props_[i].isNumber; }
  int propIsString(int i) const { return ok(i) && !props_[i].isNumber; }

 protected:
  struct Prop {
    std::string name, value;
    double number = 0.0;
    char type = 'Q';
    bool isNumber = false;
  };
  bool ok(int i) const { return i >= 0 && i < numProps(); }
  std::vector<Prop> props_;
  friend class PropReader;
};

// One definition of PROPERTYDEFINITIONS: objectType name INTEGER|REAL|STRING
// [RANGE left right] [value] ;
class PropDefinition {
 public:
  const char* propType() const { return kind_.c_str(); }  // the object type
  const char* propName() const { return name_.c_str(); }
  char dataType() const { return dataType_; }  // 'I', 'R' or 'S'
  int hasNumber() const { return hasNumber_; }
  double number() const { return number_; }
  int hasRange() const { return hasRange_; }
  double left() const { return left_; }
  double right() const { return right_; }
  int hasString() const { return hasString_; }
  const char* string() const { return string_.c_str(); }

 protected:
  std::string kind_, name_, string_;
  char dataType_ = 'S';
  bool hasNumber_ = false, hasRange_ = false, hasString_ = false;
  double number_ = 0.0, left_ = 0.0, right_ = 0.0;
  friend class PropReader;
};

}  // namespace lefdef_detail

#endif
