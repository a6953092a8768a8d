/*
 * Builds the input texts of two benchmark runs and writes them to disk. Each task joins a header
 * line to one block per calculation and pairs that text with a charge file. The chart and interval
 * totals are literals, so they must change together with the blocks.
 */
#include "tasks.h"

#include <filesystem>
#include <fstream>

namespace batchrect::bench {

namespace {

// The ten percentages add up to 100.
const char* const kCharge = "2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0\n";

// One calculation block: final time and intervals, flows, file names, and the chart
// multiplier 1 with palette index 10*i for component i.
std::string block(const std::string& times, const std::string& flows, const std::string& names) {
  std::string s = times + "\n" + flows + "\n" + names + "\n";
  for (int i = 1; i <= 10; ++i) s += "1.0 " + std::to_string(10 * i) + "\n";
  return s;
}

}  // namespace

Task example_task() {
  Task t;
  t.name = "example";
  t.task_file = "5 12.0 1 0 T\n" + block("600.0 60 T", "50.0 45.0 F", "conc1.txt conc2.txt rep.txt chart.bmp");
  t.conc_file = std::string("5000.0\n") + kCharge;
  t.charts = 1;
  t.intervals = 60;
  return t;
}

Task large_task() {
  Task t;
  t.name = "large";
  // The third header number equals the number of blocks. Their order matters: each later block
  // reads the cut file that the one before it writes.
  t.task_file = "99 12.0 3 0 T\n" +
                block("2000.0 2500 T", "50.0 45.0 F", "conc1.txt cut1.txt rep.txt cut1.bmp") +
                block("2000.0 2500 F", "50.0 40.0 F", "cut1.txt cut2.txt rep.txt cut2.bmp") +
                block("2000.0 2500 F", "60.0 55.0 F", "cut2.txt cut3.txt rep.txt cut3.bmp");
  t.conc_file = std::string("50000.0\n") + kCharge;
  t.charts = 3;
  t.intervals = 3 * 2500;
  return t;
}

void write_task(const Task& task, const std::string& folder) {
  std::filesystem::create_directories(folder);
  // Binary mode keeps each line end a single byte on every platform.
  std::ofstream(folder + "/task06.txt", std::ios::binary) << task.task_file;
  std::ofstream(folder + "/conc1.txt", std::ios::binary) << task.conc_file;
}

}  // namespace batchrect::bench
