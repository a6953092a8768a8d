#pragma once
// The exponents whose std::pow(10.0, e) this machine's C library rounds to the other side
// of the boundary although the exact power lies beyond POW10S_LIBRARY_REACH of it: the
// fine path settles every other exponent of the range as the library does.
namespace batchrect {

struct Pow10sRow {
  float e;         // the exponent
  double library;  // std::pow(10.0, e) as the library returns it
};

// Sorted by exponent, ascending.
extern const Pow10sRow POW10S_LIBRARY_ROWS[];
extern const int POW10S_LIBRARY_ROW_COUNT;

// Sets `value` to the library's power and returns true where e is one of the rows.
bool POW10S_LIBRARY_ROW(float e, double& value);

}  // namespace batchrect
