#include "solvers/c05azf.h"

#include <cmath>

#include "solvers/machine_constants.h"

namespace batchrect {

namespace {

// Zero counts as positive.
double sign_of(double v) { return v < 0.0 ? -1.0 : 1.0; }

double max_of(double a, double b) { return a >= b ? a : b; }

}  // namespace

// The four points of the search live in WRK: b (best so far) in WRK(3..4), c (the other end
// of the bracket) in WRK(1..2), a (previous b) in WRK(5..6), d (the one before) in WRK(7..8).
// The lambda w(k) reads element k counted from 1, so the code uses the same numbering.
void C05AZF(double& X, double& XC, double& FX, const double& XTOL, const int& ITEST, double* WRK,
            int& ISTATE, int& ISTAT) {
  auto w = [WRK](int k) -> double& { return WRK[k - 1]; };

  const bool started_with_value = (ISTATE == -1);
  if (ISTATE != -1 && (ISTATE < 1 || ISTATE > 4)) {
    ISTATE = 0;
    ISTAT = 0;
    return;
  }
  if (XTOL <= 0.0 || ITEST < 0 || ITEST > 2) {
    ISTATE = 0;
    ISTAT = 0;
    return;
  }

  double RW = 1.0;
  double AW = 1.0;
  if (ITEST == 1) RW = 0.0;
  if (ITEST == 2) AW = 0.0;

  enum class Stage { A, B, C, D };
  Stage stage;
  switch (ISTATE) {
    case 1:
      w(3) = X;
      ISTATE = 2;
      return;
    case -1:
      w(3) = X;
      stage = Stage::A;
      break;
    case 2:
      stage = Stage::A;
      break;
    case 3:
      stage = Stage::B;
      break;
    default:
      stage = Stage::C;
      break;
  }

  auto finish = [&]() {
    ISTATE = 0;
    ISTAT = 0;
  };

  if (stage == Stage::A) {
    // FX is f at the first start point, now b.
    if (FX == 0.0) {
      XC = X;
      finish();
      return;
    }
    w(4) = FX;
    w(15) = std::fabs(FX);
    w(16) = 0.0;
    X = XC;
    XC = w(3);
    w(2) = w(4);
    w(5) = X;
    ISTATE = 3;
    if (!started_with_value) return;
    FX = w(1);
    stage = Stage::B;
  }

  if (stage == Stage::B) {
    // FX is f at the second start point, now a and c.
    if (FX == 0.0) {
      XC = X;
      finish();
      return;
    }
    if (sign_of(FX) == sign_of(w(2))) {
      finish();
      return;
    }
    w(6) = FX;
    w(13) = std::sqrt(X02AJF());
    w(15) = max_of(std::fabs(FX), w(15));
    w(14) = X02AKF();
    w(16) = 0.0;
    w(1) = w(5);
    w(2) = w(6);
    w(17) = 0.0;
  } else if (stage == Stage::C) {
    // FX is f at the new b.
    if (FX == 0.0) {
      XC = X;
      finish();
      return;
    }
    w(4) = FX;
    // Growth indicator: -1 once two values in a row exceed the start values by far.
    if (std::fabs(FX) * w(13) <= w(15)) {
      w(16) = 0.0;
    } else {
      if (w(16) == 1.0) w(16) = -1.0;
      if (w(16) == 0.0) w(16) = 1.0;
    }
    const bool same_sign = (w(2) < 0.0) ? (w(4) <= 0.0) : (w(4) >= 0.0);
    if (same_sign) {
      w(1) = w(5);
      w(2) = w(6);
      w(17) = 0.0;
    } else if (w(11) == w(12)) {
      w(17) = 0.0;  // the last step was a bisection
    } else {
      w(17) = static_cast<double>(static_cast<int>(w(17) + 0.1) + 1);
    }
  }

  // Stage D: b becomes the end with the smaller |f|.
  if (std::fabs(w(4)) > std::fabs(w(2))) {
    if (w(1) != w(5)) {
      w(7) = w(5);
      w(8) = w(6);
    }
    w(5) = w(3);
    w(6) = w(4);
    X = w(1);
    w(3) = X;
    w(4) = w(2);
    w(1) = w(5);
    w(2) = w(6);
  }

  // Stage E: convergence tests, then the next step.
  const double b = w(3);
  const double S = max_of(RW * std::fabs(b), AW);
  double TOL = 0.5 * XTOL * S;
  const double m = 0.5 * (w(1) - w(3));
  // 8 * X02AJF = 2^-52 is the spacing of doubles at 1, so SPACING is at least the gap between b
  // and either neighbour of it. A tolerance below it cannot be met at b, and a step below it
  // would round back to b itself: both the precision guard and the smallest step are floored
  // at SPACING. Where the tolerance is above the spacing, the tolerance test ends the search
  // before the guard can, and the smallest step is the tolerance itself, as without the floors.
  // Only a bracket of finite width is floored: with an infinite end (or ends whose distance
  // overflows) the half-width stays infinite, and steps of one spacing would creep along for
  // ever between bisections to the infinite end, where a step that rounds back to b lets the
  // rational step find d = a = b and end the search.
  const double SPACING = std::isfinite(m) ? 8.0 * X02AJF() * std::fabs(b) : 0.0;
  const double TOL2 = max_of(2.0 * X02AJF() * S, SPACING);
  w(12) = m;
  if (m == 0.0) {
    finish();
    return;
  }
  if (std::fabs(m) <= TOL) {
    if (w(16) >= 0.0) XC = w(1);
    finish();
    return;
  }
  if (std::fabs(m) <= TOL2) {
    finish();
    return;
  }
  // A NaN b would be stepped from for ever: no test above can pass again.
  if (std::isnan(b)) {
    finish();
    return;
  }

  double s;
  if (w(17) >= 2.5) {
    s = m;
  } else {
    TOL = sign_of(m) * max_of(TOL, SPACING);
    double P = (w(3) - w(5)) * w(4);
    double Q;
    if (w(17) <= 1.5) {
      Q = w(6) - w(4);
    } else {
      if (w(7) == w(3) || w(7) == w(5)) {
        finish();
        return;
      }
      w(9) = (w(8) - w(4)) / (w(7) - w(3));
      w(10) = (w(8) - w(6)) / (w(7) - w(5));
      P = P * w(10);
      Q = w(9) * w(6) - w(10) * w(4);
    }
    if (P < 0.0) {
      P = -P;
      Q = -Q;
    }
    if (P <= w(14) || P <= TOL * Q) {
      s = TOL;
    } else if (Q * m <= P) {
      s = m;
    } else {
      s = P / Q;
    }
  }

  w(11) = s;
  w(7) = w(5);
  w(8) = w(6);
  w(5) = w(3);
  w(6) = w(4);
  w(3) = w(3) + s;
  X = w(3);
  XC = w(1);
  ISTATE = 4;
}

}  // namespace batchrect
