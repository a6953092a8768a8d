// The vapour pressures come out the same, bit for bit, from both routines a run can
// choose, and are std::pow(10.0, e) of the exponents rounded as written.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>

#include "bits.h"
#include "model/components.h"
#include "model/fast/pow10s_avx2.h"
#include "model/fast/vapour_pressure.h"

namespace batchrect {
namespace {

using testing::bits_of;

// 10^e_i(T) one operation after another in the order of the model.
double pressure_by_hand(int i, double T) {
  const float q = static_cast<float>(ANTB[i] / (T + ANTC[i]));
  const float e = static_cast<float>(ANTA[i] - static_cast<double>(q));
  return std::pow(10.0, static_cast<double>(e));
}

// Temperatures across the search bracket and a little beyond: a fine grid with an
// odd step, its ends, and the neighbours of the ends.
template <class Check>
void for_temperatures(Check check) {
  const double ends[] = {300.0, 450.0, std::nextafter(300.0, 0.0), std::nextafter(450.0, 1000.0), 299.0, 451.0};
  for (const double T : ends) check(T);
  const int n = 400000;
  for (int k = 0; k <= n; ++k) check(300.0 + 150.0 * k / n + 1.3e-7);
}

TEST(VapourPressures, PairsAreThePowersOfTheRoundedExponents) {
  long bad = 0;
  for_temperatures([&](double T) {
    double P[NKOMP];
    vapour_pressures_pairs(&T, 1, P);
    for (int i = 0; i < NKOMP; ++i) bad += bits_of(P[i]) != bits_of(pressure_by_hand(i, T));
  });
  EXPECT_EQ(bad, 0);
}

TEST(VapourPressures, QuadsGiveTheSameDoublesAsPairs) {
#if defined(BATCHRECT_HAVE_AVX2_PATH)
  if (!host_has_avx2()) GTEST_SKIP() << "this processor has no AVX2";
  long bad = 0;
  for_temperatures([&](double T) {
    double pairs[NKOMP], quads[NKOMP];
    vapour_pressures_pairs(&T, 1, pairs);
    vapour_pressures_quads(&T, 1, quads);
    for (int i = 0; i < NKOMP; ++i) bad += bits_of(pairs[i]) != bits_of(quads[i]);
  });
  EXPECT_EQ(bad, 0);
  EXPECT_EQ(host_vapour_pressures(), &vapour_pressures_quads);
#else
  GTEST_SKIP() << "no AVX2 path on this architecture";
#endif
}

// Temperatures handed in together give each the pressures it gets alone, in its own
// place, with either routine: the library's share of one does not land on another.
TEST(VapourPressures, ABatchGivesEachTemperatureItsOwnPressures) {
  VapourPressures routines[] = {vapour_pressures_pairs, host_vapour_pressures()};
  for (const VapourPressures pressures : routines) {
    long bad = 0;
    for (int k = 0; k < 20000; ++k) {
      double T[MAXBATCH];
      for (int g = 0; g < MAXBATCH; ++g) T[g] = g == 3 ? 300.0 : 300.0 + std::fmod(0.0071 * k + 37.1 * g, 150.0);
      for (int n = 1; n <= MAXBATCH; ++n) {
        double batch[MAXBATCH * NKOMP];
        pressures(T, n, batch);
        for (int g = 0; g < n; ++g) {
          double alone[NKOMP];
          pressures(&T[g], 1, alone);
          for (int i = 0; i < NKOMP; ++i) bad += bits_of(batch[g * NKOMP + i]) != bits_of(alone[i]);
        }
      }
    }
    EXPECT_EQ(bad, 0);
  }
}

}  // namespace
}  // namespace batchrect
