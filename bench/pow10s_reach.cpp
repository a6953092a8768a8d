// How far from a rounding boundary this machine's std::pow(10.0, e) still rounds to the
// wrong side, over every single-precision exponent e of [-1.75, 1.5] (about 2.1e9), and
// what that leaves to a path that would settle the powers the table path leaves open
// without the library.
//
// Every exponent goes through a fine evaluation of 10^e in double-double arithmetic, to
// about 2^-91 of the power, that gives the correctly rounded double and the exact power's distance from the nearest rounding
// boundary. Where the library's double differs from it, the library misrounds (rows
// checked against 60-digit decimal arithmetic agree). It prints how many exponents the
// table path leaves open, how many the library misrounds, a histogram of those by their
// distance from the boundary (in units in the last place and relative to the power), the
// share of the open powers that lie beyond the farthest misrounding (the most a settling
// path can take from the library without a list of the library's rows), and, with
// --rows R, every misrounded exponent farther than R units from its boundary as the rows
// such a list would hold (exponent and library double in hex). An exponent whose power
// lies within the evaluation's own error of a boundary would be counted as too close to
// tell; on this machine there is none.
//
//   taskset -c 6-9 build-bench/bench/pow10s_reach --threads 4 [--rows 0.0078125]
//
// Not run in CI: it takes about half a minute on four threads.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "model/fast/pow10s.h"

