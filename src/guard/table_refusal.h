#pragma once
// A calculation's file that is the run's table (--csv): its output would replace or spoil
// the table, or it would read the table as its input. Refused with error 11 right after the
// block is read, like the other pairings of one file with two uses.
#include <string_view>
#include <vector>

#include "task/run_state.h"

namespace batchrect {

struct TableCollision {
  const char* role;     // "OUTPUT CONC_FILE", "REP_FILE", "BMP_FILE", "INPUT CONC_FILE"
  textio::Name20 name;  // the file's name as the task file gives it
};

// The files of the calculation just read that are the table named `table`, in the order
// the run refuses them (the chart only when the calculation draws one).
std::vector<TableCollision> files_on_the_table(const Run& run, std::string_view table);

// Error 11 for the first of them, while the run writes its table, then for the profile (--profile).
void refuse_files_on_the_table(Run& run);

}  // namespace batchrect
