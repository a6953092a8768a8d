// Bad input in a run's second calculation, each run as a process of its own: the run ends
// with the right message and exit status 1, the first calculation's outputs stay complete,
// and every record the second wrote to the report before the failure is still there.
// Also: line ends, comments after the values, file names of 20 characters and more, and a
// console that cannot be written.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "row_name.h"
#include "run_fixture.h"
#include "table/csv_table.h"

namespace batchrect::testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// Six stages (cube, four trays, receiver); the first calculation makes 4 intervals from the charge.
const std::string kFirstBlock = "20.0 4 T\n50.0 45.0 F\nconc1.txt o1.txt rep.txt c1.bmp\n" + kComponents;
constexpr int kMTAR = 6;

// A second calculation: 4 intervals continuing from the first's saved state, unless changed.
std::string second_block(const std::string& names = "o1.txt o2.txt rep.txt c2.bmp",
                         const std::string& times = "20.0 4 F", const std::string& components = kComponents) {
  return times + "\n50.0 45.0 F\n" + names + "\n" + components;
}

std::size_t count_records(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

// The first calculation run on its own: what its outputs must be in every run below.
const RunResult& first_alone() {
  static const RunResult r = run_in_folder({{"task06.txt", "5 12.0 1 0 T\n" + kFirstBlock}, {"conc1.txt", kCharge}});
  return r;
}

struct BadSecond {
  const char* what;
  std::string block;                    // the second calculation's block, as the task file holds it
  Files extra;                          // files besides the task file and the charge
  std::vector<std::string> tail;        // the last console records
  std::size_t second_report_records;    // records the second calculation left in the report
  bool needs_dev_full = false;
};

void PrintTo(const BadSecond& row, std::ostream* os) { *os << row.what; }

class BadSecondCalculation : public ::testing::TestWithParam<BadSecond> {};

TEST_P(BadSecondCalculation, EndsWithItsMessageAndKeepsEveryEarlierRecord) {
  const BadSecond& c = GetParam();
  if (c.needs_dev_full && !exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  Files files = {{"task06.txt", "5 12.0 2 0 T\n" + kFirstBlock + c.block}, {"conc1.txt", kCharge}};
  files.insert(files.end(), c.extra.begin(), c.extra.end());
  const RunResult r = run_in_folder(files);
  SCOPED_TRACE(c.what);
  SCOPED_TRACE(r.console);
  EXPECT_EQ(r.exit_status, 1);

  const std::vector<std::string> records = records_of(r.console);
  ASSERT_GE(records.size(), c.tail.size());
  const std::size_t first = records.size() - c.tail.size();
  for (std::size_t i = 0; i < c.tail.size(); ++i) EXPECT_EQ(records[first + i], c.tail[i]);
  EXPECT_EQ(r.console.find("TIME PROGRAM"), std::string::npos) << "a failed run has no timing records";

  // The first calculation's files are complete, byte for byte.
  const RunResult& alone = first_alone();
  EXPECT_EQ(read_file(r.folder + "/o1.txt"), read_file(alone.folder + "/o1.txt"));
  EXPECT_EQ(read_file(r.folder + "/c1.bmp"), read_file(alone.folder + "/c1.bmp"));
  const std::string report = read_file(r.folder + "/rep.txt");
  const std::string first_report = read_file(alone.folder + "/rep.txt");
  ASSERT_FALSE(first_report.empty());
  ASSERT_EQ(report.compare(0, first_report.size(), first_report), 0) << "the first calculation's report is cut";
  EXPECT_EQ(count_records(report.substr(first_report.size())), c.second_report_records);
  // The failing calculation writes no output concentration file.
  if (c.tail.back().find("unit 9, file /dev/full") == std::string::npos) {
    EXPECT_FALSE(exists(r.folder + "/o2.txt"));
  }
}

const std::string kStage = "2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n";
// A saved state of a column of three stages only.
const std::string kThreeStages = "4900.0 100.0 20.0\n" + kStage + kStage + kStage;

std::string severe(const std::string& message) { return "severe: " + message; }

// Records of the second calculation in the report, continuing from o1.txt: the flow
// record, four records per interval, and the empty record after the last interval.
constexpr std::size_t kFlow = 1, kIntervals = 4 * 4, kEmpty = 1;

INSTANTIATE_TEST_SUITE_P(
    Table, BadSecondCalculation,
    ::testing::Values(
        BadSecond{"task file ends within the block", "20.0 4 F\n50.0 45.0 F\n", {},
                  {severe("end-of-file during read, unit 5, file task06.txt"),
                   "task06.txt:17:1: input CONC_FILE (text): the file ends here"},
                  0},
        BadSecond{"palette index beyond two bytes", second_block("o1.txt o2.txt rep.txt c2.bmp", "20.0 4 F",
                                                                "1.0 40000\n" + kComponents),
                  {},
                  {severe("input conversion error, unit 5, file task06.txt"),
                   "task06.txt:18:5: ICOL(1) (integer): \"40000\" is out of range"},
                  0},
        BadSecond{"binary bytes for the final time", std::string("\x01\xff\x00\x7f\n", 5) + second_block(), {},
                  {severe("input conversion error, unit 5, file task06.txt"),
                   "task06.txt:15:1: TEND (real): cannot read \"\\x01\\xff\\x00\\x7f\""},
                  0},
        BadSecond{"no interval", second_block("o1.txt o2.txt rep.txt c2.bmp", "20.0 0 F"), {},
                  {" PROGRAM ERROR 4"}, 0},
        BadSecond{"negative interval count", second_block("o1.txt o2.txt rep.txt c2.bmp", "20.0 -3 F"), {},
                  {" PROGRAM ERROR 4"}, 0},
        BadSecond{"continuation of fewer stages than the task", second_block("short.txt o2.txt rep.txt c2.bmp"),
                  {{"short.txt", kThreeStages}}, {severe("end-of-file during read, unit 7, file short.txt"),
                   "short.txt:5:1: CONC(1) of stage 4 (real): the file ends here"},
                  0},
        BadSecond{"percentages that add up to 99.998",
                  second_block("bad.txt o2.txt rep.txt c2.bmp", "20.0 4 T"),
                  {{"bad.txt", "5000.0\n2.0 3.0 40.0 2.0 3.0 2.0 2.0 41.998 2.0 2.0\n"}},
                  {" SUM CONC TAR    2   1 -- 0.99998000E+02", " PROGRAM ABORTED, ERROR 7: SUM CONC NE 100 %"},
                  // the fresh start's composition heading and one record per stage come before the check
                  1 + kMTAR},
        BadSecond{"a NUL in a quoted file name", second_block(std::string("'o1.txt\0x' o2.txt rep.txt c2.bmp", 32)),
                  {},
                  {severe("input conversion error, unit 5, file task06.txt"),
                   "task06.txt:17:1: input CONC_FILE (text): \"'o1.txt\\x00x'\" holds a control character"},
                  0},
        BadSecond{"a charge of one line of 2 MiB", second_block("big.txt o2.txt rep.txt c2.bmp", "20.0 4 T"),
                  {{"big.txt", std::string(2 << 20, '5')}},
                  {severe("input record too long, unit 7, file big.txt"),
                   "big.txt:1:1048577: LKUB (real): a record longer than 1048576 characters"},
                  0},
        BadSecond{"report and chart on the same file", second_block("o1.txt o2.txt rep.txt rep.txt"), {},
                  {"  ONE FILE IS NAMED AS REP_FILE AND AS BMP_FILE rep.txt             ", " PROGRAM ERROR 11"}, 0},
        BadSecond{"missing input file", second_block("none.txt o2.txt rep.txt c2.bmp"), {},
                  {severe("file not found, unit 7, file none.txt")}, 0},
        BadSecond{"input file named by more than 20 characters",
                  second_block("input-file-named-long.txt o2.txt rep.txt c2.bmp"),
                  {{"input-file-named-long.txt", kCharge}},
                  {severe("file not found, unit 7, file input-file-named-lon"),
                   "warning: task06.txt:17: input CONC_FILE 'input-file-named-long.txt' is cut to its first 20 "
                   "characters: 'input-file-named-lon'"},
                  0},
        BadSecond{"output file in a missing folder", second_block("o1.txt 'nodir/o2.txt' rep.txt c2.bmp"), {},
                  {severe("open failure, unit 7, file nodir/o2.txt")}, kFlow + kIntervals + kEmpty},
        BadSecond{"output file named as a folder", second_block("o1.txt . rep.txt c2.bmp"), {},
                  {severe("open failure, unit 7, file .")}, kFlow + kIntervals + kEmpty},
        BadSecond{"report in a missing folder", second_block("o1.txt o2.txt 'nodir/rep.txt' c2.bmp"), {},
                  {severe("open failure, unit 9, file nodir/rep.txt")}, 0},
        BadSecond{"report named as a folder", second_block("o1.txt o2.txt . c2.bmp"), {},
                  {severe("open failure, unit 9, file .")}, 0},
        BadSecond{"chart in a missing folder", second_block("o1.txt o2.txt rep.txt 'nodir/c2.bmp'"), {},
                  {severe("open failure, unit 8, file nodir/c2.bmp")}, kFlow + kIntervals},
        BadSecond{"chart named as a folder", second_block("o1.txt o2.txt rep.txt ."), {},
                  {severe("open failure, unit 8, file .")}, kFlow + kIntervals},
        BadSecond{"chart named as a device", second_block("o1.txt o2.txt rep.txt '/dev/full'"), {},
                  {severe("open failure, unit 8, file /dev/full")}, kFlow + kIntervals, true},
        BadSecond{"report named as a device", second_block("o1.txt o2.txt '/dev/full' c2.bmp"), {},
                  {severe("open failure, unit 9, file /dev/full")}, 0, true}),
    RowName());

// Header values that are refused before any calculation: no report is even opened.
TEST(BadHeader, NegativeCountsAndValuesBeyondTheirTypes) {
  // The text has no blank of its own; the free-form record puts one before it.
  const std::string first_line = "THE FIRST LINE IS INCORRECT";
  const std::string conversion = severe("input conversion error, unit 5, file task06.txt");
  const std::pair<std::string, std::vector<std::string>> rows[] = {
      {"-5 12.0 1 0 T", {" " + first_line, " PROGRAM ERROR 5"}},
      {"5 12.0 -1 0 T", {" " + first_line, " PROGRAM ERROR 5"}},
      {"2147483648 12.0 1 0 T", {conversion, "task06.txt:1:1: NTAR (integer): \"2147483648\" is out of range"}},
      {"5 1.0E400 1 0 T", {conversion, "task06.txt:1:3: LZ (real): \"1.0E400\" is out of range"}},
      {"5 12.0 1 -129 T", {conversion, "task06.txt:1:10: MODE (integer): \"-129\" is out of range"}},
  };
  for (const auto& [header, tail] : rows) {
    SCOPED_TRACE(header);
    const RunResult r = run_in_folder({{"task06.txt", header + "\n" + kFirstBlock}, {"conc1.txt", kCharge}});
    EXPECT_EQ(r.exit_status, 1);
    const std::vector<std::string> records = records_of(r.console);
    ASSERT_GE(records.size(), tail.size());
    EXPECT_EQ(std::vector<std::string>(records.end() - static_cast<long>(tail.size()), records.end()), tail);
    EXPECT_FALSE(exists(r.folder + "/rep.txt"));
  }
}

// The console without the clock values of the timing records.
std::string console_without_clock(const std::string& console) {
  std::string out;
  for (const std::string& r : records_of(console)) {
    if (r.find("TIME PROGRAM") == std::string::npos) out += r + "\n";
  }
  return out;
}

std::string with_crlf(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += '\r';
    out += ch;
  }
  return out;
}

// A comment after the values of every line: blanks, then any text.
std::string with_comments(const std::string& text) {
  std::string out;
  for (char ch : text) {
    if (ch == '\n') out += "   values end here, 1 2 3 / 'x'";
    out += ch;
  }
  return out;
}

TEST(LineEnds, CrLfAndCommentsReadLikePlainLines) {
  const std::string task = "5 12.0 1 0 T\n" + kFirstBlock;
  const RunResult& plain = first_alone();
  const std::pair<const char*, Files> variants[] = {
      {"CR LF", {{"task06.txt", with_crlf(task)}, {"conc1.txt", with_crlf(kCharge)}}},
      {"comments", {{"task06.txt", with_comments(task)}, {"conc1.txt", with_comments(kCharge)}}},
      {"CR LF and comments",
       {{"task06.txt", with_crlf(with_comments(task))}, {"conc1.txt", with_crlf(with_comments(kCharge))}}},
  };
  for (const auto& [what, files] : variants) {
    SCOPED_TRACE(what);
    const RunResult r = run_in_folder(files);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(console_without_clock(r.console), console_without_clock(plain.console));
    for (const char* name : {"rep.txt", "o1.txt", "c1.bmp"}) {
      EXPECT_EQ(read_file(r.folder + "/" + name), read_file(plain.folder + "/" + name)) << name;
    }
  }
}

TEST(FileNames, TwentyCharactersAreKeptAndLongerNamesCut) {
  //                                 12345678901234567890
  const std::string names = "input-file-of-20.txt output-name-20-chars report-name-is-longer.txt chart-name-is-longer.bmp";
  const RunResult r = run_in_folder(
      {{"task06.txt", "5 12.0 1 0 T\n20.0 4 T\n50.0 45.0 F\n" + names + "\n" + kComponents},
       {"input-file-of-20.txt", kCharge}});
  EXPECT_EQ(r.exit_status, 0);
  const std::vector<std::string> records = records_of(r.output);
  ASSERT_FALSE(records.empty());
  EXPECT_NE(records.back().find("TIME PROGRAM END"), std::string::npos) << r.console;
  // Each cut name is a warning on standard error, with the whole name and the name used.
  EXPECT_EQ(records_of(r.errors),
            (std::vector<std::string>{"warning: task06.txt:4: REP_FILE 'report-name-is-longer.txt' is cut to its first "
                                      "20 characters: 'report-name-is-longe'",
                                      "warning: task06.txt:4: BMP_FILE 'chart-name-is-longer.bmp' is cut to its first 20 "
                                      "characters: 'chart-name-is-longer'"}));
  const RunResult& plain = first_alone();
  EXPECT_EQ(read_file(r.folder + "/output-name-20-chars"), read_file(plain.folder + "/o1.txt"));
  EXPECT_EQ(read_file(r.folder + "/report-name-is-longe"), read_file(plain.folder + "/rep.txt"));
  EXPECT_EQ(read_file(r.folder + "/chart-name-is-longer"), read_file(plain.folder + "/c1.bmp"));
  EXPECT_FALSE(exists(r.folder + "/report-name-is-longer.txt"));
  EXPECT_FALSE(exists(r.folder + "/chart-name-is-longer.bmp"));
}

// The console itself cannot be written: standard output on a full device, or closed. The
// run still ends in order with status 1, names the failure on the standard error stream, and the
// report keeps the whole records written before it.
TEST(Console, ThatCannotBeWrittenEndsTheRunInOrder) {
  if (!exists("/dev/full")) GTEST_SKIP() << "no /dev/full here";
  for (const char* redirect : {"> /dev/full", ">&-"}) {
    SCOPED_TRACE(redirect);
    const ScratchFolder scratch("batchrect-console");
    const std::string& folder = scratch.path();
    // Enough intervals that the console's buffer fills during the calculation.
    std::ofstream(folder + "/task06.txt") << "5 12.0 1 0 T\n600.0 60 T\n50.0 45.0 F\nconc1.txt o1.txt rep.txt c1.bmp\n"
                                          << kComponents;
    std::ofstream(folder + "/conc1.txt") << kCharge;
    const std::string command = "cd '" + folder + "' && '" BATCHRECT_EXE "' " + redirect + " 2> console.err";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 1);
    EXPECT_EQ(read_file(folder + "/console.err"), "severe: error during write, unit 6, file stdout\n");
    const std::string report = read_file(folder + "/rep.txt");
    ASSERT_GE(report.size(), 2u);
    EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  }
}

