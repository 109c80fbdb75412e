/*
 * Formats short records and keeps at most one data record in file-level variables, between the
 * solver that computes it and the caller that knows its time; holding a second one replaces the
 * first.
 */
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
bool data_record_held = false;
std::string data_record_path;
std::string data_record_text;
}  // namespace

bool AppendRecord(const char* path, const std::string& text) { return AppendRecord(path, "a+", "%s", text.c_str()); }

void HoldRepairDataRecord(const char* path, const std::string& text) {
  data_record_held = true;
  data_record_path = path;
  data_record_text = text;
}

bool RepairDataRecordHeld() { return data_record_held; }

const std::string& HeldRepairDataRecord() { return data_record_text; }

bool AppendRepairDataRecord(double seconds) {
  if (!data_record_held) return false;
  const std::string text = data_record_text + FormatRecord("Time:%lf\n", seconds);
  const std::string path = data_record_path;
  // The text and path were copied above because this clears both; the record is forgotten even
  // when the append then fails.
  DropRepairDataRecord();
  return AppendRecord(path.c_str(), text);
}

void DropRepairDataRecord() {
  data_record_held = false;
  data_record_path.clear();
  data_record_text.clear();
}
