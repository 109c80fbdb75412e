// Fixed capacities of the optimiser's work areas. A design beyond them is rejected where its
// data enters the run (reader and driver), so every array sized here is indexed in range.
#ifndef FP_CORE_LIMITS_H
#define FP_CORE_LIMITS_H

enum {
  FP_MAX_BLOCKS = 3300,          // blocks including white-space blocks; level 3301 is the end sentinel
  FP_MAX_NODES = 3501,           // blocks and pads together (indices 1..3501)
  FP_MAX_TIERS = 9,
  FP_MAX_WHITESPACE = 10000,     // room for white-space blocks behind the blocks in blka
  FP_LEVEL_END = 3301,           // end level of every staircase front
  FP_LEVELS = 3302,              // levels 0..3301
  FP_MAX_NGS = 100000            // spare TSVs per group ("Ngs"): each functional TSV keeps Ngs first hops
};

#endif
