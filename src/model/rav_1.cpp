// Bubble-point residual of one stage's liquid.
#include <cmath>

#include "model/components.h"
#include "model/equilibrium.h"
#include "model/pow10s.h"
#include "model/vapour_pressure.h"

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

// The table path first for all ten powers, without a branch, then the library for the
// few it leaves open. The exponents come first in a loop of their own, so that the
// processor starts every division at once instead of one after each power.
void vapour_pressures(const double& T, double* P) {
  float e[NKOMP];
  for (int i = 0; i < NKOMP; ++i) e[i] = pressure_exponent(i, T);
  unsigned open = 0;
  for (int i = 0; i < NKOMP; i += 2) open |= POW10S_FAST2(e[i], e[i + 1], P + i) << i;
  if (open != 0) {
    for (int i = 0; i < NKOMP; ++i) {
      if ((open >> i) & 1u) P[i] = POW10S_LIBM(e[i]);
    }
  }
}

// Sum of x*P over stage J minus 1; stage J's vapour x*P is left in YVAP and the
// sum in SUMP. J counts from 1, so stage J starts at index (J-1)*NKOMP.
double RAV_1(const double& T, const double* X, const int& J, Column& col) {
  ++col.NRES;
  double P[NKOMP];
  vapour_pressures(T, P);
  const int o = (J - 1) * NKOMP;
  col.SUMP = bubble_sum(P, X + o, col.YVAP + o);
  return col.SUMP - 1.0;
}

}  // namespace batchrect
