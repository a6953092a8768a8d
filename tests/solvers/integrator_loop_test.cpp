// Integration loop: first-step sizing, landing, continued calls, interrupts, failures.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "integrator_fixture.h"

namespace batchrect {
namespace {

const double kSixthPi = 0.52359877559829887;

void zero_slope(double, const double*, double* f) { f[0] = 0.0; }
void decay(double, const double* y, double* f) { f[0] = -y[0]; }
void growth(double, const double* y, double* f) { f[0] = y[0]; }
void cosine(double x, const double*, double* f) { f[0] = std::cos(x); }
// Smooth up to x = 0.5, then a steeply rising slope that needs very small steps.
void cliff(double x, const double*, double* f) {
  const double u = x > 0.5 ? x - 0.5 : 0.0;
  f[0] = std::cos(x) + 1.0e8 * u * u * u * u;
}

TEST(IntegratorLoop, ZeroSlopeFirstStepGrowsTenfoldToHalfTheInterval) {
  Integrator t(1);
  t.XFIN = 10.0;
  Problem p(zero_slope);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 10.0);
  // Evaluations: the start, then four per attempt; the last of each attempt is at X + H = H.
  ASSERT_EQ(p.calls(), 35u);
  std::vector<double> ends;
  for (std::size_t j = 4; j < 1 + 4 * 7; j += 4) ends.push_back(p.at[j]);
  EXPECT_NEAR(ends[0] / 10.0, 4.1e-6, 0.05e-6);
  for (std::size_t j = 1; j + 1 < ends.size(); ++j) EXPECT_EQ(ends[j], 10.0 * ends[j - 1]);
  EXPECT_EQ(ends.back(), 5.0);
  EXPECT_EQ(p.at[29], 5.0);  // f at the first accepted point
  EXPECT_EQ(p.at[33], 10.0);  // end of the landing step
  EXPECT_EQ(t.STATS[stats::REJECTED], 6.0);  // six repeats of the first step
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 2.0);
  EXPECT_EQ(t.STATS[stats::REJECTED_AT_START], 0.0);  // repeating the first step is no rejection
  EXPECT_EQ(t.STATS[stats::LIMITED_STEPS], 0.0);      // both steps kept their size at HMAX
  EXPECT_EQ(t.STATS[stats::NOISE_COMPONENT], 1.0);    // the noise component
  EXPECT_EQ(t.CTRL[ctrl::FIRST_STEP], 5.0);
  EXPECT_EQ(t.CTRL[ctrl::NEXT_STEP], 5.0);
  EXPECT_EQ(t.Y[0], 0.0);
}

// Known solutions integrated over many continued calls: every call lands on its XFIN, the
// global error stays within a small multiple of TOL, and the evaluations follow the accounting.
TEST(IntegratorLoop, AccuracyOverContinuedCalls) {
  struct Case {
    const char* what;
    int n;
    std::function<void(double, const double*, double*)> f;
    std::vector<double> y0;
    std::function<std::vector<double>(double)> exact;
    double interval;
    int calls;
  };
  const std::vector<Case> cases = {
      {"decay", 1, decay, {1.0}, [](double x) { return std::vector<double>{std::exp(-x)}; }, 0.5,
       40},
      {"oscillator", 2,
       [](double, const double* y, double* f) {
         f[0] = y[1];
         f[1] = -y[0];
       },
       {0.0, 1.0}, [](double x) { return std::vector<double>{std::sin(x), std::cos(x)}; }, 0.75, 8},
      {"mildly stiff pair", 2,
       [](double, const double* y, double* f) {
         f[0] = -26.0 * y[0] + 25.0 * y[1];
         f[1] = 25.0 * y[0] - 26.0 * y[1];
       },
       {2.0, 0.0},
       [](double x) {
         return std::vector<double>{std::exp(-x) + std::exp(-51.0 * x),
                                    std::exp(-x) - std::exp(-51.0 * x)};
       },
       0.25, 40},
      {"growth, relative through the mixed test", 1, growth, {1.0},
       [](double x) { return std::vector<double>{std::exp(x)}; }, 0.25, 12},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Integrator t(k.n);
    t.Y = k.y0;
    Problem p(k.f);
    double worst = 0.0;
    for (int call = 1; call <= k.calls; ++call) {
      const double accepted = t.STATS[stats::ACCEPTED], repeated = t.STATS[stats::REJECTED];
      const std::size_t before = p.calls();
      t.XFIN = k.interval * call;
      t.run(p);
      ASSERT_EQ(t.CTRL[ctrl::MODE], 2.0);
      ASSERT_EQ(t.X, t.XFIN);
      const double a = t.STATS[stats::ACCEPTED] - (call == 1 ? 0.0 : accepted);
      const double r = t.STATS[stats::REJECTED] - (call == 1 ? 0.0 : repeated);
      EXPECT_EQ(static_cast<double>(p.calls() - before), (call == 1 ? 1.0 : 0.0) + 4.0 * (a + r) + a);
      const std::vector<double> y = k.exact(t.X);
      double scale = 1.0;
      for (double v : y) scale = std::max(scale, std::fabs(v));
      for (int i = 0; i < k.n; ++i) worst = std::max(worst, std::fabs(t.Y[i] - y[i]) / scale);
    }
    EXPECT_LE(worst, 10.0 * t.TOL);
    EXPECT_EQ(t.STATS[stats::LARGEST_NORM],
              std::max(t.STATS[stats::LARGEST_NORM], std::fabs(t.Y[0])));
  }
}

