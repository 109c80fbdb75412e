/*
 * Exercises the string table's make, add, lookup and destroy calls. One test replays 5000
 * additions into a std::map and compares each surviving entry; the other checks case sensitivity,
 * typed lookup and null arguments. The stored pointers refer to locals of the test, so those must
 * outlive the lookups that read through them.
 */
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <string>
#include <vector>

#include "strtab.h"

namespace {

struct Rec {
  int id;
};

TEST(StringTable, AgreesWithReferenceMapOnRandomKeys) {
  STR_TABLE t = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&TEST", TABLE_USE_CASE);
  ASSERT_NE(t, nullptr);
  std::mt19937 gen(7);
  std::map<std::string, void*> ref;
  std::vector<int> values(5000);
  for (int i = 0; i < 5000; ++i) {
    std::string key;
    int len = 1 + static_cast<int>(gen() % 6);
    // Eight characters match the modulo, so the terminator is never picked; keys this short also
    // repeat, which makes later adds replace earlier values.
    for (int k = 0; k < len; ++k) key += "aAbB_/[]"[gen() % 8];
    ref[key] = &values[i];
    ASSERT_EQ(STR_add_to_stringtab(t, key.c_str(), &values[i]), 0);  // key buffer dies here
  }
  for (const auto& e : ref) {
    void* v = nullptr;
    ASSERT_EQ(STR_present_in_stringtab(t, e.first.c_str(), &v), 1) << e.first;
    EXPECT_EQ(v, e.second) << "the newest value of " << e.first << " wins";
  }
  // Starting from a known non-null pointer makes any write on a miss visible.
  void* v = &values[0];
  EXPECT_EQ(STR_present_in_stringtab(t, "not-a-key-of-length-over-six", &v), 0);
  EXPECT_EQ(v, &values[0]) << "a miss leaves the value untouched";
  STR_destroy_stringtab(t);
}

TEST(StringTable, CaseSensitiveTypedLookupAndNulls) {
  STR_TABLE t = STR_make_stringtab(TABLE_CALLER_ALLOCS, "&CELLS", TABLE_USE_CASE);
  Rec a{1}, b{2};
  STR_add_to_stringtab(t, "in01f20", &a);
  STR_add_to_stringtab(t, "IN01F20", &b);
  Rec* r = nullptr;
  ASSERT_EQ(STR_present_in_stringtab(t, "in01f20", &r), 1);
  EXPECT_EQ(r->id, 1);
  ASSERT_EQ(STR_present_in_stringtab(t, "IN01F20", &r), 1);
  EXPECT_EQ(r->id, 2);
  EXPECT_EQ(STR_present_in_stringtab(t, "In01f20", &r), 0);
  // A null out-pointer asks only whether the key is present, so a hit still returns 1.
  EXPECT_EQ(STR_present_in_stringtab(t, "in01f20", static_cast<void**>(nullptr)), 1);
  EXPECT_EQ(STR_add_to_stringtab(t, nullptr, &a), -1);
  EXPECT_EQ(STR_add_to_stringtab(nullptr, "x", &a), -1);
  EXPECT_EQ(STR_present_in_stringtab(nullptr, "x", &r), 0);
  EXPECT_EQ(STR_present_in_stringtab(t, nullptr, &r), 0);
  EXPECT_EQ(STR_make_stringtab(1, "x", TABLE_USE_CASE), nullptr);
  STR_destroy_stringtab(t);
  STR_destroy_stringtab(nullptr);
}

}  // namespace
