// Records written under a layout: where the value list ends them, the reversion
// at the final parenthesis, slashes, and the records of the program's own layouts.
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

// Returns 1.0, 2.0 and so on up to n. The values hardly matter to the length tests, since a
// numeric field fills its declared width whatever it holds; the count decides where the list ends.
std::vector<double> stage_values(std::size_t n) {
  std::vector<double> v;
  for (std::size_t k = 1; k <= n; ++k) v.push_back(static_cast<double>(k));
  return v;
}

// One row pairs a layout and a number of values with the expected length of each record in order,
// so the size of lengths also fixes how many records are written. A 0 stands for an empty record.
struct EndOfList {
  const char* what;
  const char* layout;
  std::size_t values;
  std::vector<std::size_t> lengths;  // of the records written
};

void PrintTo(const EndOfList& row, std::ostream* os) { *os << row.what; }

class ListEnd : public ::testing::TestWithParam<EndOfList> {};

// Only lengths are compared, which is enough to show where writing stopped and where a new record
// began; the text itself is checked in the WriteLayout tests.
TEST_P(ListEnd, RecordLengths) {
  const EndOfList& c = GetParam();
  Capture out;
  const std::vector<double> v = stage_values(c.values);
  write_layout(out, Layout(c.layout), v.data(), v.size());
  std::vector<std::size_t> lengths;
  for (const std::string& r : out.records) lengths.push_back(r.size());
  EXPECT_EQ(lengths, c.lengths) << c.layout << " with " << c.values;
}

// Lengths add up from the layout: ten values of (1X,E14.8,1X) after 2X give 2 + 10 * 16 = 162.
// With an eleventh value, F8.2, 1X and the six letters add 15 for 177. Nine values in the '|'
// layout use five in the first pass, 2 + 15 + 1 + 8 = 26, then two per repeat of the last group, 8
// each. With no values the first repetition is still entered, so 2X and 1X are written before the
// first field stops the record at 3.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ListEnd,
    ::testing::Values(
        // blanks after the last field of a repetition are written; the next repetition is not begun
        EndOfList{"ten values of a fifteen group", "(2X,15(1X,E14.8,1X))", 10, {162}},
        EndOfList{"ten values of a twenty group", "(20(1X,E14.8,1X))", 10, {160}},
        EndOfList{"four values of a ten group", "(2X,10(2X,F14.4))", 4, {66}},
        EndOfList{"three values of a ten group", "(2X,10(2X,F14.4))", 3, {50}},
        EndOfList{"ten stage values before the temperature", "(2X,10(1X,E14.8,1X),F8.2,1X,'grad C')", 10, {162}},
        EndOfList{"ten stage values and the temperature", "(2X,10(1X,E14.8,1X),F8.2,1X,'grad C')", 11, {177}},
        // values left at the final parenthesis: the last top-level group again
        EndOfList{"reversion to the last group", "(20(1X,E14.8,1X))", 25, {320, 80}},
        EndOfList{"reversion to the last top level group", "(2X,3(1X,F4.1),'|',2(F4.1))", 9, {26, 8, 8}},
        EndOfList{"reversion of a one field layout", "(1X,F4.1)", 3, {5, 5, 5}},
        // a layout ending in a slash ends with an empty record
        EndOfList{"final slash ends with an empty record", "(10(2X,F12.4),/)", 10, {140, 0}},
        EndOfList{"final slash then reversion", "(10(2X,F12.4),/)", 12, {140, 0, 28}},
        EndOfList{"no values", "(2X,15(1X,E14.8,1X))", 0, {3}}),
    RowName());

TEST(WriteLayout, TextOnlyLayoutWritesOneRecord) {
  Capture out;
  write_layout(out, Layout("(' FINAL CONCENTRATION VALUES')"), {});
  EXPECT_EQ(out.records, std::vector<std::string>{" FINAL CONCENTRATION VALUES"});
}

TEST(WriteLayout, SlashInTheMiddleAndAtTheEnd) {
  Capture out;
  // The final slash closes the first record and opens another, which is written although nothing
  // goes into it.
  write_layout(out, Layout("(' NUMBER OF COMPONENTS',I4,' NUMBER OF TAR ',I4,/)"),
               {Value::I4(10), Value::I4(6)});
  EXPECT_EQ(out.records, (std::vector<std::string>{" NUMBER OF COMPONENTS  10 NUMBER OF TAR    6", ""}));

  Capture two;
  // The factor 0.001f is a single widened to double, so the products are slightly off the decimal
  // value; four decimals hide that, and 1.0e-8 prints as 0.0000. The slash between commas splits
  // the output into two records.
  write_layout(two,
               Layout("(' QUANTITY IN A CUBE ',F8.4,'(kg), IN A CONTAINER ',F8.4,'(kg),  RETENTION ON TAR ',"
                      "F5.2,'(g)',/,' INITIAL TIME ',E13.5,' TIME FINISH ',E13.5)"),
               {Value::R8(4952.0 * 0.001f), Value::R8(static_cast<double>(1.0e-5f) * 0.001f), Value::R8(12.0),
                Value::R8(0.0), Value::R8(600.0)});
  EXPECT_EQ(two.records,
            (std::vector<std::string>{
                " QUANTITY IN A CUBE   4.9520(kg), IN A CONTAINER   0.0000(kg),  RETENTION ON TAR 12.00(g)",
                " INITIAL TIME   0.00000E+00 TIME FINISH   0.60000E+03"}));
}

