#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "textio/channel.h"
#include "textio/file_name.h"
#include "textio/io_error.h"
#include "textio/regular_file.h"

namespace batchrect::textio {

namespace {
bool is_regular_file(const std::string& name) {
  struct stat st;
  return !name.empty() && ::stat(name.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}
}  // namespace

bool file_exists(std::string_view name) {
  return is_regular_file(std::string(without_trailing_blanks(name)));
}

InChannel::~InChannel() { close(); }

bool InChannel::try_open_existing(std::string_view name) {
  close();
  name_ = std::string(without_trailing_blanks(name));
  line_number_ = 0;
  last_length_ = 0;
  last_had_end_ = true;
  statement_line_ = 0;
  // Opened without waiting and checked as opened: a FIFO swapped in under the name after a
  // look at it is refused, not waited on.
  const int fd = open_regular_file(name_, O_RDONLY);
  if (fd < 0) return false;
  file_ = ::fdopen(fd, "rb");
  if (file_ == nullptr) {
    ::close(fd);
    return false;
  }
  skip_byte_order_mark();
  return true;
}

void InChannel::open_existing(std::string_view name) {
  if (try_open_existing(name)) return;
  const IoProblem problem = is_regular_file(name_) ? IoProblem::OpenFailure : IoProblem::NotFound;
  throw IoError(problem, unit_, name_);
}

// Editors on some systems begin a text file with a UTF-8 byte-order mark: it is not
// part of the first record.
void InChannel::skip_byte_order_mark() {
  unsigned char head[3] = {0, 0, 0};
  const std::size_t n = std::fread(head, 1, sizeof head, file_);
  if (n == 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF) return;
  std::rewind(file_);
}

void InChannel::close() {
  if (file_ != nullptr) std::fclose(file_);
  file_ = nullptr;
}

bool InChannel::next_record(std::string& line) {
  line.clear();
  if (file_ == nullptr) return false;
  int c = 0;
  bool any = false;
  bool ended = false;
  while ((c = std::getc(file_)) != EOF) {
    any = true;
    if (c == '\n') {
      ended = true;
      break;
    }
    // The record may still end in CR: one character beyond the bound is kept for it.
    if (line.size() > kMaxInputRecord) {
      throw IoError(IoProblem::RecordTooLong, unit_, name_,
                    {line_number_ + 1, kMaxInputRecord + 1,
                     "a record longer than " + std::to_string(kMaxInputRecord) + " characters"});
    }
    line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  if (line.size() > kMaxInputRecord) {
    throw IoError(IoProblem::RecordTooLong, unit_, name_,
                  {line_number_ + 1, kMaxInputRecord + 1,
                   "a record longer than " + std::to_string(kMaxInputRecord) + " characters"});
  }
  ++line_number_;
  last_length_ = line.size();
  last_had_end_ = ended;
  return true;
}

}  // namespace batchrect::textio
