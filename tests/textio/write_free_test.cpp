// Free-form records: default fields, the leading blank and the 80-character rule.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "record_capture.h"
#include "row_name.h"
#include "textio/write.h"

namespace batchrect::textio {
namespace {

using ::batchrect::testing::Capture;
using ::batchrect::testing::RowName;
using Records = std::vector<std::string>;

// Collects what write_free emits for one value list, one string per record, so a test compares the
// whole vector and notices a missing or extra record as well as wrong text. The blank that opens a
// record is part of each string; the fields then follow with nothing added between them.
Records free_records(std::initializer_list<Value> values) {
  Capture out;
  write_free(out, values);
  return out.records;
}

// The blank opening the record is left out of field, so blanks at its front belong to the field's
// own fixed width.
struct DefaultField {
  const char* what;
  Value value;
  const char* field;  // the record is one blank and this field
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DefaultField. Without it a failing row would be dumped as raw bytes.
void PrintTo(const DefaultField& row, std::ostream* os) { *os << row.what; }

class FreeField : public ::testing::TestWithParam<DefaultField> {};

TEST_P(FreeField, OneValueRecord) {
  const DefaultField& c = GetParam();
  EXPECT_EQ(free_records({c.value}), Records{std::string(" ") + c.field});
}

// A field's width depends on the kind alone: 5, 7 and 12 columns for integers of one, two and four
// bytes, 2 for a logical, 24 for a double, 15 for a single. Fixed form ends in blanks where the
// exponent would stand, five for a double and four for a single, so both forms line up. The lowest
// four-byte integer is written as a subtraction because 2147483648 does not fit an int before the
// minus is applied.
INSTANTIATE_TEST_SUITE_P(
    Kinds, FreeField,
    ::testing::Values(DefaultField{"most negative of one byte", Value::I1(-128), " -128"},
                      DefaultField{"integer of two bytes", Value::I2(1500), "   1500"},
                      DefaultField{"most negative of four bytes", Value::I4(-2147483647 - 1), " -2147483648"},
                      DefaultField{"true", Value::L(true), " T"},
                      DefaultField{"false", Value::L(false), " F"},
                      DefaultField{"double", Value::R8(50.0), "   50.0000000000000     "},
                      DefaultField{"negative double", Value::R8(-28.0), "  -28.0000000000000     "},
                      DefaultField{"double with decimals", Value::R8(123.456), "   123.456000000000     "},
                      DefaultField{"zero double", Value::R8(0.0), "   0.00000000000000     "},
                      DefaultField{"negative zero double", Value::R8(-0.0), "   0.00000000000000     "},
                      // the fixed or exponent form follows the value rounded to 15 digits
                      DefaultField{"double just below a tenth rounds to the fixed form", Value::R8(0.09999999999999999), "  0.100000000000000     "},
                      DefaultField{"double below a tenth in exponent form", Value::R8(0.05), "  0.500000000000000E-001"},
                      DefaultField{"double rounding to a sixteen digit whole in exponent form", Value::R8(999999999999999.9), "  0.100000000000000E+016"},
                      DefaultField{"tiny negative double", Value::R8(-1.5e-300), " -0.150000000000000E-299"},
                      DefaultField{"negative single", Value::R4(-1.0f), "  -1.000000    "},
                      DefaultField{"zero single", Value::R4(0.0f), "   0.000000    "},
                      DefaultField{"largest whole single in fixed form", Value::R4(9999999.0f), "   9999999.    "},
                      DefaultField{"ten million single in exponent form", Value::R4(1.0e7f), "  0.1000000E+08"},
                      DefaultField{"single below a tenth in exponent form", Value::R4(0.05f), "  0.5000000E-01"}),
    RowName());

TEST(WriteFree, FieldsFollowOneAnother) {
  // The opening blank comes once per record, not once per field: blank, 20 characters of text,
  // then three fields of 7 columns. Blanks inside the text are kept as given.
  EXPECT_EQ(free_records({Value::T(" TIME PROGRAM BEGIN "), Value::I2(23), Value::I2(59), Value::I2(28)}),
            Records{"  TIME PROGRAM BEGIN      23     59     28"});
  EXPECT_EQ(free_records({Value::T(" PHLEGM IS LESS THAN VAPOOR  "), Value::R8(45.0), Value::R8(50.0)}),
            Records{"  PHLEGM IS LESS THAN VAPOOR     45.0000000000000        50.0000000000000     "});
  EXPECT_EQ(free_records({Value::T("  VAPOR ")}), Records{"   VAPOR "});
  EXPECT_EQ(free_records({}), Records{""});
}

TEST(WriteFree, ValuePastColumn80StartsANewRecord) {
  // The first two values fill 1 + 14 + 24 = 39 columns. The 48 characters of the second text would
  // reach 87, so it moves whole to a new record, which gets its own opening blank.
  EXPECT_EQ(free_records({Value::T(" AFTER A TIME "), Value::R8(200.0),
                          Value::T(" THE QUANTITY IN THE CUBE WILL BE LESS THAN ZERO")}),
            (Records{"  AFTER A TIME    200.000000000000     ", "  THE QUANTITY IN THE CUBE WILL BE LESS THAN ZERO"}));
  // Here the number is what moves: 1 + 74 columns of text leave no room for 24 more. The single
  // then joins the double, since 1 + 24 + 15 is only 40.
  EXPECT_EQ(free_records({Value::T(" THE AMOUNT OF LIQUID IN THE COLLECTOR OR THE PROCESS TIME  LESS THAN ZERO"),
                          Value::R8(5.0), Value::R4(-1.0f)}),
            (Records{"  THE AMOUNT OF LIQUID IN THE COLLECTOR OR THE PROCESS TIME  LESS THAN ZERO",
                     "    5.00000000000000       -1.000000    "}));

  const Name20 names[4] = {make_name20("conc1.txt"), make_name20("out.txt"), make_name20("rep.txt"),
                           make_name20("chart.bmp")};
  // Passes the full array with its padding, because the column count depends on it.
  auto text = [](const Name20& n) { return Value::T(std::string_view(n.data(), n.size())); };
  // Three names take 1 + 60 = 61 columns and a fourth would end at 81, one too many.
  EXPECT_EQ(free_records({text(names[0]), text(names[1]), text(names[2]), text(names[3])}),
            (Records{" conc1.txt           out.txt             rep.txt             ", " chart.bmp           "}));

  // Exactly 80 characters still fit.
  const std::string text55(55, 'x');
  // 1 + 55 + 12 + 12 is exactly 80, so the second integer stays and the third starts a record.
  const Records split = free_records({Value::T(text55), Value::I4(1), Value::I4(2), Value::I4(3)});
  // Has to be fatal, as the lines below index both records.
  ASSERT_EQ(split.size(), 2u);
  EXPECT_EQ(split[0], " " + text55 + "           1           2");
  EXPECT_EQ(split[1], "            3");
}

TEST(Name20, TrimmedAndPadded) {
  EXPECT_EQ(trimmed(make_name20("rep.txt")), "rep.txt");
  // The length is given explicitly because the 20 characters fill the array and no terminator is
  // relied on.
  EXPECT_EQ(std::string(make_name20("ab").data(), 20), "ab" + std::string(18, ' '));
  // Longer names are cut without an error: of 26 letters the first 20 remain, a to t.
  EXPECT_EQ(trimmed(make_name20("abcdefghijklmnopqrstuvwxyz")), "abcdefghijklmnopqrst");
  EXPECT_EQ(trimmed(make_name20("")), "");
}

}  // namespace
}  // namespace batchrect::textio
