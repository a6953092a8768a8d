#pragma once
// 10^e for a single-precision exponent e, bit for bit the double that
// std::pow(10.0, e) returns, at less than its cost.
//
// Every vapour pressure of the model is 10^e with e rounded to single precision, and
// the boiling-point search keeps T within [300, 450] K, so every exponent that occurs
// lies in [-1.63, 1.37]. Inside [-1.75, 1.5] the power is built from a table and a short
// polynomial to about 2^-59 relative, which decides the correctly rounded double except
// when the exact power lies within 1/64 of a unit in the last place of a rounding
// boundary (one case in thirty-two) or the power is 2^m (1 - small): those, and every
// exponent outside the range, are handed to std::pow itself. The library's result is
// correctly rounded wherever its error cannot reach the boundary, so both agree; a test
// compares the two on every single-precision exponent of the range, through every path
// a run can take. The window cannot be narrower: at 1/128 of a unit sixteen exponents
// of the range come out of the library on the other side of the boundary. This machine's
// library misrounds 187 887 exponents of the range, up to 0.0083 of a unit from the boundary
// (bench/pow10s_reach.cpp), so a path of the program's own could settle only about three
// in five of the open powers without it; one that did (double-double where it matters,
// about 2^-67) cost more than the library calls it saved, and the library stays.
#include <cmath>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace batchrect {

// Half the width of the window around a rounding boundary inside which the table path
// hands the power to the library, in halves of a unit in the last place: 1/64 of a unit.
inline constexpr double POW10S_WINDOW = 0.03125;

// 2^(j/256) for j = 0..255 as pairs (high, low): element 2j and 2j+1.
extern const double P2TAB[512];

// std::pow(10.0, e), kept out of line so that the common path stays small.
double POW10S_LIBM(float e);

// The table path alone, without a branch: sets `value` to 10^e and returns true, or
// returns false where the library must decide (value then means nothing). Any e,
// infinities and NaN included, is safe to hand in.
inline bool POW10S_FAST(float e, double& value) {
  const bool in_range = (e >= -1.75f) & (e <= 1.5f);

  // 256 log2(10), split so that e * L1 is exact (24 + 29 bits) and e * L2 carries the rest.
  constexpr double L1 = 0x1.a934f09p+9;
  constexpr double L2 = 0x1.e68dc57f2496p-21;
  // (ln 2 / 256)^n / n!, the Taylor coefficients of 2^(r/256) - 1 in r.
  constexpr double C1 = 0x1.62e42fefa39efp-9;
  constexpr double C2 = 0x1.ebfbdff82c58fp-19;
  constexpr double C3 = 0x1.c6b08d704a0c0p-29;
  constexpr double C4 = 0x1.3b2ab6fba4e77p-39;
  constexpr double C5 = 0x1.5d87fe78a6731p-50;
  constexpr double SHIFT = 0x1.8p52;  // adding it rounds a value below 2^51 to an integer
  constexpr double HALF_ULP = 0x1p-53;  // half a unit in the last place in [1, 2)

  // 10^e = 2^(y/256), y = 256 e log2(10) = k + r with k whole and |r| <= 1/2.
  const double x = static_cast<double>(e);
  const double u = x * L1;
  const double t = u + SHIFT;
  const double kn = t - SHIFT;
  std::uint64_t tb, shift_bits;
  std::memcpy(&tb, &t, sizeof tb);
  std::memcpy(&shift_bits, &SHIFT, sizeof shift_bits);
  const std::int64_t k = static_cast<std::int64_t>(tb - shift_bits);
  const double r = (u - kn) + x * L2;

  // 2^(k/256) * 2^(r/256) = 2^(k>>8) * (th + tl) * (1 + p), p evaluated in two halves.
  const double r2 = r * r;
  const double p = (r * C1 + r2 * (C2 + r * C3)) + (r2 * r2) * (C4 + r * C5);
  const int j = static_cast<int>(k & 255);
  const double th = P2TAB[2 * j];
  const double tl = P2TAB[2 * j + 1];
  const std::uint64_t scale_bits = static_cast<std::uint64_t>((k >> 8) + 1023) << 52;
  double scale;
  std::memcpy(&scale, &scale_bits, sizeof scale);

  // th + corr lies in (0.99, 2); above 1 its unit in the last place is 2^-52, and s is
  // the correctly rounded power unless the rest is near half of that.
  const double corr = th * p + tl;
  const double s = th + corr;
  const double err = corr - (s - th);
  const bool clear = (std::fabs(std::fabs(err) - HALF_ULP) >= HALF_ULP * POW10S_WINDOW) & (s > 1.0);

  value = s * scale;
  return in_range & clear;
}

