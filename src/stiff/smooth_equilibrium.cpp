// Bubble points in smooth double arithmetic, with the slopes of the stiff integrator's
// Jacobian.
#include "stiff/smooth_equilibrium.h"

#include <cmath>

#include "model/components.h"

namespace batchrect {

namespace {

constexpr double TMIN = 300.0;  // K: the exact path's search range
constexpr double TMAX = 450.0;
constexpr double LN10 = 2.302585092994045684;
constexpr int MAX_NEWTON = 60;

struct Sums {
  double S = 0.0;   // sum x P
  double dS = 0.0;  // sum x dP/dT
};

Sums sums_at(const double* x, double T, StageEquilibrium& s) {
  smooth_vapour_pressures(T, s.P, s.dP);
  Sums r;
  for (int i = 0; i < NKOMP; ++i) {
    r.S += x[i] * s.P[i];
    r.dS += x[i] * s.dP[i];
  }
  return r;
}

// The vapour pressures at the ends of the range, the same for every search.
struct RangeEnds {
  RangeEnds() {
    smooth_vapour_pressures(TMIN, low.P, low.dP);
    smooth_vapour_pressures(TMAX, high.P, high.dP);
  }
  StageEquilibrium low, high;
};

const RangeEnds& range_ends() {
  static const RangeEnds ends;
  return ends;
}

double sum_with(const double* x, const double* P) {
  double S = 0.0;
  for (int i = 0; i < NKOMP; ++i) S += x[i] * P[i];
  return S;
}

// Bisection on sum x P - 1 over the whole range, for a liquid on which Newton's method
// does not settle (fractions gone negative in a trial state, say).
double bisected(const double* x, StageEquilibrium& s) {
  double lo = TMIN, hi = TMAX;
  for (int n = 0; n < 200 && hi - lo > 1e-12 * hi; ++n) {
    const double mid = 0.5 * (lo + hi);
    if (sums_at(x, mid, s).S < 1.0) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return 0.5 * (lo + hi);
}

}  // namespace

void smooth_vapour_pressures(double T, double* P, double* dP) {
  for (int i = 0; i < NKOMP; ++i) {
    const double d = T + static_cast<double>(ANTC[i]);
    const double B = static_cast<double>(ANTB[i]);
    P[i] = std::exp(LN10 * (static_cast<double>(ANTA[i]) - B / d));
    dP[i] = P[i] * LN10 * B / (d * d);
  }
}

void smooth_bubble_point(const double* x, double guess, StageEquilibrium& s) {
  bool at_end = false;
  double T = 0.0;
  const RangeEnds& ends = range_ends();
  if (sum_with(x, ends.low.P) >= 1.0) {
    T = TMIN;
    at_end = true;
  } else if (sum_with(x, ends.high.P) <= 1.0) {
    T = TMAX;
    at_end = true;
  } else {
    T = guess > TMIN && guess < TMAX ? guess : 0.5 * (TMIN + TMAX);
    bool settled = false;
    for (int n = 0; n < MAX_NEWTON && !settled; ++n) {
      const Sums r = sums_at(x, T, s);
      if (!(r.S > 0.0) || !(r.dS > 0.0)) break;
      double step = std::log(r.S) / (r.dS / r.S);
      double next = T - step;
      if (next <= TMIN) next = 0.5 * (T + TMIN);
      if (next >= TMAX) next = 0.5 * (T + TMAX);
      // Newton's step converges quadratically, and the curvature of log(sum x P) in T is
      // small: after a step below a micro-kelvin the temperature is right to 1e-13 K.
      settled = std::fabs(next - T) <= 1e-6;
      T = next;
    }
    if (!settled) T = bisected(x, s);
  }
  const Sums r = sums_at(x, T, s);
  s.T = T;
  for (int k = 0; k < NKOMP; ++k) s.dT[k] = at_end || !(r.dS > 0.0) ? 0.0 : -s.P[k] / r.dS;
}

void smooth_equilibrium(const double* Y, Column& col, SmoothEquilibrium& eq) {
  for (int j = 0; j < col.MTAR; ++j) {
    const double* x = Y + j * NKOMP;
    StageEquilibrium& s = eq.stage[j];
    smooth_bubble_point(x, col.TBOIL[j], s);
    col.TBOIL[j] = s.T;
    for (int i = 0; i < NKOMP; ++i) col.YVAP[j * NKOMP + i] = x[i] * s.P[i];
  }
}

}  // namespace batchrect
