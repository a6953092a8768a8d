#pragma once
// Inputs beyond what the fuzzer hands over by default (4096 bytes): an input that starts with
// the byte 0xFF and a count is its rest repeated to (count + 1) * 4500 bytes, 4.5 KB up to
// 1.15 MB, past the longest record the readers accept (1 MiB) when the rest holds no line end.
#include <cstddef>
#include <cstdint>
#include <string>

namespace batchrect::fuzz {

inline std::string expanded(const std::uint8_t* data, std::size_t size) {
  if (size < 3 || data[0] != 0xFF) return std::string(reinterpret_cast<const char*>(data), size);
  const std::size_t target = (static_cast<std::size_t>(data[1]) + 1) * 4500;
  const std::string unit(reinterpret_cast<const char*>(data + 2), size - 2);
  std::string out;
  out.reserve(target + unit.size());
  while (out.size() < target) out += unit;
  return out;
}

}  // namespace batchrect::fuzz
