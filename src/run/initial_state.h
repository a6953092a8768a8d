#pragma once
// A calculation's initial state: the input concentration file, its checks, the
// start balance, the integrated state and the start records.
#include "run/run_state.h"

namespace batchrect {

void load_initial_state(Run& run);

}  // namespace batchrect
