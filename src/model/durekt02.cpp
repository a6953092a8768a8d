// Right-hand side of the column equations: dx/dt of every stage and component.
#include "model/durekt02.h"

#include "model/equilibrium.h"
#include "model/fast/stage_team.h"

namespace batchrect {

// x(j,i) is Y[(j-1)*NKOMP + i-1] and y(j,i) the equilibrium vapour YVAP at the
// same index (stages and components count from 1). The distillate flow
// D = QP - FL is written out as (QP - FL) at every use, in the order below.
void DUREKT02(const double& T, const double* Y, double* F, Column& col) {
  if (col.team != nullptr) {
    col.team->evaluate(T, nullptr, Y, F, col);
    return;
  }
  RAVID02(Y, col);
  column_slopes(T, Y, F, col);
}

void ColumnRhs::formed(const double& x, const ElementWise& form, int n, const double* y, double* f) {
  if (col_.team != nullptr && n == col_.MTAR * NKOMP) {
    col_.team->evaluate(x, &form, y, f, col_);
    return;
  }
  Rhs::formed(x, form, n, y, f);
}

// Every stage of the column (a column has at least one tray, so each stage is one of the
// four kinds below).
void column_slopes(const double& T, const double* Y, double* F, const Column& col) {
  column_slopes_of_stages(T, Y, F, col, 0, col.MTAR);
}

// Stage j (counting from 1) is the cube, a tray, the top tray or the receiver; each
// element's expression is the same whichever range of stages it is computed in.
void column_slopes_of_stages(const double& T, const double* Y, double* F, const Column& col,
                             int first, int end) {
  const double QP = col.QP;
  const double FL = col.FL;
  const int MTAR = col.MTAR;
  const double* x = Y;
  const double* y = col.YVAP;

  for (int j = first + 1; j <= end; ++j) {
    const int o = (j - 1) * NKOMP;
    if (j == 1) {
      // Cube: liquid from the lowest tray in, its own vapour out, and an amount that
      // shrinks by the distillate drawn.
      for (int i = 0; i < NKOMP; ++i) {
        const double a = FL * x[NKOMP + i];
        const double b = (QP - FL) * x[i] + a;
        const double c = b - QP * y[i];
        const double d = col.LKUB - (QP - FL) * T;
        F[i] = c / d;
      }
    } else if (j == MTAR) {
      // Receiver: distillate of the top tray's vapour composition flows in.
      for (int i = 0; i < NKOMP; ++i) {
        const int k = o + i;
        const double e = (y[k - NKOMP] - x[k]) * (QP - FL);
        F[k] = e / ((QP - FL) * T + col.LD);
      }
    } else if (j == MTAR - 1) {
      // Top tray: its reflux has the composition of its own vapour.
      for (int i = 0; i < NKOMP; ++i) {
        const int k = o + i;
        const double a = (y[k] - x[k]) * FL;
        F[k] = ((y[k - NKOMP] - y[k]) * QP + a) / col.LZ;
      }
    } else {
      // Trays: vapour from the stage below, liquid from the stage above.
      for (int i = 0; i < NKOMP; ++i) {
        const int k = o + i;
        const double a = (x[k + NKOMP] - x[k]) * FL;
        F[k] = ((y[k - NKOMP] - y[k]) * QP + a) / col.LZ;
      }
    }
  }
}

}  // namespace batchrect