namespace batchrect::bench {
namespace {

struct Halves {
  double hi, lo;
};

// Veltkamp's split: hi of at most 26 significant bits, so that products of halves are exact.
Halves halves_of(double a) {
  const double c = 0x1.0000002p27 * a;
  const double hi = c - (c - a);
  return {hi, a - hi};
}

// a * b - p exactly, p the rounded product (Dekker).
double product_error(double a, double b, double p) {
  const Halves x = halves_of(a), y = halves_of(b);
  return ((x.hi * y.hi - p) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
}

// 256 log2(10) = L1 + L2 + L3 to about 2^-107, L1 and L2 of 29 significant bits (e * L1
// and e * L2 exact for every single-precision e).
constexpr double L1 = 0x1.a934f09p+9;
constexpr double L2 = 0x1.e68dc58p-21;
constexpr double L3 = -0x1.b6d40900b2502p-54;
// (ln 2 / 256)^n / n!, the first three as pairs; the first term left out, n = 9, is
// below 2^-104 for |r| <= 1/2.
constexpr double C1H = 0x1.62e42fefa39efp-9, C1L = 0x1.abc9e3b39803fp-64;
constexpr double C2H = 0x1.ebfbdff82c58fp-19, C2L = -0x1.5e43a53e44da3p-73;
constexpr double C3H = 0x1.c6b08d704a0c0p-29, C3L = -0x1.d331627513351p-83;
constexpr double C4 = 0x1.3b2ab6fba4e77p-39;
constexpr double C5 = 0x1.5d87fe78a6731p-50;
constexpr double C6 = 0x1.430912f86c787p-61;
constexpr double C7 = 0x1.ffcbfc588b0c7p-73;
constexpr double C8 = 0x1.62c0223a5c824p-84;
constexpr double SHIFT = 0x1.8p52;

// Bound on the error of the sum below, in units of the power's binade: some eight times
// its rounding and truncation errors (about 2^-91).
constexpr double BOUND = 0x1p-88;

// The correctly rounded 10^e, and the exact power's distance from the nearest rounding
// boundary in units in the last place of it and relative to it; `decided` where that
// distance exceeds BOUND (else the double may be the other neighbour).
struct Fine {
  double value, ulps, relative;
  bool decided;
};

// 10^e = 2^(k>>8) (th + tl)(1 + q), y = 256 e log2(10) = k + r, q = 2^(r/256) - 1 by
// Horner's rule with each level kept as a high and an unnormalised low part, every
// product of high parts exact.
Fine fine_power(float e) {
  const double x = static_cast<double>(e);
  const double u = x * L1;
  const double t = u + SHIFT;
  const double kn = t - SHIFT;
  std::uint64_t tb, shift_bits;
  std::memcpy(&tb, &t, sizeof tb);
  std::memcpy(&shift_bits, &SHIFT, sizeof shift_bits);
  const std::int64_t k = static_cast<std::int64_t>(tb - shift_bits);
  const double a = u - kn;  // exact
  const double b = x * L2;  // exact
  const double rh = a + b;
  const double bv = rh - a;
  const double rl = ((a - (rh - bv)) + (b - bv)) + x * L3;

  const double w = C4 + rh * (C5 + rh * (C6 + rh * (C7 + rh * C8)));
  const double hl = C3L + rh * w;  // h = C3H + hl
  const double p3 = rh * C3H;
  const double gh = C2H + p3;
  const double gl = ((C2H - gh) + p3) + (((product_error(rh, C3H, p3) + C2L) + rh * hl) + rl * C3H);
  const double p2 = rh * gh;
  const double fh = C1H + p2;
  const double fl = ((C1H - fh) + p2) + (((product_error(rh, gh, p2) + C1L) + rh * gl) + rl * gh);
  const double qh = rh * fh;
  const double ql = product_error(rh, fh, qh) + (rh * fl + rl * fh);

  const int j = static_cast<int>(k & 255);
  const double th = P2TAB[2 * j], tl = P2TAB[2 * j + 1];
  const double mh = th * qh;
  const double sh = th + mh;
  const double sl = ((th - sh) + mh) + (((product_error(th, qh, mh) + tl) + th * ql) + tl * qh);
  const double vh = sh + sl;
  const double vl = sl - (vh - sh);

  // vh is the sum rounded to nearest, vl what it left out: a unit is 2^-52 in [1, 2),
  // 2^-53 below 1 (and so just below vh = 1).
  const double half = (vh > 1.0 || (vh == 1.0 && vl >= 0.0)) ? 0x1p-53 : 0x1p-54;
  const double gap = half - std::fabs(vl);
  const std::uint64_t scale_bits = static_cast<std::uint64_t>((k >> 8) + 1023) << 52;
  double scale;
  std::memcpy(&scale, &scale_bits, sizeof scale);
  return {vh * scale, gap / (2.0 * half), gap / vh, gap > BOUND};
}

float float_of(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

std::uint64_t bits_of(double d) {
  std::uint64_t u;
  std::memcpy(&u, &d, sizeof u);
  return u;
}

struct Miss {
  float e;
  double library, ulps, relative;
};

constexpr int NEAR = 128;

struct Tally {
  std::uint64_t open = 0, undecided = 0;
  std::uint64_t open_by_ulps[64] = {};  // open exponents by floor(-log2 distance)
  std::uint64_t open_near[NEAR] = {};    // open exponents below 1/32 unit by 1/4096 unit
  std::vector<Miss> misses;
};

int bin_of(double distance) { return distance <= 0.0 ? 63 : std::min(63, static_cast<int>(-std::log2(distance))); }

}  // namespace
}  // namespace batchrect::bench

int main(int argc, char** argv) {
  using namespace batchrect;
  using namespace batchrect::bench;
  unsigned threads = 4;
  double rows = -1.0;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string flag = argv[i];
    if (flag == "--threads") threads = static_cast<unsigned>(std::atoi(argv[i + 1]));
    if (flag == "--rows") rows = std::atof(argv[i + 1]);
  }
  threads = std::max(1u, threads);

