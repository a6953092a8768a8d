/*
 * Starts the program through the shell in a fresh folder and waits for it to end, then reads the
 * two redirected streams back from files there.
 */
#include "process_runner.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace batchrect::testing {

RunResult run_in_folder(const std::vector<std::pair<std::string, std::string>>& files,
                        const std::vector<std::string>& args) {
  RunResult result;
  result.cleanup = std::make_shared<ScratchFolder>("batchrect-run");
  result.folder = result.cleanup->path();
  for (const auto& [name, content] : files) {
    std::ofstream(result.folder + "/" + name, std::ios::binary) << content;
  }
  // The single quotes keep spaces and shell characters literal, so no argument may itself contain
  // one.
  std::string command = "cd '" + result.folder + "' && '" BATCHRECT_EXE "'";
  for (const std::string& a : args) command += " '" + a + "'";
  command += " > console.out 2> console.err";
  const int status = std::system(command.c_str());
  // -1 stands for a shell that could not be started or did not exit normally.
  result.exit_status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.output = read_file(result.folder + "/console.out");
  result.errors = read_file(result.folder + "/console.err");
  result.console = result.output + result.errors;
  return result;
}

std::string read_file(const std::string& path) {
  // A file that cannot be opened reads as empty text, the same as an empty file.
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

std::vector<std::string> records_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  std::istringstream in(text);
  while (std::getline(in, line)) {
    // Binary reading keeps carriage returns: "A\r\nB\n" gives A and B, with no empty record after
    // the last line end.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

}  // namespace batchrect::testing
