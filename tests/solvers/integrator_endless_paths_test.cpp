// Paths on which the integrator's steps, followed to the letter, would never return, and their
// neighbours that do end by themselves and must keep doing so. Every expected value is worked
// by hand from the steps for y' = 0: all slopes are 0, so each step keeps Y, every error
// estimate is 0 and flagged as noise, and only the step sizes, the points and the counts move.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>
#include <vector>

#include "integrator_fixture.h"

namespace batchrect {
namespace {

void zero_slope(double, const double*, double* f) { f[0] = 0.0; }

// Two calls that leave a continuation whose returned step is 0, so that the next call sizes a
// fresh first step with HMAX the whole of its interval:
//  1. a fresh start from 0 to 1: the first step is clipped to HMAX = 0.5 and accepted at once,
//     the second lands on 1 (1 + 4 + 1 + 4 + 1 = 11 evaluations), STATS[LAST_START] = 0.5,
//     STATS[START_BEFORE] = 0;
//  2. XFIN = 1 = X: nothing to integrate, CTRL[FIRST_STEP] = CTRL[NEXT_STEP] = 0, no evaluation.
// On return X = 1; the caller then asks for XFIN = 2.
void continuation_with_zero_step(Integrator& t, Problem& p) {
  t.Y[0] = 3.0;
  t.XFIN = 1.0;
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], 2.0);
  ASSERT_EQ(p.calls(), 11u);
  ASSERT_EQ(t.STATS[stats::LAST_START], 0.5);
  ASSERT_EQ(t.STATS[stats::START_BEFORE], 0.0);
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], 2.0);
  ASSERT_EQ(t.CTRL[ctrl::NEXT_STEP], 0.0);
  ASSERT_EQ(p.calls(), 11u);
  t.XFIN = 2.0;
  p.at.clear();
}

// In the third call H = 0 is unusable, so the first step is estimated (CTRL[MODE] = 1), clipped to
// HMAX = 1 and accepted at once from 1 to 2: X = XFIN exactly, without the landing mark
// (4 + 1 evaluations). What follows depends on what else the caller asked for.

TEST(IntegratorContinuationReachingXfin, EndsAsALandingWhenNothingElseCould) {
  // Nothing held, no budget: the landing step would have length 0 and never end. The call
  // ends as the landing it is.
  Integrator t(1);
  Problem p(zero_slope);
  p.limit = 1000;
  continuation_with_zero_step(t, p);
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 2.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(p.calls(), 5u);
  EXPECT_EQ(t.STATS[stats::LAST_START], 1.0);
  EXPECT_EQ(t.STATS[stats::START_BEFORE], 0.5);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 3.0);
  EXPECT_EQ(t.STATS[stats::REJECTED], 0.0);
  EXPECT_EQ(t.STATS[stats::LARGEST_STEP], 1.0);  // the largest accepted step
  EXPECT_EQ(t.CTRL[ctrl::NEXT_STEP], 1.0);       // a step of HMAX is kept as it is
}

// The same continuation under the per-component relative control (the options given, so that
// the control is kept), the one component's weight 1 and its floor W(1, 8) as given.
void continuation_under_the_sign_test(Integrator& t, Problem& p, double floor) {
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::ACCURACY] = 3;
  t.w(1, 7) = 1.0;
  t.w(1, 8) = floor;
  p.limit = 1000;
  continuation_with_zero_step(t, p);
}

TEST(IntegratorContinuationReachingXfin, UnderTheSignTestEndsAsASignChange) {
  // Under the per-component relative control with a component of no floor (W(1, 8) = 0) and
  // Y = 3 >= 0, the steps end the call themselves. The landing step from 2 has length 0 and
  // the ratio |1 - 2| / 0 = inf: four evaluations at 2, Y stays 3, the estimates are noise,
  // the proposal inf * 0 is NaN and the step is rejected (STATS[REJECTED] + 1), the next step is
  // NaN. That step's four evaluations make Y NaN, which is not >= 0 as 3 was: the sign
  // change ends the call at X = 2, W(1, 2) the value there. Evaluations 5 + 4 + 4.
  Integrator t(1, 9);
  Problem p(zero_slope);
  continuation_under_the_sign_test(t, p, 0.0);
  const double rejections = t.STATS[stats::REJECTED];
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
  EXPECT_EQ(t.X, 2.0);
  EXPECT_TRUE(std::isnan(t.Y[0]));
  EXPECT_EQ(t.w(1, 2), 3.0);
  EXPECT_EQ(p.calls(), 13u);
  for (std::size_t j = 5; j < 9; ++j) EXPECT_EQ(p.at[j], 2.0) << j;
  EXPECT_TRUE(std::isnan(p.at[9]));
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 3.0);
  EXPECT_EQ(t.STATS[stats::REJECTED], rejections + 1.0);
}

