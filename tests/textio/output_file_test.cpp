// Outputs are regular files or new ones: anything else is refused at the open, which never
// blocks. A new version of a file is written beside it and takes its place only when
// complete, so that a failure leaves the old file whole.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "file_size_limit.h"
#include "temp_file.h"
#include "textio/channel.h"
#include "textio/io_error.h"

namespace batchrect::textio {
namespace {

class OutputFile : public testing::TempFolder {
 protected:
  void SetUp() override {
    TempFolder::SetUp();
    alarm(20);  // an open that blocks fails the test instead of hanging it
  }
  void TearDown() override {
    alarm(0);
    TempFolder::TearDown();
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : std::filesystem::directory_iterator(std::filesystem::path(path("")))) {
      out.push_back(e.path().filename().string());
    }
    std::sort(out.begin(), out.end());
    return out;
  }
};

void expect_open_failure(void (OutChannel::*open)(std::string_view), const std::string& name) {
  OutChannel out(7);
  try {
    (out.*open)(name);
    ADD_FAILURE() << name << " was opened";
  } catch (const IoError& e) {
    EXPECT_EQ(e.problem(), IoProblem::OpenFailure) << name;
    EXPECT_EQ(std::string(e.what()), "open failure, unit 7, file " + name);
  }
  EXPECT_FALSE(out.is_open());
}

TEST_F(OutputFile, AnythingButARegularFileIsRefusedWithoutBlocking) {
  const std::string fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  std::filesystem::create_directory(path("folder"));
  for (auto open : {&OutChannel::open_append, &OutChannel::open_new_version}) {
    for (const std::string& name : {fifo, path("folder"), std::string("/dev/null")}) {
      expect_open_failure(open, name);
    }
    // A FIFO with a reader waiting at its other end: opened at once, then refused.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    expect_open_failure(open, fifo);
    ::close(reader);
  }
  EXPECT_EQ(names(), (std::vector<std::string>{"fifo", "folder"})) << "nothing created beside them";
}

TEST_F(OutputFile, NewVersionTakesThePlaceOfTheOldOnlyWhenClosed) {
  make("state.txt", "old\r\n");
  ASSERT_EQ(chmod(path("state.txt").c_str(), 0640), 0);
  OutChannel out(7);
  out.open_new_version(path("state.txt") + "   ");
  EXPECT_EQ(out.name(), path("state.txt"));
  out.put_record("new");
  out.flush();
  EXPECT_EQ(contents("state.txt"), "old\r\n") << "the old file is whole until the new one is complete";
  out.close();
  EXPECT_EQ(contents("state.txt"), "new\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"state.txt"});
  struct stat st;
  ASSERT_EQ(stat(path("state.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u) << "the new version keeps the old one's permissions";

  // A new file; and a symbolic link, which stays a link to the file it names.
  out.open_new_version(path("fresh.txt"));
  out.put_record("first");
  out.close();
  EXPECT_EQ(contents("fresh.txt"), "first\r\n");
  ASSERT_EQ(symlink("state.txt", path("link.txt").c_str()), 0);
  out.open_new_version(path("link.txt"));
  out.put_record("through the link");
  out.close();
  EXPECT_TRUE(std::filesystem::is_symlink(path("link.txt")));
  EXPECT_EQ(contents("state.txt"), "through the link\r\n");
}

TEST_F(OutputFile, UnfinishedOrFailedNewVersionLeavesTheOldFileWhole) {
  make("state.txt", "old\r\n");
  {
    OutChannel out(7);
    out.open_new_version(path("state.txt"));
    out.put_record("half");
    out.discard();
    EXPECT_FALSE(out.is_open());
    out.open_new_version(path("state.txt"));
    out.put_record("dropped by the destructor");
  }
  EXPECT_EQ(contents("state.txt"), "old\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"state.txt"});

  // The disk fills: the message names the file, not the temporary one.
  OutChannel out(7);
  out.open_new_version(path("state.txt"));
  try {
    const batchrect::testing::FileSizeLimit full_disk(4096);
    for (int k = 0; k < 1000; ++k) out.put_record("0123456789");
    out.close();
    FAIL() << "writes beyond the limit succeeded";
  } catch (const IoError& e) {
    EXPECT_EQ(std::string(e.what()), "error during write, unit 7, file " + path("state.txt"));
  }
  out.discard();
  EXPECT_EQ(contents("state.txt"), "old\r\n");
  EXPECT_EQ(names(), std::vector<std::string>{"state.txt"});
}

TEST_F(OutputFile, ReadOnlyOldFileIsRefusedAsBefore) {
  if (geteuid() == 0) GTEST_SKIP() << "the superuser writes read-only files";
  make("locked.txt", "kept\r\n");
  ASSERT_EQ(chmod(path("locked.txt").c_str(), 0444), 0);
  expect_open_failure(&OutChannel::open_new_version, path("locked.txt"));
  expect_open_failure(&OutChannel::open_append, path("locked.txt"));
  EXPECT_EQ(contents("locked.txt"), "kept\r\n");
}

}  // namespace
}  // namespace batchrect::textio
