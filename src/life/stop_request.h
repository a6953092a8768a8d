#pragma once
// Signals during a run. A closed reader of the console (SIGPIPE) or a file-size limit
// (SIGXFSZ) no longer kills the program: the write fails and the run ends as after any
// failed write. SIGINT and SIGTERM ask the run to stop; the run looks at the request at
// safe points (after the records of an interval, and in each evaluation of the column
// equations) and ends there, with every file closed after its last whole record.
#include <stdexcept>
#include <string>

namespace batchrect {

struct Run;

// Installs the dispositions above for the rest of the process. A second SIGINT or SIGTERM
// ends the program at once, should a stop ever hang; but only when it comes half a second
// or more after the first: one sent twice at once (to the process and to its group) is one
// request, and the run still ends in order.
void install_signal_handlers();

// The signal that asked the run to stop, 0 when none has.
int stop_signal();

// The run stopped on request: where it was, for the one line on standard error.
class RunInterrupted : public std::runtime_error {
 public:
  RunInterrupted(int signal, const std::string& where);
  int signal() const { return signal_; }
  int exit_status() const { return 128 + signal_; }  // the shell's convention: 130, 143

 private:
  int signal_;
};

// Throws RunInterrupted when a stop was asked for. The time is the process time reached
// in the current calculation, in minutes.
void stop_if_requested(const Run& run, double time);
// The same between calculations: after calculation ICALC - 1, before ICALC.
void stop_if_requested_before(const Run& run, int ICALC);

}  // namespace batchrect
