#pragma once
// The chart file: a plain byte stream on unit 8, created or replaced, with nothing
// written but the bytes handed to it (no record marks, no line ends). The bytes go to a
// temporary file beside it, renamed over the old chart only when the new one is complete.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "textio/output_file.h"

namespace batchrect {

class ByteFile {
 public:
  // Begins a new version of the file (a regular file or none yet); IoError(OpenFailure)
  // when it cannot.
  ByteFile(int unit, std::string_view name);
  // Drops an unfinished chart when an error is already on its way out: the old one stays.
  ~ByteFile() = default;
  ByteFile(const ByteFile&) = delete;
  ByteFile& operator=(const ByteFile&) = delete;

  // IoError(WriteError) when the bytes cannot be written.
  void put(const std::uint8_t* bytes, std::size_t n);
  // n copies of one byte; nothing for n <= 0.
  void fill(std::uint8_t byte, long n);
  // Puts the chart in place of the old one; IoError(WriteError) when that fails.
  void close();

 private:
  [[noreturn]] void write_failed() const;

  int unit_;
  std::string name_;
  textio::Replacement replacement_;
  std::FILE* file_ = nullptr;
};

}  // namespace batchrect
