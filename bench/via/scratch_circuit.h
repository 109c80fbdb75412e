// The working directory of the via benchmarks: the program writes into its working directory, so
// each benchmark runs in a fresh scratch directory holding n100-fp/, into which the GSRC circuits
// of the test data are copied under the base name n100 that the readers take.
#ifndef FP_BENCH_VIA_SCRATCH_CIRCUIT_H
#define FP_BENCH_VIA_SCRATCH_CIRCUIT_H

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>

// Creates /tmp/<name>.XXXXXX with n100-fp/ in it, makes it the working directory and returns its
// path (empty when that fails).
inline std::string EnterScratchDir(const std::string& name) {
  std::string tmpl = "/tmp/" + name + ".XXXXXX";
  if (mkdtemp(&tmpl[0]) == nullptr || chdir(tmpl.c_str()) != 0) return "";
  mkdir("n100-fp", 0755);
  return tmpl;
}

// Copies the .blocks, .pl and .nets of the GSRC circuit into the working directory as n100.*.
inline void CopyCircuitAsN100(const std::string& circuit) {
  for (const char* ext : {".blocks", ".pl", ".nets"}) {
    std::ifstream in(std::string(FP_TEST_DATA_DIR) + "/gsrc/" + circuit + ext, std::ios::binary);
    std::ofstream out(std::string("n100") + ext, std::ios::binary);
    out << in.rdbuf();
  }
}

#endif
