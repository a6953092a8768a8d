// The boiling-point searches of consecutive stages, side by side.
#include "model/fast/stage_searches.h"

#include <cmath>

#include "model/fast/vapour_pressure.h"
#include "solvers/zero_finder.h"

namespace batchrect {

namespace {

constexpr double TMIN = 300.0;   // K, lower end of the search for every stage
constexpr double TMAX = 450.0;   // K, upper end
constexpr double TTOL = 1.0e-4;  // K, absolute tolerance on the boiling temperature
constexpr double FTOL = 0.0;     // residual threshold: only an exact zero stops early
constexpr int SIDE_BY_SIDE = 6;  // searches one thread runs at once

// The vapour pressures at the two ends of the search. Every stage's search starts
// with a residual at TMIN and one at TMAX, so these twenty powers are the same for
// every stage of every evaluation and are computed once.
struct BracketEnds {
  BracketEnds() {
    vapour_pressures(TMIN, low);
    vapour_pressures(TMAX, high);
  }
  double low[NKOMP];
  double high[NKOMP];
};

const BracketEnds& bracket_ends() {
  static const BracketEnds ends;
  return ends;
}

// A search and the stage it works on.
struct Slot {
  ZeroFinder search;
  int stage = -1;  // 0-based; -1 when the slot is idle
  double sump = 0.0;
};

}  // namespace

// Each slot works on one stage until its search ends, then takes the next stage not yet
// started. Every round the slots' temperatures go to the vapour pressures together.
void search_stages(const double* X, Column& col, int first, int end, StageTally& tally) {
  const BracketEnds& ends = bracket_ends();
  const VapourPressures pressures = host_vapour_pressures();
  Slot slots[SIDE_BY_SIDE];
  int next = first;
  int active = 0;
  for (Slot& s : slots) {
    if (next < end) {
      s.stage = next++;
      s.search.start(TMIN, TMAX, TTOL, FTOL);
      ++active;
    }
  }

  double T[SIDE_BY_SIDE];
  double P[SIDE_BY_SIDE * NKOMP];
  const double* PS[SIDE_BY_SIDE];
  while (active > 0) {
    // The pressures each slot needs: the stored ones at the ends of the bracket.
    int n = 0;
    int batch_of[SIDE_BY_SIDE];
    for (int k = 0; k < SIDE_BY_SIDE; ++k) {
      const Slot& s = slots[k];
      if (s.stage < 0) continue;
      const double t = s.search.abscissa();
      if (t == TMIN) {
        PS[k] = ends.low;
      } else if (t == TMAX) {
        PS[k] = ends.high;
      } else {
        T[n] = t;
        batch_of[k] = n++;
        PS[k] = nullptr;
      }
    }
    if (n > 0) pressures(T, n, P);

    for (int k = 0; k < SIDE_BY_SIDE; ++k) {
      Slot& s = slots[k];
      if (s.stage < 0) continue;
      const double* PT = PS[k] != nullptr ? PS[k] : P + batch_of[k] * NKOMP;
      const int o = s.stage * NKOMP;
      double y[NKOMP];
      s.sump = bubble_sum(PT, X + o, y);
      ++tally.evaluations;
      if (!s.search.give(s.sump - 1.0)) continue;

      // The search has ended: its last residual's vapour is the stage's, and a stage
      // whose last vapour sum is far from 1 (it boils below TMIN) gets the marker 0.0.
      for (int i = 0; i < NKOMP; ++i) col.YVAP[o + i] = y[i];
      col.TBOIL[s.stage] = std::fabs(s.sump) > 1.0 + TTOL ? 0.0 : s.search.abscissa();
      if (s.stage == end - 1) tally.last_sump = s.sump;
      if (next < end) {
        s.stage = next++;
        s.search.start(TMIN, TMAX, TTOL, FTOL);
      } else {
        s.stage = -1;
        --active;
      }
    }
  }
}

}  // namespace batchrect
