// Free-form reading: separators, records, repeats, nulls, slashes, texts, logicals,
// numbers and every way a read can fail.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <string>

#include "temp_file.h"
#include "textio/channel.h"
#include "textio/io_error.h"

namespace batchrect::textio {
namespace {

// Reads small files back through InChannel::read_free, which fills a list of typed targets from
// free-form records. One call acts as one read statement: it goes on to further records until its
// list is satisfied or a slash ends it, and the next call starts on a fresh record, so the order
// of calls must follow the lines of the file. Accepted input is mostly read through open() and the
// shared in_, while problem_reading() uses a channel of its own and returns the problem that a
// single target meets.
class ReadFree : public testing::TempFolder {
 protected:
  InChannel& open(const std::string& bytes) {
    in_.open_existing(make("in.txt", bytes));
    return in_;
  }
  // The problem a read of one target of the given kind meets on this file.
  IoProblem problem_reading(const std::string& bytes, Target target) {
    // A separate channel and file name let a test call this while in_ is still open on its own
    // file.
    InChannel in(5);
    in.open_existing(make("bad.txt", bytes));
    try {
      in.read_free({target});
    } catch (const IoError& e) {
      EXPECT_EQ(e.unit(), 5);
      EXPECT_NE(std::string(e.what()).find(", unit 5, file " + path("bad.txt")), std::string::npos) << e.what();
      return e.problem();
    }
    ADD_FAILURE() << "no error reading '" << bytes << "'";
    // Reached only after the failure above is recorded. No case expects this value of a read, so
    // the caller's comparison fails as well.
    return IoProblem::WriteError;
  }
  InChannel in_{7};
};

TEST_F(ReadFree, ListContinuesOnFurtherRecordsAndSkipsTheRestOfTheLast) {
  InChannel& in = open("1, 2\n3 4 comment\n5 , 6,7\t8\n");
  std::int32_t a = 0, b = 0, c = 0;
  // Takes 1 and 2 from the first record and 3 from the second. The rest, "4 comment", is dropped,
  // so the next call begins at 5.
  in.read_free({Target::I4(a), Target::I4(b), Target::I4(c)});
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, 2, 3}));
  std::int32_t d = 0, e = 0, f = 0, g = 0;
  in.read_free({Target::I4(d), Target::I4(e), Target::I4(f), Target::I4(g)});
  EXPECT_EQ((std::vector<int>{d, e, f, g}), (std::vector<int>{5, 6, 7, 8}));
}

TEST_F(ReadFree, RepeatsNullsAndSlash) {
  InChannel& in = open("3*7 2* 4\n1,,3\n,2\n1 / 9\n5\n2*0.5 / \n");
  // A null leaves its variable as it was, so a -1 that survives marks a target that was passed
  // over.
  std::int32_t v[6] = {-1, -1, -1, -1, -1, -1};
  in.read_free({Target::I4(v[0]), Target::I4(v[1]), Target::I4(v[2]), Target::I4(v[3]), Target::I4(v[4]),
                Target::I4(v[5])});
  // 3*7 gives three sevens, 2* stands for two nulls and 4 goes to the last target.
  EXPECT_EQ((std::vector<int>(v, v + 6)), (std::vector<int>{7, 7, 7, -1, -1, 4}));

  std::int32_t a = -1, b = -1, c = -1;
  in.read_free({Target::I4(a), Target::I4(b), Target::I4(c)});  // 1,,3
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, -1, 3}));
  a = b = -1;
  in.read_free({Target::I4(a), Target::I4(b)});  // ,2
  // A comma at the start of a record has a null before it.
  EXPECT_EQ((std::vector<int>{a, b}), (std::vector<int>{-1, 2}));
  a = b = c = -1;
  in.read_free({Target::I4(a), Target::I4(b), Target::I4(c)});  // 1 / 9
  // The slash ends the statement: b and c keep their values and the 9 is never assigned.
  EXPECT_EQ((std::vector<int>{a, b, c}), (std::vector<int>{1, -1, -1}));
  in.read_free({Target::I4(a)});  // the statement after a slash starts on the next record
  EXPECT_EQ(a, 5);
  double x = 0, y = 0, z = -1;
  // The repeat fills x and y, then the slash leaves z alone.
  in.read_free({Target::R8(x), Target::R8(y), Target::R8(z)});
  EXPECT_EQ(x, 0.5);
  EXPECT_EQ(y, 0.5);
  EXPECT_EQ(z, -1);
}

