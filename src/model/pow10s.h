#pragma once
// 10^e for a single-precision exponent e, bit for bit the double that
// std::pow(10.0, e) returns, at less than its cost.
//
// Every vapour pressure of the model is 10^e with e rounded to single precision, and
// the boiling-point search keeps T within [300, 450] K, so every exponent that occurs
// lies in [-1.63, 1.37]. Inside [-1.75, 1.5] the power is built from a table and a short
// polynomial to about 2^-59 relative, which decides the correctly rounded double except
// when the exact power lies within 1/32 of a unit in the last place of a rounding
// boundary (one case in sixteen) or the power is 2^m (1 - small): those, and every
// exponent outside the range, are handed to std::pow itself. The library's result is correctly rounded wherever its
// error cannot reach the boundary, so both agree; a test compares the two on every
// single-precision exponent of the range.
#include <cmath>
#include <cstdint>
#include <cstring>

namespace batchrect {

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
  const bool clear = (std::fabs(std::fabs(err) - HALF_ULP) >= HALF_ULP * 0.0625) & (s > 1.0);

  value = s * scale;
  return in_range & clear;
}

inline double POW10S(float e) {
  double value;
  return POW10S_FAST(e, value) ? value : POW10S_LIBM(e);
}

}  // namespace batchrect
