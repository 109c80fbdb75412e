// Result records of the repair solvers: text formatting and appending to a record file.
#ifndef FP_FAULT_RECORDS_H
#define FP_FAULT_RECORDS_H

#include <string>

// printf into a string (records are short; longer text is cut at 255 characters).
std::string FormatRecord(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

// Appends text to path (mode "a+") as every via-planning record is appended (via/record_file.h):
// a file that cannot be opened is named on standard output and the record is skipped (returns
// false).
bool AppendRecord(const char* path, const std::string& text);

// True when the last call of a repair solver appended its data record, which ends without a
// line end: the caller then completes the line with "Time:%lf\n". False after a call that
// wrote none (graph file missing or malformed, model too large, record file not writable).
bool RepairDataRecordWritten();
void SetRepairDataRecordWritten(bool written);

#endif
