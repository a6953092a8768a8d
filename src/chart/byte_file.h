#pragma once
// The chart file: a plain byte stream on unit 8, created or replaced, with nothing
// written but the bytes handed to it (no record marks, no line ends).
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>

namespace batchrect {

class ByteFile {
 public:
  // Opens the file for writing, replacing any older one; IoError(OpenFailure) when it cannot.
  ByteFile(int unit, std::string_view name);
  // Closes without a check when an error is already on its way out.
  ~ByteFile();
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // IoError(WriteError) when the bytes cannot be written.
  void put(const std::uint8_t* bytes, std::size_t n);
  // n copies of one byte; nothing for n <= 0.
  void fill(std::uint8_t byte, long n);
  // Flushes and closes; IoError(WriteError) when that fails.
  void close();

 private:
  [[noreturn]] void write_failed() const;

  int unit_;
  std::FILE* file_ = nullptr;
  char name_[256];
  std::size_t name_len_ = 0;
};

}  // namespace batchrect
