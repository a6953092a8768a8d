#pragma once
// Runs the program as a separate process in a fresh folder of its own.
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "scratch_folder.h"

namespace batchrect::testing {

struct RunResult {
  int exit_status = -1;
  std::string console;  // standard output and standard error, in that order
  std::string output;   // standard output alone
  std::string errors;   // standard error alone
  std::string folder;   // where the run took place; removed with the last copy of the result
  std::shared_ptr<const ScratchFolder> cleanup;
};

// Writes the given files into a new temporary folder, runs the program there with
// the arguments, and returns what it printed.
RunResult run_in_folder(const std::vector<std::pair<std::string, std::string>>& files,
                        const std::vector<std::string>& args = {});

std::string read_file(const std::string& path);

// The console records (lines), without line ends.
std::vector<std::string> records_of(const std::string& text);

}  // namespace batchrect::testing
