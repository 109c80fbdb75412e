#include "fault/records.h"

#include <cstdarg>
#include <cstdio>

#include "via/record_file.h"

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

bool AppendRecord(const char* path, const std::string& text) { return AppendRecord(path, "a+", "%s", text.c_str()); }

bool RepairDataRecordWritten() { return data_record_written; }
void SetRepairDataRecordWritten(bool written) { data_record_written = written; }
