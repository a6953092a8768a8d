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

bool same_as_library(float e) { return bits_of(POW10S(e)) == bits_of(std::pow(10.0, static_cast<double>(e))); }

// Every float from -1.75 to 1.5, both zeros and the subnormals included: the exponents
// of 0 .. 1.75 with the sign bit set and of 0 .. 1.5 without, about 2.1e9 in all,
// shared out over the machine's cores.
TEST(PowerOfTen, EveryExponentOfTheTableRangeMatchesTheLibrary) {
  const std::uint64_t negative = bits_of(1.75f) + 1;  // +0 .. 1.75 -> with the sign bit
  const std::uint64_t positive = bits_of(1.5f) + 1;
  const std::uint64_t total = negative + positive;
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> mismatches{0};
  std::atomic<std::uint32_t> first_bad{0};
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&, w] {
      std::uint64_t bad = 0;
      for (std::uint64_t n = w; n < total; n += workers) {
        const std::uint32_t u = n < negative ? static_cast<std::uint32_t>(n) | 0x80000000u
                                             : static_cast<std::uint32_t>(n - negative);
        if (!same_as_library(float_of(u))) {
          if (bad++ == 0) first_bad = u;
        }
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
