#pragma once
// The run as one table (--csv FILE): a header, then one row per interval record of the
// console and one per calculation's final state, every number in the shortest text that
// reads back to the same double. Each row reaches the file as soon as it is complete, so
// a run that stops leaves the rows of what it computed. Opening allocates; rows do not.
#include <cstddef>
#include <string>
#include <string_view>

namespace batchrect {

enum class CsvRowKind { Interval, Final };

// The file's unit in record-facility messages ("open failure, unit 10, file x.csv").
inline constexpr int kCsvUnit = 10;

class CsvTable {
 public:
  CsvTable() = default;
  ~CsvTable();
  CsvTable(const CsvTable&) = delete;
  CsvTable& operator=(const CsvTable&) = delete;

  // Creates the file or empties an earlier table, and writes the header row; IoError(OpenFailure),
  // also for any other file and anything but a regular file (a FIFO, a device), which is
  // refused without waiting.
  void open_replace(std::string_view name);
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // A row in two steps, since the top tray's vapour percentages are computed after the
  // liquids' have been written: the amounts and the cube's and receiver's percentages
  // (ten each), then the vapour's ten, which complete the row and write it.
  // Nothing happens while the table is not open.
  void begin_row(int calculation, CsvRowKind kind, double time, double cube, double receiver,
                 double top_temperature, const double* cube_percent, const double* receiver_percent);
  void end_row(const double* vapour_percent);  // IoError(WriteError)

  void close();

 private:
  void put_number(double x);
  void put_text(std::string_view text);
  void write_all(const char* data, std::size_t size);

  int fd_ = -1;
  std::string name_;
  std::size_t whole_rows_ = 0;  // bytes of the header and the rows written whole
  std::size_t length_ = 0;
  char row_[2048] = {};
};

// The header row's column names, without the line end.
std::string csv_header();

// Whether the table may be written under this name: no such file yet, an empty file, or
// an earlier table (its first line the header). Any other file (the task file, a charge,
// a report) is the user's own and is not replaced.
bool may_replace_as_table(std::string_view name);

}  // namespace batchrect
