#pragma once
// The bit pattern of a double, for tests that compare results bit for bit.
#include <cstdint>
#include <cstring>

namespace batchrect::testing {

inline std::uint64_t bits_of(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

}  // namespace batchrect::testing
