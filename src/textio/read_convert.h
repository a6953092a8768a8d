#pragma once
// Turning one free-form value into a variable of its kind.
#include <string_view>

#include "textio/io_error.h"
#include "textio/value.h"

namespace batchrect::textio {

// Stores the value's text into the target. Returns the problem when the text does not
// fit the target's kind: Conversion for a bad number or one out of range, Syntax for
// a bad logical; no problem otherwise.
enum class ConvertResult { Ok, Syntax, Conversion };
ConvertResult convert_free_value(std::string_view text, bool quoted, const Target& target);

}  // namespace batchrect::textio
