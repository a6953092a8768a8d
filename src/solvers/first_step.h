#pragma once
// Size of the first step of a fresh start when the caller gives none.

namespace batchrect {

// Signed like XFIN - X. W column 1 holds f(X, Y); columns 7 and 8 the weights and floors of
// the per-component controls. pe is the estimate exponent.
double first_step_estimate(double CTRL2, const double& X, const double& XFIN, int N,
                           const double* Y, const double* W, int LDW, double TOL, double pe);

}  // namespace batchrect
