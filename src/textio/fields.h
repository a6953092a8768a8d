#pragma once
// Field formatting: the Iw, Fw.d and Ew.d fields of layouts and the default fields
// of free-form records. Nothing here allocates.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "textio/value.h"

namespace batchrect::textio {

// Each fills exactly w characters at out: the value right-justified, or w asterisks
// when it does not fit.
void format_I(char* out, int w, std::int64_t v);
// k is the scale factor in force (0P leaves the value as it is).
void format_F(char* out, int w, int d, int k, double x);
void format_E(char* out, int w, int d, int k, double x);

// Room that any default free-form field of a number or logical needs.
inline constexpr std::size_t kFreeFieldRoom = 32;
// The default free-form field of a number or logical (not of a text) at out;
// returns its length.
std::size_t format_free(char* out, const Value& v);

}  // namespace batchrect::textio