TEST(IntegratorLoop, EveryAccuracyControl) {
  struct Case {
    double ctrl2;
    int ncw;
  };
  for (const Case& k : {Case{0, 7}, Case{1, 7}, Case{2, 7}, Case{3, 9}, Case{4, 8}}) {
    SCOPED_TRACE(k.ctrl2);
    Integrator t(2, k.ncw);
    t.Y = {1.0, 0.5};
    t.CTRL[ctrl::MODE] = 1;
    t.CTRL[ctrl::ACCURACY] = k.ctrl2;
    for (int i = 1; i <= 2; ++i) {
      t.w(i, 7) = 1.0;
      if (k.ncw >= 8) t.w(i, 8) = 0.1;
    }
    t.XFIN = 4.0;
    Problem p([](double, const double* y, double* f) {
      f[0] = -y[0];
      f[1] = -2.0 * y[1];
    });
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
    EXPECT_EQ(t.X, 4.0);
    const double e0 = std::fabs(t.Y[0] - std::exp(-4.0));
    const double e1 = std::fabs(t.Y[1] - 0.5 * std::exp(-8.0));
    if (k.ctrl2 == 2.0) {
      // relative to the largest component
      EXPECT_LE(e0 / std::exp(-4.0), 10.0 * t.TOL);
      EXPECT_LE(e1 / std::exp(-4.0), 10.0 * t.TOL);
    } else {
      EXPECT_LE(e0, 10.0 * t.TOL);
      EXPECT_LE(e1, 10.0 * t.TOL);
    }
  }
}

TEST(IntegratorLoop, EveryStepInterruptIsHeldOnceOnAFreshStart) {
  Integrator t(1);
  t.Y[0] = 1.0;
  t.XFIN = 3.0;
  t.CTRL[ctrl::MODE] = 1;
  t.REQ[req::STEP_POINT] = 1;
  Problem p(decay);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 5.0);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 2.0);
  int returns = 0;
  while (t.CTRL[ctrl::MODE] == 5.0 && returns < 10000) {
    const double accepted = t.STATS[stats::ACCEPTED], repeated = t.STATS[stats::REJECTED];
    const std::size_t before = p.calls();
    t.run(p);
    ++returns;
    EXPECT_EQ(t.STATS[stats::ACCEPTED], accepted + 1.0);
    // No evaluation on re-entry: five per accepted step, four per repeated attempt.
    EXPECT_EQ(static_cast<double>(p.calls() - before),
              5.0 + 4.0 * (t.STATS[stats::REJECTED] - repeated));
  }
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 3.0);
  EXPECT_GT(returns, 3);
  EXPECT_NEAR(t.Y[0], std::exp(-3.0), 1.0e-5);
}

TEST(IntegratorLoop, NormLimitInterrupt) {
  Integrator t(1);
  t.Y[0] = 1.0;
  t.XFIN = 3.0;
  t.CTRL[ctrl::MODE] = 1;
  t.REQ[req::NORM_LIMIT] = 2.0;
  Problem p(growth);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 4.0);
  EXPECT_EQ(t.REQ[req::NORM_LIMIT], 0.0);
  EXPECT_GE(t.Y[0], 2.0);
  EXPECT_LT(t.w(1, 2), 2.0);  // the step that reached the limit started below it
  EXPECT_GE(t.STATS[stats::LARGEST_NORM], 2.0);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 3.0);
  EXPECT_NEAR(t.Y[0] / std::exp(3.0), 1.0, 1.0e-4);
}

TEST(IntegratorLoop, NormLimitReachedAtTheFirstStepIsHeldOneStep) {
  Integrator t(1);
  t.Y[0] = 1.9;
  t.XFIN = 1.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::FIRST_STEP] = 0.3;  // accepted as it is: twice it exceeds half the interval
  t.REQ[req::NORM_LIMIT] = 2.0;
  Problem p(growth);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 4.0);
  EXPECT_EQ(t.REQ[req::NORM_LIMIT], 0.0);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 2.0);
  EXPECT_EQ(t.STATS[stats::LAST_START], 0.3);
  EXPECT_GE(t.w(1, 2), 2.0);  // the limit was already passed at the first accepted point
  EXPECT_NEAR(t.Y[0], 1.9 * std::exp(t.X), 1.0e-4);
}

