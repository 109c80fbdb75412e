/*
 * Implements the file, logging and malformed-input helpers that the reader tests share. The
 * fixture moves the process into a new directory, so relative names given to writeFile and
 * readFile land there until TearDown moves back. Callbacks append to g_log through add, and joined
 * turns that log into one comparable string. Nothing here clears g_log or resets g_stopAt, so
 * their contents carry over between calls.
 */
#include "support.h"

#include "common/test_data.h"

#include <unistd.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

void InTempDir::SetUp() {
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  oldDir_ = buf;
  std::string tmpl = (std::filesystem::temp_directory_path() / "lefdef_test_XXXXXX").string();
  // mkdtemp replaces the X characters in place, so it needs a writable buffer, and dir_ can be set
  // only afterwards.
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void InTempDir::TearDown() {
  // TearDown also runs after a failed assertion in SetUp, so either path may still be empty. Leave
  // the directory before removing it.
  if (!oldDir_.empty()) {
    EXPECT_EQ(chdir(oldDir_.c_str()), 0);
  }
  std::error_code ec;
  if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
}

void writeFile(const std::string& name, const std::string& text) {
  std::ofstream f(name, std::ios::binary);
  f << text;
}

std::string readFile(const std::string& name) {
  std::ifstream f(name, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

bool fileExists(const std::string& name) { return std::filesystem::exists(name); }

std::string dataFile(const std::string& rel) { return fptest::DataFile(rel); }

std::string missingDataNote(const std::string& rel) { return fptest::MissingDataNote(rel); }

std::string fmt(const char* f, ...) {
  char buf[2048];
  va_list ap;
  va_start(ap, f);
  vsnprintf(buf, sizeof buf, f, ap);
  va_end(ap);
  return buf;
}

std::vector<std::string> g_log;
int g_stopAt = -1;

int add(const std::string& line) {
  g_log.push_back(line);
  // The index is that of the line just added: with g_stopAt 2 the third call returns kStopStatus.
  // The default -1 matches no index.
  return static_cast<int>(g_log.size()) - 1 == g_stopAt ? kStopStatus : 0;
}

std::string joined() {
  std::string s;
  for (const auto& l : g_log) s += l + "\n";
  return s;
}

std::string printedBy(void (*print)(FILE*)) {
  FILE* out = tmpfile();
  print(out);
  rewind(out);
  std::string printed;
  // An int keeps the byte 0xFF distinct from EOF.
  for (int ch; (ch = fgetc(out)) != EOF;) printed += static_cast<char>(ch);
  fclose(out);
  return printed;
}

void expectRejected(const ReadFn& read, const std::string& ext, const std::vector<BadCase>& cases) {
  const std::string file = "bad." + ext;
  for (const BadCase& bc : cases) {
    testing::internal::CaptureStderr();
    int st = read(bc.text, file);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(st, 1) << bc.name;
    EXPECT_NE(err.find(file + ":" + std::to_string(bc.line) + ":"), std::string::npos)
        << bc.name << ": " << err;
    EXPECT_NE(err.find(bc.message), std::string::npos) << bc.name << ": " << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << bc.name << ": one line: " << err;
  }
}

int readTruncatedAndMutated(const ReadFn& read, const std::string& full, unsigned seed,
                            const std::string& inserts) {
  testing::internal::CaptureStderr();
  int errors = 0;
  // Stops one byte short of the whole text, so a valid `full` itself is not counted.
  for (size_t n = 0; n < full.size(); ++n)
    if (read(full.substr(0, n), "cut") != 0) ++errors;
  std::mt19937 gen(seed);
  for (int k = 0; k < 1500; ++k) {
    std::string s = full;
    int edits = 1 + static_cast<int>(gen() % 4);
    for (int e = 0; e < edits; ++e) {
      // Earlier erases remove at most 3 * 8 bytes before the fourth edit, so a `full` of 25 bytes
      // or more keeps the modulus nonzero.
      size_t pos = gen() % s.size();
      switch (gen() % 3) {
        case 0: s[pos] = static_cast<char>(gen() % 256); break;
        case 1: s.erase(pos, 1 + gen() % 8); break;
        default: s.insert(pos, 1, inserts[gen() % inserts.size()]); break;
      }
    }
    // The status is ignored because an edited copy may still be valid input.
    read(s, "fuzz");
  }
  testing::internal::GetCapturedStderr();
  return errors;
}
