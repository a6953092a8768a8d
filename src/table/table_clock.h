#pragma once
// The process time of the tables' rows (--csv, --profile), which never runs backwards in a
// chain of continuations. A continuation's clock starts at the time its saved state
// records, to 0.0001 min and in single precision, while the calculation before it ended at
// that time unrounded. When the state's time is the previous final row's time as the output
// file records it, the rows count the continuation's time from the unrounded end instead,
// so they follow on without a step back. The console, report and saved files keep the
// rounded start.
#include <cmath>

namespace batchrect {

class TableClock {
 public:
  // The process time of a row at `own_time` into a calculation that started at TPROC.
  double time(float TPROC, double own_time) const {
    const bool follows_on = has_end_ && saved_as(TPROC, end_);
    return (follows_on ? end_ : static_cast<double>(TPROC)) + own_time;
  }
  // A calculation's final state was written at `time`.
  void ended(double time) {
    has_end_ = true;
    end_ = time;
  }
  void reset() { has_end_ = false; }

 private:
  // Whether a state's time is `end` as the output concentration file records it: in its
  // F14.4 field (within half of 0.0001 min), read back in single precision (within a
  // relative 2^-23).
  static bool saved_as(float TPROC, double end) {
    return std::fabs(static_cast<double>(TPROC) - end) <= 0.5e-4 + std::fabs(end) * 0x1p-23;
  }

  bool has_end_ = false;
  double end_ = 0.0;
};

}  // namespace batchrect
