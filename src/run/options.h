#pragma once
// The command line: batchrect [OPTION]... [TASKFILE]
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

enum class Command { Run, Help, Version, UsageError };

struct CommandLine {
  Command command = Command::Run;
  Options options;
  std::string error;  // for UsageError: what was wrong, in one line
};

CommandLine parse_command_line(int argc, char** argv);

// The text of --help and of --version.
std::string usage_text();
std::string version_text();

}  // namespace batchrect
