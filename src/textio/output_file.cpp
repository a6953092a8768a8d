#include "textio/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <string>

#include "textio/regular_file.h"

namespace batchrect::textio {

namespace {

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

// Writes the folder's own record of its names to the disk, so that a rename in it survives a
// power cut. Best effort: a folder that cannot be opened for it (no read permission) is left
// to the kernel's own time.
void sync_folder_of(const std::string& path) {
  const std::size_t slash = path.rfind('/');
  const std::string folder = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  ::fsync(fd);
  ::close(fd);
}

}  // namespace

std::FILE* open_regular_for_append(const std::string& name) {
  return as_stream(open_regular_file(name, O_WRONLY | O_APPEND | O_CREAT, 0666));
}

std::FILE* Replacement::begin(const std::string& name) {
  discard();
  // The old file, when there is one, must be a regular file this user may write.
  mode_t mode = 0666;
  const int old = open_regular_file(name, O_WRONLY, 0);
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
  if (written && closed && std::rename(temp_.c_str(), target_.c_str()) == 0) {
    sync_folder_of(target_);
    return true;
  }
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
