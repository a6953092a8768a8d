// Bubble-point residual of one stage's liquid.
#include "model/equilibrium.h"
#include "model/fast/vapour_pressure.h"

namespace batchrect {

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
