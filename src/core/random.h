// Random-number generators of the run and the small text tokenizer of the keyword files.
// One Mersenne Twister stream serves every draw of a run in program order; the
// additive-feedback generator serves only the insertion optimiser's weight noise.
#ifndef FP_CORE_RANDOM_H
#define FP_CORE_RANDOM_H

#include <cstdio>

void init_genrand(unsigned long s);
void init_by_array(unsigned long* init_key, int key_length);
void init_random();
unsigned long genrand_int32();
long genrand_int31();
double grandom();
double grandom_b();
double genrand_real3();
double genrand_res53();

double frandom();
void dcl_srandom(unsigned x);
int SaRand(int range);

int SkipLine(FILE* fp);
int Skip(FILE* fp);
// Reads one white-space delimited word into buf, which holds bufsize characters; a longer
// word is cut to bufsize-1 characters and the rest of it is consumed.
int GetString(FILE* fp, char* buf, int bufsize = 100);
int Strcmp(const char* a, const char* b);
// Reads an optional '-' and decimal digits; a value beyond the range of int is held at its end,
// and *out_of_range (when given) tells whether that happened.
int GetInt(FILE* fp, bool* out_of_range = nullptr);
int ReadChar(FILE* fp);
int EOL_Test(FILE* fp);

// Number of Mersenne Twister outputs drawn since start-up (or the last reset); lets tests
// check how many draws an operation consumes.
unsigned long long genrand_draw_count();
// Puts the generators back to their start-of-process state (tests only).
void ResetRandomState();

#endif
