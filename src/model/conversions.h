#pragma once
// Component mass percentages <-> pseudo-component mass fractions, and chart points.
#include <cstdint>

namespace batchrect {

void CONCAZP(double* A, const double* C, const float* AZPC, int NKOMP, int NST, int KBASE);
void AZPCONC(const double* A, double* C, const float* AZPC, int NKOMP, int NST, int KBASE);

// Converts stage ISTG+1 of A into CPLOT and, when DRAWON or REFLCHART, records
// chart point NPT+1 into MDAT (11 values per point, point after point). TBOIL is
// the column's boiling temperatures; the top tray's is charted.
void AZPCONC1(const double* A, double* CPLOT, const float* AZPC, const float* COEF, int NKOMP,
              int MTAR, std::int16_t SCALE, std::int16_t& NPT, std::int16_t KBASE,
              std::int16_t* MDAT, std::int16_t ISTG, bool DRAWON, bool REFLCHART,
              const double* TBOIL);

}  // namespace batchrect
