#pragma once
// The bracketing zero finder's engine, a pass at a time: the state of one search and the
// phases that take a function value and either ask for the next one or end the search. The
// search keeps four points: b, the best approximation; c, the other end of the bracket, so
// that the zero lies between b and c; a, the previous b; d, the a before that. Steps are
// bisections, secant steps through a and b, and rational steps through d, a and b; a
// bisection is forced after three interpolations with the same c.
#include <cmath>

#include "solvers/machine_constants.h"

namespace batchrect {

// The state of one search, in the order of the 17-element work array it is kept in.
struct ZeroSearchState {
  double c, fc;          // the other end of the bracket and f there
  double b, fb;          // the best approximation and f there
  double a, fa;          // the previous b
  double d, fd;          // the previous a
  double slope_db;       // (f(d) - f(b)) / (d - b) of the last rational step
  double slope_da;       // (f(d) - f(a)) / (d - a) of the last rational step
  double step;           // the last step added to b
  double half_width;     // m = (c - b) / 2 of the last pass
  double growth_factor;  // square root of the relative precision
  double tiny;           // the smallest positive number used as a floor
  double start_size;     // the larger |f| of the two start points
  double growth;         // 0, or 1 after one value far above start_size, -1 after two in a row
  double passes;         // n: steps since c was replaced or a bisection was taken
};
static_assert(sizeof(ZeroSearchState) == 17 * sizeof(double), "one double per work element");

// The tolerance on the zero: at b it is XTOL/2 times the scale max(RW |b|, AW).
struct ZeroTolerance {
  double XTOL;
  double RW;  // weight of |b|: 0 for the absolute test
  double AW;  // weight of 1: 0 for the relative test
  double scale(double b) const { return RW * std::fabs(b) >= AW ? RW * std::fabs(b) : AW; }
};

// The absolute test alone, as the driver makes it: the scale is 1 at every b (0 |b| is 0 or
// NaN, and max(0, 1) and max(NaN, 1) are both 1).
struct AbsoluteTolerance {
  double XTOL;
  static double scale(double) { return 1.0; }
};

// The kinds of test: 0 mixed, 1 absolute, 2 relative.
inline ZeroTolerance zero_tolerance(double XTOL, int ITEST) {
  return ZeroTolerance{XTOL, ITEST == 1 ? 0.0 : 1.0, ITEST == 2 ? 0.0 : 1.0};
}

// What a pass leads to: a value wanted at X, or one of the ends of a search.
enum class ZeroPass {
  NeedsValue,      // f is wanted at X
  ExactZero,       // f is exactly 0 at X
  NotBracketed,    // the start values have one sign: X is the second start point
  Closed,          // b and c coincide
  WithinTolerance, // the bracket is no wider than the tolerance
  BelowPrecision,  // the tolerance cannot be met in this precision
  NaNPoint,        // b is NaN: no test could pass again
  NoRationalStep,  // d equals a or b: the rational step cannot be formed
};

namespace zero_search {

// Zero counts as positive.
inline double sign_of(double v) { return v < 0.0 ? -1.0 : 1.0; }

inline double max_of(double a, double b) { return a >= b ? a : b; }

// Keeps count of values far above the larger start value: two in a row mark the search as
// growing, and a growing search ends without reporting its other end.
inline void track_growth(ZeroSearchState& s) {
  if (std::fabs(s.fb) * s.growth_factor <= s.start_size) {
    s.growth = 0.0;
    return;
  }
  if (s.growth == 1.0) s.growth = -1.0;
  if (s.growth == 0.0) s.growth = 1.0;
}

// The new b keeps the zero bracketed: where f(b) has the sign of f(c), c moves to a and the
// interpolations start afresh; a bisection starts them afresh too.
inline void update_bracket(ZeroSearchState& s) {
  const bool same_sign = (s.fc < 0.0) ? (s.fb <= 0.0) : (s.fb >= 0.0);
  if (same_sign) {
    s.c = s.a;
    s.fc = s.fa;
    s.passes = 0.0;
  } else if (s.step == s.half_width) {
    s.passes = 0.0;
  } else {
    s.passes = static_cast<double>(static_cast<int>(s.passes + 0.1) + 1);
  }
}

// b becomes the end with the smaller |f|; the former b is then both a and c.
inline void make_b_the_better_end(ZeroSearchState& s, double& X) {
  if (!(std::fabs(s.fb) > std::fabs(s.fc))) return;
  if (s.c != s.a) {
    s.d = s.a;
    s.fd = s.fa;
  }
  s.a = s.b;
  s.fa = s.fb;
  X = s.c;
  s.b = X;
  s.fb = s.fc;
  s.c = s.a;
  s.fc = s.fa;
}

// P / Q is the interpolated step from b: linear through a and b while n <= 1, rational
// through d, a and b at n = 2. False where the rational step cannot be formed.
inline bool interpolate(ZeroSearchState& s, double& P, double& Q) {
  P = (s.b - s.a) * s.fb;
  if (s.passes <= 1.5) {
    Q = s.fa - s.fb;
    return true;
  }
  if (s.d == s.b || s.d == s.a) return false;
  s.slope_db = (s.fd - s.fb) / (s.d - s.b);
  s.slope_da = (s.fd - s.fa) / (s.d - s.a);
  P = P * s.slope_da;
  Q = s.slope_db * s.fa - s.slope_da * s.fb;
  return true;
}

// The step from b towards c: a bisection at n >= 3; otherwise the interpolated step, the
// smallest step where it makes too little progress, or a bisection where it would not fall
// between b and the midpoint. False where the rational step cannot be formed.
inline bool choose_step(ZeroSearchState& s, double m, double smallest, double& step) {
  if (s.passes >= 2.5) {
    step = m;
    return true;
  }
  double P;
  double Q;
  if (!interpolate(s, P, Q)) return false;
  if (P < 0.0) {
    P = -P;
    Q = -Q;
  }
  if (P <= s.tiny || P <= smallest * Q) {
    step = smallest;
  } else if (Q * m <= P) {
    step = m;
  } else {
    step = P / Q;
  }
  return true;
}

// b moves by the step; the history shifts: d = a, a = b.
inline void take_step(ZeroSearchState& s, double step, double& X, double& XC) {
  s.step = step;
  s.d = s.a;
  s.fd = s.fa;
  s.a = s.b;
  s.fa = s.fb;
  s.b = s.b + step;
  X = s.b;
  XC = s.c;
}

// The convergence and precision tests at b, then the next step.
template <class Tolerance>
inline ZeroPass test_and_step(ZeroSearchState& s, const Tolerance& tol, double& X, double& XC) {
  const double b = s.b;
  const double S = tol.scale(b);
  const double TOL = 0.5 * tol.XTOL * S;
  const double m = 0.5 * (s.c - s.b);
  // 8 * X02AJF = 2^-52 is the spacing of doubles at 1, so SPACING is at least the gap between
  // b and either neighbour of it. A tolerance below it cannot be met at b, and a step below it
  // would round back to b itself: both the precision guard and the smallest step are floored
  // at SPACING. Where the tolerance is above the spacing, the tolerance test ends the search
  // before the guard can, and the smallest step is the tolerance itself, as without the
  // floors. Only a bracket of finite width is floored: with an infinite end (or ends whose
  // distance overflows) the half-width stays infinite, and steps of one spacing would creep
  // along for ever between bisections to the infinite end, where a step that rounds back to
  // b lets the rational step find d = a = b and end the search.
  const double SPACING = std::isfinite(m) ? 8.0 * X02AJF() * std::fabs(b) : 0.0;
  const double TOL2 = max_of(2.0 * X02AJF() * S, SPACING);
  s.half_width = m;
  if (m == 0.0) return ZeroPass::Closed;
  if (std::fabs(m) <= TOL) return ZeroPass::WithinTolerance;
  if (std::fabs(m) <= TOL2) return ZeroPass::BelowPrecision;
  if (std::isnan(b)) return ZeroPass::NaNPoint;
  double step;
  if (!choose_step(s, m, sign_of(m) * max_of(TOL, SPACING), step)) {
    return ZeroPass::NoRationalStep;
  }
  take_step(s, step, X, XC);
  return ZeroPass::NeedsValue;
}

}  // namespace zero_search

// f at the first start point, b: the second start point X = a becomes the point asked for,
// and XC the first.
inline ZeroPass take_first_start_value(ZeroSearchState& s, double FX, double& X, double& XC) {
  if (FX == 0.0) return ZeroPass::ExactZero;
  s.fb = FX;
  s.start_size = std::fabs(FX);
  s.growth = 0.0;
  X = XC;
  XC = s.b;
  s.fc = s.fb;
  s.a = X;
  return ZeroPass::NeedsValue;
}

// f at the second start point, a: with a sign change, c = a and the search's first step.
template <class Tolerance>
inline ZeroPass take_second_start_value(ZeroSearchState& s, const Tolerance& tol, double FX,
                                        double& X, double& XC) {
  using namespace zero_search;
  if (FX == 0.0) return ZeroPass::ExactZero;
  if (sign_of(FX) == sign_of(s.fc)) return ZeroPass::NotBracketed;
  s.fa = FX;
  s.growth_factor = std::sqrt(X02AJF());
  s.start_size = max_of(std::fabs(FX), s.start_size);
  s.tiny = X02AKF();
  s.growth = 0.0;
  s.c = s.a;
  s.fc = s.fa;
  s.passes = 0.0;
  make_b_the_better_end(s, X);
  return test_and_step(s, tol, X, XC);
}

// f at the new b = X: the bracket kept, then the next step.
template <class Tolerance>
inline ZeroPass take_new_value(ZeroSearchState& s, const Tolerance& tol, double FX, double& X,
                               double& XC) {
  using namespace zero_search;
  if (FX == 0.0) return ZeroPass::ExactZero;
  s.fb = FX;
  track_growth(s);
  update_bracket(s);
  make_b_the_better_end(s, X);
  return test_and_step(s, tol, X, XC);
}

}  // namespace batchrect