TEST(WriteLayout, RecordsOfTheProgram) {
  struct Case {
    const char* layout;
    std::vector<Value> values;
    const char* expected;
  };
  // Some rows sit on an edge: 99.998 fills all 14 columns of E14.8, 100000.0 needs 11 characters
  // in F10.4 and so becomes ten asterisks, and a doubled quote inside a text yields one quote. The
  // balance row keeps the two blanks after its last field.
  const std::vector<Case> cases = {
      {"(' FLOW VAPOR,LIQUID (kg/min)',3(3X,E12.5),' TOTAL TAR  ',0P,I3,2X,E10.3)",
       {Value::R8(50.0 * 0.001f), Value::R8(45.0 * 0.001f), Value::R8(static_cast<double>(1.0e-5f) * 0.001f),
        Value::I4(6), Value::R8(12.0)},
       " FLOW VAPOR,LIQUID (kg/min)    0.50000E-01    0.45000E-01    0.10000E-07 TOTAL TAR    6   0.120E+02"},
      {"(' SUM CONC TAR ',2(1X,I3),' -- ',E14.8)", {Value::I4(1), Value::I4(4), Value::R8(99.998)},
       " SUM CONC TAR    1   4 -- 0.99998000E+02"},
      {"('  MAT. BALANCE ON BEGIN, ON END',2(2X,F12.4,2X))", {Value::R8(3000.0001), Value::R8(3000.0)},
       "  MAT. BALANCE ON BEGIN, ON END     3000.0001       3000.0000  "},
      {"(2X,F10.2,3X,F10.4,4X,F10.4,4X,F8.2,2X,I3)",
       {Value::R8(10.0), Value::R8(4902.0), Value::R8(50.0), Value::R8(77.17), Value::I4(1)},
       "       10.00    4902.0000       50.0000       77.17    1"},
      {"(2X,F10.2,3X,F10.4)", {Value::R8(0.0), Value::R8(100000.0)}, "        0.00   **********"},
      {"('IT''S',I2)", {Value::I4(7)}, "IT'S 7"},
  };
  for (const Case& c : cases) {
    Capture out;
    write_layout(out, Layout(c.layout), c.values.data(), c.values.size());
    // A wrong record count ends the whole test, so later cases are not run; the layout in the
    // message tells which one it was.
    ASSERT_EQ(out.records.size(), 1u) << c.layout;
    EXPECT_EQ(out.records[0], c.expected) << c.layout;
  }
}

TEST(Layout, ReversionPointIsTheLastTopLevelGroup) {
  // The result is an index into items(): 2X is item 0, so the group opens at 1. A layout with no
  // inner group gives -1, and leftover values then restart it from the beginning.
  EXPECT_EQ(Layout("(2X,15(1X,E14.8,1X))").reversion_point(), 1);
  EXPECT_EQ(Layout("(I4,2X)").reversion_point(), -1);
  const Layout nested("(1X,2(I2,3(I1)),I3)");
  // Stops before a negative index could reach items() below.
  ASSERT_GE(nested.reversion_point(), 0);
  EXPECT_EQ(nested.items()[nested.reversion_point()].op, Layout::Op::GroupOpen);
  // The count tells the groups apart: 2 is the outer one, 3 would be the group nested inside it.
  EXPECT_EQ(nested.items()[nested.reversion_point()].n, 2);
}

TEST(Layout, RefusesWhatItDoesNotUnderstand) {
  // These cover missing, unclosed and surplus parentheses, an unknown letter, F without decimals,
  // E with zero decimals, an unclosed text, and zero or negative counts and widths.
  for (const char* bad : {"I4", "(I4", "(I4))", "(Q4)", "(F8)", "(E10.0)", "('abc)", "(0X)", "(-2X)", "(I0)"}) {
    // The braces matter: Layout(bad) as a statement would declare a new variable called bad
    // instead of parsing the text.
    EXPECT_THROW(Layout{bad}, std::invalid_argument) << bad;
  }
}

TEST(WriteLayout, ValuesForALayoutWithoutFieldsAreAProgrammingError) {
  Capture out;
  // Going back over this layout could never use up the value, so the call has to throw rather than
  // repeat.
  EXPECT_THROW(write_layout(out, Layout("(' TEXT')"), {Value::I4(1)}), std::invalid_argument);
}

}  // namespace
}  // namespace batchrect::textio
