// The chart's colour table: a 6 x 6 x 7 colour cube, one grey, and three whites.
#include "chart/palette.h"

namespace batchrect {

void PALIT(std::uint8_t* PAL) {
  static constexpr std::uint8_t LEVEL6[6] = {0, 50, 100, 150, 200, 255};
  static constexpr std::uint8_t LEVEL7[7] = {0, 40, 80, 120, 160, 200, 255};

  // Entries 253 to 255 keep these 255s, reserved byte included.
  for (int k = 0; k < 1024; ++k) PAL[k] = 255;

  // Blue slowest, red fastest: entry 42*b + 7*g + r, four bytes blue, green, red, reserved.
  // The running position is advanced first and the entry fills the four bytes before it.
  int pos = 0;
  for (int b = 0; b < 6; ++b) {
    for (int g = 0; g < 6; ++g) {
      for (int r = 0; r < 7; ++r) {
        pos += 4;
        PAL[pos - 4] = LEVEL6[b];
        PAL[pos - 3] = LEVEL6[g];
        PAL[pos - 2] = LEVEL7[r];
        PAL[pos - 1] = 0;
      }
    }
  }

  // Entry 252: the grey of the temperature curve.
  pos += 4;
  PAL[pos - 4] = 190;
  PAL[pos - 3] = 190;
  PAL[pos - 2] = 190;
  PAL[pos - 1] = 0;
}

}  // namespace batchrect
