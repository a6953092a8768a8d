#pragma once
// What the run tests share: the charge and component records of a plain task, a test for
// a file's presence, and a scratch folder that is removed with the test.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace batchrect::testing {

// The charge's percentages: component 3 and the base component 8 make up most of it.
inline const std::string kMixture = "2.0 3.0 40.0 2.0 3.0 2.0 2.0 42.0 2.0 2.0";
// An input concentration file of a fresh start: 5000 g of the mixture.
inline const std::string kCharge = "5000.0\n" + kMixture + "\n";
// The ten component records of a calculation block: chart multiplier 1 and palette
// indexes 10, 20, ..., 100.
inline const std::string kComponents =
    "1.0 10\n1.0 20\n1.0 30\n1.0 40\n1.0 50\n1.0 60\n1.0 70\n1.0 80\n1.0 90\n1.0 100\n";

inline bool exists(const std::string& path) {
  struct stat st;
  return stat(path.c_str(), &st) == 0;
}

// A new folder under /tmp named from the prefix, removed with everything in it when the
// object goes.
class ScratchFolder {
 public:
  explicit ScratchFolder(const std::string& prefix) {
    std::string pattern = "/tmp/" + prefix + "-XXXXXX";
    const char* made = mkdtemp(pattern.data());
    if (made == nullptr) std::abort();
    path_ = made;
  }
  ~ScratchFolder() {
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace batchrect::testing
