// Appending records to a via-planning record file: the file is opened in the given append
// mode, written and closed (or kept open over several writes). A file that cannot be opened is
// named on standard output and the record is skipped: the run goes on and ends with status 1
// (the file counts as lost, see NoteOutputLost).
#ifndef FP_VIA_RECORD_FILE_H
#define FP_VIA_RECORD_FILE_H

#include <cstdio>
#include <string>

// Opens a record file that the caller writes and closes; null (after the line naming it) when
// it cannot be opened.
FILE* OpenRecord(const char* path, const char* mode);

// A record file opened once and written piece by piece; a file that cannot be opened is named
// on standard output and every write to it is skipped. Closed at the end of its scope, where a
// write that did not reach it is reported and fails the run (see CloseOutputFile).
class RecordFile {
 public:
  RecordFile(const char* path, const char* mode);
  ~RecordFile();
  RecordFile(const RecordFile&) = delete;
  RecordFile& operator=(const RecordFile&) = delete;
  void Printf(const char* format, ...) __attribute__((format(printf, 2, 3)));
  bool IsOpen() const { return fp_ != nullptr; }

 private:
  std::string path_;
  FILE* fp_;
};

// Returns false when the file could not be opened or written (a write failure is reported with
// the file's name and fails the run, see CloseOutputFile).
bool AppendRecord(const char* path, const char* mode, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

#endif
