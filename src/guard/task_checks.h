#pragma once
// The conditions of the numbered errors that can be known before computing, shared by
// the run (which stops at the first) and by --check (which lists every one).
#include <cmath>
#include <cstdint>

#include "task/run_state.h"

namespace batchrect {

// Error 5: the header's counts and hold-up.
inline bool first_line_incorrect(const Run& run) { return run.NCALC <= 0 || run.LZ < 0.0 || run.MTAR < 2; }
// Error 9: a column the model cannot hold.
inline bool too_many_stages(const Run& run) { return run.MTAR > MAXTAR; }
inline bool no_tray(const Run& run) { return run.MTAR < 3; }
inline bool no_hold_up(const Run& run) { return !(run.LZ > 0.0); }
// Error 4: final time and interval count.
inline bool times_incorrect(const Calculation& c) { return c.TEND < 0.0 || c.NSTEP <= 0; }
// Error 7: more chart points than the chart holds.
inline bool chart_over_capacity(const Run& run) {
  return static_cast<std::int64_t>(run.NPT) + run.calc.NSTEP > MAXPT;
}
// Error 3: reflux above vapour.
inline bool reflux_above_vapour(const Calculation& c) { return !(c.FL <= c.QP); }
// Error 12: a flow no column has, a negative or non-finite vapour or reflux flow. Tested
// after error 3, so only flows with FL <= QP come to it.
inline bool flows_impossible(const Calculation& c) {
  return !(std::isfinite(c.QP) && std::isfinite(c.FL) && c.QP >= 0.0 && c.FL >= 0.0);
}
// Error 1, 2 and 6: the initial state.
inline bool cube_amount_negative(double LKUB) { return LKUB < 0.0; }
inline bool process_time_negative(float TPROC) { return TPROC < 0.0f; }
inline bool cube_runs_dry(const Calculation& c, double LKUB) { return !((c.QP - c.FL) * c.TEND < LKUB); }
// Error 7: a stage's percentages, added up in order, do not make 100 within the tolerance.
inline constexpr double kSumTolerance = 1.0e-5;
inline bool sum_is_off(double S) { return std::fabs(S / 100.0 - 1.0) >= kSumTolerance; }

}  // namespace batchrect
