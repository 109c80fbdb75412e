// Result records of the repair solvers: text formatting and appending to a record file.
#ifndef FP_FAULT_RECORDS_H
#define FP_FAULT_RECORDS_H

#include <string>

// printf into a string (records are short; longer text is cut at 255 characters).
std::string FormatRecord(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Opens path for appending ("a+"), writes text and closes it again. A file that cannot be
// opened is named on standard output and the record is skipped.
void AppendRecord(const char* path, const std::string& text);

#endif
