#pragma once
// A field layout such as (2X,F10.2,3X,F10.4,4X,F10.4,4X,F8.2,2X,I3), parsed once.
#include <cstdint>
#include <string_view>
#include <vector>

namespace batchrect::textio {

class Layout {
 public:
  // Parses the layout text, outer parentheses included. Throws std::invalid_argument
  // on a layout it does not understand (a programming error, never input).
  // The texts of the items point into the layout text, which must outlive the Layout
  // (the program's layouts are string literals).
  explicit Layout(std::string_view text);

  enum class Op : std::uint8_t { Blanks, Text, Scale, Slash, I, F, E, GroupOpen, GroupClose };
  struct Item {
    Op op;
    int n = 0;       // Blanks: count; Scale: k; I/F/E: width w; GroupOpen: repeat; GroupClose: index of its GroupOpen
    int d = 0;       // F/E: digits
    std::string_view text;  // Text: the characters between the apostrophes (points into the layout text;
                            // a doubled apostrophe stays doubled here and is written as one)
  };
  const std::vector<Item>& items() const { return items_; }
  // Index of the GroupOpen where output resumes when values remain at the end
  // (the last complete top-level group), or -1 for the start of the layout.
  int reversion_point() const { return reversion_; }

 private:
  std::vector<Item> items_;
  int reversion_ = -1;
};

}  // namespace batchrect::textio
