#pragma once
// The numbers a record begins with, as a free-form read of reals takes them.
#include <cstddef>
#include <string_view>

namespace batchrect::textio {

// How many of the record's first values are numbers, at most `at_most`, each stored in
// `values` (which may be null when only the count is wanted). The values are separated
// as the reader separates them: blanks, tabs and commas, r*value standing for r values,
// a quoted text being one value. They end at the record's end, a slash, a null value, an
// open quote or the first value that is not a number.
std::size_t leading_reals(std::string_view record, double* values, std::size_t at_most);

}  // namespace batchrect::textio
