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

namespace {
bool data_record_written = false;
}  // namespace

bool AppendRecord(const char* path, const std::string& text) {
  FILE* fp = fopen(path, "a+");
  if (fp == nullptr) {
    printf("Cannot open %s: record not written\n", path);
    return false;
  }
  fputs(text.c_str(), fp);
  const bool failed = ferror(fp) != 0;
  if (fclose(fp) != 0 || failed) {
    printf("Cannot write %s: record incomplete\n", path);
    return false;
  }
  return true;
}

bool RepairDataRecordWritten() { return data_record_written; }
void SetRepairDataRecordWritten(bool written) { data_record_written = written; }
