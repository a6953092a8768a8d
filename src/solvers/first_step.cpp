/*
 * Scales the remaining interval by a power of the accuracy bound and by the ratio of the largest
 * |Y| to the largest |f|. CTRL2 picks how that bound is scaled.
 */
#include "solvers/first_step.h"

#include <cmath>

#include "solvers/machine_constants.h"

namespace batchrect {

double first_step_estimate(double CTRL2, const double& X, const double& XFIN, int N,
                           const double* Y, const double* W, int LDW, double TOL, double pe) {
  const double* f = W;
  const double* w7 = W + 6 * LDW;
  const double* w8 = W + 7 * LDW;
  double M = 0.0;
  double G = 0.0;
  for (int i = 0; i < N; ++i) {
    if (std::fabs(Y[i]) > M) M = std::fabs(Y[i]);
    if (std::fabs(f[i]) > G) G = std::fabs(f[i]);
  }

  // Scale of the accuracy control at the start.
  double S;
  if (CTRL2 == 0.0) {
    S = M > 1.0 ? M : 1.0;
  } else if (CTRL2 == 1.0) {
    S = 1.0;
  } else if (CTRL2 == 2.0) {
    const double floor = X02AKF() / X02AJF();
    S = M > floor ? M : floor;
  } else if (CTRL2 == 4.0) {
    S = w7[0];
    for (int i = 1; i < N; ++i) {
      if (w7[i] < S) S = w7[i];
    }
  } else {
    // The smallest component bound wins, and i == 0 seeds it: bounds 3, 0.5 and 2 give S = 0.5.
    S = 0.0;
    for (int i = 0; i < N; ++i) {
      const double a = std::fabs(Y[i]);
      const double v = (a >= w8[i] ? a : w8[i]) * w7[i];
      if (i == 0 || v < S) S = v;
    }
  }

  // Flooring both norms at s keeps the quotient finite when f is all zero and nonzero when Y is.
  const double s = std::sqrt(X02AJF());
  double base = (CTRL2 == 1.0) ? TOL * X02AJF() : S * TOL * X02AJF();
  return ((std::pow(base, pe) * (XFIN - X)) * (M > s ? M : s)) / (G > s ? G : s);
}

}  // namespace batchrect
