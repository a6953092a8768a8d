// The entry to the four-lane powers of ten for code not compiled for AVX2.
#include "model/fast/pow10s_avx2.h"

#if defined(BATCHRECT_HAVE_AVX2_PATH)

namespace batchrect {

bool host_has_avx2() {
  __builtin_cpu_init();  // safe to ask before main, from a static initialiser
  return __builtin_cpu_supports("avx2");
}

BATCHRECT_AVX2 unsigned POW10S_FAST4_AVX2(const float* e, double* value) {
  return POW10S_FAST4(_mm256_cvtps_pd(_mm_loadu_ps(e)), value);
}

}  // namespace batchrect

#endif
