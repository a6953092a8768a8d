#pragma once
// Boiling temperature and equilibrium vapour of every stage as smooth functions of the
// liquid: the bubble point solved to full double precision, the vapour pressures taken
// without rounding to single precision. The stiff integrator needs equations that are
// differentiable in the state, with derivatives it can compute; the values agree with the
// exact path's searches to the latter's tolerance of 1e-4 K.
#include "model/column.h"

namespace batchrect {

// One stage at its bubble point T: the vapour pressures P and their slopes dP/dT, and the
// slope of T with respect to each liquid fraction, dT/dx_k = -P_k / sum_m x_m dP_m/dT
// (from differentiating sum_m x_m P_m(T) = 1). dT is zero where T sits at an end of the
// search range.
struct StageEquilibrium {
  double T = 0.0;
  double P[NKOMP] = {};
  double dP[NKOMP] = {};
  double dT[NKOMP] = {};
};

struct SmoothEquilibrium {
  StageEquilibrium stage[MAXTAR];
};

// Vapour pressures of the ten pseudo-components at T and their slopes.
void smooth_vapour_pressures(double T, double* P, double* dP);

// The bubble point of the liquid x (NKOMP fractions) and its slopes, searched by Newton's
// method on log(sum x P) from `guess`, within [TMIN, TMAX] = [300, 450] K like the exact
// path; a liquid that boils outside keeps the nearer end.
void smooth_bubble_point(const double* x, double guess, StageEquilibrium& s);

// TBOIL, YVAP (x*P) and the stage equilibria of every stage of Y; each stage's search
// starts from the TBOIL the column holds.
void smooth_equilibrium(const double* Y, Column& col, SmoothEquilibrium& eq);

}  // namespace batchrect
