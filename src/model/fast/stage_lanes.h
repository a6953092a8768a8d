#pragma once
// The boiling-point searches of a block of consecutive stages in lock-step, one stage to
// a lane of the vector registers: every lane makes the zero finder's passes on its own
// values, the same comparisons, the same choices (taken by a blend instead of a branch)
// and the same +, -, *, / in the same order, so each stage gets the doubles its own
// search gives it.
//
// The searches keep in step because every search starts with a residual at TMIN and one
// at TMAX and then takes its steps one residual at a time: all lanes are at TMIN in the
// first round and at TMAX in the second (those residuals cost only their vapour sums,
// from the pressures of BracketEnds), and every later round takes each lane's own
// temperature. A lane whose search has ended leaves its stage's results, drops out of
// the rounds (no residual is counted or settled for it) and keeps computing what nobody
// reads; the block ends when every lane has ended. The searches of the stages take 10
// or 11 residuals each, so little is lost waiting for the last lane of a block.
//
// A round of one block is a chain, pressures to vapour sums to the engine's pass to the
// next temperatures, so two blocks go side by side: the processor works on one block's
// powers while the other's pass waits on its divisions and comparisons.
//
// The engine's state elements the stage searches never read are left out: the growth
// count (track_growth) only marks a search as growing for a report no stage makes, and
// its start size and growth factor only feed it.
//
// Include this only inside a region compiled for the width's instruction set, with a
// lane type L of internal linkage:
//   L::W           lanes in a register
//   L::D, L::F     W doubles, W floats (vector extensions of the compiler)
//   L::widen(f)    the floats of f as doubles
//   L::bits(m)     the lanes of a comparison's result as bits, lane n in bit n
//   L::pow10(e, p) the table powers of the exponents e (each the double of a float) into
//                  p[0 .. W-1]; returns the lanes the library must decide
#include <cstdint>
#include <cstring>

#include "model/column.h"
#include "model/components.h"
#include "model/fast/pow10s.h"
#include "model/fast/stage_bracket.h"
#include "model/fast/stage_searches.h"
#include "solvers/machine_constants.h"

namespace batchrect::stage_lanes {

// The passes of a round are inlined into it, so that the lanes' state stays in registers
// from one round to the next.
#define BATCHRECT_LANES_INLINE inline __attribute__((always_inline))

// The constants of the vapour pressures as doubles, for blocks of any width.
struct Antoine {
  double A[NKOMP], B[NKOMP], C[NKOMP];
};

template <class L>
struct Lanes {
  using D = typename L::D;
  using F = typename L::F;
  using M = decltype(D{} < D{});  // a comparison's result: all ones or all zeros a lane
  static constexpr int W = L::W;

  BATCHRECT_LANES_INLINE static D splat(double v) {
    D r;
    for (int l = 0; l < W; ++l) r[l] = v;
    return r;
  }
  BATCHRECT_LANES_INLINE static D fabs(D v) { return (D)((M)v & 0x7fffffffffffffffLL); }
  BATCHRECT_LANES_INLINE static D load(const double* p) {
    D v;
    std::memcpy(&v, p, sizeof v);
    return v;
  }

  // The search's state, lane by lane, named as in ZeroSearchState; X is where the next
  // residual is wanted, and the result once the lane has ended. The slopes live only
  // inside a pass, the tolerance is the absolute one (its scale is 1 at every b), and
  // the tiny floor is X02AKF.
  struct State {
    D c, fc, b, fb, a, fa, d, fd;
    D step, half_width;
    D passes;  // always a small whole number (0 to 3), so n + 1 is exact
    D X;
  };

  // update_bracket: where f(b) has the sign of f(c), c moves to a and the interpolations
  // start afresh; a bisection starts them afresh too.
  BATCHRECT_LANES_INLINE static void update_bracket(State& s) {
    const M same_sign = (s.fc < 0.0) ? (s.fb <= 0.0) : (s.fb >= 0.0);
    s.c = same_sign ? s.a : s.c;
    s.fc = same_sign ? s.fa : s.fc;
    s.passes = (same_sign | (s.step == s.half_width)) ? D{} : s.passes + 1.0;
  }

