#include <cmath>
#include <cstdio>
#include <string>

#include <gtest/gtest.h>

#include "model/equilibrium.h"
#include "solvers/c05adf.h"
#include "basic_column.h"

namespace batchrect {
namespace {

using testing::basic_trace;

double stage_vapour_sum(const Column& col, int j) {
  double s = 0.0;
  for (int i = 0; i < NKOMP; ++i) s += col.YVAP[(j - 1) * NKOMP + i];
  return s;
}

TEST(Residual, WritesOnlyItsStageAndReturnsSumLessOne) {
  Column col;
  col.MTAR = 3;
  double X[3 * NKOMP] = {};
  for (int i = 0; i < NKOMP; ++i) X[NKOMP + i] = basic_trace().Y0[i];
  for (double& v : col.YVAP) v = -7.0;

  const int J = 2;
  const double r = RAV_1(basic_trace().TBOIL0, X, J, col);

  EXPECT_EQ(r, col.SUMP - 1.0);
  EXPECT_EQ(stage_vapour_sum(col, 2), col.SUMP);
  EXPECT_NEAR(col.SUMP, 1.0, 1e-5);  // at the boiling temperature
  for (int k = 0; k < MAXY; ++k) {
    if (k < NKOMP || k >= 2 * NKOMP) { ASSERT_EQ(col.YVAP[k], -7.0) << k; }
  }
}

// The traced search of the basic liquid: ten residual evaluations end on the
// same bits, so every rounding of the vapour pressures matches.
TEST(Residual, BasicLiquidSearchMatchesTrace) {
  Column col;
  col.MTAR = 1;
  int evaluations = 0;
  auto f = [&](double& T, const double* X, int& J) {
    ++evaluations;
    return RAV_1(T, X, J, col);
  };
  const double* X = basic_trace().Y0;
  int J = 1;
  double T = 0.0;
  int ISTAT = 0;
  C05ADF(300.0, 450.0, 1.0e-4, 0.0, f, T, X, J, ISTAT);
  EXPECT_EQ(T, basic_trace().TBOIL0);
  EXPECT_EQ(evaluations, basic_trace().TBOIL0_evaluations);
}

TEST(BoilingTemperatures, BasicColumnMatchesTraceOnEveryStage) {
  Column col;
  testing::set_basic_column(col);
  double Y[6 * NKOMP];
  testing::fill_stages(Y, basic_trace().Y0, 6);
  RAVID02(Y, col);
  for (int j = 0; j < 6; ++j) EXPECT_EQ(col.TBOIL[j], basic_trace().TBOIL0) << "stage " << j + 1;
}

// One pure pseudo-component per stage; all ten are solved in one call.
TEST(BoilingTemperatures, PurePseudoComponents) {
  Column col;
  col.MTAR = NKOMP;
  double X[NKOMP * NKOMP] = {};
  for (int j = 0; j < NKOMP; ++j) X[j * NKOMP + j] = 1.0;
  RAVID02(X, col);

  EXPECT_NEAR(col.TBOIL[7], 373.1497, 1e-4);
  char shown[32];
  std::snprintf(shown, sizeof shown, "%.2f", col.TBOIL[7] - 273.15f);
  EXPECT_EQ(std::string(shown), "100.00");
  EXPECT_NEAR(col.TBOIL[8], 390.58, 0.01);
  EXPECT_NEAR(col.TBOIL[0], 340.05, 0.01);

  for (int j = 1; j <= NKOMP; ++j) {
    // Vapour of a converged stage: close to 1 but not rescaled.
    EXPECT_NEAR(stage_vapour_sum(col, j), 1.0, 1e-5) << "stage " << j;
    for (int i = 0; i < NKOMP; ++i) {
      if (i != j - 1) { EXPECT_EQ(col.YVAP[(j - 1) * NKOMP + i], 0.0); }
    }
  }
}

// Stage 1 holds nothing (boils above the interval), stage 2 far too much of a
// light component (boils below it), stage 3 is a normal liquid.
TEST(BoilingTemperatures, StagesWithoutABoilingPointInTheInterval) {
  Column col;
  col.MTAR = 3;
  double X[3 * NKOMP] = {};
  X[NKOMP + 0] = 10.0;
  for (int i = 0; i < NKOMP; ++i) X[2 * NKOMP + i] = basic_trace().Y0[i];
  RAVID02(X, col);

  EXPECT_EQ(col.TBOIL[0], 450.0);
  for (int i = 0; i < NKOMP; ++i) EXPECT_EQ(col.YVAP[i], 0.0);

  EXPECT_EQ(col.TBOIL[1], 0.0);
  // Its vapour is x*P at 450 K: 10 * 10^(5.15853 - 1581.34/416.5) = 230.0.
  EXPECT_NEAR(col.YVAP[NKOMP], 230.0, 0.05);
  EXPECT_GT(stage_vapour_sum(col, 2), 1.0 + 1.0e-4);

  // The receiver is solved like every other stage.
  EXPECT_EQ(col.TBOIL[2], basic_trace().TBOIL0);
}

// A negative base fraction (a liquid short of base component) enters the sum.
TEST(BoilingTemperatures, NegativeFractionsEnterAsTheyAre) {
  Column col;
  col.MTAR = 1;
  double X[NKOMP] = {};
  X[2] = 100.0 / 95.6;
  X[7] = 1.0 - X[2];
  RAVID02(X, col);
  EXPECT_GT(col.TBOIL[0], 300.0);
  EXPECT_LT(col.YVAP[7], 0.0);
  EXPECT_NEAR(stage_vapour_sum(col, 1), 1.0, 1e-5);
}

}  // namespace
}  // namespace batchrect
