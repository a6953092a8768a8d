#include <gtest/gtest.h>

#include "model/matbal.h"
#include "basic_column.h"

namespace batchrect {
namespace {

// 3000 g of the basic charge on five stages (three trays of 15 g), as the
// mode-5 case reports it: 3000.0001 in all, 1260.0001 g of base component.
TEST(MaterialBalance, ChargeOfFiveStages) {
  double C[5 * NKOMP];
  testing::fill_stages(C, testing::kBasicPercent, 5);
  const double LKUB = 2955.0, LD = static_cast<double>(1.0e-5f), LZ = 15.0;
  float M[20];
  for (float& m : M) m = -1.0f;
  double SUM = -1.0;
  MATBAL(C, LKUB, LD, LZ, SUM, NKOMP, 5, M);

  EXPECT_EQ(M[KBASE - 1], 1260.0001220703125f);  // one float step above 1260
  EXPECT_EQ(M[2], 1200.0f);
  EXPECT_NEAR(SUM, 3000.0001, 0.00005);
  double sum = 0.0;
  for (int i = 0; i < NKOMP; ++i) sum += M[i];
  EXPECT_EQ(SUM, sum);
  for (int i = NKOMP; i < 20; ++i) EXPECT_EQ(M[i], -1.0f);
}

// Stage by stage amounts: cube 4952 g, one tray 10 g, receiver 100 g. Each
// stage carries different components, and component 10 is absent. The cube's
// 40 % of component 3 is 1980.7999267578125 g: the single-precision 0.01 lies
// just below 0.01 (a division by 100 would give the float 1980.800048828125).
TEST(MaterialBalance, OneTrayCountsOnce) {
  double C[3 * NKOMP] = {};
  C[0] = 60.0;
  C[2] = 40.0;
  C[NKOMP + 1] = 100.0;
  C[2 * NKOMP + 8] = 50.0;
  C[2 * NKOMP + KBASE - 1] = 50.0;
  float M[20];
  double SUM;
  MATBAL(C, 4952.0, 100.0, 10.0, SUM, NKOMP, 3, M);
  EXPECT_FLOAT_EQ(M[0], 2971.2f);
  EXPECT_EQ(M[2], 1980.7999267578125f);
  EXPECT_FLOAT_EQ(M[1], 10.0f);
  EXPECT_FLOAT_EQ(M[8], 50.0f);
  EXPECT_FLOAT_EQ(M[KBASE - 1], 50.0f);
  EXPECT_EQ(M[9], 0.0f);
  EXPECT_NEAR(SUM, 5062.0, 1e-3);
}

}  // namespace
}  // namespace batchrect
