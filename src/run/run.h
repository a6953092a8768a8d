#pragma once
// A whole run: start-up, every calculation of the task file, and the end.
#include <string_view>

#include "run/options.h"
#include "run/run_ending.h"
#include "run/run_state.h"

namespace batchrect {

// Runs the task the options name. Every ending, normal or not, comes back here (see
// end_run) and the function returns its exit status.
int run_program(Run& run, const Options& options);

// The task file name: the first 20 characters of the argument, "task06.txt" when
// the argument is missing or blank.
textio::Name20 task_file_name(std::string_view arg);

}  // namespace batchrect
