// The vapour pressures four components at a time, for processors with AVX2: the
// divisions, the roundings to single precision and the table powers in 256-bit
// registers, three quads of which the last carries components 9 and 10 twice.
#include <cstdint>

#include "model/components.h"
#include "model/pow10s_avx2.h"
#include "model/vapour_pressure.h"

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

}  // namespace

BATCHRECT_AVX2 void vapour_pressures_quads(const double* T, int n, double* P) {
  alignas(32) float e[MAXBATCH * LANES];
  double value[MAXBATCH * LANES];
  std::uint64_t open = 0;
  for (int g = 0; g < n; ++g) {
    const __m256d t = _mm256_set1_pd(T[g]);
    for (int q = 0; q < LANES; q += 4) {
      const __m256d quotient =
          _mm256_div_pd(_mm256_load_pd(kLanes.B + q), _mm256_add_pd(t, _mm256_load_pd(kLanes.C + q)));
      const __m256d exponent =
          _mm256_sub_pd(_mm256_load_pd(kLanes.A + q), _mm256_cvtps_pd(_mm256_cvtpd_ps(quotient)));
      const __m128 ef = _mm256_cvtpd_ps(exponent);
      const int l = g * LANES + q;
      _mm_store_ps(e + l, ef);
      open |= static_cast<std::uint64_t>(POW10S_FAST4(_mm256_cvtps_pd(ef), value + l)) << l;
    }
    open &= ~(static_cast<std::uint64_t>(3) << (g * LANES + NKOMP));  // the repeated lanes
    for (int i = 0; i < NKOMP; ++i) P[g * NKOMP + i] = value[g * LANES + i];
  }
  // The library for each power left open, in the order of the lanes.
  for (; open != 0; open &= open - 1) {
    const int l = __builtin_ctzll(open);
    P[(l / LANES) * NKOMP + l % LANES] = POW10S_LIBM(e[l]);
  }
}

#else

void vapour_pressures_quads(const double* T, int n, double* P) { vapour_pressures_pairs(T, n, P); }

#endif

}  // namespace batchrect