TEST(IntegratorLoop, HeldInterruptBacksUpWhenTheNextStepFails) {
  Integrator t(1);
  t.XFIN = 1.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::FIRST_STEP] = 0.3;
  t.REQ[req::STEP_POINT] = 1;
  Problem p(cliff);
  t.run(p);
  // [0, 0.3] accepted, the next step runs into the cliff and fails: back to 0 with 0.15,
  // then [0.15, 0.45] delivers the interrupt.
  EXPECT_EQ(t.CTRL[ctrl::MODE], 5.0);
  EXPECT_EQ(t.CTRL[ctrl::FIRST_STEP], 0.15);
  EXPECT_EQ(t.STATS[stats::SMALLEST_STEP], 0.15);
  EXPECT_EQ(t.STATS[stats::LAST_START], 0.15);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 3.0);
  EXPECT_EQ(t.STATS[stats::REJECTED], 2.0);
  EXPECT_LE(t.X, 0.45);
  EXPECT_NEAR(t.Y[0], std::sin(t.X), 1.0e-5);
}

TEST(IntegratorLoop, TargetInterrupt) {
  Integrator t(1, 10);
  t.XFIN = 2.0;
  t.CTRL[ctrl::MODE] = 1;
  t.REQ[req::TARGETS] = 1;
  t.w(1, 9) = 0.5;  // y = sin x reaches it at pi/6
  Problem p(cosine);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 3.0);
  EXPECT_EQ(t.REQ[req::TARGETS], 0.0);
  EXPECT_GE(t.X, kSixthPi);
  EXPECT_LT(t.STATS[stats::START_BEFORE], kSixthPi);
  EXPECT_LE(std::fabs(t.w(1, 10) - 0.5), std::fabs(t.Y[0] - 0.5));
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 2.0);
  EXPECT_NEAR(t.Y[0], std::sin(2.0), 1.0e-5);
}

TEST(IntegratorLoop, PointInterruptsAndResumption) {
  Integrator t(1);
  t.XFIN = 2.0;
  t.CTRL[ctrl::MODE] = 1;
  t.REQ[req::STEP_POINT] = -1;
  t.REQ[req::POINT] = 0.7;
  Problem p(cosine);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 6.0);
  EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0);
  EXPECT_GT(t.X, 0.7);

  // Resume towards a further point: the step that passes it returns at once.
  t.REQ[req::STEP_POINT] = -1;
  t.REQ[req::POINT] = 1.5;
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 6.0);
  EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0);
  EXPECT_GT(t.X, 1.5);
  EXPECT_LE(t.STATS[stats::LAST_START], 1.5);
  EXPECT_NEAR(t.Y[0], std::sin(t.X), 1.0e-5);

  // A point inside the last step is delivered without any evaluation.
  const std::size_t before = p.calls();
  const double X = t.X;
  t.REQ[req::STEP_POINT] = -1;
  t.REQ[req::POINT] = 0.5 * (t.STATS[stats::LAST_START] + t.X);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 6.0);
  EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0);
  EXPECT_EQ(t.X, X);
  EXPECT_EQ(p.calls(), before);

  // A point beyond the end is refused.
  t.REQ[req::STEP_POINT] = -1;
  t.REQ[req::POINT] = 5.0;
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], -15.0);
  EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0);
}

TEST(IntegratorLoop, RejectionFromTheStartingPointIsRecorded) {
  Integrator t(1);
  t.Y[0] = 1.0;
  t.XFIN = 10.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::FIRST_STEP] = 0.5;  // error about 1.4 times too large: an ordinary rejection
  Problem p(decay);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.STATS[stats::REJECTED_AT_START], 1.0);
  EXPECT_GE(t.STATS[stats::REJECTED], 1.0);

  // Mode 7 keeps the mark where mode 1 clears it.
  struct Case {
    double mode, expected;
  };
  for (const Case& k : {Case{1.0, 0.0}, Case{7.0, 1.0}}) {
    SCOPED_TRACE(k.mode);
    Integrator u(1);
    u.XFIN = 1.0;
    u.CTRL[ctrl::MODE] = k.mode;
    u.STATS[stats::REJECTED_AT_START] = 1.0;
    Problem q(zero_slope);
    u.run(q);
    EXPECT_EQ(u.CTRL[ctrl::MODE], 2.0);
    EXPECT_EQ(u.STATS[stats::REJECTED_AT_START], k.expected);
  }
}

