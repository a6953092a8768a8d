// Integrator entry: argument errors with their codes, defaults, continuations and restarts.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "integrator_fixture.h"

namespace batchrect {
namespace {

void decay(double, const double* y, double* f) { f[0] = -y[0]; }

// Every argument error: the code, no evaluation, X and Y untouched, and the resets it names.
TEST(IntegratorEntry, ArgumentErrors) {
  struct Case {
    const char* what;
    int ncw;
    std::function<void(Integrator&)> setup;
    double code;
    std::function<void(Integrator&)> check;
  };
  auto none = [](Integrator&) {};
  const std::vector<Case> cases = {
      {"too few columns", 6, [](Integrator& t) { t.CTRL[ctrl::MODE] = 1; }, -1.0, none},
      {"no equations", 7, [](Integrator& t) { t.N = 0; }, -1.0, none},
      {"leading dimension below N", 7, [](Integrator& t) { t.LDW = 1; }, -1.0, none},
      {"per-component relative control needs 9 columns", 8,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.CTRL[ctrl::ACCURACY] = 3;
         t.w(1, 7) = t.w(2, 7) = 1.0;
       },
       -1.0, none},
      {"weights need 8 columns", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.CTRL[ctrl::ACCURACY] = 4;
       },
       -1.0, none},
      {"targets need 10 columns", 9,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.REQ[req::TARGETS] = 1;
       },
       -1.0, none},
      {"targets with the relative control need 11 columns", 10,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.CTRL[ctrl::ACCURACY] = 3;
         t.REQ[req::TARGETS] = 1;
         t.w(1, 7) = t.w(2, 7) = 1.0;
       },
       -1.0, none},
      {"zero tolerance", 7, [](Integrator& t) { t.TOL = 0.0; }, -2.0, none},
      {"negative mode", 7, [](Integrator& t) { t.CTRL[ctrl::MODE] = -2; }, -3.0, none},
      {"mode between fresh start and continuation", 7,
       [](Integrator& t) { t.CTRL[ctrl::MODE] = 1.5; }, -3.0, none},
      {"mode beyond the continuations", 7, [](Integrator& t) { t.CTRL[ctrl::MODE] = 6.5; }, -3.0,
       none},
      {"unknown accuracy control", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.CTRL[ctrl::ACCURACY] = 5;
       },
       -4.0, none},
      {"weight not positive", 8,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.CTRL[ctrl::ACCURACY] = 4;
         t.w(1, 7) = 1.0;
         t.w(2, 7) = 0.0;
       },
       -5.0, none},
      {"zero component without a floor", 9,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.CTRL[ctrl::ACCURACY] = 3;
         t.w(1, 7) = t.w(2, 7) = 1.0;
         t.Y[1] = 0.0;
       },
       -6.0, none},
      {"error exponent option", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.STEPC[stepc::EXPONENT] = 2;
       },
       -7.0, none},
      {"growth factor not above the inverse safety factor", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.STEPC[stepc::GROWTH] = 1.5;
         t.STEPC[stepc::SAFETY] = 0.5;
       },
       -8.0, none},
      {"negative growth factor", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.STEPC[stepc::GROWTH] = -1;
       },
       -8.0, none},
      {"safety factor not below 1", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.STEPC[stepc::SAFETY] = 1.0;
       },
       -8.0, none},
      {"negative budget", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.REQ[req::BUDGET] = -1;
       },
       -9.0, none},
      {"negative norm limit", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.REQ[req::NORM_LIMIT] = -1;
       },
       -10.0, none},
      {"norm limit already reached", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.REQ[req::NORM_LIMIT] = 0.5;  // max |y| is 1 at the start
       },
       -11.0, [](Integrator& t) { EXPECT_EQ(t.REQ[req::NORM_LIMIT], 0.0); }},
      {"component already at its target", 10,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.REQ[req::TARGETS] = 1;
         t.w(1, 9) = 5.0;
         t.w(2, 9) = t.Y[1];
       },
       -12.0, [](Integrator& t) { EXPECT_EQ(t.REQ[req::TARGETS], 0.0); }},
      {"point beyond the end", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.REQ[req::STEP_POINT] = -1;
         t.REQ[req::POINT] = 11.0;
       },
       -13.0, [](Integrator& t) { EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0); }},
      {"point at the start", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.REQ[req::STEP_POINT] = -1;
         t.REQ[req::POINT] = 0.0;
       },
       -13.0, [](Integrator& t) { EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0); }},
      {"point on a refused continuation", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 2;
         t.STATS[stats::LAST_START] = 5.0;  // the last steps ran forward beyond X
         t.STATS[stats::START_BEFORE] = 4.0;
         t.REQ[req::STEP_POINT] = -1;
         t.REQ[req::POINT] = 12.0;
       },
       -14.0, [](Integrator& t) { EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0); }},
      {"resuming at the start of the last step", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 2;
         t.STATS[stats::LAST_START] = 0.0;
         t.STATS[stats::START_BEFORE] = -1.0;
         t.REQ[req::STEP_POINT] = -1;
         t.REQ[req::POINT] = 3.0;
       },
       -14.0, [](Integrator& t) { EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0); }},
      {"resuming with the point beyond the end", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 2;
         t.STATS[stats::LAST_START] = -1.0;
         t.STATS[stats::START_BEFORE] = -2.0;
         t.REQ[req::STEP_POINT] = -1;
         t.REQ[req::POINT] = 12.0;
       },
       -15.0, [](Integrator& t) { EXPECT_EQ(t.REQ[req::STEP_POINT], 0.0); }},
      {"smallest step not below largest", 7,
       [](Integrator& t) {
         t.CTRL[ctrl::MODE] = 1;
         t.CTRL[ctrl::HMIN] = 0.5;
         t.CTRL[ctrl::HMAX] = 0.5;
       },
       -16.0, none},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    Integrator t(2, k.ncw);
    t.X = 0.0;
    t.XFIN = 10.0;
    t.Y = {1.0, -0.5};
    k.setup(t);
    Problem p(decay);
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], k.code);
    EXPECT_EQ(p.calls(), 0u);
    EXPECT_EQ(t.X, 0.0);
    EXPECT_EQ(t.Y[0], 1.0);
    k.check(t);
  }
}

