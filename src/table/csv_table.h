#pragma once
// The run as one table (--csv FILE): a header, then one row per interval record of the
// console and one per calculation's final state, every number in the shortest text that
// reads back to the same double (written as a real: see TableFile).
// Its process time never runs backwards in a chain of continuations (TableClock).
#include <cstdint>
#include <string>
#include <string_view>

#include "table/table_clock.h"
#include "table/table_file.h"

namespace batchrect {

enum class CsvRowKind { Interval, Final };

// The file's unit in record-facility messages ("open failure, unit 10, file x.csv").
inline constexpr int kCsvUnit = 10;

class CsvTable {
 public:
  CsvTable() : file_(kCsvUnit) {}

  // Creates the file or empties an earlier table (of this version or the one before),
  // and writes the header row; IoError(OpenFailure), also for any other file and anything
  // but a regular file.
  void open_replace(std::string_view name);
  bool is_open() const { return file_.is_open(); }
  const std::string& name() const { return file_.name(); }

  // A row in two steps, since the top tray's vapour percentages are computed after the
  // liquids' have been written: the time (the calculation's start TPROC and the time
  // within it), the amounts, the top tray's and the cube's boiling temperatures and the
  // cube's and receiver's percentages (ten each), then the vapour's ten, which complete the
  // row and write it. Nothing happens while the table is not open.
  void begin_row(int calculation, CsvRowKind kind, float TPROC, double own_time, double cube,
                 double receiver, double top_temperature, double cube_temperature,
                 const double* cube_percent, const double* receiver_percent);
  void end_row(const double* vapour_percent);  // IoError(WriteError)

  void close() { file_.close(); }

 private:
  TableFile file_;
  TableClock clock_;
  CsvRowKind kind_ = CsvRowKind::Interval;
  double time_ = 0.0;     // of the row being built
};

// The header row's column names, without the line end.
std::string csv_header();

// The header of the previous version's tables (no cube temperature, other names), which
// the table also replaces.
std::string csv_header_before();

// Whether the table may be written under this name: no such file yet, an empty file, or
// an earlier table (its first line a header). Any other file (the task file, a charge,
// a report) is the user's own and is not replaced.
bool may_replace_as_table(std::string_view name);

}  // namespace batchrect
