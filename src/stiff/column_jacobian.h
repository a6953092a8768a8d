#pragma once
// The Jacobian of the column equations: a stage's derivatives depend on its own liquid,
// the stage below's (through its vapour) and the stage above's (its liquid, arriving as
// reflux), so the matrix is block tridiagonal with NKOMP x NKOMP blocks, the blocks above
// the diagonal multiples of the identity.
#include "model/column.h"
#include "stiff/smooth_equilibrium.h"

namespace batchrect {

struct ColumnJacobian {
  double below[MAXTAR][NKOMP][NKOMP];  // dF_j/dx_{j-1}, row i, column k (stage j from 0)
  double own[MAXTAR][NKOMP][NKOMP];    // dF_j/dx_j
  double above[MAXTAR];                // dF_j/dx_{j+1} = above[j] * identity
};

// The Jacobian at time T of the equations of column_slopes with the smooth equilibrium
// eq of the state (smooth_equilibrium). The vapour's slope over stage j is
// dy_i/dx_k = delta_ik P_i + x_i dP_i/dT dT/dx_k: the bubble point moves with the liquid.
void column_jacobian(const double& T, const double* Y, const Column& col, const SmoothEquilibrium& eq,
                     ColumnJacobian& J);

}  // namespace batchrect
