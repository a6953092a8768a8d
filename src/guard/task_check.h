#pragma once
// The checks of --check: the task file and every file it names, read as a run reads them
// and held against every rule a run would stop or warn on, without computing.
#include "task/options.h"

namespace batchrect {

// Writes every problem and warning found on standard output, one line each ("FILE:LINE:
// message") or one JSON object (--format=json); returns the number of problems.
int list_task_problems(const Options& options);

}  // namespace batchrect
