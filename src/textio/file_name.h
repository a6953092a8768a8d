#pragma once
// File names as the task file gives them: blank padded to their variable's length.
#include <string_view>

namespace batchrect::textio {

// The name without its trailing blanks, which are not part of the file's name.
inline std::string_view without_trailing_blanks(std::string_view name) {
  while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
  return name;
}

}  // namespace batchrect::textio
