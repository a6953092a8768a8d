#include <gtest/gtest.h>

#include "model/components.h"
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

TEST(ComponentData, TablesHoldSinglePrecisionValues) {
  EXPECT_EQ(static_cast<double>(ANTB[0]), 1581.3399658203125);
  EXPECT_EQ(static_cast<double>(AZPC[2]), static_cast<double>(95.6f));
  EXPECT_EQ(AZPC[0], 100.0f);
  EXPECT_EQ(AZPC[7], 100.0f);
  EXPECT_EQ(AZPC[8], 100.0f);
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
