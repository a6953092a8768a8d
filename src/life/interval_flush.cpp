/*
 * Writes report and console through together as soon as the period or either channel's byte limit
 * is reached, then restarts the period.
 */
#include "life/interval_flush.h"

namespace batchrect {

void IntervalFlush::at_interval_end(Run& run) {
  const auto now = std::chrono::steady_clock::now();
  const bool due = now - last_ >= kMinFlushPeriod || run.report.unflushed_bytes() >= kMaxUnflushed ||
                   run.console.unflushed_bytes() >= kMaxUnflushed;
  if (!due) return;
  run.report.flush();
  run.console.flush();
  last_ = now;
}

}  // namespace batchrect
