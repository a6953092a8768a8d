#pragma once
// Body of the zero finder's driver; included from c05adf.h.
#include <cmath>

namespace batchrect {

template <class Fn, class P1, class P2>
void C05ADF(const double& A, const double& B, const double& EPS, const double& FTOL, Fn&& F,
            double& X, P1& PASS1, P2& PASS2, int& ISTAT) {
  ISTAT = 0;
  if (EPS <= 0.0 || A == B) return;

  double WRK[17];
  X = A;
  const double FA = F(X, PASS1, PASS2);
  if (FA == 0.0 || std::fabs(FA) < FTOL) return;

  double XC = A;
  WRK[0] = FA;
  X = B;
  double FX = F(X, PASS1, PASS2);
  if (FX == 0.0 || std::fabs(FX) < FTOL) return;

  // No sign change between the ends: nothing is bracketed.
  if ((FX < 0.0) == (FA < 0.0)) return;

  const int ITEST = 1;
  int ISTATE = -1;
  int status = 0;
  for (;;) {
    C05AZF(X, XC, FX, EPS, ITEST, WRK, ISTATE, status);
    if (ISTATE == 0) return;
    FX = F(X, PASS1, PASS2);
    if (FX == 0.0 || std::fabs(FX) < FTOL) return;
  }
}

}  // namespace batchrect
