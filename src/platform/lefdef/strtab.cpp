/*
 * Hides a std::unordered_map behind an opaque handle that the caller creates, passes to each later
 * call and destroys once.
 */
#include "strtab.h"

#include <string>
#include <unordered_map>

struct STR_table_s {
  std::string name;
  std::unordered_map<std::string, void*> map;
};

STR_TABLE STR_make_stringtab(int allocMode, const char* name, int caseMode) {
  if (allocMode != TABLE_CALLER_ALLOCS || caseMode != TABLE_USE_CASE) return nullptr;
  STR_TABLE t = new STR_table_s;
  // Assigning a null pointer to a std::string is undefined, so a null name leaves it empty.
  if (name) t->name = name;
  return t;
}

int STR_add_to_stringtab(STR_TABLE table, const char* key, void* value) {
  if (!table || !key) return -1;
  table->map[key] = value;
  return 0;
}

int STR_present_in_stringtab(STR_TABLE table, const char* key, void** value) {
  if (!table || !key) return 0;
  auto it = table->map.find(key);
  if (it == table->map.end()) return 0;
  // A key stored with a null value still returns 1; only the result tells presence.
  if (value) *value = it->second;
  return 1;
}

void STR_destroy_stringtab(STR_TABLE table) { delete table; }
