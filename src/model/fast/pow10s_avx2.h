#pragma once
// Four powers of ten at once in the 256-bit registers of processors with AVX2: the
// arithmetic of POW10S_FAST lane by lane, so each lane gives the same double. Only
// functions compiled for AVX2 (BATCHRECT_AVX2) may call it, and only after
// host_has_avx2() said yes; the rest of the program runs on any x86-64. No fused
// multiply-add is used: it would round differently.
#include "model/fast/pow10s.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BATCHRECT_HAVE_AVX2_PATH 1
#define BATCHRECT_AVX2 __attribute__((target("avx2")))

namespace batchrect {

// The processor and the operating system run AVX2 code.
bool host_has_avx2();

// 10^x for the four exponents of x (each the double of a float) into value[0..3].
// Returns a bit for each power the library must decide: bit n for lane n.
BATCHRECT_AVX2 inline unsigned POW10S_FAST4(__m256d x, double* value) {
  const __m256d in_range = _mm256_and_pd(_mm256_cmp_pd(x, _mm256_set1_pd(-1.75), _CMP_GE_OQ),
                                         _mm256_cmp_pd(x, _mm256_set1_pd(1.5), _CMP_LE_OQ));

  const __m256d SHIFT = _mm256_set1_pd(0x1.8p52);
  const __m256d u = _mm256_mul_pd(x, _mm256_set1_pd(0x1.a934f09p+9));
  const __m256d t = _mm256_add_pd(u, SHIFT);
  const __m256d kn = _mm256_sub_pd(t, SHIFT);
  const __m256i k = _mm256_sub_epi64(_mm256_castpd_si256(t), _mm256_castpd_si256(SHIFT));
  const __m256d r = _mm256_add_pd(_mm256_sub_pd(u, kn), _mm256_mul_pd(x, _mm256_set1_pd(0x1.e68dc57f2496p-21)));

  const __m256d r2 = _mm256_mul_pd(r, r);
  const __m256d pa =
      _mm256_add_pd(_mm256_mul_pd(r, _mm256_set1_pd(0x1.62e42fefa39efp-9)),
                    _mm256_mul_pd(r2, _mm256_add_pd(_mm256_set1_pd(0x1.ebfbdff82c58fp-19),
                                                    _mm256_mul_pd(r, _mm256_set1_pd(0x1.c6b08d704a0c0p-29)))));
  const __m256d pb = _mm256_mul_pd(_mm256_mul_pd(r2, r2),
                                   _mm256_add_pd(_mm256_set1_pd(0x1.3b2ab6fba4e77p-39),
                                                 _mm256_mul_pd(r, _mm256_set1_pd(0x1.5d87fe78a6731p-50))));
  const __m256d p = _mm256_add_pd(pa, pb);

  // The table pairs (high, low) of the four lanes, two 128-bit loads to a 256-bit
  // register, then sorted into the highs and the lows.
  alignas(32) long long j[4];
  _mm256_store_si256(reinterpret_cast<__m256i*>(j), _mm256_and_si256(k, _mm256_set1_epi64x(255)));
  const __m256d pairs02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&P2TAB[2 * j[0]])),
                                               _mm_loadu_pd(&P2TAB[2 * j[2]]), 1);
  const __m256d pairs13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&P2TAB[2 * j[1]])),
                                               _mm_loadu_pd(&P2TAB[2 * j[3]]), 1);
  const __m256d th = _mm256_unpacklo_pd(pairs02, pairs13);
  const __m256d tl = _mm256_unpackhi_pd(pairs02, pairs13);
  // 2^(k>>8) with the shift made logical: (k + 2048) >> 8 is (k >> 8) + 8 for every
  // k of the range.
  const __m256i m = _mm256_srli_epi64(_mm256_add_epi64(k, _mm256_set1_epi64x(2048)), 8);
  const __m256d scale = _mm256_castsi256_pd(_mm256_slli_epi64(_mm256_add_epi64(m, _mm256_set1_epi64x(1015)), 52));

  const __m256d corr = _mm256_add_pd(_mm256_mul_pd(th, p), tl);
  const __m256d s = _mm256_add_pd(th, corr);
  const __m256d err = _mm256_sub_pd(corr, _mm256_sub_pd(s, th));
  const __m256d abs_mask = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  const __m256d HALF_ULP = _mm256_set1_pd(0x1p-53);
  const __m256d dist = _mm256_and_pd(_mm256_sub_pd(_mm256_and_pd(err, abs_mask), HALF_ULP), abs_mask);
  const __m256d clear = _mm256_and_pd(_mm256_cmp_pd(dist, _mm256_set1_pd(0x1p-53 * POW10S_WINDOW), _CMP_GE_OQ),
                                      _mm256_cmp_pd(s, _mm256_set1_pd(1.0), _CMP_GT_OQ));

  _mm256_storeu_pd(value, _mm256_mul_pd(s, scale));
  return static_cast<unsigned>(~_mm256_movemask_pd(_mm256_and_pd(in_range, clear))) & 15u;
}

// POW10S_FAST4 on four single-precision exponents, for callers not compiled for AVX2
// (the tests); the same precondition.
unsigned POW10S_FAST4_AVX2(const float* e, double* value);

}  // namespace batchrect

#endif
