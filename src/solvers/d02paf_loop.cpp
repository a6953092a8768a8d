// The integration loop: from the start of a step sequence to a return. Each attempt takes a
// Merson step, tests its error (or applies the noise rule), sizes the next step, and accepts
// the step or rejects it; after an accepted step the interrupts are checked, after a rejection
// a held interrupt backs up. Every end of the call after a step is one `Ending`, applied in
// one place; a call that starts at XFIN ends before the loop (`starts_at_xfin`).
#include <cmath>

#include "solvers/d02paf_arrays.h"
#include "solvers/d02paf_call.h"
#include "solvers/d02yaf.h"
#include "solvers/first_step.h"
#include "solvers/merson_error_test.h"

namespace batchrect {

namespace {

// Zero counts as positive.
double sgn(double v) { return v < 0.0 ? -1.0 : 1.0; }

// |a| with the sign of b.
double SIGN(double a, double b) { return b >= 0.0 ? std::fabs(a) : -std::fabs(a); }

void copy_column(double* to, const double* from, int N) {
  for (int i = 0; i < N; ++i) to[i] = from[i];
}

double max_abs(const double* v, int N) {
  double M = 0.0;
  for (int i = 0; i < N; ++i) {
    if (std::fabs(v[i]) > M) M = std::fabs(v[i]);
  }
  return M;
}

// How a call ends. None of these is reported as a code: CTRL[MODE] keeps the mode of the
// integration unless the ending sets it (a landing, an interrupt).
enum class Ending {
  Landed,            // X = XFIN exactly, CTRL[MODE] = 2
  Interrupt,         // CTRL[MODE] holds the interrupt's code; its request is cleared
  BudgetSpent,       // X and Y at the last accepted point
  BudgetSpentEarly,  // during the first step or before two accepted steps: Y from column 4
  FirstStepFailed,   // the first step cannot be reduced further: Y from column 4
  StepVanished,      // the first step became 0 or NaN: X unchanged, Y from column 2
  SmallStep,         // the step needed is below HMIN: X and Y as the last step left them
  PassedXfin,        // a re-entry's first step went past XFIN: X and Y at the point reached
  SignChanged,       // a protected component changed sign: Y holds the step's result
};

// What an attempt leads to.
enum class After {
  NextStep,       // go on from the point reached: the landing check, then a step
  RetryFirstStep, // redo the first step from X with its new size
  BackedUp,       // step again at once from the start of the last accepted step
  Ended,          // the call is over; the loop's `ending` says how
};

// What the error test (or the noise rule) and the step control make of an attempt.
enum class Sizing {
  Decide,          // accept the step if the proposal Hn is no smaller than H, else reject it
  RetryFirstStep,  // redo the first step from X with its new size
  Ended,           // the call is over; the loop's `ending` says how
};

// The working values of one call of the loop.
struct Loop {
  explicit Loop(D02PAFCall& c)
      : call(c),
        X(c.X),
        XFIN(c.XFIN),
        N(c.N),
        Y(c.Y),
        CTRL(c.CTRL),
        REQ(c.REQ),
        STEPC(c.STEPC),
        STATS(c.STATS),
        HMIN(c.STATS[stats::HMIN]),
        HMAX(c.STATS[stats::HMAX]),
        H(c.CTRL[ctrl::NEXT_STEP]),
        sizing_first_step(c.state.first_step_mark),
        s(c.s) {}

  D02PAFCall& call;
  double& X;
  const double& XFIN;
  const int N;
  double* Y;
  double* CTRL;
  double* REQ;
  double* STEPC;
  double* STATS;
  const double HMIN;
  const double HMAX;
  double& H;  // the step to try next is always where the caller finds it, in CTRL[NEXT_STEP]
  bool& sizing_first_step;  // the first step of an integration is being sized; kept between calls
  int& s;       // accepted steps since the integration (re)started, or a held interrupt

  double Hn = 0.0;    // the proposed next step
  double phi = 0.0;   // the step factor of the error test
  int c = 0;          // the component behind a noise result, or 0
  double rho = 1.0;   // the landing ratio
  bool landing = false;
  bool reduced = false;  // the first step was reduced in this call
  bool halved = false;   // the first step was halved by the noise rule
  // A first step sized in a continuation or a quick re-entry may reach XFIN (HMAX is then
  // the whole interval or more) without being the landing step.
  bool first_step_of_continuation = false;
  int interrupt = 0;  // the code of the interrupt that ends the call
  Ending ending = Ending::Landed;

