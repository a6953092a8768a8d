#pragma once
// One search for a zero between A and B, a value at a time: the search asks for f at
// abscissa(), takes it with give(), and says when it has ended; the result is then
// abscissa(). The ends are evaluated first, A then B; with a sign change between them the
// engine's steps follow until its own tests end the search. A value that is exactly 0, or
// smaller than FTOL in size, ends the search at once at its abscissa. Several searches can
// run side by side, each with a ZeroFinder of its own.
#include <cmath>

#include "solvers/zero_search.h"

namespace batchrect {

class ZeroFinder {
 public:
  // A search over [A, B] (in either order, A != B) to within the absolute tolerance EPS > 0.
  void start(double A, double B, double EPS, double FTOL) {
    X_ = A;
    B_ = B;
    FTOL_ = FTOL;
    tol_ = AbsoluteTolerance{EPS};
    phase_ = Phase::AtA;
  }

  // Where the next value is wanted; the result once the search has ended.
  double abscissa() const { return X_; }

  // Takes f at abscissa(); true when the search has ended.
  bool give(double f) {
    if (f == 0.0 || std::fabs(f) < FTOL_) return true;
    switch (phase_) {
      case Phase::AtA:
        FA_ = f;
        XC_ = X_;
        X_ = B_;
        phase_ = Phase::AtB;
        return false;
      case Phase::AtB:
        if ((f < 0.0) == (FA_ < 0.0)) return true;  // nothing is bracketed
        phase_ = Phase::Steps;
        return begin_steps(f);
      case Phase::Steps:
        break;
    }
    return take_new_value(s_, tol_, f, X_, XC_) != ZeroPass::NeedsValue;
  }

 private:
  enum class Phase { AtA, AtB, Steps };

  // The engine starts from both ends, B's value first: b = B, then a = c = A.
  bool begin_steps(double fB) {
    s_.b = X_;
    if (take_first_start_value(s_, fB, X_, XC_) != ZeroPass::NeedsValue) return true;
    return take_second_start_value(s_, tol_, FA_, X_, XC_) != ZeroPass::NeedsValue;
  }

  ZeroSearchState s_{};
  AbsoluteTolerance tol_{};
  Phase phase_ = Phase::AtA;
  double X_ = 0.0;   // where f is wanted, or the result
  double XC_ = 0.0;  // the other end of the bracket
  double B_ = 0.0;
  double FA_ = 0.0;  // f(A)
  double FTOL_ = 0.0;
};

}  // namespace batchrect
