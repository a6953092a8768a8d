#pragma once
// A whole run: start-up, every calculation of the task file, and the end.
#include <string_view>

#include "run/options.h"
#include "run/run_state.h"

namespace batchrect {

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;  // the run ended with its timing records
inline constexpr int kExitError = 1;   // a numbered error, or a reading or file error
inline constexpr int kExitUsage = 2;   // the command line could not be understood

// Runs the task the options name. Every ending, normal or not, comes back here: a
// numbered error or a record-facility failure is written to the console before the
// function returns its exit status.
int run_program(Run& run, const Options& options);

// The task file name: the first 20 characters of the argument, "task06.txt" when
// the argument is missing or blank.
textio::Name20 task_file_name(std::string_view arg);

}  // namespace batchrect
