#include "via/variants/variant_util.h"

#include "core/circuit.h"
#include "via/record_file.h"

namespace via_variants {

RecordFile::RecordFile(const char* path, const char* mode) : fp_(OpenRecord(path, mode)) {}

RecordFile::~RecordFile() {
  if (fp_ != nullptr) fclose(fp_);
}

void RecordFile::Printf(const char* format, ...) {
  if (fp_ == nullptr) return;
  va_list ap;
  va_start(ap, format);
  vfprintf(fp_, format, ap);
  va_end(ap);
}

double SecondsSince(long start) { return (GetCpuTime() - start) / 1000.0; }

}  // namespace via_variants
