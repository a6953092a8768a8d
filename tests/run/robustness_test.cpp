// A run ends in order however it is cut short: a console whose reader went away, SIGINT
// or SIGTERM, SIGKILL, a failure of the program itself, and a column whose equations break
// down. Each ends with the whole records written so far in every file and no half-written
// output file. Each run is a process of its own, watched while it runs.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <memory>
#include <new>
#include <regex>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "guard/work_limit.h"
#include "life/run_ending.h"
#include "process_runner.h"
#include "row_name.h"
#include "scratch_folder.h"
#include "table/csv_table.h"
#include "task/run_state.h"
#include "textio/stop.h"
#include "watched_process.h"

namespace batchrect::testing {
namespace {

const std::string kCharge = "5000.0\n2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n";
const std::string kComponents =
    "1.0 10\n1.0 20\n1.0 30\n1.0 40\n1.0 50\n1.0 60\n1.0 70\n1.0 80\n1.0 90\n1.0 100\n";
const std::string kNames = "conc1.txt o1.txt rep.txt c1.bmp\n";

// Report records of a fresh start of six stages before its first interval: the heading, the
// composition heading, one record per stage and the flow record. Then four per interval.
constexpr std::size_t kStartRecords = 1 + 1 + 6 + 1, kIntervalRecords = 4;

// A folder of its own for one run, removed afterwards.
struct Folder {
  void write(const std::string& name, const std::string& content) const {
    std::ofstream(path + "/" + name, std::ios::binary) << content;
  }
  std::string read(const std::string& name) const { return read_file(path + "/" + name); }
  bool has(const std::string& name) const {
    struct stat st;
    return lstat((path + "/" + name).c_str(), &st) == 0;
  }
  // Every name in the folder, to show that no temporary file is left behind.
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(path)) out.push_back(e.path().filename());
    std::sort(out.begin(), out.end());
    return out;
  }
  const ScratchFolder scratch{"batchrect-robust"};
  const std::string& path = scratch.path();
};

std::size_t count_records(const std::string& text) {
  std::size_t n = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at + 2)) ++n;
  return n;
}

// The report of a fresh start ends after a whole interval: its last record is complete and
// every interval has its four records. Returns the number of intervals.
std::size_t whole_intervals(const std::string& report) {
  EXPECT_GE(report.size(), 2u);
  if (report.size() < 2) return 0;
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n") << "the report ends inside a record";
  const std::size_t n = count_records(report);
  EXPECT_GE(n, kStartRecords);
  EXPECT_EQ((n - kStartRecords) % kIntervalRecords, 0u) << "the report ends inside an interval";
  return (n - kStartRecords) / kIntervalRecords;
}

// 600 minutes in 60 intervals with trays of 0.1 g: some 20 s of integration, a third of a
// second per interval, so a signal finds the run in the middle of it.
void write_slow_task(const Folder& f) {
  f.write("task06.txt", "5 0.1 1 0 T\n600.0 60 T\n50.0 45.0 F\n" + kNames + kComponents);
  f.write("conc1.txt", kCharge);
}

// Signals the run once its report shows the given number of whole intervals.
std::function<void(pid_t)> signal_after_intervals(const Folder& f, int signal, std::size_t intervals) {
  auto sent = std::make_shared<bool>(false);
  return [&f, signal, intervals, sent](pid_t pid) {
    if (*sent) return;
    if (count_records(f.read("rep.txt")) >= kStartRecords + intervals * kIntervalRecords) {
      kill(pid, signal);
      *sent = true;
    }
  };
}

TEST(ClosedConsoleReader, EndsLikeAConsoleThatCannotBeWritten) {
  Folder f;
  // 600 intervals: far more console records than a pipe holds.
  f.write("task06.txt", "5 12.0 1 0 T\n600.0 600 T\n50.0 45.0 F\n" + kNames + kComponents);
  f.write("conc1.txt", kCharge);
  Watch watch;
  watch.close_console_after_first_line = true;
  const Watched w = run_watched(f.path, watch);
  ASSERT_FALSE(w.timed_out);
  EXPECT_TRUE(w.exited) << "ended by signal " << w.signal;
  EXPECT_EQ(w.exit_status, 1);
  EXPECT_EQ(w.out, " BATCH RECTIFICATION OF A TEN-COMPONENT MIXTURE\n");
  EXPECT_EQ(w.err, "severe: error during write, unit 6, file stdout\n");
  // The report keeps whole records: the console may fail between two records of an interval.
  const std::string report = f.read("rep.txt");
  ASSERT_GE(report.size(), 2u);
  EXPECT_EQ(report.substr(report.size() - 2), "\r\n");
  EXPECT_GE(count_records(report), kStartRecords + kIntervalRecords);
  EXPECT_FALSE(f.has("o1.txt"));
  EXPECT_FALSE(f.has("c1.bmp"));
}

