// One Merson step, its error tests and the first-step estimate.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "integrator_fixture.h"
#include "solvers/d02yaf.h"
#include "solvers/first_step.h"
#include "solvers/merson_error_test.h"

namespace batchrect {
namespace {

TEST(MersonStep, ExponentialGrowthOneStep) {
  // y' = y from y = 1; a second component with zero slope rides along.
  Problem p([](double, const double* y, double* f) {
    f[0] = y[0];
    f[1] = 0.0;
  });
  const int N = 2, LDW = 3, NCW = 7;  // a leading dimension larger than N
  std::vector<double> W(LDW * NCW, -7.0);
  double Y[2] = {1.0, 0.25};
  W[0] = 1.0;  // f at the start
  W[1] = 0.0;
  const double X = 0.0, H = 0.1;
  D02YAF(X, H, N, Y, p, W.data(), LDW, NCW);

  const double h = 0.1;
  EXPECT_NEAR(Y[0], 1.10517090277778, 5e-15);
  EXPECT_NEAR(Y[0], 1 + h + h * h / 2 + h * h * h / 6 + h * h * h * h / 24 + std::pow(h, 5) / 144,
              1e-15);
  const double* col2 = W.data() + LDW;
  const double* col3 = W.data() + 2 * LDW;
  const double* col6 = W.data() + 5 * LDW;
  const double* flag = W.data() + 6 * LDW;
  EXPECT_NEAR(col6[0], std::pow(h, 5) / 720, 1e-15);  // 1.3888889e-08
  EXPECT_GT(col6[0], 0.0);
  EXPECT_EQ(flag[0], 0.0);
  // The zero-slope component: unchanged, no error, flagged as noise.
  EXPECT_EQ(Y[1], 0.25);
  EXPECT_EQ(col6[1], 0.0);
  EXPECT_EQ(flag[1], 1.0);
  // Old solution and its slope are left in columns 2 and 3.
  EXPECT_EQ(col2[0], 1.0);
  EXPECT_EQ(col2[1], 0.25);
  EXPECT_EQ(col3[0], 1.0);
  EXPECT_EQ(col3[1], 0.0);
  // Rows beyond N and the columns the step does not use stay as they were.
  for (int j = 1; j <= NCW; ++j) EXPECT_EQ(W[(j - 1) * LDW + 2], -7.0);
  for (int j : {4, 5}) {
    EXPECT_EQ(W[(j - 1) * LDW], -7.0);
    EXPECT_EQ(W[(j - 1) * LDW + 1], -7.0);
  }
  // Four evaluations: at X + H/3 twice, X + H/2, X + H.
  EXPECT_EQ(p.at, (std::vector<double>{0.3333333333333333 * H, 0.3333333333333333 * H, 0.5 * H, H}));
}

TEST(MersonStep, FlagGoesToTheNamedColumn) {
  Problem p([](double, const double*, double* f) { f[0] = 0.0; });
  std::vector<double> W(11, 5.0);
  double Y[1] = {3.0};
  W[0] = 0.0;
  D02YAF(2.0, -0.5, 1, Y, p, W.data(), 1, 11);
  EXPECT_EQ(W[10], 1.0);
  EXPECT_EQ(W[6], 5.0);  // column 7 untouched
  EXPECT_EQ(Y[0], 3.0);
  EXPECT_EQ(p.at, (std::vector<double>{2.0 + 0.3333333333333333 * -0.5, 2.0 + 0.3333333333333333 * -0.5,
                                       2.0 + 0.5 * -0.5, 1.5}));
}

// Error tests on hand-made estimates. W has N = 2 rows and 8 columns; column 6 the estimates,
// column 7 weights (or flags), column 8 floors (or flags). Tolerance and estimates are powers
// of two, so every ratio is one too, and the factors are worked by hand: with the exponent
// 1/4, R = 16 gives 2 and R = 256 gives 4; with 1/5, 32 gives 2.
TEST(MersonErrorTest, OneNormControls) {
  struct Case {
    const char* what;
    double ctrl2;
    double y[2];
    double e[2];
    double z[2];
    bool noise;
    int c;
    double phi;
  };
  const double TOL = 0x1p-10;
  const Case cases[] = {
      // E = 2^-14; max(1, 0.5) = 1: R = 2^-10 / 2^-14 = 16
      {"mixed, small solution: absolute", 0.0, {0.5, -0.25}, {0x1p-16, -0x1p-14}, {0, 0}, false, 0, 2.0},
      // M = 16: R = 16 * 16
      {"mixed, large solution: relative to the largest", 0.0, {3.0, -16.0}, {0x1p-16, -0x1p-14}, {0, 0},
       false, 0, 4.0},
      {"absolute", 1.0, {3.0, -16.0}, {0x1p-16, -0x1p-14}, {0, 0}, false, 0, 2.0},
      // M = 1/16: R = 16 / 16
      {"relative", 2.0, {0.0625, -0.03125}, {0x1p-16, -0x1p-14}, {0, 0}, false, 0, 1.0},
      // the floor 2^-73: R = 2^-73 * 2^-10 / 2^-87 = 16
      {"relative with a vanishing solution uses the floor", 2.0, {0.0, 0.0}, {0x1p-87, 0.0}, {0, 0}, false,
       0, 2.0},
      {"largest estimate flagged: noise", 0.0, {1.0, 1.0}, {1.0e-8, 2.0e-8}, {0, 1}, true, 2, 0.0},
      {"a tie goes to the later component", 0.0, {1.0, 1.0}, {2.0e-8, -2.0e-8}, {0, 1}, true, 2, 0.0},
      {"flag on a smaller estimate does not matter", 0.0, {1.0, 1.0}, {0x1p-14, 0x1p-16}, {0, 1}, false, 0,
       2.0},
      {"all estimates zero: noise on the last", 1.0, {1.0, 1.0}, {0.0, 0.0}, {1, 1}, true, 2, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<double> W(16, 0.0);
    for (int i = 0; i < 2; ++i) {
      W[5 * 2 + i] = k.e[i];
      W[6 * 2 + i] = k.z[i];
    }
    const ErrorTestResult r = merson_error_test(k.ctrl2, 2, k.y, W.data(), 2, 7, TOL, 0.25);
    EXPECT_EQ(r.noise, k.noise);
    EXPECT_EQ(r.c, k.c);
    if (!k.noise) {
      EXPECT_DOUBLE_EQ(r.phi, k.phi);
    }
  }
}

TEST(MersonErrorTest, PerComponentControls) {
  struct Case {
    const char* what;
    double ctrl2;
    double y[3];
    double e[3];
    double z[3];  // flags in column 9
    double w7[3];
    double w8[3];
    bool noise;
    int c;
    double phi;
  };
  // phi = (r * TOL)^(1/5): the smallest ratio r = 2^15 gives 32^(1/5) = 2.
  const double TOL = 0x1p-10;
  const Case cases[] = {
      // ratios 4 * 2^16, 4 * 2^13, 8 * 2^16: the middle one
      {"weights: smallest ratio rules", 4.0, {1, 1, 1}, {0x1p-16, 0x1p-13, 0x1p-16}, {0, 0, 0}, {4, 4, 8},
       {0, 0, 0}, false, 0, 2.0},
      // max(|y|, floor) * 2^17: 2^16, 2^19 and, from the floor 1/4, 2^15
      {"relative with floors", 3.0, {0.5, -4.0, 0.0}, {0x1p-17, 0x1p-17, 0x1p-17}, {0, 0, 0}, {1, 1, 1},
       {0.0, 0.0, 0.25}, false, 0, 2.0},
      {"smallest ratio flagged: noise", 4.0, {1, 1, 1}, {1e-6, 4e-6, 1e-6}, {0, 1, 0}, {1, 1, 1},
       {0, 0, 0}, true, 2, 0.0},
      // ratios 2^15, 2^17, 2^17
      {"flag on a later larger ratio does not matter", 4.0, {1, 1, 1}, {0x1p-15, 0x1p-17, 0x1p-17},
       {0, 1, 1}, {1, 1, 1}, {0, 0, 0}, false, 0, 2.0},
      {"zero estimates are skipped", 4.0, {1, 1, 1}, {0, 0x1p-15, 0}, {0, 0, 1}, {1, 1, 1}, {0, 0, 0},
       false, 0, 2.0},
      {"all zero: a flagged one after an unflagged one is named", 4.0, {1, 1, 1}, {0, 0, 0}, {0, 1, 0},
       {1, 1, 1}, {0, 0, 0}, true, 2, 0.0},
      {"all zero and unflagged names the first", 4.0, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1},
       {0, 0, 0}, true, 1, 0.0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<double> W(3 * 9, 0.0);
    for (int i = 0; i < 3; ++i) {
      W[5 * 3 + i] = k.e[i];
      W[6 * 3 + i] = k.w7[i];
      W[7 * 3 + i] = k.w8[i];
      W[8 * 3 + i] = k.z[i];
    }
    const ErrorTestResult r = merson_error_test(k.ctrl2, 3, k.y, W.data(), 3, 9, TOL, 0.2);
    EXPECT_EQ(r.noise, k.noise);
    EXPECT_EQ(r.c, k.c);
    if (!k.noise) {
      EXPECT_DOUBLE_EQ(r.phi, k.phi);
    }
  }
}

// H0 = (S * TOL * 2^-55)^p * (XFIN - X) * max(M, s) / max(G, s). With TOL = 2^-5 the product
// TOL * 2^-55 is 2^-60, so (S 2^-60)^p is a power of two whenever S is a suitable one:
// 2^-15 for S = 1 and p = 1/4, 2^-14 for S = 16, 2^-16 for S = 1/16, 2^-12 for p = 1/5.
TEST(FirstStepEstimate, ScalesOfTheControls) {
  struct Case {
    const char* what;
    double ctrl2;
    double pe;
    double y[2];
    double f[2];
    double w7[2];
    double w8[2];
    double X, XFIN;
    double expected;
  };
  const double TOL = 0x1p-5;
  const Case cases[] = {
      // M = G = 0: both meet the floor s and cancel; S = max(0, 1) = 1
      {"zero slope and solution", 0.0, 0.25, {0, 0}, {0, 0}, {0, 0}, {0, 0}, 0.0, 10.0, 0x1p-15 * 10.0},
      // S = M = 16, G = 4: 2^-14 * -2 * 16 / 4
      {"mixed, large solution, backwards", 0.0, 0.25, {16.0, -1.0}, {0.5, -4.0}, {0, 0}, {0, 0}, 4.0, 2.0,
       -0x1p-11},
      // S = 1 whatever M: 2^-12 * 16 / 4
      {"absolute", 1.0, 0.2, {16.0, -1.0}, {0.5, -4.0}, {0, 0}, {0, 0}, 0.0, 1.0, 0x1p-10},
      // S = M = 1/16, G = 2: 2^-16 / 16 / 2
      {"relative, small solution", 2.0, 0.25, {0.0625, 0.0}, {0.0, 2.0}, {0, 0}, {0, 0}, 0.0, 1.0, 0x1p-21},
      // S = min(0.5 * 2, max(0, 1/8) * 1/2) = 1/16; M = 0.5, G = 2
      {"relative with floors", 3.0, 0.25, {0.5, 0.0}, {0.0, 2.0}, {2.0, 0.5}, {0.0, 0.125}, 0.0, 1.0,
       0x1p-18},
      // S = min(16, 1) = 1; M = 0.5, G = 2
      {"weights", 4.0, 0.25, {0.5, 0.0}, {0.0, 2.0}, {16.0, 1.0}, {0, 0}, 0.0, 1.0, 0x1p-17},
      // M and G below s: s / s
      {"tiny values meet the floor s", 0.0, 0.25, {1e-12, 0}, {1e-12, 0}, {0, 0}, {0, 0}, 0.0, 1.0, 0x1p-15},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    std::vector<double> W(2 * 8, 0.0);
    for (int i = 0; i < 2; ++i) {
      W[i] = k.f[i];
      W[6 * 2 + i] = k.w7[i];
      W[7 * 2 + i] = k.w8[i];
    }
    const double H0 = first_step_estimate(k.ctrl2, k.X, k.XFIN, 2, k.y, W.data(), 2, TOL, k.pe);
    EXPECT_DOUBLE_EQ(H0, k.expected);
  }
}

}  // namespace
}  // namespace batchrect
