// Floorplan and result writers: the console report, the result table per circuit and
// aspect ratio, per-tier gnuplot scripts, the block boxes of "cell.dat", and for one tier
// the picture data and the fixed-block ranges. The parameter reader shares this unit.
#ifndef FP_CORE_FILEIO_H
#define FP_CORE_FILEIO_H

#include <cstdio>

#include "core/circuit.h"
#include "core/parameters.h"

struct tagDualSeq;
struct tagLevelList;

int Output(char* infile, int fin, BLOCK** blka, NET** neta, PIN** pada, BLOCK* p_pad_head,
           struct tagDualSeq* p_dualseq, struct tagLevelList* p_llists, NORMPARA* p_normp, FPPARAMETERS* p_param,
           int itr_lmt);
int OutputCellsForMultiTiers(char* infile, int fin, BLOCK** blka, NET** neta, PIN** pada, BLOCK* p_pad_head,
                             struct tagDualSeq* p_dualseq, struct tagLevelList* p_llists, NORMPARA* p_normp,
                             FPPARAMETERS* p_param, int itr_lmt);
int OutputCellsData(char* infile, int fin, BLOCK** blka, NET** neta, PIN** pada, BLOCK* p_pad_head,
                    struct tagDualSeq* p_dualseq, struct tagLevelList* p_llists, NORMPARA* p_normp,
                    FPPARAMETERS* p_param, int itr_lmt);
void OutputNets(NET* p_nets, NORMPARA* p_normp, FILE* fp, int flag);
void OutputExtPinsWithArea(BLOCK* p_design, FILE* fp, NORMPARA* p_normp);
int OutputNetsForPlot(NET* p_nets, NORMPARA* p_normp, FILE* fp, int flag);
int SetFinCellPos(double dsth, double dstv, double zax, double zay, BLOCK** blka, PIN** pada,
                  struct tagDualSeq* p_dualseq, struct tagLevelList* p_llists, NORMPARA* p_normp, double* x_fin,
                  double* y_fin, FPPARAMETERS* p_param);

// Call counters of the writers (for tests that run several set-ups in one process).
void ResetWriterCounters();

#endif
