// The numbers a record begins with, separated as a free-form read separates them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "row_name.h"
#include "textio/leading_reals.h"

namespace batchrect::textio {
namespace {

// Runs leading_reals over a table of records and compares the numbers it finds at the start of
// each. A row is used twice, once with a buffer to fill and once with a null pointer that only
// asks for the count, and both calls must agree.
struct Leading {
  const char* what;
  std::string record;
  // Also the size of the buffer, so no more values than this may be stored.
  std::size_t at_most;
  std::vector<double> numbers;
};

void PrintTo(const Leading& row, std::ostream* os) { *os << row.what; }

class LeadingReals : public ::testing::TestWithParam<Leading> {};

TEST_P(LeadingReals, AreThoseTheReaderTakes) {
  const Leading& c = GetParam();
  // No row expects -7.0, so an element counted but never written shows up as a difference.
  std::vector<double> got(c.at_most, -7.0);
  got.resize(leading_reals(c.record, got.data(), c.at_most));
  EXPECT_EQ(got, c.numbers);
  EXPECT_EQ(leading_reals(c.record, nullptr, c.at_most), c.numbers.size());
}

// Repeats are expanded before the limit applies: 10*1.0 with a limit of 4 gives four ones. Nulls,
// texts and slashes end the list without adding to it.
INSTANTIATE_TEST_SUITE_P(
    Table, LeadingReals,
    ::testing::Values(
        Leading{"blanks tabs and commas", " 1.5\t2,3 , 4", 9, {1.5, 2.0, 3.0, 4.0}},
        Leading{"cut at the count asked", "1 2 3 4", 2, {1.0, 2.0}},
        Leading{"a repeat count stands for its values", "3*0.5 2", 9, {0.5, 0.5, 0.5, 2.0}},
        Leading{"a repeat count cut at the count asked", "10*1.0 80.0 grad C", 4, {1.0, 1.0, 1.0, 1.0}},
        Leading{"the first text ends them", "12.0 80.00 grad 5", 9, {12.0, 80.0}},
        Leading{"a text first gives none", "notes: 2 cuts later", 9, {}},
        Leading{"a quoted number is a text", "'20.0' 4", 9, {}},
        Leading{"a quoted text with blanks is one value", "'a b' 4", 9, {}},
        Leading{"an open quote ends them", "1 'a b", 9, {1.0}},
        Leading{"a slash ends them", "1 2 / 3", 9, {1.0, 2.0}},
        Leading{"a null value ends them", "1,,3", 9, {1.0}},
        Leading{"r nulls end them", "1 2* 3", 9, {1.0}},
        Leading{"an empty record has none", "", 9, {}},
        Leading{"exponents as the reader takes them", "1.0D2 -2E-1", 9, {100.0, -0.2}}),
    ::batchrect::testing::RowName());

}  // namespace
}  // namespace batchrect::textio
