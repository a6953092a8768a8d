/*
 * Turns SIGINT and SIGTERM into an orderly stop. The handler only records the signal number; the
 * run asks for it at chosen points, and the stop_if_requested functions throw RunInterrupted with
 * a text saying how far the calculation came. A request therefore takes effect at the next such
 * point, not at once.
 */
#include "run/stop_request.h"

#include <signal.h>

#include <csignal>
#include <cstdio>

#include "run/run_state.h"

namespace batchrect {

namespace {

// The one value a signal handler may safely set; nothing else is shared with it.
volatile std::sig_atomic_t requested_signal = 0;

// A SIGTERM arriving after a SIGINT, before the run has asked, replaces it in the message.
extern "C" void request_stop(int signal) { requested_signal = signal; }

const char* signal_name(int signal) {
  switch (signal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
  }
}

std::string stop_text(int signal, const char* where) {
  char text[160];
  std::snprintf(text, sizeof text, "batchrect: stopped by %s %s", signal_name(signal), where);
  return text;
}

}  // namespace

void install_signal_handlers() {
  struct sigaction ignore = {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  // With these two ignored, a write to a closed pipe or past the file size limit returns an error
  // instead of killing the process, so CsvTable::write_all can cut off a partial row and throw.
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction stop = {};
  stop.sa_handler = request_stop;
  sigemptyset(&stop.sa_mask);
  // Interrupted writes go on; the handler gives way to the default after its first signal.
  stop.sa_flags = SA_RESTART | SA_RESETHAND;
  sigaction(SIGINT, &stop, nullptr);
  sigaction(SIGTERM, &stop, nullptr);
}

int stop_signal() { return requested_signal; }

RunInterrupted::RunInterrupted(int signal, const std::string& where)
    : std::runtime_error(where), signal_(signal) {}

void stop_if_requested(const Run& run, double time) {
  const int signal = requested_signal;
  if (signal == 0) return;
  char where[96];
  std::snprintf(where, sizeof where, "in calculation %d at time %.2f min", run.calc.ICALC, time);
  throw RunInterrupted(signal, stop_text(signal, where));
}

void stop_if_requested_before(const Run& run, int ICALC) {
  const int signal = requested_signal;
  if (signal == 0) return;
  char where[96];
  if (ICALC <= 1) {
    std::snprintf(where, sizeof where, "before calculation 1");
  } else {
    // TPROC = 60 and TLAST = 30 with ICALC = 3 give "after calculation 2 at time 90.00 min".
    const double time = static_cast<double>(run.calc.TPROC) + run.calc.TLAST;
    std::snprintf(where, sizeof where, "after calculation %d at time %.2f min", ICALC - 1, time);
  }
  throw RunInterrupted(signal, stop_text(signal, where));
}

}  // namespace batchrect