TEST(IntegratorLoop, FailuresLeaveTheirState) {
  // First step: cannot be reduced below HMIN.
  {
    Integrator t(1);
    t.Y[0] = 1.0;
    t.XFIN = 10.0;
    t.CTRL[ctrl::MODE] = 1;
    t.CTRL[ctrl::HMIN] = 0.5;
    t.CTRL[ctrl::HMAX] = 1.0;
    Problem p([](double, const double* y, double* f) { f[0] = -1000.0 * y[0]; });
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
    EXPECT_EQ(t.X, 0.0);
    EXPECT_EQ(t.Y[0], 1.0);
    EXPECT_EQ(t.STATS[stats::REJECTED], 1.0);
    EXPECT_EQ(p.calls(), 5u);
  }
  // Small step: the cliff needs steps below HMIN.
  {
    Integrator t(1);
    t.XFIN = 1.0;
    t.CTRL[ctrl::MODE] = 1;
    t.CTRL[ctrl::HMIN] = 0.05;
    Problem p(cliff);
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
    EXPECT_LT(t.X, 1.0);
    EXPECT_GT(t.X, 0.3);
    // X and Y at the last accepted point
    const double u = t.X > 0.5 ? t.X - 0.5 : 0.0;
    EXPECT_NEAR(t.Y[0], std::sin(t.X) + 1.0e8 * u * u * u * u * u / 5.0, 1.0e-5);
  }
  // Sign change of a component without a floor under the relative control.
  {
    Integrator t(1, 9);
    t.Y[0] = 0.3;
    t.XFIN = 2.0;
    t.CTRL[ctrl::MODE] = 1;
    t.CTRL[ctrl::ACCURACY] = 3;
    t.w(1, 7) = 1.0;
    t.w(1, 8) = 0.0;
    Problem p([](double x, const double*, double* f) { f[0] = -std::cos(x); });
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
    EXPECT_LT(t.X, std::asin(0.3));
    EXPECT_LT(t.Y[0], 0.0);
    EXPECT_GE(t.w(1, 2), 0.0);
    EXPECT_NEAR(t.w(1, 2), 0.3 - std::sin(t.X), 1.0e-6);
  }
}

TEST(IntegratorLoop, EvaluationBudget) {
  for (double budget : {1.0, 5.0, 6.0, 13.0, 40.0, 61.0}) {
    SCOPED_TRACE(budget);
    Integrator t(1);
    t.Y[0] = 1.0;
    t.XFIN = 10.0;
    t.CTRL[ctrl::MODE] = 1;
    t.REQ[req::BUDGET] = budget;
    Problem p(decay);
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
    EXPECT_LT(t.X, 10.0);
    const double left = budget - static_cast<double>(p.calls());
    EXPECT_EQ(t.REQ[req::BUDGET], left == 0.0 ? -1.0 : left);
    EXPECT_LE(left, 0.0);
    EXPECT_GT(left, -4.0 - 1.0);
  }
  // A budget that suffices is simply counted down.
  Integrator t(1);
  t.Y[0] = 1.0;
  t.XFIN = 10.0;
  t.CTRL[ctrl::MODE] = 1;
  t.REQ[req::BUDGET] = 10000.0;
  Problem p(decay);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.REQ[req::BUDGET], 10000.0 - static_cast<double>(p.calls()));
}

// Paths that would loop for ever must end.
TEST(IntegratorLoop, ContinuationWithZeroStepLandsAfterAFreshFirstStep) {
  Integrator t(1);
  t.X = t.XFIN = 0.0;
  Problem p(zero_slope);
  p.limit = 1000;
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], 2.0);
  ASSERT_EQ(t.CTRL[ctrl::NEXT_STEP], 0.0);
  t.XFIN = 10.0;
  EXPECT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 10.0);
  EXPECT_EQ(t.Y[0], 0.0);
  // The sized first step covers the whole interval in one.
  EXPECT_EQ(t.STATS[stats::LAST_START], 0.0);
  // And the next interval goes on normally.
  t.XFIN = 20.0;
  EXPECT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 20.0);
}

TEST(IntegratorLoop, VanishingStepOnATinyIntervalEnds) {
  Integrator t(1);
  t.XFIN = 1.0e-310;  // the estimated first step and HMIN both underflow to 0
  Problem p([](double, const double*, double* f) { f[0] = 1.0e300; });
  p.limit = 1000;
  EXPECT_NO_THROW(t.run(p));
  EXPECT_EQ(t.X, 0.0);
  EXPECT_EQ(t.Y[0], 0.0);
  EXPECT_NE(t.CTRL[ctrl::MODE], 2.0);
}

}  // namespace
}  // namespace batchrect
