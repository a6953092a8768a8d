#pragma once
// One Runge-Kutta-Merson step with its local error estimate and noise flags.
#include "solvers/rhs.h"

namespace batchrect {

// W is column-major with leading dimension LDW; column j starts at W + (j-1)*LDW.
void D02YAF(const double& X, const double& H, const int& N, double* Y, Rhs& FCN, double* W,
            const int& LDW, const int& NCW);

}  // namespace batchrect
