#pragma once
// The column equations with the smooth equilibrium, as an integrator sees them.
#include "model/durekt02.h"
#include "solvers/rhs.h"
#include "stiff/smooth_equilibrium.h"

namespace batchrect {

class SmoothColumnRhs : public Rhs {
 public:
  SmoothColumnRhs(Column& col, SmoothEquilibrium& eq) : col_(col), eq_(eq) {}
  void operator()(const double& x, const double* y, double* f) override {
    smooth_equilibrium(y, col_, eq_);
    column_slopes(x, y, f, col_);
  }

 private:
  Column& col_;
  SmoothEquilibrium& eq_;
};

}  // namespace batchrect
