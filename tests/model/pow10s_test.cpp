// The fast power of ten gives the library's std::pow(10.0, e) bit for bit on every
// single-precision exponent of the range it computes itself, and is the library's
// result outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

#include "model/pow10s.h"

namespace batchrect {
namespace {

std::uint64_t bits_of(double x) {
  std::uint64_t u;
  std::memcpy(&u, &x, sizeof u);
  return u;
}

float float_of(std::uint32_t u) {
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

std::uint32_t bits_of(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

double library(float e) { return std::pow(10.0, static_cast<double>(e)); }

bool same_as_library(float e) { return bits_of(POW10S(e)) == bits_of(library(e)); }

// The powers of a pair as the residual takes them, each the library's where the
// table path leaves it open.
void pair_of(float e0, float e1, double* value) {
  const unsigned open = POW10S_FAST2(e0, e1, value);
  if (open & 1u) value[0] = library(e0);
  if (open & 2u) value[1] = library(e1);
}

// Every float from -1.75 to 1.5, both zeros and the subnormals included: the exponents
// of 0 .. 1.75 with the sign bit set and of 0 .. 1.5 without, about 2.1e9 in all,
// shared out over the machine's cores. Each goes through both halves of the pair
// function: float n is paired with float n+1 of the same walk.
TEST(PowerOfTen, EveryExponentOfTheTableRangeMatchesTheLibrary) {
  const std::uint64_t negative = bits_of(1.75f) + 1;  // +0 .. 1.75 -> with the sign bit
  const std::uint64_t positive = bits_of(1.5f) + 1;
  const std::uint64_t total = negative + positive;
  auto nth = [negative](std::uint64_t n) {
    return float_of(n < negative ? static_cast<std::uint32_t>(n) | 0x80000000u
                                 : static_cast<std::uint32_t>(n - negative));
  };
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> mismatches{0};
  std::atomic<std::uint32_t> first_bad{0};
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&, w] {
      const std::uint64_t begin = total * w / workers;
      const std::uint64_t end = total * (w + 1) / workers;
      std::uint64_t bad = 0;
      float e = nth(begin);
      double want = library(e);
      for (std::uint64_t n = begin; n < end; ++n) {
        const float next = n + 1 < total ? nth(n + 1) : 1.5f;
        const double want_next = library(next);
        double got[2];
        pair_of(e, next, got);
        const bool ok = bits_of(got[0]) == bits_of(want) && bits_of(got[1]) == bits_of(want_next);
        if (!ok && bad++ == 0) first_bad = bits_of(e);
        e = next;
        want = want_next;
      }
      mismatches += bad;
    });
  }
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(mismatches.load(), 0u) << "first at e = " << float_of(first_bad.load());
}

// Just outside the range, far outside it, and the values without a number.
TEST(PowerOfTen, OutsideTheRangeItIsTheLibrary) {
  const float cases[] = {std::nextafter(-1.75f, -2.0f), std::nextafter(1.5f, 2.0f), -2.0f, 3.0f, 38.0f, -45.0f,
                         400.0f, -400.0f, INFINITY, -INFINITY};
  for (const float e : cases) EXPECT_TRUE(same_as_library(e)) << e;
  EXPECT_TRUE(std::isnan(POW10S(NAN)));
}

// Whole exponents give the exact powers.
TEST(PowerOfTen, WholeExponentsAreExact) {
  EXPECT_EQ(POW10S(0.0f), 1.0);
  EXPECT_EQ(POW10S(-0.0f), 1.0);
  EXPECT_EQ(POW10S(1.0f), 10.0);
  EXPECT_EQ(POW10S(-1.0f), 0.1);
}

}  // namespace
}  // namespace batchrect
