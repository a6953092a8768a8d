#pragma once
// The read steps of the task file, without their checks: the header (and MTAR), then per
// calculation the times, the flows, the four file names and the ten component records.
#include <string_view>

#include "task/run_state.h"

namespace batchrect {

// The task file name: the first 20 characters of the argument, "task06.txt" when
// the argument is missing or blank.
textio::Name20 task_file_name(std::string_view arg);

void read_header_values(Run& run);
void read_times(Run& run);
void read_flows(Run& run);
void read_file_names(Run& run);
void read_component_records(Run& run);

// DRATE, DRAWON and REFLCHART from the flows just read.
void derive_drawing(Run& run);

}  // namespace batchrect
