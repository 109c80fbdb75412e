#include "via/record_file.h"

#include <cstdarg>
#include <cstdio>

#include "core/circuit.h"

FILE* OpenRecord(const char* path, const char* mode) {
  FILE* fp = fopen(path, mode);
  if (fp == nullptr) {
    printf("Warning: Cannot open %s; record skipped\n", path);
    NoteOutputLost(path);
  }
  return fp;
}

RecordFile::RecordFile(const char* path, const char* mode) : path_(path), fp_(OpenRecord(path, mode)) {}

RecordFile::~RecordFile() { CloseOutputFile(fp_, path_.c_str()); }

void RecordFile::Printf(const char* format, ...) {
  if (fp_ == nullptr) return;
  va_list ap;
  va_start(ap, format);
  vfprintf(fp_, format, ap);
  va_end(ap);
}

bool AppendRecord(const char* path, const char* mode, const char* format, ...) {
  FILE* fp = OpenRecord(path, mode);
  if (fp == nullptr) return false;
  va_list ap;
  va_start(ap, format);
  vfprintf(fp, format, ap);
  va_end(ap);
  // A record that does not reach the file is reported and ends the run with status 1 at its end.
  return CloseOutputFile(fp, path) == 0;
}
