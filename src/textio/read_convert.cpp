/*
 * Converts the text of one free-form value according to the kind of its target and stores it.
 * Numbers are checked character by character before anything is computed, and reals are first
 * rewritten into a form strtod and strtof accept. The outcome is returned, not thrown, and the
 * target is written only when it is Ok, so a refused value leaves the variable as it was.
 */
#include "textio/read_convert.h"

#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace batchrect::textio {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

ConvertResult read_integer(std::string_view s, long long lo, long long hi, long long& out) {
  std::size_t k = 0;
  bool negative = false;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) negative = (s[k++] == '-');
  // An empty text or a lone sign is not a number.
  if (k == s.size()) return ConvertResult::Conversion;
  long long v = 0;
  for (; k < s.size(); ++k) {
    if (!is_digit(s[k])) return ConvertResult::Conversion;
    // Once v passes 100000000000 it stops growing, so it never exceeds 1000000000009: no overflow,
    // yet still outside the 32-bit range and reported as OutOfRange. The loop goes on to check the
    // remaining digits, so a long number ending in a letter is a Conversion error instead.
    if (v <= 100000000000LL) v = v * 10 + (s[k] - '0');
  }
  // Negated before the range test because the ranges are lopsided: -128 fits an Int1, 128 does
  // not.
  if (negative) v = -v;
  if (v < lo || v > hi) return ConvertResult::OutOfRange;
  out = v;
  return ConvertResult::Ok;
}

// Checks the real forms (integer, decimal, exponent with E, e, D or d, and the
// exponent without a letter that wide exponent fields print, as in 0.12345678-100)
// and writes the text as the C library reads it: the letter E before the exponent.
bool clean_real(std::string_view s, std::string& out) {
  // For example, 1.5D3 becomes 1.5e3 and 0.12345678-100 becomes 0.12345678e-100. Forms the C
  // library would also take, such as inf, nan or hexadecimal, are turned down.
  out.clear();
  std::size_t k = 0;
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) out.push_back(s[k++]);
  std::size_t digits = 0;
  while (k < s.size() && is_digit(s[k])) {
    out.push_back(s[k++]);
    ++digits;
  }
  if (k < s.size() && s[k] == '.') {
    out.push_back(s[k++]);
    while (k < s.size() && is_digit(s[k])) {
      out.push_back(s[k++]);
      ++digits;
    }
  }
  // Digits on both sides of the point count together, so 5. and .5 pass while a lone point or sign
  // fails.
  if (digits == 0) return false;
  if (k == s.size()) return true;
  const char c = s[k];
  if (c == 'E' || c == 'e' || c == 'D' || c == 'd') {
    ++k;
  } else if (c != '+' && c != '-') {
    return false;
  }
  out.push_back('e');
  if (k < s.size() && (s[k] == '+' || s[k] == '-')) out.push_back(s[k++]);
  // An exponent needs at least one digit: 1E and 1E+ end here.
  if (k == s.size()) return false;
  for (; k < s.size(); ++k) {
    if (!is_digit(s[k])) return false;
    out.push_back(s[k]);
  }
  return true;
}

}  // namespace

ConvertResult convert_free_value(std::string_view text, bool quoted, const Target& target) {
  switch (target.kind) {
    case Kind::Int1:
    case Kind::Int2:
    case Kind::Int4: {
      if (quoted) return ConvertResult::Conversion;
      long long lo = INT32_MIN, hi = INT32_MAX;
      if (target.kind == Kind::Int1) {
        lo = INT8_MIN;
        hi = INT8_MAX;
      } else if (target.kind == Kind::Int2) {
        lo = INT16_MIN;
        hi = INT16_MAX;
      }
      long long v = 0;
      const ConvertResult r = read_integer(text, lo, hi, v);
      if (r != ConvertResult::Ok) return r;
      if (target.kind == Kind::Int1) {
        *static_cast<std::int8_t*>(target.p) = static_cast<std::int8_t>(v);
      } else if (target.kind == Kind::Int2) {
        *static_cast<std::int16_t*>(target.p) = static_cast<std::int16_t>(v);
      } else {
        *static_cast<std::int32_t*>(target.p) = static_cast<std::int32_t>(v);
      }
      return ConvertResult::Ok;
    }
    case Kind::Real4:
    case Kind::Real8: {
      std::string clean;
      if (quoted || !clean_real(text, clean)) return ConvertResult::Conversion;
      if (target.kind == Kind::Real8) {
        // Rounded once from the decimal text.
        const double v = std::strtod(clean.c_str(), nullptr);
        // The cleaned text holds only a decimal number, so infinity means it was too large. A
        // number too small is not refused; it is stored as the library rounds it, possibly to
        // zero.
        if (std::isinf(v)) return ConvertResult::OutOfRange;
        *static_cast<double*>(target.p) = v;
      } else {
        // Rounded once from the decimal text to single precision, not through a double.
        const float v = std::strtof(clean.c_str(), nullptr);
        if (std::isinf(v)) return ConvertResult::OutOfRange;
        *static_cast<float*>(target.p) = v;
      }
      return ConvertResult::Ok;
    }
    case Kind::Logical: {
      // Only the first letter after an optional point decides, so T, .TRUE. and true all give
      // true. A quoted or empty value yields NUL and falls through to Syntax.
      std::size_t k = (!text.empty() && text[0] == '.') ? 1 : 0;
      const char c = (!quoted && k < text.size()) ? text[k] : '\0';
      if (c == 'T' || c == 't') {
        *static_cast<bool*>(target.p) = true;
      } else if (c == 'F' || c == 'f') {
        *static_cast<bool*>(target.p) = false;
      } else {
        return ConvertResult::Syntax;
      }
      return ConvertResult::Ok;
    }
    case Kind::Text: {
      // A NUL would cut the name the C library sees; no other control character
      // belongs in a file name either.
      for (const char ch : text) {
        const unsigned char u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f) return ConvertResult::ControlCharacter;
      }
      char* dst = static_cast<char*>(target.p);
      // The target is a fixed field without a terminating NUL: with a length of 8, AB is stored as
      // AB and six blanks. A longer text is cut and still returns Ok, so the caller has to compare
      // lengths to notice.
      const std::size_t n = text.size() < target.len ? text.size() : target.len;
      if (n > 0) std::memcpy(dst, text.data(), n);
      if (target.len > n) std::memset(dst + n, ' ', target.len - n);
      return ConvertResult::Ok;
    }
  }
  return ConvertResult::Syntax;
}

}  // namespace batchrect::textio
