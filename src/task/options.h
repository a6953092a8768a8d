#pragma once
// What a run is asked for beyond its task file: the options of the command line.
#include <string>
#include <vector>

namespace batchrect {

// How --check lists what it finds: a line each, or one JSON object (--format=json).
enum class CheckFormat { Text, Json };

// What the command line asks for, beyond the task file itself.
struct Options {
  bool check = false;       // --check: read and check everything, compute nothing, write no file
  CheckFormat check_format = CheckFormat::Text;  // --format: how --check lists its findings
  std::string csv;          // --csv FILE: the run as one table (empty: no table)
  std::string profile;      // --profile FILE: every stage at every record (empty: none)
  int threads = 1;          // --threads N: threads for the stage searches of one evaluation
  bool has_task = false;    // a TASKFILE argument was given (it may still be blank)
  std::string task;         // the TASKFILE argument as given

  // The integrator: "merson" (the exact path) or "stiff", with the latter's tolerances
  // (relative, and absolute in fractions), its end conditions (--stop-when, one text each)
  // and whether each calculation's counts go to standard error.
  std::string integrator = "merson";
  double rtol = 1.0e-6;
  double atol = 1.0e-9;
  std::vector<std::string> stop_when;
  bool stats = false;
};

}  // namespace batchrect
