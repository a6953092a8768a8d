#pragma once
// Error tests of the Merson step: turn the error estimates of a step into a step factor, or
// recognise them as rounding noise.

namespace batchrect {

struct ErrorTestResult {
  bool noise = false;  // the controlling estimate is rounding noise; phi is not computed
  int c = 0;           // 0 for a normal test, else the component (from 1) behind the noise result
  double phi = 0.0;    // factor by which the step may be multiplied
};

// Y is the new solution, W the workspace after the step (estimates in column 6, flags in
// column k, weights and floors in columns 7 and 8), p the error exponent, CTRL2 the kind of
// accuracy control 0..4.
ErrorTestResult merson_error_test(double CTRL2, int N, const double* Y, const double* W, int LDW,
                                  int k, double TOL, double p);

}  // namespace batchrect
