#pragma once
// Zero of F(X, PASS1, PASS2) between A and B, to within EPS.
namespace batchrect {

// F is called as F(X, PASS1, PASS2) with X this routine's own result variable.
template <class Fn, class P1, class P2>
void C05ADF(const double& A, const double& B, const double& EPS, const double& FTOL, Fn&& F,
            double& X, P1& PASS1, P2& PASS2, int& ISTAT);

}  // namespace batchrect

#include "solvers/c05adf_impl.h"
