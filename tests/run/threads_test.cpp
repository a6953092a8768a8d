// A tall column gives the same bytes in every file and on the console with any number of
// threads for its stage searches; a short one runs on one thread whatever is asked.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/fast/stage_team.h"
#include "process_runner.h"
#include "run_fixture.h"

namespace batchrect {
namespace {

using testing::kCharge;
using testing::kComponents;

// 58 trays (60 stages) of 12 g: a fresh start drawn from the receiver, then a
// continuation with other flows that charts the top tray's vapour.
const std::string kTallTask =
    "58 12.0 2 10 T\n"
    "120.0 12 T\n50.0 45.0 F\nconc1.txt cut1.txt rep.txt cut1.bmp\n" + kComponents +
    "60.0 6 F\n60.0 40.0 T\ncut1.txt cut2.txt rep.txt cut2.bmp\n" + kComponents;

// The console without the two records that show the clock.
std::vector<std::string> console_without_clock(const std::string& console) {
  std::vector<std::string> kept;
  for (const std::string& r : testing::records_of(console)) {
    if (r.find("TIME PROGRAM") == std::string::npos) kept.push_back(r);
  }
  return kept;
}

TEST(Threads, TallColumnSameBytesWithAnyNumberOfThreads) {
  ASSERT_GT(stage_threads(4, 60), 1) << "the column must be tall enough to share out";
  const std::vector<std::pair<std::string, std::string>> files = {{"task06.txt", kTallTask},
                                                                   {"conc1.txt", kCharge}};
  const testing::RunResult one = testing::run_in_folder(files, {"--threads", "1", "task06.txt"});
  ASSERT_EQ(one.exit_status, 0) << one.console;
  const char* outputs[] = {"cut1.txt", "cut2.txt", "rep.txt", "cut1.bmp", "cut2.bmp"};
  for (const char* threads : {"2", "3", "4", "7", "8"}) {
    const testing::RunResult many = testing::run_in_folder(files, {"--threads", threads, "task06.txt"});
    ASSERT_EQ(many.exit_status, 0) << many.console;
    EXPECT_EQ(console_without_clock(many.output), console_without_clock(one.output)) << threads << " threads";
    EXPECT_EQ(many.errors, one.errors) << threads << " threads";
    for (const char* name : outputs) {
      const std::string want = testing::read_file(one.folder + "/" + name);
      ASSERT_FALSE(want.empty()) << name;
      EXPECT_TRUE(testing::read_file(many.folder + "/" + name) == want) << name << ", " << threads << " threads";
    }
  }
}

// The example's six stages, and any column too short to give every thread a block
// worth handing over, run on the caller's thread alone.
TEST(Threads, ShortColumnUsesOneThread) {
  EXPECT_EQ(stage_threads(4, 6), 1);
  EXPECT_EQ(stage_threads(256, 7), 1);
  EXPECT_EQ(stage_threads(4, 23), 1);
  EXPECT_EQ(stage_threads(4, 24), 2);
  EXPECT_EQ(stage_threads(1, 100), 1);
  EXPECT_EQ(stage_threads(4, 100), 4);
  EXPECT_EQ(stage_threads(256, 100), stage_threads(100, 100));
}

}  // namespace
}  // namespace batchrect
