/*
 * Compares the estimates a Merson step left in W with the accuracy asked for, either by the
 * largest estimate against one bound (CTRL2 below 3) or component by component. If the estimate
 * that decides is flagged as noise, the result names its component; otherwise phi is the
 * bound-to-estimate ratio raised to p.
 */
#include "solvers/merson_error_test.h"

#include <cmath>

#include "solvers/machine_constants.h"

namespace batchrect {

namespace {

ErrorTestResult one_norm(double CTRL2, int N, const double* Y, const double* e, const double* z,
                         double TOL, double p) {
  ErrorTestResult r;
  // Largest estimate; a later component wins a tie, so all-zero estimates name the last one.
  double E = 0.0;
  int c = 0;
  for (int i = 0; i < N; ++i) {
    if (std::fabs(e[i]) >= E) {
      E = std::fabs(e[i]);
      c = i + 1;
    }
  }
  // D02YAF flags a zero estimate as noise, so all-zero estimates return here before E = 0 could
  // become a divisor.
  if (c > 0 && z[c - 1] != 0.0) {
    r.noise = true;
    r.c = c;
    return r;
  }
  double M = 0.0;
  for (int i = 0; i < N; ++i) {
    if (std::fabs(Y[i]) > M) M = std::fabs(Y[i]);
  }
  double R;
  if (CTRL2 == 0.0) {
    R = ((M > 1.0 ? M : 1.0) * TOL) / E;
  } else if (CTRL2 == 1.0) {
    R = TOL / E;
  } else {
    const double floor = X02AKF() / X02AJF();
    R = ((M > floor ? M : floor) * TOL) / E;
  }
  r.c = 0;
  r.phi = std::pow(R, p);
  return r;
}

ErrorTestResult per_component(double CTRL2, int N, const double* Y, const double* e,
                              const double* z, const double* w7, const double* w8, double TOL,
                              double p) {
  ErrorTestResult r;
  int c = -1;
  bool found = false;
  double rmin = 0.0;
  for (int i = 0; i < N; ++i) {
    // A zero estimate has no ratio and counts only until a nonzero one is found, which then sets c
    // itself.
    if (e[i] == 0.0) {
      if (z[i] == 0.0) {
        if (c == -1) c = i + 1;
      } else if (!found) {
        c = i + 1;
      }
    } else {
      double ratio;
      if (CTRL2 == 4.0) {
        ratio = w7[i] / std::fabs(e[i]);
      } else {
        const double a = std::fabs(Y[i]);
        ratio = ((a >= w8[i] ? a : w8[i]) * w7[i]) / std::fabs(e[i]);
      }
      // The smallest ratio controls the step and the earlier component keeps a tie. Ratios 8 and 2
      // with TOL 0.5 give rmin = 2, so phi = 1.
      if (!found || ratio < rmin) {
        rmin = ratio;
        c = 0;
        found = true;
        if (z[i] == 1.0) c = i + 1;
      }
    }
  }
  if (c != 0) {
    r.noise = true;
    r.c = c;
    return r;
  }
  r.c = 0;
  r.phi = std::pow(rmin * TOL, p);
  return r;
}

}  // namespace

ErrorTestResult merson_error_test(double CTRL2, int N, const double* Y, const double* W, int LDW,
                                  int k, double TOL, double p) {
  const double* e = W + 5 * LDW;
  const double* z = W + (k - 1) * LDW;
  if (CTRL2 < 3.0) return one_norm(CTRL2, N, Y, e, z, TOL, p);
  return per_component(CTRL2, N, Y, e, z, W + 6 * LDW, W + 7 * LDW, TOL, p);
}

}  // namespace batchrect
