/*
 * Decides whether two names, or a name and an open descriptor, mean one file. Existing files are
 * compared by device and inode; when either name cannot be examined, the comparison falls back to
 * the resolved paths.
 */
#include "textio/file_identity.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <vector>

namespace batchrect {

namespace {

// A name with a NUL names no file the program could open.
bool nameable(std::string_view name) { return !name.empty() && name.find('\0') == std::string_view::npos; }

// "." and ".." and empty parts taken out of an absolute path, by its text alone.
std::string lexically_normal(const std::string& path) {
  std::vector<std::string> parts;
  std::size_t at = 0;
  // The bound includes path.size() so that an empty last part ends the loop normally.
  // "/a/./b/../c" gives "/a/c", and a ".." at the root is dropped.
  while (at <= path.size()) {
    std::size_t end = path.find('/', at);
    if (end == std::string::npos) end = path.size();
    const std::string part = path.substr(at, end - at);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    at = end + 1;
  }
  std::string out;
  for (const std::string& p : parts) out += "/" + p;
  return out.empty() ? "/" : out;
}

std::string real_path(const std::string& path) {
  char buf[PATH_MAX];
  // An empty result means the path could not be resolved; callers test for that.
  return ::realpath(path.c_str(), buf) != nullptr ? std::string(buf) : std::string();
}

}  // namespace

std::string resolved_path(std::string_view name) {
  std::string path(name);
  if (path.empty()) return path;
  if (path[0] != '/') {
    char cwd[PATH_MAX];
    if (::getcwd(cwd, sizeof cwd) == nullptr) return lexically_normal("/" + path);
    path = std::string(cwd) + "/" + path;
  }
  // Tried before any textual clean-up, because ".." after a symbolic link leads to the parent of
  // the link's target, which the text alone cannot tell.
  std::string whole = real_path(path);
  if (!whole.empty()) return whole;
  // A file still to be made: its folder resolved, then its own name.
  path = lexically_normal(path);
  const std::size_t slash = path.rfind('/');
  const std::string folder = real_path(slash == 0 ? "/" : path.substr(0, slash));
  // With the folder unresolved too, only the cleaned text is left to compare.
  if (folder.empty()) return path;
  // The root is replaced by nothing, since the appended part already begins with a slash: "/" and
  // "/x" give "/x", not "//x".
  return (folder == "/" ? "" : folder) + path.substr(slash);
}

bool same_file(std::string_view a, std::string_view b) {
  if (!nameable(a) || !nameable(b)) return false;
  struct stat sa, sb;
  const std::string na(a), nb(b);
  if (::stat(na.c_str(), &sa) == 0 && ::stat(nb.c_str(), &sb) == 0) {
    return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
  }
  return resolved_path(a) == resolved_path(b);
}

bool stream_writes_into(int fd, std::string_view name) {
  if (!nameable(name)) return false;
  struct stat sf, ss;
  if (::stat(std::string(name).c_str(), &sf) != 0 || !S_ISREG(sf.st_mode)) return false;
  return ::fstat(fd, &ss) == 0 && S_ISREG(ss.st_mode) && ss.st_dev == sf.st_dev && ss.st_ino == sf.st_ino;
}

}  // namespace batchrect