TEST_F(ReadFree, TextsQuotedOrNotAreCutOrPadded) {
  // Inside quotes a doubled quote stands for one, and blanks and commas belong to the text.
  // Outside them a blank, comma or slash ends it.
  InChannel& in = open("'it''s a, b' \"say \"\"x\"\"\" conc1.txt,abcdefghijklmnopqrstuvwxyz\n"
                       "'' 2*ab/\n");
  Name20 n[4];
  in.read_free({Target::T(n[0]), Target::T(n[1]), Target::T(n[2]), Target::T(n[3])});
  EXPECT_EQ(trimmed(n[0]), "it's a, b");
  EXPECT_EQ(trimmed(n[1]), "say \"x\"");
  EXPECT_EQ(std::string(n[2].data(), 20), "conc1.txt           ");
  // A text of 26 letters is cut to the 20 characters of the name without an error.
  EXPECT_EQ(std::string(n[3].data(), 20), "abcdefghijklmnopqrst");
  // Targets of four characters have no terminating NUL, so the comparisons below give the length.
  char s[3][4];
  in.read_free({Target::T(s[0], 4), Target::T(s[1], 4), Target::T(s[2], 4)});
  // An empty quoted text is a value, not a null: it overwrites the target with blanks.
  EXPECT_EQ(std::string(s[0], 4), "    ");
  EXPECT_EQ(std::string(s[1], 4), "ab  ");
  EXPECT_EQ(std::string(s[2], 4), "ab  ");
}

TEST_F(ReadFree, Logicals) {
  InChannel& in = open("T .f t F .True. FALSE\n");
  // Each element starts as the opposite of what is expected, so a target left unwritten would
  // show.
  bool v[6] = {false, true, false, true, false, true};
  in.read_free({Target::L(v[0]), Target::L(v[1]), Target::L(v[2]), Target::L(v[3]), Target::L(v[4]),
                Target::L(v[5])});
  EXPECT_EQ((std::vector<bool>(v, v + 6)), (std::vector<bool>{true, false, true, false, true, false}));
}

TEST_F(ReadFree, NumbersOfEveryForm) {
  InChannel& in = open("1.5D2 2.5d-1 0.12345678-100 3 -4.E1 .5 +7e+1 1.5+3\n-128 127 -32768 1.00000005960464477539062501\n");
  double r[8];
  in.read_free({Target::R8(r[0]), Target::R8(r[1]), Target::R8(r[2]), Target::R8(r[3]), Target::R8(r[4]),
                Target::R8(r[5]), Target::R8(r[6]), Target::R8(r[7])});
  EXPECT_EQ(r[0], 150.0);
  EXPECT_EQ(r[1], 0.25);
  // The exponent letter may be missing when a sign follows the digits: 0.12345678-100 is read as
  // 0.12345678e-100, and 1.5+3 below as 1500.
  EXPECT_EQ(r[2], 0.12345678e-100);
  EXPECT_EQ(r[3], 3.0);
  EXPECT_EQ(r[4], -40.0);
  EXPECT_EQ(r[5], 0.5);
  EXPECT_EQ(r[6], 70.0);
  EXPECT_EQ(r[7], 1500.0);
  std::int8_t i1a = 0, i1b = 0;
  std::int16_t i2 = 0;
  float f = 0;
  // These are the limits of the small integers, which must be accepted; the failure table below
  // goes one beyond them.
  in.read_free({Target::I1(i1a), Target::I1(i1b), Target::I2(i2), Target::R4(f)});
  EXPECT_EQ(i1a, -128);
  EXPECT_EQ(i1b, 127);
  EXPECT_EQ(i2, -32768);
  // Just above the midpoint of 1 and the next single: rounded once, it goes up;
  // through a double it would land on the midpoint and go to 1.
  EXPECT_EQ(f, std::nextafter(1.0f, 2.0f));
}

