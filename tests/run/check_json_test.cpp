// --check --format=json: the same findings as the text form, each as an object whose
// fields a program can take apart: file, line, column, calculation, variable, error number,
// severity and the message of the text form.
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

// Runs the program with --check and --format=json on faulty input and compares its whole standard
// output, line by line. The helper here builds a task file for one calculation, and a second
// helper spells out the JSON object expected for a finding. Each table row pairs the files of a
// run with its objects in order, and the test adds the enclosing lines and the commas between
// them.
std::string task(const std::string& names, const std::string& flows, const std::string& times = "20.0 4 T") {
  return "5 12.0 1 0 T\n" + times + "\n" + flows + "\n" + names + "\n" + kComponents;
}

// Line, column, calculation and error go in without quotes, so a caller passes a number as text or
// "null" for a field that does not apply. The other fields are put between quotes as they are, so
// any quote or backslash in them must already be escaped for JSON.
std::string object(const std::string& file, const std::string& line, const std::string& column,
                   const std::string& calculation, const std::string& variable, const std::string& error,
                   const std::string& severity, const std::string& message) {
  return "{\"file\": \"" + file + "\", \"line\": " + line + ", \"column\": " + column + ", \"calculation\": " +
         calculation + ", \"variable\": \"" + variable + "\", \"error\": " + error + ", \"severity\": \"" + severity +
         "\", \"message\": \"" + message + "\"}";
}

struct JsonCase {
  const char* what;
  Files files;
  std::vector<std::string> objects;  // the lines between {"problems": [ and ]}
};

void PrintTo(const JsonCase& row, std::ostream* os) { *os << row.what; }

class CheckInJson : public ::testing::TestWithParam<JsonCase> {};

TEST_P(CheckInJson, OneObjectPerFindingWithItsVariableAndErrorNumber) {
  const JsonCase& c = GetParam();
  const RunResult r = run_in_folder(c.files, {"--check", "--format=json"});
  EXPECT_EQ(r.exit_status, 1);
  // Findings belong on standard output in this format, even when they are errors.
  EXPECT_EQ(r.errors, "");
  std::vector<std::string> expected = {"{\"problems\": ["};
  for (std::size_t k = 0; k < c.objects.size(); ++k) {
    // Commas separate objects and none follows the last: with two objects only the first gets one.
    expected.push_back(c.objects[k] + (k + 1 < c.objects.size() ? "," : ""));
  }
  expected.push_back("]}");
  // Comparing the full list also catches an extra finding, a changed order or a stray line.
  EXPECT_EQ(records_of(r.output), expected);
}

// A finding about a whole line has a null column, and a value that cannot be read has a null error
// number. The first row yields two findings, so checking goes on after the first. Its message is
// escaped twice: the tab becomes \x09 in the text form, and JSON then doubles that backslash. In
// the charge row the percentages, with -2 among them, add up to 98, which gives a warning and then
// error 7 for the same line.
INSTANTIATE_TEST_SUITE_P(
    Table, CheckInJson,
    ::testing::Values(
        // A quote and a tab in a name: the message's quote, backslash and control
        // character escaped.
        JsonCase{"reflux above vapour, and a name the reader refuses",
                 {{"task06.txt", task("conc1.txt o.txt \"r\"\"\tp.txt\" c.bmp", "45.0 50.0 F")},
                  {"conc1.txt", kCharge}},
                 {object("task06.txt", "3", "null", "1", "FL", "3", "error",
                         "calculation 1: error 3: the reflux FL 50 is above the vapour flow QP 45"),
                  object("task06.txt", "4", "17", "1", "REP_FILE", "null", "error",
                         "REP_FILE (text): \\\"\\\\x22r\\\\x22\\\\x22\\\\x09p.txt\\\\x22\\\" holds a control "
                         "character (input conversion error, unit 5, file task06.txt)")}},
        JsonCase{"a warning and an error of the charge",
                 {{"task06.txt", task("conc1.txt o.txt rep.txt c.bmp", "50.0 45.0 F")},
                  {"conc1.txt", "5000.0\n-2.0 5.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n"}},
                 {object("conc1.txt", "2", "null", "1", "CONC", "null", "warning",
                         "stage 1 has a negative mass percentage: CONC(1) = -2"),
                  object("conc1.txt", "2", "null", "1", "CONC", "7", "error",
                         "calculation 1: error 7: the percentages of stage 1 add up to 98, not 100")}},
        JsonCase{"a header error, before any calculation",
                 {{"task06.txt", "1 12.0 1 0 T\n20.0 4 T\n50.0 45.0 F\nconc1.txt o.txt rep.txt c.bmp\n" + kComponents}},
                 {object("task06.txt", "1", "null", "null", "NTAR", "9", "error",
                         "error 9: the column needs at least one tray above the cube (NTAR at least 2)")}},
        JsonCase{"a value that cannot be read, with its column",
                 {{"task06.txt", task("conc1.txt o.txt rep.txt c.bmp", "50.0 45.0 F")},
                  {"conc1.txt", "5000.0\n2.0 x\n"}},
                 {object("conc1.txt", "2", "5", "1", "CONC(2) of stage 1", "null", "error",
                         "CONC(2) of stage 1 (real): cannot read \\\"x\\\" (input conversion error, unit 7, "
                         "file conc1.txt)")}}),
    RowName());

}  // namespace
}  // namespace batchrect::testing
