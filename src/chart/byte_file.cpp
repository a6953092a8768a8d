/*
 * Streams bytes into a pending replacement file that only a successful close commits, turning each
 * failure into an IoError that carries the unit and name.
 */
#include "chart/byte_file.h"

#include <cstring>

#include "textio/io_error.h"

namespace batchrect {

ByteFile::ByteFile(int unit, std::string_view name) : unit_(unit), name_(name) {
  file_ = replacement_.begin(name_);
  if (file_ == nullptr) throw textio::IoError(textio::IoProblem::OpenFailure, unit, name);
}

void ByteFile::write_failed() const { throw textio::IoError(textio::IoProblem::WriteError, unit_, name_); }

void ByteFile::put(const std::uint8_t* bytes, std::size_t n) {
  if (n == 0) return;
  if (file_ == nullptr || std::fwrite(bytes, 1, n, file_) != n) write_failed();
}

void ByteFile::fill(std::uint8_t byte, long n) {
  std::uint8_t chunk[512];
  std::memset(chunk, byte, sizeof(chunk));
  while (n > 0) {
    // For n = 860 the passes write 512 and then 348 bytes.
    const std::size_t part = n < static_cast<long>(sizeof(chunk)) ? static_cast<std::size_t>(n) : sizeof(chunk);
    put(chunk, part);
    n -= static_cast<long>(part);
  }
}

void ByteFile::close() {
  if (file_ == nullptr) return;
  // Cleared before the commit, so a second close does nothing and a later put of bytes throws.
  file_ = nullptr;
  if (!replacement_.commit()) write_failed();
}

}  // namespace batchrect
