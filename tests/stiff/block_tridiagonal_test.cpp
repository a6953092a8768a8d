// Block elimination of the Newton systems I - gamma J of random columns: the solution
// reproduces the right-hand side it was made from.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <random>

#include "stiff/block_tridiagonal.h"

namespace batchrect::testing {
namespace {

// b = M x for M in the ColumnJacobian layout.
void multiply(const ColumnJacobian& M, int MTAR, const double* x, double* b) {
  for (int j = 0; j < MTAR; ++j) {
    for (int i = 0; i < NKOMP; ++i) {
      double s = 0.0;
      for (int k = 0; k < NKOMP; ++k) {
        s += M.own[j][i][k] * x[j * NKOMP + k];
        if (j > 0) s += M.below[j][i][k] * x[(j - 1) * NKOMP + k];
      }
      if (j + 1 < MTAR) s += M.above[j] * x[(j + 1) * NKOMP + i];
      b[j * NKOMP + i] = s;
    }
  }
}

TEST(BlockTridiagonal, SolvesWhatItWasMadeFrom) {
  std::mt19937 gen(11);
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  auto M = std::make_unique<ColumnJacobian>();
  auto F = std::make_unique<BlockFactors>();
  for (const int MTAR : {1, 2, 3, 17, 100}) {
    // Coupling as strong as a stiff column's: off-diagonal blocks of the diagonal's size.
    for (int j = 0; j < MTAR; ++j) {
      for (int i = 0; i < NKOMP; ++i) {
        for (int k = 0; k < NKOMP; ++k) {
          M->own[j][i][k] = u(gen) + (i == k ? 12.0 : 0.0);
          M->below[j][i][k] = u(gen);
        }
      }
      M->above[j] = 4.0 * u(gen);
    }
    static double x[MAXY], b[MAXY];
    for (int n = 0; n < MTAR * NKOMP; ++n) x[n] = u(gen);
    multiply(*M, MTAR, x, b);
    ASSERT_TRUE(factor_block_tridiagonal(*M, MTAR, *F)) << MTAR;
    solve_block_tridiagonal(*F, b);
    double worst = 0.0;
    for (int n = 0; n < MTAR * NKOMP; ++n) worst = std::fmax(worst, std::fabs(b[n] - x[n]));
    EXPECT_LT(worst, 1e-12) << "MTAR " << MTAR;
  }
}

TEST(BlockTridiagonal, ASingularPivotBlockIsRefused) {
  auto M = std::make_unique<ColumnJacobian>();
  auto F = std::make_unique<BlockFactors>();
  for (int j = 0; j < 3; ++j) {
    for (int i = 0; i < NKOMP; ++i) {
      for (int k = 0; k < NKOMP; ++k) M->own[j][i][k] = i == k ? 1.0 : 0.0;
    }
  }
  M->own[1][4][4] = 0.0;  // stage 2 loses a component's equation
  EXPECT_FALSE(factor_block_tridiagonal(*M, 3, *F));
}

}  // namespace
}  // namespace batchrect::testing
