#pragma once
// What is allowed but probably a mistake, found while a task is read: names cut to their
// 20 characters, outputs that meet only because of the cut, a saved state of another
// column, negative percentages, values after the last calculation's block. A run writes
// each as a warning on standard error; --check lists them with its problems.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "task/run_state.h"

namespace batchrect {

struct Finding {
  std::string file;       // empty when no file is concerned
  std::size_t line = 0;   // 0 when the line is not known
  std::string message;
};

// "task06.txt:4: message", "conc1.txt: message" or "message".
std::string located(const Finding& f);

// A value and a name as the messages show them: 9 significant digits; in single quotes.
std::string number_text(double v);
std::string quoted(std::string_view s);
// One line each on the run's warning stream (standard error): "warning: " and the located
// finding. The console's records so far go out first, so that a terminal shows the warning
// where it arose.
void warn_all(Run& run, const std::vector<Finding>& findings);

// The task file name of the command line, when more than 20 characters.
std::vector<Finding> cut_task_name(std::string_view argument);

// The names of the block just read that were cut to 20 characters, and the outputs of the
// task that are one file only because of the cut (recorded in run.output_names).
std::vector<Finding> cut_block_names(Run& run);

// A saved state whose stage count (records of ten values after the first) or hold-up
// (the fourth value of its first record) is not the task's column.
std::vector<Finding> state_of_another_column(const Run& run, std::string_view file);

// Negative mass percentages of the stages read; lines[j] is where stage j + 1 was read.
std::vector<Finding> negative_percentages(const Run& run, std::string_view file, const std::size_t* lines,
                                          int stages);

// Values on a line after the last calculation's block: the count of calculations may be
// too small. Reads the rest of the task file.
std::vector<Finding> values_after_last_block(Run& run);

// The shape of a saved state file: its stage records and its hold-up, when they can be told.
struct StateShape {
  int stages = 0;             // 0: not a file of one stage per record
  bool has_hold_up = false;
  double hold_up = 0.0;
};
StateShape shape_of_state_file(std::string_view file);

}  // namespace batchrect
