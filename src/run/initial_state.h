#pragma once
// A calculation's initial state: the input concentration file, its checks, the
// start balance, the integrated state and the start records.
#include "task/run_state.h"
#include "task/state_reading.h"

namespace batchrect {

void load_initial_state(Run& run);

}  // namespace batchrect
