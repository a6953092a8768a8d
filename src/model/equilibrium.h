#pragma once
// Boiling temperature and equilibrium vapour of every stage's liquid.
#include "model/column.h"

namespace batchrect {

// Bubble-point residual of stage J at temperature T (J counts from 1); writes
// stage J's YVAP and SUMP.
double RAV_1(const double& T, const double* X, const int& J, Column& col);

// TBOIL and YVAP for stages 1..MTAR from the pseudo-component fractions X.
void RAVID02(const double* X, Column& col);

// Density lookup by the mass percent of component 3 (nearest whole percent,
// halves away from zero; outside 0..99 the nearest entry).
double density_of(double percent3);

}  // namespace batchrect
