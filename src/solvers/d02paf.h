#pragma once
// Runge-Kutta-Merson integrator with error control, from X towards XFIN.
#include "solvers/rhs.h"

namespace batchrect {

// What the integrator keeps from one call to the next besides its arrays.
struct D02PAFState {
  bool first_step_mark = false;
};

// CTRL[6], REQ[5], STEPC[3], STATS[14] (element 1 at index 0), W column-major LDW x NCW.
void D02PAF(double& X, const double& XFIN, const int& N, double* Y, double* CTRL, const double& TOL,
            Rhs& FCN, double* REQ, double* STEPC, double* STATS, double* W, const int& LDW,
            const int& NCW, D02PAFState& state);

}  // namespace batchrect
