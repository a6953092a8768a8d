#pragma once
// The fine path of the powers of ten: 10^e for a single-precision e of [-1.75, 1.5] to
// about 2^-67 relative, with the distance of the exact power from the nearest rounding
// boundary. It settles the powers that the table path leaves open wherever that distance
// exceeds the reach of the C library's misroundings (POW10S_LIBRARY_REACH).
namespace batchrect {

// How far from a rounding boundary this machine's std::pow(10.0, e) still rounds to the
// wrong side for some single-precision e of the range: 1/128 of a unit in the last place,
// in halves of a unit (as POW10S_WINDOW). Beyond it the library misrounds only the
// exponents of POW10S_LIBRARY_ROWS (pow10s_rows.cpp).
inline constexpr double POW10S_LIBRARY_REACH = 1.0 / 64.0;

// Bound on the error of the fine path's sum before the scaling by 2^(k>>8) (the sum lies
// in (0.97, 2)): 2^-64, some eight times the sum of its rounding and truncation errors.
inline constexpr double POW10S_FINE_BOUND = 0x1p-64;

// Sets `value` to the correctly rounded 10^e and returns true where the exact power lies
// farther than POW10S_LIBRARY_REACH (plus the path's own error) from a rounding boundary;
// returns false closer than that. Only for e in [-1.75, 1.5].
bool POW10S_FINE(float e, double& value);

// 2^(j/256) ln 2 / 256 for j = 0..255 as pairs (high, low), the high part of 26
// significant bits: element 2j and 2j+1.
extern const double P2SLOPE[512];

}  // namespace batchrect
