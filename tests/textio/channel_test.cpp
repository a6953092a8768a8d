// Channels: record ends, replacing and appending, and the messages of failed opens and writes.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "file_size_limit.h"
#include "temp_file.h"
#include "textio/channel.h"
#include "textio/io_error.h"
#include "textio/write.h"

namespace batchrect::textio {
namespace {

// Writes records through OutChannel and reads them through InChannel, mostly on files under the
// fixture's folder, then compares file contents, captured standard output or the caught IoError. A
// channel gets its unit number when it is built, and that number comes back in error texts beside
// the file name. The tests that compare contents close the channel first, so that no record can
// still be held back.
class Channel : public testing::TempFolder {};

TEST(IoMessage, Texts) {
  struct Case {
    IoProblem problem;
    const char* text;
  };
  const Case cases[] = {
      {IoProblem::EndOfFile, "end-of-file during read, unit 5, file task06.txt"},
      {IoProblem::Syntax, "list-directed I/O syntax error, unit 5, file task06.txt"},
      {IoProblem::Conversion, "input conversion error, unit 5, file task06.txt"},
      {IoProblem::NotFound, "file not found, unit 5, file task06.txt"},
      {IoProblem::OpenFailure, "open failure, unit 5, file task06.txt"},
      {IoProblem::WriteError, "error during write, unit 5, file task06.txt"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(io_message(c.problem, 5, "task06.txt"), c.text);
    // The exception must carry the same text as io_message. EXPECT_STREQ is needed because what()
    // gives a char pointer, which would otherwise be compared by address.
    EXPECT_STREQ(IoError(c.problem, 5, "task06.txt").what(), c.text);
  }
}

TEST_F(Channel, FilesEndRecordsWithCrLfReplaceAndAppend) {
  OutChannel out(9);
  out.open_append(path("rep.txt") + "     ");  // a name's trailing blanks are not part of it
  EXPECT_EQ(out.name(), path("rep.txt"));
  // The free-form write puts a blank in front, so the text " A" becomes the record "  A";
  // put_record adds none, as "B" shows.
  write_free(out, {Value::T(" A")});
  // An empty record still gets its line end: the bare CR LF in the middle.
  out.put_record("");
  out.close();
  out.open_append(path("rep.txt"));
  out.put_record("B");
  out.close();
  EXPECT_EQ(contents("rep.txt"), "  A\r\n\r\nB\r\n");

  out.open_replace(path("rep.txt"));
  out.put_record("C");
  out.close();
  EXPECT_EQ(contents("rep.txt"), "C\r\n");
}

TEST_F(Channel, ConsoleEndsRecordsWithLf) {
  OutChannel console(6);
  console.open_console();
  ::testing::internal::CaptureStdout();
  console.put_record(" ONE");
  // Written past the channel, this line must stay between the two records, so the channel may not
  // hold " ONE" back in a buffer of its own.
  std::fputs("between\n", stdout);
  console.put_record("");
  console.flush();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), " ONE\nbetween\n\n");
}

TEST_F(Channel, OpenFailuresNameUnitAndFile) {
  OutChannel out(7);
  try {
    out.open_replace(path("no/such/folder.txt"));
    FAIL();
  } catch (const IoError& e) {
    EXPECT_EQ(e.problem(), IoProblem::OpenFailure);
    EXPECT_EQ(std::string(e.what()), "open failure, unit 7, file " + path("no/such/folder.txt"));
  }
  std::filesystem::create_directory(path("folder"));
  EXPECT_THROW(out.open_append(path("folder")), IoError);
  EXPECT_FALSE(out.is_open());

  InChannel in(7);
  // A folder is reported just like a missing file, and file_exists denies it too.
  for (const std::string& name : {path("missing.txt"), path("folder")}) {
    try {
      in.open_existing(name);
      FAIL() << name;
    } catch (const IoError& e) {
      EXPECT_EQ(e.problem(), IoProblem::NotFound);
      EXPECT_EQ(std::string(e.what()), "file not found, unit 7, file " + name);
    }
    EXPECT_FALSE(in.try_open_existing(name));
    EXPECT_FALSE(file_exists(name));
  }
  make("there.txt", "1\n");
  EXPECT_TRUE(file_exists(path("there.txt")));
  EXPECT_TRUE(in.try_open_existing(path("there.txt") + "  "));
  EXPECT_EQ(in.name(), path("there.txt"));
}

// An input whose name is turned, again and again, between a regular file and a FIFO: every
// open either reads the file or is refused at once. An open that looked at the name first and
// opened it after would, now and then, find the FIFO and wait for a writer for ever; a watcher
// then plays the writer, to let the test end and fail.
TEST_F(Channel, InputSwappedForAFifoIsRefusedWithoutWaiting) {
  const std::string name = path("task.txt"), file = make("file.txt", "1\n"), fifo = path("fifo");
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  // The name starts as a second link to the regular file, so it exists before the swapper's first
  // turn.
  ASSERT_EQ(link(file.c_str(), name.c_str()), 0);
  std::atomic<bool> done{false}, waited{false};
  std::atomic<long> opens{0};
  std::thread swapper([&] {
    const std::string next = path("next");
    for (long turn = 0; !done; ++turn) {
      ::unlink(next.c_str());
      // Even turns put the FIFO under the name, odd turns the file. link() fails on an existing
      // name, so the link is made under a spare one; rename() then replaces the old entry in one
      // step and the name is never absent.
      if (::link(turn % 2 == 0 ? fifo.c_str() : file.c_str(), next.c_str()) == 0) ::rename(next.c_str(), name.c_str());
    }
  });
  std::thread watcher([&] {
    // No count equals -1, so the first look always starts the clock afresh.
    long seen = -1;
    auto still_since = std::chrono::steady_clock::now();
    while (!done) {
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
      const long now = opens;
      if (now != seen) {
        seen = now;
        still_since = std::chrono::steady_clock::now();
      } else if (std::chrono::steady_clock::now() - still_since > std::chrono::seconds(2)) {
        waited = true;
        // A writer's open releases a reader blocked in its own open. O_NONBLOCK keeps the watcher
        // from waiting in turn: with no reader the call fails, hence the test of the descriptor.
        const int writer = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
        if (writer >= 0) ::close(writer);
      }
    }
  });
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  long read_the_file = 0;
  while (std::chrono::steady_clock::now() < end && !waited) {
    InChannel in(5);
    if (in.try_open_existing(name)) {
      std::string record;
      if (in.read_record(record) && record == "1") ++read_the_file;
    }
    // Refused opens count as progress too; only an open that hangs stops the count.
    ++opens;
  }
  // Both threads loop until this is set, so it must come before the joins.
  done = true;
  swapper.join();
  watcher.join();
  EXPECT_FALSE(waited) << "an open waited for a writer of the FIFO";
  // Without this, a channel that refused every open would pass.
  EXPECT_GT(read_the_file, 0);
}

TEST_F(Channel, FailedWriteIsAnError) {
  OutChannel out(8);
  out.open_replace(path("full.txt"));
  const batchrect::testing::FileSizeLimit full_disk(4096);
  try {
    // The records come to 1,200,000 bytes with their line ends, far beyond the 4096 allowed.
    // close() is inside the try because a buffered record may fail only there.
    for (int k = 0; k < 100000; ++k) out.put_record("0123456789");
    out.close();
    FAIL() << "writes to a full disk succeeded";
  } catch (const IoError& e) {
    EXPECT_EQ(e.problem(), IoProblem::WriteError);
    EXPECT_EQ(std::string(e.what()), "error during write, unit 8, file " + path("full.txt"));
  }
}

}  // namespace
}  // namespace batchrect::textio
