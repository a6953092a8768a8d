#pragma once
// The 8-bit bitmap file: its 54-byte header template and byte-packing helpers.
#include <cstdint>

namespace batchrect {

// Fills HEAD with the header of a chart 860 pixels wide and 436 high.
void init_head(std::uint8_t* HEAD /*[54]*/);

// Little-endian bytes of a value below 2^24; the fourth byte is always 0.
void NEWSIZE(std::int32_t value, std::uint8_t& B1, std::uint8_t& B2, std::uint8_t& B3,
             std::uint8_t& B4);

// The inverse of NEWSIZE. A non-zero A4 stops the run at once with the free-form
// console record " IW: BYTE A4 NE 00 " (throws RunStop carrying that record).
std::int32_t IW(std::uint8_t A1, std::uint8_t A2, std::uint8_t A3, std::uint8_t A4);

}  // namespace batchrect
