#pragma once
// The ten vapour pressures of the components at one temperature, and the bubble-point
// sum of a stage's liquid from them.
#include "model/column.h"

namespace batchrect {

// P[i] = 10^e_i(T), the vapour pressure of pseudo-component i in units of the column
// pressure, with e_i(T) = ANTA - ANTB / (T + ANTC): the quotient and the exponent each
// rounded to single precision, the power bit for bit std::pow(10.0, e_i).
void vapour_pressures(const double& T, double* P);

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
