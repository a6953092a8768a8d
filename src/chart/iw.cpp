// Reads a header value back out of its four little-endian bytes.
#include "chart/bitmap.h"
#include "textio/stop.h"

namespace batchrect {

std::int32_t IW(std::uint8_t A1, std::uint8_t A2, std::uint8_t A3, std::uint8_t A4) {
  // No header field of a chart reaches 2^24: a fourth byte means a spoilt header.
  if (A4 != 0) throw RunStop(" IW: BYTE A4 NE 00 ");
  return std::int32_t{A1} + 256 * std::int32_t{A2} + 65536 * std::int32_t{A3};
}

}  // namespace batchrect
