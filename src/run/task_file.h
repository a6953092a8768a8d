#pragma once
// The task file: the run header and one block per calculation.
#include "run/run_state.h"

namespace batchrect {

// Reads and checks the header (errors 5 and 9); sets MTAR and the temperature colour.
void read_task_header(Run& run);

// Reads and checks calculation ICALC's block (errors 4, 7, 3); derives DRATE,
// DRAWON, REFLCHART, REPEXIST; echoes the file names in the modes that ask for it.
void read_calculation_block(Run& run, int ICALC);

// The read steps of the task file, without their checks: the header (and MTAR), then per
// calculation the times, the flows, the four file names and the ten component records.
void read_header_values(Run& run);
void read_times(Run& run);
void read_flows(Run& run);
void read_file_names(Run& run);
void read_component_records(Run& run);

// DRATE, DRAWON and REFLCHART from the flows just read.
void derive_drawing(Run& run);

}  // namespace batchrect
