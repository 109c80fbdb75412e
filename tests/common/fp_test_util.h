// Helpers shared by the test folders: scratch directories, files, running the program.
#ifndef FP_TESTS_COMMON_UTIL_H
#define FP_TESTS_COMMON_UTIL_H

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "common/test_data.h"

// A death test whose message goes to standard output: the statement runs with standard output
// sent to standard error, which the death test matches against regex.
#define EXPECT_EXIT_STDOUT(statement, status, regex) \
  EXPECT_EXIT(                                       \
      {                                              \
        fflush(stdout);                              \
        dup2(2, 1);                                  \
        statement;                                   \
      },                                             \
      ::testing::ExitedWithCode(status), regex)

namespace fptest {

// A fresh directory under the system's temporary directory, removed at the end.
class ScratchDir {
 public:
  ScratchDir() {
    const char* base = getenv("TMPDIR");
    std::string tmpl = std::string(base != nullptr ? base : "/tmp") + "/fptest.XXXXXX";
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (mkdtemp(buf.data()) == nullptr) {
      ADD_FAILURE() << "mkdtemp failed";
      return;
    }
    path_ = buf.data();
  }
  ~ScratchDir() {
    if (!path_.empty()) {
      std::string cmd = "rm -rf '" + path_ + "'";
      if (system(cmd.c_str()) != 0) {
      }
    }
  }
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  const std::string& path() const { return path_; }
  std::string operator/(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

// Changes the working directory for the life of the object.
class InDir {
 public:
  explicit InDir(const std::string& dir) {
    char buf[4096];
    if (getcwd(buf, sizeof buf) != nullptr) old_ = buf;
    if (chdir(dir.c_str()) != 0) ADD_FAILURE() << "chdir " << dir;
  }
  ~InDir() {
    if (!old_.empty() && chdir(old_.c_str()) != 0) {
    }
  }

 private:
  std::string old_;
};

inline void WriteFile(const std::string& path, const std::string& content) {
  std::ofstream out(path, std::ios::binary);
  out << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline bool FileExists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

inline void MakeDir(const std::string& path) { mkdir(path.c_str(), 0755); }

inline void CopyFile(const std::string& from, const std::string& to) { WriteFile(to, ReadFile(from)); }

// The directory holding the GSRC circuits the tests use (gsrc/, kept in the repository).
inline std::string TestData() { return std::string(FP_SOURCE_DIR) + "/tests/data"; }

// Copies the bookshelf files of a real GSRC circuit into dir under the base name "n100".
inline void CopyCircuitAsN100(const std::string& data, const std::string& circuit, const std::string& dir) {
  for (const char* ext : {".blocks", ".pl", ".nets"})
    CopyFile(data + "/gsrc/" + circuit + ext, dir + "/n100" + ext);
}

// A run directory: the circuit's bookshelf files under "n100" (when circuit is not empty), the
// parameter file (when prm is not null) and the directories "n100-fp" and "data".
inline void PrepareRunDir(const std::string& dir, const std::string& data, const std::string& circuit,
                          const char* prm) {
  if (!circuit.empty()) CopyCircuitAsN100(data, circuit, dir);
  if (prm != nullptr) WriteFile(dir + "/fl.prm", prm);
  MakeDir(dir + "/n100-fp");
  MakeDir(dir + "/data");
}

struct RunResult {
  int status = -1;  // exit status 0..255, or -1 when the program did not exit normally
  std::string out;  // standard output and standard error
};

// Runs a shell command and collects its output and exit status.
inline RunResult RunCommand(const std::string& cmd) {
  RunResult r;
  FILE* p = popen(cmd.c_str(), "r");
  if (p == nullptr) return r;
  char buf[4096];
  size_t got;
  while ((got = fread(buf, 1, sizeof buf, p)) > 0) r.out.append(buf, got);
  int st = pclose(p);
  if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
  return r;
}

// Runs the floorplanner in dir with the given arguments and extra environment settings.
inline RunResult RunFloorplanner(const std::string& dir, const std::vector<std::string>& args = {},
                                 const std::string& env = "FLOORPLANNER_SEED=1") {
  std::string cmd = "cd '" + dir + "' && env " + env + " '" FP_FLOORPLANNER_BIN "'";
  for (const auto& a : args) cmd += " '" + a + "'";
  return RunCommand(cmd + " 2>&1");
}

// Runs the floorplanner like RunFloorplanner, killed after `seconds` (status 137 then), with a
// shell redirection of its standard output (for example ">/dev/full" or ">&-"; empty: none).
// With a redirection the captured text is the program's standard error alone.
inline RunResult RunFloorplannerLimited(const std::string& dir, int seconds, const std::string& redirect = "",
                                        const std::string& env = "FLOORPLANNER_SEED=1") {
  return RunCommand("cd '" + dir + "' && env " + env + " timeout -s KILL " + std::to_string(seconds) + " '" +
                    FP_FLOORPLANNER_BIN + "' 2>&1 " + redirect);
}

}  // namespace fptest

#endif
