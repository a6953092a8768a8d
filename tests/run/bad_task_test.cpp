// Malformed and refused task files: each run ends with the right message and exit status 1.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "process_runner.h"
#include "row_name.h"
#include "run_fixture.h"

namespace batchrect::testing {
namespace {

// Runs the program on task files it must refuse and compares the end of its console with the
// expected records. The helper here joins a header, times, flows and file names into four lines
// and puts the components after them, so a row can spoil one line and keep the defaults for the
// rest; rows about cut or binary text pass their own string instead. One parameterised test runs
// the whole table. A separate test covers the program's argument, which picks the task file before
// any of its values are read.
std::string task(const std::string& header, const std::string& times = "10.0 5 T",
                 const std::string& flows = "50.0 45.0 F",
                 const std::string& names = "conc1.txt out.txt rep.txt chart.bmp") {
  return header + "\n" + times + "\n" + flows + "\n" + names + "\n" + kComponents;
}

// One refused task file. The task_file field is the whole text of task06.txt, not just a changed
// line, so a row can stop in the middle of a block or be empty. Console records ahead of the
// expected tail are not compared.
struct BadTask {
  const char* what;
  std::string task_file;
  std::vector<std::string> expected_tail;  // the last console records
};

class BadTaskFile : public ::testing::TestWithParam<BadTask> {};

TEST_P(BadTaskFile, EndsWithItsMessage) {
  const BadTask& c = GetParam();
  // The charge is written for every row, so the row about a missing input file has to name another
  // file, none.txt.
  const RunResult r = run_in_folder({{"task06.txt", c.task_file}, {"conc1.txt", kCharge}});
  EXPECT_EQ(r.exit_status, 1);
  const std::vector<std::string> records = records_of(r.console);
  // Must stay an ASSERT: with fewer records than expected, the unsigned subtraction below would
  // wrap to a huge index.
  ASSERT_GE(records.size(), c.expected_tail.size()) << r.console;
  // Lines the expected tail up with the end of the console: with 7 records and 2 expected, first
  // is 5 and records 5 and 6 are compared.
  const std::size_t first = records.size() - c.expected_tail.size();
  for (std::size_t i = 0; i < c.expected_tail.size(); ++i) {
    EXPECT_EQ(records[first + i], c.expected_tail[i]) << c.what << "\n" << r.console;
  }
}

const std::string kEof5 = "severe: end-of-file during read, unit 5, file task06.txt";
const std::string kConv5 = "severe: input conversion error, unit 5, file task06.txt";

// Columns count from 1 within the line: in "5 12.0 1 128 T" the value 128 starts at column 10.
// Neighbouring values can end in different errors: a hold-up of -0.5 gives error 5, but 0.0 gives
// error 9. The binary row passes its length, 6, because a plain literal would end at the embedded
// zero byte.
INSTANTIATE_TEST_SUITE_P(
    Table, BadTaskFile,
    ::testing::Values(
        BadTask{"empty file", "", {kEof5, "task06.txt:1:1: NTAR (integer): the file ends here"}},
        BadTask{"header only", "5 12.0 1 0 T\n", {kEof5, "task06.txt:2:1: TEND (real): the file ends here"}},
        BadTask{"truncated block", "5 12.0 1 0 T\n600.0 60\n",
                {kEof5, "task06.txt:3:1: FRESH (logical): the file ends here"}},
        BadTask{"letter for a number", task("5 x 1 0 T"), {kConv5, "task06.txt:1:3: LZ (real): cannot read \"x\""}},
        BadTask{"binary bytes", std::string("\x01\x02\xff\xfe\x00\x7f", 6),
                {kConv5, "task06.txt:1:1: NTAR (integer): cannot read \"\\x01\\x02\\xff\\xfe\\x00\\x7f\""}},
        BadTask{"MODE beyond one byte", task("5 12.0 1 128 T"),
                {kConv5, "task06.txt:1:10: MODE (integer): \"128\" is out of range"}},
        BadTask{"NCALC beyond two bytes", task("5 12.0 40000 0 T"),
                {kConv5, "task06.txt:1:8: NCALC (integer): \"40000\" is out of range"}},
        BadTask{"unterminated quote", task("5 12.0 1 0 T", "10.0 5 T", "50.0 45.0 F", "'conc1.txt out.txt"),
                {"severe: list-directed I/O syntax error, unit 5, file task06.txt",
                 "task06.txt:4:1: input CONC_FILE (text): cannot read \"'conc1.txt out.txt\""}},
        BadTask{"no stage", task("0 12.0 1 0 T"), {" THE FIRST LINE IS INCORRECT", " PROGRAM ERROR 5"}},
        BadTask{"negative hold-up", task("5 -0.5 1 0 T"), {" THE FIRST LINE IS INCORRECT", " PROGRAM ERROR 5"}},
        BadTask{"no calculation", task("5 12.0 0 0 T"), {" THE FIRST LINE IS INCORRECT", " PROGRAM ERROR 5"}},
        BadTask{"no tray", task("1 12.0 1 0 T"),
                {"  THE COLUMN NEEDS AT LEAST ONE TAR ABOVE THE CUBE, NUMBER OF TAR            2",
                 " PROGRAM ERROR 9"}},
        BadTask{"more stages than the model holds", task("100 12.0 1 0 T"),
                {"  THE NUMBER OF TAR IS MORE THAN THE MODEL HOLDS (100)          100", " PROGRAM ERROR 9"}},
        BadTask{"zero hold-up", task("5 0.0 1 0 T"),
                {"  THE RETENTION ON TAR MUST BE MORE THAN ZERO    0.00000000000000     ", " PROGRAM ERROR 9"}},
        BadTask{"no interval", task("5 12.0 1 0 T", "10.0 0 T"), {" PROGRAM ERROR 4"}},
        BadTask{"negative final time", task("5 12.0 1 0 T", "-1.0 5 T"), {" PROGRAM ERROR 4"}},
        BadTask{"reflux above vapour", task("5 12.0 1 0 T", "10.0 5 T", "45.0 50.0 F"),
                {"  PHLEGM IS LESS THAN VAPOOR     45.0000000000000        50.0000000000000     ",
                 " PROGRAM ERROR 3"}},
        // A negative reflux passes error 3 but drains the top tray; a negative boil-up too.
        BadTask{"negative reflux", task("5 12.0 1 0 T", "10.0 5 T", "50.0 -10.0 F"),
                {"  NEGATIVE FLOW VAPOR,PHLEGM    50.0000000000000       -10.0000000000000     ",
                 " PROGRAM ERROR 12"}},
        BadTask{"negative vapour and reflux", task("5 12.0 1 0 T", "10.0 5 T", "-5.0 -10.0 F"),
                {"  NEGATIVE FLOW VAPOR,PHLEGM   -5.00000000000000       -10.0000000000000     ",
                 " PROGRAM ERROR 12"}},
        BadTask{"too many chart points", task("5 12.0 1 0 T", "10.0 2501 T"),
                {"  THE NUMBER OF DATA FOR THE GRAPH IS MORE   THAN ACCEPTABLE       0",
                 " PROGRAM ABORTED, ERROR 7"}},
        BadTask{"missing input file", task("5 12.0 1 0 T", "10.0 5 T", "50.0 45.0 F", "none.txt o r c"),
                {"severe: file not found, unit 7, file none.txt"}}),
    RowName());

// Each argument is 20 characters or fewer, longer, or blank. The last two use a header with no
// stage, so error 5 proves that the intended file was found and read; a file that cannot be opened
// ends in error 8 instead.
TEST(TaskFileName, MissingBlankAndLongArguments) {
  // A missing file named by the argument: error 8 names it padded to 20 characters.
  RunResult r = run_in_folder({}, {"missing.txt"});
  EXPECT_EQ(r.exit_status, 1);
  std::vector<std::string> rec = records_of(r.console);
  ASSERT_EQ(rec.size(), 3u);
  // The name has 11 characters, so 9 blanks follow it.
  EXPECT_EQ(rec[1], "  ERROR OPENING THE TASK FILE missing.txt         ");
  EXPECT_EQ(rec[2], " PROGRAM ABORTED, ERROR 8");

  // Only the first 20 characters of a longer argument name the file.
  r = run_in_folder({{"abcdefghijklmnopqrst", "0 1.0 1 0 T\n"}}, {"abcdefghijklmnopqrstuvwxyz"});
  // Taken from standard output alone, since this run also writes a warning, which is compared
  // separately through r.errors.
  rec = records_of(r.output);
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec.back(), " PROGRAM ERROR 5");
  EXPECT_EQ(r.errors,
            "warning: the task file name 'abcdefghijklmnopqrstuvwxyz' is cut to its first 20 characters: "
            "'abcdefghijklmnopqrst'\n");

  // A blank argument selects task06.txt.
  r = run_in_folder({{"task06.txt", "0 1.0 1 0 T\n"}}, {"   "});
  rec = records_of(r.console);
  ASSERT_FALSE(rec.empty());
  EXPECT_EQ(rec.back(), " PROGRAM ERROR 5");
}

}  // namespace
}  // namespace batchrect::testing
