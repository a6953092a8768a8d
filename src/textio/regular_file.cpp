/*
 * Opens the file without blocking, judges the open descriptor by fstat, and hands it over only
 * once O_NONBLOCK is cleared again.
 */
#include "textio/regular_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace batchrect::textio {

int open_regular_file(const std::string& name, int flags, mode_t mode) {
  if (name.empty()) {
    errno = EINVAL;
    return -1;
  }
  const int fd = ::open(name.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  struct stat st;
  const int kept = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || kept < 0 ||
      ::fcntl(fd, F_SETFL, kept & ~O_NONBLOCK) != 0) {
    ::close(fd);
    // Set after close, which may change errno itself.
    errno = EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace batchrect::textio
