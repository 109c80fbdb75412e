// The via assignment variants as a whole: the reset of their process-wide counters and totals.
#ifndef FP_VIA_VARIANTS_VARIANTS_H
#define FP_VIA_VARIANTS_VARIANTS_H

// Puts every call counter and capacity total of the variants back to its start-of-run value.
void ResetViaVariantState();

#endif
