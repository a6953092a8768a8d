#include "cli/command_line.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#ifndef BATCHRECT_VERSION
#define BATCHRECT_VERSION "0.0.0"
#endif

namespace batchrect {

namespace {

constexpr int kMaxThreads = 256;

// "--name=value" or "--name value": the value, or false when it is missing.
bool option_value(std::string_view arg, std::string_view name, int argc, char** argv, int& i,
                  std::string& value, bool& matched) {
  matched = false;
  if (arg == name) {
    matched = true;
    if (i + 1 >= argc) return false;
    value = argv[++i];
    return true;
  }
  if (arg.size() > name.size() && arg.substr(0, name.size()) == name && arg[name.size()] == '=') {
    matched = true;
    value = std::string(arg.substr(name.size() + 1));
    return true;
  }
  return false;
}

bool parse_threads(const std::string& text, int& threads) {
  if (text.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long n = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || n < 1 || n > kMaxThreads) return false;
  threads = static_cast<int>(n);
  return true;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  CommandLine cl;
  bool options_done = false;
  auto usage_error = [&cl](std::string message) {
    cl.command = Command::UsageError;
    cl.error = std::move(message);
    return cl;
  };
  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i] != nullptr ? std::string_view(argv[i]) : std::string_view();
    if (!options_done && arg.size() > 1 && arg[0] == '-') {
      if (arg == "--") {
        options_done = true;
        continue;
      }
      if (arg == "--help" || arg == "-h") {
        cl.command = Command::Help;
        return cl;
      }
      if (arg == "--version") {
        cl.command = Command::Version;
        return cl;
      }
      if (arg == "--check") {
        cl.options.check = true;
        continue;
      }
      std::string value;
      bool matched = false;
      if (option_value(arg, "--csv", argc, argv, i, value, matched) || matched) {
        if (!matched || value.empty()) return usage_error("option '--csv' needs a file name");
        cl.options.csv = value;
        continue;
      }
      if (option_value(arg, "--threads", argc, argv, i, value, matched) || matched) {
        if (!parse_threads(value, cl.options.threads)) {
          return usage_error("option '--threads' needs a whole number from 1 to 256");
        }
        continue;
      }
      return usage_error("unknown option '" + std::string(arg) + "'");
    }
    if (cl.options.has_task) return usage_error("more than one task file: '" + std::string(arg) + "'");
    cl.options.has_task = true;
    cl.options.task = std::string(arg);
  }
  return cl;
}

std::string usage_text() {
  return "Usage: batchrect [OPTION]... [TASKFILE]\n"
         "Simulates the batch rectification of a ten-component mixture as the task file\n"
         "TASKFILE describes it (default task06.txt; only its first 20 characters are used).\n"
         "\n"
         "Options:\n"
         "  --check        read the task file and every input concentration file, report\n"
         "                 each problem that can be known before computing (the --csv\n"
         "                 FILE's too), one per line on standard output; compute nothing\n"
         "                 and write no file\n"
         "  --csv FILE     also write the whole run as one table: one row per interval\n"
         "                 record and per final state, every number in full precision;\n"
         "                 FILE may be new, empty or an earlier table, nothing else\n"
         "  --threads N    search the stages' boiling points on N threads, 1 to 256\n"
         "                 (default 1); every output is the same with any N\n"
         "  -h, --help     show this text and end\n"
         "  --version      show the program's name and version and end\n"
         "  --             end of the options: the next argument is the task file\n"
         "\n"
         "Exit status:\n"
         "  0  normal end (the TIME PROGRAM END record written), or --check found nothing\n"
         "  1  a numbered error, a reading or file error, or --check found a problem\n"
         "  2  a usage error on the command line, or a --csv FILE that is not a table\n"
         "  130, 143  stopped by SIGINT (Ctrl-C) or SIGTERM\n"
         "\n"
         "The guide: README.md and docs/ in the source tree (docs/messages.md lists every message).\n";
}

std::string version_text() { return std::string("batchrect ") + BATCHRECT_VERSION + "\n"; }

}  // namespace batchrect
