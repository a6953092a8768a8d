#pragma once
// Turning one free-form value into a variable of its kind.
#include <string_view>

#include "textio/io_error.h"
#include "textio/value.h"

namespace batchrect::textio {

// Stores the value's text into the target. Returns the problem when the text does not
// fit the target's kind: Conversion for a bad number, OutOfRange for a number too large
// for its variable, ControlCharacter for a text (a file name) holding a control character
// (all three are conversion errors of the record facility), Syntax for a bad logical.
enum class ConvertResult { Ok, Syntax, Conversion, OutOfRange, ControlCharacter };
ConvertResult convert_free_value(std::string_view text, bool quoted, const Target& target);

}  // namespace batchrect::textio
