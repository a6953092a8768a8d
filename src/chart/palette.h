#pragma once
// The chart's fixed 256-entry colour table (blue, green, red, reserved).
#include <cstdint>

namespace batchrect {

void PALIT(std::uint8_t* PAL /*[1024]*/);

}  // namespace batchrect
