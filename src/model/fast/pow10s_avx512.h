#pragma once
// Eight powers of ten at once in the 512-bit registers of processors with AVX-512: the
// arithmetic of POW10S_FAST lane by lane, so each lane gives the same double. Only
// functions compiled for AVX-512 (BATCHRECT_AVX512) may call it, and only after
// host_has_avx512() said yes; the rest of the program runs on any x86-64. No fused
// multiply-add is used: it would round differently.
#include "model/fast/pow10s.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define BATCHRECT_HAVE_AVX512_PATH 1
#define BATCHRECT_AVX512_TARGET "avx2,avx512f,avx512dq"
#define BATCHRECT_AVX512 __attribute__((target(BATCHRECT_AVX512_TARGET)))

namespace batchrect {

// The processor and the operating system run AVX-512 code (the foundation and the
// double-word and quad-word instructions).
bool host_has_avx512();

// The lanes as whole numbers without a sign, for the logical shifts (the compiler's own
// vector shifts: the shift intrinsics of this width start from an undefined register,
// which compilers warn of once inlined).
typedef unsigned long long POW10S_U8 __attribute__((vector_size(64)));

// 10^x for the eight exponents of x (each the double of a float) into value. Returns a
// bit for each power the library must decide: bit n for lane n.
BATCHRECT_AVX512 inline unsigned POW10S_FAST8(__m512d x, __m512d& value) {
  const __mmask8 in_range = _mm512_cmp_pd_mask(x, _mm512_set1_pd(-1.75), _CMP_GE_OQ) &
                            _mm512_cmp_pd_mask(x, _mm512_set1_pd(1.5), _CMP_LE_OQ);

  const __m512d SHIFT = _mm512_set1_pd(0x1.8p52);
  const __m512d u = _mm512_mul_pd(x, _mm512_set1_pd(0x1.a934f09p+9));
  const __m512d t = _mm512_add_pd(u, SHIFT);
  const __m512d kn = _mm512_sub_pd(t, SHIFT);
  const __m512i k = _mm512_sub_epi64(_mm512_castpd_si512(t), _mm512_castpd_si512(SHIFT));
  const __m512d r = _mm512_add_pd(_mm512_sub_pd(u, kn), _mm512_mul_pd(x, _mm512_set1_pd(0x1.e68dc57f2496p-21)));

  const __m512d r2 = _mm512_mul_pd(r, r);
  const __m512d pa =
      _mm512_add_pd(_mm512_mul_pd(r, _mm512_set1_pd(0x1.62e42fefa39efp-9)),
                    _mm512_mul_pd(r2, _mm512_add_pd(_mm512_set1_pd(0x1.ebfbdff82c58fp-19),
                                                    _mm512_mul_pd(r, _mm512_set1_pd(0x1.c6b08d704a0c0p-29)))));
  const __m512d pb = _mm512_mul_pd(_mm512_mul_pd(r2, r2),
                                   _mm512_add_pd(_mm512_set1_pd(0x1.3b2ab6fba4e77p-39),
                                                 _mm512_mul_pd(r, _mm512_set1_pd(0x1.5d87fe78a6731p-50))));
  const __m512d p = _mm512_add_pd(pa, pb);

  // The table pairs (high, low) of the eight lanes: a 128-bit load of each pair, the
  // pairs joined into two 512-bit registers, then sorted into the highs and the lows.
  // On the processors this was measured on that costs two thirds of two gathers (one of
  // the highs, one of the lows) of eight lanes each.
  alignas(64) long long j[8];
  _mm512_store_si512(j, _mm512_and_si512(k, _mm512_set1_epi64(255)));
  const __m256d pairs02 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&P2TAB[2 * j[0]])),
                                               _mm_loadu_pd(&P2TAB[2 * j[2]]), 1);
  const __m256d pairs13 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&P2TAB[2 * j[1]])),
                                               _mm_loadu_pd(&P2TAB[2 * j[3]]), 1);
  const __m256d pairs46 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&P2TAB[2 * j[4]])),
                                               _mm_loadu_pd(&P2TAB[2 * j[6]]), 1);
  const __m256d pairs57 = _mm256_insertf128_pd(_mm256_castpd128_pd256(_mm_loadu_pd(&P2TAB[2 * j[5]])),
                                               _mm_loadu_pd(&P2TAB[2 * j[7]]), 1);
  // (The zero-masked forms of the joins are the plain instructions with every lane kept:
  // the plain intrinsics start from an undefined register, which compilers warn of.)
  const __m512d pairs0246 = _mm512_maskz_insertf64x4(0xff, _mm512_castpd256_pd512(pairs02), pairs46, 1);
  const __m512d pairs1357 = _mm512_maskz_insertf64x4(0xff, _mm512_castpd256_pd512(pairs13), pairs57, 1);
  const __m512d th = _mm512_maskz_unpacklo_pd(0xff, pairs0246, pairs1357);
  const __m512d tl = _mm512_maskz_unpackhi_pd(0xff, pairs0246, pairs1357);
  // 2^(k>>8) with the shift made logical: (k + 2048) >> 8 is (k >> 8) + 8 for every
  // k of the range.
  const POW10S_U8 m = reinterpret_cast<POW10S_U8>(_mm512_add_epi64(k, _mm512_set1_epi64(2048))) >> 8;
  const __m512d scale = reinterpret_cast<__m512d>((m + 1015) << 52);

  const __m512d corr = _mm512_add_pd(_mm512_mul_pd(th, p), tl);
  const __m512d s = _mm512_add_pd(th, corr);
  const __m512d err = _mm512_sub_pd(corr, _mm512_sub_pd(s, th));
  const __m512d HALF_ULP = _mm512_set1_pd(0x1p-53);
  const __m512d dist = _mm512_abs_pd(_mm512_sub_pd(_mm512_abs_pd(err), HALF_ULP));
  const __mmask8 clear = _mm512_cmp_pd_mask(dist, _mm512_set1_pd(0x1p-53 * POW10S_WINDOW), _CMP_GE_OQ) &
                         _mm512_cmp_pd_mask(s, _mm512_set1_pd(1.0), _CMP_GT_OQ);

  value = _mm512_mul_pd(s, scale);
  return static_cast<unsigned>(~(in_range & clear)) & 255u;
}

// POW10S_FAST8 on eight single-precision exponents, for callers not compiled for
// AVX-512 (the tests); the same precondition.
unsigned POW10S_FAST8_AVX512(const float* e, double* value);

}  // namespace batchrect

#endif
