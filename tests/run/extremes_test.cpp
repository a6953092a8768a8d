// Numeric extremes that are still valid input, each run as a process: the run ends
// normally, its saved state keeps the material balance, and no record of the console, the
// report or the output file shows a value that is not a number. Where the column equations themselves break down, the run ends
// with error 10 after the records of the intervals it could make.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "process_runner.h"
#include "row_name.h"
#include "run_fixture.h"

namespace batchrect::testing {
namespace {

struct Extreme {
  const char* what;
  std::string header;   // NTAR LZ NCALC MODE NEWCHART
  std::string times;    // TEND NSTEP FRESH
  std::string flows;    // QP FL EMPTYLD
  std::string charge;   // the input concentration file
  std::string components = kComponents;  // chart multiplier and palette index per component
};

void PrintTo(const Extreme& row, std::ostream* os) { *os << row.what; }

std::string task_of(const Extreme& e) {
  return e.header + "\n" + e.times + "\n" + e.flows + "\nconc1.txt out.txt rep.txt chart.bmp\n" + e.components;
}

std::string charge(const std::string& amount, const std::string& percentages = kMixture) {
  return amount + "\n" + percentages + "\n";
}

std::string pure(int component) {
  std::string s;
  for (int i = 1; i <= 10; ++i) s += i == component ? "100.0 " : "0.0 ";
  return s;
}

// The numbers of a record, read as far as they go.
std::vector<double> numbers_of(const std::string& record) {
  std::istringstream in(record);
  std::vector<double> v;
  for (double x; in >> x;) v.push_back(x);
  return v;
}

bool near(double got, double want, double relative) {
  return std::fabs(got - want) <= 1.0e-4 + relative * std::fabs(want);
}

// What the saved state must hold whatever the extreme: the whole time run, the distillate
// (vapour less reflux) for that time in the receiver, the charge less what went to the
// trays and the receiver in the cube, the task's hold-up, and one record for every stage
// whose percentages add up to 100.
void expect_balanced_state(const Extreme& e, const std::string& saved) {
  const std::vector<double> header = numbers_of(e.header), times = numbers_of(e.times),
                            flows = numbers_of(e.flows), charge = numbers_of(e.charge);
  const double NTAR = header[0], LZ = header[1], TEND = times[0], distillate = (flows[0] - flows[1]) * TEND;
  const std::vector<std::string> records = records_of(saved);
  ASSERT_GE(records.size(), static_cast<std::size_t>(NTAR) + 2) << saved;
  const std::vector<double> first = numbers_of(records[0]);
  ASSERT_EQ(first.size(), 4u) << records[0];
  const double LKUB = first[0], LD = first[1], TPROC = first[2];
  EXPECT_TRUE(near(TPROC, TEND, 1.0e-6)) << TPROC;
  EXPECT_TRUE(near(first[3], LZ, 1.0e-6)) << first[3];
  EXPECT_TRUE(near(LD, distillate, 1.0e-6)) << LD << " of " << distillate;
  EXPECT_TRUE(near(LKUB, charge[0] - (NTAR - 1) * LZ - distillate, 1.0e-6)) << LKUB;
  for (int j = 1; j <= static_cast<int>(NTAR) + 1; ++j) {
    const std::vector<double> stage = numbers_of(records[j]);
    ASSERT_GE(stage.size(), 10u) << records[j];
    double sum = 0.0;
    for (int i = 0; i < 10; ++i) sum += stage[i];
    // The stages' percentages add up to 100 to the accuracy of their boiling points: found
    // to 0.0001 K, where vapour pressures change by some 4 % per K, the vapour's add up to
    // 100 within about 4.0E-4 %, and so do the liquids it feeds.
    EXPECT_NEAR(sum, 100.0, 1.0e-3) << "stage " << j << ": " << records[j];
  }
}

bool shows_no_number(const std::string& text) {
  return text.find("NaN") != std::string::npos || text.find("Inf") != std::string::npos;
}

class ValidExtreme : public ::testing::TestWithParam<Extreme> {};

TEST_P(ValidExtreme, RunsToTheEndWithNumbersOnly) {
  const Extreme& e = GetParam();
  const RunResult r = run_in_folder({{"task06.txt", task_of(e)}, {"conc1.txt", e.charge}});
  SCOPED_TRACE(e.what);
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<std::string> records = records_of(r.console);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back().rfind("  TIME PROGRAM END", 0), 0u) << r.console;
  const std::string report = read_file(r.folder + "/rep.txt");
  const std::string saved = read_file(r.folder + "/out.txt");
  expect_balanced_state(e, saved);
  EXPECT_FALSE(read_file(r.folder + "/chart.bmp").empty()) << "every row draws distillate, so a chart";
  EXPECT_FALSE(shows_no_number(r.console)) << r.console;
  EXPECT_FALSE(shows_no_number(report)) << report;
  EXPECT_FALSE(shows_no_number(saved)) << saved;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ValidExtreme,
    ::testing::Values(
        Extreme{"a milligram on every tray, for a short time", "5 0.001 1 0 T", "0.05 5 T", "50.0 45.0 F",
                charge("5000.0")},
        Extreme{"flows of tonnes per minute with trays in proportion", "5 2.4E5 1 0 T", "10.0 5 T",
                "1.0E6 0.9E6 F", charge("1.0E8")},
        Extreme{"no time at all", "5 12.0 1 0 T", "0.0 3 T", "50.0 45.0 F", charge("5000.0")},
        Extreme{"one interval", "5 12.0 1 0 T", "60.0 1 T", "50.0 45.0 F", charge("5000.0")},
        Extreme{"2500 intervals", "5 12.0 1 0 T", "50.0 2500 T", "50.0 45.0 F", charge("5000.0")},
        Extreme{"100 stages", "99 12.0 1 0 T", "20.0 2 T", "50.0 45.0 F", charge("5000.0")},
        Extreme{"a component absent everywhere", "5 12.0 1 0 T", "60.0 3 T", "50.0 45.0 F",
                charge("5000.0", "0.0 3.0 40.0 2.0 3.0 2.0 2.0 44.0 2.0 2.0")},
        Extreme{"the base component absent everywhere", "5 12.0 1 0 T", "60.0 3 T", "50.0 45.0 F",
                charge("5000.0", "10.0 5.0 40.0 10.0 5.0 10.0 10.0 0.0 5.0 5.0")},
        Extreme{"all of the lightest component", "5 12.0 1 0 T", "60.0 3 T", "50.0 45.0 F", charge("5000.0", pure(1))},
        Extreme{"all of component 3, beyond the density table", "5 12.0 1 0 T", "60.0 3 T", "50.0 45.0 F",
                charge("5000.0", pure(3))},
        Extreme{"all of the base component", "5 12.0 1 0 T", "60.0 3 T", "50.0 45.0 F", charge("5000.0", pure(8))},
        Extreme{"all of the heaviest component", "5 12.0 1 0 T", "60.0 3 T", "50.0 45.0 F",
                charge("5000.0", pure(10))},
        Extreme{"chart multipliers and palette indexes far beyond the chart", "5 12.0 1 9 T", "60.0 3 T",
                "50.0 45.0 F", charge("5000.0"),
                "1.0E30 -1\n-1.0E30 32767\n1.0E-30 -32768\n0.0 256\n-1.0 0\n3.0E38 255\n-3.0E38 1\n"
                "1.0 2\n1.0 3\n1.0 4\n"}),
    RowName());

TEST(ValidExtremes, NoTimeAtAllShowsTheStartStateInEveryBlock) {
  const RunResult r = run_in_folder({{"task06.txt", task_of({"", "5 12.0 1 0 T", "0.0 3 T", "50.0 45.0 F", ""})},
                                     {"conc1.txt", charge("5000.0")}});
  const std::vector<std::string> records = records_of(r.console);
  // Each interval block: the amounts record and three compositions. The three blocks are
  // the same, at time 0, with 5000 - 4 * 12 g in the cube and the receiver's 1.0E-5 g.
  std::vector<std::size_t> blocks;
  for (std::size_t k = 0; k < records.size(); ++k) {
    if (records[k].rfind("        0.00    4952.0000        0.0000", 0) == 0) blocks.push_back(k);
  }
  ASSERT_EQ(blocks.size(), 3u) << r.console;
  for (std::size_t b = 1; b < 3; ++b) {
    for (std::size_t k = 0; k < 4; ++k) EXPECT_EQ(records[blocks[b] + k], records[blocks[0] + k]);
  }
}

TEST(ModelBreakdown, StateThatIsNoLongerANumberEndsTheRunWithItsRecordsKept) {
  // A hold-up of 1.0E-300 g: the first interval's equations overflow.
  const RunResult r = run_in_folder(
      {{"task06.txt", task_of({"", "5 1.0E-300 1 0 T", "20.0 2 T", "50.0 45.0 F", ""})},
       {"conc1.txt", charge("5000.0")}});
  EXPECT_EQ(r.exit_status, 1);
  const std::vector<std::string> records = records_of(r.console);
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[records.size() - 2], "  THE COLUMN EQUATIONS BROKE DOWN AT TIME    10.0000000000000     ");
  EXPECT_EQ(records.back(), " PROGRAM ERROR 10");
  // The report holds the start records, the first interval's block and the same message.
  const std::vector<std::string> report = records_of(read_file(r.folder + "/rep.txt"));
  ASSERT_FALSE(report.empty());
  EXPECT_EQ(report.back(), "  THE COLUMN EQUATIONS BROKE DOWN AT TIME    10.0000000000000     ");
  // heading, composition heading, 6 stages, flow record, one interval block of 4, the message
  EXPECT_EQ(report.size(), 1u + 1u + 6u + 1u + 4u + 1u) << read_file(r.folder + "/rep.txt");
  EXPECT_FALSE(shows_no_number(r.console)) << r.console;
  EXPECT_FALSE(shows_no_number(read_file(r.folder + "/rep.txt")));
  EXPECT_TRUE(read_file(r.folder + "/out.txt").empty()) << "no output file after a breakdown";
}

}  // namespace
}  // namespace batchrect::testing
