// Splits a header value below 2^24 into its four little-endian bytes.
#include "chart/bitmap.h"

namespace batchrect {

void NEWSIZE(std::int32_t value, std::uint8_t& B1, std::uint8_t& B2, std::uint8_t& B3,
             std::uint8_t& B4) {
  B4 = 0;
  const std::int32_t q = value / 65536;
  B3 = static_cast<std::uint8_t>(q % 256);
  const std::int32_t r = value - 65536 * q;
  B2 = static_cast<std::uint8_t>(r / 256);
  B1 = static_cast<std::uint8_t>(r % 256);
}

}  // namespace batchrect