  // make_b_the_better_end: b becomes the end with the smaller |f|; the former b is then
  // both a and c. X moves with b only in lanes whose search goes on.
  BATCHRECT_LANES_INLINE static void make_b_the_better_end(State& s, M live) {
    const M swap = fabs(s.fb) > fabs(s.fc);
    const M keep_d = swap & (s.c != s.a);
    s.d = keep_d ? s.a : s.d;
    s.fd = keep_d ? s.fa : s.fd;
    s.X = (swap & live) ? s.c : s.X;
    const D b = s.b;
    const D fb = s.fb;
    s.a = swap ? b : s.a;
    s.fa = swap ? fb : s.fa;
    s.b = swap ? s.c : b;
    s.fb = swap ? s.fc : fb;
    s.c = swap ? b : s.c;
    s.fc = swap ? fb : s.fc;
  }

  // test_and_step with the absolute tolerance: the convergence and precision tests at b
  // end lanes; the others take the step choose_step picks (bisection, the smallest step,
  // or the linear or rational interpolation) and shift their history.
  BATCHRECT_LANES_INLINE static void test_and_step(State& s, M& live) {
    constexpr double TOL = 0.5 * TTOL * 1.0;
    constexpr double SPACING_PER_B = 8.0 * X02AJF();
    constexpr double TOL2_FLOOR = 2.0 * X02AJF() * 1.0;
    const D m = 0.5 * (s.c - s.b);
    const D SPACING = (fabs(m) <= 0x1.fffffffffffffp+1023) ? SPACING_PER_B * fabs(s.b) : D{};
    const D TOL2 = (TOL2_FLOOR >= SPACING) ? splat(TOL2_FLOOR) : SPACING;
    s.half_width = m;
    const D abs_m = fabs(m);
    M ended = (m == 0.0) | (abs_m <= TOL) | (abs_m <= TOL2) | (s.b != s.b);

    const M bisect = s.passes >= 2.5;
    const M rational = ~bisect & ~(s.passes <= 1.5);
    ended |= rational & ((s.d == s.b) | (s.d == s.a));
    const D slope_db = (s.fd - s.fb) / (s.d - s.b);
    const D slope_da = (s.fd - s.fa) / (s.d - s.a);
    D P = (s.b - s.a) * s.fb;
    D Q = rational ? slope_db * s.fa - slope_da * s.fb : s.fa - s.fb;
    P = rational ? P * slope_da : P;
    const M flip = P < 0.0;
    P = flip ? -P : P;
    Q = flip ? -Q : Q;
    const D smallest = ((m < 0.0) ? splat(-1.0) : splat(1.0)) * ((TOL >= SPACING) ? splat(TOL) : SPACING);
    D step = ((P <= X02AKF()) | (P <= smallest * Q)) ? smallest : ((Q * m <= P) ? m : P / Q);
    step = bisect ? m : step;

    live &= ~ended;
    s.step = step;
    s.d = s.a;
    s.fd = s.fa;
    s.a = s.b;
    s.fa = s.fb;
    s.b = s.b + step;
    s.X = live ? s.b : s.X;
  }

  // The library's share of a block's round, out of line so that the round's own
  // registers are set aside once for all of it: each power the table path left open,
  // component after component and lane after lane. Each power is settled on its own, so
  // the order changes no bit; this one was measured faster than lane after lane (no
  // per-lane gathering of the components' bits, and a component's powers of neighbouring
  // stages, often of nearly the same exponent, one after another in the library).
  __attribute__((noinline)) static void settle_open(const float (*e)[W], const unsigned* open, double (*P)[W]) {
    for (int i = 0; i < NKOMP; ++i) {
      for (unsigned lanes = open[i]; lanes != 0; lanes &= lanes - 1) {
        const int l = __builtin_ctz(lanes);
        P[i][l] = POW10S_LIBM(e[i][l]);
      }
    }
  }

