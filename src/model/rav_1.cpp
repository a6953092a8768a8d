// Bubble-point residual of one stage's liquid.
#include <cmath>

#include "model/components.h"
#include "model/equilibrium.h"
#include "model/pow10s.h"

namespace batchrect {

namespace {

// Exponent of the vapour pressure P = 10^e of pseudo-component i (0-based) at T, in
// units of the column pressure. The quotient and the exponent are each rounded to
// single precision.
inline float pressure_exponent(int i, const double& T) {
  const double q = static_cast<double>(static_cast<float>(ANTB[i] / (T + ANTC[i])));
  return static_cast<float>(ANTA[i] - q);
}

}  // namespace

// Sum of x*P over stage J minus 1; stage J's vapour x*P is left in YVAP and the
// sum in SUMP. J counts from 1, so stage J starts at index (J-1)*NKOMP.
// The ten powers of ten are std::pow(10.0, e) bit for bit: the table path first for
// all of them, without a branch, then the library for the few it leaves open. The
// exponents come first in a loop of their own, so that the processor starts every
// division at once instead of one after each power.
double RAV_1(const double& T, const double* X, const int& J, Column& col) {
  ++col.NRES;
  float e[NKOMP];
  double P[NKOMP];
  for (int i = 0; i < NKOMP; ++i) e[i] = pressure_exponent(i, T);
  unsigned open = 0;
  for (int i = 0; i < NKOMP; i += 2) open |= POW10S_FAST2(e[i], e[i + 1], P + i) << i;
  if (open != 0) {
    for (int i = 0; i < NKOMP; ++i) {
      if ((open >> i) & 1u) P[i] = POW10S_LIBM(e[i]);
    }
  }

  col.SUMP = 0.0;
  const int o = (J - 1) * NKOMP;
  for (int i = 0; i < NKOMP; ++i) {
    const int k = o + i;
    col.YVAP[k] = P[i] * X[k];
    col.SUMP = col.SUMP + col.YVAP[k];
  }
  return col.SUMP - 1.0;
}

}  // namespace batchrect
