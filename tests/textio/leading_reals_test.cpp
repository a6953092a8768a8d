// The numbers a record begins with, separated as a free-form read separates them.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "textio/leading_reals.h"

namespace batchrect::textio {
namespace {

struct Leading {
  const char* name;
  std::string record;
  std::size_t at_most;
  std::vector<double> numbers;
};

void PrintTo(const Leading& row, std::ostream* os) { *os << row.name; }

class LeadingReals : public ::testing::TestWithParam<Leading> {};

TEST_P(LeadingReals, AreThoseTheReaderTakes) {
  const Leading& c = GetParam();
  std::vector<double> got(c.at_most, -7.0);
  got.resize(leading_reals(c.record, got.data(), c.at_most));
  EXPECT_EQ(got, c.numbers);
  EXPECT_EQ(leading_reals(c.record, nullptr, c.at_most), c.numbers.size());
}

INSTANTIATE_TEST_SUITE_P(
    Table, LeadingReals,
    ::testing::Values(
        Leading{"blanks_tabs_and_commas", " 1.5\t2,3 , 4", 9, {1.5, 2.0, 3.0, 4.0}},
        Leading{"cut_at_the_count_asked", "1 2 3 4", 2, {1.0, 2.0}},
        Leading{"a_repeat_count_stands_for_its_values", "3*0.5 2", 9, {0.5, 0.5, 0.5, 2.0}},
        Leading{"a_repeat_count_cut_at_the_count_asked", "10*1.0 80.0 grad C", 4, {1.0, 1.0, 1.0, 1.0}},
        Leading{"the_first_text_ends_them", "12.0 80.00 grad 5", 9, {12.0, 80.0}},
        Leading{"a_text_first_gives_none", "notes: 2 cuts later", 9, {}},
        Leading{"a_quoted_number_is_a_text", "'20.0' 4", 9, {}},
        Leading{"a_quoted_text_with_blanks_is_one_value", "'a b' 4", 9, {}},
        Leading{"an_open_quote_ends_them", "1 'a b", 9, {1.0}},
        Leading{"a_slash_ends_them", "1 2 / 3", 9, {1.0, 2.0}},
        Leading{"a_null_value_ends_them", "1,,3", 9, {1.0}},
        Leading{"r_nulls_end_them", "1 2* 3", 9, {1.0}},
        Leading{"an_empty_record_has_none", "", 9, {}},
        Leading{"exponents_as_the_reader_takes_them", "1.0D2 -2E-1", 9, {100.0, -0.2}}),
    [](const ::testing::TestParamInfo<Leading>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace batchrect::textio