  // P[g][i][l] = 10^e_i(T[g][l]) for the lanes in live[g] of each of G blocks (the
  // other lanes get whatever the table path leaves): the quotient and the exponent
  // rounded to single precision as the scalar routine rounds them, the table path for
  // all, then the library for each power it leaves open. The blocks' work is
  // independent, so it goes side by side, component by component.
  template <int G>
  BATCHRECT_LANES_INLINE static void pressures(const Antoine& k, const D* T, const unsigned* live,
                                               double (*P)[NKOMP][W]) {
    alignas(64) float e[G][NKOMP][W];
    unsigned open[G][NKOMP];
    unsigned any[G] = {};
    for (int i = 0; i < NKOMP; ++i) {
#pragma GCC unroll 4
      for (int g = 0; g < G; ++g) {
        if (live[g] == 0) continue;
        const D q = L::widen(__builtin_convertvector(k.B[i] / (T[g] + k.C[i]), F));
        const F ef = __builtin_convertvector(k.A[i] - q, F);
        std::memcpy(e[g][i], &ef, sizeof ef);
        open[g][i] = L::pow10(L::widen(ef), P[g][i]) & live[g];
        any[g] |= open[g][i];
      }
    }
    for (int g = 0; g < G; ++g) {
      if (any[g] != 0) settle_open(e[g], open[g], P[g]);
    }
  }

  // G blocks of W consecutive stages from s0 on, and what their searches leave.
  template <int G>
  struct Block {
    Column& col;
    int s0;
    int last;  // the run's last stage: its last vapour sum is the run's
    StageTally& tally;
    double x[G][NKOMP][W];  // each lane's liquid, component by component; 0 in unused lanes

    // The vapour sums of block g in component order, y = P x as bubble_sum forms them,
    // with the pressures of the bracket's ends (one value for all lanes) ...
    BATCHRECT_LANES_INLINE D vapour_sum(int g, const double* P) const {
      D sum{};
      for (int i = 0; i < NKOMP; ++i) sum = sum + P[i] * load(x[g][i]);
      return sum;
    }
    // ... or lane by lane.
    BATCHRECT_LANES_INLINE D vapour_sum(int g, const double (*P)[W]) const {
      D sum{};
      for (int i = 0; i < NKOMP; ++i) sum = sum + load(P[i]) * load(x[g][i]);
      return sum;
    }

    // The lanes in `ended` of block g have had their last residual: the stage's vapour
    // is that residual's x P (the same product once more; P_i of lane l at
    // P[i * per_component + l * per_lane]), its temperature the search's result, or the
    // marker 0.0 where the last vapour sum shows it boils below TMIN.
    void leave(int g, unsigned ended, D sum, D T, const double* P, int per_component, int per_lane) {
      for (; ended != 0; ended &= ended - 1) {
        const int l = __builtin_ctz(ended);
        const int stage = s0 + g * W + l;
        double* y = col.YVAP + stage * NKOMP;
        for (int i = 0; i < NKOMP; ++i) y[i] = P[i * per_component + l * per_lane] * x[g][i][l];
        col.TBOIL[stage] = boils_below_bracket(sum[l]) ? 0.0 : T[l];
        if (stage == last) tally.last_sump = sum[l];
      }
    }
  };

