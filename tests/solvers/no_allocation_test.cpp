// The solvers allocate nothing: the global allocation functions of this test program count
// every allocation, and none may happen inside a search or an integration.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "allocation_count.h"
#include "solvers/c05adf.h"
#include "solvers/d02paf.h"

namespace batchrect {
namespace {

struct Oscillator : Rhs {
  void operator()(const double&, const double* y, double* f) override {
    f[0] = y[1];
    f[1] = -y[0];
  }
};

TEST(NoAllocation, IntegratorAndZeroFinder) {
  Oscillator rhs;
  double X = 0.0, XFIN = 0.0;
  double Y[2] = {0.0, 1.0};
  double CTRL[6] = {}, REQ[5] = {}, STEPC[3] = {}, STATS[14] = {};
  double W[2 * 7] = {};
  D02PAFState state;
  const int N = 2, LDW = 2, NCW = 7;

  const long before = testing::allocation_count();
  for (int k = 1; k <= 5; ++k) {
    XFIN = k;
    D02PAF(X, XFIN, N, Y, CTRL, 1.0e-5, rhs, REQ, STEPC, STATS, W, LDW, NCW, state);
  }
  REQ[3] = 1.0;  // every-step interrupts with quick re-entry
  XFIN = 6.0;
  int returns = 0;
  do {
    D02PAF(X, XFIN, N, Y, CTRL, 1.0e-5, rhs, REQ, STEPC, STATS, W, LDW, NCW, state);
  } while (CTRL[0] == 5.0 && ++returns < 100);
  double root = 0.0;
  int pass = 0, ISTAT = 1;
  auto f = [](double& x, const double* shift, const int&) { return std::cos(x) - *shift; };
  const double shift = 0.25;
  const double* pass1 = &shift;
  C05ADF(0.0, 3.0, 1.0e-10, 0.0, f, root, pass1, pass, ISTAT);
  EXPECT_EQ(testing::allocation_count(), before);

  EXPECT_GT(returns, 1);
  EXPECT_EQ(CTRL[0], 2.0);
  EXPECT_EQ(X, 6.0);
  EXPECT_NEAR(Y[0], std::sin(6.0), 1.0e-4);
  EXPECT_NEAR(root, std::acos(0.25), 1.0e-10);
}

}  // namespace
}  // namespace batchrect
