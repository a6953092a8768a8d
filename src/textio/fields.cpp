#include "textio/fields.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "textio/layout_limits.h"

namespace batchrect::textio {

namespace {

void fill_stars(char* out, int w) { std::memset(out, '*', static_cast<std::size_t>(w)); }

// s right-justified in w characters, or asterisks when it is wider.
void right_justify(char* out, int w, const char* s, std::size_t len) {
  const std::size_t width = static_cast<std::size_t>(w);
  if (len > width) {
    fill_stars(out, w);
    return;
  }
  std::memset(out, ' ', width - len);
  std::memcpy(out + (width - len), s, len);
}

// Infinity and NaN in a real field: the longest spelling that fits.
void format_nonfinite(char* out, int w, double x) {
  if (std::isnan(x)) {
    right_justify(out, w, "NaN", 3);
    return;
  }
  const bool negative = x < 0;
  const char* longer = negative ? "-Infinity" : "Infinity";
  const char* shorter = negative ? "-Inf" : "Inf";
  const std::size_t n_longer = std::strlen(longer);
  if (n_longer <= static_cast<std::size_t>(w)) {
    right_justify(out, w, longer, n_longer);
  } else {
    right_justify(out, w, shorter, std::strlen(shorter));
  }
}

// Splits the scientific form of x, correctly rounded to sig significant digits,
// into its digits and decimal exponent: x = d1.d2d3... * 10^exponent.
void significant_digits(double x, int sig, char* digits, bool& negative, int& exponent) {
  char buf[64 + kMaxFieldDigits];
  const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific, sig - 1);
  const char* p = buf;
  negative = (*p == '-');
  if (negative) ++p;
  digits[0] = *p++;
  if (sig > 1) {
    ++p;  // the point
    std::memcpy(digits + 1, p, static_cast<std::size_t>(sig - 1));
    p += sig - 1;
  }
  ++p;  // the letter e
  std::from_chars(*p == '+' ? p + 1 : p, r.ptr, exponent);
}

// Writes |e| with at least the given number of digits; returns the count written.
int put_exponent_digits(char* out, int e, int at_least) {
  char tmp[8];
  const auto r = std::to_chars(tmp, tmp + sizeof tmp, e < 0 ? -e : e);
  const int n = static_cast<int>(r.ptr - tmp);
  int pos = 0;
  for (int k = n; k < at_least; ++k) out[pos++] = '0';
  std::memcpy(out + pos, tmp, static_cast<std::size_t>(n));
  return pos + n;
}

}  // namespace

void format_I(char* out, int w, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  right_justify(out, w, buf, static_cast<std::size_t>(r.ptr - buf));
}

void format_F(char* out, int w, int d, int k, double x) {
  if (k != 0) x = x * std::pow(10.0, k);
  if (!std::isfinite(x)) {
    format_nonfinite(out, w, x);
    return;
  }
  if (x == 0.0) x = 0.0;  // a negative zero prints as zero
  char buf[400 + kMaxFieldDigits];
  const auto r = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::fixed, d);
  if (r.ec != std::errc()) {
    fill_stars(out, w);
    return;
  }
  char* end = r.ptr;
  if (d == 0) *end++ = '.';
  char* s = buf;
  std::size_t len = static_cast<std::size_t>(end - buf);
  const std::size_t sign = (buf[0] == '-') ? 1 : 0;
  // The zero before the point is printed only when the field has room for it.
  if (len > static_cast<std::size_t>(w) && d > 0 && buf[sign] == '0') {
    if (sign) buf[1] = '-';
    ++s;
    --len;
  }
  right_justify(out, w, s, len);
}

