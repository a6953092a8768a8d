#pragma once
// The command line of `batchrect ARGS...` as the program parses it.
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace batchrect::testing {

inline CommandLine parse(std::vector<std::string> args) {
  args.insert(args.begin(), "batchrect");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  return parse_command_line(static_cast<int>(argv.size()), argv.data());
}

}  // namespace batchrect::testing
