#pragma once
// A folder of its own for a test's files, under the temporary folder the environment names
// (TMPDIR, else /tmp), removed with everything in it when the object goes.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace batchrect::testing {

// TMPDIR when it names a folder, else /tmp.
inline std::string temporary_folder() {
  const char* tmpdir = std::getenv("TMPDIR");
  std::error_code ignored;
  if (tmpdir != nullptr && *tmpdir != '\0' && std::filesystem::is_directory(tmpdir, ignored)) return tmpdir;
  return "/tmp";
}

class ScratchFolder {
 public:
  // A new folder named from the prefix and six random characters.
  explicit ScratchFolder(const std::string& prefix = "batchrect") {
    std::string pattern = temporary_folder() + "/" + prefix + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path_ = pattern;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }
  // The path of a file in the folder.
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

}  // namespace batchrect::testing