TEST(IntegratorContinuationReachingXfin, UnderTheSignTestWithAFloorEndsAsALanding) {
  // The same with a floor for the component (W(1, 8) = 1): the sign test does not apply, the
  // NaN step would be rejected for ever, and the call ends as the landing it is.
  Integrator t(1, 9);
  Problem p(zero_slope);
  continuation_under_the_sign_test(t, p, 1.0);
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 2.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(p.calls(), 5u);
}

// With an interrupt held at that step the steps end the call themselves. The held interrupt
// sends the loop to the landing step, of length 0 with a landing ratio of 1/0: the error test
// finds noise, the proposal inf * 0 is NaN and the step is rejected, which backs up to 1 with
// half the step (STATS[REJECTED] + 2). From 1 the half step to 1.5 is accepted as a new first
// accepted step (noise on the same component: the proposal doubles to 1; CTRL[FIRST_STEP] =
// STATS[SMALLEST_STEP] = STATS[LARGEST_STEP] = 0.5; next step 0.8 * 1 = 0.8), and the step after it
// reaches XFIN: shortened to 0.5 with ratio 1, accepted, the call lands (STATS[LIMITED_STEPS] + 1)
// before a held interrupt could be delivered. Returned step: the larger of 0.5 and 0.8 * 0.5.
// Evaluations: 5 (first step), 4 (the zero step), 5 (the half step), 5 (the landing).
struct HeldRequest {
  const char* what;
  double req4;
  double req5;
};

void PrintTo(const HeldRequest& r, std::ostream* os) { *os << r.what; }

class IntegratorContinuationReachingXfinWithHeldInterrupt : public ::testing::TestWithParam<HeldRequest> {};

TEST_P(IntegratorContinuationReachingXfinWithHeldInterrupt, BacksUpToTheStartOfTheStep) {
  const HeldRequest& r = GetParam();
  Integrator t(1);
  Problem p(zero_slope);
  p.limit = 1000;
  continuation_with_zero_step(t, p);
  t.REQ[req::STEP_POINT] = r.req4;
  t.REQ[req::POINT] = r.req5;
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 2.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(p.calls(), 19u);
  // The zero step: four evaluations at 2 itself.
  for (std::size_t j = 5; j < 9; ++j) EXPECT_EQ(p.at[j], 2.0) << j;
  // The half step ends at 1.5, the landing step at 2.
  EXPECT_EQ(p.at[12], 1.5);
  EXPECT_EQ(p.at[13], 1.5);
  EXPECT_EQ(p.at[17], 2.0);
  EXPECT_EQ(t.STATS[stats::LAST_START], 1.5);
  EXPECT_EQ(t.STATS[stats::START_BEFORE], 1.0);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 5.0);
  EXPECT_EQ(t.STATS[stats::REJECTED], 2.0);
  EXPECT_EQ(t.STATS[stats::LIMITED_STEPS], 1.0);
  EXPECT_EQ(t.STATS[stats::SMALLEST_STEP], 0.5);
  EXPECT_EQ(t.STATS[stats::LARGEST_STEP], 0.5);
  EXPECT_EQ(t.CTRL[ctrl::FIRST_STEP], 0.5);
  EXPECT_EQ(t.CTRL[ctrl::NEXT_STEP], 0.5);
  EXPECT_EQ(t.REQ[req::STEP_POINT], r.req4) << "a held interrupt is not delivered past the landing";
}

INSTANTIATE_TEST_SUITE_P(
    Table, IntegratorContinuationReachingXfinWithHeldInterrupt,
    ::testing::Values(HeldRequest{"PointPassedByTheStep", -1.0, 1.5},  // 1.5 < 2: passed
                      HeldRequest{"EveryStep", 1.0, 0.0}),
    [](const ::testing::TestParamInfo<HeldRequest>& info) { return std::string(info.param.what); });

