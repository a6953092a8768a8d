#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "textio/channel.h"
#include "textio/file_name.h"
#include "textio/io_error.h"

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
  if (!is_regular_file(name_)) return false;
  file_ = std::fopen(name_.c_str(), "rb");
  return file_ != nullptr;
}

void InChannel::open_existing(std::string_view name) {
  if (try_open_existing(name)) return;
  const IoProblem problem = is_regular_file(name_) ? IoProblem::OpenFailure : IoProblem::NotFound;
  throw IoError(problem, unit_, name_);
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
  while ((c = std::getc(file_)) != EOF) {
    any = true;
    if (c == '\n') break;
    line.push_back(static_cast<char>(c));
  }
  if (!any) return false;
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return true;
}

}  // namespace batchrect::textio
