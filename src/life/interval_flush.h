#pragma once
// The records of each interval go through to the report and the console at the end of the
// interval, so that a process killed later (SIGKILL, a crash) leaves both complete up to a
// whole interval. Only when intervals come faster than kMinFlushPeriod are several written
// through together: a write to the file costs a few microseconds, against some fifty of
// work in the shortest intervals a task can ask for. The records waiting then are never
// more than kMaxUnflushed bytes, well inside the channel's buffer, which therefore never
// writes part of an interval on its own.
#include <chrono>
#include <cstddef>

#include "task/run_state.h"

namespace batchrect {

inline constexpr std::chrono::milliseconds kMinFlushPeriod{10};
inline constexpr std::size_t kMaxUnflushed = 16 * 1024;

// One per time loop: when the records were last written through.
class IntervalFlush {
 public:
  // The first interval's records are written through at once.
  IntervalFlush() : last_(std::chrono::steady_clock::now() - kMinFlushPeriod) {}
  // After an interval's records: writes them through when due; IoError(WriteError).
  void at_interval_end(Run& run);

 private:
  std::chrono::steady_clock::time_point last_;
};

}  // namespace batchrect
