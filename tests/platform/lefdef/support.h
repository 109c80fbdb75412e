// Helpers of the LEF/DEF layer tests: a fresh working directory per test and
// access to the shared real designs.
#ifndef TESTS_PLATFORM_LEFDEF_SUPPORT_H
#define TESTS_PLATFORM_LEFDEF_SUPPORT_H

#include <gtest/gtest.h>

#include <string>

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

// Path of a file under the shared data directory, or "" when it is absent.
std::string dataFile(const std::string& rel);

#define REQUIRE_DATA(var, rel)                                              \
  std::string var = dataFile(rel);                                          \
  if (var.empty()) GTEST_SKIP() << "shared data file " << (rel) << " not found"

#endif
