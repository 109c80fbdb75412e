/*
 * Supplies three independent random streams and a small text tokenizer. The Mersenne Twister draws
 * all go through genrand_int32, which refills its table as needed and counts outputs; the
 * additive-feedback stream and SaRand keep separate state, so using one does not shift another.
 * The tokenizer functions keep no state besides the stream position, so what each one consumes or
 * pushes back decides what the next one sees.
 */
#include "random.h"

#include <cctype>
#include <cstdint>

namespace {

// MT19937, reference form (Matsumoto and Nishimura, 2002).
const int kN = 624;
const int kM = 397;
const uint32_t kMatrixA = 0x9908b0dfU;
const uint32_t kUpperMask = 0x80000000U;
const uint32_t kLowerMask = 0x7fffffffU;

uint32_t mt[kN];
int mti = kN + 1;  // kN + 1: never seeded
unsigned long long draw_count = 0;

// Additive-feedback generator (BSD random(3), type 3) state.
int32_t fb_table[31];
int fb_front = 3;
int fb_rear = 0;
bool fb_ready = false;

// Starts odd and is multiplied by an odd number modulo 2^31, so it stays odd and positive and the
// sequence cannot collapse to zero.
int32_t sarand_value = 1;

// Fills the table by a linear recurrence and puts the two indices three places apart. Callers then
// discard 310 outputs, ten rounds of the table, to mix the seed in.
void FbSeed(uint32_t seed, uint32_t mult) {
  fb_table[0] = static_cast<int32_t>(seed);
  for (int i = 1; i < 31; i++)
    fb_table[i] = static_cast<int32_t>(mult * static_cast<uint32_t>(fb_table[i - 1]) + 12345U);
  fb_front = 3;
  fb_rear = 0;
  fb_ready = true;
}

uint32_t FbNext() {
  // The sum is unsigned so that it wraps; a signed overflow would be undefined.
  uint32_t v = static_cast<uint32_t>(fb_table[fb_front]) + static_cast<uint32_t>(fb_table[fb_rear]);
  fb_table[fb_front] = static_cast<int32_t>(v);
  if (++fb_front >= 31) fb_front = 0;
  if (++fb_rear >= 31) fb_rear = 0;
  return v;
}

// Seeds on first use. The multiplier differs from that of dcl_srandom, so dcl_srandom(1) does not
// reproduce the unseeded stream.
void FbEnsure() {
  if (fb_ready) return;
  FbSeed(1U, 1103515245U);
  for (int i = 0; i < 310; i++) FbNext();
}

}  // namespace

void init_genrand(unsigned long s) {
  mt[0] = static_cast<uint32_t>(s & 0xffffffffUL);
  // The loop runs on mti itself and leaves it at kN, which makes the next draw refill the table.
  for (mti = 1; mti < kN; mti++) {
    mt[mti] = 1812433253U * (mt[mti - 1] ^ (mt[mti - 1] >> 30)) + static_cast<uint32_t>(mti);
  }
}

// Needs at least one key word; a short key is repeated over the 624 rounds, a longer one gets a
// round per word.
void init_by_array(unsigned long* init_key, int key_length) {
  init_genrand(19650218UL);
  int i = 1, j = 0;
  int k = (kN > key_length ? kN : key_length);
  for (; k; k--) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1664525U)) +
            static_cast<uint32_t>(init_key[j]) + static_cast<uint32_t>(j);
    i++;
    j++;
    if (i >= kN) {
      mt[0] = mt[kN - 1];
      i = 1;
    }
    if (j >= key_length) j = 0;
  }
  for (k = kN - 1; k; k--) {
    mt[i] = (mt[i] ^ ((mt[i - 1] ^ (mt[i - 1] >> 30)) * 1566083941U)) - static_cast<uint32_t>(i);
    i++;
    if (i >= kN) {
      mt[0] = mt[kN - 1];
      i = 1;
    }
  }
  // Guarantees a state that is not all zero, from which the generator could not leave.
  mt[0] = 0x80000000U;
}

// The key is fixed, so every run that starts here draws the same sequence.
void init_random() {
  unsigned long init[4] = {0x123, 0x234, 0x345, 0x456};
  init_by_array(init, 4);
}