  // The searches of G blocks side by side, block g with n[g] stages (at least one).
  template <int G>
  BATCHRECT_LANES_INLINE static void search_blocks(const Antoine& k, Block<G>& blk, const int* n) {
    const BracketEnds& ends = bracket_ends();
    D lane;
    for (int l = 0; l < W; ++l) lane[l] = l;
    State s[G];
    M live[G];
    unsigned bits[G];
    unsigned any = 0;
#pragma GCC unroll 4
    for (int g = 0; g < G; ++g) {
      // The first round, every lane at TMIN: an exact zero ends the search there.
      const M present = lane < static_cast<double>(n[g]);
      const D sum1 = blk.vapour_sum(g, ends.low);
      blk.tally.evaluations += static_cast<unsigned>(n[g]);
      const D f1 = sum1 - 1.0;
      live[g] = present & ~(f1 == 0.0);
      blk.leave(g, L::bits(present & ~live[g]), sum1, splat(TMIN), ends.low, 1, 0);

      // The second round, every lane still searching at TMAX: an exact zero, or no sign
      // change between the ends, ends the search there. The others start the engine
      // from both ends, b = TMAX, a = c = TMIN, and take its first step.
      const M before = live[g];
      const D sum2 = blk.vapour_sum(g, ends.high);
      blk.tally.evaluations += static_cast<unsigned>(__builtin_popcount(L::bits(before)));
      const D f2 = sum2 - 1.0;
      live[g] &= ~((f2 == 0.0) | ~((f2 < 0.0) ^ (f1 < 0.0)));
      State& sg = s[g];
      sg.b = splat(TMAX);
      sg.fb = f2;
      sg.a = splat(TMIN);
      sg.fa = f1;
      sg.c = sg.a;
      sg.fc = f1;
      sg.d = D{};
      sg.fd = D{};
      sg.step = D{};
      sg.half_width = D{};
      sg.passes = D{};
      sg.X = live[g] ? splat(TMIN) : splat(TMAX);
      make_b_the_better_end(sg, live[g]);
      test_and_step(sg, live[g]);
      blk.leave(g, L::bits(before & ~live[g]), sum2, sg.X, ends.high, 1, 0);
      bits[g] = L::bits(live[g]);
      any |= bits[g];
    }

    // The steps: every lane still searching at its own temperature.
    alignas(64) double P[G][NKOMP][W];
    while (any != 0) {
      D T[G];
      for (int g = 0; g < G; ++g) T[g] = s[g].X;
      pressures<G>(k, T, bits, P);
      any = 0;
#pragma GCC unroll 4
      for (int g = 0; g < G; ++g) {
        if (bits[g] == 0) continue;
        const M was = live[g];
        const D sum = blk.vapour_sum(g, P[g]);
        blk.tally.evaluations += static_cast<unsigned>(__builtin_popcount(bits[g]));
        const D f = sum - 1.0;
        live[g] &= ~(f == 0.0);
        State& sg = s[g];
        sg.fb = f;
        update_bracket(sg);
        make_b_the_better_end(sg, live[g]);
        test_and_step(sg, live[g]);
        blk.leave(g, L::bits(was & ~live[g]), sum, sg.X, &P[g][0][0], W, 1);
        bits[g] = L::bits(live[g]);
        any |= bits[g];
      }
    }
  }

  static Antoine antoine() {
    Antoine k;
    for (int i = 0; i < NKOMP; ++i) {
      k.A[i] = ANTA[i];
      k.B[i] = ANTB[i];
      k.C[i] = ANTC[i];
    }
    return k;
  }

  // The searches of stages s0 .. s0+n-1 in G blocks side by side (n at most G W, more
  // than (G-1) W); `last` is the run's last stage.
  template <int G>
  static void blocks(const Antoine& k, const double* X, Column& col, int s0, int n, int last, StageTally& tally) {
    Block<G> blk{col, s0, last, tally, {}};
    int lanes[G];
    for (int g = 0; g < G; ++g) {
      const int left = n - g * W;
      lanes[g] = left < W ? left : W;
      for (int i = 0; i < NKOMP; ++i) {
        for (int l = 0; l < W; ++l) blk.x[g][i][l] = l < lanes[g] ? X[(s0 + g * W + l) * NKOMP + i] : 0.0;
      }
    }
    search_blocks<G>(k, blk, lanes);
  }

  // The stages first .. end-1 two blocks of W consecutive stages at a time while more
  // than one block is left; the last block has as many lanes as stages are left.
  static void search(const double* X, Column& col, int first, int end, StageTally& tally) {
    const Antoine k = antoine();
    int s0 = first;
    for (; end - s0 > W; s0 += 2 * W) blocks<2>(k, X, col, s0, end - s0 < 2 * W ? end - s0 : 2 * W, end - 1, tally);
    if (s0 < end) blocks<1>(k, X, col, s0, end - s0, end - 1, tally);
  }
};

}  // namespace batchrect::stage_lanes
