/*
 * Delegates to five resets in turn, after which first-call behaviour, such as woleda.cpp's
 * "via_rt.txt" record, happens again.
 */
#include "via/variants/variants.h"

#include "via/variants/flow_variants.h"
#include "via/variants/multilevel.h"
#include "via/variants/multirelax.h"
#include "via/variants/netbynet.h"
#include "via/variants/woleda.h"

void ResetViaVariantState() {
  ResetFlowVariantState();
  ResetNetByNetState();
  ResetWoledaState();
  ResetMultiRelaxationState();
  ResetMultilevelState();
}
