#pragma once
// Reading a charge or a saved state: the input concentration file of a calculation.
#include <cstddef>

#include "task/run_state.h"

namespace batchrect {

// Reads the open input concentration file as a fresh start or a continuation into LKUB,
// LD, TPROC and CONC (a fresh start's trays filled from the charge); lines[j] receives
// the line where stage j + 1 was read.
void read_state_values(Run& run, std::size_t* lines);

}  // namespace batchrect