// Two powers at once, e0 into value[0] and e1 into value[1], with the arithmetic of
// POW10S_FAST lane by lane (two doubles to an SSE2 register where there is one).
// Returns a bit for each power the library must decide: 1 for e0, 2 for e1.
inline unsigned POW10S_FAST2(float e0, float e1, double* value) {
#if defined(__SSE2__)
  const __m128d x = _mm_set_pd(static_cast<double>(e1), static_cast<double>(e0));
  const __m128d in_range = _mm_and_pd(_mm_cmpge_pd(x, _mm_set1_pd(-1.75)), _mm_cmple_pd(x, _mm_set1_pd(1.5)));

  const __m128d SHIFT = _mm_set1_pd(0x1.8p52);
  const __m128d u = _mm_mul_pd(x, _mm_set1_pd(0x1.a934f09p+9));
  const __m128d t = _mm_add_pd(u, SHIFT);
  const __m128d kn = _mm_sub_pd(t, SHIFT);
  const __m128i k = _mm_sub_epi64(_mm_castpd_si128(t), _mm_castpd_si128(SHIFT));
  const __m128d r = _mm_add_pd(_mm_sub_pd(u, kn), _mm_mul_pd(x, _mm_set1_pd(0x1.e68dc57f2496p-21)));

  const __m128d r2 = _mm_mul_pd(r, r);
  const __m128d pa = _mm_add_pd(_mm_mul_pd(r, _mm_set1_pd(0x1.62e42fefa39efp-9)),
                                _mm_mul_pd(r2, _mm_add_pd(_mm_set1_pd(0x1.ebfbdff82c58fp-19),
                                                          _mm_mul_pd(r, _mm_set1_pd(0x1.c6b08d704a0c0p-29)))));
  const __m128d pb = _mm_mul_pd(_mm_mul_pd(r2, r2), _mm_add_pd(_mm_set1_pd(0x1.3b2ab6fba4e77p-39),
                                                                _mm_mul_pd(r, _mm_set1_pd(0x1.5d87fe78a6731p-50))));
  const __m128d p = _mm_add_pd(pa, pb);

  const __m128i j = _mm_and_si128(k, _mm_set1_epi64x(255));
  const int j0 = _mm_cvtsi128_si32(j);
  const int j1 = _mm_cvtsi128_si32(_mm_srli_si128(j, 8));
  const __m128d pair0 = _mm_loadu_pd(&P2TAB[2 * j0]);
  const __m128d pair1 = _mm_loadu_pd(&P2TAB[2 * j1]);
  const __m128d th = _mm_unpacklo_pd(pair0, pair1);
  const __m128d tl = _mm_unpackhi_pd(pair0, pair1);
  // 2^(k>>8) with the shift made logical: (k + 2048) >> 8 is (k >> 8) + 8 for every
  // k of the range.
  const __m128i m = _mm_srli_epi64(_mm_add_epi64(k, _mm_set1_epi64x(2048)), 8);
  const __m128d scale = _mm_castsi128_pd(_mm_slli_epi64(_mm_add_epi64(m, _mm_set1_epi64x(1015)), 52));

  const __m128d corr = _mm_add_pd(_mm_mul_pd(th, p), tl);
  const __m128d s = _mm_add_pd(th, corr);
  const __m128d err = _mm_sub_pd(corr, _mm_sub_pd(s, th));
  const __m128d abs_mask = _mm_castsi128_pd(_mm_set1_epi64x(0x7fffffffffffffff));
  const __m128d HALF_ULP = _mm_set1_pd(0x1p-53);
  const __m128d dist = _mm_and_pd(_mm_sub_pd(_mm_and_pd(err, abs_mask), HALF_ULP), abs_mask);
  const __m128d clear = _mm_and_pd(_mm_cmpge_pd(dist, _mm_set1_pd(0x1p-53 * POW10S_WINDOW)),
                                   _mm_cmpgt_pd(s, _mm_set1_pd(1.0)));

  _mm_storeu_pd(value, _mm_mul_pd(s, scale));
  return static_cast<unsigned>(~_mm_movemask_pd(_mm_and_pd(in_range, clear))) & 3u;
#else
  unsigned open = 0;
  if (!POW10S_FAST(e0, value[0])) open |= 1u;
  if (!POW10S_FAST(e1, value[1])) open |= 2u;
  return open;
#endif
}

inline double POW10S(float e) {
  double value[2];
  return (POW10S_FAST2(e, e, value) & 1u) == 0 ? value[0] : POW10S_LIBM(e);
}

}  // namespace batchrect
