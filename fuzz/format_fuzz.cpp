// Field formatting and free-form writing. The input is a layout on its first line and
// values after it, separated by blanks: an integer, a real (a leading "s:" makes it single
// precision), T or F for a logical, anything else a text. Every value goes through the
// layout, through free-form writing, and through each of the layout's fields on its own;
// whatever is printed must read back as the value it shows.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "memory_file.h"
#include "textio/channel.h"
#include "textio/fields.h"
#include "textio/io_error.h"
#include "textio/layout.h"
#include "textio/read_convert.h"
#include "textio/write.h"

namespace {

using batchrect::textio::ConvertResult;
using batchrect::textio::Kind;
using batchrect::textio::Layout;
using batchrect::textio::Target;
using batchrect::textio::Value;

[[noreturn]] void fail(const char* why) {
  std::fprintf(stderr, "format check failed: %s\n", why);
  std::abort();
}

struct TooMuchOutput {};

struct Capture : batchrect::textio::RecordSink {
  std::vector<std::string> records;
  void put_record(std::string_view r) override {
    if (records.size() >= 2000) throw TooMuchOutput{};
    records.emplace_back(r);
  }
};

// How many layout items one pass visits, with every repeat count applied; a layout
// such as (99999(99999(99999X))) would take hours without printing anything.
double pass_work(const Layout& layout) {
  double work = 0.0;
  std::vector<double> factor{1.0};
  for (const Layout::Item& item : layout.items()) {
    if (item.op == Layout::Op::GroupOpen) {
      factor.push_back(factor.back() * item.n);
    } else if (item.op == Layout::Op::GroupClose) {
      factor.pop_back();
    }
    work += factor.back();
  }
  return work;
}

bool is_int(std::string_view s) {
  std::size_t k = (!s.empty() && (s[0] == '+' || s[0] == '-')) ? 1 : 0;
  if (k == s.size() || s.size() - k > 9) return false;
  for (; k < s.size(); ++k) {
    if (s[k] < '0' || s[k] > '9') return false;
  }
  return true;
}

bool to_real(std::string_view s, double& x) {
  const std::string t(s);
  char* end = nullptr;
  x = std::strtod(t.c_str(), &end);
  return !t.empty() && end == t.c_str() + t.size();
}

Value value_of(std::string_view token) {
  if (is_int(token)) return Value::I4(std::atoi(std::string(token).c_str()));
  if ((token.substr(0, 2) == "b:" || token.substr(0, 2) == "h:") && is_int(token.substr(2))) {
    const int v = std::atoi(std::string(token.substr(2)).c_str());
    return token[0] == 'b' ? Value::I1(static_cast<std::int8_t>(v)) : Value::I2(static_cast<std::int16_t>(v));
  }
  if (token == "T" || token == "F") return Value::L(token == "T");
  double x = 0.0;
  if (token.substr(0, 2) == "s:" && to_real(token.substr(2), x)) return Value::R4(static_cast<float>(x));
  if (to_real(token, x)) return Value::R8(x);
  return Value::T(token);
}

bool is_real(Kind k) { return k == Kind::Real4 || k == Kind::Real8; }
bool is_integer(Kind k) { return k == Kind::Int1 || k == Kind::Int2 || k == Kind::Int4; }

// The field read back by the free-form reader, as the program reads its own files.
bool read_back(std::string_view field, double& x) {
  std::size_t a = field.find_first_not_of(' ');
  if (a == std::string_view::npos) return false;
  std::string_view t = field.substr(a);
  if (t.find(' ') != std::string_view::npos) fail("a blank inside a field");
  return batchrect::textio::convert_free_value(t, false, Target::R8(x)) == ConvertResult::Ok;
}

// One I, F or E field on its own, in a buffer of exactly its width.
void check_field(const Layout::Item& item, const Value& v) {
  const int w = item.n;
  std::unique_ptr<char[]> out(new char[static_cast<std::size_t>(w)]);
  if (item.op == Layout::Op::I) {
    if (!is_integer(v.kind)) return;
    batchrect::textio::format_I(out.get(), w, v.i);
  } else {
    if (!is_real(v.kind)) return;
    if (item.op == Layout::Op::F) {
      batchrect::textio::format_F(out.get(), w, item.d, 0, v.d);
    } else {
      batchrect::textio::format_E(out.get(), w, item.d, 0, v.d);
    }
  }
  const std::string_view field(out.get(), static_cast<std::size_t>(w));
  for (char c : field) {
    if (c < ' ' || c > '~') fail("a character outside printable text");
  }
  if (field.find_first_not_of('*') == std::string_view::npos) return;  // too wide for its field
  if (!std::isfinite(v.d)) return;
  double x = 0.0;
  if (!read_back(field, x)) fail("a printed field that does not read back");
  if (item.op == Layout::Op::I) {
    if (x != v.i) fail("an integer field that reads back as another number");
    return;
  }
  if (v.d == 0.0 && std::signbit(x)) fail("a zero printed with a minus sign");
  // F: every digit to d places is right; E: d significant digits are right.
  const double half_unit = item.op == Layout::Op::F ? 0.5 * std::pow(10.0, -item.d)
                                                    : 0.5 * std::pow(10.0, 1 - item.d) * std::fabs(v.d);
  const double slack = 4.0 * std::fabs(std::nextafter(x, INFINITY) - x) + 1e-300;
  if (!(std::fabs(x - v.d) <= half_unit * (1.0 + 1e-9) + slack)) fail("a field that shows another value");
}

// Free-form records: one blank before the first value, no record past column 80 unless
// one value alone needs more, and the numbers read back as written.
void check_free(const std::vector<Value>& values) {
  Capture cap;
  batchrect::textio::write_free(cap, values.data(), values.size());
  bool any_text = false;
  for (const Value& v : values) any_text = any_text || v.kind == Kind::Text;
  if (values.empty()) {
    if (cap.records.size() != 1 || !cap.records[0].empty()) fail("an empty statement must write one empty record");
    return;
  }
  for (const std::string& r : cap.records) {
    if (r.empty() || r[0] != ' ') fail("a free-form record without its leading blank");
    if (r.size() > 81 && !any_text) {
      // Only a value alone on its record may carry it past column 80.
      char field[batchrect::textio::kFreeFieldRoom];
      bool alone = false;
      for (const Value& v : values) alone = alone || r.size() == 1 + batchrect::textio::format_free(field, v);
      if (!alone) fail("a free-form record past column 80");
    }
  }
  if (any_text) return;
  for (const Value& v : values) {
    if (is_real(v.kind) && !std::isfinite(v.d)) return;
  }
  static batchrect::fuzz::MemoryFile file("free");
  std::string text;
  for (const std::string& r : cap.records) text += r + "\r\n";
  file.set(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
  batchrect::textio::InChannel in(7);
  if (!in.try_open_existing(file.name())) std::abort();
  std::vector<double> reals(values.size());
  std::vector<std::int32_t> ints(values.size());
  std::unique_ptr<bool[]> logicals(new bool[values.size()]());
  std::vector<Target> targets;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (is_real(values[k].kind)) targets.push_back(Target::R8(reals[k]));
    else if (values[k].kind == Kind::Logical) targets.push_back(Target::L(logicals[k]));
    else targets.push_back(Target::I4(ints[k]));
  }
  try {
    in.read_free(targets.data(), targets.size());
  } catch (const batchrect::textio::IoError&) {
    fail("free-form records that do not read back");
  }
  for (std::size_t k = 0; k < values.size(); ++k) {
    const Value& v = values[k];
    if (is_real(v.kind)) {
      const double rel = v.kind == Kind::Real8 ? 5.2e-15 : 5.01e-7;
      if (!(std::fabs(reals[k] - v.d) <= rel * std::fabs(v.d) + 1e-320)) fail("a free-form real read back wrong");
    } else if (v.kind == Kind::Logical) {
      if (logicals[k] != (v.i != 0)) fail("a logical read back wrong");
    } else if (ints[k] != v.i) {
      fail("an integer read back wrong");
    }
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::size_t eol = input.find('\n');
  const std::string layout_text(input.substr(0, eol));
  const std::string rest(eol == std::string_view::npos ? std::string() : std::string(input.substr(eol + 1)));

  std::vector<Value> values;
  for (std::size_t k = 0; k < rest.size() && values.size() < 64;) {
    while (k < rest.size() && (rest[k] == ' ' || rest[k] == '\n' || rest[k] == '\r')) ++k;
    const std::size_t start = k;
    while (k < rest.size() && rest[k] != ' ' && rest[k] != '\n' && rest[k] != '\r') ++k;
    if (k > start) values.push_back(value_of(std::string_view(rest).substr(start, k - start)));
  }

  check_free(values);

  std::unique_ptr<Layout> layout;
  try {
    layout = std::make_unique<Layout>(layout_text);
  } catch (const std::invalid_argument&) {
    return 0;  // not a layout: the program's layouts are fixed texts
  }
  if (pass_work(*layout) > 1.0e6) return 0;
  Capture cap;
  try {
    batchrect::textio::write_layout(cap, *layout, values.data(), values.size());
  } catch (const std::invalid_argument&) {
    // a value of the wrong kind for its field, or values left for a layout without fields
  } catch (const std::length_error&) {
    // a record longer than any the program builds
  } catch (const TooMuchOutput&) {
  }
  // Each distinct field once: a layout may repeat one field thousands of times.
  std::vector<const Layout::Item*> fields;
  for (const Layout::Item& item : layout->items()) {
    if (item.op != Layout::Op::I && item.op != Layout::Op::F && item.op != Layout::Op::E) continue;
    bool seen = false;
    for (const Layout::Item* f : fields) seen = seen || (f->op == item.op && f->n == item.n && f->d == item.d);
    if (!seen && fields.size() < 16) fields.push_back(&item);
  }
  for (const Layout::Item* item : fields) {
    for (const Value& v : values) check_field(*item, v);
  }
  return 0;
}
