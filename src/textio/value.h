#pragma once
// Values written to and variables read from text records.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace batchrect::textio {

// The types a record can carry; each has its own default free-form field.
enum class Kind : std::uint8_t { Int1, Int2, Int4, Real4, Real8, Logical, Text };

// One value handed to a write statement. Reals of single precision are carried
// as the (exact) double of their float value and formatted with 7 digits.
struct Value {
  Kind kind = Kind::Int4;
  std::int32_t i = 0;
  double d = 0.0;
  std::string_view s;

  static constexpr Value I1(int v) { Value x; x.kind = Kind::Int1; x.i = v; return x; }
  static constexpr Value I2(int v) { Value x; x.kind = Kind::Int2; x.i = v; return x; }
  static constexpr Value I4(std::int32_t v) { Value x; x.kind = Kind::Int4; x.i = v; return x; }
  static constexpr Value R4(float v) { Value x; x.kind = Kind::Real4; x.d = v; return x; }
  static constexpr Value R8(double v) { Value x; x.kind = Kind::Real8; x.d = v; return x; }
  static constexpr Value L(bool v) { Value x; x.kind = Kind::Logical; x.i = v ? 1 : 0; return x; }
  static constexpr Value T(std::string_view v) { Value x; x.kind = Kind::Text; x.s = v; return x; }
};

// A fixed-length character variable of the task file (file names): blank padded.
using Name20 = std::array<char, 20>;

// The name with its trailing blanks removed.
std::string_view trimmed(const Name20& name);
// A Name20 holding the first 20 characters of text, blank padded.
Name20 make_name20(std::string_view text);

// One variable of a free-form read statement. Its name (with the component and the
// stage where it has them) is what a reading error says was being read.
struct Target {
  Kind kind = Kind::Int4;
  void* p = nullptr;
  std::size_t len = 0;  // characters of a Text target
  const char* name = nullptr;
  int item = 0;   // COEF(3): the component, from 1; 0 for none
  int stage = 0;  // the stage, from 1; 0 for none

  static Target I1(std::int8_t& v) { return {Kind::Int1, &v, 0}; }
  static Target I2(std::int16_t& v) { return {Kind::Int2, &v, 0}; }
  static Target I4(std::int32_t& v) { return {Kind::Int4, &v, 0}; }
  static Target R4(float& v) { return {Kind::Real4, &v, 0}; }
  static Target R8(double& v) { return {Kind::Real8, &v, 0}; }
  static Target L(bool& v) { return {Kind::Logical, &v, 0}; }
  // A text is a file name: a control character in it is refused.
  static Target T(char* buf, std::size_t n) { return {Kind::Text, buf, n}; }
  static Target T(Name20& v) { return {Kind::Text, v.data(), v.size()}; }

  Target named(const char* variable, int item_number = 0, int stage_number = 0) const {
    Target t = *this;
    t.name = variable;
    t.item = item_number;
    t.stage = stage_number;
    return t;
  }
};

}  // namespace batchrect::textio
