#pragma once
// Standard output or standard error redirected into a file of the task (`batchrect > rep.txt`,
// `batchrect --csv console.txt > console.txt`): the console's records or the diagnostics and
// the file's own records would overwrite each other while the run ends as if all were well.
// Refused with error 11 like the other pairings of one file with two uses: the task file, the
// table and the profile before anything is written, a calculation's files right after its
// block is read.
#include <string>
#include <string_view>
#include <vector>

#include "task/run_state.h"

namespace batchrect {

struct StreamCollision {
  const char* role;    // "TASK FILE", "CSV TABLE", "PROFILE TABLE", or the role of a calculation's file
  const char* stream;  // "STANDARD OUTPUT" or "STANDARD ERROR"
  std::string name;    // the file's name as the task file or the command line gives it, without trailing blanks
  bool both_streams;   // standard output and standard error both write into it
};

// The task file, the table of --csv and the profile of --profile (empty: none) when a
// standard stream writes into them.
std::vector<StreamCollision> streams_into_run_files(std::string_view task, std::string_view table,
                                                    std::string_view profile);
// The same for the files of the calculation just read, the chart only when it is drawn.
std::vector<StreamCollision> streams_into_block_files(const Run& run);

// Error 11 for the first collision, when there is one. A collision with standard output has
// its records written on standard error, the other half of the console, so that nothing more
// lands in the file.
void refuse_streams(Run& run, const std::vector<StreamCollision>& found);

}  // namespace batchrect
