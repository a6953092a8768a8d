#pragma once
// What the chart tests share: a chart's inputs as the main program holds them, a sink
// that keeps the records it is handed, a scratch folder, and readers of a written file.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "chart/bitmap.h"
#include "chart/outbmp1.h"
#include "chart/palette.h"
#include "record_capture.h"
#include "scratch_folder.h"

namespace batchrect::charttest {

using ::batchrect::testing::Capture;

// (palette index, count): a row told as runs of equal pixels, from the left.
using Runs = std::vector<std::pair<int, long>>;

inline std::vector<std::uint8_t> read_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void write_bytes(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// An unsigned little-endian field of the header.
inline std::uint32_t field(const std::vector<std::uint8_t>& bytes, std::size_t offset, int width) {
  std::uint32_t v = 0;
  for (int k = width - 1; k >= 0; --k) v = v * 256 + bytes.at(offset + k);
  return v;
}

// Image row `row` (1 = bottom, the first stored) of a chart W pixels wide, told as runs.
inline Runs row_runs(const std::vector<std::uint8_t>& bytes, long W, int row) {
  Runs runs;
  const std::size_t start = 1078 + static_cast<std::size_t>(row - 1) * W;
  for (long c = 0; c < W; ++c) {
    const int v = bytes.at(start + c);
    if (!runs.empty() && runs.back().first == v) {
      ++runs.back().second;
    } else {
      runs.emplace_back(v, 1);
    }
  }
  return runs;
}

// Pixel at column col (1 = left) of image row row (1 = bottom).
inline int pixel(const std::vector<std::uint8_t>& bytes, long W, int col, int row) {
  return bytes.at(1078 + static_cast<std::size_t>(row - 1) * W + (col - 1));
}

// The picture's frame, row by row, for a chart W pixels wide: margins, both axes and
// both ticks. Plot rows (20 to 419) are given as they look with no point in them.
inline Runs frame_runs(int row, long W) {
  if (row <= 12 || row >= 425) return {{255, W}};
  if (row <= 14 || row >= 421) return {{255, 33}, {0, 2}, {255, W - 35}};
  if (row <= 17) return {{255, 33}, {0, 2}, {255, 799}, {0, 1}, {255, W - 835}};
  if (row <= 19) return {{255, 18}, {0, W - 33}, {255, 15}};
  if (row == 420) return {{255, 30}, {0, 5}, {255, W - 35}};
  return {{255, 33}, {0, 2}, {255, W - 35}};
}

// The chart state of a run: a fresh header, the palette, the data matrix cleared,
// every series white.
class ChartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    scratch = std::make_unique<::batchrect::testing::ScratchFolder>("batchrect-chart");
    dir = scratch->path();
    init_head(HEAD);
    PALIT(PAL);
    for (auto& c : ICOL) c = 255;
  }
  void TearDown() override { scratch.reset(); }

  // Series k2 (1 to 11) at chart point k1 (1 to 2500), both counted from 1.
  void set(int k2, int k1, int value) { MDAT[(k1 - 1) * 11 + (k2 - 1)] = static_cast<std::int16_t>(value); }

  std::filesystem::path draw(const std::string& name, int npt) {
    const std::filesystem::path path = dir / name;
    const std::string text = path.string();
    OUTBMP1(HEAD, PAL, ROW, text, MDAT, static_cast<std::int16_t>(npt), ICOL, console, report);
    return path;
  }

  std::unique_ptr<::batchrect::testing::ScratchFolder> scratch;
  std::filesystem::path dir;
  std::uint8_t HEAD[54] = {};
  std::uint8_t PAL[1024] = {};
  std::uint8_t ROW[2500] = {};
  std::int16_t MDAT[11 * 2500] = {};
  std::int16_t ICOL[11] = {};
  Capture console, report;
};

}  // namespace batchrect::charttest
