/*
 * Writes whole records to a console stream or to a file that is truncated, appended to or built as
 * a new version. Opening closes whatever the channel held before, so a failure to finish the
 * previous output surfaces there. An explicit close() completes the output and reports errors,
 * while discard(), which the destructor uses, swallows them and drops a pending new version.
 */
#include <cstdio>
#include <string>

#include "textio/channel.h"
#include "textio/file_name.h"
#include "textio/io_error.h"

namespace batchrect::textio {

OutChannel::~OutChannel() {
  // A destructor cannot report a lost record; an explicit close() does. Nor does it keep
  // a new version that nobody finished.
  discard();
}

void OutChannel::open_console(std::FILE* stream) {
  close();
  file_ = stream;
  console_ = true;
  name_ = stream == stderr ? "stderr" : "stdout";
}

namespace {
std::FILE* open_for_writing(const std::string& name, const char* mode, char* buffer, std::size_t size,
                            int unit) {
  std::FILE* f = name.empty() ? nullptr : std::fopen(name.c_str(), mode);
  if (f == nullptr) throw IoError(IoProblem::OpenFailure, unit, name);
  // Records go through the channel's own buffer, so writing them never allocates.
  std::setvbuf(f, buffer, _IOFBF, size);
  return f;
}
}  // namespace

void OutChannel::open_replace(std::string_view name) {
  close();
  name_ = std::string(without_trailing_blanks(name));
  file_ = open_for_writing(name_, "wb", buffer_, sizeof buffer_, unit_);
  console_ = false;
}

void OutChannel::open_append(std::string_view name) {
  close();
  name_ = std::string(without_trailing_blanks(name));
  std::FILE* f = open_regular_for_append(name_);
  if (f == nullptr) throw IoError(IoProblem::OpenFailure, unit_, name_);
  std::setvbuf(f, buffer_, _IOFBF, sizeof buffer_);
  file_ = f;
  console_ = false;
}

void OutChannel::open_new_version(std::string_view name) {
  close();
  name_ = std::string(without_trailing_blanks(name));
  std::FILE* f = replacement_.begin(name_);
  if (f == nullptr) throw IoError(IoProblem::OpenFailure, unit_, name_);
  std::setvbuf(f, buffer_, _IOFBF, sizeof buffer_);
  file_ = f;
  console_ = false;
}

void OutChannel::put_record(std::string_view record) {
  if (file_ == nullptr) throw IoError(IoProblem::WriteError, unit_, name_);
  // Files get CR LF and the console a bare LF, so a 10-character record adds 12 to unflushed_ in a
  // file and 11 on the console.
  const char* end = console_ ? "\n" : "\r\n";
  const std::size_t end_len = console_ ? 1 : 2;
  if (std::fwrite(record.data(), 1, record.size(), file_) != record.size() ||
      std::fwrite(end, 1, end_len, file_) != end_len) {
    throw IoError(IoProblem::WriteError, unit_, name_);
  }
  unflushed_ += record.size() + end_len;
}

void OutChannel::flush() {
  unflushed_ = 0;
  if (file_ != nullptr && std::fflush(file_) != 0) throw IoError(IoProblem::WriteError, unit_, name_);
}

void OutChannel::close() {
  unflushed_ = 0;
  if (file_ == nullptr) return;
  std::FILE* f = file_;
  // Cleared before anything below can throw, so a later close() returns at the null check and does
  // not touch the stream again.
  file_ = nullptr;
  if (console_) {
    console_ = false;
    // A console stream belongs to the process, so it is flushed but left open.
    if (std::fflush(f) != 0) throw IoError(IoProblem::WriteError, unit_, name_);
    return;
  }
  // The replacement owns this stream: commit() closes it before renaming, and an fclose() here
  // would close it twice.
  if (replacement_.pending()) {
    if (!replacement_.commit()) throw IoError(IoProblem::WriteError, unit_, name_);
    return;
  }
  // The error flag must be read before fclose() ends the stream's life; it catches a write that
  // failed earlier even when the closing itself succeeds.
  const bool failed = std::ferror(f) != 0;
  if (std::fclose(f) != 0 || failed) throw IoError(IoProblem::WriteError, unit_, name_);
}

void OutChannel::discard() {
  // This must come before close(), which would commit the unfinished version over the old file.
  if (replacement_.pending()) {
    file_ = nullptr;
    replacement_.discard();
    return;
  }
  try {
    close();
  } catch (const IoError&) {
  }
}

}  // namespace batchrect::textio
