/*
 * Reads the system clock once and splits the local time into the hours, minutes and seconds a run
 * reports.
 */
#include "run/clock.h"

#include <ctime>

namespace batchrect {

ClockTime read_clock() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  ClockTime t;
  t.hours = static_cast<std::int16_t>(local.tm_hour);
  t.minutes = static_cast<std::int16_t>(local.tm_min);
  t.seconds = static_cast<std::int16_t>(local.tm_sec);
  return t;
}

}  // namespace batchrect