// Started with standard output or error closed, the run never writes the console's records or
// its diagnostics into a file it opens: the table, opened first, or the report.
TEST(Console, ClosedStandardStreamsNeverLandInAFile) {
  struct Row {
    const char* redirect;
    int status;
    const char* err;  // standard error, when it is open
  };
  const std::string warning =
      "warning: task06.txt:4: REP_FILE 'a-report-of-a-long-name.txt' is cut to its first 20 characters: "
      "'a-report-of-a-long-n'\n";
  for (const Row& row : {Row{">&-", 1, "severe: error during write, unit 6, file stdout\n"},
                         Row{"> console.out 2>&-", 0, nullptr}}) {
    SCOPED_TRACE(row.redirect);
    const ScratchFolder scratch("batchrect-streams");
    const std::string& folder = scratch.path();
    // A report name that is cut: a warning on standard error.
    std::ofstream(folder + "/task06.txt") << "5 12.0 1 0 T\n20.0 4 T\n50.0 45.0 F\n"
                                          << "conc1.txt o1.txt a-report-of-a-long-name.txt c1.bmp\n" << kComponents;
    std::ofstream(folder + "/conc1.txt") << kCharge;
    const std::string err = row.err != nullptr ? " 2> console.err" : "";
    const std::string command =
        "cd '" + folder + "' && '" BATCHRECT_EXE "' --csv t.csv " + row.redirect + err;
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), row.status);
    if (row.err != nullptr) {
      EXPECT_EQ(read_file(folder + "/console.err"), warning + row.err);
    }
    // Every line of the table is its header or a row of numbers; the report has no stray line.
    std::istringstream table(read_file(folder + "/t.csv"));
    std::string line;
    ASSERT_TRUE(std::getline(table, line));
    EXPECT_EQ(line, csv_header());
    while (std::getline(table, line)) EXPECT_TRUE(line.rfind("1,", 0) == 0) << line;
    const std::string report = read_file(folder + "/a-report-of-a-long-n");
    EXPECT_EQ(report.find("warning"), std::string::npos);
    EXPECT_EQ(report.find("TEN-COMPONENT MIXTURE"), std::string::npos);
  }
}

}  // namespace
}  // namespace batchrect::testing
