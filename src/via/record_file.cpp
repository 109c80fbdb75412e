#include "via/record_file.h"

#include <cstdarg>
#include <cstdio>

FILE* OpenRecord(const char* path, const char* mode) {
  FILE* fp = fopen(path, mode);
  if (fp == nullptr) printf("Warning: Cannot open %s; record skipped\n", path);
  return fp;
}

bool AppendRecord(const char* path, const char* mode, const char* format, ...) {
  FILE* fp = OpenRecord(path, mode);
  if (fp == nullptr) return false;
  va_list ap;
  va_start(ap, format);
  vfprintf(fp, format, ap);
  va_end(ap);
  fclose(fp);
  return true;
}