void format_E(char* out, int w, int d, int k, double x) {
  if (!std::isfinite(x)) {
    format_nonfinite(out, w, x);
    return;
  }
  // With scale factor k the mantissa shows k digits before the point (k > 0),
  // or -k zeros after it (k <= 0); the exponent shifts to compensate.
  if (k <= -d || k >= d + 2) {
    fill_stars(out, w);
    return;
  }
  const int sig = (k <= 0) ? d + k : d + 1;
  char digits[kMaxFieldDigits + 2];
  bool negative = false;
  int exponent = 0;  // printed exponent
  if (x == 0.0) {
    std::memset(digits, '0', static_cast<std::size_t>(sig));
  } else {
    int e10 = 0;
    significant_digits(x, sig, digits, negative, e10);
    exponent = e10 + 1 - k;
  }

  char buf[32 + 2 * kMaxFieldDigits];
  int pos = 0;
  if (negative) buf[pos++] = '-';
  const int zero_at = pos;
  if (k <= 0) {
    buf[pos++] = '.';
    for (int z = 0; z < -k; ++z) buf[pos++] = '0';
    std::memcpy(buf + pos, digits, static_cast<std::size_t>(sig));
    pos += sig;
  } else {
    std::memcpy(buf + pos, digits, static_cast<std::size_t>(k));
    pos += k;
    buf[pos++] = '.';
    std::memcpy(buf + pos, digits + k, static_cast<std::size_t>(sig - k));
    pos += sig - k;
  }
  const int magnitude = exponent < 0 ? -exponent : exponent;
  if (magnitude > 999) {
    fill_stars(out, w);
    return;
  }
  // Exponents of 100 and more drop the letter to keep the field width.
  if (magnitude <= 99) buf[pos++] = 'E';
  buf[pos++] = exponent < 0 ? '-' : '+';
  pos += put_exponent_digits(buf + pos, exponent, magnitude <= 99 ? 2 : 3);

  if (k <= 0 && pos + 1 <= w) {
    std::memmove(buf + zero_at + 1, buf + zero_at, static_cast<std::size_t>(pos - zero_at));
    buf[zero_at] = '0';
    ++pos;
  }
  right_justify(out, w, buf, static_cast<std::size_t>(pos));
}

namespace {

// A free-form real of sig significant digits: fixed-point, right-justified in
// fixed_width and followed by trail blanks, when the rounded value is 0 or lies in
// [0.1, 10^sig); otherwise 0.ddd...E+xx right-justified in fixed_width + trail.
std::size_t format_free_real(char* out, double x, int sig, int fixed_width, int trail,
                             int exponent_digits) {
  const int total = fixed_width + trail;
  if (!std::isfinite(x)) {
    format_nonfinite(out, total, x);
    return static_cast<std::size_t>(total);
  }
  char digits[24];
  bool negative = false;
  int e10 = 0;
  if (x == 0.0) {
    x = 0.0;
  } else {
    significant_digits(x, sig, digits, negative, e10);
  }
  char buf[48];
  std::size_t len = 0;
  if (x == 0.0 || (e10 >= -1 && e10 <= sig - 1)) {
    const int decimals = (x == 0.0) ? sig - 1 : sig - 1 - e10;
    const auto r = std::to_chars(buf, buf + sizeof buf - 1, x, std::chars_format::fixed, decimals);
    len = static_cast<std::size_t>(r.ptr - buf);
    if (decimals == 0) buf[len++] = '.';
    right_justify(out, fixed_width, buf, len);
    std::memset(out + fixed_width, ' ', static_cast<std::size_t>(trail));
    return static_cast<std::size_t>(total);
  }
  if (negative) buf[len++] = '-';
  buf[len++] = '0';
  buf[len++] = '.';
  std::memcpy(buf + len, digits, static_cast<std::size_t>(sig));
  len += static_cast<std::size_t>(sig);
  const int exponent = e10 + 1;
  buf[len++] = 'E';
  buf[len++] = exponent < 0 ? '-' : '+';
  len += static_cast<std::size_t>(put_exponent_digits(buf + len, exponent, exponent_digits));
  right_justify(out, total, buf, len);
  return static_cast<std::size_t>(total);
}

// An integer right-justified in at least w characters.
std::size_t format_free_int(char* out, std::size_t w, std::int64_t v) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof buf, v);
  const std::size_t len = static_cast<std::size_t>(r.ptr - buf);
  const std::size_t width = len > w ? len : w;
  std::memset(out, ' ', width - len);
  std::memcpy(out + (width - len), buf, len);
  return width;
}

}  // namespace

std::size_t format_free(char* out, const Value& v) {
  switch (v.kind) {
    case Kind::Int1: return format_free_int(out, 5, v.i);
    case Kind::Int2: return format_free_int(out, 7, v.i);
    case Kind::Int4: return format_free_int(out, 12, v.i);
    case Kind::Real4: return format_free_real(out, v.d, 7, 11, 4, 2);
    case Kind::Real8: return format_free_real(out, v.d, 15, 19, 5, 3);
    case Kind::Logical:
      out[0] = ' ';
      out[1] = v.i ? 'T' : 'F';
      return 2;
    case Kind::Text: break;
  }
  return 0;
}

}  // namespace batchrect::textio
