/*
 * Draws charts through the shared fixture and checks the files byte by byte, along with the
 * console and report records and the header left in memory. Pixels are compared as runs of equal
 * colour, with the frame outside the plot rows checked by one helper and the curves by each test.
 * The header array is both input and output of a drawing: a width it has taken on carries over to
 * the next chart, so tests that draw more than once either reset it or rely on that.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "file_size_limit.h"
#include "textio/io_error.h"
#include "textio/stop.h"

namespace batchrect::charttest {
namespace {

// Compares the rows outside the plot area. Rows 20 to 419 depend on the data, so they are left to
// the caller.
void expect_frame(const std::vector<std::uint8_t>& bytes, long W) {
  for (int row = 1; row <= 436; ++row) {
    if (row >= 20 && row <= 419) continue;
    EXPECT_EQ(row_runs(bytes, W, row), frame_runs(row, W)) << "row " << row;
  }
}

TEST_F(ChartTest, NoPointsGivesTheAxesAlone) {
  const auto path = draw("axes.bmp", 0);
  const auto bytes = read_bytes(path);
  ASSERT_EQ(bytes.size(), 376038u);

  std::uint8_t head[54];
  init_head(head);
  EXPECT_EQ(0, std::memcmp(bytes.data(), head, 54));
  // At the default width the drawing must leave the caller's header as it was.
  EXPECT_EQ(0, std::memcmp(HEAD, head, 54));
  EXPECT_EQ(0, std::memcmp(bytes.data() + 54, PAL, 1024));

  expect_frame(bytes, 860);
  // 33 + 2 + 825 = 860: left margin, vertical axis, then white to the right edge.
  const Runs empty_plot_row = {{255, 33}, {0, 2}, {255, 825}};
  for (int row = 20; row <= 419; ++row) EXPECT_EQ(row_runs(bytes, 860, row), empty_plot_row) << "row " << row;

  EXPECT_TRUE(console.records.empty());
  EXPECT_TRUE(report.records.empty());
}

// One chart size to try. The expected widths are the point count plus 60, cut down to a multiple
// of four: 803 gives 863 and so 860, while 804 gives 864. From 801 points on a notice is due, even
// where the size stays at 376038.
struct Width {
  int npt;
  long W;
  const char* notice;  // console record, or nullptr for none
};

TEST_F(ChartTest, WidthFollowsThePointCount) {
  const Width widths[] = {
      {800, 860, nullptr},
      {801, 860, "  OUTBMP1: NEW_SIZE       376038"},
      {803, 860, "  OUTBMP1: NEW_SIZE       376038"},
      {804, 864, "  OUTBMP1: NEW_SIZE       377782"},
      {2500, 2560, "  OUTBMP1: NEW_SIZE      1117238"},
  };
  ICOL[0] = 6;
  for (const Width& w : widths) {
    SCOPED_TRACE(w.npt);
    // A width taken on by the previous chart would otherwise still stand in HEAD.
    init_head(HEAD);  // each as the first chart of a run
    console.records.clear();
    for (int k1 = 1; k1 <= w.npt; ++k1) set(1, k1, 200);

    const auto bytes = read_bytes(draw("w.bmp", w.npt));
    // 54 header bytes and 1024 palette bytes come before the pixels, one byte each: 1078 + 436 *
    // 864 = 377782.
    const long size = 1078 + 436 * w.W;
    ASSERT_EQ(static_cast<long>(bytes.size()), size);
    EXPECT_EQ(field(bytes, 2, 4), static_cast<std::uint32_t>(size));
    EXPECT_EQ(field(bytes, 18, 4), static_cast<std::uint32_t>(w.W));
    EXPECT_EQ(field(bytes, 22, 4), 436u);
    EXPECT_EQ(field(bytes, 34, 4), static_cast<std::uint32_t>(436 * w.W));
    EXPECT_EQ(0, std::memcmp(bytes.data(), HEAD, 54));  // HEAD keeps what was written

    if (w.notice == nullptr) {
      EXPECT_TRUE(console.records.empty());
    } else {
      EXPECT_EQ(console.records, std::vector<std::string>{w.notice});
    }

    expect_frame(bytes, w.W);
    // Value 200 is image row 219; its last data column is 35 + NPT.
    const Runs curve = {{255, 33}, {0, 2}, {6, w.npt}, {255, w.W - 35 - w.npt}};
    EXPECT_EQ(row_runs(bytes, w.W, 219), curve);
    // The row above the curve must be empty, which shows that a point is a single pixel high.
    EXPECT_EQ(row_runs(bytes, w.W, 220), frame_runs(220, w.W));
  }
  EXPECT_TRUE(report.records.empty());
}

// 2501 is one more than the data matrix holds. The refusal must leave an existing file untouched,
// create no new one, and keep the header unchanged for later charts.
TEST_F(ChartTest, TooManyPointsIsReportedAndNothingWritten) {
  const std::vector<std::uint8_t> older = {'o', 'l', 'd', 'e', 'r'};
  write_bytes(dir / "old.bmp", older);

  draw("old.bmp", 2501);
  draw("new.bmp", 2501);

  EXPECT_EQ(read_bytes(dir / "old.bmp"), older);
  EXPECT_FALSE(std::filesystem::exists(dir / "new.bmp"));
  const std::vector<std::string> record(2, "  THE GRAPH CANNOT BE OUTPUT    2501");
  EXPECT_EQ(report.records, record);
  EXPECT_TRUE(console.records.empty());
  std::uint8_t head[54];
  init_head(head);
  EXPECT_EQ(0, std::memcmp(HEAD, head, 54));
}

TEST_F(ChartTest, ValuesOneToFourHundredAreDrawn) {
  ICOL[2] = 35;
  // A value v lands on image row v + 19, so 1 gives row 20 and 400 gives row 419. The other three
  // lie just outside the range or below zero and must leave no mark in the plot rows.
  const int values[] = {1, 400, 0, 401, -1};
  for (int k1 = 1; k1 <= 5; ++k1) set(3, k1, values[k1 - 1]);
  const auto bytes = read_bytes(draw("rows.bmp", 5));

  std::vector<std::pair<int, int>> drawn;  // (column, row) of every coloured data pixel
  for (int row = 20; row <= 419; ++row) {
    for (int col = 36; col <= 40; ++col) {
      if (pixel(bytes, 860, col, row) != 255) drawn.emplace_back(col, row);
    }
  }
  const std::vector<std::pair<int, int>> expected = {{36, 20}, {37, 419}};
  EXPECT_EQ(drawn, expected);
  EXPECT_EQ(pixel(bytes, 860, 36, 20), 35);
  EXPECT_EQ(pixel(bytes, 860, 37, 419), 35);
}

// Where several series share a pixel, the one with the lowest number decides its colour, even if
// that colour is white. Each point sets up one such case, and two row comparisons then read them
// all.
TEST_F(ChartTest, LowestSeriesLiesOnTop) {
  ICOL[0] = 255;  // series 1 invisible, yet on top
  ICOL[1] = 35;
  ICOL[2] = 6;
  ICOL[3] = 508;  // low eight bits: 252
  ICOL[10] = 252;
  set(1, 1, 10), set(2, 1, 10);   // series 1 hides series 2
  set(2, 2, 10), set(3, 2, 10);   // series 2 over series 3
  set(3, 3, 10), set(11, 3, 10);  // the temperature curve lies at the bottom
  set(11, 4, 10);
  set(4, 5, 10);
  set(1, 6, 10), set(2, 6, 12);   // apart, each shows in its own row
  const auto bytes = read_bytes(draw("overlap.bmp", 6));

  // Value 10 is image row 29, value 12 row 31.
  const Runs expected29 = {{255, 33}, {0, 2}, {255, 1}, {35, 1}, {6, 1}, {252, 2}, {255, 860 - 35 - 5}};
  // Points 4 and 5 merge into one run of 252: series 11 has that index itself, series 4 gets it
  // from 508 - 256. Point 6 is white here because series 1 is.
  EXPECT_EQ(row_runs(bytes, 860, 29), expected29);
  const Runs expected31 = {{255, 33}, {0, 2}, {255, 5}, {35, 1}, {255, 860 - 35 - 6}};
  EXPECT_EQ(row_runs(bytes, 860, 31), expected31);
}

// The second chart has only 500 points, yet it stays 1060 wide because HEAD still carries the
// first chart's width. No second notice is due, so the console count remains 1.
TEST_F(ChartTest, LaterChartKeepsTheWidenedWidth) {
  ICOL[0] = 6;
  for (int k1 = 1; k1 <= 1000; ++k1) set(1, k1, 200);
  draw("cut.bmp", 1000);
  ASSERT_EQ(console.records, std::vector<std::string>{"  OUTBMP1: NEW_SIZE       463238"});

  // Zero draws nothing, so the curve ends at point 500, column 535.
  for (int k1 = 501; k1 <= 1000; ++k1) set(1, k1, 0);
  const auto bytes = read_bytes(draw("cut.bmp", 500));
  ASSERT_EQ(bytes.size(), 463238u);
  EXPECT_EQ(field(bytes, 18, 4), 1060u);
  EXPECT_EQ(console.records.size(), 1u);
  expect_frame(bytes, 1060);  // the horizontal axis reaches column 1045
  const Runs curve = {{255, 33}, {0, 2}, {6, 500}, {255, 525}};
  EXPECT_EQ(row_runs(bytes, 1060, 219), curve);
}

TEST_F(ChartTest, LongerOlderFileIsReplaced) {
  // Far longer than the new chart: if the old content were merely overwritten from the start, its
  // tail would remain and the size would be wrong.
  write_bytes(dir / "chart.bmp", std::vector<std::uint8_t>(2000000, 0x11));
  const auto bytes = read_bytes(draw("chart.bmp", 0));
  ASSERT_EQ(bytes.size(), 376038u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes.back(), 255);
}

// Three ways to fail, each expected to raise an IoError with the unit and file name in its text: a
// folder that does not exist, a device, and a write cut short.
TEST_F(ChartTest, FileFailuresNameUnitEight) {
  const std::string missing = (dir / "no_such_folder" / "chart.bmp").string();
  try {
    OUTBMP1(HEAD, PAL, ROW, missing, MDAT, 0, ICOL, console, report);
    ADD_FAILURE() << "no open failure";
  } catch (const textio::IoError& e) {
    EXPECT_EQ(e.problem(), textio::IoProblem::OpenFailure);
    EXPECT_EQ(e.unit(), 8);
    EXPECT_EQ(std::string(e.what()), "open failure, unit 8, file " + missing);
  }

  // A device is not a chart file: refused at the open, before a byte is written.
  try {
    OUTBMP1(HEAD, PAL, ROW, "/dev/null", MDAT, 0, ICOL, console, report);
    ADD_FAILURE() << "no open failure for a device";
  } catch (const textio::IoError& e) {
    EXPECT_EQ(std::string(e.what()), "open failure, unit 8, file /dev/null");
  }

  // A disk that fills while the chart is written: the old chart stays whole, and no
  // temporary file is left beside it.
  const std::string old_chart = (dir / "old.bmp").string();
  { std::ofstream(old_chart, std::ios::binary) << "the chart of an earlier run"; }
  try {
    // 64 KiB is well below the 376038 bytes of this chart, so the limit is met partway through.
    // The object goes out of scope with the try block, before the old file is read back.
    const batchrect::testing::FileSizeLimit full_disk(64 * 1024);
    OUTBMP1(HEAD, PAL, ROW, old_chart, MDAT, 0, ICOL, console, report);
    ADD_FAILURE() << "no write error";
  } catch (const textio::IoError& e) {
    EXPECT_EQ(e.problem(), textio::IoProblem::WriteError);
    EXPECT_EQ(e.unit(), 8);
    EXPECT_EQ(std::string(e.what()), "error during write, unit 8, file " + old_chart);
  }
  const std::vector<std::uint8_t> kept = read_bytes(old_chart);
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "the chart of an earlier run");
  // The one entry is the old chart; a leftover temporary file would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), std::filesystem::directory_iterator()), 1);
}

TEST_F(ChartTest, SpoiltHeaderStopsBeforeTheFileIsOpened) {
  // The width occupies offsets 18 to 21, and IW accepts only zero in the last of its four bytes.
  HEAD[21] = 1;  // fourth byte of the width
  try {
    draw("spoilt.bmp", 10);
    ADD_FAILURE() << "no stop";
  } catch (const RunStop& stop) {
    EXPECT_EQ(stop.text(), " IW: BYTE A4 NE 00 ");
  }
  // The header is read before the file is created, so the stop leaves nothing on disk.
  EXPECT_FALSE(std::filesystem::exists(dir / "spoilt.bmp"));
}

}  // namespace
}  // namespace batchrect::charttest