// The same for --check, whose lines a reader stops reading after the first, or that go to a
// full device: status 1 and the message, never a silent end by SIGPIPE or a silent status.
TEST(ClosedConsoleReader, OfTheCheckEndsLikeAConsoleThatCannotBeWritten) {
  Folder f;
  // 2000 calculations from charges that do not exist: a line each, far more than a pipe holds.
  std::string task = "5 12.0 2000 0 T\n";
  for (int i = 0; i < 2000; ++i) {
    task += "20.0 4 T\n50.0 45.0 F\nnone" + std::to_string(i) + ".txt o.txt rep.txt c1.bmp\n" + kComponents;
  }
  f.write("task06.txt", task);
  Watch watch;
  watch.close_console_after_first_line = true;
  const Watched w = run_watched(f.path, watch, {"--check"});
  ASSERT_FALSE(w.timed_out);
  EXPECT_TRUE(w.exited) << "ended by signal " << w.signal;
  EXPECT_EQ(w.exit_status, 1);
  EXPECT_EQ(w.err, "severe: error during write, unit 6, file stdout\n");
}

struct StopSignal {
  const char* what;
  int signal;
  int exit_status;
  const char* name;
};

void PrintTo(const StopSignal& row, std::ostream* os) { *os << row.what; }

class StopOnRequest : public ::testing::TestWithParam<StopSignal> {};

TEST_P(StopOnRequest, FinishesTheIntervalClosesTheFilesAndSaysWhere) {
  const StopSignal& s = GetParam();
  Folder f;
  write_slow_task(f);
  Watch watch;
  watch.while_running = signal_after_intervals(f, s.signal, 2);
  const Watched w = run_watched(f.path, watch);
  ASSERT_FALSE(w.timed_out);
  EXPECT_TRUE(w.exited) << "ended by signal " << w.signal;
  EXPECT_EQ(w.exit_status, s.exit_status);
  // One line: the signal, the calculation and the time reached (at least the second
  // interval's start, 10 min, and before the calculation's end at 600).
  const std::string head = std::string("batchrect: stopped by ") + s.name + " in calculation 1 at time ";
  ASSERT_EQ(w.err.rfind(head, 0), 0u) << w.err;
  ASSERT_EQ(w.err.find('\n'), w.err.size() - 1) << w.err;
  const std::string tail = " min\n";
  ASSERT_GT(w.err.size(), head.size() + tail.size());
  EXPECT_EQ(w.err.substr(w.err.size() - tail.size()), tail);
  const double time = std::stod(w.err.substr(head.size()));
  EXPECT_GE(time, 10.0);
  EXPECT_LT(time, 600.0);
  // The report keeps every whole interval, as does the console; no final state, no chart.
  const std::size_t intervals = whole_intervals(f.read("rep.txt"));
  EXPECT_GE(intervals, 2u);
  EXPECT_LT(intervals, 60u);
  EXPECT_EQ(w.out.back(), '\n');
  EXPECT_EQ(w.out.find("TIME PROGRAM"), std::string::npos);
  EXPECT_FALSE(f.has("o1.txt"));
  EXPECT_FALSE(f.has("c1.bmp"));
}

INSTANTIATE_TEST_SUITE_P(Table, StopOnRequest,
                         ::testing::Values(StopSignal{"interrupt", SIGINT, 130, "SIGINT"},
                                           StopSignal{"termination", SIGTERM, 143, "SIGTERM"}),
                         RowName());

// Interval records on the console: the time, cube, receiver, top tray and calculation.
std::size_t console_intervals(const std::string& console) {
  static const std::regex interval(R"(^ +[0-9]+\.[0-9]+ +[0-9]+\.[0-9]+ +[0-9]+\.[0-9]+ +-?[0-9]+\.[0-9]+ +[0-9]+$)");
  std::size_t n = 0;
  for (const std::string& r : records_of(console)) n += std::regex_match(r, interval) ? 1 : 0;
  return n;
}

