// --check: every problem that can be known before computing, one line each on standard
// output, status 1 when there is one; nothing computed, no file written.
#include <gtest/gtest.h>

#include <dirent.h>

#include <cstdlib>
#include <ostream>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "row_name.h"
#include "run_fixture.h"
#include "table/csv_table.h"
#include "table/profile_table.h"

namespace batchrect::testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

std::string block(const std::string& names = "conc1.txt o.txt rep.txt c.bmp", const std::string& times = "20.0 4 T",
                  const std::string& flows = "50.0 45.0 F") {
  // No line end is added after the components: they bring their own, which lets two blocks be
  // joined with a plain +.
  return times + "\n" + flows + "\n" + names + "\n" + kComponents;
}

std::string stages(int n, const std::string& composition = kMixture) {
  std::string s;
  for (int j = 0; j < n; ++j) s += "  " + composition + "   80.00 grad C\n";
  return s;
}

// Names of the entries directly in the folder, "." and ".." among them, sorted by the set so that
// the order of the directory does not matter. A folder that cannot be opened gives an empty set,
// which fails the comparison in the test instead of passing unnoticed.
std::set<std::string> folder_files(const std::string& folder) {
  std::set<std::string> names;
  // Each d_name is copied into a string at once, since the next readdir may overwrite the entry.
  if (DIR* d = opendir(folder.c_str())) {
    while (const dirent* e = readdir(d)) names.insert(e->d_name);
    closedir(d);
  }
  return names;
}

