// String-keyed hash table of the LEF/DEF layer.
//
// A table maps C-string keys to untyped pointers. Keys are compared
// case-sensitively (TABLE_USE_CASE). With TABLE_CALLER_ALLOCS the caller owns
// its key strings and values; the table never frees them. The table keeps its
// own copy of every key, so a caller that later frees or reuses a key buffer
// cannot corrupt it. Adding a key that is already present replaces its value
// (the newest entry wins).
#ifndef PLATFORM_LEFDEF_STRTAB_H
#define PLATFORM_LEFDEF_STRTAB_H

// Allocation mode: keys and values belong to the caller.
#define TABLE_CALLER_ALLOCS 0
// Case mode: keys are compared with case.
#define TABLE_USE_CASE 0

typedef struct STR_table_s* STR_TABLE;

// Creates a table; `name` is kept for diagnostics only. Returns null for a mode
// other than TABLE_CALLER_ALLOCS / TABLE_USE_CASE.
STR_TABLE STR_make_stringtab(int allocMode, const char* name, int caseMode);

// Adds (key, value). Returns 0 on success, -1 for a null table or key.
int STR_add_to_stringtab(STR_TABLE table, const char* key, void* value);

// Returns 1 and stores the value through `value` (when not null) if the key is
// present, else 0 (leaving *value unchanged).
int STR_present_in_stringtab(STR_TABLE table, const char* key, void** value);

// Typed form of the lookup: `T** value` for any record type T.
template <class T>
inline int STR_present_in_stringtab(STR_TABLE table, const char* key, T** value) {
  void* v = nullptr;
  int found = STR_present_in_stringtab(table, key, value ? &v : nullptr);
  if (found && value) *value = static_cast<T*>(v);
  return found;
}

// Frees the table (not the caller's keys or values). A null table is ignored.
void STR_destroy_stringtab(STR_TABLE table);

#endif
