// A failed read says where: the line and column of the file, the variable being read
// with its type, and the text found there (or that the file ended). The message of
// the record facility itself stays as it is.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "row_name.h"
#include "temp_file.h"
#include "textio/channel.h"
#include "textio/io_error.h"

namespace batchrect::textio {
namespace {

// A header-like statement, then a name, then a stage of a concentration file.
struct Variables {
  std::int32_t ntar = 0;
  double lz = 0;
  std::int16_t ncalc = 0;
  // One byte wide, so the 300 in the table is a well-formed integer that is still out of range.
  std::int8_t mode = 0;
  bool newchart = false;
  Name20 name{};
  double conc[3] = {};
};

struct Located {
  const char* what;
  // A std::string rather than a char pointer, because one row holds a NUL.
  std::string bytes;
  IoProblem problem;
  std::string where;  // after "FILE:"
};

void PrintTo(const Located& row, std::ostream* os) { *os << row.what; }

// TestWithParam would bring in a second testing::Test base beside that of TempFolder, so only the
// parameter interface is added.
class ReadingLocation : public testing::TempFolder, public ::testing::WithParamInterface<Located> {
 protected:
  // Three statements, each starting on a fresh record. A row's file has to satisfy the earlier
  // ones before its fault can be met in a later one.
  static void read_all(InChannel& in, Variables& v) {
    in.read_free({Target::I4(v.ntar).named("NTAR"), Target::R8(v.lz).named("LZ"),
                  Target::I2(v.ncalc).named("NCALC"), Target::I1(v.mode).named("MODE"),
                  Target::L(v.newchart).named("NEWCHART")});
    in.read_free({Target::T(v.name).named("CONC_IN")});
    // The two numbers after the name are the element and the stage, so the last target is reported
    // as "CONC(3) of stage 2".
    in.read_free({Target::R8(v.conc[0]).named("CONC", 1, 2), Target::R8(v.conc[1]).named("CONC", 2, 2),
                  Target::R8(v.conc[2]).named("CONC", 3, 2)});
  }
};

TEST_P(ReadingLocation, NamesLineColumnVariableAndText) {
  const Located& c = GetParam();
  InChannel in(5);
  in.open_existing(make("in.txt", c.bytes));
  Variables v;
  try {
    read_all(in, v);
    FAIL() << "no error";
  } catch (const IoError& e) {
    EXPECT_EQ(e.problem(), c.problem);
    // what() keeps the short message with unit and file; the place is found only in
    // located_text().
    EXPECT_EQ(std::string(e.what()), io_message(c.problem, 5, path("in.txt")));
    EXPECT_EQ(e.located_text(), path("in.txt") + ":" + c.where);
  }
}

const std::string kHeader = "5 12.0 1 0 T\n";

// Lines and columns count from 1 and point at the start of the value, its opening quote included:
// in "5 x 1 0 T" the x is at 1:3. At the end of the file the place is one past the last character,
// so "5 12.0 1" gives 1:9, but 2:1 if a line end follows. The byte-order mark takes no column. A
// value of 51 characters is shown as its first 40 and three dots. A record too long is reported at
// the first column beyond the bound, 1048576 + 1.
INSTANTIATE_TEST_SUITE_P(
    Table, ReadingLocation,
    ::testing::Values(
        Located{"letter for a real", "5 x 1 0 T\n", IoProblem::Conversion, "1:3: LZ (real): cannot read \"x\""},
        Located{"integer beyond one byte, lines later", "5 12.0\n\n  1 300 T\n", IoProblem::Conversion,
                "3:5: MODE (integer): \"300\" is out of range"},
        Located{"bad logical", "5 12.0 1 0 Q\n", IoProblem::Syntax, "1:12: NEWCHART (logical): cannot read \"Q\""},
        Located{"bad repeat count", "5 12.0 0*3 0 T\n", IoProblem::Syntax,
                "1:8: NCALC (integer): cannot read \"0*3\""},
        Located{"end after a line end", "5 12.0 1\n", IoProblem::EndOfFile, "2:1: MODE (integer): the file ends here"},
        Located{"end without a line end", "5 12.0 1", IoProblem::EndOfFile,
                "1:9: MODE (integer): the file ends here"},
        Located{"empty file", "", IoProblem::EndOfFile, "1:1: NTAR (integer): the file ends here"},
        Located{"CR LF line ends", "5\r\n12.0 x\r\n", IoProblem::Conversion,
                "2:6: NCALC (integer): cannot read \"x\""},
        Located{"byte-order mark, then a bad value", "\xEF\xBB\xBFx\n", IoProblem::Conversion,
                "1:1: NTAR (integer): cannot read \"x\""},
        Located{"name with a control character", kHeader + "  'conc\x01.txt' rest\n", IoProblem::Conversion,
                "2:3: CONC_IN (text): \"'conc\\x01.txt'\" holds a control character"},
        Located{"name with a NUL", kHeader + std::string("conc\0.txt\n", 10), IoProblem::Conversion,
                "2:1: CONC_IN (text): \"conc\\x00.txt\" holds a control character"},
        Located{"unclosed apostrophe", kHeader + "'conc1.txt\n", IoProblem::Syntax,
                "2:1: CONC_IN (text): cannot read \"'conc1.txt\""},
        Located{"a stage's value", kHeader + "c1.txt\n2.0 3.0\n 4.0.0\n", IoProblem::Conversion,
                "4:2: CONC(3) of stage 2 (real): cannot read \"4.0.0\""},
        Located{"a long value is shown cut", kHeader + "c1.txt\n1 2 " + std::string(50, '9') + "x\n",
                IoProblem::Conversion,
                "3:5: CONC(3) of stage 2 (real): cannot read \"" + std::string(40, '9') + "...\""},
        Located{"a record beyond the bound", kHeader + "c1.txt\n" + std::string(kMaxInputRecord + 1, ' ') + "\n",
                IoProblem::RecordTooLong,
                "3:1048577: CONC(1) of stage 2 (real): a record longer than 1048576 characters"},
        Located{"a file without line ends beyond the bound", std::string(3 * kMaxInputRecord, '7'),
                IoProblem::RecordTooLong, "1:1048577: NTAR (integer): a record longer than 1048576 characters"}),
    ::batchrect::testing::RowName());

class ReadingBounds : public testing::TempFolder {};

TEST_F(ReadingBounds, ByteOrderMarkOnlyAtTheStartAndRecordsUpToTheBound) {
  InChannel in(7);
  // The longest record accepted, with a CR LF line end; the byte-order mark does not count.
  const std::string longest = "1" + std::string(kMaxInputRecord - 2, ' ') + "2";
  // The first record is a 1, blanks and a 2, exactly kMaxInputRecord characters, so neither the
  // mark nor the CR may be counted. The last literal is split because "\xBF4" would be taken as
  // one longer hexadecimal escape.
  in.open_existing(make("in.txt", "\xEF\xBB\xBF" + longest + "\r\n3\n\xEF\xBB\xBF" "4\n"));
  std::int32_t a = 0, b = 0, c = 0, d = 0;
  // The two values sit at the very ends of the record, so b is right only if the whole of it was
  // kept.
  in.read_free({Target::I4(a), Target::I4(b)});
  in.read_free({Target::I4(c)});
  EXPECT_EQ(a, 1);
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  // Further on, the mark is a character like any other: no number.
  EXPECT_THROW(in.read_free({Target::I4(d)}), IoError);
}

}  // namespace
}  // namespace batchrect::textio