// Interval records in the report, whatever the calculation.
std::size_t report_intervals(const std::string& report) {
  std::size_t n = 0;
  for (const std::string& r : records_of(report)) n += r.find(" grad C") != std::string::npos ? 1 : 0;
  return n;
}

// The one line of a stop on request, and the records the console showed all in the report.
void expect_stopped_in_order(int status, const std::string& err, const std::string& console,
                             const std::string& report) {
  EXPECT_EQ(status, 130);
  EXPECT_EQ(err.rfind("batchrect: stopped by SIGINT ", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_GE(console_intervals(console), 1u);
  EXPECT_EQ(console_intervals(console), report_intervals(report));
}

// `timeout` and job controllers send the stop to the process and then to its group: two
// signals at once are one request, and the run ends in order.
class StopSentTwice : public ::testing::TestWithParam<int> {};

TEST_P(StopSentTwice, ToTheProcessAndItsGroupIsOneRequest) {
  const int gap_us = GetParam();
  // The second signal kills only when it falls into the short time the stop takes; a few
  // trials find it where one may not.
  for (int trial = 0; trial < 4; ++trial) {
    Folder f;
    write_slow_task(f);
    Watch watch;
    watch.own_process_group = true;
    auto sent = std::make_shared<bool>(false);
    watch.while_running = [&f, gap_us, sent](pid_t pid) {
      if (*sent || count_records(f.read("rep.txt")) < kStartRecords + kIntervalRecords) return;
      kill(pid, SIGINT);
      if (gap_us > 0) usleep(static_cast<useconds_t>(gap_us));
      kill(-pid, SIGINT);
      *sent = true;
    };
    const Watched w = run_watched(f.path, watch);
    ASSERT_FALSE(w.timed_out);
    ASSERT_TRUE(w.exited) << "killed by signal " << w.signal;
    expect_stopped_in_order(w.exit_status, w.err, w.out, f.read("rep.txt"));
  }
}

// Microseconds apart, as `timeout` sends them, and further apart, all within the half second.
INSTANTIATE_TEST_SUITE_P(GapInMicroseconds, StopSentTwice, ::testing::Values(0, 100, 300, 1000, 100000));

// The same through `timeout` itself, after varying times, with a console on a file and
// intervals of about a millisecond: many records go between two writes through.
TEST(StopSentTwice, ByTimeoutLeavesTheReportWithEveryIntervalTheConsoleShowed) {
  for (const char* after : {"0.2", "0.6", "1.0"}) {
    SCOPED_TRACE(after);
    Folder f;
    f.write("task06.txt", "5 0.5 2 0 T\n600.0 2000 T\n50.0 45.0 F\nconc1.txt cut1.txt rep.txt cut1.bmp\n" +
                              kComponents + "300.0 400 F\n60.0 55.0 T\ncut1.txt cut2.txt rep.txt cut2.bmp\n" +
                              kComponents);
    f.write("conc1.txt", kCharge);
    const std::string command = "cd '" + f.path + "' && timeout --preserve-status -s INT " + after + " '" +
                                BATCHRECT_EXE "' > console.txt 2> err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    expect_stopped_in_order(WEXITSTATUS(status), f.read("err.txt"), f.read("console.txt"), f.read("rep.txt"));
  }
}

// A process killed outright has no chance to close its files: the report must already hold
// whole intervals only, up to one written shortly before the kill.
struct Kill {
  const char* what;
  std::string times;       // final time, intervals, fresh start
  std::string hold_up;
  std::size_t intervals;   // intervals the report shows when the kill is sent
};

void PrintTo(const Kill& row, std::ostream* os) { *os << row.what; }

class Killed : public ::testing::TestWithParam<Kill> {};

TEST_P(Killed, ReportHoldsWholeIntervalsUpToTheLastWrittenThrough) {
  const Kill& k = GetParam();
  Folder f;
  f.write("task06.txt", "5 " + k.hold_up + " 1 0 T\n" + k.times + "\n50.0 45.0 F\n" + kNames + kComponents);
  f.write("conc1.txt", kCharge);
  Watch watch;
  watch.deadline_seconds = 30.0;
  watch.while_running = signal_after_intervals(f, SIGKILL, k.intervals);
  const Watched w = run_watched(f.path, watch);
  ASSERT_FALSE(w.timed_out) << "the report never showed the intervals";
  ASSERT_EQ(w.signal, SIGKILL) << "the run ended before the kill";
  EXPECT_GE(whole_intervals(f.read("rep.txt")), k.intervals);
  EXPECT_FALSE(f.has("o1.txt"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, Killed,
    ::testing::Values(Kill{"intervals of a third of a second", "600.0 60 T", "0.1", 2},
                      // some fifty microseconds each: far more records than the channel's
                      // buffer holds come between two writes through
                      Kill{"intervals of microseconds", "50.0 2500 T", "12.0", 100}),
    RowName());

// Hold-ups and flows at which the equilibrium search and the integrator give up at once:
// the second interval's records would repeat time 0 with a top tray at absolute zero.
struct Breakdown {
  const char* what;
  std::string header;
  std::string flows;
};

void PrintTo(const Breakdown& row, std::ostream* os) { *os << row.what; }

class EquationsBreakDown : public ::testing::TestWithParam<Breakdown> {};

TEST_P(EquationsBreakDown, EndWithErrorTenInsteadOfFrozenRecords) {
  const Breakdown& b = GetParam();
  Folder f;
  f.write("task06.txt", b.header + "\n20.0 4 T\n" + b.flows + "\n" + kNames + kComponents);
  f.write("conc1.txt", kCharge);
  const Watched w = run_watched(f.path, Watch{});
  ASSERT_FALSE(w.timed_out);
  EXPECT_EQ(w.exit_status, 1);
  const std::vector<std::string> records = records_of(w.out);
  ASSERT_GE(records.size(), 2u);
  // The integrator never left the start: the breakdown is at time 0.
  EXPECT_EQ(records[records.size() - 2], "  THE COLUMN EQUATIONS BROKE DOWN AT TIME    0.00000000000000     ");
  EXPECT_EQ(records.back(), " PROGRAM ERROR 10");
  const std::string report = f.read("rep.txt");
  EXPECT_EQ(count_records(report), kStartRecords + kIntervalRecords + 1) << report;
  for (const std::string& text : {w.out, report}) {
    EXPECT_EQ(text.find("-273.15"), std::string::npos) << text;
    EXPECT_EQ(text.find("Inf"), std::string::npos) << text;
  }
  EXPECT_FALSE(f.has("o1.txt"));
  EXPECT_FALSE(f.has("c1.bmp"));
}

INSTANTIATE_TEST_SUITE_P(
    Table, EquationsBreakDown,
    ::testing::Values(Breakdown{"hold-up of 1e-20 g", "5 1e-20 1 0 T", "50.0 45.0 F"},
                      Breakdown{"hold-up of 1e-30 g", "5 1e-30 1 0 T", "50.0 45.0 F"},
                      Breakdown{"hold-up of 1e-38 g", "5 1e-38 1 0 T", "50.0 45.0 F"},
                      Breakdown{"flows of 1e38 g per minute", "5 12.0 1 0 T", "1e38 1e38 F"}),
    RowName());

// The checks after an interval, one by one, on a column of three stages.
struct IntervalCheck : ::testing::Test {
  void SetUp() override {
    run = std::make_unique<batchrect::Run>();
    run->console.open_replace(folder.path + "/console.txt");
    run->MTAR = 3;
    run->calc.TPROC = 100.0f;
    run->calc.TCUR = 4.0;
    for (int i = 0; i < 30; ++i) run->calc.Y[i] = run->column.YVAP[i] = 0.1;
    for (int j = 0; j < 3; ++j) run->column.TBOIL[j] = 350.0;
  }
  Folder folder;
  std::unique_ptr<batchrect::Run> run;
};

TEST_F(IntervalCheck, StalledIntegratorOrNonFiniteEquilibriumIsABreakdown) {
  EXPECT_NO_THROW(check_interval_result(*run, 4.0));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  Column& col = run->column;
  col.TBOIL[3] = nan;  // beyond the column: not looked at
  col.YVAP[30] = inf;
  EXPECT_NO_THROW(check_interval_result(*run, 4.0));

  EXPECT_THROW(check_interval_result(*run, 4.5), RunStop) << "the integrator stopped short of 4.5";
  for (double* at : {&col.TBOIL[0], &col.TBOIL[2], &col.YVAP[0], &col.YVAP[29]}) {
    for (double bad : {nan, inf, -inf}) {
      const double saved = *at;
      *at = bad;
      EXPECT_THROW(check_interval_result(*run, 4.0), RunStop) << bad;
      *at = saved;
    }
  }
  run->console.close();
  EXPECT_EQ(records_of(folder.read("console.txt")).front(),
            "  THE COLUMN EQUATIONS BROKE DOWN AT TIME    104.000000000000     ");
}

// Outputs named as a FIFO: refused with the open failure of their unit at once, where the
// open used to wait for a reader for ever.
struct SpecialOutput {
  const char* what;
  std::string names;
  const char* message;
  std::vector<std::string> args = {};
};

void PrintTo(const SpecialOutput& row, std::ostream* os) { *os << row.what; }

class OutputThatIsNotAFile : public ::testing::TestWithParam<SpecialOutput> {};

TEST_P(OutputThatIsNotAFile, IsRefusedWithoutWaiting) {
  const SpecialOutput& o = GetParam();
  Folder f;
  ASSERT_EQ(mkfifo((f.path + "/fifo").c_str(), 0600), 0);
  f.write("task06.txt", "5 12.0 1 0 T\n20.0 4 T\n50.0 45.0 F\n" + o.names + "\n" + kComponents);
  f.write("conc1.txt", kCharge);
  Watch watch;
  watch.deadline_seconds = 20.0;
  const Watched w = run_watched(f.path, watch, o.args);
  ASSERT_FALSE(w.timed_out) << "the open waited for a reader";
  EXPECT_EQ(w.exit_status, 1);
  const std::vector<std::string> records = records_of(w.out);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), o.message);
  struct stat st;
  ASSERT_EQ(stat((f.path + "/fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode)) << "the FIFO is left as it was";
}

INSTANTIATE_TEST_SUITE_P(
    Table, OutputThatIsNotAFile,
    ::testing::Values(SpecialOutput{"report", "conc1.txt o1.txt fifo c1.bmp", "severe: open failure, unit 9, file fifo"},
                      SpecialOutput{"output concentration file", "conc1.txt fifo rep.txt c1.bmp",
                                    "severe: open failure, unit 7, file fifo"},
                      SpecialOutput{"chart", "conc1.txt o1.txt rep.txt fifo", "severe: open failure, unit 8, file fifo"},
                      SpecialOutput{"table", "conc1.txt o1.txt rep.txt c1.bmp", "severe: open failure, unit 10, file fifo",
                                    {"--csv", "fifo"}}),
    RowName());

// A disk that fills up during a run, made by a limit on the size of the files the run
// writes (the console goes through pipes and is not limited).
TEST(FullDisk, OutputConcentrationFileThatReplacesItsInputKeepsTheInputWhole) {
  Folder f;
  // A saved state of 21 stages (3.8 kB), made by a first run; no distillate, so no chart.
  f.write("conc1.txt", kCharge);
  f.write("task06.txt", "20 12.0 1 0 T\n20.0 2 T\n50.0 50.0 F\nconc1.txt state.txt rep1.txt c1.bmp\n" + kComponents);
  ASSERT_EQ(run_watched(f.path, Watch{}).exit_status, 0);
  const std::string state = f.read("state.txt");
  ASSERT_GT(state.size(), 2048u);

  // The continuation replaces its own input; its report (under 1 kB) fits, its state does not.
  f.write("task06.txt", "20 12.0 1 0 T\n20.0 1 F\n50.0 50.0 F\nstate.txt state.txt rep2.txt c2.bmp\n" + kComponents);
  Watch watch;
  watch.file_size_limit = 2048;
  const Watched w = run_watched(f.path, watch);
  EXPECT_EQ(w.exit_status, 1);
  ASSERT_FALSE(records_of(w.out).empty());
  EXPECT_EQ(records_of(w.out).back(), "severe: error during write, unit 7, file state.txt");
  EXPECT_EQ(f.read("state.txt"), state) << "the input was destroyed";
  EXPECT_EQ(f.names(), (std::vector<std::string>{"conc1.txt", "rep1.txt", "rep2.txt", "state.txt", "task06.txt"}))
      << "a temporary file was left behind";
}

TEST(FullDisk, ChartThatCannotBeWrittenLeavesTheOldChartWhole) {
  Folder f;
  f.write("task06.txt", "5 12.0 1 0 T\n20.0 4 T\n50.0 45.0 F\n" + kNames + kComponents);
  f.write("conc1.txt", kCharge);
  f.write("c1.bmp", "the chart of an earlier run");
  Watch watch;
  watch.file_size_limit = 64 * 1024;  // the report fits, the chart of 376 kB does not
  const Watched w = run_watched(f.path, watch);
  EXPECT_EQ(w.exit_status, 1);
  ASSERT_FALSE(records_of(w.out).empty());
  EXPECT_EQ(records_of(w.out).back(), "severe: error during write, unit 8, file c1.bmp");
  EXPECT_EQ(f.read("c1.bmp"), "the chart of an earlier run");
  EXPECT_EQ(whole_intervals(f.read("rep.txt")), 4u);
  EXPECT_EQ(f.names(), (std::vector<std::string>{"c1.bmp", "conc1.txt", "rep.txt", "task06.txt"}));
}

TEST(FullDisk, TableThatCannotBeWrittenEndsWithItsLastWholeRow) {
  Folder f;
  f.write("task06.txt", "5 12.0 1 0 T\n20.0 4 T\n50.0 45.0 F\n" + kNames + kComponents);
  f.write("conc1.txt", kCharge);
  // Room for the header and a part of the first row, which is written before the report's records.
  const std::string header = csv_header() + "\n";
  Watch watch;
  watch.file_size_limit = header.size() + 100;
  const Watched w = run_watched(f.path, watch, {"--csv", "t.csv"});
  EXPECT_EQ(w.exit_status, 1);
  const std::vector<std::string> records = records_of(w.out);
  ASSERT_FALSE(records.empty());
  EXPECT_EQ(records.back(), "severe: error during write, unit 10, file t.csv");
  EXPECT_EQ(f.read("t.csv"), header) << "the table ends inside a row";
}

TEST(FullDisk, ReportThatCannotBeWrittenEndsTheRunAtThatInterval) {
  Folder f;
  f.write("task06.txt", "5 12.0 1 0 T\n600.0 60 T\n50.0 45.0 F\n" + kNames + kComponents);
  f.write("conc1.txt", kCharge);
  Watch watch;
  watch.file_size_limit = 8192;  // about ten intervals of the sixty
  const Watched w = run_watched(f.path, watch);
  EXPECT_EQ(w.exit_status, 1);
  ASSERT_FALSE(records_of(w.out).empty());
  EXPECT_EQ(records_of(w.out).back(), "severe: error during write, unit 9, file rep.txt");
  EXPECT_EQ(f.read("rep.txt").size(), 8192u);
  EXPECT_FALSE(f.has("o1.txt"));
  EXPECT_FALSE(f.has("c1.bmp"));
}

// Any failure that is neither a numbered error nor one of the record facility's ends the
// run with status 1 and a message on standard error, not with an abort.
struct ProgramFailure {
  const char* what;
  void (*body)(Run&, const Options&);
  const char* message;
};

void PrintTo(const ProgramFailure& row, std::ostream* os) { *os << row.what; }

class FailureOfTheProgram : public ::testing::TestWithParam<ProgramFailure> {};

TEST_P(FailureOfTheProgram, EndsTheRunWithStatusOneAndAMessage) {
  const ProgramFailure& p = GetParam();
  Folder f;
  auto run = std::make_unique<batchrect::Run>();
  run->console.open_replace(f.path + "/console.txt");
  run->report.open_append(f.path + "/rep.txt");
  run->report.put_record("a record written before the failure");

  // Standard error goes to a file while the run ends.
  std::fflush(stderr);
  const int saved = dup(2);
  std::FILE* err = std::fopen((f.path + "/stderr.txt").c_str(), "w");
  dup2(fileno(err), 2);
  const int status = end_run(*run, Options{}, p.body);
  std::fflush(stderr);
  dup2(saved, 2);
  close(saved);
  std::fclose(err);

  EXPECT_EQ(status, 1);
  EXPECT_EQ(f.read("stderr.txt"), p.message);
  EXPECT_FALSE(run->report.is_open());
  EXPECT_EQ(f.read("rep.txt"), "a record written before the failure\r\n");
}

INSTANTIATE_TEST_SUITE_P(
    Table, FailureOfTheProgram,
    ::testing::Values(
        ProgramFailure{"out of memory", [](Run&, const Options&) { throw std::bad_alloc(); },
                       "batchrect: out of memory, the run stopped\n"},
        ProgramFailure{"a standard exception",
                       [](Run&, const Options&) { throw std::length_error("basic_string::_M_create"); },
                       "batchrect: internal error, the run stopped: basic_string::_M_create\n"},
        ProgramFailure{"anything else", [](Run&, const Options&) { throw 42; },
                       "batchrect: internal error, the run stopped\n"}),
    RowName());

}  // namespace
}  // namespace batchrect::testing
