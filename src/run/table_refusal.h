#pragma once
// A calculation's file that is the run's table (--csv): its output would replace or spoil
// the table, or it would read the table as its input. Refused with error 11 right after the
// block is read, like the other pairings of one file with two uses.
#include "run/run_state.h"

namespace batchrect {

void refuse_files_on_the_table(Run& run);

}  // namespace batchrect
