#pragma once
// A comma-separated table written row by row: the run's table (--csv) and the column
// profile (--profile). Each row reaches the file as soon as it is complete, so a run that
// stops leaves the rows of what it computed; a row the disk had room for only in part is
// taken out again. Real numbers are written in the shortest text that reads back to the
// same double and always as reals ("4952.0", never "4952"), so that every CSV reader
// gives a real-valued column one floating-point type whatever its values happen to be.
// Opening allocates; rows do not.
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

namespace batchrect {

class TableFile {
 public:
  // `unit` is the file's number in record-facility messages ("open failure, unit 10, ...").
  explicit TableFile(int unit) : unit_(unit) {}
  ~TableFile();
  TableFile(const TableFile&) = delete;
  TableFile& operator=(const TableFile&) = delete;

  // Creates the file, or empties one that is empty or begins with one of `earlier` (header
  // rows without their line end), and writes `header`; IoError(OpenFailure), also for any
  // other file and anything but a regular file (a FIFO, a device), refused without waiting.
  void open_replace(std::string_view name, const std::string& header,
                    std::initializer_list<std::string_view> earlier);
  bool is_open() const { return fd_ >= 0; }
  const std::string& name() const { return name_; }

  // The cells of the row being built; `end_row` writes it (IoError(WriteError)).
  void put_int(int n);
  void put_text(std::string_view text);  // the first cell, or after a comma of its own
  void put_real(double x);
  void end_row();

  void close();

 private:
  void write_all(const char* data, std::size_t size);

  int unit_;
  int fd_ = -1;
  std::string name_;
  std::size_t whole_rows_ = 0;  // bytes of the header and the rows written whole
  std::size_t length_ = 0;
  char row_[2048] = {};
};

// Whether `name` is no file yet, an empty file, or one whose first line is one of
// `headers`: a table of an earlier run, which may be replaced. Any other file (the task
// file, a charge, a report) is the user's own.
bool may_replace_table_file(std::string_view name, std::initializer_list<std::string_view> headers);

}  // namespace batchrect
