#include <gtest/gtest.h>

#include "model/components.h"
#include "model/conversions.h"
#include "model/equilibrium.h"

namespace batchrect {
namespace {

// ANTB/ANTA - ANTC is the temperature at which each pseudo-component boils alone;
// the published two-decimal values catch a mistyped constant.
TEST(ComponentData, EachPseudoComponentBoilsAloneWhereTabled) {
  const double alone[10] = {340.05, 343.17, 351.40, 352.74, 360.23,
                            362.74, 365.24, 373.15, 390.58, 367.97};
  for (int i = 0; i < 10; ++i) {
    const double t = static_cast<double>(ANTB[i]) / ANTA[i] - ANTC[i];
    EXPECT_NEAR(t, alone[i], 0.005) << "component " << i + 1;
  }
}

TEST(ComponentData, ConstantsAreTheNearestSinglePrecisionValues) {
  // The stated example: 1581.34 as a single-precision number.
  EXPECT_EQ(static_cast<double>(ANTB[0]), 1581.3399658203125);
  // Pseudo-component 3 is 95.6 % component 3, and 95.6 in single precision is
  // 95.59999847412109375: a liquid of component 3 alone is 100 / 95.59999847... = 1.0460251213
  // of pseudo-component 3 (the double 95.6 would give 1.0460251046) and the missing base
  // share, 1 - 1.0460251213 less the 0.01 rounding of each percentage, is negative.
  double C[NKOMP] = {}, A[NKOMP];
  C[2] = 100.0;
  CONCAZP(A, C, AZPC, NKOMP, 1, KBASE);
  EXPECT_NEAR(A[2], 1.0460251213, 1e-10);
  EXPECT_NEAR(A[KBASE - 1], -0.0460251213, 1e-7);
}

// Components 1, 8 and 9 are carried pure: a liquid of one of them alone is that
// pseudo-component alone, with no base component bound to it (up to the single-precision
// 0.01 of the conversion, 2.2e-8).
TEST(ComponentData, ComponentsOneEightAndNineAreCarriedPure) {
  for (int pure : {1, 8, 9}) {
    SCOPED_TRACE(pure);
    double C[NKOMP] = {}, A[NKOMP];
    C[pure - 1] = 100.0;
    CONCAZP(A, C, AZPC, NKOMP, 1, KBASE);
    for (int i = 0; i < NKOMP; ++i) EXPECT_NEAR(A[i], i == pure - 1 ? 1.0 : 0.0, 1e-7) << i + 1;
  }
}

// The density falls with every whole percent of component 3, irregular steps
// included; a transposed digit would break the order.
TEST(ComponentData, DensityFallsThroughTheTable) {
  for (int p = 1; p < 100; ++p) EXPECT_LT(DENS[p], DENS[p - 1]) << "p = " << p;
}

TEST(DensityLookup, NearestWholePercentHalvesAwayAndEndsClamped) {
  struct Case {
    double percent;
    float density;
  } cases[] = {
      {0.0, 0.99824f},   {40.0, 0.93524f},  {36.49, 0.94311f}, {36.5, 0.93618f},
      {72.5, 0.86352f},  {73.4, 0.86352f},  {73.6, 0.85818f},  {99.49, 0.79011f},
      {99.5, 0.79011f},  {250.0, 0.79011f}, {-0.49, 0.99824f}, {-0.5, 0.99824f},
      {-7.0, 0.99824f},
  };
  for (const Case& c : cases)
    EXPECT_EQ(density_of(c.percent), static_cast<double>(c.density)) << c.percent;
}

}  // namespace
}  // namespace batchrect
