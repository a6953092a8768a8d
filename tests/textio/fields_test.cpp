// Iw, Fw.d and Ew.d fields, one value in a one-field layout.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "record_capture.h"
#include "row_name.h"
#include "textio/write.h"

namespace batchrect::textio {
namespace {

using ::batchrect::testing::Capture;
using ::batchrect::testing::RowName;

// Formats one value through a one-field layout and compares the single record that results. Three
// tables of integer, fixed and exponent fields feed the same parameterised test, which builds a
// Layout from the row's string, has write_layout apply it to the row's value and looks at what the
// Capture kept. Two plain tests after them cover the digits of single-precision values and values
// whose kind does not suit the field.
struct FieldCase {
  const char* what;
  const char* layout;
  Value value;
  const char* expected;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// FieldCase; without it a failing row would be shown as raw bytes.
void PrintTo(const FieldCase& row, std::ostream* os) { *os << row.what << " " << row.layout; }

class OneField : public ::testing::TestWithParam<FieldCase> {};

TEST_P(OneField, PrintsAsExpected) {
  const FieldCase& c = GetParam();
  Capture out;
  write_layout(out, Layout(c.layout), {c.value});
  // Stops the test here if there is no record, since the next line indexes the first one.
  ASSERT_EQ(out.records.size(), 1u);
  EXPECT_EQ(out.records[0], c.expected) << c.layout;
}

// Values stand at the right of the field, and one that needs more characters than the width fills
// it with asterisks: -10 takes three, so I2 gives "**", while -99 just fills I3. The most negative
// value is written as a difference because 2147483648 does not fit an int.
INSTANTIATE_TEST_SUITE_P(
    Integers, OneField,
    ::testing::Values(FieldCase{"negative", "(I4)", Value::I4(-12), " -12"},
                      FieldCase{"zero", "(I3)", Value::I4(0), "  0"},
                      FieldCase{"negative of two bytes fills the field", "(I3)", Value::I2(-99), "-99"},
                      FieldCase{"too large for the field", "(I2)", Value::I4(100), "**"},
                      FieldCase{"negative of one byte too large", "(I2)", Value::I1(-10), "**"},
                      FieldCase{"most negative of four bytes", "(I11)", Value::I4(-2147483647 - 1), "-2147483648"}),
    RowName());

// 100.0 with two decimals takes six characters, so F5.2 overflows and F6.2 just fits. The zero
// before the point is given up only for want of room: -0.5 is "-0.50" in five places, "-.50" in
// four and asterisks in three. Rounding looks at the exact binary value: 0.125 and 0.375 are true
// ties and go to the even digit, 0.12 and 0.38, while 0.35 is stored slightly below the tie and
// gives 0.3.
INSTANTIATE_TEST_SUITE_P(
    Fixed, OneField,
    ::testing::Values(FieldCase{"too large for the field", "(F5.2)", Value::R8(100.0), "*****"},
                      FieldCase{"just fits", "(F6.2)", Value::R8(100.0), "100.00"},
                      FieldCase{"leading blanks", "(F8.4)", Value::R8(4.952), "  4.9520"},
                      FieldCase{"zero", "(F10.2)", Value::R8(0.0), "      0.00"},
                      FieldCase{"negative zero prints as zero", "(F5.2)", Value::R8(-0.0), " 0.00"},
                      FieldCase{"negative rounding to zero keeps its sign", "(F5.2)", Value::R8(-0.001), "-0.00"},
                      FieldCase{"negative half", "(F5.2)", Value::R8(-0.5), "-0.50"},
                      FieldCase{"negative half without room for the leading zero", "(F4.2)", Value::R8(-0.5), "-.50"},
                      FieldCase{"half without room for the leading zero", "(F3.2)", Value::R8(0.5), ".50"},
                      FieldCase{"negative half without room for its sign", "(F3.2)", Value::R8(-0.5), "***"},
                      FieldCase{"exact half to even", "(F5.2)", Value::R8(0.125), " 0.12"},
                      FieldCase{"exact three eighths up", "(F5.2)", Value::R8(0.375), " 0.38"},
                      FieldCase{"binary value below the half rounds down", "(F4.1)", Value::R8(0.35), " 0.3"},
                      FieldCase{"single precision value of a double", "(F8.2)", Value::R8(-273.1499938964844), " -273.15"},
                      FieldCase{"no decimals keeps the point", "(F4.0)", Value::R8(2.5), "  2."},
                      FieldCase{"single precision four decimals", "(F12.4)", Value::R4(1260.0001f), "   1260.0001"}),
    RowName());

// The fraction lies from 0.1 up to 1, so 12.5 is 0.125 with exponent 2, and a carry raises the
// exponent: 0.99999999999 in eight digits becomes 0.1 with exponent 1. An exponent of three digits
// takes the place of the letter, as in 0.100+100. Scale factor 1P moves the point one place right
// and lowers the exponent to match, giving 1.2500E+01; on an F field it multiplies the printed
// value by ten, so 12.5 shows as 125.00.
INSTANTIATE_TEST_SUITE_P(
    Exponent, OneField,
    ::testing::Values(FieldCase{"half", "(E14.8)", Value::R8(0.5), "0.50000000E+00"},
                      FieldCase{"negative half without leading zero", "(E14.8)", Value::R8(-0.5), "-.50000000E+00"},
                      FieldCase{"twelve and a half", "(E13.5)", Value::R8(12.5), "  0.12500E+02"},
                      FieldCase{"rounds up to the next power", "(E14.8)", Value::R8(0.99999999999), "0.10000000E+01"},
                      FieldCase{"zero", "(E14.8)", Value::R8(0.0), "0.00000000E+00"},
                      FieldCase{"negative zero prints as zero", "(E14.8)", Value::R8(-0.0), "0.00000000E+00"},
                      FieldCase{"trailing zeros of the fraction", "(E14.8)", Value::R8(99.998), "0.99998000E+02"},
                      FieldCase{"exponent of two digits", "(E14.8)", Value::R8(1.2345678e-100), "0.12345678E-99"},
                      FieldCase{"exponent of three digits drops the letter", "(E14.8)", Value::R8(1.2345678e-101), "0.12345678-100"},
                      FieldCase{"negative with exponent of three digits", "(E14.8)", Value::R8(-1.2345678e-101), "-.12345678-100"},
                      FieldCase{"positive exponent of three digits", "(E10.3)", Value::R8(1.0e99), " 0.100+100"},
                      FieldCase{"rounds up to exponent of three digits", "(E10.3)", Value::R8(9.9999e98), " 0.100+100"},
                      FieldCase{"exact half to even", "(E10.2)", Value::R8(0.125), "  0.12E+00"},
                      FieldCase{"no room for the leading zero", "(E6.1)", Value::R8(0.5), ".5E+00"},
                      FieldCase{"too narrow", "(E5.1)", Value::R8(0.5), "*****"},
                      FieldCase{"scale factor one", "(1PE11.4)", Value::R8(12.5), " 1.2500E+01"},
                      FieldCase{"scale factor minus one", "(-1PE11.4)", Value::R8(12.5), " 0.0125E+03"},
                      FieldCase{"scale factor on a fixed field", "(1PF6.2)", Value::R8(12.5), "125.00"}),
    RowName());

TEST(FieldLayout, RealsOfSinglePrecisionPrintTheirExactValue) {
  // 0.001 in single precision is 0.0010000000474974513: its ninth digit shows.
  Capture out;
  // Nine digits are enough to tell the stored value from the decimal 0.001, which would print as
  // 0.100000000E-02.
  write_layout(out, Layout("(E15.9)"), {Value::R4(0.001f)});
  EXPECT_EQ(out.records.at(0), "0.100000005E-02");
}

TEST(FieldLayout, ValueOfTheWrongKindIsAProgrammingError) {
  Capture out;
  // No conversion takes place between kinds, not even from integer to real. The exception is not
  // an IoError, so a handler for file problems does not catch it as one.
  EXPECT_THROW(write_layout(out, Layout("(I4)"), {Value::R8(1.0)}), std::invalid_argument);
  EXPECT_THROW(write_layout(out, Layout("(F8.2)"), {Value::I4(1)}), std::invalid_argument);
  EXPECT_THROW(write_layout(out, Layout("(E14.8)"), {Value::T("x")}), std::invalid_argument);
}

}  // namespace
}  // namespace batchrect::textio
