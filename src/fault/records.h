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

// The data record of a repair solver's call ("Layer:..., Degree:%d, ", no line end) is held,
// not written, until the caller knows the call's CPU time: AppendRepairDataRecord then appends
// the record and "Time:%lf\n" to its file in one append, so that a record never stands in its
// file without its time (a kill between two appends, or a second run appending to the same file,
// would otherwise join two records on one line).
void HoldRepairDataRecord(const char* path, const std::string& text);
// Whether the last solver call left a record (false after a call that made none: graph file
// missing or malformed, model too large).
bool RepairDataRecordHeld();
// The held record's text ("" when none is held).
const std::string& HeldRepairDataRecord();
// Appends the held record completed with "Time:%lf\n" (seconds) in one append and forgets it.
// False when none was held or the file could not be opened or written (named on standard
// output, see via/record_file.h).
bool AppendRepairDataRecord(double seconds);
// Forgets a held record.
void DropRepairDataRecord();

#endif
