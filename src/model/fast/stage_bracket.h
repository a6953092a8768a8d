#pragma once
// The bracket every stage's boiling-point search works over, its tolerances, and the
// vapour pressures at its two ends.
#include <cmath>

#include "model/column.h"

namespace batchrect {

inline constexpr double TMIN = 300.0;   // K, lower end of the search for every stage
inline constexpr double TMAX = 450.0;   // K, upper end
inline constexpr double TTOL = 1.0e-4;  // K, absolute tolerance on the boiling temperature
inline constexpr double FTOL = 0.0;     // residual threshold: only an exact zero stops early

// The vapour pressures at the two ends of the search. Every stage's search starts with a
// residual at TMIN and one at TMAX, so these twenty powers are the same for every stage
// of every evaluation and are computed once.
struct BracketEnds {
  double low[NKOMP];
  double high[NKOMP];
};

const BracketEnds& bracket_ends();

// A stage whose last vapour sum is this far from 1 (in size) boils below TMIN: its
// boiling temperature is the marker 0.0.
inline bool boils_below_bracket(double sump) { return std::fabs(sump) > 1.0 + TTOL; }

}  // namespace batchrect
