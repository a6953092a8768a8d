// Bubble-point residual of one stage's liquid.
#include <cmath>

#include "model/components.h"
#include "model/equilibrium.h"

namespace batchrect {

namespace {

// Vapour pressure of pseudo-component i (0-based) at T, in units of the column
// pressure. The quotient and the exponent are each rounded to single precision.
inline double vapour_pressure(int i, const double& T) {
  const double q = static_cast<double>(static_cast<float>(ANTB[i] / (T + ANTC[i])));
  const double e = static_cast<double>(static_cast<float>(ANTA[i] - q));
  return std::pow(10.0, e);
}

}  // namespace

// Sum of x*P over stage J minus 1; stage J's vapour x*P is left in YVAP and the
// sum in SUMP. J counts from 1, so stage J starts at index (J-1)*NKOMP.
double RAV_1(const double& T, const double* X, const int& J, Column& col) {
  ++col.NRES;
  col.SUMP = 0.0;
  const int o = (J - 1) * NKOMP;
  for (int i = 0; i < NKOMP; ++i) {
    const int k = o + i;
    col.YVAP[k] = vapour_pressure(i, T) * X[k];
    col.SUMP = col.SUMP + col.YVAP[k];
  }
  return col.SUMP - 1.0;
}

}  // namespace batchrect
