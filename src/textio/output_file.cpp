#include "textio/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

namespace batchrect::textio {

namespace {

// Opens without waiting for a reader (a FIFO) or a carrier (a terminal line) and without
// becoming anyone's controlling terminal; then keeps the file only when it is regular, and
// makes its writes blocking again. -1 when it cannot be opened or is not regular; errno is
// ENOENT only when there is no such file.
int open_regular(const std::string& name, int flags, mode_t mode) {
  if (name.empty()) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  const int kept = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || kept < 0 || ::fcntl(fd, F_SETFL, kept & ~O_NONBLOCK) != 0) {
    ::close(fd);
    errno = EINVAL;
    return -1;
  }
  return fd;
}

std::FILE* as_stream(int fd) {
  if (fd < 0) return nullptr;
  std::FILE* f = ::fdopen(fd, "wb");
  if (f == nullptr) ::close(fd);
  return f;
}

// The file a replacement is renamed over: a symbolic link is followed, so that the file it
// names gets the new version and the link stays.
std::string replaced_path(const std::string& name) {
  struct stat st;
  if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return name;
  char resolved[PATH_MAX];
  return ::realpath(name.c_str(), resolved) != nullptr ? std::string(resolved) : name;
}

}  // namespace

std::FILE* open_regular_for_append(const std::string& name) {
  return as_stream(open_regular(name, O_WRONLY | O_APPEND | O_CREAT, 0666));
}

std::FILE* Replacement::begin(const std::string& name) {
  discard();
  // The old file, when there is one, must be a regular file this user may write.
  mode_t mode = 0666;
  const int old = open_regular(name, O_WRONLY, 0);
  if (old >= 0) {
    struct stat st;
    if (::fstat(old, &st) == 0) mode = st.st_mode & 07777;
    ::close(old);
  } else if (errno != ENOENT) {
    return nullptr;
  }
  target_ = replaced_path(name);
  // A name of its own beside the file: the process number, then a count for the rare
  // leftover of an earlier process of the same number.
  for (int n = 0; n < 100; ++n) {
    temp_ = target_ + ".part" + std::to_string(::getpid()) + "-" + std::to_string(n);
    const int fd = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      // The old file's permissions go to its new version (a new file gets the usual ones).
      if (old >= 0) ::fchmod(fd, mode);
      file_ = as_stream(fd);
      if (file_ == nullptr) ::unlink(temp_.c_str());
      return file_;
    }
    if (errno != EEXIST) break;
  }
  return nullptr;
}

bool Replacement::commit() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (f == nullptr) return false;
  const bool written = std::fflush(f) == 0 && std::ferror(f) == 0 && ::fsync(::fileno(f)) == 0;
  const bool closed = std::fclose(f) == 0;
  if (written && closed && std::rename(temp_.c_str(), target_.c_str()) == 0) return true;
  ::unlink(temp_.c_str());
  return false;
}

void Replacement::discard() {
  std::FILE* f = file_;
  file_ = nullptr;
  if (f == nullptr) return;
  std::fclose(f);
  ::unlink(temp_.c_str());
}

}  // namespace batchrect::textio
