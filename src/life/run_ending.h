#pragma once
// Every way a run can end, turned into its last record and its exit status.
#include "task/options.h"
#include "task/run_state.h"

namespace batchrect {

// Exit statuses of the program.
inline constexpr int kExitNormal = 0;  // the run ended with its timing records
inline constexpr int kExitError = 1;   // a numbered error, a reading or file error, or a failure of the program
inline constexpr int kExitUsage = 2;   // the command line could not be understood

// Runs the body and returns the exit status of its ending: 0 when it returns; 1 after a
// numbered error or a failure of the record facility (the message is the console's last
// record, or goes to standard error when the console cannot be written), and after any other
// failure (out of memory, say: a message on standard error); 128 + the signal after a stop
// on request (one line on standard error). The run's files are closed before it returns,
// each with the whole records written to it.
int end_run(Run& run, const Options& options, void (*body)(Run&, const Options&));

}  // namespace batchrect
