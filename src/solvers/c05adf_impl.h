#pragma once
// Body of the zero finder's driver; included from c05adf.h.
#include "solvers/zero_finder.h"

namespace batchrect {

template <class Fn, class P1, class P2>
void C05ADF(const double& A, const double& B, const double& EPS, const double& FTOL, Fn&& F,
            double& X, P1& PASS1, P2& PASS2, int& ISTAT) {
  ISTAT = 0;
  if (EPS <= 0.0 || A == B) return;
  ZeroFinder search;
  search.start(A, B, EPS, FTOL);
  do {
    X = search.abscissa();
  } while (!search.give(F(X, PASS1, PASS2)));
  X = search.abscissa();
}

}  // namespace batchrect
