/*
 * Turns text into blank-padded names of 20 characters and back.
 */
#include "textio/value.h"

#include <algorithm>

#include "textio/file_name.h"

namespace batchrect::textio {

std::string_view trimmed(const Name20& name) {
  return without_trailing_blanks(std::string_view(name.data(), name.size()));
}

Name20 make_name20(std::string_view text) {
  Name20 name;
  // Blanks go in first, so "AB" ends up followed by 18 of them.
  name.fill(' ');
  const std::size_t n = std::min(text.size(), name.size());
  std::copy_n(text.data(), n, name.data());
  return name;
}

}  // namespace batchrect::textio
