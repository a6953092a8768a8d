#pragma once
// A file that lives in memory but has a name the record facility can open, so a fuzz
// input reaches the readers exactly as a file on disk would.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace batchrect::fuzz {

class MemoryFile {
 public:
  explicit MemoryFile(const char* tag) {
    fd_ = memfd_create(tag, 0);
    if (fd_ < 0) {
      std::perror("memfd_create");
      std::abort();
    }
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  ~MemoryFile() { ::close(fd_); }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;

  // Replaces the whole content.
  void set(const std::uint8_t* data, std::size_t size) {
    if (ftruncate(fd_, 0) != 0) std::abort();
    std::size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd_, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
  }
  // The name to open it by; at most 20 characters, so it fits a file name of the task file.
  const std::string& name() const { return name_; }

 private:
  int fd_ = -1;
  std::string name_;
};

}  // namespace batchrect::fuzz
