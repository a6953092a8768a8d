/*
 * Turns a numbered error into its records and the end of the run. The error selects a row of a
 * constant table, whose texts are written around the caller's values to the console and, if open,
 * the report. The row's stop text is then thrown as a RunStop, so control does not return to the
 * caller.
 */
#include "task/run_errors.h"

#include <cstddef>

#include "textio/stop.h"
#include "textio/write.h"

namespace batchrect {
namespace {

using textio::Value;

// One row per numbered error. A null text writes no record there; a tail is a
// text that follows the values in the same free-form statement.
struct ErrorEntry {
  RunError error;
  const char* console;
  const char* report;
  // Shared by the console and report records; CubeRunsDry uses it to place the time in the middle
  // of its sentence.
  const char* tail;
  const char* stop;
};

// Some program numbers occur in several rows, 7, 9 and 10 among them, so rows are found by
// RunError and not by number. Their order does not matter, except that the first is also the
// fallback.
constexpr ErrorEntry kErrors[] = {
    {RunError::AmountInCube, " THE AMOUNT OF LIQUID IN THE CUBE IS NOT ENOUGH TO F COLUMN",
     " THE AMOUNT OF LIQUID IN THE CUBE IS NOT ENOUGH TO F COLUMN", nullptr, " PROGRAM ERROR 1"},
    {RunError::CollectorOrTime,
     " THE AMOUNT OF LIQUID IN THE COLLECTOR OR THE PROCESS TIME  LESS THAN ZERO",
     " THE AMOUNT OF LIQUID IN THE COLLECTOR OR THE PROCESS  LESS THAN ZERO", nullptr,
     " PROGRAM ERROR 2"},
    {RunError::RefluxAboveVapour, " PHLEGM IS LESS THAN VAPOOR  ", nullptr, nullptr, " PROGRAM ERROR 3"},
    {RunError::TimeOrIntervals, nullptr, nullptr, nullptr, " PROGRAM ERROR 4"},
    {RunError::FirstLine, "THE FIRST LINE IS INCORRECT", nullptr, nullptr, " PROGRAM ERROR 5"},
    {RunError::CubeRunsDry, " AFTER A TIME ", " AFTER A TIME ",
     " THE QUANTITY IN THE CUBE WILL BE LESS THAN ZERO", " PROGRAM ABORTED ERROR 6 "},
    {RunError::ChartCapacity, " THE NUMBER OF DATA FOR THE GRAPH IS MORE   THAN ACCEPTABLE ", nullptr,
     nullptr, " PROGRAM ABORTED, ERROR 7"},
    {RunError::CompositionSum, nullptr, nullptr, nullptr, " PROGRAM ABORTED, ERROR 7: SUM CONC NE 100 %"},
    {RunError::TaskFileOpen, " ERROR OPENING THE TASK FILE ", nullptr, nullptr, " PROGRAM ABORTED, ERROR 8"},
    {RunError::TooManyStages, " THE NUMBER OF TAR IS MORE THAN THE MODEL HOLDS (100) ", nullptr, nullptr,
     " PROGRAM ERROR 9"},
    {RunError::NoTray, " THE COLUMN NEEDS AT LEAST ONE TAR ABOVE THE CUBE, NUMBER OF TAR ", nullptr,
     nullptr, " PROGRAM ERROR 9"},
    {RunError::NoHoldUp, " THE RETENTION ON TAR MUST BE MORE THAN ZERO ", nullptr, nullptr,
     " PROGRAM ERROR 9"},
    {RunError::TooMuchWork, " THE COLUMN IS TOO STIFF TO INTEGRATE, TIME ",
     " THE COLUMN IS TOO STIFF TO INTEGRATE, TIME ", nullptr, " PROGRAM ERROR 10"},
    {RunError::StateNotANumber, " THE COLUMN EQUATIONS BROKE DOWN AT TIME ",
     " THE COLUMN EQUATIONS BROKE DOWN AT TIME ", nullptr, " PROGRAM ERROR 10"},
    {RunError::OneFileTwoUses, " ONE FILE IS NAMED AS ", nullptr, nullptr, " PROGRAM ERROR 11"},
    {RunError::NegativeFlow, " NEGATIVE FLOW VAPOR,PHLEGM ", nullptr, nullptr,
     " PROGRAM ERROR 12"},
};

const ErrorEntry& entry_of(RunError error) {
  for (const ErrorEntry& e : kErrors) {
    if (e.error == error) return e;
  }
  // Reached only by an error without a row: a new RunError needs its own entry, or it would be
  // reported with the texts of error 1.
  return kErrors[0];
}

void write_message(textio::RecordSink& sink, const char* text, const char* tail,
                   std::initializer_list<Value> values) {
  // Room for the text, up to six values and the tail.
  Value record[8];
  std::size_t n = 0;
  record[n++] = Value::T(text);
  for (const Value& v : values) {
    // Stops at seven entries to keep the last slot for the tail; further values are dropped
    // without notice.
    if (n < 7) record[n++] = v;
  }
  if (tail != nullptr) record[n++] = Value::T(tail);
  textio::write_free(sink, record, n);
}

}  // namespace

void stop_with(Run& run, RunError error, std::initializer_list<Value> values) {
  const ErrorEntry& e = entry_of(error);
  // This error's console text is null, so the formatted record is the only one it writes. The
  // layout expects two integers and then a real, and the caller must pass the values in that
  // order.
  if (error == RunError::CompositionSum) {
    textio::write_layout(run.console, run.layouts.sum_error, values);
  }
  if (e.console != nullptr) write_message(run.console, e.console, e.tail, values);
  // An error can come before the report is opened, in which case only the console gets the record.
  if (e.report != nullptr && run.report.is_open()) write_message(run.report, e.report, e.tail, values);
  // Thrown last, so the records are written before the run unwinds. An error with no texts, such
  // as TimeOrIntervals, leaves only this stop text.
  throw RunStop(e.stop);
}

}  // namespace batchrect
