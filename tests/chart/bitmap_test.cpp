/*
 * Checks the 54-byte bitmap header and the two helpers that split a number into little-endian
 * bytes and join them again. The expected bytes are literals, so the code under test is not
 * measured against itself. One table drives both helpers in opposite directions; the last two
 * tests cover what lies beyond three bytes.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>

#include "chart/bitmap.h"
#include "textio/stop.h"

namespace batchrect {
namespace {

TEST(BitmapHeader, DefaultIs860By436) {
  // Offset 2 holds the file size, 376038 = 1078 + 860 * 436, and offset 34 the pixel bytes alone,
  // 374960.
  const std::uint8_t expected[54] = {
      0x42, 0x4D, 0xE6, 0xBC, 0x05, 0x00, 0x00, 0x00, 0x00, 0x00, 0x36, 0x04, 0x00, 0x00,
      0x28, 0x00, 0x00, 0x00, 0x5C, 0x03, 0x00, 0x00, 0xB4, 0x01, 0x00, 0x00, 0x01, 0x00,
      0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0xB0, 0xB8, 0x05, 0x00, 0, 0, 0, 0, 0, 0, 0, 0,
      0, 0, 0, 0, 0, 0, 0, 0};
  std::uint8_t HEAD[54];
  // 0x77 occurs nowhere in the expected header, so a byte left unset shows, even where zero is
  // due.
  for (auto& b : HEAD) b = 0x77;
  init_head(HEAD);
  for (int k = 0; k < 54; ++k) EXPECT_EQ(HEAD[k], expected[k]) << "offset " << k;
}

struct Packed {
  std::int32_t value;
  std::array<int, 4> bytes;
};

// Values and their little-endian bytes, worked by hand: 376038 = 5*65536 + 188*256 + 230.
const Packed kPacked[] = {
    {376038, {0xE6, 0xBC, 0x05, 0x00}},  // the default file size
    {860, {0x5C, 0x03, 0x00, 0x00}},     // the default width
    {377782, {0xB6, 0xC3, 0x05, 0x00}},  // file size of a chart 864 wide
    {1117238, {0x36, 0x0C, 0x11, 0x00}}, // the widest chart, 2560 wide
    {0, {0, 0, 0, 0}},
    {255, {0xFF, 0, 0, 0}},
    {256, {0, 1, 0, 0}},
    {65535, {0xFF, 0xFF, 0, 0}},
    {65536, {0, 0, 1, 0}},
    {16777215, {0xFF, 0xFF, 0xFF, 0x00}},
};

TEST(BitmapHeader, NewsizeSplitsAndIwJoins) {
  for (const Packed& p : kPacked) {
    std::uint8_t b[4] = {0x55, 0x55, 0x55, 0x55};
    NEWSIZE(p.value, b[0], b[1], b[2], b[3]);
    for (int k = 0; k < 4; ++k) EXPECT_EQ(b[k], p.bytes[k]) << p.value << " byte " << k + 1;
    EXPECT_EQ(IW(static_cast<std::uint8_t>(p.bytes[0]), static_cast<std::uint8_t>(p.bytes[1]),
                 static_cast<std::uint8_t>(p.bytes[2]), static_cast<std::uint8_t>(p.bytes[3])),
              p.value);
  }
}

TEST(BitmapHeader, NewsizeFourthByteIsAlwaysZero) {
  // 2^24 + 5: the third byte keeps only the low eight bits of value div 65536.
  std::uint8_t b[4];
  // 16777221 div 65536 is 256, whose low eight bits are 0, so only the 5 survives.
  NEWSIZE(16777216 + 5, b[0], b[1], b[2], b[3]);
  EXPECT_EQ(b[0], 5);
  EXPECT_EQ(b[1], 0);
  EXPECT_EQ(b[2], 0);
  EXPECT_EQ(b[3], 0);
}

TEST(BitmapHeader, IwStopsOnNonZeroFourthByte) {
  // 0x80 and 0xFF are negative as signed bytes; a signed test for greater than zero would miss
  // them.
  for (int a4 : {1, 0x80, 0xFF}) {
    try {
      IW(0x5C, 0x03, 0x00, static_cast<std::uint8_t>(a4));
      ADD_FAILURE() << "no stop for A4 = " << a4;
    } catch (const RunStop& stop) {
      EXPECT_TRUE(stop.has_text());
      EXPECT_EQ(stop.text(), " IW: BYTE A4 NE 00 ");
    }
  }
}

}  // namespace
}  // namespace batchrect
