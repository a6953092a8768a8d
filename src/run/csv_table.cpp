#include "run/csv_table.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

#include "model/column.h"
#include "textio/file_name.h"
#include "textio/io_error.h"
#include "textio/regular_file.h"

namespace batchrect {

using textio::IoError;
using textio::IoProblem;

std::string csv_header() {
  std::string header = "calculation,kind,time_min,cube_g,receiver_g,top_temperature_c";
  for (const char* part : {"cube_", "receiver_", "vapour_"}) {
    for (int i = 1; i <= NKOMP; ++i) header += "," + std::string(part) + std::to_string(i);
  }
  return header;
}

namespace {

// Whether the open file is empty or begins with the header row: a table of an earlier run.
bool holds_nothing_or_a_table(int fd) {
  const std::string header = csv_header() + "\n";
  std::string start(header.size(), '\0');
  std::size_t got = 0;
  while (got < start.size()) {
    const ssize_t n = ::pread(fd, &start[got], start.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  return got == 0 || start == header;
}

}  // namespace

bool may_replace_as_table(std::string_view name) {
  const std::string path(textio::without_trailing_blanks(name));
  // Opened without waiting; anything but a regular file is left to the open of the table,
  // which refuses it as the table's open failure.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st;
  const bool may = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || holds_nothing_or_a_table(fd);
  ::close(fd);
  return may;
}

CsvTable::~CsvTable() {
  if (fd_ >= 0) ::close(fd_);
}

void CsvTable::open_replace(std::string_view name) {
  close();
  name_ = std::string(textio::without_trailing_blanks(name));
  // A regular file or none, like every output, and emptied only once the file opened is
  // known to be an earlier table: a file put under the name since it was looked at (the task
  // file, by a link) is refused as the table's open failure, not emptied.
  fd_ = textio::open_regular_file(name_, O_RDWR | O_CREAT, 0666);
  if (fd_ >= 0 && (!holds_nothing_or_a_table(fd_) || ::ftruncate(fd_, 0) != 0)) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) throw IoError(IoProblem::OpenFailure, kCsvUnit, name_);
  whole_rows_ = 0;
  const std::string header = csv_header() + "\n";
  write_all(header.data(), header.size());
}

void CsvTable::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw IoError(IoProblem::WriteError, kCsvUnit, name_);
}

void CsvTable::put_text(std::string_view text) {
  for (char ch : text) row_[length_++] = ch;
}

// Shortest round-trip text: std::to_chars without a precision.
void CsvTable::put_number(double x) {
  row_[length_++] = ',';
  const auto result = std::to_chars(row_ + length_, row_ + sizeof row_, x);
  length_ = static_cast<std::size_t>(result.ptr - row_);
}

void CsvTable::begin_row(int calculation, CsvRowKind kind, double time, double cube, double receiver,
                         double top_temperature, const double* cube_percent,
                         const double* receiver_percent) {
  if (fd_ < 0) return;
  length_ = 0;
  const auto result = std::to_chars(row_, row_ + sizeof row_, calculation);
  length_ = static_cast<std::size_t>(result.ptr - row_);
  put_text(kind == CsvRowKind::Interval ? ",interval" : ",final");
  for (double x : {time, cube, receiver, top_temperature}) put_number(x);
  for (int i = 0; i < NKOMP; ++i) put_number(cube_percent[i]);
  for (int i = 0; i < NKOMP; ++i) put_number(receiver_percent[i]);
}

void CsvTable::end_row(const double* vapour_percent) {
  if (fd_ < 0) return;
  for (int i = 0; i < NKOMP; ++i) put_number(vapour_percent[i]);
  row_[length_++] = '\n';
  write_all(row_, length_);
  length_ = 0;
}

// One system call per row (more only when the kernel takes part of it): the row is in
// the file, not in a buffer, when the call returns.
// A write that fails after the kernel took part of the row (a full disk) takes that part
// back out: the table ends with its last whole row, never with a cut number that would read
// as another value.
void CsvTable::write_all(const char* data, std::size_t size) {
  const std::size_t row = size;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (row != size) (void)::ftruncate(fd_, static_cast<off_t>(whole_rows_));
      throw IoError(IoProblem::WriteError, kCsvUnit, name_);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  whole_rows_ += row;
}

}  // namespace batchrect
