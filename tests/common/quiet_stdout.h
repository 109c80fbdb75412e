// Standard output sent to /dev/null for the lifetime of the object, for set-ups in tests and
// benchmarks whose progress lines are not wanted; flushed on both sides of the switch.
#ifndef FP_TESTS_COMMON_QUIET_STDOUT_H
#define FP_TESTS_COMMON_QUIET_STDOUT_H

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

namespace fptest {

class QuietStdout {
 public:
  QuietStdout() {
    fflush(stdout);
    saved_ = dup(STDOUT_FILENO);
    const int null_fd = open("/dev/null", O_WRONLY);
    dup2(null_fd, STDOUT_FILENO);
    close(null_fd);
  }
  ~QuietStdout() {
    fflush(stdout);
    dup2(saved_, STDOUT_FILENO);
    close(saved_);
  }
  QuietStdout(const QuietStdout&) = delete;
  QuietStdout& operator=(const QuietStdout&) = delete;

 private:
  int saved_;
};

}  // namespace fptest

#endif
