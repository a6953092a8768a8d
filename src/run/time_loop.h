#pragma once
// The output intervals of one calculation: records, integration, chart point.
#include "task/run_state.h"

namespace batchrect {

void run_time_loop(Run& run);

}  // namespace batchrect
