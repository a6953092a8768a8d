#pragma once
// A whole run: start-up, every calculation of the task file, and the end.
#include <string_view>

#include "life/run_ending.h"
#include "task/options.h"
#include "task/run_state.h"

namespace batchrect {

// Runs the task the options name. Every ending, normal or not, comes back here (see
// end_run) and the function returns its exit status.
int run_program(Run& run, const Options& options);

}  // namespace batchrect
