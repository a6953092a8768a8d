#pragma once
// The tasks the whole-run benchmark runs: the example task and a large one.
#include <string>

namespace batchrect::bench {

struct Task {
  std::string name;
  std::string task_file;   // text of task06.txt
  std::string conc_file;   // text of conc1.txt, the charge of the cube
  int charts = 0;          // charts the run draws
  long intervals = 0;      // output intervals over all calculations
};

// The example task: cube and four trays, 12 g hold-up, 60 intervals over 600 min,
// vapour 50 g/min, reflux 45 g/min.
Task example_task();

// 99 trays (100 stages, the most the model holds), a 50 kg charge, and three
// calculations of 2500 intervals over 2000 min each: the fresh start, then two
// continuations from the saved state with other flows. Every calculation charts.
Task large_task();

// Writes task06.txt and conc1.txt into the folder (created when absent).
void write_task(const Task& task, const std::string& folder);

}  // namespace batchrect::bench
