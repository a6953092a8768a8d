#include <chrono>
#include <cmath>
#include <initializer_list>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "model/components.h"
#include "model/conversions.h"
#include "model/durekt02.h"
#include "model/fast/stage_team.h"
#include "basic_column.h"

namespace batchrect {
namespace {

using testing::basic_trace;

// The first evaluation of the basic case at t = 0, against its reference trace.
TEST(ColumnEquations, BasicColumnAtStartMatchesTrace) {
  Column col;
  testing::set_basic_column(col);
  double Y[6 * NKOMP], F[6 * NKOMP];
  testing::fill_stages(Y, basic_trace().Y0, 6);
  ColumnRhs rhs(col);
  rhs(0.0, Y, F);

  EXPECT_EQ(col.TBOIL[4], basic_trace().TBOIL_top);  // top tray, stage MTAR-1
  EXPECT_EQ(F[0], basic_trace().F1);
  EXPECT_EQ(F[4 * NKOMP + 2], basic_trace().F_top3);  // top tray, component 3
  // Every stage alike: the middle trays see the same vapour from below as they
  // send up, and the same liquid from above as they hold.
  for (int k = NKOMP; k < 4 * NKOMP; ++k) EXPECT_EQ(F[k], 0.0) << k;
}

// Every stage holds one pseudo-component alone, so its vapour is that component alone: the
// vapour fraction is 1 to within a few millionths (the boiling temperature is found to
// 1.0e-4 K) and every other one is exactly 0. The equations then give round numbers.
constexpr double kVapourOfAPureLiquid = 1.0e-5;

// Stage j (from 1) holds pseudo-component `pure[j - 1]` (from 1) alone.
template <int MTAR>
void set_pure_stages(double* Y, const int (&pure)[MTAR]) {
  for (int k = 0; k < MTAR * NKOMP; ++k) Y[k] = 0.0;
  for (int j = 0; j < MTAR; ++j) Y[j * NKOMP + pure[j] - 1] = 1.0;
}

// Expected derivatives: (stage, component, value), every other derivative 0.
struct Derivative {
  int stage, component;
  double value;
};

void expect_derivatives(const double* F, int MTAR, std::initializer_list<Derivative> nonzero, double tol) {
  std::vector<double> expected(MTAR * NKOMP, 0.0);
  for (const Derivative& d : nonzero) expected[(d.stage - 1) * NKOMP + d.component - 1] = d.value;
  for (int k = 0; k < MTAR * NKOMP; ++k) {
    EXPECT_NEAR(F[k], expected[k], tol) << "stage " << k / NKOMP + 1 << ", component " << k % NKOMP + 1;
  }
}

TEST(ColumnEquations, CubeTraysTopTrayAndReceiverByHand) {
  // Cube: base component 8; trays from the bottom: components 1, 3, 9; receiver: 10.
  // QP = 50, FL = 40, so D = 10 g/min; at t = 30 the cube holds 3000 - 300 = 2700 g and the
  // receiver 200 + 300 = 500 g; trays hold 12 g.
  Column col;
  col.QP = 50.0;
  col.FL = 40.0;
  col.LKUB = 3000.0;
  col.LD = 200.0;
  col.LZ = 12.0;
  col.MTAR = 5;
  double Y[5 * NKOMP], F[5 * NKOMP];
  set_pure_stages<5>(Y, {8, 1, 3, 9, 10});
  DUREKT02(30.0, Y, F, col);
  expect_derivatives(
      F, 5,
      {// cube: [D x(1) + FL x(2) - QP y(1)] / 2700
       {1, 8, (10.0 - 50.0) / 2700.0},
       {1, 1, 40.0 / 2700.0},
       // tray 2: [QP (y(1) - y(2)) + FL (x(3) - x(2))] / 12
       {2, 8, 50.0 / 12.0},
       {2, 1, (-50.0 - 40.0) / 12.0},
       {2, 3, 40.0 / 12.0},
       // tray 3, likewise
       {3, 1, 50.0 / 12.0},
       {3, 3, (-50.0 - 40.0) / 12.0},
       {3, 9, 40.0 / 12.0},
       // top tray: the reflux has its own vapour's composition, [QP (y(3) - y(4)) + FL (y(4) - x(4))] / 12
       {4, 3, 50.0 / 12.0},
       {4, 9, -50.0 / 12.0},
       // receiver: D (y(4) - x(5)) / 500
       {5, 9, 10.0 / 500.0},
       {5, 10, -10.0 / 500.0}},
      (50.0 + 40.0) / 12.0 * kVapourOfAPureLiquid);
}

TEST(ColumnEquations, TotalRefluxLeavesTheReceiverAlone) {
  // QP = FL = 50: no distillate, the cube keeps its 3000 g at any time, and every receiver
  // derivative is exactly 0.
  Column col;
  col.QP = 50.0;
  col.FL = 50.0;
  col.LKUB = 3000.0;
  col.LD = 200.0;
  col.LZ = 12.0;
  col.MTAR = 4;
  double Y[4 * NKOMP], F[4 * NKOMP];
  set_pure_stages<4>(Y, {8, 1, 3, 10});
  DUREKT02(100.0, Y, F, col);
  for (int i = 0; i < NKOMP; ++i) EXPECT_EQ(F[3 * NKOMP + i], 0.0) << i;
  expect_derivatives(F, 4,
                     {// cube: [FL x(2) - QP y(1)] / 3000
                      {1, 8, -50.0 / 3000.0},
                      {1, 1, 50.0 / 3000.0},
                      // lowest tray
                      {2, 8, 50.0 / 12.0},
                      {2, 1, (-50.0 - 50.0) / 12.0},
                      {2, 3, 50.0 / 12.0},
                      // top tray
                      {3, 1, 50.0 / 12.0},
                      {3, 3, -50.0 / 12.0}},
                     (50.0 + 50.0) / 12.0 * kVapourOfAPureLiquid);
}

// Different liquids on every stage, each summing to 100 %.
void set_graded_column(Column& col, double* Y) {
  col.QP = 50.0;
  col.FL = 40.0;
  col.LKUB = 3000.0;
  col.LD = 200.0;
  col.LZ = 12.0;
  col.MTAR = 5;
  double C[5 * NKOMP];
  for (int j = 0; j < 5; ++j) {
    double rest = 100.0;
    for (int i = 0; i < NKOMP; ++i) {
      if (i == KBASE - 1) continue;
      C[j * NKOMP + i] = 1.0 + j + 0.5 * i;
      rest -= C[j * NKOMP + i];
    }
    C[j * NKOMP + KBASE - 1] = rest;
  }
  CONCAZP(Y, C, AZPC, NKOMP, 5, KBASE);
}

TEST(ColumnEquations, StageDerivativesSumToZeroWhenFractionsSumToOne) {
  Column col;
  double Y[5 * NKOMP], F[5 * NKOMP];
  set_graded_column(col, Y);
  DUREKT02(25.0, Y, F, col);
  for (int j = 0; j < 5; ++j) {
    double sum = 0.0, largest = 0.0;
    for (int i = 0; i < NKOMP; ++i) {
      sum += F[j * NKOMP + i];
      largest = std::fmax(largest, std::fabs(F[j * NKOMP + i]));
    }
    EXPECT_GT(largest, 1e-4) << "stage " << j + 1;
    EXPECT_NEAR(sum, 0.0, 1e-5) << "stage " << j + 1;
  }
}

TEST(ColumnEquations, PureBaseComponentEverywhereIsAtRest) {
  Column col;
  testing::set_basic_column(col);
  double Y[6 * NKOMP] = {}, F[6 * NKOMP];
  for (int j = 0; j < 6; ++j) Y[j * NKOMP + KBASE - 1] = 1.0;
  DUREKT02(10.0, Y, F, col);
  for (int k = 0; k < 6 * NKOMP; ++k) EXPECT_NEAR(F[k], 0.0, 5e-6) << k;
}

// The same mixed liquid on every stage: each stage's vapour excess v = y - x is the same, the
// middle trays get exactly as much as they lose, and the rest follow from the flows alone:
// cube QP (x - y) / 2700 = -50 v / 2700, top tray FL (y - x) / 12 = 40 v / 12 (its reflux is
// its own vapour), receiver D (y - x) / 500 = 10 v / 500.
TEST(ColumnEquations, EveryStageAlikeTheFlowsSetTheRatios) {
  Column col;
  col.QP = 50.0;
  col.FL = 40.0;
  col.LKUB = 3000.0;
  col.LD = 200.0;
  col.LZ = 12.0;
  col.MTAR = 5;
  double Y[5 * NKOMP], F[5 * NKOMP];
  testing::fill_stages(Y, basic_trace().Y0, 5);
  DUREKT02(30.0, Y, F, col);
  int mixed = 0;
  for (int i = 0; i < NKOMP; ++i) {
    SCOPED_TRACE(i + 1);
    for (int j = 2; j <= 3; ++j) EXPECT_EQ(F[(j - 1) * NKOMP + i], 0.0) << "tray " << j;
    const double receiver = F[4 * NKOMP + i];
    if (std::fabs(receiver) < 1e-9) continue;
    ++mixed;
    EXPECT_NEAR(F[i] / receiver, (-50.0 / 2700.0) / (10.0 / 500.0), 1e-12);
    EXPECT_NEAR(F[3 * NKOMP + i] / receiver, (40.0 / 12.0) / (10.0 / 500.0), 1e-9);
  }
  EXPECT_GE(mixed, 8) << "the vapour differs from the liquid in most components";
}

// With one tray it is both the lowest and the top tray: vapour from the cube, reflux of its
// own vapour composition.
TEST(ColumnEquations, SingleTrayIsLowestAndTopTray) {
  // Cube: component 8, the tray: component 1, receiver: 10. D = 10 g/min; at t = 30 the cube
  // holds 2700 g, the receiver 500 g.
  Column col;
  col.QP = 50.0;
  col.FL = 40.0;
  col.LKUB = 3000.0;
  col.LD = 200.0;
  col.LZ = 12.0;
  col.MTAR = 3;
  double Y[3 * NKOMP], F[3 * NKOMP];
  set_pure_stages<3>(Y, {8, 1, 10});
  DUREKT02(30.0, Y, F, col);
  expect_derivatives(F, 3,
                     {{1, 8, (10.0 - 50.0) / 2700.0},
                      {1, 1, 40.0 / 2700.0},
                      // [QP (y(1) - y(2)) + FL (y(2) - x(2))] / 12
                      {2, 8, 50.0 / 12.0},
                      {2, 1, -50.0 / 12.0},
                      {3, 1, 10.0 / 500.0},
                      {3, 10, -10.0 / 500.0}},
                     (50.0 + 40.0) / 12.0 * kVapourOfAPureLiquid);
}

// A tall column whose stages all hold different liquids: the basic one with a different
// component doubled on every stage.
struct TallColumn {
  static constexpr int kStages = 41;
  Column col;
  double Y[kStages * NKOMP];
  TallColumn() {
    testing::set_basic_column(col);
    col.MTAR = kStages;
    for (int j = 0; j < kStages; ++j) {
      for (int i = 0; i < NKOMP; ++i) Y[j * NKOMP + i] = basic_trace().Y0[i] * (i == j % NKOMP ? 2.0 : 1.0);
    }
  }
};

// The derivatives of any runs of stages that cover the column, put together, are those of
// the whole column: each run's first stage takes its vapour from the stage below.
TEST(ColumnEquations, RunsOfStagesGiveTheWholeColumnsDerivatives) {
  TallColumn tall;
  const int MTAR = TallColumn::kStages;
  double whole[MTAR * NKOMP];
  DUREKT02(25.0, tall.Y, whole, tall.col);
  const std::vector<std::vector<int>> cuts = {{0, MTAR}, {0, 1, MTAR}, {0, 2, 3, MTAR - 1, MTAR},
                                              {0, 7, 14, 21, 28, 35, MTAR}};
  for (const std::vector<int>& cut : cuts) {
    double F[MTAR * NKOMP];
    for (double& f : F) f = -1.0;
    for (std::size_t r = 0; r + 1 < cut.size(); ++r) {
      column_slopes_of_stages(25.0, tall.Y, F, tall.col, cut[r], cut[r + 1]);
    }
    for (int k = 0; k < MTAR * NKOMP; ++k) ASSERT_EQ(F[k], whole[k]) << "cut of " << cut.size() - 1 << ", " << k;
  }
}

// A team of any size gives the derivatives one thread gives, evaluation after evaluation,
// and leaves the column's temperatures, vapour sum and count as one thread does.
TEST(ColumnEquations, ATeamGivesTheDerivativesOfOneThread) {
  TallColumn alone;
  const int MTAR = TallColumn::kStages;
  double want[MTAR * NKOMP];
  DUREKT02(25.0, alone.Y, want, alone.col);
  for (int threads = 1; threads <= 7; ++threads) {
    TallColumn tall;
    StageTeam team(threads);
    tall.col.team = &team;
    for (int evaluation = 1; evaluation <= 3; ++evaluation) {
      double F[MTAR * NKOMP];
      for (double& f : F) f = -1.0;
      DUREKT02(25.0, tall.Y, F, tall.col);
      for (int k = 0; k < MTAR * NKOMP; ++k) ASSERT_EQ(F[k], want[k]) << threads << " threads, " << k;
      for (int j = 0; j < MTAR; ++j) ASSERT_EQ(tall.col.TBOIL[j], alone.col.TBOIL[j]) << threads << " threads";
      EXPECT_EQ(tall.col.SUMP, alone.col.SUMP);
      EXPECT_EQ(tall.col.NRES, alone.col.NRES * evaluation);
    }
    tall.col.team = nullptr;
  }
}

// The stage values formed element by element on the team's threads, where each block is
// evaluated, are those formed first on one thread, and so are the derivatives from them.
TEST(ColumnEquations, ATeamFormsTheStageValuesWhereItEvaluatesThem) {
  TallColumn alone;
  const int MTAR = TallColumn::kStages;
  const int N = MTAR * NKOMP;
  double slope[N], formed_alone[N], want[N];
  for (int k = 0; k < N; ++k) slope[k] = 1.0e-3 * (k % 7) - 2.0e-3;
  for (int k = 0; k < N; ++k) formed_alone[k] = 0.1 * slope[k] + alone.Y[k];
  DUREKT02(25.0, formed_alone, want, alone.col);
  for (int threads = 1; threads <= 7; ++threads) {
    TallColumn tall;
    StageTeam team(threads);
    tall.col.team = &team;
    ColumnRhs rhs(tall.col);
    double formed[N], F[N];
    // Every block but the lowest is formed late, so a thread that read the stage above
    // its block before the caller's last pass would read it unformed.
    const ElementWiseOf form([&](int b, int e) {
      if (b > 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
      for (int i = b; i < e; ++i) formed[i] = 0.1 * slope[i] + tall.Y[i];
    });
    for (int evaluation = 1; evaluation <= 3; ++evaluation) {
      for (int k = 0; k < N; ++k) formed[k] = F[k] = -1.0;
      rhs.formed(25.0, form, N, formed, F);
      for (int k = 0; k < N; ++k) ASSERT_EQ(formed[k], formed_alone[k]) << threads << " threads, " << k;
      for (int k = 0; k < N; ++k) ASSERT_EQ(F[k], want[k]) << threads << " threads, " << k;
      EXPECT_EQ(tall.col.NRES, alone.col.NRES * evaluation);
    }
    tall.col.team = nullptr;
  }
}

}  // namespace
}  // namespace batchrect
