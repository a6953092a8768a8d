// The eight-lane powers of ten for code not compiled for AVX-512.
#include "model/fast/pow10s_avx512.h"

#if defined(BATCHRECT_HAVE_AVX512_PATH)

namespace batchrect {

bool host_has_avx512() {
  __builtin_cpu_init();  // safe to ask before main, from a static initialiser
  return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512dq");
}

BATCHRECT_AVX512 unsigned POW10S_FAST8_AVX512(const float* e, double* value) {
  __m512d v;
  typedef float F8 __attribute__((vector_size(32)));
  typedef double D8 __attribute__((vector_size(64)));
  F8 f;
  for (int l = 0; l < 8; ++l) f[l] = e[l];
  const unsigned open = POW10S_FAST8(reinterpret_cast<__m512d>(__builtin_convertvector(f, D8)), v);
  _mm512_storeu_pd(value, v);
  return open;
}

}  // namespace batchrect

#endif
