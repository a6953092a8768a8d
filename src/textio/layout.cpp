/*
 * Turns a layout text into a flat list of items in one pass from left to right. The Layout
 * constructor lends its own item vector and reversion index to a LayoutParser, which fills them
 * directly. The outer parentheses are checked first, then one routine reads a list and calls
 * itself for each group inside it, leaving a GroupOpen and GroupClose pair around the group's
 * items. Text that does not fit ends in std::invalid_argument, so no half-parsed Layout comes into
 * being.
 */
#include "textio/layout.h"

#include <stdexcept>
#include <string>

#include "textio/layout_limits.h"

namespace batchrect::textio {

namespace {

// Reads a layout text left to right and appends its items.
class LayoutParser {
 public:
  LayoutParser(std::string_view text, std::vector<Layout::Item>& items, int& reversion)
      : text_(text), items_(items), reversion_(reversion) {}

  // The outer parentheses produce no items of their own; their contents are depth 1, and only
  // blanks may follow the closing one.
  void parse() {
    skip_blanks();
    if (!take('(')) fail("a layout begins with '('");
    parse_list(1);
    skip_blanks();
    if (pos_ != text_.size()) fail("characters after the closing parenthesis");
  }

 private:
  [[noreturn]] void fail(const char* why) const {
    throw std::invalid_argument(std::string("layout ") + std::string(text_) + ": " + why);
  }
  bool at_end() const { return pos_ >= text_.size(); }
  // The NUL returned at the end matches no digit and no descriptor letter, so callers can test the
  // next character without checking for the end first.
  char peek() const { return at_end() ? '\0' : text_[pos_]; }
  bool take(char c) {
    if (peek() != c) return false;
    ++pos_;
    return true;
  }
  void skip_blanks() {
    while (!at_end() && (text_[pos_] == ' ' || text_[pos_] == '\t')) ++pos_;
  }
  static bool is_digit(char c) { return c >= '0' && c <= '9'; }
  static char upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

  // Unsigned digits; -1 when there are none.
  int number() {
    if (!is_digit(peek())) return -1;
    long v = 0;
    while (is_digit(peek())) {
      v = v * 10 + (text_[pos_++] - '0');
      // Tested after each digit, so v is at most 100000 before a step and 1000009 after it, which
      // cannot overflow.
      if (v > 100000) fail("number too large");
    }
    return static_cast<int>(v);
  }
  int required_number(const char* why) {
    const int v = number();
    if (v < 0) fail(why);
    return v;
  }

  void add(Layout::Op op, int n = 0, int d = 0, std::string_view text = {}) {
    Layout::Item item;
    item.op = op;
    item.n = n;
    item.d = d;
    item.text = text;
    items_.push_back(item);
  }

  // The items up to the closing parenthesis of the current level (consumed).
  void parse_list(int depth) {
    for (;;) {
      skip_blanks();
      if (at_end()) fail("missing ')'");
      const char c = peek();
      if (c == ')') {
        ++pos_;
        return;
      }
      // Commas are skipped wherever an item may begin, so (2X I3), (2X,I3) and (2X,,I3) give the
      // same items.
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (c == '/') {
        ++pos_;
        add(Layout::Op::Slash);
        continue;
      }
      if (c == '\'') {
        parse_text();
        continue;
      }
      bool negative = false;
      bool signed_number = false;
      if (c == '+' || c == '-') {
        negative = (c == '-');
        signed_number = true;
        ++pos_;
      }
      // Here -1 means no number was written, which must stay distinct from a written 0: a bare X
      // counts once, 0X is refused.
      const int count = number();
      if (signed_number && count < 0) fail("sign without digits");
      skip_blanks();
      const char letter = upper(peek());
      if (signed_number && letter != 'P') fail("a signed number is only a scale factor");
      if (letter == 'P') {
        ++pos_;
        if (count < 0) fail("scale factor without k");
        add(Layout::Op::Scale, negative ? -count : count);
        continue;
      }
      // This test has to follow the P branch, because 0P is a valid scale factor while a zero
      // repeat is not.
      if (count == 0) fail("repeat count of zero");
      const int repeat = count < 0 ? 1 : count;
      switch (letter) {
        case 'X':
          ++pos_;
          add(Layout::Op::Blanks, repeat);
          break;
        case '/':
          ++pos_;
          for (int k = 0; k < repeat; ++k) add(Layout::Op::Slash);
          break;
        case '(': {
          ++pos_;
          if (depth >= kMaxLayoutDepth) fail("groups nested too deeply");
          // The index is taken before the push, so it is that of the GroupOpen itself. An index
          // stays valid when the vector grows, a pointer would not. For (2X,3(I3,1X)) the items
          // are Blanks 2, GroupOpen 3, I 3, Blanks 1 and GroupClose 1, the last pointing back to
          // item 1.
          const int open = static_cast<int>(items_.size());
          add(Layout::Op::GroupOpen, repeat);
          parse_list(depth + 1);
          add(Layout::Op::GroupClose, open);
          // Set after the group has closed and overwritten by each later one at this depth, so the
          // last top-level group wins; nested groups never change it.
          if (depth == 1) reversion_ = open;
          break;
        }
        case 'I': {
          ++pos_;
          const int w = required_number("I without width");
          if (w == 0) fail("field width of zero");
          for (int k = 0; k < repeat; ++k) add(Layout::Op::I, w);
          break;
        }
        case 'F':
        case 'E': {
          ++pos_;
          const int w = required_number("field without width");
          if (!take('.')) fail("field without digits after '.'");
          const int d = required_number("field without digits after '.'");
          if (w == 0) fail("field width of zero");
          if (d > kMaxFieldDigits) fail("too many digits");
          if (letter == 'E' && d == 0) fail("exponent field without digits");
          // A repeated field becomes separate items: 3F8.2 adds three F items of width 8 with 2
          // digits. X differs and keeps its count in one item.
          for (int k = 0; k < repeat; ++k) add(letter == 'F' ? Layout::Op::F : Layout::Op::E, w, d);
          break;
        }
        default:
          fail("unknown descriptor");
      }
    }
  }

  // 'text' with '' standing for one apostrophe; the item keeps the raw characters.
  void parse_text() {
    ++pos_;
    const std::size_t start = pos_;
    for (;;) {
      if (at_end()) fail("text without closing apostrophe");
      if (text_[pos_] == '\'') {
        // The pair is stepped over together; otherwise the first apostrophe of a doubled one would
        // end the text early.
        if (pos_ + 1 < text_.size() && text_[pos_ + 1] == '\'') {
          pos_ += 2;
          continue;
        }
        break;
      }
      ++pos_;
    }
    add(Layout::Op::Text, 0, 0, text_.substr(start, pos_ - start));
    ++pos_;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  std::vector<Layout::Item>& items_;
  int& reversion_;
};

}  // namespace

Layout::Layout(std::string_view text) {
  LayoutParser(text, items_, reversion_).parse();
}

}  // namespace batchrect::textio
