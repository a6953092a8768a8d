#pragma once
// --check: the whole task file and every input concentration file that exists are read,
// and every problem that can be known before computing is listed on standard output,
// one per line, as FILE:LINE: message, or with --format=json as one JSON object whose
// "problems" hold one object per problem (file, line, column, calculation, variable, error,
// severity, message). Nothing is computed and no file is written.
#include "task/options.h"

namespace batchrect {

// 0 when nothing is wrong, 1 otherwise (warnings alone leave it 0).
int check_task(const Options& options);

}  // namespace batchrect
