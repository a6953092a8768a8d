// The fast power of ten gives the library's std::pow(10.0, e) bit for bit on every
// single-precision exponent of the range it computes itself, and is the library's
// result outside it.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bits.h"
#include "model/fast/pow10s.h"
#include "model/fast/pow10s_avx2.h"
#include "model/fast/pow10s_avx512.h"

namespace batchrect {
namespace {

using testing::bits_of;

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

// The four powers of a quad as the residual takes them on a processor with AVX2.
void quad_of(const float* e, double* value) {
#if defined(BATCHRECT_HAVE_AVX2_PATH)
  const unsigned open = POW10S_FAST4_AVX2(e, value);
  for (int l = 0; l < 4; ++l) {
    if (open & (1u << l)) value[l] = library(e[l]);
  }
#else
  (void)e;
  (void)value;
#endif
}

// The eight powers of an octet as the stage searches take them on a processor with AVX-512.
void octet_of(const float* e, double* value) {
#if defined(BATCHRECT_HAVE_AVX512_PATH)
  const unsigned open = POW10S_FAST8_AVX512(e, value);
  for (int l = 0; l < 8; ++l) {
    if (open & (1u << l)) value[l] = library(e[l]);
  }
#else
  (void)e;
  (void)value;
#endif
}

bool octets_run_here() {
#if defined(BATCHRECT_HAVE_AVX512_PATH)
  return host_has_avx512();
#else
  return false;
#endif
}

bool quads_run_here() {
#if defined(BATCHRECT_HAVE_AVX2_PATH)
  return host_has_avx2();
#else
  return false;
#endif
}

// Every float from -1.75 to 1.5, both zeros and the subnormals included: the exponents
// of 0 .. 1.75 with the sign bit set and of 0 .. 1.5 without, about 2.1e9 in all,
// shared out over the machine's cores. Each goes through every lane of both widths the
// program can run with, and so through the fallback window they share: float n is
// paired with float n+1 of the same walk, starts a quad of floats n .. n+3 (where the
// processor runs quads) and an octet of floats n .. n+7 (where it runs octets).
TEST(PowerOfTen, EveryExponentOfTheTableRangeMatchesTheLibrary) {
  const std::uint64_t negative = bits_of(1.75f) + 1;  // +0 .. 1.75 -> with the sign bit
  const std::uint64_t positive = bits_of(1.5f) + 1;
  const std::uint64_t total = negative + positive;
  auto nth = [negative, total](std::uint64_t n) {
    if (n >= total) return 1.5f;
    return float_of(n < negative ? static_cast<std::uint32_t>(n) | 0x80000000u
                                 : static_cast<std::uint32_t>(n - negative));
  };
  const bool quads = quads_run_here();
  const bool octets = octets_run_here();
  const unsigned workers = std::max(1u, std::thread::hardware_concurrency());
  std::atomic<std::uint64_t> mismatches{0};
  std::atomic<std::uint32_t> first_bad{0};
  std::vector<std::thread> pool;
  for (unsigned w = 0; w < workers; ++w) {
    pool.emplace_back([&, w] {
      const std::uint64_t begin = total * w / workers;
      const std::uint64_t end = total * (w + 1) / workers;
      std::uint64_t bad = 0;
      // Floats n .. n+7 and the library's powers of them.
      float e[8];
      double want[8];
      for (int l = 0; l < 8; ++l) {
        e[l] = nth(begin + l);
        want[l] = library(e[l]);
      }
      for (std::uint64_t n = begin; n < end; ++n) {
        double got[8];
        pair_of(e[0], e[1], got);
        bool ok = bits_of(got[0]) == bits_of(want[0]) && bits_of(got[1]) == bits_of(want[1]);
        if (quads) {
          quad_of(e, got);
          for (int l = 0; l < 4; ++l) ok = ok && bits_of(got[l]) == bits_of(want[l]);
        }
        if (octets) {
          octet_of(e, got);
          for (int l = 0; l < 8; ++l) ok = ok && bits_of(got[l]) == bits_of(want[l]);
        }
        if (!ok && bad++ == 0) first_bad = bits_of(e[0]);
        for (int l = 0; l < 7; ++l) {
          e[l] = e[l + 1];
          want[l] = want[l + 1];
        }
        e[7] = nth(n + 8);
        want[7] = library(e[7]);
      }
      mismatches += bad;
    });
  }
  for (std::thread& t : pool) t.join();
  EXPECT_EQ(mismatches.load(), 0u) << "first at e = " << float_of(first_bad.load());
  if (!quads) std::printf("this processor has no AVX2: the quads were not checked\n");
  if (!octets) std::printf("this processor has no AVX-512: the octets were not checked\n");
}

// Just outside the range, far outside it, and the values without a number.
TEST(PowerOfTen, OutsideTheRangeItIsTheLibrary) {
  const float cases[] = {std::nextafter(-1.75f, -2.0f), std::nextafter(1.5f, 2.0f), -2.0f, 3.0f, 38.0f, -45.0f,
                         400.0f, -400.0f, INFINITY, -INFINITY};
  for (const float e : cases) EXPECT_TRUE(same_as_library(e)) << e;
  EXPECT_TRUE(std::isnan(POW10S(NAN)));
  if (octets_run_here()) {
    const float octet[8] = {cases[0], cases[1], 3.0f, 400.0f, -INFINITY, INFINITY, NAN, 0.5f};
    double got[8];
    octet_of(octet, got);
    for (int l = 0; l < 6; ++l) EXPECT_EQ(bits_of(got[l]), bits_of(library(octet[l]))) << octet[l];
    EXPECT_TRUE(std::isnan(got[6]));
    EXPECT_EQ(bits_of(got[7]), bits_of(library(0.5f)));
  }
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
