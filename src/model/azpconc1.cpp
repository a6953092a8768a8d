// One stream's percentages, and one point of the concentration chart.
#include <cmath>
#include <cstdint>

#include "model/conversions.h"

namespace batchrect {

namespace {

// Nearest integer, halves away from zero, kept in 16 bits (the low 16 bits of
// the 32-bit integer; a value beyond that range is stored as 0).
std::int16_t NINT16(double v) {
  const double r = std::round(v);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) return 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::int32_t>(r)));
}

}  // namespace

// Stage ISTG+1 of A (its values start at index ISTG*NKOMP) goes into CPLOT as
// AZPCONC converts. When points are being collected, point NPT+1 gets each
// component's SCALE*COEF*percent and, in row 11, SCALE times the top tray's
// (stage MTAR-1) boiling temperature in degrees Celsius.
void AZPCONC1(const double* A, double* CPLOT, const float* AZPC, const float* COEF, int NKOMP,
              int MTAR, std::int16_t SCALE, std::int16_t& NPT, std::int16_t KBASE,
              std::int16_t* MDAT, std::int16_t ISTG, bool DRAWON, bool REFLCHART,
              const double* TBOIL) {
  const int o = ISTG * NKOMP;
  float S = 0.0f;
  for (int i = 0; i < NKOMP; ++i) {
    CPLOT[i] = A[o + i] * AZPC[i];
    S = static_cast<float>((A[o + i] * 100 - CPLOT[i]) + S);
  }
  CPLOT[KBASE - 1] = S + CPLOT[KBASE - 1];

  if (!DRAWON && !REFLCHART) return;

  NPT = static_cast<std::int16_t>(NPT + 1);
  std::int16_t* point = MDAT + (NPT - 1) * 11;
  for (int i = 0; i < NKOMP; ++i) {
    point[i] = NINT16((static_cast<double>(SCALE) * static_cast<double>(COEF[i])) * CPLOT[i]);
  }
  point[10] = NINT16(static_cast<double>(SCALE) * (TBOIL[MTAR - 2] - 273.15f));
}

}  // namespace batchrect
