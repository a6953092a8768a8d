#include "life/stop_request.h"

#include <signal.h>
#include <time.h>

#include <csignal>
#include <cstdio>

#include "task/run_state.h"

namespace batchrect {

namespace {

// The one value the signal handler shares with the run.
volatile std::sig_atomic_t requested_signal = 0;
// When the first stop signal came; read and written by the handler alone, which blocks
// both stop signals while it runs and so never interrupts itself.
timespec first_request = {};

// A second signal within this time of the first is the same request sent twice: `timeout`
// and job controllers signal the process and then its whole group, microseconds apart. A
// person who presses Ctrl-C again because a stop seems to hang is slower than this.
constexpr long kRepeatMarginMs = 500;

long milliseconds_between(const timespec& a, const timespec& b) {
  return (b.tv_sec - a.tv_sec) * 1000L + (b.tv_nsec - a.tv_nsec) / 1000000L;
}

extern "C" void request_stop(int signal) {
  timespec now = {};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  if (requested_signal == 0) {
    first_request = now;
    requested_signal = signal;
    return;
  }
  if (milliseconds_between(first_request, now) < kRepeatMarginMs) return;
  // Asked again after the run had its chance to stop in order: the default disposition ends
  // the program as soon as the handler returns.
  struct sigaction fallback = {};
  fallback.sa_handler = SIG_DFL;
  sigemptyset(&fallback.sa_mask);
  ::sigaction(signal, &fallback, nullptr);
  ::raise(signal);
}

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
  sigaction(SIGPIPE, &ignore, nullptr);
  sigaction(SIGXFSZ, &ignore, nullptr);

  struct sigaction stop = {};
  stop.sa_handler = request_stop;
  sigemptyset(&stop.sa_mask);
  sigaddset(&stop.sa_mask, SIGINT);
  sigaddset(&stop.sa_mask, SIGTERM);
  // Interrupted writes go on.
  stop.sa_flags = SA_RESTART;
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
    const double time = static_cast<double>(run.calc.TPROC) + run.calc.TLAST;
    std::snprintf(where, sizeof where, "after calculation %d at time %.2f min", ICALC - 1, time);
  }
  throw RunInterrupted(signal, stop_text(signal, where));
}

}  // namespace batchrect
