// A written chart read back by an image decoder of its own (ImageMagick): size, colour
// table and pixels must come out as a viewer shows them.
#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <string>

#include "chart_fixture.h"

namespace batchrect::charttest {
namespace {

constexpr const char* kIdentify = "/usr/bin/identify";
constexpr const char* kConvert = "/usr/bin/convert";

std::string command_output(const std::string& command) {
  std::string out;
  std::FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  std::size_t n;
  while ((n = std::fread(buf, 1, sizeof(buf), p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A binary PPM (P6, maxval 255) as the decoder wrote it.
struct Picture {
  int width = 0, height = 0;
  std::vector<std::uint8_t> rgb;
  // Colour at column col (1 = left) of image row row (1 = bottom).
  std::array<int, 3> at(int col, int row) const {
    const std::size_t k = 3 * (static_cast<std::size_t>(height - row) * width + (col - 1));
    return {rgb.at(k), rgb.at(k + 1), rgb.at(k + 2)};
  }
};

Picture read_ppm(const std::filesystem::path& path) {
  const auto bytes = read_bytes(path);
  Picture pic;
  std::string magic;
  int maxval = 0;
  std::istringstream head(std::string(bytes.begin(), bytes.begin() + std::min<std::size_t>(bytes.size(), 64)));
  head >> magic >> pic.width >> pic.height >> maxval;
  if (magic != "P6" || maxval != 255) return {};
  const std::size_t start = static_cast<std::size_t>(head.tellg()) + 1;  // one blank after maxval
  pic.rgb.assign(bytes.begin() + start, bytes.end());
  return pic;
}

TEST_F(ChartTest, DecoderSeesTheChart) {
  if (!std::filesystem::exists(kIdentify) || !std::filesystem::exists(kConvert)) {
    GTEST_SKIP() << "ImageMagick is not installed";
  }
  ICOL[0] = 6;     // red
  ICOL[1] = 210;   // blue
  ICOL[2] = 35;    // green
  ICOL[10] = 252;  // grey
  for (int k1 = 1; k1 <= 804; ++k1) set(1, k1, 40);  // 10 %: image row 59
  set(2, 1, 400);    // top plot row 419, first data column 36
  set(3, 400, 1);    // bottom plot row 20, column 435
  set(11, 804, 100); // row 119, last data column 839
  const auto bmp = draw("decode.bmp", 804);

  const std::string info = command_output(std::string(kIdentify) + " -format '%m %w %h %k' '" + bmp.string() + "'");
  // BMP3: the 40-byte information header; six colours: white, black, red, blue, green, grey.
  EXPECT_EQ(info, "BMP3 864 436 6");

  // The colour table as the decoder lists it, red, green, blue.
  const std::string verbose = command_output(std::string(kIdentify) + " -verbose '" + bmp.string() + "'");
  EXPECT_NE(verbose.find("Colormap entries: 256"), std::string::npos);
  for (const char* entry : {"\n    0: (0,0,0) ", "\n    6: (255,0,0) ", "\n    41: (255,255,0) ",
                            "\n    210: (0,0,255) ", "\n    216: (255,0,255) ", "\n    245: (0,255,255) ",
                            "\n    252: (190,190,190) ", "\n    255: (255,255,255) "}) {
    EXPECT_NE(verbose.find(entry), std::string::npos) << entry + 1;
  }

  const auto ppm = dir / "decode.ppm";
  ASSERT_EQ(0, std::system((std::string(kConvert) + " '" + bmp.string() + "' '" + ppm.string() + "'").c_str()));
  const Picture pic = read_ppm(ppm);
  ASSERT_EQ(pic.width, 864);
  ASSERT_EQ(pic.height, 436);
  ASSERT_EQ(pic.rgb.size(), 3u * 864 * 436);

  using RGB = std::array<int, 3>;
  const RGB white = {255, 255, 255}, black = {0, 0, 0}, red = {255, 0, 0}, blue = {0, 0, 255},
            green = {0, 255, 0}, grey = {190, 190, 190};
  struct Spot {
    int col, row;
    RGB colour;
  };
  const Spot spots[] = {
      {1, 1, white},     {864, 436, white},  // margins
      {34, 13, black},   {35, 424, black},   {33, 200, white}, {36, 425, white},  // vertical axis
      {19, 18, black},   {849, 19, black},   {18, 19, white},  {850, 18, white},  // horizontal axis
      {835, 15, black},  {835, 17, black},   {835, 14, white}, {834, 16, white},  // tick at point 800
      {31, 420, black},  {30, 420, white},   {36, 420, white},                    // tick at the top
      {36, 59, red},     {839, 59, red},     {840, 59, white},                    // series 1 at 10 %
      {36, 419, blue},   {435, 20, green},   {839, 119, grey},
  };
  for (const Spot& s : spots) {
    EXPECT_EQ(pic.at(s.col, s.row), s.colour) << "column " << s.col << " row " << s.row;
  }
}

}  // namespace
}  // namespace batchrect::charttest
