// Pseudo-component mass fractions -> component mass percentages, every stage.
#include "model/conversions.h"

namespace batchrect {

// c(i) = a(i)*AZPC(i); the base component bound in the other pseudo-components,
// sum of (100*a(i) - c(i)), is gathered in single precision and added to c(K).
void AZPCONC(const double* A, double* C, const float* AZPC, int NKOMP, int NST, int KBASE) {
  for (int j = 0; j < NST; ++j) {
    const int o = j * NKOMP;
    float S = 0.0f;
    for (int i = 0; i < NKOMP; ++i) {
      C[o + i] = A[o + i] * AZPC[i];
      S = static_cast<float>((A[o + i] * 100 - C[o + i]) + S);
    }
    C[o + KBASE - 1] = S + C[o + KBASE - 1];
  }
}

}  // namespace batchrect
