#pragma once
// The command line: batchrect [OPTION]... [TASKFILE]
#include <string>

#include "task/options.h"

namespace batchrect {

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
