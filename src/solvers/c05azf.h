#pragma once
// Reverse-communication engine of the bracketing zero finder (bisection,
// secant and three-point rational steps). Arrays count from 1 in the comments;
// WRK[0] holds WRK(1).

namespace batchrect {

void C05AZF(double& X, double& XC, double& FX, const double& XTOL, const int& ITEST,
            double* WRK /*[17]*/, int& ISTATE, int& ISTAT);

}  // namespace batchrect
