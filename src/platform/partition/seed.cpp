#include "platform/partition/seed.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>

namespace {

// Set by SetPartitionDefaultSeed; negative: none.
int default_seed = -1;

}  // namespace

void SetPartitionDefaultSeed(int seed) { default_seed = seed < 0 ? -1 : seed; }

int PartitionDefaultSeed() { return default_seed; }

void ResetPartitionState() { default_seed = -1; }

bool ParseSeedText(const char* text, int* seed) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long v = std::strtoull(text, &end, 10);
  // strtoull skips leading white space and takes a sign: a minus sign after the blanks is
  // refused like one in front.
  const char* sign = text;
  while (std::isspace(static_cast<unsigned char>(*sign))) ++sign;
  if (*text == '\0' || *sign == '-' || *end != '\0' || errno != 0 || v > 2147483647ULL) return false;
  *seed = static_cast<int>(v);
  return true;
}

std::string SeedRefusal(const char* text) {
  return std::string("FLOORPLANNER_SEED must be a non-negative integer below 2147483648, not \"") + text + "\"";
}