TEST(IntegratorContinuationReachingXfin, FirstStepLongerThanTheIntervalEndsWhereItEnded) {
  // A fresh start from 0 to 10 with HMAX = 1 and the point 5.5: steps of 1 (the first sized
  // at once, every later one noise at HMAX, kept), the point passed at 6: code 6 after
  // 1 + 6 * 5 = 31 evaluations, STATS[LAST_START] = 5, STATS[START_BEFORE] = 4. The caller resumes
  // towards 6.5 with the point 6.25 and sets CTRL[NEXT_STEP] = 0: a quick re-entry that keeps HMAX
  // = 1 and sizes a first step (CTRL[MODE] = 1), clipped to 1: accepted from 6 to 7, past XFIN.
  // Beyond XFIN neither the landing test nor the point test can fire again, and the steps would
  // walk away. The call ends at 7 with the value there, not as a landing (4 + 1 evaluations).
  Integrator t(1);
  t.Y[0] = 3.0;
  t.XFIN = 10.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::HMAX] = 1.0;
  t.REQ[req::STEP_POINT] = -1.0;
  t.REQ[req::POINT] = 5.5;
  Problem p(zero_slope);
  p.limit = 1000;
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], 6.0);
  ASSERT_EQ(t.X, 6.0);
  ASSERT_EQ(p.calls(), 31u);
  ASSERT_EQ(t.STATS[stats::LAST_START], 5.0);
  ASSERT_EQ(t.STATS[stats::START_BEFORE], 4.0);
  t.XFIN = 6.5;
  t.CTRL[ctrl::NEXT_STEP] = 0.0;
  t.REQ[req::STEP_POINT] = -1.0;
  t.REQ[req::POINT] = 6.25;
  p.at.clear();
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
  EXPECT_EQ(t.X, 7.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(p.calls(), 5u);
  EXPECT_EQ(t.STATS[stats::LAST_START], 6.0);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 7.0);
  EXPECT_EQ(t.REQ[req::STEP_POINT], -1.0);
}

TEST(IntegratorContinuationReachingXfin, WithABudgetEndsWhenTheBudgetDoes) {
  // Budget 9: the first step and f at 2 leave 4; the landing step of length 0 spends them, is
  // rejected (proposal NaN, STATS[REJECTED] = 1, next step H = NaN) and the exhausted budget ends
  // the call with one accepted step since the start: the early-step failure, Y from column 4,
  // STATS[REJECTED] + 1, X left at 2, the budget read as -1.
  Integrator t(1);
  Problem p(zero_slope);
  p.limit = 1000;
  continuation_with_zero_step(t, p);
  t.REQ[req::BUDGET] = 9.0;
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
  EXPECT_EQ(t.X, 2.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(p.calls(), 9u);
  EXPECT_EQ(t.REQ[req::BUDGET], -1.0);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 3.0);
  EXPECT_EQ(t.STATS[stats::REJECTED], 2.0);
  EXPECT_TRUE(std::isnan(t.CTRL[ctrl::NEXT_STEP]));
  EXPECT_EQ(t.STATS[stats::REJECTED_AT_START], 0.0)
      << "the rejected step did not start where the call began";
}

// y' = 1.7e308: every step overflows, Y becomes inf and the stage sum 1.5 f - 4/3 f is
// inf - inf, so each error estimate is NaN. Under the per-component control the ratio
// weight / |e| is NaN and so is the step factor.
void overflowing(double, const double*, double* f) { f[0] = 1.7e308; }

Integrator overflowing_start() {
  Integrator t(1, 8);
  t.XFIN = 1.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::ACCURACY] = 4;
  t.CTRL[ctrl::FIRST_STEP] = 0.25;  // the first step to try
  t.w(1, 7) = 1.0;
  return t;
}

TEST(IntegratorNaNStep, FirstStepEndsAsTheSmallStepFailure) {
  // The failed first-step test cuts the step to a tenth of H/2 unless the proposal is larger:
  // with a NaN proposal neither comparison holds and the step becomes NaN. It would be
  // redone for ever. The call ends at once: X and Y as they were, one attempt (1 + 4).
  Integrator t = overflowing_start();
  Problem p(overflowing);
  p.limit = 1000;
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
  EXPECT_EQ(t.X, 0.0);
  EXPECT_EQ(t.Y[0], 0.0);
  EXPECT_EQ(p.calls(), 5u);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 0.0);
  EXPECT_EQ(t.STATS[stats::REJECTED], 0.0);
}

