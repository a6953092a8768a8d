#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "chart/palette.h"

namespace batchrect {
namespace {

TEST(Palette, TellingEntries) {
  std::uint8_t PAL[1024];
  for (auto& b : PAL) b = 0x11;  // whatever was there before is overwritten everywhere
  PALIT(PAL);

  struct Entry {
    int index;
    std::array<int, 4> bgra;
  };
  const Entry entries[] = {
      {0, {0, 0, 0, 0}},        {1, {0, 0, 40, 0}},       {6, {0, 0, 255, 0}},
      {7, {0, 50, 0, 0}},       {35, {0, 255, 0, 0}},     {41, {0, 255, 255, 0}},
      {42, {50, 0, 0, 0}},      {210, {255, 0, 0, 0}},    {216, {255, 0, 255, 0}},
      {245, {255, 255, 0, 0}},  {251, {255, 255, 255, 0}}, {252, {190, 190, 190, 0}},
      {253, {255, 255, 255, 255}}, {254, {255, 255, 255, 255}}, {255, {255, 255, 255, 255}},
      // 42*b + 7*g + r = 42*3 + 7*2 + 4 = 144: blue 150, green 100, red 160.
      {144, {150, 100, 160, 0}},
  };
  for (const Entry& e : entries) {
    for (int k = 0; k < 4; ++k) {
      EXPECT_EQ(PAL[4 * e.index + k], e.bgra[k]) << "entry " << e.index << " byte " << k;
    }
  }
}

TEST(Palette, CubeEntriesHaveZeroReservedByte) {
  std::uint8_t PAL[1024];
  for (auto& b : PAL) b = 0x11;
  PALIT(PAL);
  for (int p = 0; p < 253; ++p) EXPECT_EQ(PAL[4 * p + 3], 0) << "entry " << p;
  // Along the first 42 entries blue stays 0: black through reds and greens to yellow.
  for (int p = 0; p < 42; ++p) EXPECT_EQ(PAL[4 * p], 0) << "entry " << p;
}

}  // namespace
}  // namespace batchrect
