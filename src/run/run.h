#pragma once
// A whole run: start-up, every calculation of the task file, and the end.
#include "run/run_state.h"

namespace batchrect {

// Runs the task named by the first argument (argc/argv as main gets them). Every
// ending, normal or not, comes back here: a numbered error or a record-facility
// failure is written to the console before the function returns.
void run_program(Run& run, int argc, char** argv);

// The task file name: the first 20 characters of the argument, "task06.txt" when
// the argument is missing or blank.
textio::Name20 task_file_name(int argc, char** argv);

}  // namespace batchrect