TEST(IntegratorNaNStep, FirstStepWithABudgetRunsItDown) {
  // Budget 10: f at the start (9 left), the first attempt (5 left), the NaN step redone
  // (STATS[REJECTED] = 1, 1 left), redone again (STATS[REJECTED] = 2, -3 left): exhausted during
  // the first step, the early-step failure, STATS[REJECTED] + 1.
  Integrator t = overflowing_start();
  t.REQ[req::BUDGET] = 10.0;
  Problem p(overflowing);
  p.limit = 1000;
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
  EXPECT_EQ(t.X, 0.0);
  EXPECT_EQ(t.Y[0], 0.0);
  EXPECT_EQ(p.calls(), 13u);
  EXPECT_EQ(t.REQ[req::BUDGET], -3.0);
  EXPECT_EQ(t.STATS[stats::REJECTED], 3.0);
}

TEST(IntegratorNaNStep, FirstStepUnderTheSignTestEndsAsASignChange) {
  // The same under the per-component relative control, with Y = 1 and no floor (W(1, 8) = 0):
  // the NaN step is redone (STATS[REJECTED] = 1), its NaN result is not >= 0 as the value 1 at X
  // is, and the sign test ends the call: X unchanged, Y the step's result, W(1, 2) the value at X.
  // Evaluations 1 + 4 + 4.
  Integrator t(1, 9);
  t.Y[0] = 1.0;
  t.XFIN = 1.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::ACCURACY] = 3;
  t.CTRL[ctrl::FIRST_STEP] = 0.25;
  t.w(1, 7) = 1.0;
  Problem p(overflowing);
  p.limit = 1000;
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
  EXPECT_EQ(t.X, 0.0);
  EXPECT_TRUE(std::isnan(t.Y[0]));
  EXPECT_EQ(t.w(1, 2), 1.0);
  EXPECT_EQ(p.calls(), 9u);
  EXPECT_EQ(t.STATS[stats::REJECTED], 1.0);
}

// A first call over [0, 1] of the zero slope with Y = 3 and HMAX 0.25 under the error
// control given, which returns the step 0.25; then the slope jumps to 1.7e308 and the call
// continues to 2. Keeps the first call's rejections and the continuation's evaluations.
struct OverflowingContinuation {
  double rejections = 0.0;
  std::size_t calls = 0;
};

void continue_into_overflow(Integrator& t, int error_control, OverflowingContinuation& c) {
  t.Y[0] = 3.0;
  t.XFIN = 1.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::ACCURACY] = error_control;
  t.CTRL[ctrl::HMAX] = 0.25;  // HMAX
  t.w(1, 7) = 1.0;
  bool overflow = false;
  Problem p([&](double x, const double* y, double* f) {
    if (overflow) return overflowing(x, y, f);
    zero_slope(x, y, f);
  });
  p.limit = 1000;
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], 2.0);
  ASSERT_EQ(t.X, 1.0);
  ASSERT_EQ(t.CTRL[ctrl::NEXT_STEP], 0.25);
  c.rejections = t.STATS[stats::REJECTED];
  overflow = true;
  t.XFIN = 2.0;
  p.at.clear();
  ASSERT_NO_THROW(t.run(p));
  c.calls = p.calls();
}

TEST(IntegratorNaNStep, AfterARejectionEndsAsTheSmallStepFailure) {
  // A continuation from 1 to 2 with the step 0.25 returned by a first call over [0, 1] of
  // the zero slope; the slope then jumps to 1.7e308. The step from 1 has a NaN factor, is
  // rejected, and the next step (no smaller than H/2 unless the proposal is larger, the
  // proposal NaN) is NaN: it would be rejected for ever. The call ends at the last accepted
  // point, X = 1 with Y = 3, after one attempt and one rejection.
  Integrator t(1, 8);
  OverflowingContinuation c;
  ASSERT_NO_FATAL_FAILURE(continue_into_overflow(t, 4, c));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0) << "the mode the call was made with";
  EXPECT_EQ(t.X, 1.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(c.calls, 4u);
  EXPECT_EQ(t.STATS[stats::REJECTED], c.rejections + 1.0);
  EXPECT_EQ(t.STATS[stats::REJECTED_AT_START], 1.0)
      << "the rejected step started where the call began";
}

