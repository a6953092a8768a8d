#include "table/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>

#include "textio/file_name.h"
#include "textio/io_error.h"
#include "textio/regular_file.h"

namespace batchrect {

using textio::IoError;
using textio::IoProblem;

namespace {

// Whether the open file is empty or its first line is one of the headers.
bool holds_nothing_or_a_table(int fd, std::initializer_list<std::string_view> headers) {
  std::size_t longest = 0;
  for (std::string_view h : headers) longest = h.size() > longest ? h.size() : longest;
  std::string start(longest + 1, '\0');
  std::size_t got = 0;
  while (got < start.size()) {
    const ssize_t n = ::pread(fd, &start[got], start.size() - got, static_cast<off_t>(got));
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    got += static_cast<std::size_t>(n);
  }
  if (got == 0) return true;
  const std::string_view seen(start.data(), got);
  for (std::string_view h : headers) {
    if (seen.size() > h.size() && seen.substr(0, h.size()) == h && seen[h.size()] == '\n') return true;
  }
  return false;
}

}  // namespace

bool may_replace_table_file(std::string_view name, std::initializer_list<std::string_view> headers) {
  const std::string path(textio::without_trailing_blanks(name));
  // Opened without waiting; anything but a regular file is left to the open of the table,
  // which refuses it as the table's open failure.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return errno == ENOENT;
  struct stat st;
  const bool may = ::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || holds_nothing_or_a_table(fd, headers);
  ::close(fd);
  return may;
}

TableFile::~TableFile() {
  if (fd_ >= 0) ::close(fd_);
}

void TableFile::open_replace(std::string_view name, const std::string& header,
                             std::initializer_list<std::string_view> earlier) {
  close();
  name_ = std::string(textio::without_trailing_blanks(name));
  // A regular file or none, like every output, and emptied only once the file opened is
  // known to be an earlier table: a file put under the name since it was looked at (the task
  // file, by a link) is refused as the table's open failure, not emptied.
  fd_ = textio::open_regular_file(name_, O_RDWR | O_CREAT, 0666);
  if (fd_ >= 0 && (!holds_nothing_or_a_table(fd_, earlier) || ::ftruncate(fd_, 0) != 0)) {
    ::close(fd_);
    fd_ = -1;
  }
  if (fd_ < 0) throw IoError(IoProblem::OpenFailure, unit_, name_);
  whole_rows_ = 0;
  length_ = 0;
  const std::string line = header + "\n";
  write_all(line.data(), line.size());
}

void TableFile::close() {
  if (fd_ < 0) return;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 && errno != EINTR) throw IoError(IoProblem::WriteError, unit_, name_);
}

void TableFile::put_int(int n) {
  if (length_ > 0) row_[length_++] = ',';
  const auto result = std::to_chars(row_ + length_, row_ + sizeof row_, n);
  length_ = static_cast<std::size_t>(result.ptr - row_);
}

void TableFile::put_text(std::string_view text) {
  if (length_ > 0) row_[length_++] = ',';
  for (char ch : text) row_[length_++] = ch;
}

// Shortest round-trip text (std::to_chars without a precision), with ".0" after a whole
// number so that it reads as a real: "4952.0", "0.0"; "1e+20", "inf" and "nan" already do.
void TableFile::put_real(double x) {
  if (length_ > 0) row_[length_++] = ',';
  char* const start = row_ + length_;
  const auto result = std::to_chars(start, row_ + sizeof row_, x);
  length_ = static_cast<std::size_t>(result.ptr - row_);
  if (std::memchr(start, '.', result.ptr - start) == nullptr && std::memchr(start, 'e', result.ptr - start) == nullptr &&
      std::memchr(start, 'n', result.ptr - start) == nullptr) {
    row_[length_++] = '.';
    row_[length_++] = '0';
  }
}

void TableFile::end_row() {
  if (fd_ < 0) return;
  row_[length_++] = '\n';
  write_all(row_, length_);
  length_ = 0;
}

// One system call per row (more only when the kernel takes part of it): the row is in
// the file, not in a buffer, when the call returns.
// A write that fails after the kernel took part of the row (a full disk) takes that part
// back out: the table ends with its last whole row, never with a cut number that would read
// as another value.
void TableFile::write_all(const char* data, std::size_t size) {
  const std::size_t row = size;
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      if (row != size) (void)::ftruncate(fd_, static_cast<off_t>(whole_rows_));
      throw IoError(IoProblem::WriteError, unit_, name_);
    }
    data += n;
    size -= static_cast<std::size_t>(n);
  }
  whole_rows_ += row;
}

}  // namespace batchrect
