// Reset of the quadratic placement's process-wide state (placement and sparse solver). Kept
// apart from dcl_part.h, whose pin record `edge` clashes with the graph layer's edge handle, so
// that every unit can call it.
#ifndef FP_FLOORPLAN_QP_STATE_H
#define FP_FLOORPLAN_QP_STATE_H

// Puts the placement's and the solver's process-wide state back to its start-of-process
// values (tests); frees nothing.
void ResetQpState();

#endif
