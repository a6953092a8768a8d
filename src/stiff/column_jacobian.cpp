// The analytic Jacobian of the column equations.
#include "stiff/column_jacobian.h"

namespace batchrect {

namespace {

using Block = double[NKOMP][NKOMP];

// G = dy/dx of one stage, scaled: out = a * G + b * identity.
void vapour_slope(const double* x, const StageEquilibrium& s, double a, double b, Block& out) {
  for (int i = 0; i < NKOMP; ++i) {
    const double xd = x[i] * s.dP[i];
    for (int k = 0; k < NKOMP; ++k) {
      const double g = (i == k ? s.P[i] : 0.0) + xd * s.dT[k];
      out[i][k] = a * g + (i == k ? b : 0.0);
    }
  }
}

}  // namespace

void column_jacobian(const double& T, const double* Y, const Column& col, const SmoothEquilibrium& eq,
                     ColumnJacobian& J) {
  const double QP = col.QP;
  const double FL = col.FL;
  const double D = QP - FL;
  const int MTAR = col.MTAR;
  const int top = MTAR - 2;       // the top tray, from 0
  const int receiver = MTAR - 1;  // the receiver, from 0
  const double* x = Y;

  // Cube: (D x_0 + FL x_1 - QP y_0) / (LKUB - D t).
  const double W = col.LKUB - D * T;
  vapour_slope(x, eq.stage[0], -QP / W, D / W, J.own[0]);
  J.above[0] = FL / W;

  // Trays below the top: (QP (y_{j-1} - y_j) + FL (x_{j+1} - x_j)) / LZ.
  for (int j = 1; j < top; ++j) {
    vapour_slope(x + (j - 1) * NKOMP, eq.stage[j - 1], QP / col.LZ, 0.0, J.below[j]);
    vapour_slope(x + j * NKOMP, eq.stage[j], -QP / col.LZ, -FL / col.LZ, J.own[j]);
    J.above[j] = FL / col.LZ;
  }

  // Top tray: (QP (y_{j-1} - y_j) + FL (y_j - x_j)) / LZ; its reflux is its own vapour.
  vapour_slope(x + (top - 1) * NKOMP, eq.stage[top - 1], QP / col.LZ, 0.0, J.below[top]);
  vapour_slope(x + top * NKOMP, eq.stage[top], (FL - QP) / col.LZ, -FL / col.LZ, J.own[top]);
  J.above[top] = 0.0;

  // Receiver: D (y_top - x_r) / (LD + D t).
  const double WD = D * T + col.LD;
  vapour_slope(x + top * NKOMP, eq.stage[top], D / WD, 0.0, J.below[receiver]);
  for (int i = 0; i < NKOMP; ++i) {
    for (int k = 0; k < NKOMP; ++k) J.own[receiver][i][k] = i == k ? -D / WD : 0.0;
  }
  J.above[receiver] = 0.0;
}

}  // namespace batchrect
