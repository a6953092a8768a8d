#pragma once
// Guards of the time loop against a calculation that cannot end in reasonable time or
// whose state is no longer a number.
#include <cstdint>

#include "solvers/rhs.h"
#include "task/run_state.h"

namespace batchrect {

// Evaluations of the column equations, counted per stage, that one calculation may use.
// A stage evaluation takes between one and two microseconds, so this is about two minutes
// of work; the calculations of an ordinary task need a hundredth of it or less (a 600-minute
// batch of six stages with 12 g trays: about 1.2e5). What exhausts it is a column far
// stiffer than the explicit steps can follow: the steps shrink with the hold-up and grow
// with the flows, and a hold-up of a milligram against 50 g/min would take them days.
inline constexpr double kMaxStageEvaluations = 1.0e8;

// The column equations as the integrator sees them, with a budget: the evaluation that
// would pass it ends the run with error 10 (too much work) at the time it was asked for.
// Each evaluation is also a safe point for a stop on request (SIGINT, SIGTERM).
class WorkLimitedRhs : public Rhs {
 public:
  WorkLimitedRhs(Rhs& equations, Run& run, double max_stage_evaluations)
      : equations_(equations), run_(run), left_(max_stage_evaluations) {}
  void operator()(const double& x, const double* y, double* f) override;
  void formed(const double& x, const ElementWise& form, int n, const double* y, double* f) override;
  // Evaluations made so far.
  std::uint64_t evaluations() const { return evaluations_; }

 private:
  void charge(const double& x);
  Rhs& equations_;
  Run& run_;
  double left_;
  std::uint64_t evaluations_ = 0;
};

// Ends the run with error 10 (breakdown) when the integrated state holds a value that is
// not a finite number: nothing sensible can be printed or integrated from it.
void check_state_is_finite(Run& run);

// After the integration of an interval up to interval_end: ends the run with error 10
// (breakdown) when the state is not finite, when a stage's boiling temperature or
// equilibrium vapour is not a finite number, or when the integrator did not reach the
// interval's end. Any of these would otherwise be printed as the next interval's records,
// frozen at the time the integrator stopped.
void check_interval_result(Run& run, double interval_end);

}  // namespace batchrect
