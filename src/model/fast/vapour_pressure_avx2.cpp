// The vapour pressures four components at a time, for processors with AVX2: the
// divisions, the roundings to single precision and the table powers in 256-bit
// registers.
#include <cstdint>

#include "model/components.h"
#include "model/fast/pow10s_avx2.h"
#include "model/fast/vapour_pressure.h"

namespace batchrect {

#if defined(BATCHRECT_HAVE_AVX2_PATH)

namespace {

constexpr int LANES = 12;

// The constants of the vapour pressures as doubles, lane by lane.
struct AntoineLanes {
  AntoineLanes() {
    for (int l = 0; l < LANES; ++l) {
      const int i = l < NKOMP ? l : l - 2;
      A[l] = ANTA[i];
      B[l] = ANTB[i];
      C[l] = ANTC[i];
    }
  }
  alignas(32) double A[LANES];
  alignas(32) double B[LANES];
  alignas(32) double C[LANES];
};

const AntoineLanes kLanes;

// Exponents and table powers of one quad: temperatures t, constants from lane q on.
// Stores the four exponents and powers and returns the lanes left open.
BATCHRECT_AVX2 inline unsigned quad_at(__m256d t, int q, float* e, double* value) {
  const __m256d quotient = _mm256_div_pd(_mm256_load_pd(kLanes.B + q), _mm256_add_pd(t, _mm256_load_pd(kLanes.C + q)));
  const __m256d exponent = _mm256_sub_pd(_mm256_load_pd(kLanes.A + q), _mm256_cvtps_pd(_mm256_cvtpd_ps(quotient)));
  const __m128 ef = _mm256_cvtpd_ps(exponent);
  _mm_storeu_ps(e, ef);
  return POW10S_FAST4(_mm256_cvtps_pd(ef), value);
}

}  // namespace

// Two temperatures take five quads: components 1-4 and 5-8 of each, and one quad with
// components 9 and 10 of both. A temperature left over takes three, the last one
// carrying its components 9 and 10 twice.
static_assert(MAXBATCH * NKOMP <= 64, "a bit of one word for every power of a batch");

BATCHRECT_AVX2 void vapour_pressures_quads(const double* T, int n, double* P) {
  float e[MAXBATCH * NKOMP];
  std::uint64_t open = 0;
  int g = 0;
  for (; g + 1 < n; g += 2) {
    const int o = g * NKOMP;
    const __m256d t0 = _mm256_set1_pd(T[g]);
    const __m256d t1 = _mm256_set1_pd(T[g + 1]);
    open |= static_cast<std::uint64_t>(quad_at(t0, 0, e + o, P + o)) << o;
    open |= static_cast<std::uint64_t>(quad_at(t0, 4, e + o + 4, P + o + 4)) << (o + 4);
    open |= static_cast<std::uint64_t>(quad_at(t1, 0, e + o + 10, P + o + 10)) << (o + 10);
    open |= static_cast<std::uint64_t>(quad_at(t1, 4, e + o + 14, P + o + 14)) << (o + 14);
    alignas(16) float e4[4];
    alignas(32) double p4[4];
    const unsigned last = quad_at(_mm256_set_pd(T[g + 1], T[g + 1], T[g], T[g]), 8, e4, p4);
    e[o + 8] = e4[0];
    e[o + 9] = e4[1];
    e[o + 18] = e4[2];
    e[o + 19] = e4[3];
    P[o + 8] = p4[0];
    P[o + 9] = p4[1];
    P[o + 18] = p4[2];
    P[o + 19] = p4[3];
    open |= static_cast<std::uint64_t>(last & 3u) << (o + 8);
    open |= static_cast<std::uint64_t>(last >> 2) << (o + 18);
  }
  if (g < n) {
    const int o = g * NKOMP;
    const __m256d t = _mm256_set1_pd(T[g]);
    open |= static_cast<std::uint64_t>(quad_at(t, 0, e + o, P + o)) << o;
    open |= static_cast<std::uint64_t>(quad_at(t, 4, e + o + 4, P + o + 4)) << (o + 4);
    alignas(16) float e4[4];
    alignas(32) double p4[4];
    const unsigned last = quad_at(t, 8, e4, p4);
    e[o + 8] = e4[0];
    e[o + 9] = e4[1];
    P[o + 8] = p4[0];
    P[o + 9] = p4[1];
    open |= static_cast<std::uint64_t>(last & 3u) << (o + 8);
  }
  // The library for each power left open, in the order of the temperatures and components.
  for (; open != 0; open &= open - 1) {
    const int l = __builtin_ctzll(open);
    P[l] = POW10S_LIBM(e[l]);
  }
}

#else

void vapour_pressures_quads(const double* T, int n, double* P) { vapour_pressures_pairs(T, n, P); }

#endif

}  // namespace batchrect
