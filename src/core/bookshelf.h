// Reader of a circuit given as GSRC bookshelf files "%s.blocks", "%s.pl" and "%s.nets".
#ifndef FP_CORE_BOOKSHELF_H
#define FP_CORE_BOOKSHELF_H

#include <cstdio>

#include "core/circuit.h"
#include "core/parameters.h"

// Declares a parser split by record kind, with routines that work on already opened streams and
// lookups that take a list and a name; both entry points take the record pointers by value, so the
// caller's own pointers stay unchanged.
int InputGSRCFiles(char* inf, BLOCKCLASS* p_design_lib, BLOCK* p_design, NORMPARA* p_normp,
                   FPPARAMETERS* p_param);
int InputGSRCFiles(BLOCKCLASS* p_design_lib, BLOCK* p_design, NORMPARA* p_normp, FPPARAMETERS* p_param);

// Both record pointers are references, so the call can repoint the caller's variables; copies
// taken earlier may then differ from them.
int read_blocks(BLOCK*& p_design, BLOCKCLASS*& p_design_lib, FILE* fp, int count, NORMPARA* p_normp);
int read_terminals(BLOCK* p_design, BLOCKCLASS* p_design_lib, FILE* fp, int count);
int read_positions(BLOCK* p_design, BLOCKCLASS* p_design_lib, FILE* fp, NORMPARA* p_normp);
int rw_nets(FILE* nets, FILE* echo, int count, BLOCK* p_design, int blk_no);

PIN* find_term(PIN* pads, char* name, int blk_no);
BLOCK* find_blk(BLOCK* blocks, char* name);

int output_blocks(FILE* fp, BLOCK* blocks);
int output_terminals(FILE* fp, PIN* pads, int count, int blk_no);

#endif
