// Outputs that would destroy the user's own files are refused with error 11 before the
// calculation writes anything; what stays allowed runs to its end.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "process_runner.h"
#include "row_name.h"
#include "row_name.h"
#include "run_fixture.h"
#include "textio/file_identity.h"

namespace batchrect::testing {
namespace {

using Files = std::vector<std::pair<std::string, std::string>>;

// One calculation of 4 intervals from the charge, with the given four names.
std::string task_with(const std::string& names, const std::string& flows = "50.0 45.0 F",
                      const std::string& header = "5 12.0 1 0 T") {
  return header + "\n20.0 4 T\n" + flows + "\n" + names + "\n" + kComponents;
}

struct Refused {
  const char* what;
  std::string names;
  Files extra;               // files besides the task file and the charge, left as they are
  std::string message;       // the error's console record
};

void PrintTo(const Refused& row, std::ostream* os) { *os << row.what; }

class RefusedOutputs : public ::testing::TestWithParam<Refused> {};

TEST_P(RefusedOutputs, StopWithErrorElevenAndWriteNothing) {
  const Refused& c = GetParam();
  Files files = {{"task06.txt", task_with(c.names)}, {"conc1.txt", kCharge}};
  files.insert(files.end(), c.extra.begin(), c.extra.end());
  const RunResult r = run_in_folder(files);
  SCOPED_TRACE(r.console);
  EXPECT_EQ(r.exit_status, 1);
  const std::vector<std::string> records = records_of(r.console);
  ASSERT_GE(records.size(), 2u);
  EXPECT_EQ(records[records.size() - 2], c.message);
  EXPECT_EQ(records.back(), " PROGRAM ERROR 11");
  // Every file is as it was, and nothing else was made.
  for (const auto& [name, content] : files) EXPECT_EQ(read_file(r.folder + "/" + name), content) << name;
  for (const char* output : {"o.txt", "rep.txt", "c.bmp"}) {
    bool given = false;
    for (const auto& f : files) given = given || f.first == output;
    if (!given) {
      EXPECT_FALSE(exists(r.folder + "/" + output)) << output;
    }
  }
}

const std::string kReport = "REPORT OF AN EARLIER RUN\r\n";

INSTANTIATE_TEST_SUITE_P(
    Table, RefusedOutputs,
    ::testing::Values(
        Refused{"output concentration file is the task file", "conc1.txt task06.txt rep.txt c.bmp", {},
                "  ONE FILE IS NAMED AS TASK FILE AND AS OUTPUT CONC_FILE task06.txt          "},
        Refused{"report is the task file, by another path", "conc1.txt o.txt './task06.txt' c.bmp", {},
                "  ONE FILE IS NAMED AS TASK FILE AND AS REP_FILE ./task06.txt        "},
        Refused{"chart is the task file", "conc1.txt o.txt rep.txt task06.txt", {},
                "  ONE FILE IS NAMED AS TASK FILE AND AS BMP_FILE task06.txt          "},
        Refused{"report and chart on one new file", "conc1.txt o.txt rep.txt rep.txt", {},
                "  ONE FILE IS NAMED AS REP_FILE AND AS BMP_FILE rep.txt             "},
        Refused{"report and chart on an earlier run's report", "conc1.txt o.txt rep.txt 'x/../rep.txt'",
                {{"rep.txt", kReport}}, "  ONE FILE IS NAMED AS REP_FILE AND AS BMP_FILE x/../rep.txt        "},
        Refused{"output concentration file and report", "conc1.txt rep.txt rep.txt c.bmp", {{"rep.txt", kReport}},
                "  ONE FILE IS NAMED AS OUTPUT CONC_FILE AND AS REP_FILE rep.txt             "},
        Refused{"output concentration file and chart", "conc1.txt o.txt rep.txt o.txt", {},
                "  ONE FILE IS NAMED AS OUTPUT CONC_FILE AND AS BMP_FILE o.txt               "},
        Refused{"report is the input", "conc1.txt o.txt conc1.txt c.bmp", {},
                "  ONE FILE IS NAMED AS INPUT CONC_FILE AND AS REP_FILE conc1.txt           "},
        Refused{"chart is the input", "conc1.txt o.txt rep.txt './conc1.txt'", {},
                "  ONE FILE IS NAMED AS INPUT CONC_FILE AND AS BMP_FILE ./conc1.txt         "}),
    RowName());

// Standard output or standard error redirected into a file of the task: refused with error
// 11 like two outputs on one file, the records on the other stream, the file left as it was.
struct StreamOnFile {
  const char* what;
  std::string names;
  std::string redirect;                 // the shell's redirections of the run
  std::vector<std::string> args;
  Files extra;                          // files before the run, besides the task file and the charge
  std::string message;                  // the error's console record
  std::string records_on;               // the file the error's records go to
  std::pair<std::string, std::string> kept;  // a file and what it holds after the run
};

void PrintTo(const StreamOnFile& row, std::ostream* os) { *os << row.what; }

class StandardStreamOnAFile : public ::testing::TestWithParam<StreamOnFile> {};

TEST_P(StandardStreamOnAFile, IsRefusedWithErrorElevenAndTheFileKeptAsItWas) {
  const StreamOnFile& c = GetParam();
  ScratchFolder dir("batchrect-streams");
  Files files = {{"task06.txt", task_with(c.names)}, {"conc1.txt", kCharge}};
  files.insert(files.end(), c.extra.begin(), c.extra.end());
  for (const auto& [name, content] : files) std::ofstream(dir.path() + "/" + name, std::ios::binary) << content;
  std::string command = "cd '" + dir.path() + "' && '" BATCHRECT_EXE "'";
  for (const std::string& a : c.args) command += " '" + a + "'";
  const int status = std::system((command + " " + c.redirect).c_str());
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 1);
  const std::vector<std::string> records = records_of(read_file(dir.path() + "/" + c.records_on));
  ASSERT_GE(records.size(), 2u) << c.records_on;
  EXPECT_EQ(records[records.size() - 2], c.message);
  EXPECT_EQ(records.back(), " PROGRAM ERROR 11");
  EXPECT_EQ(read_file(dir.path() + "/" + c.kept.first), c.kept.second) << c.kept.first;
  EXPECT_FALSE(exists(dir.path() + "/o.txt"));
  EXPECT_FALSE(exists(dir.path() + "/c.bmp"));
}

const std::string kNames = "conc1.txt o.txt rep.txt c.bmp";

INSTANTIATE_TEST_SUITE_P(
    Table, StandardStreamOnAFile,
    ::testing::Values(
        // The console's banner, already written when the block is read, is not left in it either.
        StreamOnFile{"report as standard output", kNames, "> rep.txt 2> err.txt", {}, {},
                     "  ONE FILE IS NAMED AS REP_FILE AND AS STANDARD OUTPUT rep.txt", "err.txt", {"rep.txt", ""}},
        StreamOnFile{"an earlier report appended to as standard output", kNames, ">> rep.txt 2> err.txt", {},
                     {{"rep.txt", kReport}}, "  ONE FILE IS NAMED AS REP_FILE AND AS STANDARD OUTPUT rep.txt",
                     "err.txt", {"rep.txt", kReport}},
        StreamOnFile{"table as standard output", kNames, "> out.txt 2> err.txt", {"--csv", "out.txt"}, {},
                     "  ONE FILE IS NAMED AS CSV TABLE AND AS STANDARD OUTPUT out.txt", "err.txt", {"out.txt", ""}},
        StreamOnFile{"table named /dev/stdout", kNames, "> out.txt 2> err.txt", {"--csv", "/dev/stdout"}, {},
                     "  ONE FILE IS NAMED AS CSV TABLE AND AS STANDARD OUTPUT /dev/stdout", "err.txt",
                     {"out.txt", ""}},
        StreamOnFile{"task file appended to as standard output", kNames, ">> task06.txt 2> err.txt", {}, {},
                     "  ONE FILE IS NAMED AS TASK FILE AND AS STANDARD OUTPUT task06.txt", "err.txt",
                     {"task06.txt", task_with(kNames)}},
        StreamOnFile{"charge appended to as standard output, by another name", "'./conc1.txt' o.txt rep.txt c.bmp",
                     ">> conc1.txt 2> err.txt", {}, {},
                     "  ONE FILE IS NAMED AS INPUT CONC_FILE AND AS STANDARD OUTPUT ./conc1.txt", "err.txt",
                     {"conc1.txt", kCharge}},
        StreamOnFile{"chart as standard error", "conc1.txt o.txt rep.txt err.txt", "> out.txt 2> err.txt", {}, {},
                     "  ONE FILE IS NAMED AS BMP_FILE AND AS STANDARD ERROR err.txt", "out.txt", {"err.txt", ""}},
        StreamOnFile{"report as both streams", "conc1.txt o.txt out.txt c.bmp", "> out.txt 2>&1", {}, {},
                     "  ONE FILE IS NAMED AS REP_FILE AND AS STANDARD OUTPUT out.txt", "out.txt",
                     {"rep.txt", ""}}),
    RowName());

TEST(AllowedOutputs, OneFileForInputAndOutputAndAChartThatIsNeverDrawn) {
  // A continuation that replaces its own state is a normal use.
  RunResult r = run_in_folder({{"task06.txt", task_with("state.txt state.txt rep.txt c.bmp")}, {"state.txt", kCharge}});
  EXPECT_EQ(r.exit_status, 0) << r.console;
  EXPECT_NE(read_file(r.folder + "/state.txt"), kCharge);
  // Without distillate and below mode 100 no chart is drawn: its name harms nothing.
  r = run_in_folder({{"task06.txt", task_with("conc1.txt o.txt rep.txt rep.txt", "50.0 50.0 F")}, {"conc1.txt", kCharge}});
  EXPECT_EQ(r.exit_status, 0) << r.console;
}

TEST(SameFile, LinksNormalisedPathsAndFilesStillToBeMade) {
  ScratchFolder dir("same-file");
  const std::string a = dir.path() + "/a.txt";
  std::ofstream(a) << "x";
  ASSERT_EQ(::link(a.c_str(), (dir.path() + "/hard.txt").c_str()), 0);
  ASSERT_EQ(::symlink(a.c_str(), (dir.path() + "/soft.txt").c_str()), 0);
  ASSERT_EQ(::symlink(dir.path().c_str(), (dir.path() + "/here").c_str()), 0);
  EXPECT_TRUE(same_file(a, dir.path() + "/hard.txt"));
  EXPECT_TRUE(same_file(a, dir.path() + "/soft.txt"));
  EXPECT_TRUE(same_file(a, dir.path() + "//./a.txt"));
  EXPECT_TRUE(same_file(dir.path() + "/new.txt", dir.path() + "/here/new.txt"));
  EXPECT_TRUE(same_file(dir.path() + "/new.txt", dir.path() + "/gone/../new.txt"));
  EXPECT_FALSE(same_file(a, dir.path() + "/new.txt"));
  EXPECT_FALSE(same_file(dir.path() + "/new.txt", dir.path() + "/New.txt"));
}

}  // namespace
}  // namespace batchrect::testing
