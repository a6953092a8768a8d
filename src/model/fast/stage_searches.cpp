// The boiling-point searches of consecutive stages in slots side by side, and the choice
// of the routine.
#include "model/fast/stage_searches.h"

#include <cmath>

#include "model/fast/pow10s_avx512.h"
#include "model/fast/stage_bracket.h"
#include "model/fast/vapour_pressure.h"
#include "solvers/zero_finder.h"

namespace batchrect {

namespace {

constexpr int SIDE_BY_SIDE = 6;  // searches one thread runs at once in slots

// A search and the stage it works on.
struct Slot {
  ZeroFinder search;
  int stage = -1;  // 0-based; -1 when the slot is idle
  double sump = 0.0;
};

// The lanes of AVX-512 where the processor has them. Without them the slots: four lanes
// of AVX2 were measured slower than the slots (whose pressures are AVX2 quads there) on
// the six stages of the example, and no faster on a hundred.
StageSearches choose_stage_searches() {
#if defined(BATCHRECT_HAVE_AVX512_PATH)
  if (host_has_avx512()) return search_stages_lanes8;
#endif
  return search_stages_slots;
}

}  // namespace

const BracketEnds& bracket_ends() {
  static const BracketEnds ends = [] {
    BracketEnds e;
    vapour_pressures(TMIN, e.low);
    vapour_pressures(TMAX, e.high);
    return e;
  }();
  return ends;
}

StageSearches host_stage_searches() {
  static const StageSearches chosen = choose_stage_searches();
  return chosen;
}

void search_stages(const double* X, Column& col, int first, int end, StageTally& tally) {
  host_stage_searches()(X, col, first, end, tally);
}

// Each slot works on one stage until its search ends, then takes the next stage not yet
// started. Every round the slots' temperatures go to the vapour pressures together.
void search_stages_slots(const double* X, Column& col, int first, int end, StageTally& tally) {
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
      col.TBOIL[s.stage] = boils_below_bracket(s.sump) ? 0.0 : s.search.abscissa();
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
