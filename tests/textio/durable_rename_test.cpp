// A new version renamed over the old file survives a power cut: after the rename the folder
// itself is written to the disk, or the rename may be lost while the old file's blocks are
// already given up. The program's calls to fsync are watched here, to see which file each
// one was for.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "temp_file.h"
#include "textio/output_file.h"

namespace {

struct Synced {
  bool folder;
  dev_t device;
  ino_t inode;
  off_t watched_size;  // the size of the watched file's name when the fsync came
};

std::vector<Synced>& synced() {
  static std::vector<Synced> calls;
  return calls;
}
std::string watched;  // the name whose size each fsync records

}  // namespace

// Every fsync of this test program comes here, is noted and is then done.
extern "C" int fsync(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) == 0) {
    struct stat w {};
    const off_t size = !watched.empty() && ::stat(watched.c_str(), &w) == 0 ? w.st_size : -1;
    synced().push_back({S_ISDIR(st.st_mode), st.st_dev, st.st_ino, size});
  }
  return static_cast<int>(::syscall(SYS_fsync, fd));
}

namespace batchrect::textio {
namespace {

class DurableRename : public testing::TempFolder {};

TEST_F(DurableRename, TheFolderIsWrittenToTheDiskAfterTheRename) {
  const std::string name = make("state.txt", "old\n");
  const std::string next = "the new version, longer than the old one\n";
  struct stat folder {};
  ASSERT_EQ(::stat(path("").c_str(), &folder), 0);
  watched = name;
  synced().clear();
  Replacement r;
  std::FILE* f = r.begin(name);
  ASSERT_NE(f, nullptr);
  std::fputs(next.c_str(), f);
  ASSERT_TRUE(r.commit());
  watched.clear();
  EXPECT_EQ(contents("state.txt"), next);

  bool folder_after_rename = false;
  for (const Synced& s : synced()) {
    if (s.folder && s.device == folder.st_dev && s.inode == folder.st_ino) {
      folder_after_rename = s.watched_size == static_cast<off_t>(next.size());
    }
  }
  EXPECT_TRUE(folder_after_rename) << synced().size() << " fsync calls, none of the folder after the rename";
}

}  // namespace
}  // namespace batchrect::textio
