#pragma once
// Bounds shared by the layout parser and the writers, so records are built without allocation.
#include <cstddef>

namespace batchrect::textio {

// Deepest nesting of groups inside the outer parentheses.
inline constexpr int kMaxLayoutDepth = 16;
// Most digits after the point of an F or E field.
inline constexpr int kMaxFieldDigits = 60;
// Longest record a write statement can build.
inline constexpr std::size_t kMaxRecord = 4096;

}  // namespace batchrect::textio
