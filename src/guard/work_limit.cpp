/*
 * Ends a calculation that uses up its work budget or whose numbers break down. WorkLimitedRhs
 * stands between the integrator and the column equations and charges both forms of evaluation
 * before passing them on; the two checks look at the results afterwards.
 */
#include "guard/work_limit.h"

#include <cmath>

#include "life/stop_request.h"
#include "model/column.h"
#include "task/run_errors.h"

namespace batchrect {

using textio::Value;

// A safe point for a stop, and the evaluation at x taken from the budget.
void WorkLimitedRhs::charge(const double& x) {
  stop_if_requested(run_, static_cast<double>(run_.calc.TPROC) + x);
  // An evaluation costs one unit per stage: with seven stages, a budget of 1e8 lasts for about
  // 14.3 million evaluations. One that uses the budget up exactly still runs.
  left_ -= run_.MTAR;
  if (left_ < 0.0) {
    stop_with(run_, RunError::TooMuchWork, {Value::R8(static_cast<double>(run_.calc.TPROC) + x)});
  }
  ++evaluations_;
}

void WorkLimitedRhs::operator()(const double& x, const double* y, double* f) {
  charge(x);
  equations_(x, y, f);
}

void WorkLimitedRhs::formed(const double& x, const ElementWise& form, int n, const double* y, double* f) {
  charge(x);
  equations_.formed(x, form, n, y, f);
}

void check_state_is_finite(Run& run) {
  const Calculation& c = run.calc;
  const int N = run.MTAR * NKOMP;
  for (int i = 0; i < N; ++i) {
    if (!std::isfinite(c.Y[i])) {
      stop_with(run, RunError::StateNotANumber, {Value::R8(static_cast<double>(c.TPROC) + c.TCUR)});
    }
  }
}

namespace {
bool all_finite(const double* v, int n) {
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(v[i])) return false;
  }
  return true;
}
}  // namespace

void check_interval_result(Run& run, double interval_end) {
  check_state_is_finite(run);
  const Calculation& c = run.calc;
  const Column& col = run.column;
  const bool equilibrium_finite = all_finite(col.TBOIL, run.MTAR) && all_finite(col.YVAP, run.MTAR * NKOMP);
  // The times are compared exactly, so the integrator must set TCUR to interval_end itself, not to
  // a sum that rounds near it.
  if (!equilibrium_finite || c.TCUR != interval_end) {
    stop_with(run, RunError::StateNotANumber, {Value::R8(static_cast<double>(c.TPROC) + c.TCUR)});
  }
}

}  // namespace batchrect