TEST(IntegratorEntry, ZeroToleranceChangesNothingAndNegativeModeIsRefused) {
  Integrator t(1);
  t.XFIN = 1.0;
  t.Y[0] = 1.0;
  t.TOL = 0.0;
  Problem p(decay);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], -2.0);
  for (double v : t.STEPC) EXPECT_EQ(v, 0.0);
  for (double v : t.STATS) EXPECT_EQ(v, 0.0);
  t.TOL = 1.0e-5;
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], -3.0);
  EXPECT_EQ(p.calls(), 0u);
}

TEST(IntegratorEntry, StartAtTheEndThenMinus17) {
  Integrator t(1);
  t.X = t.XFIN = 3.0;
  t.Y[0] = 2.0;
  Problem p(decay);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.CTRL[ctrl::FIRST_STEP], 0.0);
  EXPECT_EQ(t.CTRL[ctrl::NEXT_STEP], 0.0);
  EXPECT_EQ(p.at, std::vector<double>{3.0});
  EXPECT_EQ(t.w(1, 1), -2.0);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], -17.0);
  EXPECT_EQ(p.calls(), 1u);
}

// The main program's use: all arrays zero at first, never touched, XFIN advanced per interval.
TEST(IntegratorEntry, FirstCallWithZeroArraysThenContinuations) {
  Integrator t(1);
  t.XFIN = 10.0;
  t.Y[0] = 1.0;
  Problem p(decay);
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 10.0);
  EXPECT_EQ(t.STEPC[stepc::EXPONENT], 0.0);
  EXPECT_EQ(t.STEPC[stepc::GROWTH], 2.0);
  EXPECT_EQ(t.STEPC[stepc::SAFETY], 0.8);
  for (int k : {ctrl::ACCURACY, ctrl::HMIN, ctrl::HMAX}) EXPECT_EQ(t.CTRL[k], 0.0);
  EXPECT_GT(t.CTRL[ctrl::FIRST_STEP], 0.0);
  // A fresh start's first step covers at most half the interval.
  EXPECT_LE(t.CTRL[ctrl::FIRST_STEP], 5.0);
  EXPECT_EQ(t.STATS[stats::HMAX], 5.0);
  EXPECT_EQ(t.STATS[stats::HMIN], 10.0 * 0x1p-54);
  EXPECT_EQ(t.STATS[stats::PRECISION], 0x1p-55);
  // After landing the next step is at least the last full step, not the shortened one.
  EXPECT_GE(t.CTRL[ctrl::NEXT_STEP], t.STATS[stats::LAST_START] - t.STATS[stats::START_BEFORE]);
  EXPECT_EQ(p.at.front(), 0.0);  // the fresh start evaluates f at X

  const double first_step = t.CTRL[ctrl::FIRST_STEP];
  for (int interval = 2; interval <= 5; ++interval) {
    SCOPED_TRACE(interval);
    const double H = t.CTRL[ctrl::NEXT_STEP];
    const std::size_t before = p.calls();
    t.XFIN = 10.0 * interval;
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
    EXPECT_EQ(t.X, t.XFIN);
    EXPECT_EQ(t.STATS[stats::HMAX], 10.0);  // a continuation may step over the whole interval
    EXPECT_EQ(t.CTRL[ctrl::FIRST_STEP], first_step);
    // No evaluation before the first step: the first is inside the step, after X.
    const double X0 = 10.0 * (interval - 1);
    EXPECT_GT(p.at[before], X0);
    EXPECT_LE(p.at[before], X0 + 0.3333333333333333 * H);
  }
  EXPECT_NEAR(t.Y[0], std::exp(-50.0), 1.0e-5);
}