unsigned long genrand_int32() {
  static const uint32_t mag01[2] = {0x0U, kMatrixA};
  uint32_t y;
  if (mti >= kN) {
    if (mti == kN + 1) init_genrand(5489UL);
    int kk;
    for (kk = 0; kk < kN - kM; kk++) {
      y = (mt[kk] & kUpperMask) | (mt[kk + 1] & kLowerMask);
      mt[kk] = mt[kk + kM] ^ (y >> 1) ^ mag01[y & 0x1U];
    }
    // From kk = 227 on, the partner index kk - 227 points at words already renewed in this refill,
    // so the loops must run in ascending order.
    for (; kk < kN - 1; kk++) {
      y = (mt[kk] & kUpperMask) | (mt[kk + 1] & kLowerMask);
      mt[kk] = mt[kk + (kM - kN)] ^ (y >> 1) ^ mag01[y & 0x1U];
    }
    y = (mt[kN - 1] & kUpperMask) | (mt[0] & kLowerMask);
    mt[kN - 1] = mt[kM - 1] ^ (y >> 1) ^ mag01[y & 0x1U];
    mti = 0;
  }
  y = mt[mti++];
  y ^= (y >> 11);
  y ^= (y << 7) & 0x9d2c5680U;
  y ^= (y << 15) & 0xefc60000U;
  y ^= (y >> 18);
  draw_count++;
  return y;
}

long genrand_int31() { return static_cast<long>(genrand_int32() >> 1); }

// Includes both 0 and 1; grandom_b excludes 1, and genrand_real3 excludes both ends.
double grandom() { return static_cast<double>(genrand_int32()) * (1.0 / 4294967295.0); }

double grandom_b() { return static_cast<double>(genrand_int32()) * (1.0 / 4294967296.0); }

double genrand_real3() { return (static_cast<double>(genrand_int32()) + 0.5) * (1.0 / 4294967296.0); }

// Joins 27 and 26 bits into a 53-bit fraction below 1, which costs two draws.
double genrand_res53() {
  unsigned long a = genrand_int32() >> 5;
  unsigned long b = genrand_int32() >> 6;
  return (static_cast<double>(a) * 67108864.0 + static_cast<double>(b)) * (1.0 / 9007199254740992.0);
}

double frandom() {
  FbEnsure();
  uint32_t v = FbNext();
  return static_cast<double>(v >> 1) / 2147483647.0;
}

void dcl_srandom(unsigned x) {
  FbSeed(x, 1103515145U);
  for (int i = 0; i < 310; i++) FbNext();
}

// Returns 0..range inclusive; range must not be negative. The first call with range 9 gives
// 6142409 % 10 = 9. Values before the modulo stay below 2^23, so larger ranges are not covered
// fully.
int SaRand(int range) {
  sarand_value = static_cast<int32_t>((static_cast<int64_t>(sarand_value) * 1977326743LL) % 2147483648LL);
  return ((sarand_value % 134217728) >> 4) % (range + 1);
}

int SkipLine(FILE* fp) {
  int c;
  while ((c = getc(fp)) != EOF && c != '\n') {
  }
  return 0;
}

int Skip(FILE* fp) {
  int c;
  while ((c = getc(fp)) != EOF && isspace(c)) {
  }
  if (c != EOF) ungetc(c, fp);
  return 0;
}

int GetString(FILE* fp, char* buf, int bufsize) {
  Skip(fp);
  int n = 0;
  int c;
  // The white space that ends the word is consumed too. If it was the line end, a following
  // SkipLine drops the next line.
  while ((c = getc(fp)) != EOF && !isspace(c)) {
    if (n < bufsize - 1) buf[n++] = static_cast<char>(c);
  }
  buf[n] = '\0';
  return 0;
}

// Returns 1 for equal strings and 0 otherwise, the reverse of the library's strcmp.
int Strcmp(const char* a, const char* b) {
  while (*a && *a == *b) {
    a++;
    b++;
  }
  return *a == *b ? 1 : 0;
}

int GetInt(FILE* fp, bool* out_of_range) {
  if (out_of_range != nullptr) *out_of_range = false;
  Skip(fp);
  int c = getc(fp);
  bool neg = false;
  if (c == '-') {
    neg = true;
    c = getc(fp);
  }
  long long v = 0;
  while (c != EOF && isdigit(c)) {
    // Stops growing past 2^31 but still consumes the remaining digits. Without any digit the
    // result is 0 and the offending character stays in the stream.
    if (v < 2147483648LL) v = v * 10 + (c - '0');
    c = getc(fp);
  }
  if (c != EOF) ungetc(c, fp);
  if (v > (neg ? 2147483648LL : 2147483647LL)) {  // clamp instead of overflowing
    v = neg ? 2147483648LL : 2147483647LL;
    if (out_of_range != nullptr) *out_of_range = true;
  }
  return static_cast<int>(neg ? -v : v);
}

int ReadChar(FILE* fp) {
  int c;
  while ((c = getc(fp)) != EOF && isspace(c)) {
  }
  return c == EOF ? EOF : (c & 0xff);
}

int EOL_Test(FILE* fp) {
  int c;
  while ((c = getc(fp)) == ' ') {
  }
  if (c != EOF) ungetc(c, fp);
  return (c == '\n' || c == '\r') ? 1 : 0;
}

unsigned long long genrand_draw_count() { return draw_count; }

void ResetRandomState() {
  mti = kN + 1;
  draw_count = 0;
  fb_ready = false;
  sarand_value = 1;
}
