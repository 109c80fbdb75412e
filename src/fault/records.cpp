#include "fault/records.h"

#include <cstdarg>
#include <cstdio>

#include "core/circuit.h"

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
  // A record that does not reach the file is reported and ends the run with status 1 at its end.
  return CloseOutputFile(fp, path) == 0;
}

bool RepairDataRecordWritten() { return data_record_written; }
void SetRepairDataRecordWritten(bool written) { data_record_written = written; }