TEST_F(ReadFree, EachFailureNamesItsProblem) {
  struct Bad {
    const char* bytes;
    Target target;
    IoProblem problem;
  };
  // The targets refer to these variables, so they must live as long as the table does.
  std::int8_t i1 = 0;
  std::int16_t i2 = 0;
  std::int32_t i4 = 0;
  float r4 = 0;
  double r8 = 0;
  bool l = false;
  Name20 name;
  // A value that does not fit or suit its variable is a Conversion problem: 128 exceeds one signed
  // byte, and 1e39 exceeds single precision though a double could hold it. Bad logicals, quotes
  // that are not closed properly and a repeat count of zero are Syntax. Empty records are passed
  // over, so a file of nothing else is EndOfFile.
  const Bad cases[] = {
      {"128\n", Target::I1(i1), IoProblem::Conversion},
      {"-129\n", Target::I1(i1), IoProblem::Conversion},
      {"32768\n", Target::I2(i2), IoProblem::Conversion},
      {"2147483648\n", Target::I4(i4), IoProblem::Conversion},
      {"1.5\n", Target::I4(i4), IoProblem::Conversion},
      {"12abc\n", Target::I4(i4), IoProblem::Conversion},
      {"'5'\n", Target::I4(i4), IoProblem::Conversion},
      {"abc\n", Target::R8(r8), IoProblem::Conversion},
      {"1.0E\n", Target::R8(r8), IoProblem::Conversion},
      {"inf\n", Target::R8(r8), IoProblem::Conversion},
      {"1e999\n", Target::R8(r8), IoProblem::Conversion},
      {"1e39\n", Target::R4(r4), IoProblem::Conversion},
      {"X\n", Target::L(l), IoProblem::Syntax},
      {".x\n", Target::L(l), IoProblem::Syntax},
      {"'abc\n", Target::T(name), IoProblem::Syntax},
      {"'abc'd\n", Target::T(name), IoProblem::Syntax},
      {"0*5\n", Target::I4(i4), IoProblem::Syntax},
      {"", Target::I4(i4), IoProblem::EndOfFile},
      {"\n\n", Target::I4(i4), IoProblem::EndOfFile},
  };
  for (const Bad& c : cases) {
    EXPECT_EQ(problem_reading(c.bytes, c.target), c.problem) << c.bytes;
  }
}

TEST_F(ReadFree, EndOfFileBeforeTheListIsSatisfied) {
  InChannel& in = open("1 2\n");
  std::int32_t a = 0, b = 0, c = 0;
  try {
    // Two values for three targets: the search for c goes on past the line end and meets the end
    // of the file.
    in.read_free({Target::I4(a), Target::I4(b), Target::I4(c)});
    FAIL() << "read past the end";
  } catch (const IoError& e) {
    EXPECT_EQ(e.problem(), IoProblem::EndOfFile);
    EXPECT_EQ(std::string(e.what()), "end-of-file during read, unit 7, file " + path("in.txt"));
  }
}

TEST_F(ReadFree, LineEndsLfCrLfOrNone) {
  InChannel& in = open("1\r\nab\r\n\r\n2\n3");
  std::int32_t a = 0, b = 0, c = 0;
  Name20 name;
  in.read_free({Target::I4(a)});
  in.read_free({Target::T(name)});
  in.read_free({Target::I4(b)});  // an empty record is passed over
  in.read_free({Target::I4(c)});  // a final line without its end
  EXPECT_EQ(a, 1);
  // The CR belongs to the line end; otherwise it would be the third character of the name.
  EXPECT_EQ(std::string(name.data(), 20), "ab" + std::string(18, ' '));
  EXPECT_EQ(b, 2);
  EXPECT_EQ(c, 3);
  // The unterminated 3 counted as a full record, so only this read finds the end.
  EXPECT_THROW(in.read_free({Target::I4(a)}), IoError);
}

TEST_F(ReadFree, BinaryBytesAreValuesLikeAnyOther) {
  // Bytes beyond ASCII are characters of a name like any other; numbers refuse them.
  const std::string bytes("\xff\x80z\xe9q 7\n\0\0\0", 11);
  InChannel& in = open(bytes);
  Name20 name;
  std::int32_t n = 0;
  in.read_free({Target::T(name), Target::I4(n)});
  EXPECT_EQ(std::string(name.data(), 5), "\xff\x80z\xe9q");
  EXPECT_EQ(n, 7);
  // The same first value that passed as a name is refused as a number.
  EXPECT_EQ(problem_reading(bytes, Target::I4(n)), IoProblem::Conversion);
  double x = 0;
  // NUL bytes are neither blanks nor an end of file; they form a value that is no number.
  EXPECT_EQ(problem_reading(std::string("\0\0\0", 3), Target::R8(x)), IoProblem::Conversion);
}

TEST_F(ReadFree, NamesWithControlCharactersAreRefused) {
  // A NUL would cut the name where the C library opens it: another file would be opened.
  Name20 name;
  // The first string gives its length because construction from a plain literal would stop at the
  // NUL. A tab separates values outside quotes, but inside them it is part of the name and so
  // refused.
  for (const std::string& bytes : {std::string("'conc\0.txt'\n", 12), std::string("a\x01b\n"),
                                  std::string("'a\tb'\n"), std::string("ab\x7f\n")}) {
    EXPECT_EQ(problem_reading(bytes, Target::T(name)), IoProblem::Conversion) << bytes;
  }
}

}  // namespace
}  // namespace batchrect::textio
