// The equilibrium and the column equations run inside every integration step
// and must not touch the heap; the global allocator is replaced by a counting
// one to see it.
#include <cstdlib>

#include <gtest/gtest.h>

#include "allocation_count.h"
#include "model/components.h"
#include "model/conversions.h"
#include "model/durekt02.h"
#include "model/equilibrium.h"
#include "model/matbal.h"
#include "basic_column.h"

namespace batchrect {
namespace {

TEST(NoAllocation, EquilibriumColumnEquationsConversionsBalance) {
  Column col;
  testing::set_basic_column(col);
  double C[6 * NKOMP], Y[6 * NKOMP], F[6 * NKOMP], CPLOT[NKOMP];
  testing::fill_stages(C, testing::kBasicPercent, 6);
  float COEF[NKOMP], M[20];
  for (float& c : COEF) c = 1.0f;
  std::int16_t MDAT[11] = {}, NPT = 0;
  double SUM;

  const long before = testing::allocation_count();
  CONCAZP(Y, C, AZPC, NKOMP, 6, KBASE);
  RAVID02(Y, col);
  DUREKT02(1.0, Y, F, col);
  ColumnRhs rhs(col);
  rhs(2.0, Y, F);
  AZPCONC(Y, C, AZPC, NKOMP, 6, KBASE);
  AZPCONC1(Y, CPLOT, AZPC, COEF, NKOMP, 6, 4, NPT, KBASE, MDAT, 5, true, false, col.TBOIL);
  MATBAL(C, col.LKUB, col.LD, col.LZ, SUM, NKOMP, 6, M);
  EXPECT_EQ(testing::allocation_count(), before);
  EXPECT_EQ(NPT, 1);

  // The counter does see an allocation.
  int* probe = new int(3);
  EXPECT_EQ(testing::allocation_count(), before + 1);
  delete probe;
}

}  // namespace
}  // namespace batchrect
