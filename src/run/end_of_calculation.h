#pragma once
// After the time loop: the chart, the final values, the output concentration file,
// the chart data listing and the material balance.
#include "task/run_state.h"

namespace batchrect {

void finish_calculation(Run& run);

}  // namespace batchrect
