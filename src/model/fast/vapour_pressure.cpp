// The vapour pressures two components at a time, and the choice of the routine.
#include "model/fast/vapour_pressure.h"

#include "model/components.h"
#include "model/fast/pow10s.h"
#include "model/fast/pow10s_avx2.h"

namespace batchrect {

namespace {

// Exponent of the vapour pressure P = 10^e of pseudo-component i (0-based) at T, in
// units of the column pressure. The quotient and the exponent are each rounded to
// single precision.
inline float pressure_exponent(int i, const double& T) {
  const double q = static_cast<double>(static_cast<float>(ANTB[i] / (T + ANTC[i])));
  return static_cast<float>(ANTA[i] - q);
}

VapourPressures choose_vapour_pressures() {
#if defined(BATCHRECT_HAVE_AVX2_PATH)
  if (host_has_avx2()) return vapour_pressures_quads;
#endif
  return vapour_pressures_pairs;
}

// The table path first for all ten powers, without a branch, then the library for the
// few it leaves open. The exponents come first in a loop of their own, so that the
// processor starts every division at once instead of one after each power.
void pressures_of_one(const double& T, double* P) {
  float e[NKOMP];
  for (int i = 0; i < NKOMP; ++i) e[i] = pressure_exponent(i, T);
  unsigned open = 0;
  for (int i = 0; i < NKOMP; i += 2) open |= POW10S_FAST2(e[i], e[i + 1], P + i) << i;
  if (open != 0) {
    for (int i = 0; i < NKOMP; ++i) {
      if ((open >> i) & 1u) P[i] = POW10S_LIBM(e[i]);
    }
  }
}

}  // namespace

void vapour_pressures_pairs(const double* T, int n, double* P) {
  for (int g = 0; g < n; ++g) pressures_of_one(T[g], P + g * NKOMP);
}

VapourPressures host_vapour_pressures() {
  static const VapourPressures chosen = choose_vapour_pressures();
  return chosen;
}

}  // namespace batchrect
