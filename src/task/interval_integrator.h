#pragma once
// An integrator other than the exact path's, chosen on the command line: it advances the
// column's state over one output interval at a time, and may end a calculation early where
// an end condition is met.
namespace batchrect {

struct Run;

class IntervalIntegrator {
 public:
  virtual ~IntervalIntegrator() = default;
  // Before the first interval of a calculation, with its initial state loaded.
  virtual void begin(Run& run) = 0;
  // Advances run.calc.Y from run.calc.TCUR to interval_end and leaves the column's
  // equilibrium (TBOIL, YVAP) that of the state reached. False when an end condition was
  // met first: TCUR then holds the time it was met at, and the calculation ends there.
  virtual bool advance(Run& run, double interval_end) = 0;
  // After the last interval of a calculation.
  virtual void end(Run& run) = 0;
};

}  // namespace batchrect