  double* col(int j) const { return call.col(j); }
  After end(Ending e) {
    ending = e;
    return After::Ended;
  }
  Sizing end_sizing(Ending e) {
    ending = e;
    return Sizing::Ended;
  }
};

// --- Start ---------------------------------------------------------------------------------

// A continuation with a usable step goes on where the last call left off: the step counter
// moves on and the next step is checked for landing first.
bool continues_integration(Loop& L) {
  if (L.CTRL[ctrl::MODE] == 0.0) return false;
  if (L.CTRL[ctrl::MODE] == 1.0) L.H = L.CTRL[ctrl::FIRST_STEP];
  if (L.H != 0.0 && sgn(L.H) != sgn(L.XFIN - L.X)) L.H = 0.0;
  if (L.CTRL[ctrl::MODE] >= 2.0 && std::fabs(L.H) >= L.HMIN) {
    if (L.s < 2) ++L.s;
    return true;
  }
  return false;
}

// Otherwise the integration (re)starts with the first-step phase: the caller's step or an
// estimate, within the step bounds.
void begin_first_step(Loop& L) {
  D02PAFCall& call = L.call;
  L.first_step_of_continuation = L.CTRL[ctrl::MODE] >= 2.0;
  L.s = 0;
  L.sizing_first_step = true;
  if (L.H == 0.0) {
    L.CTRL[ctrl::MODE] = 1.0;
    L.H = first_step_estimate(L.CTRL[ctrl::ACCURACY], L.X, L.XFIN, L.N, L.Y, call.W, call.LDW,
                              call.TOL, call.pe);
  }
  copy_column(L.col(4), L.Y, L.N);
  copy_column(L.col(5), L.col(1), L.N);
  if (std::fabs(L.H) < L.HMIN) L.H = SIGN(L.HMIN, L.XFIN - L.X);
  if (std::fabs(L.H) > L.HMAX) L.H = SIGN(L.HMAX, L.H);
  L.halved = false;
}

// --- One attempt ---------------------------------------------------------------------------

// Under the per-component relative control a component without a floor (W(i, 8) <= 0) must
// keep its sign over a step.
bool changed_sign(double now, double before) { return (now >= 0.0) != (before >= 0.0); }

bool protected_component_changed_sign(const Loop& L, const double* now, const double* before) {
  if (L.CTRL[ctrl::ACCURACY] != 3.0) return false;
  const double* w8 = L.col(8);
  for (int i = 0; i < L.N; ++i) {
    if (w8[i] <= 0.0 && changed_sign(now[i], before[i])) return true;
  }
  return false;
}

// A step of NaN makes every component NaN. Whether the sign test then ends the call, seen from
// the values at X before that step is taken.
bool sign_test_stops_a_nan_step(const Loop& L, const double* at_x) {
  if (L.CTRL[ctrl::ACCURACY] != 3.0) return false;
  const double* w8 = L.col(8);
  for (int i = 0; i < L.N; ++i) {
    if (w8[i] <= 0.0 && changed_sign(std::nan(""), at_x[i])) return true;
  }
  return false;
}

// The Merson step from X. False when a protected component changed sign.
bool take_merson_step(Loop& L) {
  D02PAFCall& call = L.call;
  D02YAF(L.X, L.H, L.N, L.Y, call.FCN, call.W, call.LDW, call.k);
  if (call.budget) L.REQ[req::BUDGET] -= 4.0;
  return !protected_component_changed_sign(L, L.Y, L.col(2));
}

// The first step while it is being sized: redone with the proposed size while that is at
// least STEPC[GROWTH]^2 times larger (up to HMAX); a step whose error is far too large is cut to at
// least a tenth of H/STEPC[GROWTH].
Sizing size_first_step(Loop& L) {
  D02PAFCall& call = L.call;
  if (call.budget && L.REQ[req::BUDGET] <= 0.0) return L.end_sizing(Ending::BudgetSpentEarly);
  const double grow = L.STEPC[stepc::GROWTH];
  if (std::fabs(L.H) <= std::fabs(L.Hn)) {
    if (std::fabs(L.H) * grow <= L.HMAX) {
      if (std::fabs(L.Hn) > L.HMAX) L.Hn = SIGN(L.HMAX, L.Hn);
      if (!L.reduced && std::fabs(L.H) * (grow * grow) <= std::fabs(L.Hn)) {
        L.H = L.Hn;
        return Sizing::RetryFirstStep;
      }
    }
    L.sizing_first_step = false;
    return Sizing::Decide;
  }
  if (std::fabs(L.H) <= L.HMIN) return L.end_sizing(Ending::FirstStepFailed);
  double t = L.H / grow;
  if (std::fabs(t) < std::fabs(L.Hn)) {
    L.sizing_first_step = false;
    return Sizing::Decide;  // rejected in the ordinary way
  }
  t = 0.1 * t;
  if (std::fabs(t) > std::fabs(L.Hn)) L.Hn = t;
  L.H = L.Hn;
  if (std::fabs(L.H) < L.HMIN) L.H = SIGN(L.HMIN, L.XFIN - L.X);
  // A solution that overflowed makes the error test NaN and so the first step NaN. Redone, it
  // fails the same way every time: where no budget runs out and the sign test does not end the
  // call, the first step has vanished.
  if (std::isnan(L.H) && !call.budget && !sign_test_stops_a_nan_step(L, L.col(2))) {
    return L.end_sizing(Ending::StepVanished);
  }
  L.reduced = true;
  return Sizing::RetryFirstStep;
}

// Step control: the proposed next step from the factor, and the first step's own sizing.
Sizing propose_next_step(Loop& L) {
  L.Hn = L.phi * L.H;
  if (!L.sizing_first_step) return Sizing::Decide;
  return size_first_step(L);
}

// The noise rule: the error estimates are rounding noise. The first step grows tenfold up to
// HMAX (or is halved once after a reduction); later steps may double when the same component
// is noise again.
Sizing noise_rule(Loop& L) {
  L.phi = L.rho;
  if (L.sizing_first_step) {
    if (L.reduced) {
      if (L.halved) return L.end_sizing(Ending::FirstStepFailed);
      L.halved = true;
      L.H = L.H / 2.0;
      L.reduced = true;
      return Sizing::RetryFirstStep;
    }
    if (std::fabs(L.H) != L.HMAX) {
      // A step of 0 (on an interval so short that HMIN underflows to 0) or of NaN stays what
      // it is when grown tenfold: the first step has vanished.
      if (L.H == 0.0 || std::isnan(L.H)) return L.end_sizing(Ending::StepVanished);
      L.H = 10.0 * L.H;
      if (std::fabs(L.H) > L.HMAX) L.H = SIGN(L.HMAX, L.H);
      return Sizing::RetryFirstStep;
    }
    L.Hn = L.H;
    L.sizing_first_step = false;
    return Sizing::Decide;
  }
  if (L.c == static_cast<int>(L.STATS[stats::NOISE_COMPONENT] + 0.1) && !L.landing &&
      std::fabs(L.H) != L.HMAX) {
    L.phi = L.STEPC[stepc::GROWTH];
  }
  return propose_next_step(L);
}

// The error test of the step just taken, then the noise rule or the step control.
Sizing test_error_and_size(Loop& L) {
  D02PAFCall& call = L.call;
  const ErrorTestResult t = merson_error_test(L.CTRL[ctrl::ACCURACY], L.N, L.Y, call.W, call.LDW,
                                              call.k, call.TOL, call.p);
  L.c = t.c;
  L.phi = t.phi;
  return t.noise ? noise_rule(L) : propose_next_step(L);
}

// Redo the first step from the values at X with its new size.
void retry_first_step(Loop& L) {
  copy_column(L.Y, L.col(2), L.N);
  L.STATS[stats::REJECTED] += 1.0;
  copy_column(L.col(4), L.col(2), L.N);
  copy_column(L.col(5), L.col(3), L.N);
}

// --- Acceptance ----------------------------------------------------------------------------

// The accepted step's size in the statistics; the first acceptance after a fresh start or a
// backup starts them afresh.
void record_step_size(Loop& L) {
  D02PAFCall& call = L.call;
  if (call.no_step_accepted) {
    call.no_step_accepted = false;
    L.CTRL[ctrl::FIRST_STEP] = L.STATS[stats::SMALLEST_STEP] = L.STATS[stats::LARGEST_STEP] = L.H;
  } else {
    if (std::fabs(L.STATS[stats::SMALLEST_STEP]) > std::fabs(L.H)) {
      L.STATS[stats::SMALLEST_STEP] = L.H;
    }
    if (std::fabs(L.STATS[stats::LARGEST_STEP]) < std::fabs(L.H)) {
      L.STATS[stats::LARGEST_STEP] = L.H;
    }
  }
}

// The next step after an acceptance: the proposal with the safety factor, averaged after a
// rejection, within the growth limit and the step bounds. After the landing step it is the
// larger of the step before the shortening and the new proposal.
void choose_step_after_acceptance(Loop& L) {
  if (L.Hn == L.H && std::fabs(L.Hn) == L.HMAX) return;  // a step of HMAX is kept
  D02PAFCall& call = L.call;
  L.Hn = L.Hn * L.STEPC[stepc::SAFETY];
  if (L.landing || std::fabs(L.H) == L.HMAX) L.STATS[stats::LIMITED_STEPS] += 1.0;
  if (call.damping) {
    call.damping = false;
    L.Hn = (L.Hn + L.H) * 0.5;
  }
  if (L.landing) {
    L.H = L.rho * L.H;
    if (std::fabs(L.Hn) > std::fabs(L.H)) L.H = L.Hn;
  } else {
    if (std::fabs(L.STEPC[stepc::GROWTH] * L.H) < std::fabs(L.Hn)) {
      L.Hn = L.STEPC[stepc::GROWTH] * L.H;
    }
    if (std::fabs(L.Hn) > L.HMAX) L.Hn = SIGN(L.HMAX, L.Hn);
    if (std::fabs(L.Hn) < L.HMIN) L.Hn = SIGN(L.HMIN, L.XFIN - L.X);
    L.H = L.Hn;
  }
}

// Interrupt check after an accepted step: the code of the first request that fires, or 0.
int interrupt_raised(const Loop& L) {
  const double* REQ = L.REQ;
  if (REQ[req::TARGETS] != 0.0) {
    // A component reached or crossed its target during the step.
    const double* target = L.col(9);
    const double* old = L.col(2);
    for (int i = 0; i < L.N; ++i) {
      if (L.Y[i] == target[i] || ((L.Y[i] >= target[i]) != (old[i] >= target[i]))) return 3;
    }
  }
  if (REQ[req::NORM_LIMIT] != 0.0 && L.STATS[stats::LARGEST_NORM] >= REQ[req::NORM_LIMIT]) return 4;
  if (REQ[req::STEP_POINT] > 0.0) return 5;
  if (REQ[req::STEP_POINT] < 0.0 &&
      !((REQ[req::POINT] >= L.X && L.XFIN >= L.X) || (REQ[req::POINT] < L.X && L.XFIN < L.X))) {
    return 6;
  }
  return 0;
}

// The largest and smallest of max |y| at the accepted points.
void track_solution(Loop& L) {
  const double M = max_abs(L.Y, L.N);
  if (M > L.STATS[stats::LARGEST_NORM]) L.STATS[stats::LARGEST_NORM] = M;
  if (M < L.STATS[stats::SMALLEST_NORM]) L.STATS[stats::SMALLEST_NORM] = M;
}

// Each component's value closest to its target so far.
void track_targets(Loop& L) {
  if (L.REQ[req::TARGETS] == 0.0) return;
  const double* target = L.col(9);
  double* closest = L.col(10);
  for (int i = 0; i < L.N; ++i) {
    if (std::fabs(L.Y[i] - target[i]) < std::fabs(closest[i] - target[i])) closest[i] = L.Y[i];
  }
}

// After an accepted step, in this order: the budget, the landing, a held interrupt, the
// interrupt check; otherwise the integration goes on.
After after_acceptance(Loop& L, bool reached_xfin, bool beyond_interval, double h_taken) {
  D02PAFCall& call = L.call;
  if (call.budget) {
    L.REQ[req::BUDGET] -= 1.0;
    if (L.REQ[req::BUDGET] <= 0.0) return L.end(Ending::BudgetSpent);
  }
  if (L.landing) return L.end(Ending::Landed);
  if (L.s < 0) {
    // The interrupt held since the first accepted step: s = -1 ... -4 hold codes 3 ... 6.
    L.interrupt = 2 - L.s;
    return L.end(Ending::Interrupt);
  }
  if (const int code = interrupt_raised(L); code != 0) {
    L.CTRL[ctrl::MODE] = static_cast<double>(code);
    if (L.s != 0) {
      L.interrupt = code;
      return L.end(Ending::Interrupt);
    }
    // The first accepted step of the integration: hold the interrupt for one step.
    L.s = 2 - code;
    return After::NextStep;
  }
  // Nothing can end the call from here on its own: no budget runs, no interrupt fired and
  // none is held, and the next acceptance would find the same again.
  if (!call.budget) {
    // The first step sized in a continuation reached XFIN without being the landing step.
    // The landing step from there has length 0 and a landing ratio of 1/0: the next step is
    // NaN and would be rejected every time, so the call ends as the landing it is. Where a
    // protected component would fail the sign test on that NaN step, the steps end the call
    // themselves. A step longer than the interval (a quick re-entry keeps the last call's
    // HMAX) went past XFIN, and the steps after it would only walk further away: the call ends
    // where that step ended.
    if (reached_xfin && beyond_interval) return L.end(Ending::PassedXfin);
    if (reached_xfin && !(L.X == L.XFIN && sign_test_stops_a_nan_step(L, L.Y))) {
      return L.end(Ending::Landed);
    }
    // A step of length 0 was accepted and the next is 0 again (HMAX or HMIN is 0): X would
    // never move, so the step is too small.
    if (h_taken == 0.0 && L.H == 0.0) return L.end(Ending::SmallStep);
  }
  if (L.s < 2) ++L.s;
  return After::NextStep;
}

// The step is accepted: X moves on, the next step is chosen, f is evaluated at the new point.
After accept_step(Loop& L) {
  double* STATS = L.STATS;
  const double x_from = L.X;
  const double h_taken = L.H;
  STATS[stats::START_BEFORE] = STATS[stats::LAST_START];
  STATS[stats::LAST_START] = L.X;
  L.X = L.X + L.H;
  STATS[stats::NOISE_COMPONENT] = static_cast<double>(L.c);
  STATS[stats::ACCEPTED] += 1.0;
  const bool reached_xfin =
      L.first_step_of_continuation && !L.landing && (L.X - L.XFIN) * sgn(L.XFIN - x_from) >= 0.0;
  // Past XFIN by rounding a step of the whole interval still lands; a longer one does not.
  const bool beyond_interval = std::fabs(h_taken) > std::fabs(L.XFIN - x_from);
  L.first_step_of_continuation = false;

  record_step_size(L);
  choose_step_after_acceptance(L);
  track_solution(L);
  L.call.FCN(L.X, L.Y, L.col(1));
  track_targets(L);
  return after_acceptance(L, reached_xfin, beyond_interval, h_taken);
}

// --- Rejection -----------------------------------------------------------------------------

// Back up to the start of the step that raised the held interrupt, and retry it with half its
// size as a new first accepted step.
After back_up(Loop& L) {
  D02PAFCall& call = L.call;
  if (L.REQ[req::BUDGET] < 0.0) return L.end(Ending::BudgetSpentEarly);  // the budget is overdrawn
  L.H = (L.X - L.STATS[stats::LAST_START]) * 0.5;
  if (std::fabs(L.H) < L.HMIN) return L.end(Ending::SmallStep);
  L.X = L.STATS[stats::LAST_START];
  copy_column(L.Y, L.col(4), L.N);
  copy_column(L.col(1), L.col(5), L.N);
  L.STATS[stats::REJECTED] += 2.0;
  call.no_step_accepted = true;
  L.s = 0;
  return After::BackedUp;
}

// The step is rejected: the values at X are restored and the step shrinks, to no less than
// 1/STEPC[GROWTH] of itself; the next acceptance averages the old and the new step.
After reject_step(Loop& L) {
  D02PAFCall& call = L.call;
  L.rho = 1.0;
  L.landing = false;
  if (L.s < 0) return back_up(L);
  call.damping = true;
  if (L.X == call.x_start) L.STATS[stats::REJECTED_AT_START] = 1.0;
  L.Hn = L.Hn * L.STEPC[stepc::SAFETY];
  L.STATS[stats::REJECTED] += 1.0;
  copy_column(L.Y, L.col(2), L.N);
  copy_column(L.col(3), L.col(5), L.N);
  copy_column(L.col(2), L.col(4), L.N);
  const double t = L.H / L.STEPC[stepc::GROWTH];
  if (std::fabs(t) > std::fabs(L.Hn)) L.Hn = t;
  L.H = L.Hn;
  if (std::fabs(L.H) < L.HMIN) return L.end(Ending::SmallStep);
  // A solution that overflowed makes the error test NaN and so the next step NaN, which is
  // rejected every time: where no budget runs out and the sign test does not end the call, a
  // NaN step counts as too small.
  if (std::isnan(L.H) && !call.budget && !sign_test_stops_a_nan_step(L, L.Y)) {
    return L.end(Ending::SmallStep);
  }
  if (call.budget && L.REQ[req::BUDGET] <= 0.0) {
    return L.end(L.s < 2 ? Ending::BudgetSpentEarly : Ending::BudgetSpent);
  }
  return After::NextStep;
}

// --- The loop ------------------------------------------------------------------------------

// One attempt: a Merson step, its error test or the noise rule with the step control, then
// acceptance or rejection.
After attempt_step(Loop& L) {
  if (!take_merson_step(L)) return L.end(Ending::SignChanged);
  switch (test_error_and_size(L)) {
    case Sizing::RetryFirstStep:
      return After::RetryFirstStep;
    case Sizing::Ended:
      return After::Ended;
    case Sizing::Decide:
      break;
  }
  return std::fabs(L.H) <= std::fabs(L.Hn) ? accept_step(L) : reject_step(L);
}

// The landing check before the next step: a step that would reach or pass XFIN is shortened
// to end there. The start of the coming step is saved in columns 4 and 5.
void check_landing(Loop& L) {
  if ((L.X + L.H - L.XFIN) * sgn(L.XFIN - L.X) >= 0.0) {
    L.H = L.XFIN - L.X;
    L.rho = std::fabs(L.STATS[stats::LAST_START] - L.X) / std::fabs(L.H);
    L.landing = true;
  }
  copy_column(L.col(4), L.col(2), L.N);
  copy_column(L.col(5), L.col(3), L.N);
}

// The state each ending leaves.
void finish(Loop& L, Ending e) {
  switch (e) {
    case Ending::Landed:
      L.CTRL[ctrl::MODE] = 2.0;
      L.X = L.XFIN;
      break;
    case Ending::Interrupt:
      // A delivered interrupt clears its own request; the every-step one stays.
      if (L.interrupt == 3) L.REQ[req::TARGETS] = 0.0;
      if (L.interrupt == 4) L.REQ[req::NORM_LIMIT] = 0.0;
      if (L.interrupt == 6) L.REQ[req::STEP_POINT] = 0.0;
      break;
    case Ending::BudgetSpentEarly:
    case Ending::FirstStepFailed:
      copy_column(L.Y, L.col(4), L.N);
      L.STATS[stats::REJECTED] += 1.0;
      break;
    case Ending::StepVanished:
      copy_column(L.Y, L.col(2), L.N);
      break;
    case Ending::BudgetSpent:
    case Ending::SmallStep:
    case Ending::PassedXfin:
    case Ending::SignChanged:
      break;
  }
}

// Started at XFIN: nothing to integrate, and the call ends before any step: CTRL[MODE] = 2, or
// the argument error -17 when it asks to go on from XFIN with no step at all.
bool starts_at_xfin(D02PAFCall& call) {
  if (call.X != call.XFIN) return false;
  double* CTRL = call.CTRL;
  if (CTRL[ctrl::MODE] == 2.0 && CTRL[ctrl::NEXT_STEP] == 0.0) {
    CTRL[ctrl::MODE] = -17.0;
    return true;
  }
  CTRL[ctrl::FIRST_STEP] = CTRL[ctrl::NEXT_STEP] = 0.0;
  CTRL[ctrl::MODE] = 2.0;
  return true;
}

}  // namespace

void d02paf_loop(D02PAFCall& call) {
  if (starts_at_xfin(call)) return;
  Loop L(call);
  bool landing_check = continues_integration(L);
  if (!landing_check) begin_first_step(L);
  for (;;) {
    if (landing_check) check_landing(L);
    switch (attempt_step(L)) {
      case After::NextStep:
        landing_check = true;
        break;
      case After::RetryFirstStep:
        retry_first_step(L);
        landing_check = false;
        break;
      case After::BackedUp:
        landing_check = false;
        break;
      case After::Ended:
        finish(L, L.ending);
        return;
    }
  }
}

}  // namespace batchrect
