#pragma once
// What a run is asked for beyond its task file: the options of the command line.
#include <string>

namespace batchrect {

// What the command line asks for, beyond the task file itself.
struct Options {
  bool check = false;       // --check: read and check everything, compute nothing, write no file
  std::string csv;          // --csv FILE: the run as one table (empty: no table)
  int threads = 1;          // --threads N: threads for the stage searches of one evaluation
  bool has_task = false;    // a TASKFILE argument was given (it may still be blank)
  std::string task;         // the TASKFILE argument as given
};

}  // namespace batchrect
