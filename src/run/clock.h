#pragma once
// The local clock: hours, minutes and seconds.
#include "task/run_state.h"

namespace batchrect {

ClockTime read_clock();

}  // namespace batchrect
