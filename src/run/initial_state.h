#pragma once
// A calculation's initial state: the input concentration file, its checks, the
// start balance, the integrated state and the start records.
#include <cstddef>

#include "run/run_state.h"

namespace batchrect {

void load_initial_state(Run& run);

// Reads the open input concentration file as a fresh start or a continuation into LKUB,
// LD, TPROC and CONC (a fresh start's trays filled from the charge); lines[j] receives
// the line where stage j + 1 was read.
void read_state_values(Run& run, std::size_t* lines);

}  // namespace batchrect
