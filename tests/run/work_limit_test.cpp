// The time loop's guards: a budget of column-equation evaluations, and a state that
// must stay a finite number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "guard/work_limit.h"
#include "process_runner.h"
#include "run_fixture.h"
#include "task/run_state.h"
#include "textio/stop.h"

namespace batchrect::testing {
namespace {

struct CountingRhs : Rhs {
  int calls = 0;
  void operator()(const double&, const double*, double*) override { ++calls; }
};

// A run of three stages whose console and report go to files of a temporary folder.
struct TimeLoopGuard : ::testing::Test {
  void SetUp() override {
    run = std::make_unique<batchrect::Run>();
    run->console.open_replace(scratch.path() + "/console.txt");
    run->MTAR = 3;
    run->calc.TPROC = 100.0f;
  }
  std::string console() {
    run->console.close();
    return read_file(scratch.path() + "/console.txt");
  }
  ScratchFolder scratch{"batchrect-guard"};  // declared first, so removed after the run closes its console
  std::unique_ptr<batchrect::Run> run;
};

TEST_F(TimeLoopGuard, BudgetCountsStagesAndStopsTheEvaluationThatPassesIt) {
  CountingRhs equations;
  // Room for four evaluations of three stages.
  WorkLimitedRhs rhs(equations, *run, 12.0);
  double y[30] = {}, f[30] = {};
  for (int k = 0; k < 4; ++k) rhs(0.5, y, f);
  EXPECT_EQ(equations.calls, 4);
  try {
    rhs(2.5, y, f);
    FAIL() << "the fifth evaluation passes the budget";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.text(), " PROGRAM ERROR 10");
  }
  EXPECT_EQ(equations.calls, 4) << "the evaluation beyond the budget is not made";
  // The time is the process time: 100 min before this calculation plus 2.5.
  EXPECT_EQ(records_of(console()),
            std::vector<std::string>{"  THE COLUMN IS TOO STIFF TO INTEGRATE, TIME    102.500000000000     "});
}

TEST_F(TimeLoopGuard, StateMustBeFiniteOverAllStagesAndOnlyThere) {
  Calculation& c = run->calc;
  c.TCUR = 4.0;
  for (int i = 0; i < 30; ++i) c.Y[i] = 0.1;
  c.Y[30] = std::numeric_limits<double>::quiet_NaN();  // beyond the three stages: not state
  c.Y[29] = 1.0e300;
  EXPECT_NO_THROW(check_state_is_finite(*run));

  for (double bad : {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                     -std::numeric_limits<double>::infinity()}) {
    for (int at : {0, 29}) {
      double saved = c.Y[at];
      c.Y[at] = bad;
      EXPECT_THROW(check_state_is_finite(*run), RunStop) << bad << " at " << at;
      c.Y[at] = saved;
    }
  }
  EXPECT_EQ(records_of(console()).front(), "  THE COLUMN EQUATIONS BROKE DOWN AT TIME    104.000000000000     ");
}

}  // namespace
}  // namespace batchrect::testing
