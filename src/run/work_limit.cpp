/*
 * Guards the integration: evaluations are charged to a budget before they run, and the state can
 * be checked for NaN or infinity.
 */
#include "run/work_limit.h"

#include <cmath>

#include "model/column.h"
#include "run/run_errors.h"

namespace batchrect {

using textio::Value;

void WorkLimitedRhs::operator()(const double& x, const double* y, double* f) {
  left_ -= run_.MTAR;
  // Exactly zero is still allowed: a budget of 2 * MTAR covers two evaluations.
  if (left_ < 0.0) {
    stop_with(run_, RunError::TooMuchWork, {Value::R8(static_cast<double>(run_.calc.TPROC) + x)});
  }
  equations_(x, y, f);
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

}  // namespace batchrect