// The first step of a continuation is the returned step, shortened to land when it would pass
// XFIN, and the step returned after a landing is the larger of the step before the shortening
// and the new proposal. Worked by hand for y' = 0 (every estimate is noise):
//  1. 0 to 10: the first step is HMAX = 5 and accepted at once; the second lands on 10 with the
//     ratio 1 and keeps its size at HMAX. CTRL[NEXT_STEP] = 5.
//  2. 10 to 12: 5 would pass 12, so the step is 2 with the ratio |5 - 10| / 2 = 2.5. The noise
//     factor is the ratio, 2.5 * 2 = 5, safety 0.8 gives 4; returned: max(2.5 * 2, 4) = 5.
//  3. 12 to 30: the step 5 does not pass 30. Noise on the same component doubles each
//     proposal, 0.8 of it is kept: steps 5 to 17, 8 to 25, then 12.8 would pass 30 and the
//     step is 5 with the ratio 8 / 5 = 1.6; returned max(1.6 * 5, 0.8 * 1.6 * 5) = 8.
TEST(IntegratorEntry, ContinuationsStartWithTheReturnedStepLandedOnXfin) {
  Integrator t(1);
  t.Y[0] = 3.0;
  t.XFIN = 10.0;
  Problem p([](double, const double*, double* f) { f[0] = 0.0; });
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(p.calls(), 11u);
  EXPECT_EQ(t.CTRL[ctrl::NEXT_STEP], 5.0);
  EXPECT_EQ(t.STATS[stats::LIMITED_STEPS], 0.0);

  struct Interval {
    double XFIN;
    double first_evaluation;  // X + H/3 of the first step
    std::size_t evaluations;
    double returned_step;
    double last_start;  // STATS[LAST_START]
    double limited;     // STATS[LIMITED_STEPS]: steps limited by HMAX or by landing
  };
  const Interval intervals[] = {
      {12.0, 10.0 + 0.3333333333333333 * 2.0, 5, 5.0, 10.0, 1.0},
      {30.0, 12.0 + 0.3333333333333333 * 5.0, 15, 8.0, 25.0, 2.0},
  };
  for (const Interval& k : intervals) {
    SCOPED_TRACE(k.XFIN);
    p.at.clear();
    t.XFIN = k.XFIN;
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
    EXPECT_EQ(t.X, k.XFIN);
    ASSERT_EQ(p.calls(), k.evaluations);
    EXPECT_EQ(p.at.front(), k.first_evaluation);
    EXPECT_EQ(p.at.back(), k.XFIN);
    EXPECT_EQ(t.CTRL[ctrl::NEXT_STEP], k.returned_step);
    EXPECT_EQ(t.STATS[stats::LAST_START], k.last_start);
    EXPECT_EQ(t.STATS[stats::LIMITED_STEPS], k.limited);
    EXPECT_EQ(t.CTRL[ctrl::FIRST_STEP], 5.0) << "the first step accepted since the fresh start";
  }
}

