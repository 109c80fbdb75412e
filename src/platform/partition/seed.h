// The partitioner's seed when its caller gives none, and the text form of a seed.
//
// HMETIS_PartRecursive with a negative options[7] (or options[0] == 0) takes the default seed set
// here, else the environment variable FLOORPLANNER_SEED, else the clock. The run hands its own
// seed to SetPartitionDefaultSeed, so that its partitions repeat with it.
#ifndef PLATFORM_PARTITION_SEED_H
#define PLATFORM_PARTITION_SEED_H

#include <string>

// The seed that a negative options[7] stands for from now on. A negative seed forgets it.
void SetPartitionDefaultSeed(int seed);
// The seed set by SetPartitionDefaultSeed, or -1 when none is set.
int PartitionDefaultSeed();
// Forgets the default seed (tests; ResetRunState calls it).
void ResetPartitionState();

// Reads a seed written as FLOORPLANNER_SEED holds it: decimal digits of value 0 to 2147483647,
// after optional white space and one '+'. Any other text gives false and leaves *seed alone.
// The partitioner reads the variable with it, and so does the run for its own seed.
bool ParseSeedText(const char* text, int* seed);
// The one message that refuses a FLOORPLANNER_SEED text, without a line end.
std::string SeedRefusal(const char* text);

#endif
