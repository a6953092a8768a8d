// What stays allowed but is probably a mistake: the run goes on as before and writes one
// warning per finding on standard error, never on standard output or into a file.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "row_name.h"
#include "run_fixture.h"

namespace batchrect::testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string block(const std::string& names, const std::string& times = "20.0 4 T") {
  return times + "\n50.0 45.0 F\n" + names + "\n" + kComponents;
}

// The stage records of a saved state, without the leading record that a case puts before them. A
// mixture of "10*10.0" gives the ten percentages as one value with a repeat count.
std::string stages(int n, const std::string& mixture = kMixture) {
  std::string s;
  for (int j = 0; j < n; ++j) s += "  " + mixture + "   80.00 grad C\n";
  return s;
}

struct Warned {
  const char* what;
  Files files;
  // An empty list means that the run must stay silent.
  std::vector<std::string> warnings;  // standard error, line by line
};

// GoogleTest finds this by argument-dependent lookup and prints the row's description when a case
// fails.
void PrintTo(const Warned& row, std::ostream* os) { *os << row.what; }

class Warnings : public ::testing::TestWithParam<Warned> {};

TEST_P(Warnings, GoToStandardErrorAndTheRunEndsNormally) {
  const Warned& c = GetParam();
  const RunResult r = run_in_folder(c.files);
  EXPECT_EQ(r.exit_status, 0) << r.console;
  // The whole list is compared, so a missing, extra or reordered warning fails as well as a
  // changed word.
  EXPECT_EQ(records_of(r.errors), c.warnings);
  EXPECT_EQ(r.output.find("warning"), std::string::npos);
  const std::vector<std::string> records = records_of(r.output);
  // Stops the test here on an empty output, since back() of an empty vector is undefined.
  ASSERT_FALSE(records.empty());
  EXPECT_NE(records.back().find("TIME PROGRAM END"), std::string::npos) << r.output;
}

// The newline at the end lets a block follow directly.
const std::string kHeader6 = "5 12.0 1 0 T\n";  // a column of 6 stages with the receiver

INSTANTIATE_TEST_SUITE_P(
    Table, Warnings,
    ::testing::Values(
        Warned{"two outputs that meet only because of the cut",
               {{"task06.txt", "5 12.0 2 0 T\n" + block("conc1.txt a-long-name-for-results-1.txt rep.txt c1.bmp") +
                                   block("conc1.txt a-long-name-for-results-2.txt rep.txt c2.bmp")},
                {"conc1.txt", kCharge}},
               {"warning: task06.txt:4: output CONC_FILE 'a-long-name-for-results-1.txt' is cut to its first 20 "
                "characters: 'a-long-name-for-resu'",
                "warning: task06.txt:17: output CONC_FILE 'a-long-name-for-results-2.txt' is cut to its first 20 "
                "characters: 'a-long-name-for-resu'",
                "warning: task06.txt:17: 'a-long-name-for-results-1.txt' (line 4) and 'a-long-name-for-results-2.txt' "
                "are one file only because both are cut to 'a-long-name-for-resu'"}},
        Warned{"a saved state of more stages than the column",
               {{"task06.txt", kHeader6 + block("s.txt o.txt rep.txt c.bmp", "20.0 4 F")},
                {"s.txt", "  4900.0 100.0 20.0 12.0\n" + stages(7) + "\n"}},
               {"warning: s.txt: the saved state holds 7 stages, the task's column 6 (NTAR 5 and the receiver): only "
                "the first 6 are read"}},
        Warned{"a saved state of more stages, each written with a repeat count",
               {{"task06.txt", kHeader6 + block("s.txt o.txt rep.txt c.bmp", "20.0 4 F")},
                {"s.txt", "  4900.0 100.0 20.0 12.0\n" + stages(8, "10*10.0") + "\n"}},
               {"warning: s.txt: the saved state holds 8 stages, the task's column 6 (NTAR 5 and the receiver): only "
                "the first 6 are read"}},
        Warned{"a saved state of another hold-up",
               {{"task06.txt", kHeader6 + block("s.txt o.txt rep.txt c.bmp", "20.0 4 F")},
                {"s.txt", "  4900.0 100.0 20.0 25.0\n" + stages(6) + "\n  VAPOR \n"}},
               {"warning: s.txt:1: the saved state was made with a hold-up of 25 g per tray, the task's is 12 g"}},
        Warned{"a negative percentage in the charge",
               {{"task06.txt", kHeader6 + block("conc1.txt o.txt rep.txt c.bmp")},
                {"conc1.txt", "5000.0\n-1.0 6.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n"}},
               {"warning: conc1.txt:2: stage 1 has a negative mass percentage: CONC(1) = -1"}},
        Warned{"values after the last block",
               {{"task06.txt", kHeader6 + block("conc1.txt o.txt rep.txt c.bmp") + "\n" + block("conc1.txt o2.txt r c")},
                {"conc1.txt", kCharge}},
               {"warning: task06.txt:16: values after the last calculation's block: the header's count of "
                "calculations (NCALC 1) may be too small"}},
        Warned{"values after the last block, the first with a repeat count",
               {{"task06.txt", kHeader6 + block("conc1.txt o.txt rep.txt c.bmp") + block("conc1.txt o2.txt r c", "2*4 T")},
                {"conc1.txt", kCharge}},
               {"warning: task06.txt:15: values after the last calculation's block: the header's count of "
                "calculations (NCALC 1) may be too small"}},
        Warned{"notes after the last block are no values",
               {{"task06.txt", kHeader6 + block("conc1.txt o.txt rep.txt c.bmp") + "\nnotes: 2 cuts later\n"},
                {"conc1.txt", kCharge}},
               {}}),
    RowName());

}  // namespace
}  // namespace batchrect::testing
