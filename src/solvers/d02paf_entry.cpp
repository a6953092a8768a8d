#include <cmath>

#include "solvers/d02paf.h"
#include "solvers/d02paf_arrays.h"
#include "solvers/d02paf_call.h"
#include "solvers/machine_constants.h"

namespace batchrect {

namespace {

double sgn(double v) { return v < 0.0 ? -1.0 : 1.0; }

// A fresh start: statistics, step bounds from the caller's options, first step to be sized.
void initialise(D02PAFCall& c) {
  double* STATS = c.STATS;
  STATS[stats::PRECISION] = X02AJF();
  STATS[stats::HMIN] = std::fabs(c.CTRL[ctrl::HMIN]);
  STATS[stats::HMAX] = std::fabs(c.CTRL[ctrl::HMAX]);
  c.CTRL[ctrl::NEXT_STEP] = 0.0;
  c.s = 0;
  c.no_step_accepted = true;
  STATS[stats::SMALLEST_STEP] = STATS[stats::LARGEST_STEP] = STATS[stats::LIMITED_STEPS] = 0.0;
  STATS[stats::LAST_START] = STATS[stats::START_BEFORE] = c.X;
  double M = 0.0;
  for (int i = 0; i < c.N; ++i) {
    if (std::fabs(c.Y[i]) > M) M = std::fabs(c.Y[i]);
  }
  STATS[stats::LARGEST_NORM] = STATS[stats::SMALLEST_NORM] = M;
  STATS[stats::ACCEPTED] = STATS[stats::REJECTED] = STATS[stats::NOISE_COMPONENT] = 0.0;
}

bool refuse(D02PAFCall& c, double code) {
  c.CTRL[ctrl::MODE] = code;
  return false;
}

// A quick re-entry's work array must still hold rows 1 to N of the columns the step uses, up
// to the noise flags in column 7 or later; otherwise the step would read and write outside
// it. With no equations nothing of it is touched.
bool rows_fit(D02PAFCall& c, const int& NCW) {
  if (c.N <= 0 || (NCW >= 7 && c.LDW >= c.N)) return true;
  return refuse(c, -1.0);
}

// Weights (and floors) of the per-component accuracy controls; they also move the flag column.
bool column_checks(D02PAFCall& c, const int& NCW) {
  if (NCW < 8) return refuse(c, -1.0);
  c.k = 8;
  const double* w7 = c.col(7);
  for (int i = 0; i < c.N; ++i) {
    if (!(w7[i] > 0.0)) return refuse(c, -5.0);
  }
  if (c.CTRL[ctrl::ACCURACY] != 4.0) {
    if (NCW < 9) return refuse(c, -1.0);
    c.k = 9;
    const double* w8 = c.col(8);
    for (int i = 0; i < c.N; ++i) {
      if (c.Y[i] == 0.0 && w8[i] <= 0.0) return refuse(c, -6.0);
    }
  }
  return true;
}

// Resuming with a point interrupt requested: where X, the last two accepted steps, XFIN and
// the point REQ[POINT] lie. Returns true to go on; every other outcome clears REQ[STEP_POINT].
bool point_checks(D02PAFCall& c) {
  const double X = c.X;
  const double XFIN = c.XFIN;
  const double x1 = c.STATS[stats::LAST_START];
  const double x0 = c.STATS[stats::START_BEFORE];
  const double P = c.REQ[req::POINT];
  auto stop = [&](double code) {
    c.REQ[req::STEP_POINT] = 0.0;
    return refuse(c, code);
  };
  if (X == x0 || X == x1) return stop(-14.0);
  if ((X >= x1 && x1 < x0) || (X < x1 && x1 >= x0)) return stop(-14.0);
  if (X == XFIN) {
    c.CTRL[ctrl::FIRST_STEP] = c.CTRL[ctrl::NEXT_STEP] = 0.0;
    return stop(2.0);
  }
  if (sgn(XFIN - X) != sgn(X - x0)) return stop(-14.0);
  if (P != XFIN && P != x0 && sgn(P - x0) == sgn(P - XFIN)) return stop(-15.0);
  // The point lies within the last steps: deliver it at once.
  if (P == X || P == x0 || sgn(P - x0) != sgn(P - X)) return stop(6.0);
  return true;
}

bool option_checks(D02PAFCall& c, const int& NCW) {
  double* CTRL = c.CTRL;
  double* REQ = c.REQ;
  double* STEPC = c.STEPC;
  const double kind = CTRL[ctrl::ACCURACY];
  if (kind != 0.0 && kind != 1.0 && kind != 2.0 && kind != 3.0 && kind != 4.0) {
    return refuse(c, -4.0);
  }
  if (kind >= 3.0 && !column_checks(c, NCW)) return false;

  if (STEPC[stepc::EXPONENT] != 0.0 && STEPC[stepc::EXPONENT] != 1.0) return refuse(c, -7.0);
  if (STEPC[stepc::EXPONENT] == 1.0) c.p = c.pe = 0.2;

  if (STEPC[stepc::GROWTH] < 0.0 || STEPC[stepc::SAFETY] < 0.0) return refuse(c, -8.0);
  if (STEPC[stepc::GROWTH] == 0.0) STEPC[stepc::GROWTH] = 2.0;
  if (STEPC[stepc::SAFETY] == 0.0) STEPC[stepc::SAFETY] = 0.8;
  if (!(STEPC[stepc::SAFETY] < 1.0 && STEPC[stepc::GROWTH] > 1.0 &&
        1.0 / STEPC[stepc::SAFETY] < STEPC[stepc::GROWTH])) {
    return refuse(c, -8.0);
  }

  if (REQ[req::BUDGET] < 0.0) return refuse(c, -9.0);
  if (REQ[req::BUDGET] > 0.0) c.budget = true;

  if (REQ[req::NORM_LIMIT] != 0.0) {
    if (!(REQ[req::NORM_LIMIT] > 0.0)) return refuse(c, -10.0);
    if (!(c.STATS[stats::LARGEST_NORM] < REQ[req::NORM_LIMIT])) {
      REQ[req::NORM_LIMIT] = 0.0;
      return refuse(c, -11.0);
    }
  }

  if (REQ[req::TARGETS] != 0.0) {
    if (NCW < 10) return refuse(c, -1.0);
    c.k = (kind == 3.0) ? 11 : 8;
    if (NCW < c.k) return refuse(c, -1.0);
    const double* target = c.col(9);
    for (int i = 0; i < c.N; ++i) {
      if (c.Y[i] == target[i]) {
        REQ[req::TARGETS] = 0.0;
        return refuse(c, -12.0);
      }
    }
    double* closest = c.col(10);
    for (int i = 0; i < c.N; ++i) closest[i] = c.Y[i];
  }
  return true;
}

// A point interrupt requested at a start or a resumption.
bool point_request(D02PAFCall& c) {
  double* REQ = c.REQ;
  if (!(REQ[req::STEP_POINT] < 0.0)) return true;
  if (c.CTRL[ctrl::MODE] > 1.0) return point_checks(c);
  const double X = c.X;
  const double XFIN = c.XFIN;
  const double P = REQ[req::POINT];
  if (X == XFIN && P == X) {
    REQ[req::STEP_POINT] = 0.0;
    c.CTRL[ctrl::FIRST_STEP] = c.CTRL[ctrl::NEXT_STEP] = 0.0;
    return refuse(c, 2.0);
  }
  if (X != XFIN && ((X < P && P <= XFIN) || (XFIN < P && P <= X))) return true;
  REQ[req::STEP_POINT] = 0.0;
  return refuse(c, (X != XFIN && c.refused) ? -14.0 : -13.0);
}

bool step_bounds(D02PAFCall& c) {
  double* CTRL = c.CTRL;
  double* STATS = c.STATS;
  if (CTRL[ctrl::HMAX] != 0.0 && std::fabs(CTRL[ctrl::HMIN]) >= std::fabs(CTRL[ctrl::HMAX])) {
    return refuse(c, -16.0);
  }
  const double span = std::fabs(c.XFIN - c.X);
  const double floor = span * (X02AJF() * 2.0);
  STATS[stats::HMIN] = std::fabs(CTRL[ctrl::HMIN]) >= floor ? std::fabs(CTRL[ctrl::HMIN]) : floor;
  // The first step of a fresh start covers at most half the interval.
  const double q = CTRL[ctrl::MODE] < 2.0 ? 0.5 : 1.0;
  STATS[stats::HMAX] = span * q;
  if (CTRL[ctrl::HMAX] != 0.0 && std::fabs(CTRL[ctrl::HMAX]) < STATS[stats::HMAX]) {
    STATS[stats::HMAX] = std::fabs(CTRL[ctrl::HMAX]);
  }
  if (CTRL[ctrl::MODE] < 2.0) c.evaluate_here();
  return true;
}

}  // namespace

bool d02paf_entry(D02PAFCall& c, const int& NCW) {
  double* CTRL = c.CTRL;
  double* REQ = c.REQ;

  c.x_start = c.X;
  if (CTRL[ctrl::MODE] == 7.0) {
    c.damping = (c.STATS[stats::REJECTED_AT_START] != 0.0);
    CTRL[ctrl::MODE] = 1.0;
  } else {
    c.STATS[stats::REJECTED_AT_START] = 0.0;
  }

  // Quick re-entry after an every-step or a point interrupt: bounds and f are kept, and the
  // size checks below are skipped, so the work array is checked just before its rows are
  // first read or written.
  if (CTRL[ctrl::MODE] != 0.0 && REQ[req::BUDGET] == 0.0 && REQ[req::NORM_LIMIT] == 0.0 &&
      REQ[req::TARGETS] == 0.0) {
    if (CTRL[ctrl::MODE] == 5.0 && REQ[req::STEP_POINT] > 0.0) {
      c.quick = true;
      if (CTRL[ctrl::ACCURACY] >= 3.0) return rows_fit(c, NCW) && column_checks(c, NCW);
      return c.X == c.XFIN || rows_fit(c, NCW);  // at XFIN the call returns without a step
    }
    if (CTRL[ctrl::MODE] == 6.0 && REQ[req::STEP_POINT] < 0.0) {
      c.quick = true;
      if (CTRL[ctrl::ACCURACY] >= 3.0 && !(rows_fit(c, NCW) && column_checks(c, NCW))) return false;
      return point_checks(c) && rows_fit(c, NCW);
    }
  }

  if (NCW < 7 || c.N <= 0 || c.LDW < c.N) return refuse(c, -1.0);
  if (c.TOL <= 0.0) return refuse(c, -2.0);

  const double mode = CTRL[ctrl::MODE];
  if (mode == 0.0) {
    CTRL[ctrl::ACCURACY] = CTRL[ctrl::HMIN] = CTRL[ctrl::HMAX] = CTRL[ctrl::FIRST_STEP] = 0.0;
    REQ[req::BUDGET] = REQ[req::NORM_LIMIT] = REQ[req::TARGETS] = REQ[req::STEP_POINT] = 0.0;
    c.STEPC[stepc::EXPONENT] = 0.0;
    c.STEPC[stepc::GROWTH] = 2.0;
    c.STEPC[stepc::SAFETY] = 0.8;
    initialise(c);
    return step_bounds(c);
  }
  if (mode == 1.0) {
    initialise(c);
  } else if (mode < 2.0 || mode > 6.0) {
    return refuse(c, -3.0);
  } else {
    // A continuation must start where the last accepted steps left off and go on the same way.
    const double X = c.X;
    const double XFIN = c.XFIN;
    const double x1 = c.STATS[stats::LAST_START];
    const double x0 = c.STATS[stats::START_BEFORE];
    bool refused = (X < x1 && x1 >= x0) || (X >= x1 && x1 < x0);
    if (!refused) {
      refused = !(X == XFIN || (X >= x1 && XFIN >= X) || (X < x1 && XFIN < X));
    }
    if (refused) {
      CTRL[ctrl::MODE] = 1.0;
      c.refused = true;
      initialise(c);
    }
  }
  if (!option_checks(c, NCW)) return false;
  if (!point_request(c)) return false;
  return step_bounds(c);
}

void D02PAF(double& X, const double& XFIN, const int& N, double* Y, double* CTRL, const double& TOL,
            Rhs& FCN, double* REQ, double* STEPC, double* STATS, double* W, const int& LDW,
            const int& NCW, D02PAFState& state) {
  D02PAFCall call{X, XFIN, N, Y, CTRL, TOL, FCN, REQ, STEPC, STATS, W, LDW, state};
  if (d02paf_entry(call, NCW)) d02paf_loop(call);
  // A budget run down to exactly nothing reads -1.
  if (call.budget && REQ[req::BUDGET] == 0.0) REQ[req::BUDGET] = -1.0;
}

}  // namespace batchrect
