#include "support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

void InTempDir::SetUp() {
  char buf[4096];
  ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
  oldDir_ = buf;
  std::string tmpl = (std::filesystem::temp_directory_path() / "lefdef_test_XXXXXX").string();
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  dir_ = tmpl;
  ASSERT_EQ(chdir(dir_.c_str()), 0);
}

void InTempDir::TearDown() {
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

std::string dataFile(const std::string& rel) {
  const char* env = std::getenv("FP_SHARED_DATA_DIR");
  std::string base = env && *env ? env : FP_SHARED_DATA_DIR;
  std::string p = base + "/" + rel;
  return std::filesystem::exists(p) ? p : "";
}
