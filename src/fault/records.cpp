#include "fault/records.h"

#include <cstdarg>
#include <cstdio>

std::string FormatRecord(const char* fmt, ...) {
  char buf[256];
  va_list ap;
  va_start(ap, fmt);
  vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  return buf;
}

void AppendRecord(const char* path, const std::string& text) {
  FILE* fp = fopen(path, "a+");
  if (fp == nullptr) {
    printf("Cannot open %s: record not written\n", path);
    return;
  }
  fputs(text.c_str(), fp);
  fclose(fp);
}