TEST(IntegratorEntry, MovedBackContinuationRestartsWithTheFirstStep) {
  Integrator t(1);
  t.XFIN = 2.0;
  t.Y[0] = 1.0;
  Problem p(decay);
  t.run(p);
  t.XFIN = 4.0;
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], 2.0);
  const double first_step = t.CTRL[ctrl::FIRST_STEP];
  const double accepted = t.STATS[stats::ACCEPTED];
  ASSERT_GT(accepted, 2.0);

  // A later calculation starts again at 0 with the arrays as left.
  t.X = 0.0;
  t.XFIN = 2.0;
  t.Y[0] = 1.0;
  const std::size_t before = p.calls();
  t.run(p);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 2.0);
  EXPECT_EQ(t.STATS[stats::HMAX], 1.0);  // fresh-start bound, half the interval
  EXPECT_EQ(p.at[before], 0.0);  // restarted: f at the start first
  EXPECT_EQ(p.at[before + 1], 0.3333333333333333 * first_step);
  EXPECT_LT(t.STATS[stats::ACCEPTED], accepted);  // counts begin again
  EXPECT_NEAR(t.Y[0], std::exp(-2.0), 1.0e-5);
}

TEST(IntegratorEntry, StepBoundsAndOptions) {
  struct Case {
    const char* what;
    double hmin, hmax, exponent;
  };
  for (const Case& k : {Case{"largest step", 0.0, 0.1, 0.0}, Case{"smallest step", 0.05, 0.0, 0.0},
                        Case{"both, exponent 1/5", 0.02, 0.3, 1.0}}) {
    SCOPED_TRACE(k.what);
    Integrator t(1);
    t.XFIN = 3.0;
    t.Y[0] = 1.0;
    t.CTRL[ctrl::MODE] = 1;
    t.CTRL[ctrl::HMIN] = k.hmin;
    t.CTRL[ctrl::HMAX] = k.hmax;
    t.STEPC[stepc::EXPONENT] = k.exponent;
    Problem p(decay);
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
    EXPECT_EQ(t.X, 3.0);
    EXPECT_EQ(t.STATS[stats::HMIN], std::max(k.hmin, 3.0 * 0x1p-54));
    EXPECT_EQ(t.STATS[stats::HMAX], k.hmax != 0.0 ? k.hmax : 1.5);
    EXPECT_LE(std::fabs(t.STATS[stats::LARGEST_STEP]), t.STATS[stats::HMAX]);
    EXPECT_EQ(t.STEPC[stepc::GROWTH], 2.0);
    EXPECT_EQ(t.STEPC[stepc::SAFETY], 0.8);
    EXPECT_NEAR(t.Y[0], std::exp(-3.0), 2.0e-5);
  }
}

}  // namespace
}  // namespace batchrect
