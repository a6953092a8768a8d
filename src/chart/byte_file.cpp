#include "chart/byte_file.h"

#include <cstring>

#include "textio/io_error.h"

namespace batchrect {

ByteFile::ByteFile(int unit, std::string_view name) : unit_(unit) {
  // The name is copied into a fixed buffer to hand it to the C library with its terminator.
  if (name.size() >= sizeof(name_)) throw textio::IoError(textio::IoProblem::OpenFailure, unit, name);
  std::memcpy(name_, name.data(), name.size());
  name_[name.size()] = '\0';
  name_len_ = name.size();
  file_ = std::fopen(name_, "wb");
  if (file_ == nullptr) throw textio::IoError(textio::IoProblem::OpenFailure, unit, name);
}

ByteFile::~ByteFile() {
  if (file_ != nullptr) std::fclose(file_);
}

void ByteFile::write_failed() const {
  throw textio::IoError(textio::IoProblem::WriteError, unit_, std::string_view(name_, name_len_));
}

void ByteFile::put(const std::uint8_t* bytes, std::size_t n) {
  if (n == 0) return;
  if (std::fwrite(bytes, 1, n, file_) != n) write_failed();
}

void ByteFile::fill(std::uint8_t byte, long n) {
  std::uint8_t chunk[512];
  std::memset(chunk, byte, sizeof(chunk));
  while (n > 0) {
    const std::size_t part = n < static_cast<long>(sizeof(chunk)) ? static_cast<std::size_t>(n) : sizeof(chunk);
    put(chunk, part);
    n -= static_cast<long>(part);
  }
}

void ByteFile::close() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (f == nullptr) return;
  if (std::fclose(f) != 0) write_failed();
}

}  // namespace batchrect