  // -0 .. -1.75 and +0 .. 1.5, every float between, subnormals included.
  const std::uint64_t negative = 0x3fe00000u + 1, positive = 0x3fc00000u + 1, total = negative + positive;
  std::vector<Tally> tallies(threads);
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < threads; ++w) {
    pool.emplace_back([&, w] {
      Tally& tally = tallies[w];
      for (std::uint64_t n = total * w / threads; n < total * (w + 1) / threads; ++n) {
        const float e = float_of(n < negative ? static_cast<std::uint32_t>(n) | 0x80000000u
                                              : static_cast<std::uint32_t>(n - negative));
        const Fine fine = fine_power(e);
        if (!fine.decided) {
          ++tally.undecided;
          continue;
        }
        double table;
        if (!POW10S_FAST(e, table)) {
          ++tally.open;
          ++tally.open_by_ulps[bin_of(fine.ulps)];
          if (fine.ulps < NEAR / 4096.0) ++tally.open_near[static_cast<int>(fine.ulps * 4096.0)];
        }
        const double library = std::pow(10.0, static_cast<double>(e));
        if (bits_of(library) != bits_of(fine.value)) tally.misses.push_back({e, library, fine.ulps, fine.relative});
      }
    });
  }
  for (std::thread& t : pool) t.join();

  Tally all;
  for (Tally& t : tallies) {
    all.open += t.open;
    all.undecided += t.undecided;
    for (int b = 0; b < 64; ++b) all.open_by_ulps[b] += t.open_by_ulps[b];
    for (int b = 0; b < NEAR; ++b) all.open_near[b] += t.open_near[b];
    all.misses.insert(all.misses.end(), t.misses.begin(), t.misses.end());
  }
  std::sort(all.misses.begin(), all.misses.end(), [](const Miss& a, const Miss& b) { return a.e < b.e; });
  double far_ulps = 0.0, far_relative = 0.0;
  std::uint64_t misses_by_ulps[64] = {};
  for (const Miss& m : all.misses) {
    far_ulps = std::max(far_ulps, m.ulps);
    far_relative = std::max(far_relative, m.relative);
    ++misses_by_ulps[bin_of(m.ulps)];
  }
  // Open exponents farther from the boundary than the farthest misrounding, rounded up
  // to the next 1/4096 unit.
  const int edge = std::min(NEAR, static_cast<int>(std::ceil(far_ulps * 4096.0)));
  std::uint64_t open_beyond = 0;
  for (int b = edge; b < NEAR; ++b) open_beyond += all.open_near[b];

  std::printf("exponents %llu, left open by the table path %llu, too close for the fine path %llu\n",
              static_cast<unsigned long long>(total), static_cast<unsigned long long>(all.open),
              static_cast<unsigned long long>(all.undecided));
  std::printf("misrounded by the library %zu; the farthest %.5f units (2^%.2f of the power) from the boundary\n",
              all.misses.size(), far_ulps, std::log2(far_relative));
  std::uint64_t open_window = 0;  // open exponents within 1/32 unit, as in a run
  for (int b = 0; b < NEAR; ++b) open_window += all.open_near[b];
  std::printf("open exponents within 1/32 unit of the boundary %llu, of those farther than %d/4096 units (beyond "
              "every misrounding): %.1f %%\n",
              static_cast<unsigned long long>(open_window), edge,
              100.0 * static_cast<double>(open_beyond) / static_cast<double>(open_window));
  std::printf("distance from the boundary, units     open exponents   misrounded\n");
  for (int b = 0; b < 40; ++b) {
    if (all.open_by_ulps[b] == 0 && misses_by_ulps[b] == 0) continue;
    std::printf("  [2^-%-2d, 2^-%-2d)                %14llu %12llu\n", b + 1, b,
                static_cast<unsigned long long>(all.open_by_ulps[b]), static_cast<unsigned long long>(misses_by_ulps[b]));
  }
  for (const double relative : {0x1p-60, 0x1p-61, 0x1p-62, 0x1p-63}) {
    std::size_t beyond = 0;
    for (const Miss& m : all.misses) beyond += m.relative > relative;
    std::printf("misrounded farther than 2^%.0f of the power: %zu\n", std::log2(relative), beyond);
  }
  if (rows >= 0.0) {
    std::printf("rows: misrounded farther than %g units\n", rows);
    for (const Miss& m : all.misses) {
      if (m.ulps > rows) std::printf("    {%af, %a},\n", static_cast<double>(m.e), m.library);
    }
  }
  return 0;
}
