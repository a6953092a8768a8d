// The concentration chart: one pixel column per chart point, one pixel per series,
// on a white background with a black pair of axes, streamed row by row from the bottom.
#include "chart/outbmp1.h"

#include "chart/bitmap.h"
#include "chart/byte_file.h"
#include "textio/write.h"

namespace batchrect {

namespace {

constexpr int NSER = 11;          // series per chart point: ten components, then the temperature
constexpr int MAXPOINTS = 2500;   // chart points the data matrix holds
constexpr int DEFAULT_POINTS = 800;  // points that fit the default width of 860
constexpr int HEIGHT = 436;       // rows of every chart
constexpr int PAL_BYTES = 1024;
constexpr int HEAD_BYTES = 54;
constexpr std::int32_t PIXEL_OFFSET = HEAD_BYTES + PAL_BYTES;  // 1078

constexpr std::uint8_t BACK = 255;  // background white
constexpr std::uint8_t BLACK = 0;   // axes

// Columns count from 1 at the left; rows from 1 at the bottom.
constexpr int AXIS_LEFT = 34;     // the vertical axis takes columns 34 and 35
constexpr int DATA_FIRST = 36;    // chart point K1 is column 35 + K1
constexpr int TICK_COLUMN = 835;  // the column of chart point 800, ticked below the axis
constexpr int FIRST_PLOT_ROW = 20;  // plot row I0 is image row 19 + I0
constexpr int PLOT_ROWS = 400;

// Rows 13 to 14 and 421 to 424: the vertical axis alone.
void write_axis_row(ByteFile& bmp, long W) {
  bmp.fill(BACK, AXIS_LEFT - 1);
  bmp.fill(BLACK, 2);
  bmp.fill(BACK, W - (AXIS_LEFT + 1));
}

// Rows 15 to 17: the vertical axis and the tick under chart point 800.
void write_tick_row(ByteFile& bmp, long W) {
  bmp.fill(BACK, AXIS_LEFT - 1);
  bmp.fill(BLACK, 2);
  bmp.fill(BACK, TICK_COLUMN - 1 - (AXIS_LEFT + 1));
  bmp.fill(BLACK, 1);
  bmp.fill(BACK, W - TICK_COLUMN);
}

// Rows 18 and 19: the horizontal axis from column 19 to W - 15.
void write_time_axis_row(ByteFile& bmp, long W) {
  bmp.fill(BACK, 18);
  bmp.fill(BLACK, (W - 15) - 18);
  bmp.fill(BACK, 15);
}

// Row 420: the tick left of the vertical axis, columns 31 to 35.
void write_top_tick_row(ByteFile& bmp, long W) {
  bmp.fill(BACK, 30);
  bmp.fill(BLACK, 5);
  bmp.fill(BACK, W - (AXIS_LEFT + 1));
}

// One plot row: the vertical axis, then the colour of every chart point whose value is I0.
// Where several series share the pixel the lowest-numbered one shows, which is what the
// scan from series 11 down to series 1 leaves; taking the first match from series 1 up
// gives the same bytes with fewer comparisons.
void write_plot_row(ByteFile& bmp, long W, int I0, std::uint8_t* ROW, const std::int16_t* MDAT,
                    int npoints, const std::int16_t* ICOL) {
  for (int k1 = 0; k1 < npoints; ++k1) {
    const std::int16_t* point = MDAT + k1 * NSER;  // the 11 values of chart point k1 + 1
    std::uint8_t pixel = BACK;
    for (int k2 = 0; k2 < NSER; ++k2) {
      if (point[k2] == I0) {
        pixel = static_cast<std::uint8_t>(ICOL[k2] & 0xFF);
        break;
      }
    }
    ROW[k1] = pixel;
  }
  bmp.fill(BACK, AXIS_LEFT - 1);
  bmp.fill(BLACK, 2);
  bmp.put(ROW, static_cast<std::size_t>(npoints));
  bmp.fill(BACK, W - (DATA_FIRST - 1) - npoints);
}

}  // namespace

void OUTBMP1(std::uint8_t* HEAD, const std::uint8_t* PAL, std::uint8_t* ROW, std::string_view BMP_FILE,
             const std::int16_t* MDAT, std::int16_t NPT, const std::int16_t* ICOL,
             textio::RecordSink& console, textio::RecordSink& report) {
  if (NPT > MAXPOINTS) {
    textio::write_free(report, {textio::Value::T(" THE GRAPH CANNOT BE OUTPUT "), textio::Value::I2(NPT)});
    return;
  }

  // A long chart widens the image to the points plus at least 22 background columns,
  // kept a multiple of 4 so that rows need no padding. HEAD keeps the width for the
  // rest of the run.
  if (NPT > DEFAULT_POINTS) {
    std::int32_t W = NPT + 60;
    W = W - W % 4;
    const std::int32_t S = HEIGHT * W + PIXEL_OFFSET;
    textio::write_free(console, {textio::Value::T(" OUTBMP1: NEW_SIZE "), textio::Value::I4(S)});
    NEWSIZE(S, HEAD[2], HEAD[3], HEAD[4], HEAD[5]);
    NEWSIZE(W, HEAD[18], HEAD[19], HEAD[20], HEAD[21]);
    NEWSIZE(HEIGHT * W, HEAD[34], HEAD[35], HEAD[36], HEAD[37]);
  }

  // The header as it stands decides the picture's size.
  const long W = IW(HEAD[18], HEAD[19], HEAD[20], HEAD[21]);
  const long H = IW(HEAD[22], HEAD[23], HEAD[24], HEAD[25]);
  const int npoints = NPT > 0 ? NPT : 0;

  ByteFile bmp(8, BMP_FILE);
  bmp.put(HEAD, HEAD_BYTES);
  bmp.put(PAL, PAL_BYTES);

  for (long row = 1; row <= H; ++row) {
    if (row <= 12) {
      bmp.fill(BACK, W);
    } else if (row <= 14) {
      write_axis_row(bmp, W);
    } else if (row <= 17) {
      write_tick_row(bmp, W);
    } else if (row <= 19) {
      write_time_axis_row(bmp, W);
    } else if (row < FIRST_PLOT_ROW + PLOT_ROWS) {
      write_plot_row(bmp, W, static_cast<int>(row - (FIRST_PLOT_ROW - 1)), ROW, MDAT, npoints, ICOL);
    } else if (row == FIRST_PLOT_ROW + PLOT_ROWS) {
      write_top_tick_row(bmp, W);
    } else if (row <= 424) {
      write_axis_row(bmp, W);
    } else {
      bmp.fill(BACK, W);
    }
  }
  bmp.close();
}

}  // namespace batchrect
