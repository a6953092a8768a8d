#pragma once
// Draws the collected chart points into the chart bitmap, row by row.
#include <cstdint>
#include <string_view>

#include "textio/channel.h"

namespace batchrect {

// console: unit 6 (size notice); report: unit 9 (the too-many-points record).
void OUTBMP1(std::uint8_t* HEAD, const std::uint8_t* PAL, std::uint8_t* ROW, std::string_view BMP_FILE,
             const std::int16_t* MDAT, std::int16_t NPT, const std::int16_t* ICOL,
             textio::RecordSink& console, textio::RecordSink& report);

}  // namespace batchrect
