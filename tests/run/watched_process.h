#pragma once
// Runs the program as a child process that the test watches while it runs: standard output
// and standard error through pipes, a deadline, a limit on the size of the files it writes,
// a reader that goes away after the first line, and a hook that may signal it.
#include <sys/resource.h>
#include <sys/types.h>

#include <functional>
#include <string>
#include <vector>

namespace batchrect::testing {

struct Watch {
  double deadline_seconds = 60.0;       // the child is killed (SIGKILL) when it runs longer
  rlim_t file_size_limit = RLIM_INFINITY;  // bytes any file of the child may grow to
  bool close_console_after_first_line = false;  // like `batchrect | head -1`
  bool own_process_group = false;  // the child leads a group of its own, signalled as -pid
  std::function<void(pid_t)> while_running;  // called every few milliseconds until the end
};

struct Watched {
  bool exited = false;   // ended by exit(), with exit_status
  int exit_status = -1;
  int signal = 0;        // the signal that ended it otherwise
  bool timed_out = false;
  std::string out, err;  // standard output (up to the first line when closed), standard error
};

// Runs the program in the folder with the arguments; the child starts with every signal at
// its default disposition, whatever the test program's own are.
Watched run_watched(const std::string& folder, const Watch& watch, const std::vector<std::string>& args = {});

}  // namespace batchrect::testing
