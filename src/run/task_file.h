#pragma once
// The task file: the run header and one block per calculation.
#include "task/run_state.h"
#include "task/task_reading.h"

namespace batchrect {

// Reads and checks the header (errors 5 and 9); sets MTAR and the temperature colour.
void read_task_header(Run& run);

// Reads and checks calculation ICALC's block (errors 4, 7, 3); derives DRATE,
// DRAWON, REFLCHART, REPEXIST; echoes the file names in the modes that ask for it.
void read_calculation_block(Run& run, int ICALC);

}  // namespace batchrect
