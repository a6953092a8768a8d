#pragma once
// The ten vapour pressures of the components at one temperature, and the bubble-point
// sum of a stage's liquid from them.
#include "model/column.h"

namespace batchrect {

// P[i] = 10^e_i(T), the vapour pressure of pseudo-component i in units of the column
// pressure, with e_i(T) = ANTA - ANTB / (T + ANTC): the quotient and the exponent each
// rounded to single precision, the power bit for bit std::pow(10.0, e_i). A routine of
// this kind takes n temperatures T[0..n-1] at once (n at most MAXBATCH) and writes the
// ten pressures of T[g] to P[g*NKOMP ..]: independent searches hand in their
// temperatures together, so that their arithmetic overlaps.
inline constexpr int MAXBATCH = 6;
using VapourPressures = void (*)(const double* T, int n, double* P);

// Two components at a time (SSE2, any x86-64).
void vapour_pressures_pairs(const double* T, int n, double* P);
// Four components at a time; only where host_has_avx2() (model/pow10s_avx2.h).
void vapour_pressures_quads(const double* T, int n, double* P);

// The routine this processor runs: the quads where it has AVX2, else the pairs. Both
// give the same doubles.
VapourPressures host_vapour_pressures();

inline void vapour_pressures(const double& T, double* P) { host_vapour_pressures()(&T, 1, P); }

// Stage vapour y = x * P component by component, and its sum in component order.
inline double bubble_sum(const double* P, const double* x, double* y) {
  double sum = 0.0;
  for (int i = 0; i < NKOMP; ++i) {
    y[i] = P[i] * x[i];
    sum = sum + y[i];
  }
  return sum;
}

}  // namespace batchrect
