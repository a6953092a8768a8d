// The vapour pressures four components at a time, for processors with AVX2: the
// divisions, the roundings to single precision and the table powers in 256-bit
// registers, three quads of which the last carries components 9 and 10 twice.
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

BATCHRECT_AVX2 void vapour_pressures_quads(const double& T, double* P) {
  alignas(32) float e[LANES];
  double value[LANES];
  const __m256d t = _mm256_set1_pd(T);
  unsigned open = 0;
  for (int q = 0; q < LANES; q += 4) {
    const __m256d quotient = _mm256_div_pd(_mm256_load_pd(kLanes.B + q), _mm256_add_pd(t, _mm256_load_pd(kLanes.C + q)));
    const __m256d exponent = _mm256_sub_pd(_mm256_load_pd(kLanes.A + q), _mm256_cvtps_pd(_mm256_cvtpd_ps(quotient)));
    const __m128 ef = _mm256_cvtpd_ps(exponent);
    _mm_store_ps(e + q, ef);
    open |= POW10S_FAST4(_mm256_cvtps_pd(ef), value + q) << q;
  }
  for (int i = 0; i < NKOMP; ++i) P[i] = value[i];
  // The library for each power left open, lowest component first.
  for (open &= 0x3ffu; open != 0; open &= open - 1) {
    const int i = __builtin_ctz(open);
    P[i] = POW10S_LIBM(e[i]);
  }
}

#else

void vapour_pressures_quads(const double& T, double* P) { vapour_pressures_pairs(T, P); }

#endif

}  // namespace batchrect