TEST(IntegratorNaNStep, AfterARejectionUnderTheSignTestEndsAsASignChange) {
  // As above under the per-component relative control, no floor for the one component: after
  // the rejection (Y back to 3) the NaN step is taken, and its NaN result fails the sign test
  // against 3. X stays 1, Y is the step's result; 4 + 4 evaluations.
  Integrator t(1, 9);
  OverflowingContinuation c;
  ASSERT_NO_FATAL_FAILURE(continue_into_overflow(t, 3, c));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 2.0);
  EXPECT_EQ(t.X, 1.0);
  EXPECT_TRUE(std::isnan(t.Y[0]));
  EXPECT_EQ(t.w(1, 2), 3.0);
  EXPECT_EQ(c.calls, 8u);
  EXPECT_EQ(t.STATS[stats::REJECTED], c.rejections + 1.0);
}

TEST(IntegratorZeroStep, QuickReentryWithoutStepBoundsEndsAsTheSmallStepFailure) {
  // A first call that is a continuation with the point 0.5 behind X = 1 (the last steps both
  // start at 0): it returns code 6 at once, clears REQ[STEP_POINT] and never sets HMIN or HMAX. The
  // caller asks for the point 1.5 and calls again: a quick re-entry keeps HMIN = HMAX = 0. The
  // step 0 is usable (not below HMIN), is taken, gives noise and is accepted, and the next is 0
  // again: the point is never reached. The call ends after the first such step (4 + 1).
  Integrator t(1);
  t.Y[0] = 3.0;
  t.X = 1.0;
  t.XFIN = 2.0;
  t.CTRL[ctrl::MODE] = 2;
  t.REQ[req::STEP_POINT] = -1.0;
  t.REQ[req::POINT] = 0.5;
  Problem p(zero_slope);
  p.limit = 1000;
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], 6.0);
  ASSERT_EQ(t.REQ[req::STEP_POINT], 0.0);
  ASSERT_EQ(p.calls(), 0u);
  ASSERT_EQ(t.STATS[stats::HMAX], 0.0);
  t.REQ[req::STEP_POINT] = -1.0;
  t.REQ[req::POINT] = 1.5;
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 6.0) << "the mode the call was made with";
  EXPECT_EQ(t.X, 1.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(p.calls(), 5u);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 1.0);
  EXPECT_EQ(t.REQ[req::STEP_POINT], -1.0);
}

TEST(IntegratorZeroStep, FirstStepClippedToAZeroHmaxEndsAsTheSmallStepFailure) {
  // An argument error (-4) after a mode-1 start from 0 has set HMIN = |CTRL[HMIN]| = 0.01, HMAX =
  // |CTRL[HMAX]| = 0 and both last steps' starts to 0. The caller then moves X to 1 and sets
  // CTRL[MODE] = 6 by hand with the point 1.5 ahead: a quick re-entry. H = 0 is below HMIN, so the
  // first step is estimated (CTRL[MODE] = 1), raised to HMIN, clipped to HMAX = 0, gives noise at
  // HMAX and is accepted; the next step is kept at 0. The call ends after that step (4 + 1).
  Integrator t(1);
  t.Y[0] = 3.0;
  t.XFIN = 2.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::ACCURACY] = 7;
  t.CTRL[ctrl::HMIN] = 0.01;
  Problem p(zero_slope);
  p.limit = 1000;
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], -4.0);
  ASSERT_EQ(t.STATS[stats::HMIN], 0.01);
  ASSERT_EQ(t.STATS[stats::HMAX], 0.0);
  t.X = 1.0;
  t.CTRL[ctrl::MODE] = 6;
  t.CTRL[ctrl::ACCURACY] = 0;
  t.REQ[req::STEP_POINT] = -1.0;
  t.REQ[req::POINT] = 1.5;
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
  EXPECT_EQ(t.X, 1.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(p.calls(), 5u);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 1.0);
}

TEST(IntegratorZeroStep, IntervalOfOneDenormalEndsAsTheSmallStepFailure) {
  // XFIN = the smallest denormal: HMAX = XFIN * 0.5 rounds to 0 (a tie, to even) and HMIN to
  // 0 as well. The first step is clipped to 0, gives noise at HMAX, is accepted and keeps its
  // size: the call ends after it (1 + 4 + 1 evaluations).
  Integrator t(1);
  t.Y[0] = 3.0;
  t.XFIN = std::numeric_limits<double>::denorm_min();
  Problem p(zero_slope);
  p.limit = 1000;
  ASSERT_NO_THROW(t.run(p));
  ASSERT_EQ(t.STATS[stats::HMAX], 0.0);
  EXPECT_EQ(t.CTRL[ctrl::MODE], 1.0);
  EXPECT_EQ(t.X, 0.0);
  EXPECT_EQ(t.Y[0], 3.0);
  EXPECT_EQ(p.calls(), 6u);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 1.0);
}

