#pragma once
// Opening the files a run writes. An output is a regular file or does not exist yet:
// anything else (a FIFO, a device, a folder) is refused. The open itself never blocks,
// and what was opened is what is checked, so no file swapped in between can slip through.
//
// A file that is replaced as a whole (the output concentration file, the chart) is written
// under a temporary name in its own folder and renamed over the old one only when it is
// complete and on the disk: a failure on the way leaves the old file as it was.
#include <cstdio>
#include <string>

namespace batchrect::textio {

// Opens an existing regular file for appending, or creates it; nullptr when it cannot be
// opened or is not a regular file.
std::FILE* open_regular_for_append(const std::string& name);

// A new version of a file, written under a temporary name beside it.
class Replacement {
 public:
  Replacement() = default;
  ~Replacement() { discard(); }
  Replacement(const Replacement&) = delete;
  Replacement& operator=(const Replacement&) = delete;

  // Checks that the file is regular or absent, creates the temporary file (with the old
  // file's permissions when there is one) and returns it; nullptr when either fails.
  std::FILE* begin(const std::string& name);
  // Flushes the temporary file to the disk, closes it and renames it over the file; false
  // when any of it fails, and then the temporary file is gone and the old file untouched.
  bool commit();
  // Closes and removes the temporary file; the old file stays as it was.
  void discard();
  bool pending() const { return file_ != nullptr; }

 private:
  std::FILE* file_ = nullptr;
  std::string target_;  // the file renamed over: the one a symbolic link names
  std::string temp_;
};

}  // namespace batchrect::textio
