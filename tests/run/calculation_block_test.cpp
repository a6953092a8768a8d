// What a calculation block decides: whether distillate is drawn (and so charted),
// and whether the report gets its heading.
#include <gtest/gtest.h>

#include <string>

#include "process_runner.h"
#include "run_fixture.h"

namespace batchrect::testing {
namespace {

std::string task_with_flows(const std::string& flows) {
  return "5 12.0 1 0 T\n10.0 2 T\n" + flows + "\nconc1.txt out.txt rep.txt chart.bmp\n" + kComponents;
}

TEST(DistillateRate, ComparedWithTwoHundredthsInSinglePrecision) {
  // 50.02 - 50.0 rounds to the single-precision 0.02 itself: distillate is drawn and charted.
  RunResult drawn = run_in_folder({{"task06.txt", task_with_flows("50.02 50.0 F")}, {"conc1.txt", kCharge}});
  EXPECT_TRUE(exists(drawn.folder + "/chart.bmp")) << drawn.console;
  // 50.0199 - 50.0 is below it: total reflux as far as the chart goes.
  RunResult reflux = run_in_folder({{"task06.txt", task_with_flows("50.0199 50.0 F")}, {"conc1.txt", kCharge}});
  EXPECT_TRUE(exists(reflux.folder + "/out.txt")) << reflux.console;
  EXPECT_FALSE(exists(reflux.folder + "/chart.bmp"));
}

TEST(Report, HeadingOnlyWhenTheReportIsNew) {
  const std::string task = task_with_flows("50.0 45.0 F");
  RunResult fresh = run_in_folder({{"task06.txt", task}, {"conc1.txt", kCharge}});
  const std::string new_report = read_file(fresh.folder + "/rep.txt");
  EXPECT_EQ(new_report.rfind(" REPORT OF BATCH RECTIFICATION CALCULATIONS (KG, LT)\r\n", 0), 0u) << new_report.substr(0, 80);

  RunResult appended =
      run_in_folder({{"task06.txt", task}, {"conc1.txt", kCharge}, {"rep.txt", "EARLIER RUN\r\n"}});
  const std::string report = read_file(appended.folder + "/rep.txt");
  // The earlier content stays first; the calculation's records follow it without a heading.
  EXPECT_EQ(report.rfind("EARLIER RUN\r\n  CONCENTRATIONS OF COMPONENTS IN A CUBIC CONTAINER\r\n", 0), 0u)
      << report.substr(0, 120);
  EXPECT_EQ(report.substr(13), new_report.substr(new_report.find("\r\n") + 2));
}

}  // namespace
}  // namespace batchrect::testing
