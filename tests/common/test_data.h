// Where the tests find the real benchmark data: the repository's tests/data first, then the
// shared data directory beside the repository (FP_SHARED_DATA_DIR).
#ifndef FP_TESTS_COMMON_TEST_DATA_H
#define FP_TESTS_COMMON_TEST_DATA_H

#include <sys/stat.h>

#include <cstdlib>
#include <string>

namespace fptest {

// The shared data directory: the environment variable FP_SHARED_DATA_DIR when set, else the
// build's setting of the same name.
inline std::string SharedDataDir() {
  const char* env = std::getenv("FP_SHARED_DATA_DIR");
  return env != nullptr && *env != '\0' ? env : FP_SHARED_DATA_DIR;
}

// Path of a data file given relative to the data root ("lefdef/wb_dma_top/contest.lef"), or ""
// when neither the repository nor the shared data directory holds it.
inline std::string DataFile(const std::string& rel) {
  struct stat st;
  for (const std::string& root : {std::string(FP_SOURCE_DIR) + "/tests/data", SharedDataDir()}) {
    const std::string path = root + "/" + rel;
    if (stat(path.c_str(), &st) == 0) return path;
  }
  return "";
}

// The skip message of a test whose data file is in neither place.
inline std::string MissingDataNote(const std::string& rel) {
  return rel + " is neither in tests/data nor in " + SharedDataDir() +
         " (it is kept outside the repository); point FP_SHARED_DATA_DIR at the data directory that holds it"
         " (FP_SHARED_DATA_DIR=/path/to/shared/data make test, or cmake -DFP_SHARED_DATA_DIR=/path/to/shared/data)";
}

}  // namespace fptest

#endif
