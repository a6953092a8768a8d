/*
 * Turns records into items one call at a time, fetching another record whenever the current one is
 * used up. The position in the record and the memory of a value since the last comma carry over
 * between calls, and begin() does not clear that memory. An item's text is a view into the lexer's
 * own buffers, so it must be used or copied before the next call.
 */
#include "textio/free_lexer.h"

#include "textio/io_error.h"

namespace batchrect::textio {

namespace {
bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool ends_value(char c) { return is_blank(c) || c == ',' || c == '/'; }
bool is_digit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

FreeLexer::FreeLexer(RecordSource& source, int unit, std::string_view file)
    : source_(source), unit_(unit), file_(file) {}

void FreeLexer::next_line() {
  if (!source_.next(line_)) throw IoError(IoProblem::EndOfFile, unit_, file_);
  line_number_ = source_.line_number();
  pos_ = 0;
  item_start_ = 0;
}

std::string_view FreeLexer::item_text() const {
  const std::string_view rest = std::string_view(line_).substr(item_start_ < line_.size() ? item_start_ : line_.size());
  std::size_t k = 0;
  if (!rest.empty() && (rest[0] == '\'' || rest[0] == '"')) {
    // A quoted value up to its closing delimiter, then to the next separator.
    const char delimiter = rest[0];
    for (k = 1; k < rest.size(); ++k) {
      if (rest[k] != delimiter) continue;
      // A doubled delimiter belongs to the text, so both characters are stepped over and the
      // search goes on.
      if (k + 1 < rest.size() && rest[k + 1] == delimiter) {
        ++k;
        continue;
      }
      ++k;
      break;
    }
  }
  while (k < rest.size() && !ends_value(rest[k])) ++k;
  // Keeps the text from being empty when the item starts at a comma or slash.
  if (k == 0 && !rest.empty()) k = 1;  // a separator out of place
  return rest.substr(0, k);
}

void FreeLexer::fail_syntax() const { throw IoError(IoProblem::Syntax, unit_, file_); }

// The characters up to the closing delimiter, which must lie on the same record;
// a doubled delimiter stands for one.
std::string_view FreeLexer::quoted_value(char delimiter) {
  quoted_.clear();
  ++pos_;
  for (;;) {
    if (pos_ >= line_.size()) fail_syntax();
    const char c = line_[pos_++];
    if (c == delimiter) {
      if (pos_ < line_.size() && line_[pos_] == delimiter) {
        quoted_.push_back(c);
        ++pos_;
        continue;
      }
      break;
    }
    quoted_.push_back(c);
  }
  // A closing delimiter must be followed by a separator or the record's end: 'ab'c is a syntax
  // error.
  if (pos_ < line_.size() && !ends_value(line_[pos_])) fail_syntax();
  return quoted_;
}

FreeItem FreeLexer::next() {
  for (;;) {
    while (pos_ < line_.size() && is_blank(line_[pos_])) ++pos_;
    item_start_ = pos_;
    if (pos_ >= line_.size()) {
      // An empty record yields no null value. A comma opening the next record still only closes
      // the value before it: "1" followed by ",2" gives 1 and 2.
      next_line();
      continue;
    }
    const char c = line_[pos_];
    if (c == ',') {
      ++pos_;
      // With no value since the last comma, this one stands for a null: "1,,2" gives 1, null, 2,
      // and ",5" gives null, 5.
      if (!after_value_) {
        FreeItem null_item;
        null_item.type = FreeItem::Type::Null;
        return null_item;
      }
      after_value_ = false;
      continue;
    }
    if (c == '/') {
      ++pos_;
      FreeItem slash;
      slash.type = FreeItem::Type::Slash;
      return slash;
    }
    break;
  }

  FreeItem item;
  after_value_ = true;
  // A repeat count: digits directly followed by an asterisk.
  std::size_t k = pos_;
  while (k < line_.size() && is_digit(line_[k])) ++k;
  // Without the asterisk pos_ has not moved, so the digits are read again below as a plain value.
  if (k > pos_ && k < line_.size() && line_[k] == '*') {
    std::size_t r = 0;
    for (std::size_t j = pos_; j < k; ++j) {
      r = r * 10 + static_cast<std::size_t>(line_[j] - '0');
      // Checked at every digit, so r cannot overflow however long the count is.
      if (r > 1000000000) fail_syntax();
    }
    if (r == 0) fail_syntax();
    item.repeat = r;
    pos_ = k + 1;
    if (pos_ >= line_.size() || ends_value(line_[pos_])) {
      item.type = FreeItem::Type::Null;  // r* alone: r null values
      return item;
    }
  }
  const char first = line_[pos_];
  if (first == '\'' || first == '"') {
    item.text = quoted_value(first);
    item.quoted = true;
    return item;
  }
  const std::size_t start = pos_;
  while (pos_ < line_.size() && !ends_value(line_[pos_])) ++pos_;
  // The separator stays unread for the next call: "10/" gives the value 10, then the slash.
  item.text = std::string_view(line_).substr(start, pos_ - start);
  return item;
}

}  // namespace batchrect::textio
