// The command line: each form, its exit status and the first line it prints (standard
// output, or standard error when nothing went to standard output).
#include <gtest/gtest.h>

#include <ostream>
#include <regex>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "row_name.h"
#include "run_fixture.h"

namespace batchrect::testing {
namespace {

// A complete task of one calculation, so the rows that expect status 0 can really compute.
const std::string kTask = "5 12.0 1 0 T\n20.0 4 T\n50.0 45.0 F\nconc1.txt o.txt rep.txt c.bmp\n" + kComponents;
// Used as a regular expression like the other first lines; it has no special characters and so
// matches only itself.
const char* const kBanner = " BATCH RECTIFICATION OF A TEN-COMPONENT MIXTURE";

// One command line and what it must lead to, filled by position in the table below.
struct CommandLine {
  const char* what;
  std::vector<std::string> args;
  int status;
  // Must match the entire line, not a part of it; an empty expression therefore demands an empty
  // line or no output.
  std::string first_line;  // a regular expression
};

void PrintTo(const CommandLine& row, std::ostream* os) { *os << row.what; }

class CommandLines : public ::testing::TestWithParam<CommandLine> {};

TEST_P(CommandLines, StatusAndFirstLine) {
  const CommandLine& c = GetParam();
  // Every row gets the same three files. Since -odd.txt exists, its refusal without "--" comes
  // from how the argument is read and not from a file that cannot be found.
  const RunResult r = run_in_folder({{"task06.txt", kTask}, {"-odd.txt", kTask}, {"conc1.txt", kCharge}}, c.args);
  EXPECT_EQ(r.exit_status, c.status) << r.console;
  // Standard error is looked at only when standard output is empty, as it is after a usage error.
  const std::vector<std::string> lines = records_of(r.output.empty() ? r.errors : r.output);
  // A check without problems prints nothing, and front() on an empty vector is undefined.
  const std::string first = lines.empty() ? "" : lines.front();
  EXPECT_TRUE(std::regex_match(first, std::regex(c.first_line))) << first;
}

// Status 0 is success, 1 a task with problems, 2 a command line that is refused. Backslashes are
// doubled because the strings are ordinary literals: "\\[" reaches the expression as \[ and
// matches a bracket. Option values appear in both forms, "--format json" and "--format=json".
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLines,
    ::testing::Values(
        CommandLine{"no argument", {}, 0, kBanner},
        CommandLine{"the task file", {"task06.txt"}, 0, kBanner},
        CommandLine{"help", {"--help"}, 0, "Usage: batchrect \\[OPTION\\]\\.\\.\\. \\[TASKFILE\\]"},
        CommandLine{"help among other arguments", {"task06.txt", "-h"}, 0, "Usage: .*"},
        CommandLine{"version", {"--version"}, 0, "batchrect [0-9]+\\.[0-9]+\\.[0-9]+"},
        CommandLine{"check of a good task", {"--check"}, 0, ""},
        CommandLine{"check of a missing task", {"--check", "missing.txt"}, 1,
                    "missing.txt: error 8: the task file cannot be opened"},
        CommandLine{"a task file after the end of the options", {"--", "-odd.txt"}, 0, kBanner},
        CommandLine{"an unknown option", {"-x"}, 2, "batchrect: unknown option '-x'"},
        CommandLine{"an unknown long option", {"--fast", "task06.txt"}, 2, "batchrect: unknown option '--fast'"},
        CommandLine{"a task file named like an option", {"-odd.txt"}, 2, "batchrect: unknown option '-odd.txt'"},
        CommandLine{"two task files", {"task06.txt", "other.txt"}, 2,
                    "batchrect: more than one task file: 'other.txt'"},
        CommandLine{"an option without its value", {"--csv"}, 2, "batchrect: option '--csv' needs a file name"},
        CommandLine{"a bad thread count", {"--threads=0"}, 2,
                    "batchrect: option '--threads' needs a whole number from 1 to 256"},
        CommandLine{"check of a good task in JSON", {"--check", "--format", "json"}, 0, "\\{\"problems\": \\[\\]\\}"},
        CommandLine{"a format of no check", {"--format=json"}, 2, "batchrect: option '--format' is for --check only"},
        CommandLine{"an unknown format", {"--check", "--format=xml"}, 2,
                    "batchrect: option '--format' needs 'text' or 'json'"}),
    RowName());

TEST(UsageError, EndsWithAHintToHelpAndRunsNothing) {
  // The task and its charge are both there, so the refused option is the only reason for the run
  // to write no report.
  const RunResult r = run_in_folder({{"task06.txt", kTask}, {"conc1.txt", kCharge}}, {"--nope"});
  EXPECT_EQ(r.exit_status, 2);
  EXPECT_EQ(r.output, "");
  // Compared as a whole, so nothing may be printed besides the message and the hint.
  EXPECT_EQ(records_of(r.errors),
            (std::vector<std::string>{"batchrect: unknown option '--nope'", "Try 'batchrect --help' for more information."}));
  EXPECT_FALSE(exists(r.folder + "/rep.txt"));
}

}  // namespace
}  // namespace batchrect::testing
