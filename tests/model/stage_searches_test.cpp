// The searches run side by side give every stage what the zero finder's driver gives it
// alone: the same boiling temperature, vapour, last vapour sum and count of residuals.
#include <gtest/gtest.h>

#include <cstdint>

#include "model/equilibrium.h"
#include "model/fast/stage_searches.h"
#include "model/fast/stage_team.h"
#include "solvers/c05adf.h"
#include "basic_column.h"

namespace batchrect {
namespace {

constexpr int kStages = 37;

// Liquids of every kind: the basic one, pure pseudo-components, mixtures of two, and
// liquids scaled so far down that they boil above the bracket or so far up that they
// boil below it (no sign change between the ends).
void fill_liquids(double* X) {
  for (int j = 0; j < kStages; ++j) {
    double* x = X + j * NKOMP;
    for (int i = 0; i < NKOMP; ++i) x[i] = testing::basic_trace().Y0[i];
    if (j % 5 == 1) {
      for (int i = 0; i < NKOMP; ++i) x[i] = i == j % NKOMP ? 1.0 : 0.0;
    } else if (j % 5 == 2) {
      for (int i = 0; i < NKOMP; ++i) x[i] = i == j % NKOMP ? 0.3 : (i == (j + 3) % NKOMP ? 0.7 : 0.0);
    } else if (j % 7 == 3) {
      for (int i = 0; i < NKOMP; ++i) x[i] *= 1.0e-3;
    } else if (j % 7 == 4) {
      for (int i = 0; i < NKOMP; ++i) x[i] *= 1.0e3;
    }
  }
}

struct Reference {
  double TBOIL[kStages];
  double YVAP[kStages * NKOMP];
  double SUMP[kStages];
  std::uint64_t evaluations = 0;
};

// Stage after stage through the driver and the one-stage residual.
Reference reference_of(const double* X) {
  Reference ref;
  Column col;
  col.MTAR = kStages;
  auto f = [&](double& T, const double* XS, int& J) { return RAV_1(T, XS, J, col); };
  for (int j = 1; j <= kStages; ++j) {
    double T = 0.0;
    int ISTAT = 0;
    C05ADF(300.0, 450.0, 1.0e-4, 0.0, f, T, X, j, ISTAT);
    ref.TBOIL[j - 1] = std::fabs(col.SUMP) > 1.0 + 1.0e-4 ? 0.0 : T;
    ref.SUMP[j - 1] = col.SUMP;
  }
  for (int k = 0; k < kStages * NKOMP; ++k) ref.YVAP[k] = col.YVAP[k];
  ref.evaluations = col.NRES;
  return ref;
}

TEST(StageSearches, SideBySideEveryStageGetsWhatItsOwnSearchGives) {
  double X[kStages * NKOMP];
  fill_liquids(X);
  const Reference ref = reference_of(X);
  int markers = 0, at_top = 0;
  for (int j = 0; j < kStages; ++j) {
    markers += ref.TBOIL[j] == 0.0;
    at_top += ref.TBOIL[j] == 450.0;
  }
  ASSERT_GT(markers, 0);  // the liquids do reach both kinds of end
  ASSERT_GT(at_top, 0);

  // The whole column, and runs of stages that start and end inside it.
  const int runs[][2] = {{0, kStages}, {0, 1}, {5, 6}, {3, 20}, {20, kStages}};
  for (const auto& run : runs) {
    Column col;
    col.MTAR = kStages;
    for (double& v : col.TBOIL) v = -1.0;
    for (double& v : col.YVAP) v = -1.0;
    StageTally tally;
    search_stages(X, col, run[0], run[1], tally);
    std::uint64_t evaluations = 0;
    for (int j = 0; j < kStages; ++j) {
      const bool inside = j >= run[0] && j < run[1];
      EXPECT_EQ(col.TBOIL[j], inside ? ref.TBOIL[j] : -1.0) << "stage " << j + 1;
      for (int i = 0; i < NKOMP; ++i) {
        const int k = j * NKOMP + i;
        EXPECT_EQ(col.YVAP[k], inside ? ref.YVAP[k] : -1.0) << "stage " << j + 1 << " component " << i + 1;
      }
    }
    EXPECT_EQ(tally.last_sump, ref.SUMP[run[1] - 1]);
    // The evaluations of each stage's search are those of the driver: count them there.
    Column one;
    one.MTAR = kStages;
    auto f = [&](double& T, const double* XS, int& J) { return RAV_1(T, XS, J, one); };
    for (int j = run[0] + 1; j <= run[1]; ++j) {
      double T = 0.0;
      int ISTAT = 0;
      C05ADF(300.0, 450.0, 1.0e-4, 0.0, f, T, X, j, ISTAT);
    }
    evaluations = one.NRES;
    EXPECT_EQ(tally.evaluations, evaluations);
  }
}

// A team of any size, evaluation after evaluation, leaves the column as one thread does:
// every stage's temperature and vapour, the last stage's vapour sum, the count summed.
TEST(StageSearches, ATeamLeavesWhatOneThreadLeaves) {
  double X[kStages * NKOMP];
  fill_liquids(X);
  Column alone;
  alone.MTAR = kStages;
  RAVID02(X, alone);
  for (int threads = 1; threads <= 6; ++threads) {
    StageTeam team(threads);
    Column col;
    col.MTAR = kStages;
    col.team = &team;
    for (int evaluation = 1; evaluation <= 3; ++evaluation) {
      for (double& v : col.TBOIL) v = -1.0;
      RAVID02(X, col);
      for (int j = 0; j < kStages; ++j) ASSERT_EQ(col.TBOIL[j], alone.TBOIL[j]) << threads << " threads, stage " << j + 1;
      for (int k = 0; k < kStages * NKOMP; ++k) ASSERT_EQ(col.YVAP[k], alone.YVAP[k]) << threads << " threads, " << k;
      EXPECT_EQ(col.SUMP, alone.SUMP);
      EXPECT_EQ(col.NRES, alone.NRES * evaluation);
    }
    col.team = nullptr;
  }
}

}  // namespace
}  // namespace batchrect