TEST(IntegratorZeroStep, EveryStepInterruptStillEndsTheCallItself) {
  // As above with CTRL[MODE] = 5 and an every-step request: the zero step's acceptance raises it,
  // held at the first accepted step; the next zero step is accepted and delivers it.
  Integrator t(1);
  t.Y[0] = 3.0;
  t.XFIN = 2.0;
  t.CTRL[ctrl::MODE] = 1;
  t.CTRL[ctrl::ACCURACY] = 7;
  t.CTRL[ctrl::HMIN] = 0.01;
  Problem p(zero_slope);
  p.limit = 1000;
  t.run(p);
  ASSERT_EQ(t.CTRL[ctrl::MODE], -4.0);
  t.CTRL[ctrl::MODE] = 5;
  t.CTRL[ctrl::ACCURACY] = 0;
  t.REQ[req::STEP_POINT] = 1.0;
  ASSERT_NO_THROW(t.run(p));
  EXPECT_EQ(t.CTRL[ctrl::MODE], 5.0);
  EXPECT_EQ(t.X, 0.0);
  EXPECT_EQ(p.calls(), 10u);
  EXPECT_EQ(t.STATS[stats::ACCEPTED], 2.0);
}

// A quick re-entry skips the entry checks; the work array must still be large enough for the
// step's noise flags, which go to column 7. Where the call touches no row of it (no equations,
// or a return at XFIN before any step) the re-entry goes on as ever.
TEST(IntegratorQuickReentry, RefusesATooSmallWorkArray) {
  struct Row {
    const char* what;
    int n, ldw, ncw;
    bool at_xfin;
    double code;       // CTRL[MODE] on return
    double x;          // X on return
    std::size_t more;  // evaluations of the re-entry
  };
  // A first call delivers an every-step interrupt at X = 2 with H = HMAX = 1 (see below). With
  // no equations the re-entry takes the step 1 to 3: the error test finds no estimate (factor
  // 1e-5 / 0 = inf), the step is accepted and the interrupt delivered (4 + 1 evaluations).
  // At XFIN the call ends with CTRL[MODE] = 2 and no step.
  for (const Row& r : {Row{"six columns", 1, 1, 6, false, -1.0, 2.0, 0},
                       Row{"LDW below N", 2, 1, 7, false, -1.0, 2.0, 0},
                       Row{"no equation", 0, 1, 7, false, 5.0, 3.0, 5},
                       Row{"six columns at XFIN", 1, 1, 6, true, 2.0, 2.0, 0}}) {
    SCOPED_TRACE(r.what);
    // The first call, in a work array of 8 columns: the first step, clipped to HMAX = 1, is
    // accepted at 1 and raises the interrupt, held; the second, to 2, delivers it.
    Integrator t(2, 8);
    t.Y = {3.0, 3.0};
    t.XFIN = 10.0;
    t.CTRL[ctrl::MODE] = 1;
    t.CTRL[ctrl::HMAX] = 1.0;  // HMAX: the second step does not land
    t.REQ[req::STEP_POINT] = 1.0;
    Problem p([](double, const double*, double* f) { f[0] = f[1] = 0.0; });
    t.run(p);
    ASSERT_EQ(t.CTRL[ctrl::MODE], 5.0);
    ASSERT_EQ(t.X, 2.0);
    ASSERT_EQ(t.CTRL[ctrl::NEXT_STEP], 1.0);
    // Resume with smaller dimensions; the columns beyond them hold a mark.
    const double mark = 12345.0;
    for (int j = 1; j <= 8; ++j) {
      for (int i = 1; i <= 2; ++i) t.w(i, j) = mark;
    }
    const std::vector<double> W = t.W;
    const std::size_t calls = p.calls();
    if (r.at_xfin) t.XFIN = t.X;
    t.N = r.n;
    t.LDW = r.ldw;
    t.NCW = r.ncw;
    t.run(p);
    EXPECT_EQ(t.CTRL[ctrl::MODE], r.code);
    EXPECT_EQ(t.X, r.x);
    EXPECT_EQ(p.calls(), calls + r.more);
    if (r.more == 0) {
      EXPECT_EQ(t.W, W);
    }
  }
}

}  // namespace
}  // namespace batchrect
