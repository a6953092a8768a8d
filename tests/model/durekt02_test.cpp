#include <cmath>

#include <gtest/gtest.h>

#include "model/components.h"
#include "model/conversions.h"
#include "model/durekt02.h"
#include "basic_column.h"

namespace batchrect {
namespace {

using testing::kBasicTboil0;
using testing::kBasicY0;

// First evaluation of the basic case at t = 0, traced independently.
TEST(ColumnEquations, BasicColumnAtStartMatchesTrace) {
  Column col;
  testing::set_basic_column(col);
  double Y[6 * NKOMP], F[6 * NKOMP];
  testing::fill_stages(Y, kBasicY0, 6);
  ColumnRhs rhs(col);
  rhs(0.0, Y, F);

  EXPECT_EQ(col.TBOIL[4], kBasicTboil0);  // top tray, stage MTAR-1
  EXPECT_EQ(F[0], -0x1.9e375c612bd4ep-13);
  EXPECT_EQ(F[4 * NKOMP + 2], 0x1.073a7a6d9844dp-1);  // top tray, component 3
  // Every stage alike: the middle trays see the same vapour from below as they
  // send up, and the same liquid from above as they hold.
  for (int k = NKOMP; k < 4 * NKOMP; ++k) EXPECT_EQ(F[k], 0.0) << k;
}

// Different liquids on every stage, each summing to 100 %.
void set_graded_column(Column& col, double* Y) {
  col.QP = 50.0;
  col.FL = 40.0;
  col.LKUB = 3000.0;
  col.LD = 200.0;
  col.LZ = 12.0;
  col.MTAR = 5;
  double C[5 * NKOMP];
  for (int j = 0; j < 5; ++j) {
    double rest = 100.0;
    for (int i = 0; i < NKOMP; ++i) {
      if (i == KBASE - 1) continue;
      C[j * NKOMP + i] = 1.0 + j + 0.5 * i;
      rest -= C[j * NKOMP + i];
    }
    C[j * NKOMP + KBASE - 1] = rest;
  }
  CONCAZP(Y, C, AZPC, NKOMP, 5, KBASE);
}

TEST(ColumnEquations, StageDerivativesSumToZeroWhenFractionsSumToOne) {
  Column col;
  double Y[5 * NKOMP], F[5 * NKOMP];
  set_graded_column(col, Y);
  DUREKT02(25.0, Y, F, col);
  for (int j = 0; j < 5; ++j) {
    double sum = 0.0, largest = 0.0;
    for (int i = 0; i < NKOMP; ++i) {
      sum += F[j * NKOMP + i];
      largest = std::fmax(largest, std::fabs(F[j * NKOMP + i]));
    }
    EXPECT_GT(largest, 1e-4) << "stage " << j + 1;
    EXPECT_NEAR(sum, 0.0, 1e-5) << "stage " << j + 1;
  }
}

TEST(ColumnEquations, TotalRefluxLeavesTheReceiverAlone) {
  Column col;
  double Y[5 * NKOMP], F[5 * NKOMP];
  set_graded_column(col, Y);
  col.FL = col.QP;
  DUREKT02(100.0, Y, F, col);
  for (int i = 0; i < NKOMP; ++i) EXPECT_EQ(F[4 * NKOMP + i], 0.0);
  // The cube neither shrinks nor draws distillate: FL*x(2) - QP*y(1) over LKUB.
  for (int i = 0; i < NKOMP; ++i)
    EXPECT_DOUBLE_EQ(F[i], (col.FL * Y[NKOMP + i] - col.QP * col.YVAP[i]) / col.LKUB);
}

TEST(ColumnEquations, PureBaseComponentEverywhereIsAtRest) {
  Column col;
  testing::set_basic_column(col);
  double Y[6 * NKOMP] = {}, F[6 * NKOMP];
  for (int j = 0; j < 6; ++j) Y[j * NKOMP + KBASE - 1] = 1.0;
  DUREKT02(10.0, Y, F, col);
  for (int k = 0; k < 6 * NKOMP; ++k) EXPECT_NEAR(F[k], 0.0, 5e-6) << k;
}

// With one tray it is both the lowest and the top tray: vapour from the cube,
// reflux of its own vapour composition. Away from t = 0 the cube has lost and
// the receiver gained D*t.
TEST(ColumnEquations, SingleTrayIsLowestAndTopTray) {
  Column col;
  double Y5[5 * NKOMP], F[3 * NKOMP];
  set_graded_column(col, Y5);
  col.MTAR = 3;
  const double* Y = Y5;  // stages 1..3 of the graded column
  const double t = 30.0, D = col.QP - col.FL;
  DUREKT02(t, Y, F, col);
  const double* x = Y;
  const double* y = col.YVAP;
  for (int i = 0; i < NKOMP; ++i) {
    const int c = i, tr = NKOMP + i, r = 2 * NKOMP + i;
    EXPECT_NEAR(F[c], (D * x[c] + col.FL * x[tr] - col.QP * y[c]) / (col.LKUB - D * t), 1e-14);
    EXPECT_NEAR(F[tr], (col.QP * (y[c] - y[tr]) + col.FL * (y[tr] - x[tr])) / col.LZ, 1e-13);
    EXPECT_NEAR(F[r], D * (y[tr] - x[r]) / (col.LD + D * t), 1e-14);
  }
}

}  // namespace
}  // namespace batchrect
