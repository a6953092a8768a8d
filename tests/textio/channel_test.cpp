// Channels: record ends, replacing and appending, and the messages of failed opens and writes.
#include <gtest/gtest.h>

#include <string>

#include "file_size_limit.h"
#include "temp_file.h"
#include "textio/channel.h"
#include "textio/io_error.h"
#include "textio/write.h"

namespace batchrect::textio {
namespace {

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
    EXPECT_STREQ(IoError(c.problem, 5, "task06.txt").what(), c.text);
  }
}

TEST_F(Channel, FilesEndRecordsWithCrLfReplaceAndAppend) {
  OutChannel out(9);
  out.open_append(path("rep.txt") + "     ");  // a name's trailing blanks are not part of it
  EXPECT_EQ(out.name(), path("rep.txt"));
  write_free(out, {Value::T(" A")});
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

TEST_F(Channel, FailedWriteIsAnError) {
  OutChannel out(8);
  out.open_replace(path("full.txt"));
  const batchrect::testing::FileSizeLimit full_disk(4096);
  try {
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
