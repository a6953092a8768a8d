#pragma once
// Runge-Kutta-Merson integrator with error control, from X towards XFIN.
#include "solvers/rhs.h"

namespace batchrect {

// What the integrator keeps from one call to the next besides its arrays.
struct D02PAFState {
  bool first_step_mark = false;
};

// CTRL, REQ, STEPC and STATS with the elements named in d02paf_arrays.h; W column-major LDW x
// NCW.
void D02PAF(double& X, const double& XFIN, const int& N, double* Y, double* CTRL, const double& TOL,
            Rhs& FCN, double* REQ, double* STEPC, double* STATS, double* W, const int& LDW,
            const int& NCW, D02PAFState& state);

}  // namespace batchrect
