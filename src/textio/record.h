#pragma once
// A record under construction, in a fixed buffer: building it allocates nothing.
#include <cstddef>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "textio/layout_limits.h"

namespace batchrect::textio {

class Record {
 public:
  std::size_t size() const { return len_; }
  std::string_view view() const { return std::string_view(buf_, len_); }
  void clear() { len_ = 0; }

  // Room for n more characters; the caller fills them.
  char* extend(std::size_t n) {
    if (n > kMaxRecord - len_) throw std::length_error("record longer than the record buffer");
    char* p = buf_ + len_;
    len_ += n;
    return p;
  }
  void append(std::string_view s) {
    if (!s.empty()) std::memcpy(extend(s.size()), s.data(), s.size());
  }
  void append_blanks(std::size_t n) {
    if (n > 0) std::memset(extend(n), ' ', n);
  }

 private:
  char buf_[kMaxRecord];
  std::size_t len_ = 0;
};

}  // namespace batchrect::textio