// One row of the table, filled by position, so a new field must go last and have a default or
// every row below has to change.
struct Checked {
  const char* what;
  Files files;
  // Compared as a whole: an extra line, a lacking one or another order fails the row.
  std::vector<std::string> lines;  // standard output, line by line
  // Kept apart from the lines because a warning is printed too but leaves the status at 0.
  int status;
  // The default lets most rows end at the status; a row's options are passed after --check.
  std::vector<std::string> options = {};  // beside --check
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Checked. Without it a failing row would be shown as a dump of bytes.
void PrintTo(const Checked& row, std::ostream* os) { *os << row.what; }

class Check : public ::testing::TestWithParam<Checked> {};

TEST_P(Check, ListsEveryProblemAndWritesNothing) {
  const Checked& c = GetParam();
  std::vector<std::string> args = {"--check"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const RunResult r = run_in_folder(c.files, args);
  EXPECT_EQ(r.exit_status, c.status) << r.console;
  // Problems belong to standard output even when the status is 1; the next expectation keeps
  // standard error empty.
  EXPECT_EQ(records_of(r.output), c.lines);
  EXPECT_EQ(r.errors, "");
  // What the folder holds besides the row's own files: the two entries readdir reports for every
  // folder and the two files that take the program's output. A state, report, chart or table
  // created by --check would be one name too many.
  std::set<std::string> expected = {".", "..", "console.out", "console.err"};
  for (const auto& f : c.files) expected.insert(f.first);
  EXPECT_EQ(folder_files(r.folder), expected) << "--check wrote a file";
}

// NTAR 5, LZ 12 and NCALC 1 come first. NTAR counts the cube, so four trays of 12 g hold 48 g: a
// charge of 40 g leaves 40 - 48 = -8 g in the cube, as a row below expects. The rows that end this
// line with F instead of T are those that expect one chart for the whole task.
const std::string kHeader = "5 12.0 1 0 T\n";
// NCALC 2, so two blocks have to follow it.
const std::string kHeader2 = "5 12.0 2 0 T\n";
// Built from kHeader, which must stay defined above it: objects of one file are initialised in the
// order they are written.
const Files kGood = {{"task06.txt", kHeader + block()}, {"conc1.txt", kCharge}};
// The header line is what marks a file as a table that may be replaced; the row after it has only
// six cells and is accepted all the same. Named as an input instead, the file must bring error 11
// alone, with no complaint about reading its contents.
const std::string kEarlierTable = csv_header() + "\n1,interval,0,4952,0,85.58\n";
const std::vector<std::string> kTable = {"--csv", "t.csv"};

// The numbers in the messages follow from the inputs. Distillate: (50 - 45) * 20 = 100 g. Chart:
// 1500 + 1500 = 3000 points, over 2500, so the second calculation is named. Place of a bad value:
// in "50.0 4x5.0" the field starts at column 6, hence 3:6. Stage 1 with 41.0 in place of 42.0 adds
// up to 99. A saved state for NTAR 5 has 6 stages with the receiver, so stages(7) is one too many.
// Problems of the options and of the whole file come before those of a calculation.
INSTANTIATE_TEST_SUITE_P(
    Table, Check,
    ::testing::Values(
        Checked{"a good task", kGood, {}, 0},
        Checked{"a continuation from the state an earlier calculation writes",
                {{"task06.txt", kHeader2 + block() + block("o.txt o2.txt rep.txt c2.bmp", "20.0 4 F")},
                 {"conc1.txt", kCharge}},
                {}, 0},
        Checked{"no task file", {}, {"task06.txt: error 8: the task file cannot be opened"}, 1},
        Checked{"the first line", {{"task06.txt", "5 12.0 0 0 T\n" + block()}},
                {"task06.txt:1: error 5: the first line is incorrect (NTAR 5, LZ 12, NCALC 0): NTAR and NCALC must "
                 "be at least 1, LZ at least 0"},
                1},
        Checked{"a column without a tray and without hold-up", {{"task06.txt", "1 0.0 1 0 T\n" + block()}},
                {"task06.txt:1: error 9: the column needs at least one tray above the cube (NTAR at least 2)",
                 "task06.txt:1: error 9: the hold-up LZ must be more than 0"},
                1},
        Checked{"errors of two calculations",
                {{"task06.txt", kHeader2 + block("conc1.txt o.txt rep.txt c.bmp", "20.0 0 T") +
                                    block("conc1.txt o2.txt rep.txt c2.bmp", "20.0 4 T", "45.0 50.0 F")},
                 {"conc1.txt", kCharge}},
                {"task06.txt:2: calculation 1: error 4: the final time TEND 20 must be at least 0 and the interval "
                 "count NSTEP 0 at least 1",
                 "task06.txt:16: calculation 2: error 3: the reflux FL 50 is above the vapour flow QP 45"},
                1},
        Checked{"chart points of one chart for the whole task",
                {{"task06.txt", "5 12.0 2 0 F\n" + block("conc1.txt o.txt rep.txt c.bmp", "20.0 1500 T") +
                                    block("o.txt o2.txt rep.txt c.bmp", "20.0 1500 F")},
                 {"conc1.txt", kCharge}},
                {"task06.txt:15: calculation 2: error 7: 1500 chart points collected and 1500 intervals are more than "
                 "the chart holds (2500)"},
                1},
        Checked{"a read that fails", {{"task06.txt", kHeader + block("conc1.txt o.txt rep.txt c.bmp", "20.0 4 T", "50.0 4x5.0 F")}},
                {"task06.txt:3:6: FL (real): cannot read \"4x5.0\" (input conversion error, unit 5, file task06.txt)"},
                1},
        Checked{"an input that is nowhere", {{"task06.txt", kHeader + block("none.txt o.txt rep.txt c.bmp")}},
                {"task06.txt:4: calculation 1: input CONC_FILE 'none.txt' neither exists nor is written by an earlier "
                 "calculation"},
                1},
        Checked{"a charge that does not fill the column and a sum off",
                {{"task06.txt", kHeader + block()}, {"conc1.txt", "40.0\n2.0 3.0 40.0 2.0 3.0 2.0 2.0 41.0 2.0 2.0\n"}},
                {"conc1.txt:1: calculation 1: error 1: the cube holds -8 g once the trays are filled",
                 "conc1.txt:1: calculation 1: error 6: the distillate (QP - FL) * TEND = 100 g is not less than the "
                 "cube's -8 g",
                 "conc1.txt:2: calculation 1: error 7: the percentages of stage 1 add up to 99, not 100"},
                1},
        Checked{"a bad value in the charge", {{"task06.txt", kHeader + block()}, {"conc1.txt", "5000.0\n2.0 x\n"}},
                {"conc1.txt:2:5: CONC(2) of stage 1 (real): cannot read \"x\" (input conversion error, unit 7, file "
                 "conc1.txt)"},
                1},
        Checked{"report and chart on one file", {{"task06.txt", kHeader + block("conc1.txt o.txt rep.txt rep.txt")}, {"conc1.txt", kCharge}},
                {"task06.txt:4: calculation 1: error 11: one file is named as REP_FILE and as BMP_FILE: 'rep.txt'"}, 1},
        // The check's own standard output is the console.out of the folder, as a run's would be.
        Checked{"a report that is standard output, and a table that is standard error",
                {{"task06.txt", kHeader + block("conc1.txt o.txt console.out c.bmp")}, {"conc1.txt", kCharge}},
                {"error 11: one file is named as CSV TABLE and as STANDARD ERROR: 'console.err'",
                 "task06.txt:4: calculation 1: error 11: one file is named as REP_FILE and as STANDARD OUTPUT: "
                 "'console.out'"},
                1, {"--csv", "console.err"}},
        Checked{"an output in a missing folder and a name cut",
                {{"task06.txt", kHeader + block("conc1.txt 'nodir/o.txt' a-report-of-a-long-name.txt c.bmp")},
                 {"conc1.txt", kCharge}},
                {"task06.txt:4: REP_FILE 'a-report-of-a-long-name.txt' is cut to its first 20 characters: "
                 "'a-report-of-a-long-n'",
                 "task06.txt:4: calculation 1: output CONC_FILE 'nodir/o.txt': the folder 'nodir' does not exist"},
                1},
        Checked{"a saved state of another column",
                {{"task06.txt", kHeader + block("s.txt o.txt rep.txt c.bmp", "20.0 4 F")},
                 {"s.txt", "  4900.0 100.0 20.0 25.0\n" + stages(7) + "\n"}},
                {"s.txt: the saved state holds 7 stages, the task's column 6 (NTAR 5 and the receiver): only the first 6 "
                 "are read",
                 "s.txt:1: the saved state was made with a hold-up of 25 g per tray, the task's is 12 g"},
                1},
        Checked{"a saved state near the sum's tolerance is a warning",
                {{"task06.txt", kHeader + block("s.txt o.txt rep.txt c.bmp", "20.0 4 F")},
                 {"s.txt", "  4900.0 100.0 20.0 12.0\n" + stages(5) +
                               stages(1, "2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.00095") + "\n"}},
                {"s.txt:7: warning: calculation 1: the percentages of stage 6 add up to 100.00095, within a tenth of "
                 "the tolerance of error 7: renormalise the state"},
                0},
        Checked{"a table that replaces an earlier table",
                {{"task06.txt", kHeader + block()}, {"conc1.txt", kCharge}, {"t.csv", kEarlierTable}}, {}, 0, kTable},
        Checked{"a table that would replace the task file", kGood,
                {"--csv 'task06.txt': that file exists and is not a run's table; name another file or remove it"}, 1,
                {"--csv", "task06.txt"}},
        Checked{"a table that is a device", kGood,
                {"--csv '/dev/null' is not a regular file (a FIFO or a device): name a file"}, 1,
                {"--csv", "/dev/null"}},
        Checked{"a table in a missing folder", kGood, {"--csv 'nodir/t.csv': the folder 'nodir' does not exist"}, 1,
                {"--csv", "nodir/t.csv"}},
        Checked{"a report named as a device, which the run refuses",
                {{"task06.txt", kHeader + block("conc1.txt o.txt '/dev/zero' c.bmp")}, {"conc1.txt", kCharge}},
                {"task06.txt:4: calculation 1: REP_FILE '/dev/zero' is not a regular file (a FIFO or a device): name a "
                 "file"},
                1},
        Checked{"a report that is the table", {{"task06.txt", kHeader + block("conc1.txt o.txt t.csv c.bmp")}, {"conc1.txt", kCharge}},
                {"task06.txt:4: calculation 1: error 11: one file is named as CSV TABLE and as REP_FILE: 't.csv'"}, 1,
                kTable},
        Checked{"an input that is the earlier table, named otherwise, is not read",
                {{"task06.txt", kHeader + block("'./t.csv' o.txt rep.txt c.bmp")}, {"t.csv", kEarlierTable}},
                {"task06.txt:4: calculation 1: error 11: one file is named as CSV TABLE and as INPUT CONC_FILE: "
                 "'./t.csv'"},
                1, kTable},
        Checked{"a state and the one chart of the task on the table; an undrawn chart is not",
                {{"task06.txt", "5 12.0 2 0 F\n" + block("conc1.txt t.csv rep.txt t.csv") +
                                    block("conc1.txt o2.txt rep.txt t.csv")},
                 {"conc1.txt", kCharge}},
                {"task06.txt:4: calculation 1: error 11: one file is named as CSV TABLE and as OUTPUT CONC_FILE: "
                 "'t.csv'",
                 "task06.txt:17: calculation 2: error 11: one file is named as CSV TABLE and as BMP_FILE: 't.csv'"},
                1, kTable},
        Checked{"a profile that replaces an earlier profile beside a table",
                {{"task06.txt", kHeader + block()}, {"conc1.txt", kCharge}, {"p.csv", profile_header() + "\n"}},
                {}, 0, {"--csv", "t.csv", "--profile", "p.csv"}},
        Checked{"a profile that would replace the task file", kGood,
                {"--profile 'task06.txt': that file exists and is not a run's profile; name another file or remove it"},
                1, {"--profile", "task06.txt"}},
        Checked{"a profile on the table", kGood, {"--csv and --profile name one file, './t.csv'; name two files"}, 1,
                {"--csv", "t.csv", "--profile", "./t.csv"}},
        Checked{"a report that is the profile", {{"task06.txt", kHeader + block("conc1.txt o.txt p.csv c.bmp")}, {"conc1.txt", kCharge}},
                {"task06.txt:4: calculation 1: error 11: one file is named as PROFILE TABLE and as REP_FILE: 'p.csv'"}, 1,
                {"--profile", "p.csv"}}),
    RowName());

// --check names the numbered error a run of the same task stops with.
TEST(CheckAgreesWithTheRun, OnEveryNumberedErrorBeforeComputing) {
  struct Row {
    // The stop is the last record the run prints, compared exactly, so the blank at the end of the
    // one for error 6 counts.
    std::string task, stop;
    int error;
    // Given to both the run and the check, so that the two judge the same command.
    std::vector<std::string> options = {};
  };
  // Each task breaks one rule: 2501 intervals are one more than the chart's 2500 points, and 2000
  // min at 50 - 45 = 5 g/min would draw off 10000 g.
  const Row rows[] = {
      {"0 12.0 1 0 T\n" + block(), " PROGRAM ERROR 5", 5},
      {"100 12.0 1 0 T\n" + block(), " PROGRAM ERROR 9", 9},
      {kHeader + block("conc1.txt o.txt rep.txt c.bmp", "-1.0 4 T"), " PROGRAM ERROR 4", 4},
      {kHeader + block("conc1.txt o.txt rep.txt c.bmp", "20.0 2501 T"), " PROGRAM ABORTED, ERROR 7", 7},
      {kHeader + block("conc1.txt o.txt rep.txt c.bmp", "20.0 4 T", "45.0 50.0 F"), " PROGRAM ERROR 3", 3},
      {kHeader + block("conc1.txt o.txt rep.txt c.bmp", "2000.0 4 T"), " PROGRAM ABORTED ERROR 6 ", 6},
      {kHeader + block("conc1.txt o.txt rep.txt c.bmp", "20.0 4 T", "50.0 -10.0 F"), " PROGRAM ERROR 12", 12},
      {kHeader + block("conc1.txt task06.txt rep.txt c.bmp"), " PROGRAM ERROR 11", 11},
      {kHeader + block("conc1.txt o.txt t.csv c.bmp"), " PROGRAM ERROR 11", 11, {"--csv", "t.csv"}},
  };
  for (const Row& row : rows) {
    // The rows share one test, so the trace tells which task a failure belongs to.
    SCOPED_TRACE(row.task);
    const Files files = {{"task06.txt", row.task}, {"conc1.txt", kCharge}};
    const RunResult run = run_in_folder(files, row.options);
    std::vector<std::string> check_args = {"--check"};
    check_args.insert(check_args.end(), row.options.begin(), row.options.end());
    const RunResult check = run_in_folder(files, check_args);
    // Must stop the test here: back() on an empty vector is undefined.
    ASSERT_FALSE(records_of(run.output).empty());
    EXPECT_EQ(records_of(run.output).back(), row.stop);
    EXPECT_EQ(check.exit_status, 1);
    // The colon closes the number, so that "error 1:" is not found in "error 11:".
    const std::string named = "error " + std::to_string(row.error) + ":";
    // Searched for rather than compared, because the check goes on after a problem and may list
    // more, while the run stops at one.
    EXPECT_NE(check.output.find(named), std::string::npos) << check.output << " lacks " << named;
  }
}

// The guide's way on after a long chain: the renormalised state passes without a warning and
// keeps the amounts, the temperatures and everything after the stages.
TEST(RenormalisedState, PassesTheCheckAndKeepsTheRestOfTheFile) {
  // Nine records: the amounts, five good stages, the stage that adds up to 100.00095, an empty
  // line and the VAPOR line. The hold-up of 12.0 equals the task's, which leaves the sum as the
  // only thing to report.
  const std::string drifted = "  4900.0 100.0 20.0 12.0\n" + stages(5) +
                              stages(1, "2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.00095") + "\n  VAPOR \n";
  const Files files = {{"task06.txt", kHeader + block("s.txt o.txt rep.txt c.bmp", "20.0 4 F")}, {"s.txt", drifted}};
  const RunResult before = run_in_folder(files, {"--check"});
  // Exactly one line, the warning; otherwise a silent check afterwards would prove nothing about
  // the tool.
  ASSERT_EQ(records_of(before.output).size(), 1u) << before.output;
  // Joined by the compiler, so BATCHRECT_CASES has to be a string literal.
  const std::string tool = BATCHRECT_CASES "/../../tools/renormalise_state.py";
  // Run for its folder, which holds the unrenormalised files for the tool to work on.
  const RunResult after = run_in_folder(files, {"--check"});
  // The && chain gives 0 only if the cd, the tool and the check all succeed. The quotes keep paths
  // with blanks whole.
  const std::string command = "cd '" + after.folder + "' && /usr/bin/python3 '" + tool + "' s.txt > /dev/null && '" +
                              BATCHRECT_EXE "' --check > check.out";
  ASSERT_EQ(std::system(command.c_str()), 0);
  // Needed beside the status, since a check that still warns also ends with 0.
  EXPECT_EQ(read_file(after.folder + "/check.out"), "");
  const std::vector<std::string> state = records_of(read_file(after.folder + "/s.txt"));
  // Guards the indexing below, up to state[8].
  ASSERT_EQ(state.size(), 9u);
  EXPECT_EQ(state[0], "  4900.0 100.0 20.0 12.0");
  // The percentages of this stage are meant to change, so only its temperature is looked for.
  EXPECT_NE(state[6].find("   80.00 grad C"), std::string::npos) << state[6];
  EXPECT_EQ(state[8], "  VAPOR ");
}

}  // namespace
}  // namespace batchrect::testing
