#include <cstdint>

#include <gtest/gtest.h>

#include "model/components.h"
#include "model/conversions.h"
#include "basic_column.h"

namespace batchrect {
namespace {

TEST(PercentToFraction, BasicChargeMatchesTrace) {
  double C[6 * NKOMP], A[6 * NKOMP];
  testing::fill_stages(C, testing::kBasicPercent, 6);
  CONCAZP(A, C, AZPC, NKOMP, 6, KBASE);
  for (int k = 0; k < 6 * NKOMP; ++k) EXPECT_EQ(A[k], testing::basic_trace().Y0[k % NKOMP]) << k;
}

// One liquid per stage: pure base; exactly pseudo-component 3; pure component 3,
// which leaves too little base component and a negative base fraction. The
// single-precision 0.01 (just below 0.01) moves the base share by a few 1e-8.
TEST(PercentToFraction, SpecialLiquids) {
  double C[3 * NKOMP] = {}, A[3 * NKOMP];
  C[KBASE - 1] = 100.0;
  C[NKOMP + 2] = 95.6;
  C[NKOMP + KBASE - 1] = 4.4;
  C[2 * NKOMP + 2] = 100.0;
  CONCAZP(A, C, AZPC, NKOMP, 3, KBASE);

  for (int i = 0; i < NKOMP; ++i) {
    if (i == KBASE - 1) {
      EXPECT_NEAR(A[i], 1.0, 1e-7);
    } else {
      EXPECT_EQ(A[i], 0.0);
    }
  }
  EXPECT_NEAR(A[NKOMP + 2], 1.0, 1e-7);
  EXPECT_NEAR(A[NKOMP + KBASE - 1], 0.0, 1e-7);
  EXPECT_NEAR(A[2 * NKOMP + 2], 1.0460251, 1e-7);
  EXPECT_NEAR(A[2 * NKOMP + KBASE - 1], -0.0460251, 1e-7);

  double back[3 * NKOMP];
  AZPCONC(A, back, AZPC, NKOMP, 3, KBASE);
  for (int k = 0; k < 3 * NKOMP; ++k) EXPECT_NEAR(back[k], C[k], 5e-6) << k;
}

// The bound base component is gathered in single precision: for the basic
// charge the base comes back as 41.999997545387316 (a double sum would give
// 41.99999776482582); the other components come back within rounding.
TEST(FractionToPercent, BasicChargeRoundTrip) {
  double C[2 * NKOMP];
  AZPCONC(testing::basic_trace().Y0, C, AZPC, NKOMP, 1, KBASE);
  EXPECT_EQ(C[KBASE - 1], 0x1.4ffffeb68c268p+5);
  for (int i = 0; i < NKOMP; ++i) {
    if (i != KBASE - 1) { EXPECT_NEAR(C[i], testing::kBasicPercent[i], 1e-13) << i; }
  }

  // A single stream converts the same way.
  double CPLOT[NKOMP];
  const float COEF[NKOMP] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  const double TBOIL[6] = {};
  std::int16_t MDAT[11] = {}, NPT = 0;
  double Y[6 * NKOMP];
  testing::fill_stages(Y, testing::basic_trace().Y0, 6);
  AZPCONC1(Y, CPLOT, AZPC, COEF, NKOMP, 6, 4, NPT, KBASE, MDAT, 5, false, false, TBOIL);
  for (int i = 0; i < NKOMP; ++i) EXPECT_EQ(CPLOT[i], C[i]) << i;
}

struct ChartPoint {
  double A[3 * NKOMP] = {};
  double CPLOT[NKOMP] = {};
  float COEF[NKOMP];
  double TBOIL[3] = {};
  std::int16_t MDAT[3 * 11] = {};
  std::int16_t NPT = 0;
  ChartPoint() {
    for (float& c : COEF) c = 1.0f;
  }
  void record(std::int16_t ISTG, bool DRAWON, bool REFLCHART) {
    AZPCONC1(A, CPLOT, AZPC, COEF, NKOMP, 3, 4, NPT, KBASE, MDAT, ISTG, DRAWON, REFLCHART, TBOIL);
  }
};

TEST(ChartPoint, RecordsPercentsAndTopTrayTemperature) {
  ChartPoint p;
  // Receiver (stage 3): 12.5 % of component 1, 37.5 % of component 9, base rest.
  p.A[2 * NKOMP + 0] = 0.125;
  p.A[2 * NKOMP + 8] = 0.375;
  p.A[2 * NKOMP + KBASE - 1] = 0.5;
  p.COEF[8] = 2.0f;
  p.TBOIL[1] = 78.3 + 273.15;  // the top tray, stage MTAR-1
  p.TBOIL[2] = 500.0;          // the receiver's own temperature is not charted

  p.record(2, true, false);
  EXPECT_EQ(p.NPT, 1);
  EXPECT_EQ(p.CPLOT[0], 12.5);
  EXPECT_EQ(p.MDAT[0], 50);
  EXPECT_EQ(p.MDAT[8], 300);  // twice the height of 37.5 %
  EXPECT_EQ(p.MDAT[KBASE - 1], 200);
  EXPECT_EQ(p.MDAT[1], 0);
  EXPECT_EQ(p.MDAT[10], 313);  // temperature row ignores COEF

  // Second point, from the top tray's stream, whose temperature search failed.
  p.A[NKOMP + 2] = 0.25;
  p.A[NKOMP + KBASE - 1] = 0.75;
  p.TBOIL[1] = 0.0;
  p.record(1, false, true);
  EXPECT_EQ(p.NPT, 2);
  EXPECT_EQ(p.MDAT[11 + 2], 96);   // 4 * 23.9 % = 95.6
  EXPECT_EQ(p.MDAT[11 + 10], -1093);
  EXPECT_EQ(p.MDAT[0], 50);  // the first point stays
}

TEST(ChartPoint, HalvesRoundAwayFromZero) {
  ChartPoint p;
  p.A[2 * NKOMP + 0] = 0.00125;            // 0.125 % -> 0.5 units
  p.A[2 * NKOMP + KBASE - 1] = 0.99875;
  p.TBOIL[1] = 273.1499938964844 - 0.125;  // -0.125 degrees -> -0.5 units
  p.record(2, true, true);
  EXPECT_EQ(p.MDAT[0], 1);
  EXPECT_EQ(p.MDAT[10], -1);
}

TEST(ChartPoint, WithoutChartOnlyThePercentsChange) {
  ChartPoint p;
  p.A[NKOMP + 3] = 0.5;
  p.A[NKOMP + KBASE - 1] = 0.5;
  p.NPT = 7;
  p.record(1, false, false);
  EXPECT_EQ(p.NPT, 7);
  EXPECT_EQ(p.CPLOT[3], 0.5 * static_cast<double>(88.0f));
  EXPECT_NEAR(p.CPLOT[KBASE - 1], 56.0, 1e-12);
  for (std::int16_t v : p.MDAT) EXPECT_EQ(v, 0);
}

}  // namespace
}  // namespace batchrect
