// The analytic Jacobian of the column equations against central differences of the
// equations themselves, on random columns; and the smooth bubble points against the exact
// path's searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <random>

#include "model/equilibrium.h"
#include "stiff/column_jacobian.h"
#include "stiff/smooth_column_rhs.h"

namespace batchrect::testing {
namespace {

// A column of MTAR stages with random liquids (positive fractions summing to 1) and flows.
void random_column(int MTAR, std::mt19937& gen, Column& col, double* Y) {
  std::uniform_real_distribution<double> u(0.01, 1.0);
  col.MTAR = MTAR;
  col.QP = 20.0 + 60.0 * u(gen);
  col.FL = col.QP * u(gen);
  col.LKUB = 1000.0 + 4000.0 * u(gen);
  col.LD = 1e-5 + 100.0 * u(gen);
  col.LZ = 0.01 + 12.0 * u(gen);
  for (int j = 0; j < MTAR; ++j) {
    double sum = 0.0;
    for (int i = 0; i < NKOMP; ++i) sum += Y[j * NKOMP + i] = u(gen) * u(gen);
    for (int i = 0; i < NKOMP; ++i) Y[j * NKOMP + i] /= sum;
  }
}

// dF_r/dx_c of the analytic Jacobian, zero outside its blocks.
double entry(const ColumnJacobian& J, int r, int c) {
  const int j = r / NKOMP, i = r % NKOMP, m = c / NKOMP, k = c % NKOMP;
  if (m == j) return J.own[j][i][k];
  if (m == j - 1) return J.below[j][i][k];
  if (m == j + 1) return i == k ? J.above[j] : 0.0;
  return 0.0;
}

TEST(ColumnJacobian, MatchesCentralDifferencesOnRandomColumns) {
  std::mt19937 gen(20261225);
  auto eq = std::make_unique<SmoothEquilibrium>();
  auto J = std::make_unique<ColumnJacobian>();
  for (const int MTAR : {3, 4, 7, 23}) {
    for (int trial = 0; trial < 3; ++trial) {
      Column col;
      static double Y[MAXY], Yh[MAXY], Fp[MAXY], Fm[MAXY];
      random_column(MTAR, gen, col, Y);
      const double T = 7.5 * trial;
      SmoothColumnRhs f(col, *eq);
      f(T, Y, Fp);  // sets the boiling temperatures the searches start from
      smooth_equilibrium(Y, col, *eq);
      column_jacobian(T, Y, col, *eq, *J);
      const int N = MTAR * NKOMP;
      double worst = 0.0, largest = 0.0;
      for (int c = 0; c < N; ++c) {
        const double h = 1e-6;
        std::copy(Y, Y + N, Yh);
        Yh[c] = Y[c] + h;
        f(T, Yh, Fp);
        Yh[c] = Y[c] - h;
        f(T, Yh, Fm);
        for (int r = 0; r < N; ++r) {
          const double fd = (Fp[r] - Fm[r]) / (2 * h);
          largest = std::max(largest, std::fabs(fd));
          worst = std::max(worst, std::fabs(fd - entry(*J, r, c)));
        }
      }
      EXPECT_LT(worst, 1e-6 * largest) << "MTAR " << MTAR << ", trial " << trial;
    }
  }
}

TEST(SmoothBubblePoint, AgreesWithTheSearchesAndSumsToOne) {
  std::mt19937 gen(7);
  auto eq = std::make_unique<SmoothEquilibrium>();
  Column exact, smooth;
  static double Y[MAXY];
  random_column(12, gen, exact, Y);
  smooth = exact;
  RAVID02(Y, exact);
  smooth_equilibrium(Y, smooth, *eq);
  for (int j = 0; j < 12; ++j) {
    EXPECT_NEAR(smooth.TBOIL[j], exact.TBOIL[j], 1e-4) << "stage " << j + 1;  // the searches' tolerance
    double sum = 0.0;
    for (int i = 0; i < NKOMP; ++i) sum += smooth.YVAP[j * NKOMP + i];
    EXPECT_NEAR(sum, 1.0, 1e-14) << "stage " << j + 1;
  }
}

// A liquid that boils outside the search range keeps the nearer end, and its temperature
// no longer moves with the liquid.
TEST(SmoothBubblePoint, OutsideTheRangeKeepsTheEndWithoutSlope) {
  double light[NKOMP] = {};
  light[0] = 1.0;  // pseudo-component 1 boils near 312 K: inside
  double none[NKOMP] = {};  // no liquid at all: the sum never reaches 1
  StageEquilibrium s;
  smooth_bubble_point(light, 0.0, s);
  EXPECT_GT(s.T, 300.0);
  EXPECT_LT(s.T, 450.0);
  smooth_bubble_point(none, 0.0, s);
  EXPECT_EQ(s.T, 450.0);
  for (double d : s.dT) EXPECT_EQ(d, 0.0);
}

}  // namespace
}  // namespace batchrect::testing
