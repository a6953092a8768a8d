// The 54-byte header of a chart 860 pixels wide and 436 high, 8 bits per pixel.
#include "chart/bitmap.h"

namespace batchrect {

void init_head(std::uint8_t* HEAD) {
  static constexpr std::uint8_t TEMPLATE[54] = {
      0x42, 0x4D,              // "BM"
      0xE6, 0xBC, 0x05, 0x00,  // file size 376038 = 1078 + 436 * 860
      0x00, 0x00, 0x00, 0x00,  // reserved
      0x36, 0x04, 0x00, 0x00,  // pixel rows start at 1078, after the colour table
      0x28, 0x00, 0x00, 0x00,  // information header of 40 bytes
      0x5C, 0x03, 0x00, 0x00,  // width 860
      0xB4, 0x01, 0x00, 0x00,  // height 436, bottom row first
      0x01, 0x00,              // one colour plane
      0x08, 0x00,              // 8 bits per pixel
      0x00, 0x00, 0x00, 0x00,  // no compression
      0xB0, 0xB8, 0x05, 0x00,  // image size 374960 = 436 * 860
      0x00, 0x00, 0x00, 0x00,  // horizontal resolution
      0x00, 0x00, 0x00, 0x00,  // vertical resolution
      0x00, 0x00, 0x00, 0x00,  // colours used
      0x00, 0x00, 0x00, 0x00,  // important colours
  };
  for (int k = 0; k < 54; ++k) HEAD[k] = TEMPLATE[k];
}

}  // namespace batchrect
