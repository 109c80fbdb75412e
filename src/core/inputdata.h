// The older integer netlist format (InputData, with the duplicate-net test DupNet) and the
// picture export of a floorplan as a MetaPost figure (OutputMPFile, OutputPDF). The run calls
// neither; the bookshelf reader can echo nets in the same older format.
//
// The older format: integers read with the tokenizer of core/random.h; a line whose first
// non-blank character is '*' is a comment wherever a record may start.
//   1. chip width and height;
//   2. cell lines "number w h [dir x y [x2 y2]]" (at most 3300); a number below 1 ends them;
//   3. pad lines "number x y" (cells and pads at most 3500); a number below 1 ends them;
//   4. nets "weight node ... 0"; a weight below 1 ends them;
//   5. group nets "node ... 0"; a first number below 1 ends them.
// Node numbers are 1..5000. The end of the file is accepted where a record may start.
#ifndef FP_CORE_INPUTDATA_H
#define FP_CORE_INPUTDATA_H

#include <cstdio>

#include "core/circuit.h"
#include "core/parameters.h"

enum {
  FP_OLD_MAX_CELLS = 3300,     // cell lines
  FP_OLD_MAX_NODES = 3500,     // cells and pads
  FP_OLD_MAX_NUMBER = 5000,    // largest node number of the file
  FP_OLD_MAX_PINS = 1000000    // net pins in ednode
};

extern int ednode[FP_OLD_MAX_PINS + 1];  // internal ids of all net pins in reading order, from 1
extern int scale_f;                      // factor of every coordinate of the older format, 1
extern const char* const mp_head[];      // opening lines of the MetaPost file, null-terminated
extern const char* const mp_tail[];      // closing lines

// Reads the older format from file inf into the design class and record: blocks with their
// classes (a margin of size_expand on every side), pads (positions as fractions of the chip),
// nets and group nets (weight wgt_group, not counted in net_no); fills blka[1..cells] and
// pada[1..pads] (blka needs 3301 entries, pada 3501). Returns 0. A missing file prints
// "cann't open <inf>" and ends the run with status 1; malformed or truncated input and
// capacities exceeded end it with status 1 after one line naming the file and the line. A
// duplicate node number is reported ("duplicate node") and then stands for the new record; a
// net node without a record is reported (" undefined node") and dropped.
int InputData(char* inf, BLOCKCLASS* design_class, BLOCK* design, NORMPARA* p_normp, BLOCK** blka, PIN** pada,
              FPPARAMETERS* p_param);

// 1 when ednode[ed0+1..ed1] and ednode[ed1+1..ed2] have equal length and entries (ed1 >= 1);
// else 0 (also for ranges outside ednode).
int DupNet(int ed0, int ed1, int ed2);

// Writes "default.mp" and runs "./fig.bat" from the working directory, as a program of its own
// (no command line is parsed; a script without "#!" is run by /bin/sh). Returns the wait status
// as system() does, or -1 when "default.mp" cannot be written or no process can be started.
int OutputPDF(BLOCK* design);
// Writes every block of the design's list as a filled and drawn box into "default.mp" (red
// fill for fixed blocks). Returns 0, or -1 after "cann't open default.mp".
int OutputMPFile(BLOCK* design);
// Writes each line of a null-terminated list followed by a line end, verbatim.
void mpOutputStr(FILE* fp, const char* const* lines);

// scale_f and the entries of ednode that a reader wrote back to their start-of-process values
// (tests).
void ResetInputDataState();

#endif
