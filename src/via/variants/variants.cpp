#include "via/variants/variants.h"

#include "via/variants/flow_variants.h"
#include "via/variants/netbynet.h"

void ResetViaVariantState() {
  ResetFlowVariantState();
  ResetNetByNetState();
}
