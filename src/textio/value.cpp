#include "textio/value.h"

#include <algorithm>

namespace batchrect::textio {

std::string_view trimmed(const Name20& name) {
  std::size_t n = name.size();
  while (n > 0 && name[n - 1] == ' ') --n;
  return std::string_view(name.data(), n);
}

Name20 make_name20(std::string_view text) {
  Name20 name;
  name.fill(' ');
  const std::size_t n = std::min(text.size(), name.size());
  std::copy_n(text.data(), n, name.data());
  return name;
}

}  // namespace batchrect::textio
