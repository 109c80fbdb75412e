// Block pins, pad positions and the lists that tie blocks and pads to their nets.
#ifndef FP_CORE_PINS_H
#define FP_CORE_PINS_H

#include "core/circuit.h"
#include "core/parameters.h"

void SetPinListForBlocks(BLOCK* p_design);
void SetPinPositions(BLOCK* p_design, FPPARAMETERS* p_param);
void SetBlockPinPositions(BLOCK* p_blk, FPPARAMETERS* p_param);
void SetExtPinPositions(BLOCK* p_design);
int FindExtNetsForBlocks(BLOCK* p_design);
PINLIST* PinListCopy(PINLIST* p_node);
int SetPinLocations(BLOCK* p_design, double shape_w, double shape_h, double extid);
int OutputPinPositions(BLOCK* p_design, NORMPARA* p_normp);

#endif
