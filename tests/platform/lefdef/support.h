// Helpers of the LEF/DEF layer tests: a fresh working directory per test,
// access to the shared real designs, the callback log of the reader tests and
// the checks both readers' tests make.
#ifndef TESTS_PLATFORM_LEFDEF_SUPPORT_H
#define TESTS_PLATFORM_LEFDEF_SUPPORT_H

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Runs each test in a new temporary directory (the readers write their
// warning logs to the working directory).
class InTempDir : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string dir_, oldDir_;
};

void writeFile(const std::string& name, const std::string& text);
std::string readFile(const std::string& name);
bool fileExists(const std::string& name);

// Path of a data file under the repository's tests/data or the shared data directory, or "" when
// it is in neither; the skip message that says how to point FP_SHARED_DATA_DIR at it.
std::string dataFile(const std::string& rel);
std::string missingDataNote(const std::string& rel);

// printf into a std::string.
std::string fmt(const char* f, ...);

// The callback log: a reader test's callbacks append one line per call with
// add(), which returns kStopStatus (stopping the read) for the line at index
// g_stopAt and 0 otherwise.
constexpr int kStopStatus = 9;
extern std::vector<std::string> g_log;
extern int g_stopAt;
int add(const std::string& line);
// The log, one line per entry.
std::string joined();

// What `print` writes to a stream (lefrPrintUnusedCallbacks and the like).
std::string printedBy(void (*print)(FILE*));

// Malformed input and the error it must give: the line named and a part of
// the one error line.
struct BadCase {
  const char* name;
  std::string text;
  int line;
  const char* message;
};

// Reads text as file `name`; returns the read's status.
using ReadFn = std::function<int(const std::string& text, const std::string& name)>;

// Reads each case as "bad.<ext>", expecting status 1 and exactly one error line
// on standard error that names the file and line and holds the message.
void expectRejected(const ReadFn& read, const std::string& ext, const std::vector<BadCase>& cases);

// Reads every prefix of `full` and 1500 copies with one to four random edits
// (a byte changed, up to 8 bytes deleted, or one character of `inserts`
// inserted), the generator seeded with `seed`; standard error is swallowed.
// Returns how many prefixes were rejected.
int readTruncatedAndMutated(const ReadFn& read, const std::string& full, unsigned seed,
                            const std::string& inserts);

#define REQUIRE_DATA(var, rel)                                              \
  std::string var = dataFile(rel);                                          \
  if (var.empty()) GTEST_SKIP() << missingDataNote(rel)

#endif
